// What the host keeps for each picture, shared by the picture and graphics
// halves of the room.
#ifndef TAVORA_DEVHOST_GRAPHICS_PICTURE_RECORD_H
#define TAVORA_DEVHOST_GRAPHICS_PICTURE_RECORD_H

#include <cstdint>

#include "core/service_table.h"
#include "graphics/storage.h"

namespace tavhost {
struct HostObject;
class HostClass;
}

namespace tavhost::graphics {

struct PictureRecord {
    HostObject* object = nullptr;
    Storage storage;  // no ops: a picture whose constructor has not run or failed
    uint32_t kind = kPictureBitmap;
    TAVIpictureStruct* mask = nullptr;  // one reference held
    int32_t heldLocks = 0;
    // The host's copy of the pixels it draws from, until the pixels change.
    bool cached = false;
    Pixels cache;
};

constexpr const char* kPictureClass = "Picture";
constexpr const char* kGraphicsClass = "Graphics";

// The record of a live picture; anything else is a problem of `service`.
PictureRecord* RecordOf(TAVIpictureStruct* picture, const char* service);
// What drawing the picture starts from: the host's copy of its pixels.
const Pixels& DrawingPixels(PictureRecord& record);
// The host changed the pixels itself.
void PixelsDrawn(PictureRecord& record);
bool IsBitmapKind(uint32_t kind);
PictureCounts& Counters();

// The body of a "Graphics" object: a picture's, or one drawing straight on
// a GdkDrawable (a control's pixmap) with no picture behind it.
struct GraphicsObject {
    TAVIobjectStruct header;
    TAVIpictureStruct* picture;  // one reference held; null for a drawable's
    void* drawable;              // GdkDrawable, one GObject reference held
    void* gc;                    // the GdkGC "Handle" hands out, made when first asked for
    int32_t originX, originY;    // what TAVIGetGraphicsOrigin answers
    // Added to the window coordinates of a picture drawn through
    // TAVIDrawPicturePrimitive: a control drawing on a pixmap of its own
    // sees its bounds' top-left there as (0, 0).
    int32_t shiftX, shiftY;
    // Where the graphics' own (0, 0) lies on the drawable: the host's drawing
    // methods (FillOval) draw relative to the control, wherever it is drawn.
    int32_t placeX, placeY;
};

GraphicsObject& BodyOf(const HostObject& graphics);

// The graphics half (graphics.cpp).
void AddGraphicsClass();
void AddGraphicsServices(ServiceTable& table);
// "DrawPicture(...)" of graphics objects, as a program calls it.
void DrawPicture(TAVIobjectStruct* self, TAVIpictureStruct* image, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh);
Pixels SourceArea(PictureRecord& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh);

// Native drawing (graphics_native.cpp): "Handle", "FillOval", the origin and
// pictures drawn by rectangle.
void AddNativeDrawing(HostClass& graphicsClass);
void AddNativeDrawingServices(ServiceTable& table);
void ReleaseNativeHandles(GraphicsObject& body);

}  // namespace tavhost::graphics

#endif
