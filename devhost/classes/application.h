// The running program's application object and its class.
//
// The class is named after the kind of program: "Application" on the
// desktop, "ConsoleApplication" or "WebApplication" otherwise, and only that
// name is found by class lookups, so a plug-in that looks the three up learns
// the kind of host from which one exists. A class extension of
// "Application", and a module member whose first parameter extends
// "Application", still reach the application class of every kind: programs
// of every kind have an application object, and plug-ins extend it under
// its common name.
#ifndef TAVORA_DEVHOST_CLASSES_APPLICATION_H
#define TAVORA_DEVHOST_CLASSES_APPLICATION_H

#include <string_view>

#include "tavi_host.h"

namespace tavhost {

class HostClass;

// The name every kind of application class is extended under.
inline constexpr const char kApplicationExtensionName[] = "Application";

// The running program's application class.
HostClass* ApplicationClass();

// The program's one application object, made on first use and held by the
// host until it stops; borrowed, so a caller that keeps it takes a reference.
TAVIobjectStruct* TheApplication();

// The class an extension of `name` adds its members to: the class of that
// name, or for "Application" the running program's application class; null
// when the host has neither.
HostClass* ExtendedClass(std::string_view name);

}  // namespace tavhost

#endif
