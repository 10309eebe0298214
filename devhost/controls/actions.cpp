// Action receivers: the host class "ActionRecorder", whose "PerformAction"
// notes each receiver it is called with, in order, so that what a control
// notifies can be watched.
#include <vector>

#include "classes/objects.h"
#include "controls/control_state.h"

namespace tavhost {

namespace controls {

namespace {

constexpr const char* kRecorderClass = "ActionRecorder";

std::vector<TAVIobjectStruct*> gPerformed;

void PerformAction(TAVIobjectStruct* self) {
    if (LiveObjectOf(self, kRecorderClass, "ActionRecorder.PerformAction")) gPerformed.push_back(self);
}

}  // namespace

void StartActions() {
    gPerformed.clear();
    HostClass* cls = AddClass(kRecorderClass, FindClass("Object"));
    cls->AddMethod("PerformAction", reinterpret_cast<TAVIfunction>(&PerformAction));
}

}  // namespace controls

TAVIobjectStruct* NewActionRecorder() { return NewObject(controls::kRecorderClass); }

const std::vector<TAVIobjectStruct*>& PerformedActions() { return controls::gPerformed; }

}  // namespace tavhost
