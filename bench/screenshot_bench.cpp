// Speed of qvrscreenshot through its registered entry points on a 1920 x 1080
// screen, beside memcpy of the same bytes and xwd's capture of the same
// screen.
//
//   screenshot_bench [path/to/qvrscreenshot.so]
//
// The bench starts an X server of its own with one 1920x1080x24 screen,
// painted with random pixels, and a desktop host on it. ScreenshotQVR is
// timed through its entry point, with the host's building of its picture
// from the copied rows beside it, and GDK's tiled copy of the root window,
// which the capture falls back on where the display has no shared memory. ScreenshotFromStringQVR on a raw string of the screen's size on
// each kind of picture a writer makes, and its decoder alone into rows of
// the writer's format. xwd runs as `xwd -root -display :N -silent >
// /dev/null`, a process of its own each time. Each figure is the best of
// several runs of wall time (more for what waits on the X server), in
// Mpixel/s and as a multiple of memcpy's time.
#include <gdk/gdk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "classes/strings.h"
#include "core/host.h"
#include "graphics/pictures.h"
#include "pixel_formats.h"
#include "private_display.h"
#include "registry/registry.h"
#include "screenshot_decoding.h"
#include "started_plugin.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kRowBytes = 4 * kWidth;
constexpr int kRuns = 7;
// The capture and xwd wait on the X server, whose scheduling varies most
// from run to run: they get more tries.
constexpr int kScreenRuns = 21;

template <class Work>
double BestMilliseconds(Work work, int runs = kRuns) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
    }
    return best;
}

double MegapixelsPerSecond(double ms) { return double(kWidth) * kHeight / (ms * 1e3); }

void Report(const char* what, double ms, double memcpyMs) {
    std::printf("%-40s %8.1f Mpixel/s %8.2f ms  (%.1fx memcpy)\n", what, MegapixelsPerSecond(ms), ms, ms / memcpyMs);
}

uint32_t Noise(int x, int y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    return (h * 0xC2B2AE3Du) & 0xFFFFFF;
}

// The function registered under a declaration that starts with `prefix`.
TAVIfunction Function(const char* prefix) {
    for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
        if (method.text.rfind(prefix, 0) == 0) return method.function;
    std::fprintf(stderr, "%s is not registered\n", prefix);
    std::exit(1);
}

// Libraries stay loaded until the bench exits: registered records point into them.
std::vector<std::unique_ptr<tavhost::Plugin>> gLoaded;

