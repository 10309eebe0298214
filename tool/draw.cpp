// tavtool draw: a control a plug-in registered, made in the host's window,
// its properties set through its own setters, put in the state a window
// system would put it in (hovered, pressed, focused, ticks gone by, its menu
// open), and drawn to a PNG on screen or offscreen.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "classes/globals.h"
#include "controls/controls.h"
#include "core/host.h"
#include "gallery.h"
#include "graphics/png.h"
#include "invoke/invoke.h"
#include "language/declaration.h"
#include "language/names.h"
#include "registry/registry.h"
#include "tool.h"

namespace tavtool {
namespace {

using tavhost::Host;

constexpr const char* kHasMenu = "HasMenu";
constexpr const char* kSeparatorRow = "-";

const TAVIcontrol* RegisteredControl(const std::string& name) {
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        if (r.kind != tavhost::RecordKind::Control || !r.accepted) continue;
        const auto* control = static_cast<const TAVIcontrol*>(r.record);
        if (control->name && tavhost::EqualsNoCase(control->name, name)) return control;
    }
    return nullptr;
}

const TAVIproperty* FindProperty(const TAVIcontrol& record, const std::string& name,
                                 std::vector<std::string>* names = nullptr) {
    for (uint32_t i = 0; i < record.propertyCount; ++i) {
        const TAVIproperty& p = tavhost::PropertyAt(record.properties, i, record.version);
        if (names) names->push_back(p.name ? p.name : "?");
        if (p.name && tavhost::EqualsNoCase(p.name, name)) return &p;
    }
    return nullptr;
}

const TAVIproperty& SettableProperty(const TAVIcontrol& record, const std::string& name) {
    std::vector<std::string> names;
    const TAVIproperty* p = FindProperty(record, name, &names);
    if (!p)
        Fail(record.name + std::string(" has no property ") + name +
             (names.empty() ? std::string(" (it has none)") : "; it has " + WrappedList(names, 0)));
    if (!p->setter) Fail(name + " of " + record.name + " is read-only");
    return *p;
}

// Sets `assignment` (NAME=VALUE) through the property's own setter, called as
// the host calls it: f(instance, parameter, value), the value read as the
// property's type.
void SetControlProperty(TAVIcontrolInstance* control, const TAVIcontrol& record, const std::string& assignment) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) Fail("draw takes properties as NAME=VALUE, not " + assignment);
    const std::string name = assignment.substr(0, equals);
    const TAVIproperty& p = SettableProperty(record, name);
    auto declaration =
        tavhost::ParseMethodDeclaration(std::string("Set(parameter As Integer, value As ") + p.type + ")");
    if (!std::holds_alternative<tavhost::Declaration>(declaration))
        Fail(name + " has a type the host cannot read: " + p.type);
    tavhost::Invocation set = tavhost::InvokeOn(control, p.setter, std::get<tavhost::Declaration>(declaration),
                                                {std::to_string(p.parameter), assignment.substr(equals + 1)});
    if (!set.called()) Fail(name + ": " + set.refusal);
    if (set.raised) Fail(name + ": exception " + set.raised->className + ": " + set.raised->message, kFailed);
}

// A picture property set to a picture the caller holds (borrowed, as the host lends it).
void SetControlPicture(TAVIcontrolInstance* control, const TAVIcontrol& record, const std::string& name,
                       TAVIpictureStruct* picture) {
    const TAVIproperty& p = SettableProperty(record, name);
    reinterpret_cast<void (*)(TAVIcontrolInstance*, intptr_t, TAVIpictureStruct*)>(p.setter)(control, p.parameter,
                                                                                             picture);
}

// An integer property as the program reads it; 0 when the control has none.
int32_t IntegerProperty(TAVIcontrolInstance* control, const TAVIcontrol& record, const char* name) {
    const TAVIproperty* p = FindProperty(record, name);
    if (!p || !p->getter) return 0;
    return reinterpret_cast<int32_t (*)(TAVIcontrolInstance*, intptr_t)>(p->getter)(control, p->parameter);
}

