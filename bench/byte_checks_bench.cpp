// Throughput of qvrutil's whole-string byte work on 64 MiB of random bytes,
// beside memcpy of the same bytes: the XOR of every byte with a key and the
// ModBus CRC. Best of several runs, in MB/s (10^6 bytes a second) of wall time.
//
//   byte_checks_bench [MiB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "byte_checks.h"

namespace {

constexpr int kRuns = 5;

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

}  // namespace

int main(int argc, char** argv) {
    const size_t bytes = size_t(argc > 1 ? std::atoi(argv[1]) : 64) << 20;
    std::vector<uint8_t> in(bytes), out(bytes);
    std::mt19937 random(3);
    for (uint8_t& b : in) b = uint8_t(random());
    std::memset(out.data(), 0, bytes);  // page faults stay out of the figures

    volatile uint16_t sink = 0;
    const double memcpySeconds = BestSeconds([&] { std::memcpy(out.data(), in.data(), bytes); });
    const double xorSeconds = BestSeconds([&] { bytechecks::XorBytes(in.data(), bytes, 0x5A, out.data()); });
    const double crcSeconds = BestSeconds([&] { sink = bytechecks::ModBusCRC(in.data(), bytes); });
    (void)sink;

    auto row = [&](const char* what, double seconds, const char* target) {
        std::printf("%-28s %9.0f MB/s  (%.1fx memcpy's time)%s\n", what, bytes / seconds / 1e6, seconds / memcpySeconds,
                    target);
    };
    std::printf("%zu MiB of random bytes, best of %d\n", bytes >> 20, kRuns);
    row("memcpy", memcpySeconds, "");
    row("XOR with a key", xorSeconds, "   target: 2000 MB/s");
    row("ModBus CRC", crcSeconds, "   target: 1000 MB/s");
    return 0;
}
