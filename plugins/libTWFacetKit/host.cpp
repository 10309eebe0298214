/*
 * Keeps the resolver that every Call looks services up with, and reaches host methods by their
 * signature strings through loadObjectMethod: Invalidate on a control, and Handle on a Graphics,
 * whose drawable and GC CanvasOf turns into a Canvas. SetResolver has to run first, since
 * gResolver starts null. The drawing helpers build on that Canvas: ClippedCanvas gives drawing a
 * private clipped GC, and DrawPictureClipped saves and restores pixels around a host picture draw
 * that the host does not clip. C++ exceptions become instances of host classes found by name, and
 * a held picture keeps its description and its object locked together and releases both together.
 */
#include "host.h"

#include <ctime>
#include <new>

namespace facetkit {

namespace {

// Set by the entry point; until then Resolver() answers null and every service lookup is made with
// it.
TAVIresolver gResolver = nullptr;

// What "Handle(graphicsType As Integer) As Integer" answers a type for.
constexpr int32_t kHandleDrawable = 1000;
constexpr int32_t kHandleGC = 1001;

// Where a missing Handle method is reported, as the host's assertion list shows it.
constexpr const char* kAssertFile = "appearance";
constexpr int32_t kAssertHandleLine = 88;
constexpr const char* kAssertHandleCondition = "handleGetter";

using InvalidateMethod = void (*)(TAVIcontrolInstance*, bool);
using HandleMethod = intptr_t (*)(TAVIgraphicsStruct*, int32_t);

constexpr const char* kInvalidate = "Invalidate(EraseBackground As Boolean)";
constexpr const char* kHandle = "Handle(graphicsType As Integer) As Integer";

// The graphics' native handle of that type, or 0 where the graphics has no
// Handle method (reported to the host once per draw).
intptr_t GraphicsHandle(TAVIgraphicsStruct* graphics, int32_t type) {
    auto handle = reinterpret_cast<HandleMethod>(Call(service::loadObjectMethod, graphics, kHandle));
    if (!handle) {
        Call(service::hostAssert, kAssertFile, kAssertHandleLine, kAssertHandleCondition, "", "");
        return 0;
    }
    // A type of -1 is asked for as the GC (1001); any other type is passed as given.
    return handle(graphics, type == -1 ? kHandleGC : type);
}

}  // namespace

void SetResolver(TAVIresolver resolver) { gResolver = resolver; }
TAVIresolver Resolver() { return gResolver; }

TAVIrect Bounds(TAVIcontrolInstance* control) {
    TAVIrect r{};
    // r stays all zero when the service is missing, since Call then returns without touching it.
    Call(service::controlBounds, control, &r);
    return r;
}

void InvalidateControl(TAVIcontrolInstance* control) {
    // Looked up on every call; a host without Invalidate gets no redraw request and no error.
    if (auto invalidate = reinterpret_cast<InvalidateMethod>(Call(service::loadObjectMethod, control, kInvalidate)))
        invalidate(control, true);
}

namespace {

// Raises a new instance of the host's class `name`; a host without the class
// raises nothing.
void RaiseInstanceOf(const char* name) {
    TAVIclassStruct* cls = Call(service::classByName, name);
    if (!cls) return;
    TAVIobjectStruct* exception = Call(service::newInstance, cls);
    if (!exception) return;
    Call(service::raiseException, exception);
    Call(service::unlockObject, exception);
}

}  // namespace

void RaiseOutOfBounds() { RaiseInstanceOf("OutOfBoundsException"); }

void RaiseEscapedException() noexcept {
    try {
        // Rethrows the exception being handled, so this must run inside a catch block; with none
        // active, std::terminate is called.
        throw;
    } catch (const std::bad_alloc&) {
        RaiseInstanceOf("OutOfMemoryException");
    } catch (...) {
        RaiseInstanceOf("RuntimeException");
    }
}

int32_t MonotonicTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 6e-8 is 60 ticks per 1e9 ns: at 2.5 s, 2 * 60 + 500000000 * 6e-8 = 120 + 30 = 150 ticks.
    return int32_t(int64_t(now.tv_sec) * 60 + int64_t(double(now.tv_nsec) * 6e-8));
}

