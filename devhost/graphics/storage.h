// Where a picture's pixels live: one small interface, one file per back end
// (storage_cairo.cpp, storage_pixmap.cpp, storage_gd.cpp). Nothing above it
// asks which back end a picture has; it moves pixels through `Pixels` and
// hands out `handle` to description locks.
#ifndef TAVORA_DEVHOST_GRAPHICS_STORAGE_H
#define TAVORA_DEVHOST_GRAPHICS_STORAGE_H

#include <cstdint>

#include "graphics/pictures.h"

namespace tavhost::graphics {

struct Storage;

// A rectangle of the destination, in pixels.
struct Placement {
    int32_t x, y, width, height;
};

struct StorageOps {
    const char* name;
    uint32_t descriptionType;
    // Makes the pixels, every one `fill`; false when the library can't.
    bool (*create)(Storage& storage, int32_t width, int32_t height, bool alpha, uint32_t fill);
    void (*destroy)(Storage& storage);
    // What a description lock of `descriptionType` hands out.
    void* (*handle)(const Storage& storage);
    // Before a plug-in reads or writes the pixels directly.
    void (*prepareForLock)(Storage& storage);
    void (*read)(const Storage& storage, Pixels& out);
    void (*write)(Storage& storage, const Pixels& in);
    // Composites `source` over the pixels at `to`, scaled to its size.
    void (*draw)(Storage& storage, const Pixels& source, const Placement& to);
    // After a plug-in changed the pixels directly.
    void (*pixelsChanged)(Storage& storage);
    // Rows of packed 8-bit red, green and blue, `rowBytes` apart, written
    // in one pass where the pixels lie in memory; null where `write` serves.
    void (*writeRgbRows)(Storage& storage, const uint8_t* rows, int32_t rowBytes);
    // Fills the ellipse inside `in` with the opaque colour 0x00RRGGBB, with
    // hard edges, so that each pixel is either the colour or left alone.
    void (*fillOval)(Storage& storage, const Placement& in, uint32_t rgb);
};

struct Storage {
    const StorageOps* ops = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;
    void* object = nullptr;   // cairo_surface_t*, GdkPixmap* or gdImagePtr
    void* context = nullptr;  // the cairo context handed out
};

extern const StorageOps kCairoStorage;
extern const StorageOps kPixmapStorage;
extern const StorageOps kGDStorage;

// A filled ellipse on any GdkDrawable through a GdkGC, whose foreground
// becomes the colour (pictures on the display and controls' pixmaps).
void FillOvalOn(void* drawable, void* gc, const Placement& in, uint32_t rgb);

// Channels of a 0xAARRGGBB word.
inline uint32_t AlphaOf(uint32_t argb) { return argb >> 24; }
inline uint32_t RedOf(uint32_t argb) { return (argb >> 16) & 0xFF; }
inline uint32_t GreenOf(uint32_t argb) { return (argb >> 8) & 0xFF; }
inline uint32_t BlueOf(uint32_t argb) { return argb & 0xFF; }
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// a × b / 255, rounded as pixman rounds it.
inline uint32_t MultiplyUnit(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

}  // namespace tavhost::graphics

#endif
