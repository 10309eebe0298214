// qvrprocess: the plug-in's entry. It starts the framework under the
// plug-in's part name and registers its classes, its extension of
// "Application" and its global methods.
#include "binding.h"
#include "process_methods.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("Process");
    return MyPluginEnde(RegisterProcessDeclarations());
}
