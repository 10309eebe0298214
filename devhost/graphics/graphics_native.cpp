// What graphics objects give code that draws natively: the GdkDrawable and
// GdkGC behind them ("Handle"), ellipses in ForeColor ("FillOval"), their
// origin, and pictures drawn into a rectangle of window coordinates.
#include <gdk/gdk.h>

#include <utility>

#include "classes/objects.h"
#include "core/host.h"
#include "graphics/picture_record.h"

namespace tavhost::graphics {

namespace {

// The two graphicsType values that Handle answers. It returns 0 for any other value, and also for
// a graphics object that has no drawable.
enum : int32_t { kDrawableHandle = 1000, kGCHandle = 1001 };

constexpr const char* kHandle = "Handle(graphicsType As Integer) As Integer";
constexpr const char* kFillOval = "FillOval(x as Integer, y as Integer, w As Integer, h As Integer)";

// Holds the flag of the most recent TAVIDrawPicturePrimitive call, set even when that call then
// draws nothing. It is -1 until such a call, and AddNativeDrawing sets it back to -1.
// LastPicturePrimitiveFlag reads it.
int32_t gLastPrimitiveFlag = -1;

// Returns null when LiveObjectOf refuses the object. `service` names the calling service for that
// report.
GraphicsObject* Body(TAVIgraphicsStruct* graphics, const char* service) {
    HostObject* object = LiveObjectOf(graphics, kGraphicsClass, service);
    return object ? &BodyOf(*object) : nullptr;
}

// The drawable a graphics object draws on: a control's pixmap, or its
// picture's when the picture lives on the display; null otherwise.
GdkDrawable* DrawableOf(GraphicsObject& body) {
    // A drawable set by NewDrawableGraphics takes precedence over any picture.
    if (body.drawable) return static_cast<GdkDrawable*>(body.drawable);
    PictureRecord* record = body.picture ? RecordOf(body.picture, "Graphics.Handle") : nullptr;
    // Only pixmap-backed pictures have a GdkDrawable. Cairo or GD storage, or an unconstructed
    // picture with no ops, yields null.
    if (!record || record->storage.ops != &kPixmapStorage) return nullptr;
    return static_cast<GdkDrawable*>(record->storage.object);
}

// Handles cross as Integer: the host's pointers are 32 bits wide.
int32_t AsInteger(void* pointer) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer)); }

// Returns 0 for a dead object, for a graphics object with neither kind of drawable, or for an
// unknown type.
int32_t Handle(TAVIobjectStruct* self, int32_t graphicsType) {
    GraphicsObject* body = Body(self, "Graphics.Handle");
    GdkDrawable* drawable = body ? DrawableOf(*body) : nullptr;
    if (!drawable) return 0;
    if (graphicsType == kDrawableHandle) return AsInteger(drawable);
    if (graphicsType != kGCHandle) return 0;
    // The GC is made once, against the drawable found above, and kept in the body. Later calls
    // return the same value until ReleaseNativeHandles unrefs it.
    if (!body->gc) body->gc = gdk_gc_new(drawable);
    return AsInteger(body->gc);
}

uint32_t ForeColor(TAVIobjectStruct* self) {
    uint32_t colour = 0;
    services::GetProperty<uint32_t>(self, "ForeColor", &colour);
    // The top byte is dropped, so 0xFF336699 gives 0x00336699. If GetProperty fails, colour stays
    // 0.
    return colour & 0x00FFFFFFu;
}

void FillOval(TAVIobjectStruct* self, int32_t x, int32_t y, int32_t w, int32_t h) {
    GraphicsObject* body = Body(self, "Graphics.FillOval");
    if (!body) return;
    Placement in{x, y, w, h};
    if (body->drawable) {
        // Drawable coordinates are relative to the control: with placeX 40, x 5 lands at 45. The
        // picture path below uses x and y unchanged.
        in.x += body->placeX;
        in.y += body->placeY;
        // A GC of its own: the one "Handle" gave out keeps the plug-in's settings.
        GdkGC* gc = gdk_gc_new(static_cast<GdkDrawable*>(body->drawable));
        FillOvalOn(body->drawable, gc, in, ForeColor(self));
        g_object_unref(gc);
        return;
    }
    PictureRecord* record = body->picture ? RecordOf(body->picture, "Graphics.FillOval") : nullptr;
    if (!record || !record->storage.ops) return;
    record->storage.ops->fillOval(record->storage, in, ForeColor(self));
    // The storage changed behind the cached copy, so it is dropped and the next DrawingPixels
    // rereads it.
    PixelsDrawn(*record);
}

