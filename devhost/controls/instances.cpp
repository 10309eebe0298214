// Instances of registered controls: their life through the behaviour table,
// the state the host keeps for them, the services that read it, events and
// invalidation. The plug-in-class room gives a control's class its members.
#include <map>
#include <set>

#include "classes/objects.h"
#include "classes/strings.h"
#include "controls/control_state.h"
#include "core/host.h"
#include "core/room.h"
#include "language/names.h"
#include "registry/registry.h"

namespace tavhost {

namespace controls {

namespace {

constexpr const char* kInvalidate = "Invalidate(EraseBackground As Boolean)";

std::map<TAVIobjectStruct*, ControlState> gControls;
std::set<const HostClass*> gControlClasses;
// The bounds of the instance being made, which its state starts with
// before the plug-in's constructor can ask for them.
TAVIrect gNextBounds{};

// Construct: the state is made before slot 0 runs, so that a constructor asking for its bounds
// already gets gNextBounds. With no behaviour table the instance keeps its state but gets no
// widget. Slot 21 is asked only after the constructor, and the widget is placed only when it
// answers one.
void Construct(HostObject& object, const TAVIcontrol& record) {
    ControlState& state = gControls[object.handle];
    state.record = &record;
    state.bounds = gNextBounds;
    const TAVIcontrolBehaviour* slots = record.behaviour;
    if (!slots) return;
    if (slots->constructor) slots->constructor(object.handle);
    if (slots->nativeHandle) state.widget = slots->nativeHandle(object.handle);
    if (state.widget) PlaceWidget(state);
}

// Destroy: objects never constructed as controls have no entry and are skipped. While the host is
// stopping, slot 1 is not called, but the widgets and pixmap are still released and the state is
// erased.
void Destroy(HostObject& object) {
    auto found = gControls.find(object.handle);
    if (found == gControls.end()) return;
    const TAVIcontrolBehaviour* slots = found->second.record->behaviour;
    if (slots && slots->destructor && !Host::Instance().stopping()) slots->destructor(object.handle);
    ReleaseSurfaces(found->second);
    gControls.erase(found);
}

// "Invalidate(EraseBackground As Boolean)": noted, not drawn; the window
// redraws when a test asks it to.
void Invalidate(TAVIobjectStruct* self, bool eraseBackground) {
    // The count only grows, and the flag keeps just the latest call: Invalidate(true) then
    // Invalidate(false) gives count 2 and lastEraseBackground false.
    ControlState* state = StateOf(self, "Invalidate");
    if (!state) return;
    ++state->invalidations.count;
    state->invalidations.lastEraseBackground = eraseBackground;
}

// Activation hook: records that are not controls pass with an empty string, which means no
// problem; non-empty text is the problem reported. The constructor lambda keeps the record's
// pointer, so the record must outlive the class.
std::string GiveLife(const Registration& registration) {
    if (registration.kind != RecordKind::Control) return {};
    const auto* record = static_cast<const TAVIcontrol*>(registration.record);
    HostClass* cls = FindClass(record->name);
    if (!cls) return std::string("control ") + record->name + " has no class";
    cls->constructBody = [record](HostObject& object) { Construct(object, *record); };
    cls->destroyBody = &Destroy;
    gControlClasses.insert(cls);
    cls->AddMethod(kInvalidate, reinterpret_cast<TAVIfunction>(&Invalidate));
    return {};
}

// The event's identifier as the host filled it in at registration; 0 when
// the control declares no event of that name.
uintptr_t EventIdentifier(const TAVIcontrol& record, std::string_view name) {
    // A null events list ends the loop at once. Declarations that fail to parse are skipped, names
    // match without regard to case, and the first match wins.
    for (uint32_t i = 0; record.events && i < record.eventCount; ++i) {
        const TAVIevent& event = EventAt(record.events, i, record.version);
        auto parsed = ParseMethodDeclaration(event.declaration);
        const auto* declaration = std::get_if<Declaration>(&parsed);
        if (declaration && EqualsNoCase(declaration->name, name)) return event.hostIdentifier;
    }
    return 0;
}

// Services.

void GetControlBounds(TAVIcontrolInstance* control, TAVIrect* bounds) {
    ControlState* state = StateOf(control, "GetControlBounds");
    // A null bounds pointer is ignored; a non-control yields an all-zero rectangle.
    if (bounds) *bounds = state ? state->bounds : TAVIrect{};
}

bool GetControlVisible(TAVIcontrolInstance* control) {
    ControlState* state = StateOf(control, "GetControlVisible");
    return state && state->visible;
}

bool GetTabPanelVisible(TAVIcontrolInstance* control) {
    ControlState* state = StateOf(control, "GetTabPanelVisible");
    return state && state->tabPanelVisible;
}

bool GetControlEnabled(TAVIcontrolInstance* control) {
    ControlState* state = StateOf(control, "TAVIGetControlEnabled");
    return state && state->enabled;
}

// The host keeps the caption's text, not the string.
void SetAccelerator(TAVIcontrolInstance* control, TAVIstringStruct* caption) {
    ControlState* state = StateOf(control, "TAVISetAccelerator");
    if (!state) return;
    // A null or dead caption clears the accelerator to empty rather than leaving the old text.
    state->accelerator = caption && LiveString(caption, "TAVISetAccelerator") ? Bytes(caption) : std::string();
}

TAVIfunction GetEventInstance(TAVIcontrolInstance* control, uintptr_t eventIdentifier) {
    ControlState* state = StateOf(control, "GetEventInstance");
    if (!state) return nullptr;
    auto found = state->handlers.find(eventIdentifier);
    // Null when no handler was set for the event, so the plug-in must check before calling it.
    return found == state->handlers.end() ? nullptr : found->second;
}

void AddControlServices(ServiceTable& table) {
    table.insert({
        TAV_PROVIDE(TAVIGetControlBounds, GetControlBounds),
        TAV_PROVIDE(TAVIGetControlVisible, GetControlVisible),
        TAV_PROVIDE(TAVIGetTabPanelVisible, GetTabPanelVisible),
        TAV_PROVIDE(TAVIGetControlEnabled, GetControlEnabled),
        TAV_PROVIDE(TAVISetAccelerator, SetAccelerator),
        TAV_PROVIDE(TAVIGetEventInstance, GetEventInstance),
    });
    // The window's and the defaults' services go into the same table as these.
    AddWindowServices(table);
    AddDefaultServices(table);
}

void StartControls() {
    // Each host starts with no instances or control classes; GiveLife then repopulates the classes
    // as controls are activated.
    gControls.clear();
    gControlClasses.clear();
    Registry::Instance().AddActivation(&GiveLife);
    StartWindow();
    StartDefaults();
    StartActions();
}

}  // namespace

ControlState* StateOf(TAVIcontrolInstance* control, const char* service) {
    // A null or dead handle is reported by LiveObject; a live object without an entry is reported
    // here as not a control.
    if (!LiveObject(control, service)) return nullptr;
    auto found = gControls.find(control);
    if (found != gControls.end()) return &found->second;
    Host::Instance().ledger().Problem(std::string(service) + ": " + ClassName(control) + " is not a control");
    return nullptr;
}

}  // namespace controls

using controls::StateOf;

TAVIcontrolInstance* NewControl(std::string_view name, TAVIrect bounds) {
    // An unknown name makes FindClass give null, which is never in the set, so the answer is null.
    // gNextBounds is set just before NewObject, because Construct reads it during that call.
    if (!controls::gControlClasses.count(FindClass(name))) return nullptr;
    controls::gNextBounds = bounds;
    return NewObject(name);
}

const TAVIcontrolBehaviour* ControlBehaviour(TAVIcontrolInstance* control) {
    controls::ControlState* state = StateOf(control, "ControlBehaviour");
    return state ? state->record->behaviour : nullptr;
}

unsigned char* ControlInstanceData(TAVIcontrolInstance* control) {
    controls::ControlState* state = StateOf(control, "ControlInstanceData");
    // The offset is counted from the instance pointer itself, as the record's word 15 gives it.
    return state ? reinterpret_cast<unsigned char*>(control) + state->record->instanceDataOffset : nullptr;
}

TAVIrect ControlBounds(TAVIcontrolInstance* control) {
    controls::ControlState* state = StateOf(control, "ControlBounds");
    return state ? state->bounds : TAVIrect{};
}

void SetControlBounds(TAVIcontrolInstance* control, TAVIrect bounds) {
    controls::ControlState* state = StateOf(control, "SetControlBounds");
    if (!state) return;
    state->bounds = bounds;
    // MoveWidgets also drops a control's own pixmap, so the next drawing gets one of the new size.
    controls::MoveWidgets(*state);
}

void SetControlEnabled(TAVIcontrolInstance* control, bool enabled) {
    if (controls::ControlState* state = StateOf(control, "SetControlEnabled")) state->enabled = enabled;
}

void SetControlVisible(TAVIcontrolInstance* control, bool visible) {
    if (controls::ControlState* state = StateOf(control, "SetControlVisible")) state->visible = visible;
}

void SetTabPanelVisible(TAVIcontrolInstance* control, bool visible) {
    if (controls::ControlState* state = StateOf(control, "SetTabPanelVisible")) state->tabPanelVisible = visible;
}

std::string ControlAccelerator(TAVIcontrolInstance* control) {
    controls::ControlState* state = StateOf(control, "ControlAccelerator");
    return state ? state->accelerator : std::string();
}

Invalidations ControlInvalidations(TAVIcontrolInstance* control) {
    controls::ControlState* state = StateOf(control, "ControlInvalidations");
    return state ? state->invalidations : Invalidations{};
}

bool SetEventHandler(TAVIcontrolInstance* control, std::string_view eventName, TAVIfunction handler) {
    controls::ControlState* state = StateOf(control, "SetEventHandler");
    // A non-control and an undeclared event both give identifier 0 and so false. For example,
    // "mousedown" on a control declaring "MouseDown" matches and stores the handler.
    uintptr_t identifier = state ? controls::EventIdentifier(*state->record, eventName) : 0;
    if (!identifier) return false;
    if (handler) state->handlers[identifier] = handler;
    else state->handlers.erase(identifier);
    return true;
}

// The room's start hook runs StartControls for each host; its services hook fills the table.
const Room controlsRoom{"controls", &controls::AddControlServices, &controls::StartControls};

}  // namespace tavhost
