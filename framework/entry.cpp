// Start-up of a branded plug-in, and the banner it prints when run as a program.
#include <unistd.h>

#include "binding.h"

extern "C" {
const char* gpartname = nullptr;
const char* gversion = nullptr;
}

namespace {
const char kVersionMarker[] = "$$ Plugin version: 17.3 (2017) $$";
}

int32_t RecordVersionForHost(double hostVersion) {
    // Newest first: the first threshold the host has reached gives its version.
    static constexpr struct {
        double firstHost;
        int32_t recordVersion;
    } kRecordVersions[] = {
        {kFirstHostReadingRecordVersion13, 13},
        {kFirstHostReadingRecordVersion12, 12},
        {kFirstHostReadingRecordVersion11, 11},
        {kFirstHostReadingRecordVersion10, 10},
    };
    for (const auto& step : kRecordVersions)
        if (hostVersion >= step.firstHost) return step.recordVersion;
    return kTAVIRecordVersionOldest;
}

extern "C" __attribute__((visibility("default"))) int32_t TAVIPluginMain(TAVIresolver resolver) {
    gResolver = resolver;
    if (!resolver) return 0;
    if (auto version = reinterpret_cast<TAVIGetTWVersion_fn>(resolver(tavi::lookup::TAVIGetTWVersion)))
        twversion_twversion = version();
    CurrentTAVIControlVersion = RecordVersionForHost(HostVersion());
    // Without the announcement the host cannot know the layout of the records
    // we would hand it, so nothing is registered rather than risk a misread.
    auto announce = reinterpret_cast<RegisterPluginVersion_fn>(resolver(tavi::lookup::RegisterPluginVersion));
    if (!announce) return 0;
    announce(AnnouncedRecordVersion());
    // Registration allocates; a start that runs out of memory registers what
    // it could and leaves the host running.
    try {
        return PluginEntry();
    } catch (...) {
        return 0;
    }
}

extern "C" void MyPluginStart(const char* partName) {
    gpartname = partName;
    gversion = kVersionMarker;
}

extern "C" int32_t MyPluginEnde(int32_t result) { return result; }

// Started as a program, the library announces itself and leaves at once: the
// process was not set up for plug-in code, so no destructors run.
extern "C" const char kProgramInterpreter[] __attribute__((section(".interp"), used)) =
    "/lib/ld-linux.so.2";

extern "C" __attribute__((noreturn, used)) void libEntry(void) {
    static const char banner[] = "QVR Plugin, version 17.3, built Jul 15 2017\n";
    static_assert(sizeof banner - 1 == 44, "the banner is 44 bytes with its line feed");
    ssize_t written = write(1, banner, sizeof banner - 1);
    (void)written;
    _exit(0);
}
