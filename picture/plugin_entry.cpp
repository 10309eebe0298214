// qvrpicture: the plug-in's entry. Its declarations are registered here, in the
// order in which programs see them.
#include "binding.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("PictureRotate");
    return MyPluginEnde(0);
}
