// A program the tests start with a command line of their choosing. It loads
// qvrprocess into the development host, as the runtime loads it, and writes
// what "ArgumentsQVR as String()" answers on its application object to
// standard output: each element's bytes followed by a zero byte.
//
// Exit status: 0 written; 3 the answer was nil; 4 the call leaked or
// over-released host values; 5 the plug-in or its member was not found.
#include <cstdio>
#include <memory>
#include <string>

#include "classes/application.h"
#include "classes/arrays.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"

int main() {
    tavhost::Host& host = tavhost::Host::Instance();
    host.Reset();
    std::string error;
    std::unique_ptr<tavhost::Plugin> plugin = tavhost::Plugin::Load(TAV_PLUGIN_DIR "/qvrprocess.so", &error);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 5;
    }
    plugin->Start();
    auto declaration = tavhost::ParseMethodDeclaration("ArgumentsQVR as String()");
    auto arguments = reinterpret_cast<TAVIarrayStruct* (*)(TAVIobjectStruct*)>(
        tavhost::ApplicationClass()->FindMethod(std::get<tavhost::Declaration>(declaration)));
    if (!arguments) return 5;

    const uint64_t mark = host.ledger().Mark();
    TAVIarrayStruct* array = arguments(tavhost::TheApplication());
    if (!array) return 3;
    for (int32_t i = 0; i <= tavhost::ArrayUBoundOf(array); ++i) {
        auto* element = *static_cast<TAVIstringStruct**>(tavhost::ArrayElementAddress(array, i));
        const std::string bytes = tavhost::Bytes(element);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fputc('\0', stdout);
    }
    host.Release(array);
    for (const std::string& live : host.ledger().LiveSince(mark)) std::fprintf(stderr, "leaked: %s\n", live.c_str());
    for (const std::string& problem : host.ledger().problems()) std::fprintf(stderr, "%s\n", problem.c_str());
    return host.ledger().LiveSince(mark).empty() && host.ledger().problems().empty() ? 0 : 4;
}
