// qvrutil: the plug-in's entry. It starts the framework under the plug-in's
// part name and registers its classes, extensions and global methods.
#include "binding.h"
#include "util_methods.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("Main");
    return MyPluginEnde(RegisterUtilDeclarations());
}
