/*
 * Hands out the GDK pixbuf functions opened at run time, or null when LoadGTK lacks any of the
 * four.
 */
#include "gdk_calls.h"
#include "loaders.h"

const GdkPixbufCalls* PixbufCalls() {
    if (!LoadGTK()) return nullptr;
    static const GdkPixbufCalls calls = {loaded::_gdk_pixbuf_get_from_drawable, loaded::_gdk_pixbuf_get_pixels,
                                         loaded::_gdk_pixbuf_get_rowstride, loaded::_gdk_pixbuf_unref};
    return &calls;
}
