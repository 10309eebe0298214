// Placard: a bevelled panel that shows a pressed state while its Value is
// True, and reports the mouse to the program whether enabled or not.
#include "controls.h"

namespace facetkit {

namespace {

PlacardData* Data(TAVIcontrolInstance* control) { return InstanceData<PlacardData>(control, kPlacard); }

void Construct(TAVIcontrolInstance* control) { Data(control)->widget = gtk_fixed_new(); }

// The face and frame, and while enabled the bevel.
void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    const Canvas hostCanvas = CanvasOf(graphics, control);
    if (!hostCanvas) return;
    const PlacardData* data = Data(control);
    const Point o = Origin(placement, data->widget);
    const int32_t w = Width(placement.bounds), h = Height(placement.bounds);
    const GdkRectangle area = AreaAt(o, placement.bounds);
    if (IsEmpty(area)) return;
    const ClippedCanvas clipped(hostCanvas, area);
    const Canvas& canvas = clipped.get();
    const bool enabled = Enabled(control);

    // A disabled placard shows the insensitive state whatever its Value; an enabled one shows the
    // active state while Value is True and the normal state otherwise.
    const GtkStateType face = !enabled ? GTK_STATE_INSENSITIVE : data->value ? GTK_STATE_ACTIVE : GTK_STATE_NORMAL;
    // The insensitive face is filled with the style's foreground colour for that state; the active
    // and normal faces use the style's background colour.
    SetColour(canvas.gc, face == GTK_STATE_INSENSITIVE ? canvas.style->fg[face] : canvas.style->bg[face]);
    DrawRectangle(canvas, true, o.x, o.y, w - 1, h - 1);
    SetColour(canvas.gc, kBlack);
    DrawRectangle(canvas, false, o.x, o.y, w - 1, h - 1);
    // A disabled placard stays flat: it gets only the face and the black frame.
    if (!enabled) return;
    // The bevel is drawn pressed while Value is True.
    DrawBevel(canvas, o, w, h, data->value);
}

void* NativeHandle(TAVIcontrolInstance* control) { return Data(control)->widget; }

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.constructor = Guard<Construct>;
    b.redraw = Guard<RedrawWith<Draw>>;
    // Mouse events are passed straight to the reporters with no Enabled check, so a disabled
    // placard still reports presses.
    b.mouseDown = Guard<ReportMouseDown<kPlacardEvents>>;
    b.mouseDrag = Guard<ReportMouseDrag<kPlacardEvents>>;
    b.mouseUp = Guard<ReportMouseUp<kPlacardEvents>>;
    b.drawOffscreen = Guard<DrawOffscreenWith<Draw>>;
    b.notification13 = Ignore;
    b.nativeHandle = Guard<NativeHandle>;
    return b;
}

}  // namespace

// Only stores the value. The invalidation makes the next redraw pick the face again from it. The
// intptr_t parameter is not used.
void SetPlacardValue(TAVIcontrolInstance* control, intptr_t, bool value) {
    Data(control)->value = value;
    InvalidateControl(control);
}

const TAVIcontrolBehaviour kPlacardBehaviour = MakeBehaviour();

}  // namespace facetkit
