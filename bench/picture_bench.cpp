// Speed of qvrpicture's methods through their registered entry points on a
// 4000 x 3000 picture of the development host, beside this machine's memcpy
// of the same bytes and, with --imagemagick, ImageMagick's own rotation on
// one thread.
//
//   picture_bench [--imagemagick] [--host cairo|alpha|pixmap|gd] [path/to/qvrpicture.so]
//
// Each figure is the best of several runs, in milliseconds of wall time,
// including what the host does for the call (making the pictures the method
// asks for). Pixmap hosts need DISPLAY.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/host.h"
#include "graphics/pictures.h"
#include "registry/registry.h"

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

// Seconds a shell command takes; negative when it fails.
double SecondsOf(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    if (std::system((command + " 2>/dev/null").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ImageMagick's rotation by 30 degrees on one thread: the run with the
// rotation less the same run without it, so that reading the pixels is not
// counted. Best of three of each.
void CompareWithImageMagick(const std::vector<uint32_t>& pixels) {
    char folder[] = "/tmp/picbench.XXXXXX";
    if (!mkdtemp(folder)) return;
    const std::string raw = std::string(folder) + "/in.rgba";
    FILE* file = std::fopen(raw.c_str(), "wb");
    if (!file) return;
    std::fwrite(pixels.data(), 4, pixels.size(), file);
    std::fclose(file);
    const std::string in = "convert -limit thread 1 -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                           " -depth 8 rgba:" + raw;
    double plain = 1e30, rotated = 1e30;
    for (int run = 0; run < 3; ++run) {
        plain = std::min(plain, SecondsOf(in + " null:"));
        rotated = std::min(rotated, SecondsOf(in + " -background white -rotate 30 null:"));
        if (plain < 0 || rotated < 0) {
            std::printf("%-26s %10s   (convert did not run)\n", "ImageMagick rotate 30", "-");
            return;
        }
    }
    std::printf("%-26s %10.1f   (convert -limit thread 1 -rotate 30, reading excluded)\n", "ImageMagick rotate 30",
                (rotated - plain) * 1e3);
    std::remove(raw.c_str());
    rmdir(folder);
}

}  // namespace

int main(int argc, char** argv) {
    bool imageMagick = false;
    std::string hostKind = "cairo";
    std::string path = std::string(TAV_PLUGIN_DIR) + "/qvrpicture.so";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--imagemagick") == 0)
            imageMagick = true;
        else if (std::strcmp(argv[i], "--host") == 0 && i + 1 < argc)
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
    std::string error;
    auto plugin = tavhost::Plugin::Load(path, &error);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    plugin->Start();
    auto function = [&](const char* declaration) {
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
            if (method.text.rfind(declaration, 0) == 0) return method.function;
        std::fprintf(stderr, "%s is not registered\n", declaration);
        std::exit(1);
    };

    std::mt19937 random(7);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (uint32_t& p : pixels) p = random() | (hostKind == "alpha" ? 0 : 0xFF000000);
    TAVIpictureStruct* picture = tavhost::NewHostPicture(kWidth, kHeight, hostKind == "alpha");
    tavhost::Pixels in(kWidth, kHeight);
    in.argb = pixels;
    if (!picture || !tavhost::WritePicturePixels(picture, in)) {
        std::fprintf(stderr, "no %s picture of %dx%d\n", hostKind.c_str(), kWidth, kHeight);
        return 1;
    }

    std::vector<uint32_t> copy(pixels.size());
    double memcpyMs = BestMilliseconds([&] { std::memcpy(copy.data(), pixels.data(), pixels.size() * 4); });
    std::printf("qvrpicture on a %dx%d %s picture, best of %d, milliseconds\n", kWidth, kHeight, hostKind.c_str(),
                kRuns);
    std::printf("%-26s %10.1f\n", "memcpy of the same bytes", memcpyMs);
    // What the host spends on the picture a method hands back, whatever the
    // method does to fill it.
    double newPictureMs = BestMilliseconds([&] { host.Release(tavhost::NewHostPicture(kHeight, kWidth, hostKind == "alpha")); });
    std::printf("%-26s %10.1f\n", "the host's new picture", newPictureMs);

    using PictureFn = TAVIpictureStruct* (*)(TAVIpictureStruct*);
    using RotateFn = TAVIpictureStruct* (*)(TAVIpictureStruct*, double, uint32_t);
    using InPlaceFn = bool (*)(TAVIpictureStruct*);
    const struct {
        const char* name;
        const char* declaration;
    } newPictures[] = {{"Rotate90QVR", "Rotate90QVR("},   {"Rotate180QVR", "Rotate180QVR("},
                       {"Rotate270QVR", "Rotate270QVR("}, {"MirrorQVR", "MirrorQVR("},
                       {"VMirrorQVR", "VMirrorQVR("},     {"HMirrorQVR", "HMirrorQVR("}};
    for (const auto& m : newPictures) {
        auto call = reinterpret_cast<PictureFn>(function(m.declaration));
        double ms = BestMilliseconds([&] { host.Release(call(picture)); });
        std::printf("%-26s %10.1f   (%.1fx memcpy)\n", m.name, ms, ms / memcpyMs);
    }
    const char* inPlace[] = {"MirrorPictureQVR(", "VMirrorPictureQVR(", "HMirrorPictureQVR("};
    for (const char* declaration : inPlace) {
        auto call = reinterpret_cast<InPlaceFn>(function(declaration));
        double ms = BestMilliseconds([&] { call(picture); });
        std::printf("%-26s %10.1f   (%.1fx memcpy)\n", std::string(declaration).substr(0, std::strlen(declaration) - 1).c_str(),
                    ms, ms / memcpyMs);
    }
    auto rotate = reinterpret_cast<RotateFn>(function("RotateQVR("));
    for (double angle : {30.0, 10.0, 100.0}) {
        double ms = BestMilliseconds([&] { host.Release(rotate(picture, angle, 0xFFFFFFFF)); });
        std::printf("RotateQVR(%-5g)           %10.1f\n", angle, ms);
    }
    host.Release(picture);
    if (imageMagick) CompareWithImageMagick(pixels);
    return 0;
}
