// qvrutil: the plug-in's entry. It starts the framework under the plug-in's part
// name and ends it; the plug-in registers no declarations yet.
#include "binding.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("Main");
    return MyPluginEnde(0);
}
