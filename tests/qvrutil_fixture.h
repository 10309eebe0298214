// A development host with qvrutil started on it, and the plug-in's members
// found the way a program reaches them: global methods by declaration, shared
// methods through their class, extension methods through the extended class
// or the module the framework made of the extension.
#ifndef TAVORA_TESTS_QVRUTIL_FIXTURE_H
#define TAVORA_TESTS_QVRUTIL_FIXTURE_H

#include <string>

#include "host_fixture.h"
#include "language/names.h"

namespace tavtest {

class UtilTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartUtil();
    }

    // A fresh host of that configuration with a fresh copy of qvrutil.
    void StartUtil(tavhost::HostConfig config = {}) {
        StartHost(std::move(config));
        Load("qvrutil");
    }
    void StartUtilOn(double version) {
        tavhost::HostConfig config;
        config.version = version;
        StartUtil(std::move(config));
    }

    // A global method by its declaration, as the plug-in registers it.
    template <class Fn>
    Fn Global(const char* declaration) {
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
            if (method.text == declaration) return reinterpret_cast<Fn>(method.function);
        ADD_FAILURE() << declaration << " is not registered";
        return nullptr;
    }

    // A shared method of a plug-in class by its declaration.
    template <class Fn>
    Fn Shared(const char* className, const char* declaration) {
        TAVIfunction function = tavhost::SharedMethod(className, declaration);
        EXPECT_NE(function, nullptr) << className << "." << declaration;
        return reinterpret_cast<Fn>(function);
    }

    // A method of a class extension by its declaration without the extended
    // class: "NameExtensionQVR as string". Hosts that take extensions as
    // modules list it with the class as its first parameter.
    template <class Fn>
    Fn Extension(const char* className, const char* declaration) {
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods()) {
            if (method.module.empty() || !tavhost::EqualsNoCase(std::string_view(method.module).substr(0, std::string_view(className).size()), className))
                continue;
            if (tavhost::EqualsNoCase(method.declaration.name, NameOf(declaration))) return reinterpret_cast<Fn>(method.function);
        }
        tavhost::HostClass* cls = tavhost::FindClass(className);
        TAVIfunction function = nullptr;
        if (cls) {
            for (const auto& [declared, found] : cls->MethodsNamed(NameOf(declaration))) {
                (void)declared;
                function = found;
            }
        }
        EXPECT_NE(function, nullptr) << className << "." << declaration;
        return reinterpret_cast<Fn>(function);
    }

private:
    static std::string NameOf(const char* declaration) {
        std::string name(declaration);
        size_t end = name.find_first_of(" (");
        return end == std::string::npos ? name : name.substr(0, end);
    }
};

}  // namespace tavtest

#endif
