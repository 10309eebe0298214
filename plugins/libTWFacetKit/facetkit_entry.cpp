// libTWFacetKit: the appearance controls. Its entry announces the current
// record version; the control records are not registered yet.
#include "retry_binding.h"

namespace {
TAVIresolver gHost = nullptr;
auto registerVersion = TAVI_RETRY_SERVICE(RegisterPluginVersion);
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t TAVIPluginMain(TAVIresolver resolver) {
    gHost = resolver;
    // As with every record of ours: no announcement, no registration.
    auto announce = registerVersion.Get(gHost);
    if (!announce) return 0;
    announce(kTAVIRecordVersionCurrent);
    return 0;
}