// The control's method of that name, as the host calls it.
void CallMethod(TAVIcontrolInstance* control, const TAVIcontrol& record, const char* name,
                const std::vector<std::string>& arguments) {
    for (uint32_t i = 0; record.methods && i < record.methodCount; ++i) {
        const TAVImethodDefinition& m = tavhost::MethodAt(record.methods, i, record.version);
        auto parsed = tavhost::ParseMethodDeclaration(m.declaration ? m.declaration : "");
        const auto* declaration = std::get_if<tavhost::Declaration>(&parsed);
        if (!declaration || !tavhost::EqualsNoCase(declaration->name, name)) continue;
        tavhost::Invocation call = tavhost::InvokeOn(control, m.function, *declaration, arguments);
        if (!call.called()) Fail(std::string(name) + ": " + call.refusal);
        if (call.raised) Fail(std::string(name) + ": exception " + call.raised->className, kFailed);
        return;
    }
    Fail(record.name + std::string(" has no menu rows to add (no method ") + name + ")");
}

// The control, released however the scene ends.
class MadeControl {
public:
    MadeControl(const TAVIcontrol& record, TAVIrect bounds) : control_(tavhost::NewControl(record.name, bounds)) {
        if (!control_) Fail(std::string("the host could not make a ") + record.name);
    }
    ~MadeControl() { Host::Instance().Release(control_); }
    MadeControl(const MadeControl&) = delete;
    MadeControl& operator=(const MadeControl&) = delete;
    TAVIcontrolInstance* get() const { return control_; }

private:
    TAVIcontrolInstance* control_;
};

// The program's handlers: each event the control declares noted by its name
// (and the pointer's place, for the mouse events) and answered with False,
// so that the control goes on as if the program did nothing with it.
constexpr size_t kMostEvents = 8;
std::vector<std::string>* gNoted = nullptr;
std::string gEventNames[kMostEvents];

template <size_t I>
int32_t NoteEvent(TAVIcontrolInstance*) {
    if (gNoted) gNoted->push_back(gEventNames[I]);
    return 0;
}
template <size_t I>
int32_t NoteMouseEvent(TAVIcontrolInstance*, int32_t x, int32_t y) {
    if (gNoted) gNoted->push_back(gEventNames[I] + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return 0;
}
template <size_t... I>
void HandleEvents(TAVIcontrolInstance* control, const TAVIcontrol& record, std::index_sequence<I...>) {
    const std::pair<TAVIfunction, TAVIfunction> noters[] = {
        {reinterpret_cast<TAVIfunction>(&NoteEvent<I>), reinterpret_cast<TAVIfunction>(&NoteMouseEvent<I>)}...};
    for (uint32_t i = 0; record.events && i < record.eventCount && i < kMostEvents; ++i) {
        const TAVIevent& event = tavhost::EventAt(record.events, i, record.version);
        auto parsed = tavhost::ParseMethodDeclaration(event.declaration ? event.declaration : "");
        const auto* declaration = std::get_if<tavhost::Declaration>(&parsed);
        if (!declaration) continue;
        gEventNames[i] = declaration->name;
        const auto [plain, mouse] = noters[i];
        tavhost::SetEventHandler(control, declaration->name, declaration->parameters.empty() ? plain : mouse);
    }
}

// A tick of the wall clock: what a control held down reads its repeat from.
void WaitATick() { std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 60)); }

[[noreturn]] void DisplayRefused() { Fail("the control could not be drawn (is DISPLAY an X server?)", kFailed); }

// The control as the window shows it now, redrawn on the background.
tavhost::Pixels WindowFace(TAVIcontrolInstance* control, uint32_t background) {
    tavhost::Pixels pixels;
    if (!tavhost::ClearControlPixels(control, background) || !tavhost::RedrawControl(control) ||
        !tavhost::ReadControlPixels(control, pixels))
        DisplayRefused();
    return pixels;
}

