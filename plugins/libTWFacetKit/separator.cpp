// Separator: a two-pixel etched line across the middle of the control,
// horizontal when the control is wider than tall, else vertical.
#include "controls.h"

namespace facetkit {

namespace {

void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    const Canvas hostCanvas = CanvasOf(graphics, control);
    if (!hostCanvas) return;
    const Point o = Origin(placement);
    const int32_t w = Width(placement.bounds), h = Height(placement.bounds);
    // The lines run to the far edge inclusive and the light one lies past the
    // middle: both stop at the control's edges.
    const GdkRectangle area = AreaAt(o, placement.bounds);
    if (IsEmpty(area)) return;
    const ClippedCanvas clipped(hostCanvas, area);
    const Canvas& canvas = clipped.get();
    // The dark line, then the light one below it or right of it.
    for (const auto& [colour, shift] : {std::pair{kSeparatorGrey, 0}, std::pair{kWhite, 1}}) {
        SetColour(canvas.gc, colour);
        if (h < w)
            gdk_draw_line(canvas.drawable, canvas.gc, o.x, o.y + h / 2 + shift, o.x + w, o.y + h / 2 + shift);
        else
            gdk_draw_line(canvas.drawable, canvas.gc, o.x + w / 2 + shift, o.y, o.x + w / 2 + shift, o.y + h);
    }
}

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.constructor = Ignore;
    b.destructor = Ignore;
    b.redraw = Guard<RedrawWith<Draw>>;
    b.drawOffscreen = Guard<DrawOffscreenWith<Draw>>;
    return b;
}

}  // namespace

const TAVIcontrolBehaviour kSeparatorBehaviour = MakeBehaviour();

}  // namespace facetkit