Canvas CanvasOf(TAVIgraphicsStruct* graphics, TAVIcontrolInstance* control) {
    Canvas canvas;
    if (!graphics) return canvas;
    const intptr_t drawable = GraphicsHandle(graphics, kHandleDrawable);
    // Any missing handle returns the canvas with a null drawable, which tests false, so a Draw
    // that checks it draws nothing.
    if (!drawable) return canvas;
    const intptr_t gc = GraphicsHandle(graphics, kHandleGC);
    if (!gc) return canvas;
    canvas.drawable = reinterpret_cast<GdkDrawable*>(drawable);
    canvas.gc = reinterpret_cast<GdkGC*>(gc);
    canvas.widget = static_cast<GtkWidget*>(Call(service::controlHandle, control));
    // Without a widget of its own the control takes the theme's default look.
    canvas.style = canvas.widget ? canvas.widget->style : gtk_widget_get_default_style();
    return canvas;
}

Placement OffscreenFromOrigin(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    TAVIrect r = Bounds(control);
    int32_t x = 0, y = 0;
    Call(service::graphicsOrigin, graphics, &x, &y);
    // The shift is done in int and narrowed to int16_t: a left of 100 with an origin x of 40
    // becomes 60.
    r.left = int16_t(r.left - x);
    r.right = int16_t(r.right - x);
    r.top = int16_t(r.top - y);
    r.bottom = int16_t(r.bottom - y);
    return {true, r};
}

void ChangeFocus(TAVIcontrolInstance* control, bool acceptsFocus, uint8_t& hasFocus, bool focused,
                 const TAVIevent& event) {
    // A control that does not accept focus keeps hasFocus as it was, gets no redraw and fires no
    // event.
    if (!acceptsFocus) return;
    hasFocus = focused;
    InvalidateControl(control);
    FireEvent(control, event);
}

void ClickAtCentre(TAVIcontrolInstance* control, bool (*mouseDown)(TAVIcontrolInstance*, int32_t, int32_t),
                   void (*mouseUp)(TAVIcontrolInstance*, int32_t, int32_t)) {
    const TAVIrect r = Bounds(control);
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // MouseDown's answer is ignored, so MouseUp runs even when the press was refused; each applies
    // its own checks.
    mouseDown(control, x, y);
    mouseUp(control, x, y);
}

void HoldPicture(TAVIpictureStruct*& held, TAVIpictureDescription& description, TAVIpictureStruct* picture) {
    // The old picture is released first, so holding the same picture again unlocks and relocks it;
    // a failed lock leaves held null and the description zeroed.
    ReleasePicture(held);
    description = TAVIpictureDescription{};
    if (picture && Call(service::lockPictureDescription, picture, &description)) {
        Call(service::lockObject, picture);
        held = picture;
    }
}

void ReleasePicture(TAVIpictureStruct*& held) {
    if (!held) return;
    Call(service::unlockPictureDescription, held);
    Call(service::unlockObject, held);
    held = nullptr;
}

Point Origin(const Placement& placement) {
    if (placement.offscreen) return {placement.bounds.left, placement.bounds.top};
    return {0, 0};
}

Point Origin(const Placement& placement, GtkWidget* ownWidget) {
    if (placement.offscreen || !ownWidget) return Origin(placement);
    return {ownWidget->allocation.x, ownWidget->allocation.y};
}

GdkRectangle Intersection(const GdkRectangle& a, const GdkRectangle& b) {
    GdkRectangle both{0, 0, 0, 0};
    // Empty inputs are turned away before GDK is asked, and any miss answers 0 x 0 at the origin.
    if (IsEmpty(a) || IsEmpty(b) || !gdk_rectangle_intersect(&a, &b, &both)) return {0, 0, 0, 0};
    return both;
}

ClippedCanvas::ClippedCanvas(const Canvas& canvas, const GdkRectangle& area) : canvas_(canvas) {
    if (!canvas_) return;
    // A private GC copied from the host's carries the clip and the destructor unrefs it; an empty
    // canvas gets no GC, and its destructor does nothing.
    GdkGC* own = gdk_gc_new(canvas.drawable);
    gdk_gc_copy(own, canvas.gc);
    GdkRectangle clip = area;
    gdk_gc_set_clip_rectangle(own, &clip);
    canvas_.gc = own;
}

