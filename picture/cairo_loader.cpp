/*
 * Loads cairo at run time and fills the pointers in namespace loaded, so the picture layer can
 * read an image surface's pixels without linking the library. LoadCairo works once and caches
 * whether every symbol resolved.
 */
#include "library_search.h"
#include "loaders.h"

namespace loaded {
// Null until LoadCairo runs; call them only after it returned true.
unsigned char* (*_cairo_image_surface_get_data)(cairo_surface_t*) = nullptr;
int (*_cairo_image_surface_get_width)(cairo_surface_t*) = nullptr;
int (*_cairo_image_surface_get_height)(cairo_surface_t*) = nullptr;
int (*_cairo_image_surface_get_stride)(cairo_surface_t*) = nullptr;
int (*_cairo_image_surface_get_format)(cairo_surface_t*) = nullptr;
cairo_surface_t* (*_cairo_get_target)(cairo_t*) = nullptr;
void (*_cairo_surface_mark_dirty)(cairo_surface_t*) = nullptr;
}  // namespace loaded

namespace {

// The development name, the runtime name, and the release the plug-ins were
// first built against.
const char* const kCairoNames[] = {"libcairo.so", "libcairo.so.2", "libcairo.so.2.10800.10"};

// Set on the first call, so later calls return the cached result even after a failure.
bool gAttempted = false;
bool gLoaded = false;

}  // namespace

bool LoadCairo() {
    if (gAttempted) return gLoaded;
    gAttempted = true;
    void* cairo = OpenFirstLibrary(kCairoNames);
    using namespace loaded;
    // &= keeps every lookup running after one fails; the result is true only if all seven resolve.
    bool all = ResolveInto(cairo, "cairo_image_surface_get_data", _cairo_image_surface_get_data);
    all &= ResolveInto(cairo, "cairo_image_surface_get_width", _cairo_image_surface_get_width);
    all &= ResolveInto(cairo, "cairo_image_surface_get_height", _cairo_image_surface_get_height);
    all &= ResolveInto(cairo, "cairo_image_surface_get_stride", _cairo_image_surface_get_stride);
    all &= ResolveInto(cairo, "cairo_image_surface_get_format", _cairo_image_surface_get_format);
    all &= ResolveInto(cairo, "cairo_get_target", _cairo_get_target);
    all &= ResolveInto(cairo, "cairo_surface_mark_dirty", _cairo_surface_mark_dirty);
    gLoaded = all;
    return gLoaded;
}
