// The GDK, GTK and cairo types the picture layer passes around, as the
// libraries themselves name them. They are only ever pointers here: the
// plug-ins that load these libraries at run time never include their headers,
// and one that links them may include both, since the names agree.
#ifndef TAVORA_PICTURE_FOREIGN_TYPES_H
#define TAVORA_PICTURE_FOREIGN_TYPES_H

#include <cstdint>

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _GdkDrawable GdkDrawable;  // a GdkPixmap is a drawable
typedef struct _GdkColormap GdkColormap;
typedef struct _GtkSettings GtkSettings;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// cairo's pixel formats of image surfaces that hold 32-bit pixels.
enum : int32_t { kCairoFormatARGB32 = 0, kCairoFormatRGB24 = 1 };

#endif
