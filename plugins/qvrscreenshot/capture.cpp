// Capture of the screen: the root window of the display the host's toolkit
// opened, read through GDK, which this plug-in links.
#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <cstdint>
#include <memory>
#include <new>

#include "data.h"
#include "pixbuf_rows.h"
#include "screenshot_methods.h"

namespace {

// The host's display is the only one known.
constexpr int32_t kOnlyDisplay = 0;
// A width or height of exactly this stands for the root window's.
constexpr int32_t kRootSide = -1;
// TAVIBuildPictureFromBuffer's pixel type for rows of packed R, G, B bytes.
constexpr int32_t kPixelTypePackedRGB = 1;

using screenshot::ScreenArea;

// The root window of the display the host opened. Null while none is open
// (a console host, a desktop one without X), where GDK would only complain.
GdkWindow* HostRootWindow() { return gdk_display_get_default() ? gdk_get_default_root_window() : nullptr; }

// The pixbuf's pixels as a new host picture. A root window's pixbuf has the
// host's own layout, 3-byte RGB pixels; one with an alpha byte is packed
// into that layout first. The host copies the rows either way.
TAVIpictureStruct* PictureOf(GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
        return nullptr;
    const screenshot::PixbufRows rows{gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
                                      gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
                                      gdk_pixbuf_get_n_channels(pixbuf)};
    if (!screenshot::PixbufRowsValid(rows)) return nullptr;
    if (screenshot::IsPackedRGB(rows))
        return TAVIBuildPictureFromBuffer(rows.width, rows.height, kPixelTypePackedRGB, gdk_pixbuf_get_pixels(pixbuf),
                                          rows.rowstride);
    const int32_t rowBytes = screenshot::kPackedRGBBytes * rows.width;
    fmFreeMemoryLater packed(AllocateClearMemory(int64_t(rowBytes) * rows.height));
    if (!packed.Get()) return nullptr;
    screenshot::PackRGBRows(rows, static_cast<uint8_t*>(packed.Get()), rowBytes);
    return TAVIBuildPictureFromBuffer(rows.width, rows.height, kPixelTypePackedRGB, packed.Get(), rowBytes);
}

// GDK copies a window in tiles of 256 x 64 pixels, waiting for the server
// after each: 136 round trips for a 1920 x 1080 screen, which cost several
// times the copying itself when the X server runs on another core. Read into
// one shared-memory image, the whole area comes in a single request. The image
// is kept for the next capture of the same size, as GDK keeps its tiles:
// making one is another round trip, and the server's first writes into fresh
// memory cost as much as the copy. The host's toolkit runs on one thread, and
// so do these methods.
struct SharedScreenImage {
    GdkDisplay* display = nullptr;
    GdkImage* image = nullptr;
    bool refused = false;  // no shared memory on that display, or pixels of another layout
};
SharedScreenImage gShared;

// Pixels the packing below reads: 0x00RRGGBB words, least significant byte first.
bool HoldsScreenRows(const GdkImage* image) {
    const GdkVisual* visual = image->visual;
    return visual && visual->type == GDK_VISUAL_TRUE_COLOR && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF && image->bpp == screenshot::kScreenPixelBytes &&
           image->byte_order == GDK_LSB_FIRST && image->mem;
}

// The shared image for an area of that size on the root's display; null
// where the display has none to give.
GdkImage* SharedImageFor(GdkWindow* root, int32_t width, int32_t height) {
    GdkDisplay* display = gdk_drawable_get_display(root);
    if (gShared.display != display) {
        // An image of another display is dropped, not released: that display
        // may be closed, and releasing the image talks to it.
        gShared = SharedScreenImage{display, nullptr, false};
    }
    if (gShared.refused) return nullptr;
    if (gShared.image && gShared.image->width == width && gShared.image->height == height) return gShared.image;
    if (gShared.image) g_object_unref(gShared.image);
    gShared.image = gdk_image_new(GDK_IMAGE_SHARED, gdk_drawable_get_visual(root), width, height);
    if (gShared.image && !HoldsScreenRows(gShared.image)) {
        g_object_unref(gShared.image);
        gShared.image = nullptr;
    }
    gShared.refused = !gShared.image;
    return gShared.image;
}

// GDK copies the window into a pixmap of the image's before reading it, with
// a GC that asks for exposure events, so every capture leaves a NoExpose
// event for that pixmap in the client's queue. A host running no GDK main
// loop (a console program, or a desktop one in a long loop) never takes them
// out, and the queue grew with every capture. GDK itself drops events of
// drawables it does not know, so taking those out changes nothing a program
// could see.
Bool IsNoExposeOfUnknownDrawable(Display*, XEvent* event, XPointer display) {
    return event->type == NoExpose &&
           !gdk_xid_table_lookup_for_display(reinterpret_cast<GdkDisplay*>(display), event->xnoexpose.drawable);
}

void DropCopyEvents(GdkDisplay* display) {
    XEvent event;
    while (XCheckIfEvent(GDK_DISPLAY_XDISPLAY(display), &event, &IsNoExposeOfUnknownDrawable,
                         reinterpret_cast<XPointer>(display))) {
    }
}

// The shared image holding the area, read in one request; null where the
// area cannot be read that way, and GDK's own copy is left to try.
GdkImage* CopyInOneRequest(GdkWindow* root, const ScreenArea& area) {
    GdkImage* image = SharedImageFor(root, area.width, area.height);
    if (!image) return nullptr;
    GdkImage* copied = gdk_drawable_copy_to_image(root, image, area.left, area.top, 0, 0, area.width, area.height);
    DropCopyEvents(gdk_drawable_get_display(root));
    return copied;
}

// The image's pixels as a new host picture.
TAVIpictureStruct* PictureOf(const GdkImage* image) {
    const screenshot::ScreenRows rows{static_cast<const uint8_t*>(image->mem), image->width, image->height,
                                      image->bpl};
    if (!screenshot::ScreenRowsValid(rows)) return nullptr;
    const int32_t rowBytes = screenshot::kPackedRGBBytes * rows.width;
    const int64_t bytes = int64_t(rowBytes) * rows.height;
    if (bytes > INT32_MAX) return nullptr;
    // The packing writes every byte, so none is cleared first.
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!packed) return nullptr;
    screenshot::PackScreenRows(rows, packed.get(), rowBytes);
    return TAVIBuildPictureFromBuffer(rows.width, rows.height, kPixelTypePackedRGB, packed.get(), rowBytes);
}

