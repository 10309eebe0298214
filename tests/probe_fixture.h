// Tests of the framework run inside the test plug-in, loaded and started by
// the development host like any plug-in; its exported functions are the
// framework operations under test.
#ifndef TAVORA_TESTS_PROBE_FIXTURE_H
#define TAVORA_TESTS_PROBE_FIXTURE_H

#include "host_fixture.h"

namespace tavtest {

// A case name for a host version: 2013.04 gives "host_2013_04".
inline std::string VersionName(double version) {
    std::string text = std::to_string(version);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return "host_" + CaseName(text);
}

// UTF-16 units in native order as the bytes of a host string.
inline std::string U16(std::initializer_list<uint16_t> units) {
    return std::string(reinterpret_cast<const char*>(units.begin()), units.size() * 2);
}

class ProbeTest : public HostTest {
protected:
    // Starts a fresh copy of the test plug-in on a host of this configuration.
    tavhost::Plugin& StartProbe(tavhost::HostConfig config = {}) {
        StartHost(std::move(config));
        std::string error;
        auto plugin = tavhost::Plugin::Load(TAV_PROBE_PATH, &error);
        if (!plugin) throw std::runtime_error(error);
        plugin->Start();
        probes_.push_back(std::move(plugin));
        return *probes_.back();
    }

    tavhost::Plugin& StartProbe(double hostVersion) {
        tavhost::HostConfig config;
        config.version = hostVersion;
        return StartProbe(std::move(config));
    }

    // An exported function of the last probe started.
    template <class Fn>
    Fn Probe(const char* name) {
        void* symbol = probes_.empty() ? nullptr : probes_.back()->Symbol(name);
        if (!symbol) throw std::runtime_error(std::string(name) + " is not exported by the test plug-in");
        return reinterpret_cast<Fn>(symbol);
    }

private:
    std::vector<std::unique_ptr<tavhost::Plugin>> probes_;
};

}  // namespace tavtest

#endif