ClippedCanvas::~ClippedCanvas() {
    if (canvas_) g_object_unref(canvas_.gc);
}

void DrawRectangle(const Canvas& canvas, bool filled, int32_t x, int32_t y, int32_t width, int32_t height) {
    // A filled rectangle needs a positive size; an outline of size 0 still draws a line, but a
    // negative size is dropped.
    if (filled ? width <= 0 || height <= 0 : width < 0 || height < 0) return;
    gdk_draw_rectangle(canvas.drawable, canvas.gc, filled, x, y, width, height);
}

void DrawPictureClipped(const Canvas& canvas, TAVIgraphicsStruct* graphics, TAVIpictureStruct* picture,
                        const TAVIrect& where, Point shift, const GdkRectangle& clip, int32_t flag) {
    int32_t drawableWidth = 0, drawableHeight = 0;
    gdk_drawable_get_size(canvas.drawable, &drawableWidth, &drawableHeight);
    const GdkRectangle target{where.left + shift.x, where.top + shift.y, Width(where), Height(where)};
    const GdkRectangle shown = Intersection(target, clip);
    const GdkRectangle kept = Intersection(target, {0, 0, drawableWidth, drawableHeight});
    if (IsEmpty(shown) || IsEmpty(kept)) return;  // nothing of it would show
    // When the target lies wholly inside clip, the host draws it straight away with nothing saved.
    if (shown.x == target.x && shown.y == target.y && shown.width == target.width &&
        shown.height == target.height) {
        Call(service::drawPicture, graphics, picture, &where, flag);
        return;
    }
    GdkPixmap* saved = gdk_pixmap_new(canvas.drawable, kept.width, kept.height, -1);
    GdkGC* copying = gdk_gc_new(saved);
    gdk_draw_drawable(saved, copying, canvas.drawable, kept.x, kept.y, 0, 0, kept.width, kept.height);
    Call(service::drawPicture, graphics, picture, &where, flag);
    GdkRegion* outside = gdk_region_rectangle(&kept);
    GdkRegion* inside = gdk_region_rectangle(&clip);
    // What is restored is kept less clip: a target (0, 0, 40, 40) with clip (10, 10, 20, 20) gets
    // the 40 x 40 square put back except its 20 x 20 centre, where the picture stays.
    gdk_region_subtract(outside, inside);
    GdkGC* restoring = gdk_gc_new(canvas.drawable);
    gdk_gc_set_clip_region(restoring, outside);
    gdk_draw_drawable(canvas.drawable, restoring, saved, 0, 0, kept.x, kept.y, kept.width, kept.height);
    g_object_unref(restoring);
    gdk_region_destroy(inside);
    gdk_region_destroy(outside);
    g_object_unref(copying);
    g_object_unref(saved);
}

GdkColor HostColour(uint32_t rgb) {
    GdkColor colour{};
    // Times 257 spreads 8 bits over 16: 0x80 gives 128 * 257 = 32896 (0x8080), and 0xFF gives
    // 0xFFFF.
    colour.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
    colour.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
    colour.blue = uint16_t((rgb & 0xFF) * 257);
    return colour;
}

void SetColour(GdkGC* gc, const GdkColor& colour) { gdk_gc_set_rgb_fg_color(gc, &colour); }

void DrawBevel(const Canvas& canvas, Point o, int32_t w, int32_t h, bool pressed) {
    // The top and left edges take the first colour and the right and bottom the second, each inset
    // one pixel from the frame.
    SetColour(canvas.gc, pressed ? kBevelGrey : kWhite);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x + 1, o.y + 1, o.x + w - 2, o.y + 1);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x + 1, o.y + 1, o.x + 1, o.y + h - 2);
    SetColour(canvas.gc, pressed ? kWhite : kBevelGrey);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x + w - 2, o.y + 2, o.x + w - 2, o.y + h - 2);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x + 2, o.y + h - 2, o.x + w - 2, o.y + h - 2);
}

}  // namespace facetkit