// Slot 12 into a picture whose graphics reports a non-zero origin.
tavhost::Pixels OffscreenFace(TAVIcontrolInstance* control, int32_t width, int32_t height, uint32_t background) {
    const int32_t side = 3 * kOffscreenMargin;
    TAVIpictureStruct* picture = tavhost::NewHostPicture(width + side, height + side);
    if (!picture) DisplayRefused();
    tavhost::Pixels pixels;
    bool drawn = false;
    if (tavhost::PictureDescriptionType(picture) == tavhost::kDescriptionPixmap &&
        tavhost::WritePicturePixels(picture, tavhost::Pixels(width + side, height + side, 0xFF000000u | background))) {
        if (TAVIgraphicsStruct* graphics = tavhost::PictureGraphics(picture)) {
            tavhost::SetGraphicsOrigin(graphics, kOffscreenMargin, kOffscreenMargin);
            tavhost::ControlBehaviour(control)->drawOffscreen(control, graphics);
            Host::Instance().Release(graphics);
            drawn = tavhost::ReadPicturePixels(picture, pixels);
        }
    }
    Host::Instance().Release(picture);
    if (!drawn) DisplayRefused();
    return pixels;
}

// The button's face and its open menu side by side, as the menu opens: below
// the button for HasMenu 1, right of it otherwise.
tavhost::Pixels WithMenu(const tavhost::Pixels& face, const tavhost::Pixels& menu, bool below, uint32_t background) {
    const int32_t width = below ? std::max(face.width, menu.width) : face.width + menu.width;
    const int32_t height = below ? face.height + menu.height : std::max(face.height, menu.height);
    tavhost::Pixels both(width, height, 0xFF000000u | background);
    const int32_t menuX = below ? 0 : face.width, menuY = below ? face.height : 0;
    for (int32_t y = 0; y < face.height; ++y)
        for (int32_t x = 0; x < face.width; ++x) both.at(x, y) = face.at(x, y);
    for (int32_t y = 0; y < menu.height; ++y)
        for (int32_t x = 0; x < menu.width; ++x) both.at(menuX + x, menuY + y) = menu.at(x, y);
    return both;
}

struct OpenFace {
    TAVIcontrolInstance* control;
    uint32_t background;
    tavhost::Pixels face;
    bool read = false;
};

void ReadFaceWhileOpen(void* context) {
    auto* open = static_cast<OpenFace*>(context);
    open->read = tavhost::ClearControlPixels(open->control, open->background) &&
                 tavhost::RedrawControl(open->control) && tavhost::ReadControlPixels(open->control, open->face);
}

void CheckScene(const ControlScene& scene, const TAVIcontrol& record) {
    const TAVIcontrolBehaviour* slots = record.behaviour;
    const std::string name = record.name;
    if (!slots) Fail(name + " has no behaviour to draw with");
    if (scene.hover && !slots->mouseEnter && !slots->mouseMove)
        Fail(name + " has no hover state: it takes no mouse enter or move");
    if ((scene.pressed || scene.menuOpen) && !slots->mouseDown)
        Fail(name + " cannot be pressed: it takes no mouse down");
    if (scene.focused && !slots->gotFocus) Fail(name + " takes no focus");
    if (scene.offscreen && !slots->drawOffscreen) Fail(name + " does not draw offscreen");
    if (scene.ticks < 0) Fail("--ticks needs a number of ticks from 0 on");
    if (scene.menuOpen) {
        if (!FindProperty(record, kHasMenu)) Fail("--menu-open needs a control with a menu; " + name + " has none");
        if (scene.rows.empty()) Fail("--menu-open needs menu rows: --row TEXT (--row - for a separator)");
        if (scene.offscreen) Fail("--menu-open draws the button on screen, with its menu: not with --offscreen");
    }
}

}  // namespace

