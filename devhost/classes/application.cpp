// The class of the running program's application object, which plug-ins
// extend with facts about the program. Its name tells what kind of program
// runs: "Application" on the desktop, "ConsoleApplication" or
// "WebApplication" otherwise; a plug-in that looks them up learns the kind
// of host from which one exists.
#include "classes/objects.h"
#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

const char* ApplicationClassName(AppKind kind) {
    switch (kind) {
        case AppKind::Console: return "ConsoleApplication";
        case AppKind::Web: return "WebApplication";
        case AppKind::Desktop: break;
    }
    return "Application";
}

void AddApplicationServices(ServiceTable&) {}

void StartApplication() { AddClass(ApplicationClassName(Host::Instance().config().app), FindClass("Object")); }

}  // namespace

const Room applicationRoom{"application", &AddApplicationServices, &StartApplication};

}  // namespace tavhost
