// Capture of the screen: the root window of the display the host's toolkit
// opened, read through GDK, which this plug-in links.
#include <gdk/gdk.h>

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

struct Area {
    int32_t left, top, width, height;
};

// The root window of the display the host opened. Null while none is open
// (a console host, a desktop one without X), where GDK would only complain.
GdkWindow* RootWindow() { return gdk_display_get_default() ? gdk_get_default_root_window() : nullptr; }

// GDK copies any rectangle of a window, making up the pixels past its edges
// (and all of them left of or above it): only an area wholly on the root
// window is a picture of the screen.
bool OnRootWindow(const Area& area, int rootWidth, int rootHeight) {
    return area.width > 0 && area.height > 0 && area.left >= 0 && area.top >= 0 &&
           int64_t(area.left) + area.width <= rootWidth && int64_t(area.top) + area.height <= rootHeight;
}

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

}  // namespace

TAVIpictureStruct* ScreenshotRectQVR(int32_t left, int32_t top, int32_t width, int32_t height) {
    GdkWindow* root = RootWindow();
    if (!root) return nullptr;
    int rootWidth = 0, rootHeight = 0;
    gdk_drawable_get_size(root, &rootWidth, &rootHeight);
    const Area area{left, top, width == kRootSide ? rootWidth : width, height == kRootSide ? rootHeight : height};
    if (!OnRootWindow(area, rootWidth, rootHeight)) return nullptr;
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
