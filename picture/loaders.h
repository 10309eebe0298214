// GTK 2, GDK and cairo opened at run time. A plug-in that uses them only now
// and then does not make its loading depend on them: without the libraries the
// loaders answer false and the callers do without.
//
// Each loader searches once per process and remembers the outcome, failure
// included; the libraries are never closed.
#ifndef TAVORA_PICTURE_LOADERS_H
#define TAVORA_PICTURE_LOADERS_H

#include <cstdint>

#include "foreign_types.h"

// Opens GTK and GDK and resolves the functions below; true when the four
// pixbuf functions the pixmap binding needs are there.
bool LoadGTK();
// Opens cairo; true when all seven image-surface functions are there.
bool LoadCairo();

// The resolved functions, null until their loader found them. The names are
// the libraries' own, marked as loaded copies.
namespace loaded {

typedef void (*PixbufDestroyNotify)(unsigned char* pixels, void* data);

// From GDK (the pixbuf functions through GDK's own dependency on gdk-pixbuf).
extern unsigned char* (*_gdk_pixbuf_get_pixels)(const GdkPixbuf* pixbuf);
extern int (*_gdk_pixbuf_get_rowstride)(const GdkPixbuf* pixbuf);
extern GdkPixbuf* (*_gdk_pixbuf_get_from_drawable)(GdkPixbuf* dest, GdkDrawable* source, GdkColormap* colormap,
                                                   int sourceX, int sourceY, int destX, int destY, int width,
                                                   int height);
extern void (*_gdk_pixbuf_unref)(GdkPixbuf* pixbuf);
extern unsigned (*_gdk_unicode_to_keyval)(uint32_t character);
extern uint32_t (*_gdk_keyval_to_unicode)(unsigned keyval);
extern GdkPixbuf* (*_gdk_pixbuf_new_from_data)(const unsigned char* data, int colorspace, int hasAlpha,
                                               int bitsPerSample, int width, int height, int rowstride,
                                               PixbufDestroyNotify destroy, void* destroyData);
// From GTK (g_object_get through GTK's dependency on GObject).
extern GtkSettings* (*_gtk_settings_get_default)(void);
extern void (*_g_object_get)(void* object, const char* firstProperty, ...);

// From cairo.
extern unsigned char* (*_cairo_image_surface_get_data)(cairo_surface_t* surface);
extern int (*_cairo_image_surface_get_width)(cairo_surface_t* surface);
extern int (*_cairo_image_surface_get_height)(cairo_surface_t* surface);
extern int (*_cairo_image_surface_get_stride)(cairo_surface_t* surface);
extern int (*_cairo_image_surface_get_format)(cairo_surface_t* surface);
extern cairo_surface_t* (*_cairo_get_target)(cairo_t* context);
extern void (*_cairo_surface_mark_dirty)(cairo_surface_t* surface);

}  // namespace loaded

#endif