// A host of that kind with the plug-in started on it.
void StartHost(tavhost::HostConfig config, const std::string& path) {
    tavhost::Host::Instance().Reset(config);
    gLoaded.push_back(tavbench::StartedPlugin(path));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(TAV_PLUGIN_DIR) + "/qvrscreenshot.so";

    tavtest::PrivateDisplay screen(kWidth, kHeight);
    if (screen.name().empty() || !screen.PaintRoot(&Noise)) {
        std::fprintf(stderr, "no X server of %dx%d (is Xvfb installed?)\n", kWidth, kHeight);
        return 1;
    }
    setenv("DISPLAY", screen.name().c_str(), 1);
    tavhost::Host& host = tavhost::Host::Instance();
    StartHost({}, path);

    std::mt19937 random(7);
    std::vector<uint8_t> raw(size_t(kRowBytes) * kHeight);
    for (uint8_t& b : raw) b = uint8_t(random());
    std::vector<uint8_t> copy(raw.size());
    const double memcpyMs = BestMilliseconds([&] { std::memcpy(copy.data(), raw.data(), raw.size()); }, 20);
    std::printf("qvrscreenshot on a %dx%d screen (display %s), best of %d (%d for the capture and xwd)\n", kWidth,
                kHeight, screen.name().c_str(), kRuns, kScreenRuns);
    Report("memcpy of the raw string's bytes", memcpyMs, memcpyMs);

    using ScreenFn = TAVIpictureStruct* (*)();
    auto capture = reinterpret_cast<ScreenFn>(Function("ScreenshotQVR as"));
    {
        TAVIpictureStruct* first = capture();
        if (!first || tavhost::PictureWidth(first) != kWidth || tavhost::PictureHeight(first) != kHeight) {
            std::fprintf(stderr, "ScreenshotQVR did not capture the %dx%d screen\n", kWidth, kHeight);
            return 1;
        }
        host.Release(first);
    }
    Report("ScreenshotQVR (cairo picture)", BestMilliseconds([&] { host.Release(capture()); }, kScreenRuns),
           memcpyMs);
    // What the host spends making its picture of the captured rows, which
    // the capture hands it as packed RGB.
    {
        auto build = reinterpret_cast<TAVIBuildPictureFromBuffer_fn>(
            tavhost::Host::Resolve(tavi::lookup::TAVIBuildPictureFromBuffer));
        std::vector<uint8_t> rgb(size_t(3) * kWidth * kHeight);
        Report("  of it, the host's picture of the rows",
               BestMilliseconds([&] { host.Release(build(kWidth, kHeight, 1, rgb.data(), 3 * kWidth)); }), memcpyMs);
    }
    // GDK's copy of the root window into a pixbuf, the capture's way on a
    // display without shared memory.
    Report("GDK's tiled copy (the fallback)", BestMilliseconds([] {
               GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, 0,
                                                                0, 0, 0, kWidth, kHeight);
               if (pixbuf) g_object_unref(pixbuf);
           }),
           memcpyMs);

    // xwd reads the same screen over the X connection, in a process of its own.
    const std::string xwd = "xwd -root -display " + screen.name() + " -silent > /dev/null";
    if (std::system("command -v xwd >/dev/null 2>&1") != 0) {
        std::printf("%-40s xwd is not installed (apt-get install x11-apps): no comparison\n", "xwd -root");
    } else {
        bool ran = true;
        const double xwdMs = BestMilliseconds([&] { ran = std::system(xwd.c_str()) == 0 && ran; }, kScreenRuns);
        if (ran)
            Report("xwd -root > /dev/null (a process)", xwdMs, memcpyMs);
        else
            std::printf("%-40s xwd failed\n", "xwd -root");
    }

    // Decoding, on each kind of picture a writer of a new picture makes.
    using FromStringFn = TAVIpictureStruct* (*)(int32_t, int32_t, int32_t, TAVIstringStruct*);
    struct Kind {
        const char* what;
        tavhost::AppKind app;
        bool pixmaps;
        int32_t format;  // the writer's, for the decoder alone
    };
    const Kind kinds[] = {{"cairo RGB24", tavhost::AppKind::Desktop, false, kFormatCairoRGB},
                          {"GdkPixmap", tavhost::AppKind::Desktop, true, kFormatPackedRGB},
                          {"GD", tavhost::AppKind::Console, false, kFormatGD}};
    auto getStringData =
        reinterpret_cast<TAVIGetStringData_fn>(tavhost::Host::Resolve(tavi::lookup::TAVIGetStringData));
    auto disposeStringData =
        reinterpret_cast<TAVIDisposeStringData_fn>(tavhost::Host::Resolve(tavi::lookup::TAVIDisposeStringData));
    for (const Kind& kind : kinds) {
        tavhost::HostConfig config;
        config.app = kind.app;
        config.pixmapPictures = kind.pixmaps;
        StartHost(config, path);
        auto fromString = reinterpret_cast<FromStringFn>(Function("ScreenshotFromStringQVR("));
        TAVIstringStruct* data =
            tavhost::NewString(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()),
                               kTAVIEncodingNone);
        std::printf("-- %s pictures\n", kind.what);
        const double newPictureMs =
            BestMilliseconds([&] { host.Release(tavhost::NewHostPicture(kWidth, kHeight, false)); });
        // A pixmap is made by requests the X server carries out later.
        Report(kind.pixmaps ? "the host's new picture (requests only)" : "the host's new picture", newPictureMs,
               memcpyMs);
        // The host hands the string's bytes out as a copy of its own.
        const double stringDataMs = BestMilliseconds([&] {
            TAVIstringData record{};
            if (getStringData(data, kTAVIEncodingNone, &record)) disposeStringData(&record);
        });
        Report("the host's string data", stringDataMs, memcpyMs);
        Report("ScreenshotFromStringQVR",
               BestMilliseconds([&] { host.Release(fromString(kWidth, kHeight, kRowBytes, data)); }), memcpyMs);
        host.Release(data);

        // The decoder alone, into rows of the writer's format.
        const size_t bytesPerPixel = kind.format == kFormatPackedRGB ? 3 : 4;
        std::vector<uint8_t> out(bytesPerPixel * kWidth * kHeight);
        std::vector<uint8_t*> rows(kHeight);
        for (int32_t r = 0; r < kHeight; ++r) rows[r] = out.data() + size_t(r) * bytesPerPixel * kWidth;
        Report("its decoder alone", BestMilliseconds([&] {
                   screenshot::DecodeRawPicture(raw.data(), raw.size(), {kWidth, kHeight, kRowBytes}, kind.format,
                                                rows.data());
               }, 20),
               memcpyMs);
    }
    return 0;
}