DrawnScene DrawScene(const ControlScene& scene) {
    const TAVIcontrol* record = RegisteredControl(scene.control);
    if (!record) Fail("no control " + scene.control + " is registered");
    CheckScene(scene, *record);
    const TAVIcontrolBehaviour& slots = *record->behaviour;
    const auto [width, height] = scene.size.value_or(
        std::pair<int32_t, int32_t>{int32_t(record->defaultWidth), int32_t(record->defaultHeight)});
    // Offscreen the control lies away from the window's corner, so that the
    // graphics' origin shows in where it lands.
    const int32_t left = scene.offscreen ? 2 * kOffscreenMargin : 0, top = left;
    const auto [atX, atY] = scene.at.value_or(std::pair<int32_t, int32_t>{width / 2, height / 2});
    const int32_t x = left + atX, y = top + atY;

    // The host's clock starts at 0 with each scene, so that ticks count alike,
    // and goes back to the real one after.
    tavhost::SetTicks(0);
    struct RealTicksAfter {
        ~RealTicksAfter() { tavhost::UseRealTicks(); }
    } realTicksAfter;
    MadeControl made(*record, {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)});
    TAVIcontrolInstance* control = made.get();
    for (const std::string& assignment : scene.properties) SetControlProperty(control, *record, assignment);
    for (const auto& [name, picture] : scene.pictures) SetControlPicture(control, *record, name, picture);
    for (const std::string& row : scene.rows) {
        if (row == kSeparatorRow)
            CallMethod(control, *record, "AddSeparator", {});
        else
            CallMethod(control, *record, "AddRow", {row});
    }
    const int32_t hasMenu = IntegerProperty(control, *record, kHasMenu);
    DrawnScene drawn;
    drawn.control = record->name;
    drawn.width = width;
    drawn.height = height;
    // What the window does from here on, the program hears of.
    gNoted = &drawn.events;
    struct StopNoting {
        ~StopNoting() { gNoted = nullptr; }
    } stopNoting;
    HandleEvents(control, *record, std::make_index_sequence<kMostEvents>());
    if (scene.menuOpen && hasMenu == 0) Fail("--menu-open needs HasMenu=1 (menu below) or HasMenu=2 (at the right)");
    tavhost::SetControlEnabled(control, !scene.disabled);
    // What the control draws at once (a press, a tick) lands on the background too.
    if (!tavhost::ClearControlPixels(control, scene.background)) DisplayRefused();

    for (int32_t click = 0; click < scene.clicks && slots.mouseDown; ++click) {
        tavhost::PressControl(control, x, y);
        if (slots.mouseUp) slots.mouseUp(control, x, y);
    }
    // The pointer comes over the control before it presses.
    if (scene.hover || scene.pressed || scene.menuOpen) {
        if (slots.mouseEnter) slots.mouseEnter(control);
        if (slots.mouseMove) slots.mouseMove(control, x, y);
    }
    if (scene.focused) slots.gotFocus(control);
    OpenFace open{control, scene.background, {}};
    tavhost::Press press;
    if (scene.pressed || scene.menuOpen) press = tavhost::PressControl(control, x, y, &ReadFaceWhileOpen, &open);
    if (scene.menuOpen && !press.menuShown)
        Fail("the menu did not open (another program may hold the pointer)", kFailed);
    if (press.menuShown && !open.read) DisplayRefused();
    // Each tick the host gives the control its idle time; a control held
    // down is dragged over again, a tick of the system's clock later, which
    // its repeat reads.
    const bool held = scene.pressed && !press.menuShown && slots.mouseDrag;
    for (int32_t tick = 0; tick < scene.ticks; ++tick) {
        tavhost::AdvanceTicks(1);
        if (slots.idle) slots.idle(control);
        if (!held) continue;
        WaitATick();
        slots.mouseDrag(control, x, y);
    }
    if (scene.menuOpen) {
        drawn.pixels = WithMenu(open.face, press.menu, hasMenu == 1, scene.background);
        drawn.placement = std::string(" with its menu open ") + (hasMenu == 1 ? "below" : "at the right");
    } else if (press.menuShown) {
        // Pressed shows while the menu is open; closing it releases the button.
        drawn.pixels = open.face;
    } else if (scene.offscreen) {
        drawn.pixels = OffscreenFace(control, width, height, scene.background);
        drawn.placement = " offscreen (bounds at " + std::to_string(left) + "," + std::to_string(top) +
                          ", graphics origin " + std::to_string(kOffscreenMargin) + "," +
                          std::to_string(kOffscreenMargin) + ")";
    } else {
        drawn.pixels = WindowFace(control, scene.background);
    }
    return drawn;
}

