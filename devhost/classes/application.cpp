// The class of the running program's application object, "Application",
// which plug-ins extend with facts about the program.
#include "classes/objects.h"
#include "core/room.h"

namespace tavhost {

namespace {

void AddApplicationServices(ServiceTable&) {}

void StartApplication() { AddClass("Application", FindClass("Object")); }

}  // namespace

const Room applicationRoom{"application", &AddApplicationServices, &StartApplication};

}  // namespace tavhost
