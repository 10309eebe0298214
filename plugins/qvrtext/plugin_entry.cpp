// qvrtext: the plug-in's entry. It starts the framework under the plug-in's
// part name and registers its extension of "Graphics".
#include "binding.h"
#include "rotated_text.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("RotatedText");
    return MyPluginEnde(RegisterTextDeclarations());
}
