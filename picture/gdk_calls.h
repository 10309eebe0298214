// The GDK calls the pixmap binding makes, from wherever the plug-in gets GDK:
// the picture plug-in opens it at run time (gdk_calls_loaded.cpp), a plug-in
// that links GDK calls it directly (gdk_calls_linked.cpp). Each library links
// exactly one of the two.
#ifndef TAVORA_PICTURE_GDK_CALLS_H
#define TAVORA_PICTURE_GDK_CALLS_H

#include "foreign_types.h"

struct GdkPixbufCalls {
    GdkPixbuf* (*getFromDrawable)(GdkPixbuf* dest, GdkDrawable* source, GdkColormap* colormap, int sourceX,
                                  int sourceY, int destX, int destY, int width, int height);
    unsigned char* (*getPixels)(const GdkPixbuf* pixbuf);
    int (*getRowstride)(const GdkPixbuf* pixbuf);
    void (*unref)(GdkPixbuf* pixbuf);
};

// The calls, or null when GDK can't be had.
const GdkPixbufCalls* PixbufCalls();

#endif
