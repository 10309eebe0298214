#include <gdk/gdk.h>

#include "gdk_calls.h"

namespace {

// gdk_pixbuf_unref is deprecated in the headers but is the call GDK 2 pairs
// with the pixbufs it hands out.
void UnrefPixbuf(GdkPixbuf* pixbuf) { g_object_unref(pixbuf); }

}  // namespace

const GdkPixbufCalls* PixbufCalls() {
    static const GdkPixbufCalls calls = {&gdk_pixbuf_get_from_drawable, &gdk_pixbuf_get_pixels,
                                         &gdk_pixbuf_get_rowstride, &UnrefPixbuf};
    return &calls;
}
