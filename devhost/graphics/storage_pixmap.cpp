// Pictures that live on the X server: GdkPixmaps of the display's depth,
// with the system colormap set, so that a plug-in reading one with
// gdk_pixbuf_get_from_drawable and no colormap of its own gets its colours.
// A pixmap has no alpha; drawing into one reads the area back as a pixbuf,
// composites there and puts it back.
#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>

#include "graphics/display.h"
#include "graphics/storage.h"

namespace tavhost::graphics {

namespace {

GdkPixmap* Pixmap(const Storage& s) { return static_cast<GdkPixmap*>(s.object); }

// A pixbuf of the pixmap's area, or null.
GdkPixbuf* ReadArea(const Storage& s, int32_t x, int32_t y, int32_t width, int32_t height) {
    return gdk_pixbuf_get_from_drawable(nullptr, Pixmap(s), nullptr, x, y, 0, 0, width, height);
}

void PutArea(Storage& s, GdkPixbuf* pixbuf, int32_t x, int32_t y) {
    gdk_draw_pixbuf(Pixmap(s), nullptr, pixbuf, 0, 0, x, y, gdk_pixbuf_get_width(pixbuf),
                    gdk_pixbuf_get_height(pixbuf), GDK_RGB_DITHER_NONE, 0, 0);
}

// A pixbuf holding `pixels`, with their alpha when `alpha`.
GdkPixbuf* PixbufOf(const Pixels& pixels, bool alpha) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, pixels.width, pixels.height);
    if (!pixbuf) return nullptr;
    guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    int channels = alpha ? 4 : 3;
    for (int32_t y = 0; y < pixels.height; ++y) {
        guchar* p = data + y * stride;
        for (int32_t x = 0; x < pixels.width; ++x, p += channels) {
            uint32_t word = pixels.at(x, y);
            p[0] = guchar(RedOf(word));
            p[1] = guchar(GreenOf(word));
            p[2] = guchar(BlueOf(word));
            if (alpha) p[3] = guchar(AlphaOf(word));
        }
    }
    return pixbuf;
}

bool Create(Storage& s, int32_t width, int32_t height, bool, uint32_t fill) {
    if (!DisplayAvailable()) return false;
    GdkPixmap* pixmap = gdk_pixmap_new(gdk_get_default_root_window(), width, height, -1);
    if (!pixmap) return false;
    gdk_drawable_set_colormap(pixmap, gdk_screen_get_system_colormap(gdk_screen_get_default()));
    GdkGC* gc = gdk_gc_new(pixmap);
    GdkColor colour{0, guint16(RedOf(fill) * 257), guint16(GreenOf(fill) * 257), guint16(BlueOf(fill) * 257)};
    gdk_gc_set_rgb_fg_color(gc, &colour);
    gdk_draw_rectangle(pixmap, gc, TRUE, 0, 0, width, height);
    g_object_unref(gc);
    s.object = pixmap;
    s.width = width;
    s.height = height;
    s.alpha = false;
    return true;
}

void Destroy(Storage& s) {
    g_object_unref(Pixmap(s));
    s.object = nullptr;
}

void* Handle(const Storage& s) { return s.object; }

// Reading a pixmap is a round trip to the server, which runs every drawing
// request sent before it.
void PrepareForLock(Storage&) {}

void Read(const Storage& s, Pixels& out) {
    out = Pixels(s.width, s.height, 0xFF000000u);
    GdkPixbuf* pixbuf = ReadArea(s, 0, 0, s.width, s.height);
    if (!pixbuf) return;
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int32_t y = 0; y < s.height; ++y) {
        const guchar* p = data + y * stride;
        for (int32_t x = 0; x < s.width; ++x, p += channels) out.at(x, y) = Argb(255, p[0], p[1], p[2]);
    }
    g_object_unref(pixbuf);
}

void Write(Storage& s, const Pixels& in) {
    GdkPixbuf* pixbuf = PixbufOf(in, false);
    if (!pixbuf) return;
    PutArea(s, pixbuf, 0, 0);
    g_object_unref(pixbuf);
}

void Draw(Storage& s, const Pixels& source, const Placement& to) {
    // The destination pixels the drawing reaches; gdk-pixbuf would repeat
    // the source's edge past it, so the area stops where the pixmap does.
    int32_t left = std::max(0, to.x), top = std::max(0, to.y);
    int32_t right = std::min(s.width, to.x + to.width), bottom = std::min(s.height, to.y + to.height);
    if (right <= left || bottom <= top) return;
    GdkPixbuf* area = ReadArea(s, left, top, right - left, bottom - top);
    GdkPixbuf* image = PixbufOf(source, true);
    if (area && image) {
        double scaleX = double(to.width) / source.width, scaleY = double(to.height) / source.height;
        gdk_pixbuf_composite(image, area, 0, 0, right - left, bottom - top, to.x - left, to.y - top, scaleX, scaleY,
                             GDK_INTERP_NEAREST, 255);
        PutArea(s, area, left, top);
    }
    if (image) g_object_unref(image);
    if (area) g_object_unref(area);
}

void PixelsChanged(Storage&) {}

void FillOval(Storage& s, const Placement& in, uint32_t rgb) {
    GdkGC* gc = gdk_gc_new(Pixmap(s));
    FillOvalOn(Pixmap(s), gc, in, rgb);
    g_object_unref(gc);
}

}  // namespace

void FillOvalOn(void* drawable, void* gc, const Placement& in, uint32_t rgb) {
    if (in.width <= 0 || in.height <= 0) return;
    GdkColor colour{0, guint16(RedOf(rgb) * 257), guint16(GreenOf(rgb) * 257), guint16(BlueOf(rgb) * 257)};
    gdk_gc_set_rgb_fg_color(static_cast<GdkGC*>(gc), &colour);
    gdk_draw_arc(static_cast<GdkDrawable*>(drawable), static_cast<GdkGC*>(gc), TRUE, in.x, in.y, in.width, in.height,
                 0, 360 * 64);
}

const StorageOps kPixmapStorage{"GdkPixmap", kDescriptionPixmap, &Create, &Destroy, &Handle,
                                &PrepareForLock, &Read, &Write, &Draw, &PixelsChanged, nullptr,
                                &FillOval};

}  // namespace tavhost::graphics
