// Throughput of the six libTWNetCodecs methods through their registered entry
// points, on 64 MiB of random bytes, beside this machine's memcpy bandwidth.
//
//   netcodecs_bench [--coreutils] [path/to/libTWNetCodecs.so]
//
// Each figure is the best of several runs, in MB/s (10^6 bytes a second) of
// the method's input: raw bytes for the encoders, encoded text for the
// decoders. "user" counts user CPU time only, as `time` reports it for a
// command.
// With --coreutils, GNU base64 is timed on 256 MiB of the same kind of data
// for comparison.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/exceptions.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "classes/textencodings.h"
#include "core/host.h"
#include "registry/registry.h"
#include "started_plugin.h"

namespace {

constexpr size_t kInputBytes = 64u << 20;
constexpr int kRuns = 5;

struct Timing {
    double wallSeconds;
    double userSeconds;
};

double UserSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
}

template <class Work>
Timing Best(Work work) {
    Timing best{1e30, 1e30};
    for (int run = 0; run < kRuns; ++run) {
        double userBefore = UserSeconds(RUSAGE_SELF);
        auto start = std::chrono::steady_clock::now();
        work();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double user = UserSeconds(RUSAGE_SELF) - userBefore;
        if (wall < best.wallSeconds) best.wallSeconds = wall;
        if (user < best.userSeconds) best.userSeconds = user;
    }
    return best;
}

std::string RandomBytes(size_t n) {
    std::string bytes(n, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&bytes[i], &state, 8);
    }
    return bytes;
}

double MBps(size_t bytes, double seconds) { return seconds > 0 ? static_cast<double>(bytes) / seconds / 1e6 : 0; }

void Row(const char* what, size_t bytes, Timing t, const char* target) {
    std::printf("%-24s %10.0f %10.0f   %s\n", what, MBps(bytes, t.wallSeconds), MBps(bytes, t.userSeconds), target);
}

// User time of a shell command, as the shell's `time` would count it.
double CommandUserSeconds(const std::string& command) {
    double before = UserSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) return -1;
    return UserSeconds(RUSAGE_CHILDREN) - before;
}

void CompareWithCoreutils() {
    const size_t bytes = 256u << 20;
    const char* raw = "/tmp/netcodecs-bench.raw";
    const char* text = "/tmp/netcodecs-bench.b64";
    std::string data = RandomBytes(bytes);
    FILE* file = std::fopen(raw, "wb");
    if (!file) return;
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
    double encode = CommandUserSeconds(std::string("base64 -w 76 ") + raw + " > " + text);
    size_t textBytes = bytes / 3 * 4 + bytes / 57 + 16;
    double decode = CommandUserSeconds(std::string("base64 -d ") + text + " > /dev/null");
    std::printf("%-24s %10s %10.0f   (GNU base64 -w 76, 256 MiB)\n", "coreutils encode", "", MBps(bytes, encode));
    std::printf("%-24s %10s %10.0f   (GNU base64 -d, counted in text)\n", "coreutils decode", "", MBps(textBytes, decode));
    std::remove(raw);
    std::remove(text);
}

}  // namespace

int main(int argc, char** argv) {
    bool coreutils = false;
    std::string path = TAV_PLUGIN_DIR "/libTWNetCodecs.so";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--coreutils") == 0) coreutils = true;
        else path = argv[i];
    }

    // Results of tens of megabytes would otherwise come fresh from the kernel
    // on every run, and the benchmark would time page faults, not codecs.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    tavhost::Host& host = tavhost::Host::Instance();
    auto plugin = tavbench::StartedPlugin(path);

    using Encoder = TAVIstringStruct* (*)(TAVIstringStruct*);
    using WrappingEncoder = TAVIstringStruct* (*)(TAVIstringStruct*, int32_t);
    using Decoder = TAVIstringStruct* (*)(TAVIstringStruct*, TAVIobjectStruct*);
    auto function = [&](const char* name, size_t arguments) { return tavhost::Registry::Instance().FindMethod(name, arguments)->function; };
    auto encodeBase64 = reinterpret_cast<WrappingEncoder>(function("EncodeBase64", 2));
    auto decodeBase64 = reinterpret_cast<Decoder>(function("DecodeBase64", 2));
    auto encodeQP = reinterpret_cast<Encoder>(function("EncodeQuotedPrintable", 1));
    auto decodeQP = reinterpret_cast<Decoder>(function("DecodeQuotedPrintable", 2));
    auto encodeURL = reinterpret_cast<Encoder>(function("EncodeURLComponent", 1));
    auto decodeURL = reinterpret_cast<Decoder>(function("DecodeURLComponent", 2));

    std::string random = RandomBytes(kInputBytes);
    TAVIstringStruct* input = tavhost::NewString(random);

    std::vector<char> copy(kInputBytes);
    Timing memcpyTime = Best([&] { std::memcpy(copy.data(), random.data(), kInputBytes); });

    std::printf("64 MiB of random bytes, best of %d runs\n", kRuns);
    std::printf("%-24s %10s %10s   %s\n", "", "MB/s wall", "MB/s user", "target");
    Row("memcpy", kInputBytes, memcpyTime, "");

    // Each encoder is measured, then its output is what its decoder reads.
    struct Pair {
        const char* encodeName;
        const char* decodeName;
        const char* encodeTarget;
        const char* decodeTarget;
        TAVIstringStruct* (*encode)(TAVIstringStruct*);
        Decoder decode;
    };
    static WrappingEncoder wrapping;
    wrapping = encodeBase64;
    const Pair pairs[] = {
        {"EncodeBase64 (wrap 76)", "DecodeBase64", ">= 3x coreutils", ">= 3x coreutils",
         [](TAVIstringStruct* s) { return wrapping(s, 76); }, decodeBase64},
        {"EncodeQuotedPrintable", "DecodeQuotedPrintable", ">= 500", "", encodeQP, decodeQP},
        {"EncodeURLComponent", "DecodeURLComponent", ">= 500", "", encodeURL, decodeURL},
    };
    for (const Pair& pair : pairs) {
        Row(pair.encodeName, kInputBytes, Best([&] { host.Release(pair.encode(input)); }), pair.encodeTarget);
        TAVIstringStruct* encoded = pair.encode(input);
        size_t encodedBytes = tavhost::Bytes(encoded).size();
        Row(pair.decodeName, encodedBytes, Best([&] { host.Release(pair.decode(encoded, nullptr)); }),
            pair.decodeTarget);
        host.Release(encoded);
    }
    host.Release(input);

    if (coreutils) CompareWithCoreutils();
    return host.ledger().LiveSince(0).empty() ? 0 : 1;
}
