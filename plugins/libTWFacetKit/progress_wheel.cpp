// ProgressWheel: eight dots on a ring whose shades turn while the host
// gives the control idle time, drawn through the Graphics object's own
// FillOval so that any graphics can show it.
#include "controls.h"

namespace facetkit {

namespace {

constexpr int kDots = 8;
constexpr int32_t kDotSize = 3;
// Each dot's top-left corner on the control, going round the ring.
constexpr Point kDotCorners[kDots] = {{2, 2}, {0, 6}, {2, 10}, {6, 12}, {10, 10}, {12, 6}, {10, 2}, {6, 0}};
// Darkest to lightest; a disabled wheel is all of the lightest.
constexpr uint32_t kShades[kDots] = {0x64686A, 0x717577, 0x7D8183, 0x8A8E90,
                                     0x979B9D, 0xA4A8AA, 0xB0B4B6, 0xBDC1C3};
constexpr uint32_t kDisabledShade = 0xBDC1C3;
// The wheel turns once more than this many host ticks after its last turn.
constexpr int32_t kTicksBetweenSteps = 10;
// What the host's clock reads where it has none.
constexpr int32_t kNoClock = -1;

constexpr const char* kFillOval = "FillOval(x as Integer, y as Integer, w As Integer, h As Integer)";
constexpr const char* kTicks = "Ticks() as Integer";
constexpr const char* kForeColor = "ForeColor";

using FillOvalMethod = void (*)(TAVIgraphicsStruct*, int32_t, int32_t, int32_t, int32_t);
using TicksMethod = int32_t (*)();

ProgressWheelData* Data(TAVIcontrolInstance* control) {
    return InstanceData<ProgressWheelData>(control, kProgressWheel);
}

void Construct(TAVIcontrolInstance* control) { Data(control)->widget = gtk_fixed_new(); }

int32_t HostTicks() {
    // Looked up once for the process, kept once found.
    static TicksMethod ticks = nullptr;
    if (!ticks) ticks = reinterpret_cast<TicksMethod>(Call(service::loadGlobalMethod, nullptr, kTicks));
    return ticks ? ticks() : kNoClock;
}

void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    auto fillOval = reinterpret_cast<FillOvalMethod>(Call(service::loadObjectMethod, graphics, kFillOval));
    if (!fillOval) return;
    const Point o = Origin(placement);
    const int32_t w = Width(placement.bounds), h = Height(placement.bounds);
    const bool enabled = Enabled(control);
    const int32_t phase = Data(control)->phase;
    for (int i = 0; i < kDots; ++i) {
        // The host's FillOval knows nothing of the control: a dot that does
        // not fit inside a smaller wheel is left out.
        if (kDotCorners[i].x + kDotSize > w || kDotCorners[i].y + kDotSize > h) continue;
        // The program's colour is put back after each dot.
        uint32_t before = 0;
        Call(service::getColor, graphics, kForeColor, &before);
        Call(service::setColor, graphics, kForeColor, enabled ? kShades[(phase + i) % kDots] : kDisabledShade);
        fillOval(graphics, kDotCorners[i].x + o.x, kDotCorners[i].y + o.y, kDotSize, kDotSize);
        Call(service::setColor, graphics, kForeColor, before);
    }
}

// One turn, drawn at once, when the wheel shows and enough ticks have passed.
void Step(TAVIcontrolInstance* control) {
    if (!Call(service::controlVisible, control) || !Call(service::tabPanelVisible, control)) return;
    const int32_t now = HostTicks();
    ProgressWheelData* data = Data(control);
    if (int64_t(now) <= int64_t(data->lastTick) + kTicksBetweenSteps) return;
    data->lastTick = now;
    data->phase = (data->phase + 1) % kDots;
    DrawNow<Draw>(control);
}

void Redraw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics) {
    Step(control);
    RedrawWith<Draw>(control, graphics);
}

void* NativeHandle(TAVIcontrolInstance* control) { return Data(control)->widget; }

TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.constructor = Guard<Construct>;
    b.destructor = Ignore;
    b.redraw = Guard<Redraw>;
    b.idle = Guard<Step>;
    b.drawOffscreen = Guard<DrawOffscreenFromOriginWith<Draw>>;
    b.nativeHandle = Guard<NativeHandle>;
    return b;
}

}  // namespace

const TAVIcontrolBehaviour kProgressWheelBehaviour = MakeBehaviour();

}  // namespace facetkit
