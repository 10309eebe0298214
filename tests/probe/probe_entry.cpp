// The test plug-in: a branded library that exists only for the tests. Its
// entry registers one record of every kind, in the way the plug-ins of this
// system do; its other files export framework operations for the tests to
// drive.
#include "registration.h"

extern "C" {
extern TAVIclassDefinition probe_Thing;
extern TAVIclassDefinition probe_Counter;
extern TAVIclassDefinition probe_ApplicationExtension;
extern TAVIclassDefinition probe_GraphicsExtension;
extern TAVIclassDefinition probe_MemoryBlockExtension;
extern TAVImethodDefinition probe_Globals[];
extern const uint32_t probe_GlobalCount;
extern TAVImoduleDefinition probe_Tools;
extern TAVIcontrol probe_Dial;
extern TAVIinterfaceDefinition probe_Shape;
}

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("Probe");
    // The tables mark console-safe members with the framework's own bits,
    // which must become the host's flags before the host reads them.
    FixConsoleFlags(&probe_Thing);
    MyTAVIRegisterClass(&probe_Thing);
    MyTAVIRegisterClass(&probe_Counter);
    FixConsoleFlags(&probe_ApplicationExtension);
    MyTAVIRegisterClassExtension(&probe_ApplicationExtension);
    MyTAVIRegisterClassExtension(&probe_GraphicsExtension);
    MyTAVIRegisterClassExtension(&probe_MemoryBlockExtension);
    FixConsoleFlags(probe_Globals, probe_GlobalCount);
    MyTAVIRegisterMethodArray(probe_Globals, probe_GlobalCount);
    FixConsoleFlags(&probe_Tools);
    MyTAVIRegisterModule(&probe_Tools);
    FixConsoleFlags(&probe_Dial);
    MyTAVIRegisterControl(&probe_Dial);
    return MyPluginEnde(MyTAVIRegisterInterface(&probe_Shape));
}
