// The running program's application class and its one object. A program
// reaches the object through the global method "App() As Application",
// which hands it over with a reference for the caller, as every host value
// a method returns carries one.
#include "classes/application.h"

#include "classes/globals.h"
#include "classes/objects.h"
#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

HostClass* gApplicationClass = nullptr;
TAVIobjectStruct* gApplication = nullptr;  // one reference, held by the host

const char* ApplicationClassName(AppKind kind) {
    switch (kind) {
        case AppKind::Console: return "ConsoleApplication";
        case AppKind::Web: return "WebApplication";
        case AppKind::Desktop: break;
    }
    return "Application";
}

// "App() As Application"
TAVIobjectStruct* App() {
    TAVIobjectStruct* application = TheApplication();
    services::LockObject(application);
    return application;
}

void AddApplicationServices(ServiceTable&) {}

void StartApplication() {
    // The ledger has dropped every value of the last host, its application with them.
    gApplication = nullptr;
    gApplicationClass = AddClass(ApplicationClassName(Host::Instance().config().app), FindClass("Object"));
    AddGlobalMethod("App() As Application", reinterpret_cast<TAVIfunction>(&App));
}

}  // namespace

HostClass* ApplicationClass() { return gApplicationClass; }

TAVIobjectStruct* TheApplication() {
    if (gApplication || !gApplicationClass) return gApplication;
    HostObject* object = MakeObject(gApplicationClass);
    if (!object) return nullptr;
    // The host's own reference: the application is no value a program or
    // plug-in could leak.
    ++object->hostReferences;
    gApplication = object->handle;
    return gApplication;
}

HostClass* ExtendedClass(std::string_view name) {
    if (HostClass* cls = FindClass(name)) return cls;
    return EqualsNoCase(name, kApplicationExtensionName) ? gApplicationClass : nullptr;
}

const Room applicationRoom{"application", &AddApplicationServices, &StartApplication};

}  // namespace tavhost
