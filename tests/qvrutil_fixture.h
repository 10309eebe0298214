// A development host with qvrutil started on it; the plug-in's members are
// found as plugin_members.h finds them.
#ifndef TAVORA_TESTS_QVRUTIL_FIXTURE_H
#define TAVORA_TESTS_QVRUTIL_FIXTURE_H

#include <utility>

#include "plugin_members.h"

namespace tavtest {

class UtilTest : public PluginMembersTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartUtil();
    }

    void StartUtil(tavhost::HostConfig config = {}) { StartPlugin("qvrutil", std::move(config)); }
    void StartUtilOn(double version) { StartPluginOn("qvrutil", version); }

    // A method of a class extension by its declaration without the extended
    // class: "NameExtensionQVR as string".
    template <class Fn>
    Fn Extension(const char* className, const char* declaration) {
        return Member<Fn>(className, declaration);
    }
};

}  // namespace tavtest

#endif
