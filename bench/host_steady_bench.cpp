// A long run of plug-in calls through one development host, as a fuzzer or a
// benchmark drives it: the six libTWNetCodecs methods on random inputs of up
// to 2.5 KB, with the reference ledger checked after every call. Prints the
// call rate and the resident memory for each window of calls; both should
// stay flat however long the host lives.
//
//   host_steady_bench [calls] [path/to/libTWNetCodecs.so]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "classes/strings.h"
#include "classes/textencodings.h"
#include "core/host.h"
#include "registry/registry.h"
#include "resident_memory.h"
#include "started_plugin.h"

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    const std::string path = argc > 2 ? argv[2] : std::string(TAV_PLUGIN_DIR) + "/libTWNetCodecs.so";
    constexpr long kWindow = 2000;

    tavhost::Host& host = tavhost::Host::Instance();
    host.Reset();
    auto plugin = tavbench::StartedPlugin(path);
    auto& registry = tavhost::Registry::Instance();
    using Encode = TAVIstringStruct* (*)(TAVIstringStruct*, int32_t);
    using Decode = TAVIstringStruct* (*)(TAVIstringStruct*, TAVIobjectStruct*);
    auto encode = reinterpret_cast<Encode>(registry.FindMethod("EncodeBase64", 2)->function);
    auto decode = reinterpret_cast<Decode>(registry.FindMethod("DecodeBase64", 2)->function);
    auto encodeQP = reinterpret_cast<TAVIstringStruct* (*)(TAVIstringStruct*)>(
        registry.FindMethod("EncodeQuotedPrintable", 1)->function);
    auto encodeURL = reinterpret_cast<TAVIstringStruct* (*)(TAVIstringStruct*)>(
        registry.FindMethod("EncodeURLComponent", 1)->function);
    TAVIobjectStruct* utf8 = tavhost::NewTextEncoding(kTAVIEncodingUTF8);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 2560);
    std::printf("%10s %12s %12s\n", "calls", "calls/s", "RSS (KB)");
    auto windowStart = std::chrono::steady_clock::now();
    const uint64_t mark = host.ledger().Mark();
    bool balanced = true;
    for (long i = 1; i <= calls; ++i) {
        std::string input(static_cast<size_t>(length(random)), '\0');
        for (char& c : input) c = static_cast<char>(byte(random));
        TAVIstringStruct* source = tavhost::NewString(input);
        TAVIstringStruct* encoded = encode(source, 76);
        TAVIstringStruct* decoded = decode(encoded, utf8);
        TAVIstringStruct* qp = encodeQP(source);
        TAVIstringStruct* url = encodeURL(source);
        for (TAVIstringStruct* s : {source, encoded, decoded, qp, url})
            if (s) host.Release(s);
        // As a fuzzer does: every call must leave the ledger balanced.
        if (!host.ledger().LiveSince(mark).empty() || !host.ledger().problems().empty()) balanced = false;
        if (i % kWindow == 0) {
            double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - windowStart).count();
            std::printf("%10ld %12.0f %12ld\n", i, kWindow / seconds, tavbench::ResidentKilobytes());
            std::fflush(stdout);
            windowStart = std::chrono::steady_clock::now();
        }
    }
    host.Release(utf8);
    if (!balanced) {
        std::fprintf(stderr, "host_steady_bench: the ledger was not balanced after every call\n");
        return 1;
    }
    return 0;
}
