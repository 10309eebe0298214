// DisclosureTriangle: a triangle pointing right (or left) while collapsed
// and down while expanded, toggled by a click or by Return or Space.
#include <algorithm>

#include "controls.h"

namespace facetkit {

namespace {

// The triangles, 10 wide and 5 tall pointing down, 5 wide and 10 tall
// pointing sideways, as corners from the origin and a vertical offset that
// centres them on the control.
constexpr GdkPoint kExpanded[3] = {{0, 2}, {10, 2}, {5, 7}};
constexpr GdkPoint kCollapsedRight[3] = {{2, 0}, {7, 5}, {2, 10}};
constexpr GdkPoint kCollapsedLeft[3] = {{7, 0}, {2, 5}, {7, 10}};
constexpr int32_t kExpandedLift = 4;   // from half the height
constexpr int32_t kCollapsedLift = 5;

// Each slot reaches its state through this, at the offset the host wrote into the
// kDisclosureTriangle record.
DisclosureTriangleData* Data(TAVIcontrolInstance* control) {
    return InstanceData<DisclosureTriangleData>(control, kDisclosureTriangle);
}

// The GtkFixed made here is what NativeHandle gives the host, and Draw takes its on-screen origin
// from it.
void Construct(TAVIcontrolInstance* control) {
    DisclosureTriangleData* data = Data(control);
    data->pressed = false;
    data->hasFocus = false;
    data->acceptFocus = false;
    data->widget = gtk_fixed_new();
}

void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    const Canvas hostCanvas = CanvasOf(graphics, control);
    if (!hostCanvas) return;
    const DisclosureTriangleData* data = Data(control);
    // On screen the corner is the own widget's allocation rather than (0, 0); offscreen it is the
    // bounds' corner.
    const Point o = Origin(placement, data->widget);
    // The triangle keeps its size on a smaller control.
    const GdkRectangle area = AreaAt(o, placement.bounds);
    if (IsEmpty(area)) return;
    const ClippedCanvas clipped(hostCanvas, area);
    const Canvas& canvas = clipped.get();
    const int32_t half = Height(placement.bounds) / 2;
    // Any non-zero value draws the downward triangle whatever the facing; facing 0 points right,
    // any other facing points left.
    const GdkPoint* shape = data->value ? kExpanded : data->facing == 0 ? kCollapsedRight : kCollapsedLeft;
    // A control 20 tall gives half 10: expanded lift 6 puts the shape at y 8 to 13, collapsed lift
    // 5 at y 5 to 15. On a control under 8 or 10 tall the lift clamps to 0 and the clip cuts the
    // shape.
    const int32_t lift = std::max(half - (data->value ? kExpandedLift : kCollapsedLift), 0);
    GdkPoint corners[3];
    for (int i = 0; i < 3; ++i) corners[i] = {o.x + shape[i].x, o.y + lift + shape[i].y};

    // Fill first, then the black outline over it: the grey-out colour when disabled, the active
    // background while pressed.
    if (!Enabled(control))
        SetColour(canvas.gc, canvas.style->fg[GTK_STATE_INSENSITIVE]);
    else
        SetColour(canvas.gc, canvas.style->bg[data->pressed ? GTK_STATE_ACTIVE : GTK_STATE_NORMAL]);
    gdk_draw_polygon(canvas.drawable, canvas.gc, TRUE, corners, 3);
    SetColour(canvas.gc, kBlack);
    gdk_draw_polygon(canvas.drawable, canvas.gc, FALSE, corners, 3);
}

// A disabled control still claims the press but changes nothing; the pressed look is drawn at once
// rather than at the next redraw.
bool MouseDown(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return true;
    if (!Inside(Bounds(control), x, y)) return false;
    Data(control)->pressed = true;
    DrawNow<Draw>(control);
    return true;
}

void MouseDrag(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return;
    DisclosureTriangleData* data = Data(control);
    const bool inside = Inside(Bounds(control), x, y);
    // Redraws only when the pointer crosses the bounds' edge, so pressed tracks whether a release
    // there would toggle.
    if (inside == bool(data->pressed)) return;
    data->pressed = inside;
    DrawNow<Draw>(control);
}

void MouseUp(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control) || !Inside(Bounds(control), x, y)) return;
    DisclosureTriangleData* data = Data(control);
    // The value flips before Action fires, so the program's handler reads the new state.
    data->value = !data->value;
    data->pressed = false;
    InvalidateControl(control);
    FireEvent(control, kDisclosureTriangleEvents[kTriangleAction]);
}

bool KeyDown(TAVIcontrolInstance* control, int32_t character) {
    if (!Data(control)->hasFocus || !IsClickKey(character)) return false;
    // Replays a click through MouseDown and MouseUp, so a key press meets the same enabled and
    // bounds checks and toggles the same way.
    ClickAtCentre(control, MouseDown, MouseUp);
    return true;
}

// Only a change of focus is told.
void Focus(TAVIcontrolInstance* control, bool focused, DisclosureTriangleEvent event) {
    DisclosureTriangleData* data = Data(control);
    // Repeated notices of the same focus state stop here; ChangeFocus drops the rest while
    // acceptFocus is false.
    if (bool(data->hasFocus) != focused)
        ChangeFocus(control, data->acceptFocus, data->hasFocus, focused, kDisclosureTriangleEvents[event]);
}
void GotFocus(TAVIcontrolInstance* control) { Focus(control, true, kTriangleGotFocus); }
void LostFocus(TAVIcontrolInstance* control) { Focus(control, false, kTriangleLostFocus); }

void MouseEnter(TAVIcontrolInstance* control) { Data(control)->mouseInside = true; }
void MouseExit(TAVIcontrolInstance* control) { Data(control)->mouseInside = false; }
void ActionRequest(TAVIcontrolInstance* control) { FireEvent(control, kDisclosureTriangleEvents[kTriangleAction]); }
void* NativeHandle(TAVIcontrolInstance* control) { return Data(control)->widget; }
// Answers false to the host whatever data->acceptFocus holds.
bool AcceptsFocus(TAVIcontrolInstance*) { return false; }

TAVIcontrolBehaviour MakeBehaviour() {
    // Every slot goes through Guard, so an escaping C++ exception becomes a host exception; redraw
    // and offscreen drawing share Draw and differ only in their Placement.
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.constructor = Guard<Construct>;
    b.destructor = Ignore;
    b.redraw = Guard<RedrawWith<Draw>>;
    b.mouseDown = Guard<MouseDown>;
    b.mouseDrag = Guard<MouseDrag>;
    b.mouseUp = Guard<MouseUp>;
    b.gotFocus = Guard<GotFocus>;
    b.lostFocus = Guard<LostFocus>;
    b.keyDown = Guard<KeyDown>;
    b.drawOffscreen = Guard<DrawOffscreenWith<Draw>>;
    b.mouseEnter = Guard<MouseEnter>;
    b.mouseExit = Guard<MouseExit>;
    b.actionRequest = Guard<ActionRequest>;
    b.nativeHandle = Guard<NativeHandle>;
    b.acceptsFocus = Guard<AcceptsFocus>;
    return b;
}

}  // namespace

// Setting the value from code fires Action too, even when it does not change.
void SetTriangleValue(TAVIcontrolInstance* control, intptr_t, bool value) {
    Data(control)->value = value;
    FireEvent(control, kDisclosureTriangleEvents[kTriangleAction]);
    // Unlike MouseUp, this leaves pressed untouched and fires before asking for the redraw.
    InvalidateControl(control);
}

const TAVIcontrolBehaviour kDisclosureTriangleBehaviour = MakeBehaviour();

}  // namespace facetkit