void GetGraphicsOrigin(TAVIgraphicsStruct* graphics, int32_t* x, int32_t* y) {
    GraphicsObject* body = Body(graphics, "TAVIGetGraphicsOrigin");
    // Either output pointer may be null. A dead graphics object reports (0, 0).
    if (x) *x = body ? body->originX : 0;
    if (y) *y = body ? body->originY : 0;
}

// The rectangle is in window coordinates; a picture's graphics sees the
// window as the picture, a control's own pixmap sees it shifted.
void DrawPicturePrimitive(TAVIgraphicsStruct* graphics, TAVIpictureStruct* picture, const TAVIrect* rect,
                          int32_t flag) {
    // Recorded before any check, so a call that is rejected below still updates the flag.
    gLastPrimitiveFlag = flag;
    GraphicsObject* body = Body(graphics, "TAVIDrawPicturePrimitive");
    PictureRecord* source = RecordOf(picture, "TAVIDrawPicturePrimitive");
    if (!body || !source || !rect || !source->storage.ops) return;
    int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
    // Empty or inverted rectangles draw nothing: left 10 and right 10 give w 0.
    if (w <= 0 || h <= 0) return;
    if (!body->drawable) {
        // A picture's graphics goes through the ordinary DrawPicture, scaling the whole source
        // into w by h at the rectangle's top-left.
        DrawPicture(graphics, picture, rect->left, rect->top, w, h, 0, 0, source->storage.width,
                    source->storage.height);
        return;
    }
    Storage target;
    target.ops = &kPixmapStorage;
    target.object = body->drawable;
    // The control's own drawable is wrapped as pixmap storage, with its size asked of GDK.
    gdk_drawable_get_size(static_cast<GdkDrawable*>(body->drawable), &target.width, &target.height);
    Pixels area = SourceArea(*source, 0, 0, source->storage.width, source->storage.height);
    // The shift moves window coordinates onto the pixmap: left 100 with shiftX -80 draws at x 20.
    kPixmapStorage.draw(target, area, Placement{rect->left + body->shiftX, rect->top + body->shiftY, w, h});
}

}  // namespace

void ReleaseNativeHandles(GraphicsObject& body) {
    // std::exchange nulls each field before the unref, so a second call does nothing. The GC is
    // let go before its drawable.
    if (void* gc = std::exchange(body.gc, nullptr)) g_object_unref(gc);
    if (void* drawable = std::exchange(body.drawable, nullptr)) g_object_unref(drawable);
}

void AddNativeDrawing(HostClass& graphicsClass) {
    gLastPrimitiveFlag = -1;
    graphicsClass.AddMethod(kHandle, reinterpret_cast<TAVIfunction>(&Handle));
    graphicsClass.AddMethod(kFillOval, reinterpret_cast<TAVIfunction>(&FillOval));
}

void AddNativeDrawingServices(ServiceTable& table) {
    table.insert({
        TAV_PROVIDE(TAVIGetGraphicsOrigin, GetGraphicsOrigin),
        TAV_PROVIDE(TAVIDrawPicturePrimitive, DrawPicturePrimitive),
    });
}

}  // namespace tavhost::graphics

namespace tavhost {

// The graphics object takes its own GObject reference on `drawable`, and the caller keeps theirs.
// It returns null for a null drawable or when no live object can be made. The shift serves
// DrawPicturePrimitive and the place serves FillOval.
TAVIgraphicsStruct* NewDrawableGraphics(void* drawable, int32_t shiftX, int32_t shiftY, int32_t placeX,
                                        int32_t placeY) {
    if (!drawable) return nullptr;
    TAVIgraphicsStruct* graphics = NewObject(graphics::kGraphicsClass);
    HostObject* object = graphics ? LiveObject(graphics, "NewDrawableGraphics") : nullptr;
    if (!object) return nullptr;
    graphics::GraphicsObject& body = graphics::BodyOf(*object);
    body.drawable = g_object_ref(drawable);
    body.shiftX = shiftX;
    body.shiftY = shiftY;
    body.placeX = placeX;
    body.placeY = placeY;
    return graphics;
}

// Stores only what GetGraphicsOrigin reports. Nothing in the drawing code reads these values.
void SetGraphicsOrigin(TAVIgraphicsStruct* graphics, int32_t x, int32_t y) {
    HostObject* object = LiveObjectOf(graphics, graphics::kGraphicsClass, "SetGraphicsOrigin");
    if (!object) return;
    graphics::BodyOf(*object).originX = x;
    graphics::BodyOf(*object).originY = y;
}

int32_t LastPicturePrimitiveFlag() { return graphics::gLastPrimitiveFlag; }

}  // namespace tavhost
