// The test plug-in: a branded library that exists only for the tests. Its
// entry registers representative records; its other files export framework
// operations for the tests to drive.
#include "binding.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("Probe");
    return MyPluginEnde(0);
}
