// What the host-path fuzz targets share: one development host for the whole
// run, with the plug-in loaded and started through its entry point as the
// runtime does, and the registered member called the way a program's call
// reaches it. After each input every host value the call made must be gone:
// the reference ledger is read, which costs far less than a leak scan.
#ifndef TAVORA_FUZZ_HOST_PATH_H
#define TAVORA_FUZZ_HOST_PATH_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "classes/exceptions.h"
#include "classes/strings.h"
#include "core/host.h"
#include "registry/registry.h"

namespace fuzz {

// The plug-in started on a console host, once; its member `name` taking
// `count` arguments, as a function of type Fn.
template <class Fn>
Fn StartedMember(const char* plugin, const char* name, size_t count) {
    static std::unique_ptr<tavhost::Plugin> loaded;
    if (!loaded) {
        tavhost::HostConfig config;
        config.app = tavhost::AppKind::Console;
        config.consoleGraphics = true;
        tavhost::Host::Instance().Reset(config);
        std::string error;
        loaded = tavhost::Plugin::Load(std::string(TAV_PLUGIN_DIR) + "/" + plugin + ".so", &error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        loaded->Start();
    }
    const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(name, count);
    FUZZ_CHECK(method != nullptr);
    return reinterpret_cast<Fn>(method->function);
}

// Where the ledger stands before an input.
inline uint64_t LedgerMark() { return tavhost::Host::Instance().ledger().Mark(); }

// After the input, with every value it made released: nothing the call made
// may be left, and no reference may have gone wrong.
inline void CheckLedgerSince(uint64_t mark) {
    tavhost::TakeException();
    tavhost::Ledger& ledger = tavhost::Host::Instance().ledger();
    for (const std::string& live : ledger.LiveSince(mark)) std::fprintf(stderr, "left: %s\n", live.c_str());
    for (const std::string& problem : ledger.problems()) std::fprintf(stderr, "problem: %s\n", problem.c_str());
    FUZZ_CHECK(ledger.LiveSince(mark).empty() && ledger.problems().empty());
}

// The host values of one input, released when it goes.
class Values {
public:
    Values() = default;
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    ~Values() {
        for (TAVIstringStruct* s : strings_) tavhost::Host::Instance().Release(s);
        for (TAVIobjectStruct* o : objects_) tavhost::Host::Instance().Release(o);
    }
    TAVIstringStruct* String(std::string_view bytes, uint32_t encoding = kTAVIEncodingNone) {
        return Keep(tavhost::NewString(bytes, encoding));
    }
    TAVIstringStruct* Keep(TAVIstringStruct* s) {
        if (s) strings_.push_back(s);
        return s;
    }
    TAVIobjectStruct* Keep(TAVIobjectStruct* o) {
        if (o) objects_.push_back(o);
        return o;
    }

private:
    std::vector<TAVIstringStruct*> strings_;
    std::vector<TAVIobjectStruct*> objects_;
};

}  // namespace fuzz

#endif
