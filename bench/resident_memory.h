// The resident memory of this process, which the long-run benchmarks watch.
#ifndef TAVORA_BENCH_RESIDENT_MEMORY_H
#define TAVORA_BENCH_RESIDENT_MEMORY_H

#include <cstdlib>
#include <fstream>
#include <string>

namespace tavbench {

// VmRSS in kilobytes; -1 when /proc cannot tell.
inline long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

}  // namespace tavbench

#endif
