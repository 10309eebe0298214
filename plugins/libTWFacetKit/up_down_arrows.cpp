// UpDownArrows: a spin-button pair painted by the GTK theme. A press fires
// Up or Down at once; held, it repeats after a delay for as long as the host
// keeps reporting the drag.
#include "controls.h"

namespace facetkit {

namespace {

// Parts 1 and 2 also index gLastRepeatTick. Slot 0 is never read there, because MouseDrag returns
// before that point for kNoPart.
enum Part { kNoPart = 0, kUpPart = 1, kDownPart = 2 };

// The arrows' geometry from the bounds' top-left corner.
constexpr int32_t kArrowsWidth = 13;
// Presses count over 13 by 23 pixels from the bounds' top-left corner, while the two painted
// halves together cover 22 rows: the up half from row 0 and the down half from row 11.
constexpr int32_t kArrowsHeight = 23;  // where presses count
constexpr int32_t kHalfHeight = 11;    // each painted half
// PartAt gives rows 0 to 11 to the up half and rows 12 to 22 to the down half.
constexpr int32_t kUpperRows = 12;     // rows above this are the up half
constexpr int32_t kFocusHeight = 22;
constexpr int32_t kGlyphLeft = 4, kGlyphTop = 3, kGlyphSize = 6;

// Repeats start this many ticks after the press and come at most every other tick.
constexpr int32_t kRepeatDelay = 15;
constexpr int32_t kRepeatGap = 1;
// The character codes that KeyDown turns into Up and Down.
constexpr int32_t kKeyUp = 30, kKeyDown = 31;

// Shared by every UpDownArrows of the process.
int32_t gLastRepeatTick[3] = {0, 0, 0};

UpDownArrowsData* Data(TAVIcontrolInstance* control) {
    return InstanceData<UpDownArrowsData>(control, kUpDownArrows);
}

void Construct(TAVIcontrolInstance* control) {
    UpDownArrowsData* data = Data(control);
    data->acceptFocus = false;
    data->hasFocus = false;
    data->hoverPart = kNoPart;
}

// Only the half under the mouse leaves the normal state. It shows active when it is also the
// pressed half, else prelight. For example, hovering over down while up is pressed gives up normal
// and down prelight.
GtkStateType HalfState(const UpDownArrowsData* data, int32_t half, int32_t pressed, bool enabled) {
    if (!enabled) return GTK_STATE_INSENSITIVE;
    if (data->hoverPart != half) return GTK_STATE_NORMAL;
    return pressed == half ? GTK_STATE_ACTIVE : GTK_STATE_PRELIGHT;
}

// The pressed part and the enabled flag come in as parameters, not from the data. This lets
// DrawNow show a press before it is stored, and always as enabled.
void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement, int32_t pressed,
          bool enabled) {
    const Canvas canvas = CanvasOf(graphics, control);
    if (!canvas) return;
    const UpDownArrowsData* data = Data(control);
    const Point o = Origin(placement);
    // The theme paints each part within the area it is given, which stops at
    // the control's edges: the arrows keep their size on a smaller control.
    const GdkRectangle controlArea = AreaAt(o, placement.bounds);
    struct Half {
        int32_t part;
        int32_t top;
        const char* detail;
        GtkArrowType arrow;
    };
    for (const Half& half : {Half{kUpPart, 0, "spinbutton_up", GTK_ARROW_UP},
                             Half{kDownPart, kHalfHeight, "spinbutton_down", GTK_ARROW_DOWN}}) {
        const GtkStateType state = HalfState(data, half.part, pressed, enabled);
        const GdkRectangle box{o.x, o.y + half.top, kArrowsWidth, kHalfHeight};
        // Each half is clipped to the control's area, so a half that lies wholly outside it is
        // skipped.
        GdkRectangle area = Intersection(box, controlArea);
        if (IsEmpty(area)) continue;
        gtk_paint_box(canvas.style, canvas.drawable, state, GTK_SHADOW_OUT, &area, canvas.widget, half.detail, box.x,
                      box.y, box.width, box.height);
        gtk_paint_arrow(canvas.style, canvas.drawable, state, GTK_SHADOW_NONE, &area, canvas.widget, "spinbutton",
                        half.arrow, TRUE, o.x + kGlyphLeft, o.y + half.top + kGlyphTop, kGlyphSize, kGlyphSize);
    }
    GdkRectangle area = Intersection({o.x, o.y, kArrowsWidth, kFocusHeight}, controlArea);
    // The focus ring is drawn only on an enabled, focused control.
    if (enabled && data->hasFocus && !IsEmpty(area)) {
        gtk_paint_focus(canvas.style, canvas.drawable, GTK_STATE_NORMAL, &area, canvas.widget, nullptr, o.x, o.y,
                        kArrowsWidth, kFocusHeight);
    }
}

// Presses and keys show at once, on the control's own graphics, as enabled.
void DrawNow(TAVIcontrolInstance* control, int32_t pressed) {
    // Without graphics of its own the control draws nothing now, and drawnPart is still updated by
    // the callers.
    ControlGraphics own(control);
    if (own.get()) Draw(control, own.get(), OnScreen(control), pressed, true);
}

// The half under (x, y), or none outside the arrows.
int32_t PartAt(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    const TAVIrect r = Bounds(control);
    // Only the right and bottom limits are tested here.
    if (x >= r.left + kArrowsWidth || y >= r.top + kArrowsHeight) return kNoPart;
    return y < r.top + kUpperRows ? kUpPart : kDownPart;
}

void Fire(TAVIcontrolInstance* control, int32_t part) {
    // Any part other than up fires Down. Every caller passes only kUpPart or kDownPart.
    FireEvent(control, kUpDownArrowsEvents[part == kUpPart ? kArrowsUp : kArrowsDown]);
}

void Redraw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    UpDownArrowsData* data = Data(control);
    DrawWith(control, graphics, [&](TAVIgraphicsStruct* g) {
        Draw(control, g, OnScreen(control), data->pressedPart, Enabled(control));
    });
    // drawnPart records what the screen now shows, so MouseDrag redraws only when the shown part
    // must change.
    data->drawnPart = data->pressedPart;
}

