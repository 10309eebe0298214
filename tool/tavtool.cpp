// tavtool: loads plug-ins into the development host the way the runtime does,
// lists what they register and calls their global methods from a shell.
//
// A call goes exactly the road a program's call takes (devhost/invoke): the
// arguments become host values of the declared parameter types, the
// registered function is called with the host's calling convention, and what
// it hands back is read through the host. The host's reference ledger then
// tells whether the plug-in kept or dropped a reference it should not have.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/encodings.h"
#include "core/host.h"
#include "invoke/arguments.h"
#include "invoke/invoke.h"
#include "language/names.h"
#include "registry/registry.h"
#include "results.h"

namespace {

using tavhost::Host;
using tavtool::PrintResult;

enum ExitStatus { kDone = 0, kFailed = 1, kBadUsage = 2, kUnbalanced = 3 };

// `items` joined by ", ", to go on after text that ends at column `indent`:
// wrapped before column 80, with every further line indented to `indent`.
std::string WrappedList(const std::vector<std::string>& items, size_t indent) {
    std::string text, line;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        if (!line.empty() && indent + line.size() + 1 + item.size() >= 80) {
            text += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += item;
    }
    return text + line;
}

void PrintUsage(std::FILE* to) {
    const std::optional<double> version = tavhost::HostConfig{}.version;
    std::vector<std::string> encodings;
    for (size_t i = 0; i < tavhost::kEncodingCount; ++i) encodings.push_back(tavhost::kEncodings[i].shownName);
    encodings.push_back("a numeric code");
    encodings.push_back("or nil");
    const size_t column = 24;  // where the descriptions of the argument forms start
    std::fprintf(to,
                 "usage: tavtool [options] list PLUGIN.so...\n"
                 "       tavtool [options] call PLUGIN.so METHOD [ARG...]\n"
                 "\n"
                 "  list  load the plug-ins in order, start them and list what they registered,\n"
                 "        as the host sees it\n"
                 "  call  call a registered global method and print its result; METHOD is a name\n"
                 "        (EncodeBase64) or a full declaration. Each ARG is read as its parameter's\n"
                 "        type; missing trailing ARGs take the declared defaults:\n"
                 "          String        the argument's bytes (UTF-8), hex:DIGITS or file:PATH for\n"
                 "                        raw bytes (no encoding), nil for no string, text:BYTES\n"
                 "                        for bytes that would otherwise look like a prefix or nil\n"
                 "          integers      42, -7, &hFF, 0xFF   (Int64 and UInt64 take 64 bits)\n"
                 "          Double/Single 1.5, -2e3\n"
                 "          Boolean       true, false\n"
                 "          Color         &cRRGGBB or an integer\n"
                 "          TextEncoding  %s\n"
                 "          other objects nil\n"
                 "\n"
                 "options:\n"
                 "  --host-version V   the version the host reports (default %.2f)\n"
                 "  --no-host-version  the host does not report its version\n"
                 "  --console, --web   the kind of host application (default desktop)\n"
                 "  --hide SERVICE     the host answers null for SERVICE (repeatable)\n"
                 "\n"
                 "exit status: 0 done; 1 the call raised an exception or a registration was\n"
                 "refused; 2 bad usage, unloadable plug-in, unknown method or bad argument;\n"
                 "3 host references leaked or released too often\n",
                 WrappedList(encodings, column).c_str(), version ? *version : 0.0);
}

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "tavtool: %s\n", problem);
    PrintUsage(stderr);
    return kBadUsage;
}

// Thrown for anything that stops the tool before or instead of a call; its
// text goes to standard error and the tool exits with its status.
struct Failure {
    int status;
    std::string message;
};

[[noreturn]] void Fail(std::string message, int status = kBadUsage) { throw Failure{status, std::move(message)}; }

// ---------------------------------------------------------------------------
// Loading.

struct Options {
    tavhost::HostConfig config;
    std::vector<std::string> operands;
};

// Libraries stay loaded until the tool exits: registered records point into them.
std::vector<std::unique_ptr<tavhost::Plugin>> gLoaded;

