// The host as the controls see it. Every service is looked up by name on
// first use and looked up again while the host lacks it; a call to a missing
// service does nothing and answers zero, so a control keeps working with that
// default (no invalidation, no events). Beside the services, the machinery all
// eight controls share: instance data, events, invalidation, the native
// handles behind a Graphics object, immediate redraws and the tick clock.
#ifndef TAVORA_FACETKIT_HOST_H
#define TAVORA_FACETKIT_HOST_H

#include <gtk/gtk.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "guarded_entry.h"
#include "retry_binding.h"

namespace facetkit {

// The resolver the host started the plug-in with.
void SetResolver(TAVIresolver resolver);
TAVIresolver Resolver();

namespace service {
inline auto registerVersion = TAVI_RETRY_SERVICE(RegisterPluginVersion);
inline auto registerControl = TAVI_RETRY_SERVICE(TAVIRegisterControl);
inline auto defaultCaption = TAVI_RETRY_SERVICE(TAVIDefaultControlCaption);
inline auto defaultFont = TAVI_RETRY_SERVICE(TAVIDefaultControlFont);
inline auto defaultFontSize = TAVI_RETRY_SERVICE(TAVIDefaultControlFontSize);
inline auto getStringData = TAVI_RETRY_SERVICE(TAVIGetStringData);
inline auto disposeStringData = TAVI_RETRY_SERVICE(TAVIDisposeStringData);
inline auto stringContents = TAVI_RETRY_SERVICE(TAVIGetStringContents);
inline auto stringEncoding = TAVI_RETRY_SERVICE(TAVIGetStringEncoding);
inline auto lockString = TAVI_RETRY_SERVICE(TAVILockString);
inline auto unlockString = TAVI_RETRY_SERVICE(TAVIUnlockString);
inline auto lockObject = TAVI_RETRY_SERVICE(TAVILockObject);
inline auto unlockObject = TAVI_RETRY_SERVICE(TAVIUnlockObject);
inline auto lockPictureDescription = TAVI_RETRY_SERVICE(TAVILockPictureDescriptionWithNativeType);
inline auto unlockPictureDescription = TAVI_RETRY_SERVICE(TAVIUnlockPictureDescription);
inline auto drawPicture = TAVI_RETRY_SERVICE(TAVIDrawPicturePrimitive);
inline auto loadObjectMethod = TAVI_RETRY_SERVICE(TAVILoadObjectMethod);
inline auto loadGlobalMethod = TAVI_RETRY_SERVICE(TAVILoadFrameworkMethod);
inline auto getColor = TAVI_RETRY_SERVICE_OR(TAVIGetPropValueColor, TAVIGetPropValueInt32);
inline auto setColor = TAVI_RETRY_SERVICE_OR(TAVISetPropValueColor, TAVISetPropValueInt32);
inline auto eventHandler = TAVI_RETRY_SERVICE(TAVIGetEventInstance);
inline auto controlBounds = TAVI_RETRY_SERVICE(TAVIGetControlBounds);
inline auto controlVisible = TAVI_RETRY_SERVICE(TAVIGetControlVisible);
inline auto tabPanelVisible = TAVI_RETRY_SERVICE(TAVIGetTabPanelVisible);
inline auto controlEnabled = TAVI_RETRY_SERVICE(TAVIGetControlEnabled);
inline auto controlGraphics = TAVI_RETRY_SERVICE(TAVIGetControlGraphics);
inline auto graphicsOrigin = TAVI_RETRY_SERVICE(TAVIGetGraphicsOrigin);
inline auto controlHandle = TAVI_RETRY_SERVICE(TAVIGetControlHandle);
inline auto setAccelerator = TAVI_RETRY_SERVICE(TAVISetAccelerator);
inline auto classByName = TAVI_RETRY_SERVICE(TAVIGetClassRef);
inline auto newInstance = TAVI_RETRY_SERVICE(TAVInewInstanceWithClass);
inline auto raiseException = TAVI_RETRY_SERVICE(TAVIRaiseException);
inline auto hostAssert = TAVI_RETRY_SERVICE(TAVIAssert);
}  // namespace service

// Calls the service, or answers zero (false, null) while the host lacks it.
template <class R, class... Parameters, class... Arguments>
R Call(tavi::RetryService<R (*)(Parameters...)>& service, Arguments&&... arguments) {
    if (auto function = service.Get(Resolver())) return function(std::forward<Arguments>(arguments)...);
    if constexpr (!std::is_void_v<R>) return R{};
}

// ---------------------------------------------------------------------------
// Instances.

// A control's data: the host reserves it at the offset it wrote into the
// control's record when the record was registered.
template <class Data>
Data* InstanceData(TAVIcontrolInstance* control, const TAVIcontrol& record) {
    return reinterpret_cast<Data*>(reinterpret_cast<char*>(control) + record.instanceDataOffset);
}

// The control's bounds in its window's coordinates; all zero without the service.
TAVIrect Bounds(TAVIcontrolInstance* control);
inline int32_t Width(const TAVIrect& r) { return r.right - r.left; }
inline int32_t Height(const TAVIrect& r) { return r.bottom - r.top; }
// Left and right, top and bottom excluded: where a press lands on the control.
inline bool Inside(const TAVIrect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool Enabled(TAVIcontrolInstance* control) { return Call(service::controlEnabled, control); }

// Asks the host to redraw the control when it next can, erasing its background.
void InvalidateControl(TAVIcontrolInstance* control);

// Calls the program's handler of `event` on this control with `arguments`
// and answers its result; zero (false) when the program has none.
template <class R = void, class... Arguments>
R FireEvent(TAVIcontrolInstance* control, const TAVIevent& event, Arguments... arguments) {
    TAVIfunction handler = Call(service::eventHandler, control, event.hostIdentifier);
    if (!handler) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return reinterpret_cast<R (*)(TAVIcontrolInstance*, Arguments...)>(handler)(control, arguments...);
}

// Mouse events reach programs relative to the control's top-left corner.
template <class R = void>
R FireMouseEvent(TAVIcontrolInstance* control, const TAVIevent& event, int32_t x, int32_t y) {
    const TAVIrect r = Bounds(control);
    return FireEvent<R>(control, event, int32_t(x - r.left), int32_t(y - r.top));
}

// Raises "OutOfBoundsException" in the program.
void RaiseOutOfBounds();

// Raises the host exception that matches the C++ exception being handled
// ("OutOfMemoryException" for std::bad_alloc); called from inside a handler.
void RaiseEscapedException() noexcept;

// A slot or member as the host calls it: nothing escapes into the host
// (guarded_entry.h).
template <auto Function>
constexpr auto Guard = tavi::GuardedEntry<Function, &RaiseEscapedException>::entry;

// 60 a second, from the monotonic clock.
int32_t MonotonicTicks();

// ---------------------------------------------------------------------------
// Drawing.

// What GDK draws with behind a Graphics object, and the control's widget,
// whose style gives the theme's colours. Empty (drawable null) when the
// graphics has no native handles: nothing is drawn then.
struct Canvas {
    GdkDrawable* drawable = nullptr;
    GdkGC* gc = nullptr;
    GtkWidget* widget = nullptr;
    GtkStyle* style = nullptr;  // the widget's, or the default style without a widget

    explicit operator bool() const { return drawable && gc && style; }
};
Canvas CanvasOf(TAVIgraphicsStruct* graphics, TAVIcontrolInstance* control);

// The control's own graphics, for drawing at once (after a click, a key or a
// tick), released when this goes.
class ControlGraphics {
public:
    explicit ControlGraphics(TAVIcontrolInstance* control) : graphics_(Call(service::controlGraphics, control)) {}
    ~ControlGraphics() {
        if (graphics_) Call(service::unlockObject, graphics_);
    }
    ControlGraphics(const ControlGraphics&) = delete;
    ControlGraphics& operator=(const ControlGraphics&) = delete;
    TAVIgraphicsStruct* get() const { return graphics_; }

private:
    TAVIgraphicsStruct* graphics_;
};

// Runs `draw` with `graphics`, or with the control's own graphics where the
// host passed none.
template <class Draw>
void DrawWith(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, Draw draw) {
    if (graphics) return draw(graphics);
    ControlGraphics own(control);
    if (own.get()) draw(own.get());
}

// Slots a control fills without doing anything there.
inline void Ignore(TAVIcontrolInstance*) {}
inline void* NoNativeHandle(TAVIcontrolInstance*) { return nullptr; }

// A behaviour table with what every control fills alike: the host's three
// notifications answered with nothing, and no widget of its own.
inline TAVIcontrolBehaviour BaseBehaviour() {
    TAVIcontrolBehaviour b{};
    b.notification9 = Ignore;
    b.notification10 = Ignore;
    b.notification19 = Ignore;
    b.nativeHandle = NoNativeHandle;
    return b;
}

// Focus taken or lost by a control that accepts it: shown at the next
// redraw, and told to the program.
void ChangeFocus(TAVIcontrolInstance* control, bool acceptsFocus, uint8_t& hasFocus, bool focused,
                 const TAVIevent& event);

// Return or Space on a focused button: a press and release at its centre.
void ClickAtCentre(TAVIcontrolInstance* control, bool (*mouseDown)(TAVIcontrolInstance*, int32_t, int32_t),
                   void (*mouseUp)(TAVIcontrolInstance*, int32_t, int32_t));
inline bool IsClickKey(int32_t character) { return character == 13 || character == 32; }

// A picture a control shows (a button's icon, a well's image), kept with its
// description locked, so that drawing and release never meet one without the
// other: a picture whose description the host cannot lock is not kept.
void HoldPicture(TAVIpictureStruct*& held, TAVIpictureDescription& description, TAVIpictureStruct* picture);
void ReleasePicture(TAVIpictureStruct*& held);

// A control's drawing, given where to put the control.
struct Placement;
using DrawFunction = void (*)(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& where);

// Where a draw puts the control: on screen into its own graphics, or
// offscreen into another graphics at its bounds, which some controls first
// move by that graphics' origin.
struct Placement {
    bool offscreen;
    TAVIrect bounds;
};
inline Placement OnScreen(TAVIcontrolInstance* control) { return {false, Bounds(control)}; }
inline Placement Offscreen(TAVIcontrolInstance* control) { return {true, Bounds(control)}; }
Placement OffscreenFromOrigin(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics);

// Where the control's top-left corner lands in the drawable: its bounds'
// corner offscreen; on screen (0, 0), the drawable being the control's own,
// or, for a control that owns a widget of its own, that widget's place in
// the window it is drawn in.
struct Point {
    int32_t x, y;
};
Point Origin(const Placement& placement);
Point Origin(const Placement& placement, GtkWidget* ownWidget);

// The slots that draw, for a control's drawing function: on screen into the
// graphics given (or its own), offscreen at its bounds (or at its bounds
// less the graphics' origin), and at once into its own graphics.
template <DrawFunction Draw>
void RedrawWith(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    DrawWith(control, graphics, [&](TAVIgraphicsStruct* g) { Draw(control, g, OnScreen(control)); });
}
template <DrawFunction Draw>
void DrawOffscreenWith(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    Draw(control, graphics, Offscreen(control));
}
template <DrawFunction Draw>
void DrawOffscreenFromOriginWith(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    Draw(control, graphics, OffscreenFromOrigin(control, graphics));
}
template <DrawFunction Draw>
void DrawNow(TAVIcontrolInstance* control) {
    ControlGraphics own(control);
    if (own.get()) Draw(control, own.get(), OnScreen(control));
}

// Where the control lies on the drawable: its origin and its bounds' size.
// Nothing a control draws lands outside it; a control with no area draws nothing.
inline GdkRectangle AreaAt(Point o, const TAVIrect& bounds) { return {o.x, o.y, Width(bounds), Height(bounds)}; }
inline bool IsEmpty(const GdkRectangle& r) { return r.width <= 0 || r.height <= 0; }
// The part of `a` inside `b`; empty (0 x 0) when they do not meet.
GdkRectangle Intersection(const GdkRectangle& a, const GdkRectangle& b);

// The canvas with its GDK drawing kept inside `area`: a GC of its own,
// copied from the host's and clipped, so that the host's GC stays as it was.
// Theme painting takes its area from the caller instead.
class ClippedCanvas {
public:
    ClippedCanvas(const Canvas& canvas, const GdkRectangle& area);
    ~ClippedCanvas();
    ClippedCanvas(const ClippedCanvas&) = delete;
    ClippedCanvas& operator=(const ClippedCanvas&) = delete;
    const Canvas& get() const { return canvas_; }

private:
    Canvas canvas_;
};

// A rectangle GDK draws: a filled one covers width x height pixels, an
// outline one pixel more each way. A size GDK would read as "the whole
// drawable" (-1) or that has nothing to draw is not drawn.
void DrawRectangle(const Canvas& canvas, bool filled, int32_t x, int32_t y, int32_t width, int32_t height);

// Draws `picture` through the host into `where` (in the coordinates the
// control's bounds are given in; `shift` takes them onto the drawable),
// leaving the drawable as it was outside `clip`. The host draws a picture
// wherever it is told, so what lies there outside `clip` is kept aside first
// and put back after.
void DrawPictureClipped(const Canvas& canvas, TAVIgraphicsStruct* graphics, TAVIpictureStruct* picture,
                        const TAVIrect& where, Point shift, const GdkRectangle& clip, int32_t flag);

// 0x00RRGGBB as GDK's 16-bit channels.
GdkColor HostColour(uint32_t rgb);
void SetColour(GdkGC* gc, const GdkColor& colour);
inline void SetColour(GdkGC* gc, uint32_t rgb) { SetColour(gc, HostColour(rgb)); }

// A one-pixel bevel inside a frame of w x h at o: lit from the top left,
// or from the bottom right while pressed.
void DrawBevel(const Canvas& canvas, Point o, int32_t w, int32_t h, bool pressed);

// Fixed colours the controls share.
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kBevelGrey = 0xCECECE;
inline constexpr uint32_t kSeparatorGrey = 0x8F8F8F;

}  // namespace facetkit

#endif
