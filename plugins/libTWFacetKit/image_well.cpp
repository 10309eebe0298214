// ImageWell: a sunken white frame with a picture centred in it, reporting
// the mouse to the program while enabled.
#include "controls.h"

namespace facetkit {

namespace {

// The frame: the well's inner edge, and the etched border around it.
constexpr int32_t kWellInset = 2;
constexpr int32_t kImageMargin = 4;  // what the frame takes of the width and height

ImageWellData* Data(TAVIcontrolInstance* control) { return InstanceData<ImageWellData>(control, kImageWell); }

void Construct(TAVIcontrolInstance* control) { Data(control)->widget = gtk_fixed_new(); }

void Destruct(TAVIcontrolInstance* control) { ReleasePicture(Data(control)->image); }

void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    const Canvas hostCanvas = CanvasOf(graphics, control);
    if (!hostCanvas) return;
    const ImageWellData* data = Data(control);
    const Point o = Origin(placement, data->widget);
    const TAVIrect& r = placement.bounds;
    const int32_t w = Width(r), h = Height(r);
    const GdkRectangle area = AreaAt(o, r);
    if (IsEmpty(area)) return;
    const ClippedCanvas clipped(hostCanvas, area);
    const Canvas& canvas = clipped.get();

    SetColour(canvas.gc, kWhite);
    DrawRectangle(canvas, true, o.x + kWellInset, o.y + kWellInset, w - 5, h - 5);
    if (data->image) {
        // Centred where it fits, else from the bounds' corner, and never past
        // the frame; the host takes the place in the bounds' coordinates.
        const int32_t iw = data->iconDescription.width, ih = data->iconDescription.height;
        const int32_t left = w - kImageMargin >= iw ? r.left + (w - kImageMargin - iw) / 2 : r.left;
        const int32_t top = h - kImageMargin >= ih ? r.top + (h - kImageMargin - ih) / 2 : r.top;
        const TAVIrect where{int16_t(top), int16_t(left), int16_t(top + ih), int16_t(left + iw)};
        const GdkRectangle inside{o.x + kWellInset, o.y + kWellInset, w - kImageMargin, h - kImageMargin};
        DrawPictureClipped(canvas, graphics, data->image, where, {o.x - r.left, o.y - r.top}, inside, 0);
    }
    SetColour(canvas.gc, kBlack);
    DrawRectangle(canvas, false, o.x + 1, o.y + 1, w - 3, h - 3);
    SetColour(canvas.gc, kWhite);
    DrawRectangle(canvas, false, o.x, o.y, w - 1, h - 1);
    SetColour(canvas.gc, kSeparatorGrey);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x, o.y, o.x, o.y + h);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x, o.y, o.x + w, o.y);
}

// A disabled well ignores presses but still reports drags and releases.
bool MouseDown(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    return Enabled(control) && ReportMouseDown<kImageWellEvents>(control, x, y);
}

void* NativeHandle(TAVIcontrolInstance* control) { return Data(control)->widget; }

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.constructor = Guard<Construct>;
    b.destructor = Guard<Destruct>;
    b.redraw = Guard<RedrawWith<Draw>>;
    b.mouseDown = Guard<MouseDown>;
    b.mouseDrag = Guard<ReportMouseDrag<kImageWellEvents>>;
    b.mouseUp = Guard<ReportMouseUp<kImageWellEvents>>;
    b.drawOffscreen = Guard<DrawOffscreenWith<Draw>>;
    b.nativeHandle = Guard<NativeHandle>;
    return b;
}

}  // namespace

void SetImageWellImage(TAVIcontrolInstance* control, intptr_t, TAVIpictureStruct* image) {
    ImageWellData* data = Data(control);
    HoldPicture(data->image, data->iconDescription, image);
    InvalidateControl(control);
}

const TAVIcontrolBehaviour kImageWellBehaviour = MakeBehaviour();

}  // namespace facetkit
