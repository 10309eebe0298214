// qvrpicture: the plug-in's entry. It starts the framework under the plug-in's
// part name, registers its methods as one class extension of "Picture" (with
// their console flags made the host's own) and ends the start-up.
#include "picture_methods.h"
#include "registration.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("PictureRotate");
    TAVIclassDefinition* extension = PictureExtensionFor(HostVersion());
    FixConsoleFlags(extension);
    return MyPluginEnde(MyTAVIRegisterClassExtension(extension));
}