void DrawOffscreen(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    Draw(control, graphics, Offscreen(control), Data(control)->pressedPart, Enabled(control));
}

bool MouseDown(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return false;
    const int32_t part = PartAt(control, x, y);
    if (part == kNoPart) return false;
    UpDownArrowsData* data = Data(control);
    // The repeat delay in MouseDrag is measured from this tick.
    data->pressTick = MonotonicTicks();
    Fire(control, part);
    data->pressedPart = part;
    DrawNow(control, part);
    data->drawnPart = part;
    return true;
}

void MouseDrag(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    UpDownArrowsData* data = Data(control);
    // Negative coordinates count as off the arrows.
    const int32_t part = x >= 0 && y >= 0 ? PartAt(control, x, y) : kNoPart;
    // Moving onto the other half counts the same as leaving the arrows: it never starts a press of
    // that half.
    if (part == kNoPart || data->pressedPart != part) {
        // Off the pressed half: shown released, nothing fires.
        if (data->drawnPart != kNoPart) {
            DrawNow(control, kNoPart);
            data->drawnPart = kNoPart;
        }
        return;
    }
    if (data->drawnPart != part) {
        DrawNow(control, part);
        data->drawnPart = part;
    }
    const int32_t now = MonotonicTicks();
    // For example, with a press at tick 100, no repeat fires before tick 116. Once one fires at
    // 116, the next can come at 118 at the earliest.
    if (int64_t(now) <= int64_t(data->pressTick) + kRepeatDelay) return;
    // The last-repeat tick is kept per half for the whole process, so repeats of one UpDownArrows
    // also space those of another.
    if (int64_t(now) <= int64_t(gLastRepeatTick[part]) + kRepeatGap) return;
    gLastRepeatTick[part] = now;
    Fire(control, part);
}

void MouseUp(TAVIcontrolInstance* control, int32_t, int32_t) {
    Data(control)->pressedPart = kNoPart;
    // Always redraws as released, whatever was shown during the drag.
    DrawNow(control, kNoPart);
}

bool KeyDown(TAVIcontrolInstance* control, int32_t character) {
    UpDownArrowsData* data = Data(control);
    // Keys count only while the control holds the focus.
    if (!data->hasFocus) return false;
    const int32_t part = character == kKeyUp ? kUpPart : character == kKeyDown ? kDownPart : kNoPart;
    if (part == kNoPart) return false;
    Fire(control, part);
    // A key fires once and flashes the half pressed and then released, with no repeat.
    data->pressedPart = part;
    DrawNow(control, part);
    data->drawnPart = part;
    data->pressedPart = kNoPart;
    DrawNow(control, kNoPart);
    return true;
}

void GotFocus(TAVIcontrolInstance* control) {
    UpDownArrowsData* data = Data(control);
    // Gaining and losing focus differ only in the true/false argument and the event passed.
    ChangeFocus(control, data->acceptFocus, data->hasFocus, true, kUpDownArrowsEvents[kArrowsGotFocus]);
}

void LostFocus(TAVIcontrolInstance* control) {
    UpDownArrowsData* data = Data(control);
    ChangeFocus(control, data->acceptFocus, data->hasFocus, false, kUpDownArrowsEvents[kArrowsLostFocus]);
}

void MouseMove(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    // Every move stores the half under the mouse, or none, and invalidates the whole control so
    // the next redraw lights that half through HalfState.
    Data(control)->hoverPart = PartAt(control, x, y);
    InvalidateControl(control);
}

void MouseExit(TAVIcontrolInstance* control) {
    Data(control)->hoverPart = kNoPart;
    InvalidateControl(control);
}

// False from construction on: nothing shown here sets acceptFocus.
bool AcceptsFocus(TAVIcontrolInstance* control) { return Data(control)->acceptFocus; }

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.constructor = Guard<Construct>;
    b.destructor = Ignore;
    b.redraw = Guard<Redraw>;
    b.mouseDown = Guard<MouseDown>;
    b.mouseDrag = Guard<MouseDrag>;
    b.mouseUp = Guard<MouseUp>;
    b.gotFocus = Guard<GotFocus>;
    b.lostFocus = Guard<LostFocus>;
    b.keyDown = Guard<KeyDown>;
    b.drawOffscreen = Guard<DrawOffscreen>;
    b.mouseExit = Guard<MouseExit>;
    b.mouseMove = Guard<MouseMove>;
    b.acceptsFocus = Guard<AcceptsFocus>;
    return b;
}

}  // namespace

const TAVIcontrolBehaviour kUpDownArrowsBehaviour = MakeBehaviour();

}  // namespace facetkit
