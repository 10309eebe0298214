// DisclosureTriangle: a triangle pointing right (or left) while collapsed
// and down while expanded, toggled by a click or by Return or Space.
#include <algorithm>

#include "controls.h"

namespace facetkit {

namespace {

constexpr int32_t kReturn = 13, kSpace = 32;

// The triangles, 10 wide and 5 tall pointing down, 5 wide and 10 tall
// pointing sideways, as corners from the origin and a vertical offset that
// centres them on the control.
constexpr GdkPoint kExpanded[3] = {{0, 2}, {10, 2}, {5, 7}};
constexpr GdkPoint kCollapsedRight[3] = {{2, 0}, {7, 5}, {2, 10}};
constexpr GdkPoint kCollapsedLeft[3] = {{7, 0}, {2, 5}, {7, 10}};
constexpr int32_t kExpandedLift = 4;   // from half the height
constexpr int32_t kCollapsedLift = 5;

DisclosureTriangleData* Data(TAVIcontrolInstance* control) {
    return InstanceData<DisclosureTriangleData>(control, kDisclosureTriangle);
}

void Construct(TAVIcontrolInstance* control) {
    DisclosureTriangleData* data = Data(control);
    data->pressed = false;
    data->hasFocus = false;
    data->acceptFocus = false;
    data->widget = gtk_fixed_new();
}

void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    const Canvas canvas = CanvasOf(graphics, control);
    if (!canvas) return;
    const DisclosureTriangleData* data = Data(control);
    const Point o = Origin(placement, data->widget);
    const int32_t half = Height(placement.bounds) / 2;
    const GdkPoint* shape = data->value ? kExpanded : data->facing == 0 ? kCollapsedRight : kCollapsedLeft;
    const int32_t lift = std::max(half - (data->value ? kExpandedLift : kCollapsedLift), 0);
    GdkPoint corners[3];
    for (int i = 0; i < 3; ++i) corners[i] = {o.x + shape[i].x, o.y + lift + shape[i].y};

    if (!Enabled(control))
        SetColour(canvas.gc, canvas.style->fg[GTK_STATE_INSENSITIVE]);
    else
        SetColour(canvas.gc, canvas.style->bg[data->pressed ? GTK_STATE_ACTIVE : GTK_STATE_NORMAL]);
    gdk_draw_polygon(canvas.drawable, canvas.gc, TRUE, corners, 3);
    SetColour(canvas.gc, kBlack);
    gdk_draw_polygon(canvas.drawable, canvas.gc, FALSE, corners, 3);
}

void DrawNow(TAVIcontrolInstance* control) {
    ControlGraphics own(control);
    if (own.get()) Draw(control, own.get(), OnScreen(control));
}

void Redraw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    DrawWith(control, graphics, [&](TAVIgraphicsStruct* g) { Draw(control, g, OnScreen(control)); });
}

void DrawOffscreen(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    Draw(control, graphics, Offscreen(control));
}

bool MouseDown(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return true;
    if (!Inside(Bounds(control), x, y)) return false;
    Data(control)->pressed = true;
    DrawNow(control);
    return true;
}

void MouseDrag(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return;
    DisclosureTriangleData* data = Data(control);
    const bool inside = Inside(Bounds(control), x, y);
    if (inside == bool(data->pressed)) return;
    data->pressed = inside;
    DrawNow(control);
}

void MouseUp(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control) || !Inside(Bounds(control), x, y)) return;
    DisclosureTriangleData* data = Data(control);
    data->value = !data->value;
    data->pressed = false;
    InvalidateControl(control);
    FireEvent(control, kDisclosureTriangleEvents[kTriangleAction]);
}

bool KeyDown(TAVIcontrolInstance* control, int32_t character) {
    if (!Data(control)->hasFocus || (character != kReturn && character != kSpace)) return false;
    const TAVIrect r = Bounds(control);
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    MouseDown(control, x, y);
    MouseUp(control, x, y);
    return true;
}

void GotFocus(TAVIcontrolInstance* control) {
    DisclosureTriangleData* data = Data(control);
    if (!data->acceptFocus || data->hasFocus) return;
    data->hasFocus = true;
    InvalidateControl(control);
    FireEvent(control, kDisclosureTriangleEvents[kTriangleGotFocus]);
}

void LostFocus(TAVIcontrolInstance* control) {
    DisclosureTriangleData* data = Data(control);
    if (!data->acceptFocus || !data->hasFocus) return;
    data->hasFocus = false;
    InvalidateControl(control);
    FireEvent(control, kDisclosureTriangleEvents[kTriangleLostFocus]);
}

void MouseEnter(TAVIcontrolInstance* control) { Data(control)->mouseInside = true; }
void MouseExit(TAVIcontrolInstance* control) { Data(control)->mouseInside = false; }
void ActionRequest(TAVIcontrolInstance* control) { FireEvent(control, kDisclosureTriangleEvents[kTriangleAction]); }
void* NativeHandle(TAVIcontrolInstance* control) { return Data(control)->widget; }
bool AcceptsFocus(TAVIcontrolInstance*) { return false; }

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b{};
    b.constructor = Construct;
    b.destructor = Ignore;
    b.redraw = Redraw;
    b.mouseDown = MouseDown;
    b.mouseDrag = MouseDrag;
    b.mouseUp = MouseUp;
    b.gotFocus = GotFocus;
    b.lostFocus = LostFocus;
    b.keyDown = KeyDown;
    b.notification9 = Ignore;
    b.notification10 = Ignore;
    b.drawOffscreen = DrawOffscreen;
    b.mouseEnter = MouseEnter;
    b.mouseExit = MouseExit;
    b.notification19 = Ignore;
    b.actionRequest = ActionRequest;
    b.nativeHandle = NativeHandle;
    b.acceptsFocus = AcceptsFocus;
    return b;
}

}  // namespace

// Setting the value from code fires Action too, even when it does not change.
void SetTriangleValue(TAVIcontrolInstance* control, intptr_t, bool value) {
    Data(control)->value = value;
    FireEvent(control, kDisclosureTriangleEvents[kTriangleAction]);
    InvalidateControl(control);
}

const TAVIcontrolBehaviour kDisclosureTriangleBehaviour = MakeBehaviour();

}  // namespace facetkit