// A picture of an area reaching past the screen: GDK would leave the pixels
// it cannot read as whatever its memory held (and warn for a negative
// origin), so only the part on the screen is read, in the same one request
// or GDK copy, into rows cleared to black, which the host's RGB pixels show
// opaque.
TAVIpictureStruct* FramedPicture(GdkWindow* root, const ScreenArea& area, const ScreenArea& part) {
    const int64_t rowBytes = int64_t(screenshot::kPackedRGBBytes) * area.width;
    if (rowBytes * area.height > INT32_MAX) return nullptr;
    fmFreeMemoryLater packed(AllocateClearMemory(rowBytes * area.height));
    if (!packed.Get()) return nullptr;
    uint8_t* const at = static_cast<uint8_t*>(packed.Get()) + int64_t(part.top - area.top) * rowBytes +
                        int64_t(part.left - area.left) * screenshot::kPackedRGBBytes;
    if (const GdkImage* image = CopyInOneRequest(root, part)) {
        const screenshot::ScreenRows rows{static_cast<const uint8_t*>(image->mem), image->width, image->height,
                                          image->bpl};
        if (!screenshot::ScreenRowsValid(rows) || rows.width != part.width || rows.height != part.height)
            return nullptr;
        screenshot::PackScreenRows(rows, at, int32_t(rowBytes));
    } else {
        GdkPixbuf* pixbuf =
            gdk_pixbuf_get_from_drawable(nullptr, root, nullptr, part.left, part.top, 0, 0, part.width, part.height);
        if (!pixbuf) return nullptr;
        const screenshot::PixbufRows rows{gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
                                          gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
                                          gdk_pixbuf_get_n_channels(pixbuf)};
        const bool fits = gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
                          gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && screenshot::PixbufRowsValid(rows) &&
                          rows.width == part.width && rows.height == part.height;
        if (fits) screenshot::PackRGBRows(rows, at, int32_t(rowBytes));
        g_object_unref(pixbuf);
        if (!fits) return nullptr;
    }
    return TAVIBuildPictureFromBuffer(area.width, area.height, kPixelTypePackedRGB, packed.Get(), int32_t(rowBytes));
}

}  // namespace

TAVIpictureStruct* ScreenshotRectQVR(int32_t left, int32_t top, int32_t width, int32_t height) {
    GdkWindow* root = HostRootWindow();
    if (!root) return nullptr;
    int rootWidth = 0, rootHeight = 0;
    gdk_drawable_get_size(root, &rootWidth, &rootHeight);
    const ScreenArea area{left, top, width == kRootSide ? rootWidth : width, height == kRootSide ? rootHeight : height};
    // GDK gives no pixbuf for an empty size, nor for a rectangle with nothing
    // of it on the screen; it is not asked, as it would complain.
    ScreenArea part{};
    if (!screenshot::OnScreenPart(area, rootWidth, rootHeight, part)) return nullptr;
    if (part.width != area.width || part.height != area.height) return FramedPicture(root, area, part);
    if (const GdkImage* image = CopyInOneRequest(root, area)) return PictureOf(image);
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_drawable(nullptr, root, nullptr, area.left, area.top, 0, 0, area.width, area.height);
    if (!pixbuf) return nullptr;
    TAVIpictureStruct* picture = PictureOf(pixbuf);
    g_object_unref(pixbuf);
    return picture;
}

TAVIpictureStruct* ScreenshotQVR() { return ScreenshotRectQVR(0, 0, kRootSide, kRootSide); }

TAVIpictureStruct* ScreenshotDisplayQVR(int32_t index) { return index == kOnlyDisplay ? ScreenshotQVR() : nullptr; }

// Scaling while capturing has no Linux form.
TAVIpictureStruct* ScreenshotRectScaledQVR(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
