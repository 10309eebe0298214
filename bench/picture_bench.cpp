// Speed of qvrpicture's methods through their registered entry points on a
// 4000 x 3000 picture of each desktop flavour (plain and with alpha channel),
// beside this machine's memcpy of the same bytes and, where it is installed,
// ImageMagick on one thread on the same pixels.
//
//   picture_bench [--host pixmap|gd] [path/to/qvrpicture.so]
//
// Each figure is the best of several runs of wall time, including what the
// host does for the call (making the picture the method hands back), given in
// Mpixel/s of the source picture and as a multiple of memcpy's time.
// ImageMagick's figures are user time, its reading and writing of the
// picture subtracted. Pixmap hosts need DISPLAY.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/host.h"
#include "graphics/pictures.h"
#include "registry/registry.h"
#include "started_plugin.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr int kRuns = 5;

template <class Work>
double BestMilliseconds(Work work) {
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms < best) best = ms;
    }
    return best;
}

// User seconds a shell command and its children take; negative when it fails.
double UserSecondsOf(const std::string& command) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    if (std::system((command + " 2>/dev/null").c_str()) != 0) return -1;
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(after.ru_utime) - seconds(before.ru_utime);
}

double MegapixelsPerSecond(double ms) { return double(kWidth) * kHeight / (ms * 1e3); }

// ImageMagick on one thread on the same pixels as PPM: each operation's run
// less the same run without it, so that reading and writing are not counted.
// Best of three of each.
void CompareWithImageMagick(const std::vector<uint32_t>& pixels, double memcpyMs) {
    if (std::system("convert -version >/dev/null 2>&1") != 0) {
        std::printf("ImageMagick is not installed (apt-get install imagemagick): no comparison\n");
        return;
    }
    char folder[] = "/tmp/picbench.XXXXXX";
    if (!mkdtemp(folder)) return;
    const std::string ppm = std::string(folder) + "/in.ppm";
    FILE* file = std::fopen(ppm.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
    const std::string in = "convert -limit thread 1 " + ppm;
    const std::string out = " ppm:/dev/null";
    double plain = 1e30;
    for (int run = 0; run < 3; ++run) plain = std::min(plain, UserSecondsOf(in + out));
    const struct {
        const char* name;
        const char* operation;
    } operations[] = {{"ImageMagick -rotate 30", " -background white -rotate 30"},
                      {"ImageMagick -rotate 90", " -rotate 90"},
                      {"ImageMagick -flip", " -flip"}};
    for (const auto& op : operations) {
        double best = 1e30;
        for (int run = 0; run < 3; ++run) best = std::min(best, UserSecondsOf(in + op.operation + out));
        if (plain < 0 || best < 0) {
            std::printf("%-26s convert did not run\n", op.name);
            continue;
        }
        double ms = std::max(best - plain, 1e-6) * 1e3;
        std::printf("%-26s %9.1f Mpixel/s %9.1f ms  (%.1fx memcpy)\n", op.name, MegapixelsPerSecond(ms), ms,
                    ms / memcpyMs);
    }
    std::remove(ppm.c_str());
    rmdir(folder);
}

}  // namespace

