// A long life in one host: all seven plug-ins loaded together, and one
// representative member of each called over and over, as a program's loop
// calls it. For each member it prints the call rate and the resident memory
// after the warm-up, halfway and at the end, and the ledger's verdict; the
// memory must stay within 1 MB of its first figure. Runs on an X server of
// its own, which nothing else draws on or reads events from.
//
//   long_run [calls per member, default 100000] [plug-in folder]
//
// Exits 1 when a member's memory grew past the bound or it left host values
// behind.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "classes/application.h"
#include "classes/exceptions.h"
#include "classes/strings.h"
#include "controls/controls.h"
#include "core/host.h"
#include "graphics/pictures.h"
#include "private_display.h"
#include "registry/registry.h"
#include "resident_memory.h"
#include "started_plugin.h"

namespace {

constexpr long kWarmUp = 1000;
constexpr long kGrowthBoundKB = 1024;

template <class Fn>
Fn Registered(const char* name, size_t count) {
    const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(name, count);
    if (!method) {
        std::fprintf(stderr, "long_run: %s is not registered\n", name);
        std::exit(2);
    }
    return reinterpret_cast<Fn>(method->function);
}

void Release(TAVIobjectStruct* object) {
    if (object) tavhost::Host::Instance().Release(object);
}
void Release(TAVIstringStruct* string) {
    if (string) tavhost::Host::Instance().Release(string);
}

struct Member {
    const char* plugin;
    const char* what;
    std::function<void()> call;
};

// Runs one member `calls` times; false when it grew or leaked.
bool Run(const Member& m, long calls) {
    tavhost::Host& host = tavhost::Host::Instance();
    const uint64_t mark = host.ledger().Mark();
    for (long i = 0; i < kWarmUp; ++i) m.call();
    const long start = tavbench::ResidentKilobytes();
    long middle = start;
    const auto began = std::chrono::steady_clock::now();
    for (long i = 1; i <= calls; ++i) {
        m.call();
        if (i == calls / 2) middle = tavbench::ResidentKilobytes();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const long end = tavbench::ResidentKilobytes();
    const bool balanced = host.ledger().LiveSince(mark).empty() && host.ledger().problems().empty();
    const bool flat = end - start <= kGrowthBoundKB;
    std::printf("%-15s %-40s %10.0f %9ld %9ld %9ld  %s\n", m.plugin, m.what, calls / seconds, start, middle, end,
                !balanced ? "LEFT HOST VALUES" : flat ? "flat" : "GREW");
    host.ledger().ClearProblems();
    return balanced && flat;
}

}  // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    const std::string folder = argc > 2 ? argv[2] : TAV_PLUGIN_DIR;

    tavtest::PrivateDisplay screen(320, 240);
    if (screen.name().empty()) {
        std::fprintf(stderr, "long_run: no X server of its own (is Xvfb installed?)\n");
        return 2;
    }
    setenv("DISPLAY", screen.name().c_str(), 1);
    tavhost::Host& host = tavhost::Host::Instance();
    host.Reset();
    std::vector<std::unique_ptr<tavhost::Plugin>> plugins;
    for (const char* name :
         {"qvrpicture", "qvrscreenshot", "qvrtext", "qvrutil", "qvrprocess", "libTWFacetKit", "libTWNetCodecs"})
        plugins.push_back(tavbench::StartedPlugin(folder + "/" + name + ".so"));

    // What the members are called with, made once.
    TAVIpictureStruct* picture = tavhost::NewHostPicture(64, 48);
    TAVIgraphicsStruct* graphics = tavhost::PictureGraphics(picture);
    TAVIstringStruct* hello = tavhost::NewString("Hello", kTAVIEncodingUTF8);
    TAVIstringStruct* styles = tavhost::NewString(std::string("\x1B\x05" "Arial\x10\x20\x30\x0C\x01\x0A\x02\x0B\x0C\x0D\x00\x0E", 19));
    TAVIstringStruct* bytes = tavhost::NewString(std::string(300, 'x'), kTAVIEncodingNone);
    TAVIcontrolInstance* button = tavhost::NewControl("BevelButton", {10, 10, 32, 90});

    auto rotate90 = Registered<TAVIpictureStruct* (*)(TAVIpictureStruct*)>("Rotate90QVR", 1);
    auto capture = Registered<TAVIpictureStruct* (*)(int32_t, int32_t, int32_t, int32_t)>("ScreenshotRectQVR", 4);
    auto measure = Registered<bool (*)(TAVIgraphicsStruct*, TAVIstringStruct*, double*, double*, int32_t)>(
        "MeasureRotatedTextQVR", 5);
    auto decompile =
        Registered<TAVIobjectStruct* (*)(TAVIstringStruct*, TAVIstringStruct*)>("DecompileWinStyleDataQVR", 2);
    auto arguments = Registered<TAVIobjectStruct* (*)(TAVIobjectStruct*)>("ArgumentsQVR", 1);
    auto encode = Registered<TAVIstringStruct* (*)(TAVIstringStruct*, int32_t)>("EncodeBase64", 2);

    const std::vector<Member> members = {
        {"qvrpicture", "Rotate90QVR of 64x48", [&] { Release(reinterpret_cast<TAVIobjectStruct*>(rotate90(picture))); }},
        {"qvrscreenshot", "ScreenshotRectQVR of 16x16",
         [&] { Release(reinterpret_cast<TAVIobjectStruct*>(capture(8, 8, 16, 16))); }},
        {"qvrtext", "MeasureRotatedTextQVR (raises)",
         [&] {
             double width = 0, height = 0;
             measure(graphics, hello, &width, &height, 0);
             tavhost::TakeException();
         }},
        {"qvrutil", "DecompileWinStyleDataQVR of 2 runs", [&] { Release(decompile(hello, styles)); }},
        {"qvrprocess", "Application.ArgumentsQVR", [&] { Release(arguments(tavhost::TheApplication())); }},
        {"libTWFacetKit", "BevelButton drawn", [&] { tavhost::RedrawControl(button); }},
        {"libTWNetCodecs", "EncodeBase64 of 300 bytes", [&] { Release(encode(bytes, 76)); }},
    };

    std::printf("%ld calls a member after %ld to warm up; resident memory in KB\n", calls, kWarmUp);
    std::printf("%-15s %-40s %10s %9s %9s %9s\n", "plug-in", "member", "calls/s", "start", "middle", "end");
    bool ok = true;
    for (const Member& m : members) ok = Run(m, calls) && ok;

    host.Release(button);
    Release(bytes);
    Release(styles);
    Release(hello);
    Release(reinterpret_cast<TAVIobjectStruct*>(picture));
    return ok ? 0 : 1;
}
