// qvrscreenshot: the plug-in's entry. It starts the framework under the
// plug-in's part name, makes the console marks of its global methods the
// host's own and registers them as one method array.
#include "registration.h"
#include "screenshot_methods.h"

extern "C" int32_t PluginEntry(void) {
    MyPluginStart("ScreenshotQVR");
    FixConsoleFlags(ScreenshotMethods(), ScreenshotMethodCount());
    return MyPluginEnde(MyTAVIRegisterMethodArray(ScreenshotMethods(), ScreenshotMethodCount()));
}