int main(int argc, char** argv) {
    std::string hostKind = "cairo";
    std::string path = std::string(TAV_PLUGIN_DIR) + "/qvrpicture.so";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--host") == 0 && i + 1 < argc)
            hostKind = argv[++i];
        else
            path = argv[i];
    }

    tavhost::HostConfig config;
    config.app = hostKind == "gd" ? tavhost::AppKind::Console : tavhost::AppKind::Desktop;
    config.pixmapPictures = hostKind == "pixmap";
    config.consoleGraphics = true;
    tavhost::Host& host = tavhost::Host::Instance();
    host.Reset(config);
    auto plugin = tavbench::StartedPlugin(path);
    auto function = [&](const char* declaration) {
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
            if (method.text.rfind(declaration, 0) == 0) return method.function;
        std::fprintf(stderr, "%s is not registered\n", declaration);
        std::exit(1);
    };

    std::mt19937 random(7);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (uint32_t& p : pixels) p = random();

    std::vector<uint32_t> copy(pixels.size());
    double memcpyMs = BestMilliseconds([&] { std::memcpy(copy.data(), pixels.data(), pixels.size() * 4); });
    std::printf("qvrpicture on %dx%d pictures, best of %d\n", kWidth, kHeight, kRuns);
    std::printf("%-26s %9.1f Mpixel/s %9.1f ms\n", "memcpy of the same bytes", MegapixelsPerSecond(memcpyMs),
                memcpyMs);

    using PictureFn = TAVIpictureStruct* (*)(TAVIpictureStruct*);
    using RotateFn = TAVIpictureStruct* (*)(TAVIpictureStruct*, double, uint32_t);
    using InPlaceFn = bool (*)(TAVIpictureStruct*);
    auto rotate = reinterpret_cast<RotateFn>(function("RotateQVR("));
    const struct {
        const char* name;
        std::function<void(TAVIpictureStruct*)> call;
    } methods[] = {
        {"RotateQVR(30)", [&](TAVIpictureStruct* p) { host.Release(rotate(p, 30, 0xFFFFFFFF)); }},
        {"Rotate90QVR", [&, f = reinterpret_cast<PictureFn>(function("Rotate90QVR("))](TAVIpictureStruct* p) {
             host.Release(f(p));
         }},
        {"Rotate180QVR", [&, f = reinterpret_cast<PictureFn>(function("Rotate180QVR("))](TAVIpictureStruct* p) {
             host.Release(f(p));
         }},
        {"VMirrorQVR", [&, f = reinterpret_cast<PictureFn>(function("VMirrorQVR("))](TAVIpictureStruct* p) {
             host.Release(f(p));
         }},
        {"HMirrorPictureQVR",
         [f = reinterpret_cast<InPlaceFn>(function("HMirrorPictureQVR("))](TAVIpictureStruct* p) { f(p); }},
    };

    // Plain and alpha pictures on a desktop host; the one kind asked for otherwise.
    std::vector<std::pair<std::string, bool>> flavours;
    if (hostKind == "cairo")
        flavours = {{"plain", false}, {"alpha", true}};
    else
        flavours = {{hostKind, false}};
    for (const auto& [flavour, alpha] : flavours) {
        TAVIpictureStruct* picture = tavhost::NewHostPicture(kWidth, kHeight, alpha);
        tavhost::Pixels in(kWidth, kHeight);
        in.argb = pixels;
        if (!alpha)
            for (uint32_t& p : in.argb) p |= 0xFF000000;
        if (!picture || !tavhost::WritePicturePixels(picture, in)) {
            std::fprintf(stderr, "no %s picture of %dx%d\n", flavour.c_str(), kWidth, kHeight);
            return 1;
        }
        std::printf("-- %s picture\n", flavour.c_str());
        // What the host spends on the picture a method hands back, whatever
        // the method does to fill it.
        double newPictureMs =
            BestMilliseconds([&] { host.Release(tavhost::NewHostPicture(kHeight, kWidth, alpha)); });
        std::printf("%-26s %9.1f Mpixel/s %9.1f ms  (%.1fx memcpy)\n", "the host's new picture",
                    MegapixelsPerSecond(newPictureMs), newPictureMs, newPictureMs / memcpyMs);
        for (const auto& m : methods) {
            double ms = BestMilliseconds([&] { m.call(picture); });
            std::printf("%-26s %9.1f Mpixel/s %9.1f ms  (%.1fx memcpy)\n", m.name, MegapixelsPerSecond(ms), ms,
                        ms / memcpyMs);
        }
        host.Release(picture);
    }
    CompareWithImageMagick(pixels, memcpyMs);
    return 0;
}
