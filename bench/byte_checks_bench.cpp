// Throughput of qvrutil's whole-string byte work, beside memcpy of the same
// bytes. Best of several runs, in MB/s (10^6 bytes a second) of wall time.
//
// First the pure cores on MiB of random bytes (64 by default): the XOR of
// every byte with a key and the ModBus CRC. Then the copies between strings
// and memory blocks through the plug-in's registered entry points on the
// development host, on 1 MiB and on MiB: each call makes a new host value of
// that size, which is released again inside the timing, as a program pays
// for both.
//
//   byte_checks_bench [MiB] [path/to/qvrutil.so]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "byte_checks.h"
#include "classes/memoryblocks.h"
#include "classes/strings.h"
#include "core/host.h"
#include "registry/registry.h"
#include "started_plugin.h"

namespace {

constexpr int kRuns = 5;
// Each run of the copies moves at least this many bytes, so that the small
// size is timed over many calls.
constexpr size_t kBytesPerRun = size_t{256} << 20;
constexpr double kCopyTarget = 2.0;  // times memcpy's time

template <class Work>
double BestSeconds(Work work) {
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        work();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    return best;
}

void Row(const char* what, size_t bytes, double seconds, double memcpySeconds, const char* target) {
    std::printf("%-28s %9.0f MB/s  (%.2fx memcpy's time)%s\n", what, bytes / seconds / 1e6, seconds / memcpySeconds,
                target);
}

void PureCores(size_t bytes) {
    std::vector<uint8_t> in(bytes), out(bytes);
    std::mt19937 random(3);
    for (uint8_t& b : in) b = uint8_t(random());
    std::memset(out.data(), 0, bytes);  // page faults stay out of the figures

    volatile uint16_t sink = 0;
    const double memcpySeconds = BestSeconds([&] { std::memcpy(out.data(), in.data(), bytes); });
    const double xorSeconds = BestSeconds([&] { bytechecks::XorBytes(in.data(), bytes, 0x5A, out.data()); });
    const double crcSeconds = BestSeconds([&] { sink = bytechecks::ModBusCRC(in.data(), bytes); });
    (void)sink;

    std::printf("%zu MiB of random bytes, best of %d\n", bytes >> 20, kRuns);
    Row("memcpy", bytes, memcpySeconds, memcpySeconds, "");
    Row("XOR with a key", bytes, xorSeconds, memcpySeconds, "   target: 2000 MB/s");
    Row("ModBus CRC", bytes, crcSeconds, memcpySeconds, "   target: 1000 MB/s");
}

template <class Fn>
Fn Method(const char* name) {
    const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(name, 1);
    if (!method) {
        std::fprintf(stderr, "%s is not registered\n", name);
        std::exit(2);
    }
    return reinterpret_cast<Fn>(method->function);
}

// One copy method on `bytes` bytes: `calls` calls per run, each result released.
template <class Input, class Output>
double CopySeconds(Output* (*method)(Input*), Input* input, size_t calls) {
    tavhost::Host& host = tavhost::Host::Instance();
    return BestSeconds([&] {
               for (size_t i = 0; i < calls; ++i) host.Release(method(input));
           }) /
           calls;
}

void Copies(size_t bytes) {
    using StringToString = TAVIstringStruct* (*)(TAVIstringStruct*);
    using StringToBlock = TAVImemoryBlockStruct* (*)(TAVIstringStruct*);
    using BlockToString = TAVIstringStruct* (*)(TAVImemoryBlockStruct*);
    using BlockToBlock = TAVImemoryBlockStruct* (*)(TAVImemoryBlockStruct*);

    std::string random(bytes, '\0');
    std::mt19937 generator(5);
    for (char& b : random) b = char(generator());
    TAVIstringStruct* string = tavhost::NewString(random, kTAVIEncodingUTF8);
    TAVImemoryBlockStruct* block = tavhost::NewMemoryBlock(random);
    const size_t calls = bytes >= kBytesPerRun ? 1 : kBytesPerRun / bytes;

    std::vector<char> copy(bytes, '\0');
    const double memcpySeconds =
        BestSeconds([&] {
            for (size_t i = 0; i < calls; ++i) std::memcpy(copy.data(), random.data(), bytes);
        }) /
        calls;

    char target[64];
    std::snprintf(target, sizeof target, "   target: within %.0fx memcpy", kCopyTarget);
    std::printf("\n%zu %s through qvrutil on the development host %.2f, best of %d\n",
                bytes >= (1u << 20) ? bytes >> 20 : bytes >> 10, bytes >= (1u << 20) ? "MiB" : "KiB",
                tavhost::Host::Instance().config().version.value_or(0.0), kRuns);
    Row("memcpy", bytes, memcpySeconds, memcpySeconds, "");
    Row("CloneStringQVR", bytes, CopySeconds(Method<StringToString>("CloneStringQVR"), string, calls), memcpySeconds,
        target);
    Row("StringToMemoryBlockQVR", bytes, CopySeconds(Method<StringToBlock>("StringToMemoryBlockQVR"), string, calls),
        memcpySeconds, target);
    Row("MemoryBlockToStringQVR", bytes, CopySeconds(Method<BlockToString>("MemoryBlockToStringQVR"), block, calls),
        memcpySeconds, target);
    Row("CloneMemoryBlockQVR", bytes, CopySeconds(Method<BlockToBlock>("CloneMemoryBlockQVR"), block, calls),
        memcpySeconds, target);
    tavhost::Host::Instance().Release(string);
    tavhost::Host::Instance().Release(block);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t bytes = size_t(argc > 1 ? std::atoi(argv[1]) : 64) << 20;
    const std::string path = argc > 2 ? argv[2] : TAV_PLUGIN_DIR "/qvrutil.so";

    PureCores(bytes);

    // Every result is a fresh allocation of the full size. Served by fresh
    // mappings, each would first fault in its pages, and the figures would
    // time the kernel rather than the copy; this process keeps its heap
    // instead, as a long-running host does.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    tavhost::Host& host = tavhost::Host::Instance();
    auto plugin = tavbench::StartedPlugin(path);
    Copies(size_t{1} << 20);
    Copies(bytes);
    return host.ledger().LiveSince(0).empty() ? 0 : 1;
}