// Loads and starts one plug-in; false (with a message) when it cannot be loaded.
bool LoadPlugin(const std::string& path) {
    std::string error;
    std::unique_ptr<tavhost::Plugin> plugin = tavhost::Plugin::Load(path, &error);
    if (!plugin) {
        std::fprintf(stderr, "tavtool: cannot load %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    plugin->Start();
    gLoaded.push_back(std::move(plugin));
    return true;
}

void PrintRegistrationErrors() {
    for (const std::string& error : tavhost::Registry::Instance().registrationErrors())
        std::fprintf(stderr, "registration error: %s\n", error.c_str());
}

// Reports what the ledger recorded; true when it is balanced.
bool CheckLedger(uint64_t mark, size_t problemsBefore) {
    tavhost::Ledger& ledger = Host::Instance().ledger();
    bool balanced = true;
    for (const std::string& live : ledger.LiveSince(mark)) {
        std::fprintf(stderr, "tavtool: warning: still referenced after the call: %s\n", live.c_str());
        balanced = false;
    }
    const auto& problems = ledger.problems();
    for (size_t i = problemsBefore; i < problems.size(); ++i) {
        std::fprintf(stderr, "tavtool: warning: %s\n", problems[i].c_str());
        balanced = false;
    }
    return balanced;
}

int List(const Options& options) {
    if (options.operands.size() < 2) return Usage("list needs at least one plug-in");
    Host& host = Host::Instance();
    host.Reset(options.config);
    bool loaded = true;
    for (size_t i = 1; i < options.operands.size(); ++i) loaded = LoadPlugin(options.operands[i]) && loaded;

    std::vector<std::string> listed;
    for (const auto& plugin : gLoaded) {
        if (std::find(listed.begin(), listed.end(), plugin->name()) != listed.end()) continue;
        listed.push_back(plugin->name());
        std::string listing = tavhost::Registry::Instance().Listing(plugin->name());
        if (listing.empty()) listing = "plugin " + plugin->name() + " registered nothing\n";
        std::fputs(listing.c_str(), stdout);
    }
    std::fflush(stdout);
    PrintRegistrationErrors();
    // A plug-in may keep what it made at start for its whole life, so a
    // listing holds against it only what the ledger could not match: releases
    // of values already gone and handles the host never made.
    bool balanced = true;
    for (const std::string& problem : host.ledger().problems()) {
        std::fprintf(stderr, "tavtool: warning: %s\n", problem.c_str());
        balanced = false;
    }
    if (!loaded) return kBadUsage;
    if (!balanced) return kUnbalanced;
    return tavhost::Registry::Instance().registrationErrors().empty() ? kDone : kFailed;
}

int Call(const Options& options) {
    if (options.operands.size() < 3) return Usage("call needs a plug-in and a method");
    const std::string& path = options.operands[1];
    const std::string& methodName = options.operands[2];
    const std::vector<std::string> arguments(options.operands.begin() + 3, options.operands.end());

    Host& host = Host::Instance();
    host.Reset(options.config);
    if (!LoadPlugin(path)) return kBadUsage;
    PrintRegistrationErrors();

    const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(methodName, arguments.size());
    if (!method) {
        std::string message = "no registered global method " + methodName + " takes " +
                              std::to_string(arguments.size()) + " argument(s)";
        for (const tavhost::CallableMethod& m : tavhost::Registry::Instance().methods())
            if (tavhost::EqualsNoCase(m.declaration.name, methodName)) message += "\n  registered: " + m.text;
        Fail(message);
    }

    const uint64_t mark = host.ledger().Mark();
    const size_t problemsBefore = host.ledger().problems().size();
    std::optional<tavhost::RaisedException> raised;
    {
        // The result drops its reference when the invocation goes, before the ledger is read.
        tavhost::Invocation invocation = tavhost::Invoke(*method, arguments);
        if (!invocation.called()) Fail(invocation.refusal);
        if (!invocation.raised) PrintResult(invocation.result);
        std::fflush(stdout);
        raised = std::move(invocation.raised);
    }

    if (raised)
        std::fprintf(stderr, "exception %s: %s (error %ld)\n", raised->className.c_str(), raised->message.c_str(),
                     static_cast<long>(raised->errorNumber));
    if (!CheckLedger(mark, problemsBefore)) return kUnbalanced;
    return raised ? kFailed : kDone;
}

int Run(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.substr(0, 2) != "--") break;
        if (arg == "--help") {
            PrintUsage(stdout);
            return kDone;
        } else if (arg == "--host-version") {
            if (++i == argc) return Usage("--host-version needs a version");
            auto version = tavhost::RealFromText(argv[i]);
            if (!version) return Usage("--host-version needs a number such as 2013.04");
            options.config.version = *version;
        } else if (arg == "--no-host-version") {
            options.config.version = std::nullopt;
        } else if (arg == "--console") {
            options.config.app = tavhost::AppKind::Console;
        } else if (arg == "--web") {
            options.config.app = tavhost::AppKind::Web;
        } else if (arg == "--hide") {
            if (++i == argc) return Usage("--hide needs a service name");
            options.config.hiddenServices.insert(argv[i]);
        } else {
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
    }
    options.operands.assign(argv + i, argv + argc);
    if (options.operands.empty()) return Usage(nullptr);
    if (options.operands[0] == "list") return List(options);
    if (options.operands[0] == "call") return Call(options);
    return Usage(("unknown command " + options.operands[0]).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavtool: %s\n", failure.message.c_str());
        return failure.status;
    }
}
