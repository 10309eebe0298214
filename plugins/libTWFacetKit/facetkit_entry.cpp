// libTWFacetKit: eight controls drawn with GDK, Pango and the GTK theme. The
// entry announces the current record version and hands the host the eight
// control records one by one.
#include "controls.h"

extern "C" __attribute__((visibility("default"))) int32_t TAVIPluginMain(TAVIresolver resolver) {
    using namespace facetkit;
    SetResolver(resolver);
    // As with every record of ours: no announcement, no registration.
    auto announce = service::registerVersion.Get(resolver);
    if (!announce) return 0;
    announce(kTAVIRecordVersionCurrent);
    for (TAVIcontrol* control : kControls) Call(service::registerControl, control);
    return 0;
}
