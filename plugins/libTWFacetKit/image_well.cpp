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

void ReleaseImage(ImageWellData* data) {
    if (!data->image) return;
    Call(service::unlockPictureDescription, data->image);
    Call(service::unlockObject, data->image);
    data->image = nullptr;
}

void Destruct(TAVIcontrolInstance* control) { ReleaseImage(Data(control)); }

void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    const Canvas canvas = CanvasOf(graphics, control);
    if (!canvas) return;
    const ImageWellData* data = Data(control);
    const Point o = Origin(placement, data->widget);
    const TAVIrect& r = placement.bounds;
    const int32_t w = Width(r), h = Height(r);

    SetColour(canvas.gc, kWhite);
    gdk_draw_rectangle(canvas.drawable, canvas.gc, TRUE, o.x + kWellInset, o.y + kWellInset, w - 5, h - 5);
    if (data->image) {
        // Centred where it fits, else from the bounds' corner; the host takes
        // the place in the window's coordinates.
        const int32_t iw = data->iconDescription.width, ih = data->iconDescription.height;
        const int32_t left = w - kImageMargin >= iw ? r.left + (w - kImageMargin - iw) / 2 : r.left;
        const int32_t top = h - kImageMargin >= ih ? r.top + (h - kImageMargin - ih) / 2 : r.top;
        const TAVIrect where{int16_t(top), int16_t(left), int16_t(top + ih), int16_t(left + iw)};
        Call(service::drawPicture, graphics, data->image, &where, 0);
    }
    SetColour(canvas.gc, kBlack);
    gdk_draw_rectangle(canvas.drawable, canvas.gc, FALSE, o.x + 1, o.y + 1, w - 3, h - 3);
    SetColour(canvas.gc, kWhite);
    gdk_draw_rectangle(canvas.drawable, canvas.gc, FALSE, o.x, o.y, w - 1, h - 1);
    SetColour(canvas.gc, kSeparatorGrey);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x, o.y, o.x, o.y + h);
    gdk_draw_line(canvas.drawable, canvas.gc, o.x, o.y, o.x + w, o.y);
}

void Redraw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    DrawWith(control, graphics, [&](TAVIgraphicsStruct* g) { Draw(control, g, OnScreen(control)); });
}

void DrawOffscreen(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    Draw(control, graphics, Offscreen(control));
}

bool MouseDown(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return false;
    return FireMouseEvent<bool>(control, kImageWellEvents[kMouseDown], x, y);
}
void MouseDrag(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    FireMouseEvent(control, kImageWellEvents[kMouseDrag], x, y);
}
void MouseUp(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    FireMouseEvent(control, kImageWellEvents[kMouseUp], x, y);
}

void* NativeHandle(TAVIcontrolInstance* control) { return Data(control)->widget; }

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b{};
    b.constructor = Construct;
    b.destructor = Destruct;
    b.redraw = Redraw;
    b.mouseDown = MouseDown;
    b.mouseDrag = MouseDrag;
    b.mouseUp = MouseUp;
    b.notification9 = Ignore;
    b.notification10 = Ignore;
    b.drawOffscreen = DrawOffscreen;
    b.notification19 = Ignore;
    b.nativeHandle = NativeHandle;
    return b;
}

}  // namespace

void SetImageWellImage(TAVIcontrolInstance* control, intptr_t, TAVIpictureStruct* image) {
    ImageWellData* data = Data(control);
    ReleaseImage(data);
    // An image is kept only with its description locked, so that drawing
    // and release never meet one without the other.
    data->iconDescription = TAVIpictureDescription{};
    if (image && Call(service::lockPictureDescription, image, &data->iconDescription)) {
        Call(service::lockObject, image);
        data->image = image;
    }
    InvalidateControl(control);
}

const TAVIcontrolBehaviour kImageWellBehaviour = MakeBehaviour();

}  // namespace facetkit
