#include "library_search.h"
#include "loaders.h"

namespace loaded {
unsigned char* (*_gdk_pixbuf_get_pixels)(const GdkPixbuf*) = nullptr;
int (*_gdk_pixbuf_get_rowstride)(const GdkPixbuf*) = nullptr;
GdkPixbuf* (*_gdk_pixbuf_get_from_drawable)(GdkPixbuf*, GdkDrawable*, GdkColormap*, int, int, int, int, int,
                                            int) = nullptr;
void (*_gdk_pixbuf_unref)(GdkPixbuf*) = nullptr;
unsigned (*_gdk_unicode_to_keyval)(uint32_t) = nullptr;
uint32_t (*_gdk_keyval_to_unicode)(unsigned) = nullptr;
GdkPixbuf* (*_gdk_pixbuf_new_from_data)(const unsigned char*, int, int, int, int, int, int, PixbufDestroyNotify,
                                        void*) = nullptr;
GtkSettings* (*_gtk_settings_get_default)(void) = nullptr;
void (*_g_object_get)(void*, const char*, ...) = nullptr;
}  // namespace loaded

namespace {

// Where GTK 2 may be found, the development names first, then the runtime
// names, then the usual folders of 32-bit libraries on 64-bit systems.
const char* const kGTKNames[] = {
    "libgtk-x11-2.0.so",         "libgtk-x11-2.0.so.0",         "/usr/lib/libgtk-x11-2.0.so",
    "/usr/lib32/libgtk-x11-2.0.so", "/usr/lib/libgtk-x11-2.0.so.0", "/usr/lib32/libgtk-x11-2.0.so.0",
};
const char* const kGDKNames[] = {
    "libgdk-x11-2.0.so",         "libgdk-x11-2.0.so.0",         "/usr/lib/libgdk-x11-2.0.so",
    "/usr/lib32/libgdk-x11-2.0.so", "/usr/lib/libgdk-x11-2.0.so.0", "/usr/lib32/libgdk-x11-2.0.so.0",
};

bool gAttempted = false;
bool gLoaded = false;

}  // namespace

bool LoadGTK() {
    if (gAttempted) return gLoaded;
    gAttempted = true;
    void* gtk = OpenFirstLibrary(kGTKNames);
    void* gdk = OpenFirstLibrary(kGDKNames);
    using namespace loaded;
    // Every symbol is tried, so the settings functions are there for their
    // users even when the pixbuf functions are not.
    bool pixbuf = ResolveInto(gdk, "gdk_pixbuf_get_pixels", _gdk_pixbuf_get_pixels);
    pixbuf &= ResolveInto(gdk, "gdk_pixbuf_get_rowstride", _gdk_pixbuf_get_rowstride);
    pixbuf &= ResolveInto(gdk, "gdk_pixbuf_get_from_drawable", _gdk_pixbuf_get_from_drawable);
    pixbuf &= ResolveInto(gdk, "gdk_pixbuf_unref", _gdk_pixbuf_unref);
    ResolveInto(gdk, "gdk_unicode_to_keyval", _gdk_unicode_to_keyval);
    ResolveInto(gdk, "gdk_keyval_to_unicode", _gdk_keyval_to_unicode);
    ResolveInto(gtk, "gtk_settings_get_default", _gtk_settings_get_default);
    ResolveInto(gtk, "g_object_get", _g_object_get);
    ResolveInto(gdk, "gdk_pixbuf_new_from_data", _gdk_pixbuf_new_from_data);
    gLoaded = pixbuf;
    return gLoaded;
}