namespace {

// "pressed,hover" and the like.
void ReadStates(const std::vector<std::string>& states, ControlScene& scene) {
    for (const std::string& list : states) {
        size_t start = 0;
        while (start <= list.size()) {
            const size_t end = std::min(list.find_first_of(",+", start), list.size());
            const std::string state = list.substr(start, end - start);
            if (tavhost::EqualsNoCase(state, "pressed"))
                scene.pressed = true;
            else if (tavhost::EqualsNoCase(state, "hover"))
                scene.hover = true;
            else if (tavhost::EqualsNoCase(state, "focused"))
                scene.focused = true;
            else
                Fail("unknown state \"" + state +
                     "\"; --state takes pressed, hover or focused (pressed,hover for both)");
            start = end + 1;
        }
    }
}

}  // namespace

int Draw(const Options& options) {
    if (options.operands.size() < 3) return Usage("draw needs a plug-in and a control");
    if (options.out.empty()) return Usage("draw needs --out PATH.png");
    ControlScene scene;
    scene.control = options.operands[2];
    scene.size = options.size;
    scene.properties.assign(options.operands.begin() + 3, options.operands.end());
    scene.rows = options.rows;
    scene.disabled = options.disabled;
    ReadStates(options.states, scene);
    scene.at = options.at;
    scene.ticks = options.ticks;
    scene.background = options.background.value_or(0xFFFFFF);
    scene.offscreen = options.offscreen;
    scene.menuOpen = options.menuOpen;

    tavhost::HostConfig config = options.config;
    // Offscreen drawing reaches a picture natively only when it lives on the display.
    if (scene.offscreen) config.pixmapPictures = true;
    // The window holds the control whatever its size.
    const int32_t room = 3 * kOffscreenMargin;
    if (options.size) {
        config.controlWindowWidth = std::max(config.controlWindowWidth, options.size->first + room);
        config.controlWindowHeight = std::max(config.controlWindowHeight, options.size->second + room);
    }
    Host& host = Host::Instance();
    host.Reset(config);
    if (!LoadPlugins(options, {options.operands[1]})) return kBadUsage;
    PrintRegistrationErrors();

    const uint64_t mark = host.ledger().Mark();
    const size_t problemsBefore = host.ledger().problems().size();
    const DrawnScene drawn = DrawScene(scene);
    std::string error;
    if (!tavhost::WritePng(options.out, drawn.pixels, false, error)) Fail(error);
    std::printf("%s %dx%d drawn%s to %s\n", drawn.control.c_str(), drawn.width, drawn.height,
                drawn.placement.c_str(), options.out.c_str());
    if (!drawn.events.empty()) {
        // Runs of one event told once, with their count.
        std::string heard;
        for (size_t i = 0, run = 1; i < drawn.events.size(); i += run) {
            run = 1;
            while (i + run < drawn.events.size() && drawn.events[i + run] == drawn.events[i]) ++run;
            heard += (heard.empty() ? "" : ", ") + drawn.events[i];
            if (run > 1) heard += " (" + std::to_string(run) + " times)";
        }
        std::printf("events: %s\n", heard.c_str());
    }
    if (!CheckLedger(mark, problemsBefore)) return kUnbalanced;
    return kDone;
}

}  // namespace tavtool
