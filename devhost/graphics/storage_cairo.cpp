// Pictures of a desktop host: cairo image surfaces, RGB24 without alpha and
// ARGB32 with it, handed out as a cairo context. The ARGB32 words are plain
// channels, as plug-ins write them; cairo itself wants premultiplied data,
// so drawing premultiplies what it touches and gives it back plain.
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "graphics/storage.h"

namespace tavhost::graphics {

namespace {

cairo_surface_t* Surface(const Storage& s) { return static_cast<cairo_surface_t*>(s.object); }

uint32_t* Row(const Storage& s, int32_t y) {
    cairo_surface_t* surface = Surface(s);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                       y * cairo_image_surface_get_stride(surface));
}

uint32_t Premultiplied(uint32_t p) {
    uint32_t a = AlphaOf(p);
    if (a == 255) return p;
    return Argb(a, MultiplyUnit(RedOf(p), a), MultiplyUnit(GreenOf(p), a), MultiplyUnit(BlueOf(p), a));
}

uint32_t Plain(uint32_t p) {
    uint32_t a = AlphaOf(p);
    if (a == 255) return p;
    if (a == 0) return 0;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return Argb(a, channel(RedOf(p)), channel(GreenOf(p)), channel(BlueOf(p)));
}

// Converts the words of `area` of an ARGB32 surface in place.
template <class Convert>
void ConvertArea(Storage& s, const Placement& area, Convert convert) {
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        uint32_t* row = Row(s, y);
        for (int32_t x = area.x; x < area.x + area.width; ++x) row[x] = convert(row[x]);
    }
}

bool Create(Storage& s, int32_t width, int32_t height, bool alpha, uint32_t fill) {
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* context = cairo_create(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        cairo_surface_destroy(surface);
        return false;
    }
    s.object = surface;
    s.context = context;
    s.width = width;
    s.height = height;
    s.alpha = alpha;
    // cairo's new surfaces are transparent black already; another colour
    // takes a pass over the pixels.
    if (fill != 0) {
        cairo_surface_flush(surface);
        for (int32_t y = 0; y < height; ++y) std::fill_n(Row(s, y), width, fill);
        cairo_surface_mark_dirty(surface);
    }
    return true;
}

void Destroy(Storage& s) {
    cairo_destroy(static_cast<cairo_t*>(s.context));
    cairo_surface_destroy(Surface(s));
    s.context = s.object = nullptr;
}

void* Handle(const Storage& s) { return s.context; }

// Drawing cairo has queued must be in memory before a plug-in reads it.
void PrepareForLock(Storage& s) { cairo_surface_flush(Surface(s)); }

// A picture with alpha reads as cairo shows it: cairo takes a surface it
// made and has not seen drawn on or marked dirty for a clear one, and draws
// it as nothing, so pixels a plug-in wrote behind its back and never marked
// read as transparent here too. Copied with SOURCE, every other word comes
// over unchanged.
void Read(const Storage& s, Pixels& out) {
    cairo_surface_flush(Surface(s));
    out = Pixels(s.width, s.height);
    cairo_surface_t* seen = nullptr;
    if (s.alpha) {
        seen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, s.height);
        cairo_t* cr = cairo_create(seen);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, Surface(s), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(seen);
    }
    for (int32_t y = 0; y < s.height; ++y) {
        const uint32_t* row = seen ? reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(seen) +
                                                                       y * cairo_image_surface_get_stride(seen))
                                   : Row(s, y);
        for (int32_t x = 0; x < s.width; ++x) out.at(x, y) = s.alpha ? row[x] : (row[x] | 0xFF000000u);
    }
    if (seen) cairo_surface_destroy(seen);
}

void Write(Storage& s, const Pixels& in) {
    cairo_surface_flush(Surface(s));
    for (int32_t y = 0; y < s.height; ++y) {
        uint32_t* row = Row(s, y);
        for (int32_t x = 0; x < s.width; ++x) row[x] = s.alpha ? in.at(x, y) : (in.at(x, y) | 0xFF000000u);
    }
    cairo_surface_mark_dirty(Surface(s));
}

// Opaque pixels read the same premultiplied or not, with or without alpha.
void WriteRgbRows(Storage& s, const uint8_t* rows, int32_t rowBytes) {
    cairo_surface_flush(Surface(s));
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* p = rows + size_t(y) * size_t(rowBytes);
        uint32_t* row = Row(s, y);
        for (int32_t x = 0; x < s.width; ++x, p += 3)
            row[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
    cairo_surface_mark_dirty(Surface(s));
}

void Draw(Storage& s, const Pixels& source, const Placement& to) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, source.width, source.height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return;
    }
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < source.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int32_t x = 0; x < source.width; ++x) row[x] = Premultiplied(source.at(x, y));
    }
    cairo_surface_mark_dirty(image);

    // Only the destination pixels the drawing can reach change flavour.
    Placement area{std::max(0, to.x), std::max(0, to.y), 0, 0};
    area.width = std::min(s.width, to.x + to.width) - area.x;
    area.height = std::min(s.height, to.y + to.height) - area.y;
    if (area.width > 0 && area.height > 0) {
        cairo_surface_flush(Surface(s));
        if (s.alpha) ConvertArea(s, area, Premultiplied);
        cairo_surface_mark_dirty(Surface(s));

        // A context of its own, so that nothing a plug-in set on the
        // picture's context changes the drawing.
        cairo_t* cr = cairo_create(Surface(s));
        cairo_rectangle(cr, to.x, to.y, to.width, to.height);
        cairo_clip(cr);
        cairo_translate(cr, to.x, to.y);
        cairo_scale(cr, double(to.width) / source.width, double(to.height) / source.height);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_destroy(cr);

        cairo_surface_flush(Surface(s));
        if (s.alpha) ConvertArea(s, area, Plain);
        cairo_surface_mark_dirty(Surface(s));
    }
    cairo_surface_destroy(image);
}

void PixelsChanged(Storage& s) { cairo_surface_mark_dirty(Surface(s)); }

// Hard edges leave every pixel opaque or untouched, so plain and
// premultiplied words agree and nothing needs converting.
void FillOval(Storage& s, const Placement& in, uint32_t rgb) {
    if (in.width <= 0 || in.height <= 0) return;
    cairo_surface_flush(Surface(s));
    cairo_t* cr = cairo_create(Surface(s));
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, in.x + in.width / 2.0, in.y + in.height / 2.0);
    cairo_scale(cr, in.width / 2.0, in.height / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    cairo_set_source_rgb(cr, RedOf(rgb) / 255.0, GreenOf(rgb) / 255.0, BlueOf(rgb) / 255.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(Surface(s));
}

}  // namespace

const StorageOps kCairoStorage{"cairo", kDescriptionCairo, &Create, &Destroy, &Handle,
                               &PrepareForLock, &Read, &Write, &Draw, &PixelsChanged, &WriteRgbRows,
                               &FillOval};

}  // namespace tavhost::graphics
