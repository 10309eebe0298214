// PopupArrow: a small filled triangle pointing one of four ways, in two
// sizes. Its drawing routine also draws a bevel button's menu arrow.
#include "controls.h"

namespace facetkit {

namespace {

// The three corners for each facing, from the reference point: 0 to 3 point
// right, left, up and down and are 4 by 8 pixels; 4 to 7 the same, half as big.
constexpr GdkPoint kArrowCorners[8][3] = {
    {{0, 0}, {4, 4}, {0, 8}}, {{4, 0}, {0, 4}, {4, 8}}, {{0, 4}, {4, 0}, {8, 4}}, {{0, 0}, {8, 0}, {4, 4}},
    {{0, 0}, {2, 2}, {0, 4}}, {{2, 0}, {0, 2}, {2, 4}}, {{0, 2}, {2, 0}, {4, 2}}, {{0, 0}, {4, 0}, {2, 2}},
};

PopupArrowData* Data(TAVIcontrolInstance* control) { return InstanceData<PopupArrowData>(control, kPopupArrow); }

void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    const Canvas hostCanvas = CanvasOf(graphics, control);
    if (!hostCanvas) return;
    const Point o = Origin(placement);
    // The larger arrows are 8 pixels long, whatever the control's size.
    const GdkRectangle area = AreaAt(o, placement.bounds);
    if (IsEmpty(area)) return;
    const ClippedCanvas clipped(hostCanvas, area);
    DrawMenuArrow(clipped.get(), control, o.x, o.y, Data(control)->facing);
}

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.redraw = Guard<RedrawWith<Draw>>;
    b.mouseDown = Guard<ReportMouseDown<kPopupArrowEvents>>;
    b.mouseDrag = Guard<ReportMouseDrag<kPopupArrowEvents>>;
    b.mouseUp = Guard<ReportMouseUp<kPopupArrowEvents>>;
    b.drawOffscreen = Guard<DrawOffscreenWith<Draw>>;
    return b;
}

}  // namespace

void DrawMenuArrow(const Canvas& canvas, TAVIcontrolInstance* control, int32_t x, int32_t y, int32_t facing) {
    if (facing < 0 || facing >= 8) return;
    if (Enabled(control))
        SetColour(canvas.gc, kBlack);
    else
        SetColour(canvas.gc, canvas.style->fg[GTK_STATE_INSENSITIVE]);
    GdkPoint corners[3];
    for (int i = 0; i < 3; ++i)
        corners[i] = {x + kArrowCorners[facing][i].x, y + kArrowCorners[facing][i].y};
    gdk_draw_polygon(canvas.drawable, canvas.gc, TRUE, corners, 3);
}

const TAVIcontrolBehaviour kPopupArrowBehaviour = MakeBehaviour();

}  // namespace facetkit
