// A development host with one plug-in started on it, and the plug-in's
// members found the way a program reaches them: global methods by their
// registered declaration, shared methods through their class, and methods of
// classes, class extensions included, by the declaration a program calls on
// an instance ("FrontmostQVR(assigns value as Boolean)"). On hosts that take
// extensions as modules the host attaches the module's members to the
// extended class, so one finder serves both forms.
#ifndef TAVORA_TESTS_PLUGIN_MEMBERS_H
#define TAVORA_TESTS_PLUGIN_MEMBERS_H

#include <string>
#include <utility>

#include "classes/application.h"
#include "host_fixture.h"

namespace tavtest {

class PluginMembersTest : public HostTest {
protected:
    // A fresh host of that configuration with a fresh copy of the plug-in.
    void StartPlugin(const std::string& plugin, tavhost::HostConfig config = {}) {
        StartHost(std::move(config));
        Load(plugin);
    }
    void StartPluginOn(const std::string& plugin, double version) {
        tavhost::HostConfig config;
        config.version = version;
        StartPlugin(plugin, std::move(config));
    }

    // A global method by its declaration, as the plug-in registers it.
    template <class Fn>
    Fn Global(const char* declaration) {
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
            if (method.text == declaration) return reinterpret_cast<Fn>(method.function);
        ADD_FAILURE() << declaration << " is not registered";
        return nullptr;
    }

    // A shared method by its declaration; the assigning form names its setter.
    template <class Fn>
    Fn Shared(const char* className, const char* declaration) {
        TAVIfunction function = tavhost::SharedMethod(className, declaration);
        EXPECT_NE(function, nullptr) << className << "." << declaration;
        return reinterpret_cast<Fn>(function);
    }

    // A method of a class or of an extension of it; "Application" is the
    // application class of every kind of host.
    template <class Fn>
    Fn Member(const char* className, const char* declaration) {
        return reinterpret_cast<Fn>(MemberFunction(className, declaration));
    }

    static TAVIfunction MemberFunction(const char* className, const char* declaration) {
        tavhost::HostClass* cls = tavhost::ExtendedClass(className);
        auto parsed = tavhost::ParseMethodDeclaration(declaration);
        TAVIfunction function = nullptr;
        if (cls && std::holds_alternative<tavhost::Declaration>(parsed))
            function = cls->FindMethod(std::get<tavhost::Declaration>(parsed));
        EXPECT_NE(function, nullptr) << className << "." << declaration;
        return function;
    }
};

}  // namespace tavtest

#endif
