// The display a desktop host has open by the time it loads plug-ins, as its
// toolkit opened it when the application started. A host without one (no
// DISPLAY, no server) still runs; whatever needs the screen then finds GDK
// without a default display. Console and web hosts never open it. The
// display stays open for the life of the process, whatever hosts follow.
#include "graphics/display.h"

#include <gdk/gdk.h>

#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace graphics {

bool DisplayAvailable() {
    static const bool opened = [] {
        int argc = 1;
        char name[] = "tavhost";
        char* args[] = {name, nullptr};
        char** argv = args;
        // A busy X server may turn a connection away for a moment (its queue
        // of connections is full): ask again a few times before giving up.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (gdk_init_check(&argc, &argv)) return true;
            if (!g_getenv("DISPLAY")) return false;
            g_usleep(50 * 1000);
        }
        return false;
    }();
    return opened;
}

}  // namespace graphics

namespace {

void OpenForDesktopPlugins() {
    if (Host::Instance().config().app == AppKind::Desktop) graphics::DisplayAvailable();
}

}  // namespace

const Room displayRoom{"display", [](ServiceTable&) {}, [] {}, &OpenForDesktopPlugins};

}  // namespace tavhost
