// qvrprocess: the plug-in's entry. Its declarations are registered here, in the
// order in which programs see them.
#include "binding.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("Process");
    return MyPluginEnde(0);
}
