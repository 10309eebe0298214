// A fresh development host for every test, with the reference ledger checked
// at the end: whatever a test or a plug-in call created must be released, and
// nothing may be released more often than it was referenced.
#ifndef TAVORA_TESTS_HOST_FIXTURE_H
#define TAVORA_TESTS_HOST_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "classes/exceptions.h"
#include "classes/folderitems.h"
#include "classes/globals.h"
#include "classes/memoryblocks.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "classes/text.h"
#include "classes/textencodings.h"
#include "core/host.h"
#include "graphics/pictures.h"
#include "registry/registry.h"

namespace tavtest {

inline std::string PluginPath(const std::string& name) { return std::string(TAV_PLUGIN_DIR) + "/" + name + ".so"; }

inline const std::vector<std::string>& BrandedPlugins() {
    static const std::vector<std::string> names = {"qvrpicture", "qvrscreenshot", "qvrtext", "qvrutil", "qvrprocess"};
    return names;
}

inline const std::vector<std::string>& AllPlugins() {
    static const std::vector<std::string> names = {"qvrpicture", "qvrscreenshot", "qvrtext",      "qvrutil",
                                                   "qvrprocess", "libTWFacetKit", "libTWNetCodecs"};
    return names;
}

// A parameterised case's name, from the words that say what it shows.
inline std::string CaseName(std::string what) {
    for (char& c : what)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return what;
}

class HostTest : public ::testing::Test {
protected:
    // A host service as a plug-in resolves it; a missing one fails the test.
    template <class Fn>
    static Fn Service(const char* name) {
        TAVIfunction found = tavhost::Host::Resolve(name);
        EXPECT_NE(found, nullptr) << name;
        return reinterpret_cast<Fn>(found);
    }
    void SetUp() override {
        StartHost({});
        // A host keeps the problems it found across a restart until they are
        // read; those of an earlier test are not this test's.
        host().ledger().ClearProblems();
    }

    void TearDown() override {
        EXPECT_THAT(host().ledger().LiveSince(mark_), ::testing::IsEmpty()) << "host values leaked";
        EXPECT_THAT(host().ledger().problems(), ::testing::IsEmpty()) << "bad references";
        EXPECT_THAT(tavhost::PicturesStillLocked(), ::testing::IsEmpty()) << "picture descriptions left locked";
        host().ledger().ClearProblems();
    }

    // Starts over with another host configuration; problems found so far stay.
    void StartHost(tavhost::HostConfig config) {
        host().Reset(std::move(config));
        mark_ = host().ledger().Mark();
    }

    // Starts over with a host that lacks some services or global methods.
    void StartHostWithout(std::set<std::string> services, std::set<std::string> globalMethods = {}) {
        tavhost::HostConfig config;
        config.hiddenServices = std::move(services);
        config.hiddenGlobalMethods = std::move(globalMethods);
        StartHost(std::move(config));
    }

    static tavhost::Host& host() { return tavhost::Host::Instance(); }

    // A private copy of the plug-in, started as the runtime starts it.
    tavhost::Plugin& Load(const std::string& name, bool start = true) { return LoadPath(PluginPath(name), start); }

    tavhost::Plugin& LoadPath(const std::string& path, bool start = true,
                              tavhost::Plugin::Scope scope = tavhost::Plugin::Scope::Local) {
        std::string error;
        auto plugin = tavhost::Plugin::Load(path, &error, scope);
        EXPECT_TRUE(plugin) << error;
        if (!plugin) throw std::runtime_error(error);
        if (start) plugin->Start();
        plugins_.push_back(std::move(plugin));
        return *plugins_.back();
    }

    // A registered global method as a typed function pointer.
    template <class Fn>
    Fn Method(const std::string& name, size_t argumentCount) {
        const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(name, argumentCount);
        EXPECT_NE(method, nullptr) << name << " is not registered";
        return method ? reinterpret_cast<Fn>(method->function) : nullptr;
    }

    // A host string the test owns until Released.
    TAVIstringStruct* String(std::string_view bytes, uint32_t encoding = kTAVIEncodingUTF8) {
        return tavhost::NewString(bytes, encoding);
    }

private:
    uint64_t mark_ = 0;
    std::vector<std::unique_ptr<tavhost::Plugin>> plugins_;
};

}  // namespace tavtest

#endif
