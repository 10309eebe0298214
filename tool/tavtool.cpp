// tavtool: loads plug-ins into the development host the way the runtime does,
// lists what they register and calls their global methods, and the methods
// of host classes (class extensions included), from a shell; and draws a
// plug-in's control as the host's window shows it.
//
// A call goes exactly the road a program's call takes (devhost/invoke): the
// arguments become host values of the declared parameter types, the
// registered function is called with the host's calling convention, and what
// it hands back is read through the host. The host's reference ledger then
// tells whether the plug-in kept or dropped a reference it should not have.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/application.h"
#include "classes/arrays.h"
#include "classes/encodings.h"
#include "classes/objects.h"
#include "controls/controls.h"
#include "core/host.h"
#include "graphics/pictures.h"
#include "graphics/png.h"
#include "invoke/arguments.h"
#include "invoke/invoke.h"
#include "language/names.h"
#include "registry/registry.h"
#include "child_run.h"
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
                 "       tavtool [options] call PLUGIN.so CLASS.METHOD INSTANCE [ARG...]\n"
                 "       tavtool [options] call PLUGIN.so CLASS.SHAREDMETHOD [ARG...]\n"
                 "       tavtool [options] call PLUGIN.so Application.METHOD [ARG...]\n"
                 "       tavtool [options] draw PLUGIN.so CONTROL [PROPERTY=VALUE...] --out PATH.png\n"
                 "\n"
                 "  list  load the plug-ins in order, start them and list what they registered,\n"
                 "        as the host sees it\n"
                 "  call  call a registered global method and print its result; METHOD is a name\n"
                 "        (EncodeBase64) or a full declaration. CLASS.METHOD calls a shared method\n"
                 "        of the class with no instance (StdinQVR.ReadInteger; it reads the tool's\n"
                 "        own standard input) or, when the class has no shared method of that\n"
                 "        name, a method of the class, class extensions included\n"
                 "        (Picture.RotateQVR), on the instance given first. Application.METHOD\n"
                 "        calls it on the program's one application object, which is not given\n"
                 "        (Application names the application class of every kind of host). Each\n"
                 "        ARG is read as its parameter's type; missing trailing ARGs take the\n"
                 "        declared defaults (a byref parameter without one starts empty):\n"
                 "          String        the argument's bytes (UTF-8), hex:DIGITS or file:PATH for\n"
                 "                        raw bytes (no encoding), nil for no string, text:BYTES\n"
                 "                        for bytes that would otherwise look like a prefix or nil\n"
                 "          Text          the argument's characters, as for String\n"
                 "          MemoryBlock   a block holding the bytes written as for String, or nil\n"
                 "          integers      42, -7, &hFF, 0xFF   (Int64 and UInt64 take 64 bits)\n"
                 "          Double/Single 1.5, -2e3\n"
                 "          Boolean       true, false\n"
                 "          Color         &cRRGGBB or an integer\n"
                 "          TextEncoding  %s\n"
                 "          Picture       png:PATH (a PNG with alpha makes a picture with an alpha\n"
                 "                        channel), or nil\n"
                 "          FolderItem    path:PATH (which need not exist), or nil\n"
                 "          Variant       array:TYPE:V1,V2,... an array of TYPE (Int32, Int64, UInt8,\n"
                 "                        Double, Boolean, String, ...), each element read as\n"
                 "                        TYPE; array:TYPE: for none; or nil\n"
                 "          Graphics      graphics:WIDTHxHEIGHT, the graphics object of a new\n"
                 "                        picture of that size, or nil\n"
                 "          other objects new (a new object of the class; its constructor runs),\n"
                 "                        or nil\n"
                 "        A picture result prints as its size (picture 30x20), a memory block as\n"
                 "        its size and bytes in hex (memoryblock of 2 bytes: 6869), another object\n"
                 "        as its class and then each property as   NAME = VALUE, an array as its\n"
                 "        element type and then each element as   (INDEX) = VALUE. After the\n"
                 "        result, each byref parameter prints as NAME = VALUE on a line of its own.\n"
                 "  draw  make a control the plug-in registered (BevelButton), set its\n"
                 "        properties in order, each VALUE read as the property's type as an ARG\n"
                 "        is (Caption=Save HasMenu=1 Icon=png:icon.png), and write the control as\n"
                 "        the host's window draws it to PATH.png (DISPLAY must be open)\n"
                 "\n"
                 "options (anywhere before a lone --):\n"
                 "  --host-version V   the version the host reports (default %.2f)\n"
                 "  --no-host-version  the host does not report its version\n"
                 "  --console, --web   the kind of host application (default desktop, which has\n"
                 "                     the display named by DISPLAY open for the plug-in)\n"
                 "  --pixmap           desktop pictures without alpha are GdkPixmaps on the display\n"
                 "  --console-graphics console and web pictures get a graphics object\n"
                 "  --hide SERVICE     the host answers null for SERVICE (repeatable)\n"
                 "  --with PLUGIN.so   load and start that plug-in too, before the one named\n"
                 "                     (repeatable): all of them live in one process\n"
                 "  --fail-alloc N     call: the host runs out of memory during the call, as a\n"
                 "                     runtime does: from the Nth value it makes (string,\n"
                 "                     object, Text, and so blocks, arrays, pictures) on, its\n"
                 "                     services answer nil\n"
                 "  --global           open the plug-ins into the loader's global symbol scope,\n"
                 "                     as some hosts do (default: each in its own local scope)\n"
                 "  --out PATH.png     write a picture result there, its mask beside it as\n"
                 "                     PATH.mask.png\n"
                 "  --out-self PATH.png  write the instance, as the call left it, there\n"
                 "  --size WxH         draw: the control's size (default its declared size)\n"
                 "  --disabled         draw: the control is disabled\n"
                 "  --items METHOD     after a list result, print METHOD(1) to METHOD(Count)\n"
                 "                     of it, each as a result (--items Style)\n"
                 "  --time             print the wall and user time of the call itself to\n"
                 "                     standard error\n"
                 "  --argv LIST        run the command in a child process whose command line is\n"
                 "                     the tool's own argv[0] (as the tool was started) followed\n"
                 "                     by the comma-separated LIST, empty items included (\"a,,b\"\n"
                 "                     is a, an empty argument and b; \"\" is one empty argument;\n"
                 "                     no item can hold a comma), so that a plug-in reading the\n"
                 "                     program's arguments sees them; the child's output and exit\n"
                 "                     status are the tool's (128 + N when signal N ends it)\n"
                 "\n"
                 "exit status: 0 done; 1 the call raised an exception, a registration was\n"
                 "refused or --out got no picture; 2 bad usage, unloadable plug-in, unknown\n"
                 "method, bad argument or unwritable file; 3 host references leaked or released\n"
                 "too often\n",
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
    std::string out;      // where a picture result goes
    std::string outSelf;  // where the instance goes after the call
    std::string items;    // the method that reaches the items of a list result
    bool time = false;
    std::optional<std::pair<int32_t, int32_t>> size;  // of a control drawn
    bool disabled = false;
    tavhost::Plugin::Scope scope = tavhost::Plugin::Scope::Local;
    std::vector<std::string> with;  // plug-ins loaded and started before the one named
    uint64_t failAllocation = 0;    // the call's first host value refused; 0: none
};

// Libraries stay loaded until the tool exits: registered records point into them.
std::vector<std::unique_ptr<tavhost::Plugin>> gLoaded;

// Loads and starts one plug-in; false (with a message) when it cannot be loaded.
bool LoadPlugin(const std::string& path, tavhost::Plugin::Scope scope) {
    std::string error;
    std::unique_ptr<tavhost::Plugin> plugin = tavhost::Plugin::Load(path, &error, scope);
    if (!plugin) {
        std::fprintf(stderr, "tavtool: cannot load %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    plugin->Start();
    gLoaded.push_back(std::move(plugin));
    return true;
}

// The plug-ins of --with, in order, and then the one named; false when any
// cannot be loaded.
bool LoadPlugins(const Options& options, const std::vector<std::string>& named) {
    bool loaded = true;
    for (const std::string& path : options.with) loaded = LoadPlugin(path, options.scope) && loaded;
    for (const std::string& path : named) loaded = LoadPlugin(path, options.scope) && loaded;
    return loaded;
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
    const bool loaded = LoadPlugins(options, {options.operands.begin() + 1, options.operands.end()});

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

// What a call is made on: a registered global method, or a method of a host
// class with its instance.
struct Target {
    TAVIfunction function = nullptr;
    tavhost::Declaration declaration;
    bool onInstance = false;
};

using MethodsOfName = std::vector<std::pair<const tavhost::Declaration*, TAVIfunction>>;

// The member of `candidates` that `member` (a name or a full declaration)
// picks for `argumentCount` arguments besides the instance, if `onInstance`.
Target PickMethod(const tavhost::HostClass& cls, const std::string& member, const MethodsOfName& candidates,
                  size_t argumentCount, bool onInstance) {
    auto parsed = tavhost::ParseMethodDeclaration(member);
    const tavhost::Declaration* wanted = std::get_if<tavhost::Declaration>(&parsed);
    const bool exact = wanted && (wanted->hasParameterList || !wanted->returnType.empty());
    std::string registered;
    for (const auto& [declaration, function] : candidates) {
        registered += "\n  registered: " + cls.name() + "." + tavhost::CanonicalText(*declaration);
        size_t required = 0;
        for (const tavhost::Parameter& p : declaration->parameters)
            if (!p.defaultValue && !p.optional && !p.byRef) ++required;
        bool fits = exact ? tavhost::SameSignature(*declaration, *wanted)
                          : argumentCount >= required && argumentCount <= declaration->parameters.size();
        if (fits) return Target{function, *declaration, onInstance};
    }
    Fail("the class " + cls.name() + " has no " + (onInstance ? "method " : "shared method ") + member + " taking " +
         std::to_string(argumentCount) + " argument(s)" + (onInstance ? " besides its instance" : "") + registered);
}

// A program reaches its application object without naming it.
bool IsApplicationClass(const tavhost::HostClass& cls) { return &cls == tavhost::ApplicationClass(); }

// "StdinQVR.ReadInteger" or "Picture.RotateQVR": a shared method of the class
// when it has one of that name, called with no instance; otherwise a method
// of the class on the instance given as the first of the `argumentCount`,
// or on the application object for the application class.
Target ClassMethod(const tavhost::HostClass& cls, const std::string& member, size_t argumentCount) {
    auto parsed = tavhost::ParseMethodDeclaration(member);
    const tavhost::Declaration* wanted = std::get_if<tavhost::Declaration>(&parsed);
    const std::string name = wanted ? wanted->name : member;
    const MethodsOfName shared = cls.SharedMethodsNamed(name);
    if (!shared.empty()) return PickMethod(cls, member, shared, argumentCount, false);
    const MethodsOfName methods = cls.MethodsNamed(name);
    if (methods.empty()) Fail("the class " + cls.name() + " has no method " + name + ", shared or on an instance");
    if (IsApplicationClass(cls)) return PickMethod(cls, member, methods, argumentCount, true);
    if (argumentCount == 0) Fail(cls.name() + "." + member + " is called on an instance, given as the first argument");
    return PickMethod(cls, member, methods, argumentCount - 1, true);
}

Target GlobalMethod(const std::string& methodName, size_t argumentCount) {
    const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(methodName, argumentCount);
    if (!method) {
        std::string message = "no registered global method " + methodName + " takes " +
                              std::to_string(argumentCount) + " argument(s)";
        for (const tavhost::CallableMethod& m : tavhost::Registry::Instance().methods())
            if (tavhost::EqualsNoCase(m.declaration.name, methodName)) message += "\n  registered: " + m.text;
        Fail(message);
    }
    return Target{method->function, method->declaration, false};
}

// The instance of a class method, from its argument text (png:PATH for a
// picture); the tool holds it until the ledger is read.
TAVIobjectStruct* MakeInstance(const std::string& className, const std::string& text,
                               tavhost::ArgumentValues& values) {
    tavhost::Parameter self;
    self.name = "instance";
    self.type = className;
    try {
        return static_cast<TAVIobjectStruct*>(
            tavhost::ArgumentFromText(self, tavhost::CallTypeOf(className, false), text, values).pointer);
    } catch (const tavhost::ArgumentRefused& refused) {
        Fail(refused.message);
    }
}

// The items of a list result, METHOD(1) to METHOD(Count), each printed as
// "Style(1) = " and then as a result is; the exit status they call for.
int PrintItems(TAVIobjectStruct* list, const std::string& method) {
    const tavhost::HostClass* cls = list ? tavhost::FindClass(tavhost::ClassName(list)) : nullptr;
    int32_t count = 0;
    if (!cls || tavhost::IsArray(list) || !tavhost::services::GetProperty<int32_t>(list, "Count", &count))
        Fail("--items needs a result object with an integer Count property");
    const Target target = ClassMethod(*cls, method, 2);
    for (int32_t i = 1; i <= count; ++i) {
        tavhost::Invocation item = tavhost::InvokeOn(list, target.function, target.declaration, {std::to_string(i)});
        if (!item.called()) Fail(item.refusal);
        if (item.raised) {
            std::fprintf(stderr, "exception %s: %s (error %ld)\n", item.raised->className.c_str(),
                         item.raised->message.c_str(), static_cast<long>(item.raised->errorNumber));
            return kFailed;
        }
        std::string text = tavtool::DescribeValue(item.result.type(), item.result.slot());
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "  ");
        std::printf("%s(%d) = %s\n", target.declaration.name.c_str(), static_cast<int>(i), text.c_str());
    }
    return kDone;
}

// Writes a picture and its mask; the exit status the writing calls for.
int WritePicture(TAVIobjectStruct* object, const std::string& path, const char* what) {
    if (!object || !tavhost::IsPicture(object)) {
        std::fprintf(stderr, "tavtool: %s is %s, nothing written to %s\n", what, object ? "not a picture" : "nil",
                     path.c_str());
        return kFailed;
    }
    std::string error;
    if (!tavhost::WritePicturePng(object, path, error)) {
        std::fprintf(stderr, "tavtool: %s\n", error.c_str());
        return kBadUsage;
    }
    return kDone;
}

int Call(const Options& options) {
    if (options.operands.size() < 3) return Usage("call needs a plug-in and a method");
    const std::string& path = options.operands[1];
    const std::string& methodName = options.operands[2];
    std::vector<std::string> arguments(options.operands.begin() + 3, options.operands.end());

    Host& host = Host::Instance();
    host.Reset(options.config);
    if (!LoadPlugins(options, {path})) return kBadUsage;
    if (options.failAllocation) host.FailAllocationsInNextCall(options.failAllocation);
    PrintRegistrationErrors();

    std::optional<Target> target;
    const tavhost::HostClass* cls = nullptr;
    const size_t dot = methodName.find('.');
    if (dot != std::string::npos && (cls = tavhost::ExtendedClass(methodName.substr(0, dot))))
        target = ClassMethod(*cls, methodName.substr(dot + 1), arguments.size());
    if (!target) target = GlobalMethod(methodName, arguments.size());

    const uint64_t mark = host.ledger().Mark();
    const size_t problemsBefore = host.ledger().problems().size();
    std::optional<tavhost::RaisedException> raised;
    int writing = kDone;
    {
        // The instance and the result drop their references before the ledger is read.
        tavhost::ArgumentValues instanceValue;
        TAVIobjectStruct* instance = nullptr;
        // A shared method has no instance; it is called as a global one is.
        if (target->onInstance && IsApplicationClass(*cls)) {
            instance = tavhost::TheApplication();
        } else if (target->onInstance) {
            instance = MakeInstance(cls->name(), arguments.front(), instanceValue);
            arguments.erase(arguments.begin());
        }
        // A member may write to standard output itself: what the tool printed
        // before goes out first, and what the member wrote goes out before
        // anything the tool reports about the call, on either stream.
        std::fflush(stdout);
        tavhost::Invocation invocation =
            target->onInstance ? tavhost::InvokeOn(instance, target->function, target->declaration, arguments)
                               : tavhost::Invoke(target->function, target->declaration, arguments);
        std::fflush(stdout);
        if (!invocation.called()) Fail(invocation.refusal);
        if (options.time)
            std::fprintf(stderr, "time: wall %.3f s, user %.3f s\n", invocation.wallSeconds,
                         invocation.userSeconds);
        if (!invocation.raised) {
            PrintResult(invocation.result);
            tavtool::PrintByRef(invocation.byRef);
            if (!options.items.empty()) writing = PrintItems(invocation.result.object(), options.items);
        }
        std::fflush(stdout);
        if (!invocation.raised && !options.out.empty())
            writing = WritePicture(invocation.result.object(), options.out, "the result");
        if (!options.outSelf.empty()) {
            int selfWriting = WritePicture(instance, options.outSelf, "the instance");
            if (writing == kDone) writing = selfWriting;
        }
        raised = std::move(invocation.raised);
    }

    if (raised)
        std::fprintf(stderr, "exception %s: %s (error %ld)\n", raised->className.c_str(), raised->message.c_str(),
                     static_cast<long>(raised->errorNumber));
    if (!CheckLedger(mark, problemsBefore)) return kUnbalanced;
    if (writing != kDone) return writing;
    return raised ? kFailed : kDone;
}

// ---------------------------------------------------------------------------
// Drawing a control.

const TAVIcontrol* RegisteredControl(const std::string& name) {
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        if (r.kind != tavhost::RecordKind::Control || !r.accepted) continue;
        const auto* control = static_cast<const TAVIcontrol*>(r.record);
        if (control->name && tavhost::EqualsNoCase(control->name, name)) return control;
    }
    return nullptr;
}

// Sets `assignment` (NAME=VALUE) through the property's own setter, called as
// the host calls it: f(instance, parameter, value), the value read as the
// property's type.
void SetControlProperty(TAVIcontrolInstance* control, const TAVIcontrol& record, const std::string& assignment) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) Fail("draw takes properties as NAME=VALUE, not " + assignment);
    const std::string name = assignment.substr(0, equals);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < record.propertyCount; ++i) {
        const TAVIproperty& p = tavhost::PropertyAt(record.properties, i, record.version);
        names.push_back(p.name ? p.name : "?");
        if (!p.name || !tavhost::EqualsNoCase(p.name, name)) continue;
        if (!p.setter) Fail(name + " of " + record.name + " is read-only");
        auto declaration =
            tavhost::ParseMethodDeclaration(std::string("Set(parameter As Integer, value As ") + p.type + ")");
        if (!std::holds_alternative<tavhost::Declaration>(declaration))
            Fail(name + " has a type the host cannot read: " + p.type);
        tavhost::Invocation set = tavhost::InvokeOn(control, p.setter, std::get<tavhost::Declaration>(declaration),
                                                    {std::to_string(p.parameter), assignment.substr(equals + 1)});
        if (!set.called()) Fail(name + ": " + set.refusal);
        if (set.raised) Fail(name + ": exception " + set.raised->className + ": " + set.raised->message, kFailed);
        return;
    }
    Fail(record.name + std::string(" has no property ") + name +
         (names.empty() ? std::string(" (it has none)") : "; it has " + WrappedList(names, 0)));
}

int Draw(const Options& options) {
    if (options.operands.size() < 3) return Usage("draw needs a plug-in and a control");
    if (options.out.empty()) return Usage("draw needs --out PATH.png");
    Host& host = Host::Instance();
    host.Reset(options.config);
    if (!LoadPlugins(options, {options.operands[1]})) return kBadUsage;
    PrintRegistrationErrors();
    const TAVIcontrol* record = RegisteredControl(options.operands[2]);
    if (!record) Fail("no control " + options.operands[2] + " is registered");
    const auto [width, height] = options.size.value_or(
        std::pair<int32_t, int32_t>{int32_t(record->defaultWidth), int32_t(record->defaultHeight)});

    const uint64_t mark = host.ledger().Mark();
    const size_t problemsBefore = host.ledger().problems().size();
    int status = kDone;
    {
        TAVIcontrolInstance* control = tavhost::NewControl(record->name, {0, 0, int16_t(height), int16_t(width)});
        if (!control) Fail(std::string("the host could not make a ") + record->name);
        try {
            for (size_t i = 3; i < options.operands.size(); ++i)
                SetControlProperty(control, *record, options.operands[i]);
        } catch (...) {
            host.Release(control);
            throw;
        }
        tavhost::SetControlEnabled(control, !options.disabled);
        tavhost::Pixels pixels;
        std::string error;
        if (!tavhost::ClearControlPixels(control) || !tavhost::RedrawControl(control) ||
            !tavhost::ReadControlPixels(control, pixels)) {
            std::fprintf(stderr, "tavtool: the control could not be drawn (is DISPLAY an X server?)\n");
            status = kFailed;
        } else if (!tavhost::WritePng(options.out, pixels, false, error)) {
            std::fprintf(stderr, "tavtool: %s\n", error.c_str());
            status = kBadUsage;
        } else {
            std::printf("%s %dx%d drawn to %s\n", record->name, width, height, options.out.c_str());
        }
        host.Release(control);
    }
    if (!CheckLedger(mark, problemsBefore)) return kUnbalanced;
    return status;
}

// The command with `args` (the arguments after the program's name); `name`
// is the program's name as it was started.
int Run(const std::vector<std::string>& args, const char* name) {
    Options options;
    bool optionsEnded = false;
    std::optional<std::string> childArguments;  // --argv
    std::vector<std::string> forwarded;         // everything but --argv, for the child
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (optionsEnded || arg.substr(0, 2) != "--") {
            options.operands.emplace_back(arg);
            forwarded.emplace_back(arg);
            continue;
        }
        // Takes the option's value, the argument after it.
        auto value = [&](const char* problem) -> const char* {
            if (++i == args.size()) throw Failure{Usage(problem), std::string()};
            return args[i].c_str();
        };
        if (arg == "--argv") {
            childArguments = value("--argv needs a list of arguments");
            continue;
        }
        const size_t optionStart = i;
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            PrintUsage(stdout);
            return kDone;
        } else if (arg == "--host-version") {
            auto version = tavhost::RealFromText(value("--host-version needs a version"));
            if (!version) return Usage("--host-version needs a number such as 2013.04");
            options.config.version = *version;
        } else if (arg == "--no-host-version") {
            options.config.version = std::nullopt;
        } else if (arg == "--console") {
            options.config.app = tavhost::AppKind::Console;
        } else if (arg == "--web") {
            options.config.app = tavhost::AppKind::Web;
        } else if (arg == "--pixmap") {
            options.config.pixmapPictures = true;
        } else if (arg == "--console-graphics") {
            options.config.consoleGraphics = true;
        } else if (arg == "--hide") {
            options.config.hiddenServices.insert(value("--hide needs a service name"));
        } else if (arg == "--out") {
            options.out = value("--out needs a path");
        } else if (arg == "--out-self") {
            options.outSelf = value("--out-self needs a path");
        } else if (arg == "--time") {
            options.time = true;
        } else if (arg == "--size") {
            const std::string size = value("--size needs WIDTHxHEIGHT");
            int width = 0, height = 0;
            char extra = 0;
            if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < 1 || height < 1 ||
                width > 4096 || height > 4096)
                return Usage("--size needs WIDTHxHEIGHT, each from 1 to 4096");
            options.size = std::pair<int32_t, int32_t>{width, height};
        } else if (arg == "--fail-alloc") {
            const std::string nth = value("--fail-alloc needs a number");
            char* end = nullptr;
            options.failAllocation = std::strtoull(nth.c_str(), &end, 10);
            if (nth.empty() || *end || nth[0] == '-' || options.failAllocation < 1)
                return Usage("--fail-alloc needs a whole number from 1 on");
        } else if (arg == "--global") {
            options.scope = tavhost::Plugin::Scope::Global;
        } else if (arg == "--with") {
            options.with.push_back(value("--with needs a plug-in"));
        } else if (arg == "--disabled") {
            options.disabled = true;
        } else if (arg == "--items") {
            options.items = value("--items needs a method name");
        } else {
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
        forwarded.insert(forwarded.end(), args.begin() + optionStart, args.begin() + i + 1);
    }
    if (options.operands.empty()) return Usage(nullptr);
    if (childArguments) {
        std::vector<std::string> commandLine{name};
        for (std::string& item : tavtool::SplitList(*childArguments)) commandLine.push_back(std::move(item));
        std::string error;
        if (std::optional<int> status = tavtool::RunInChild(commandLine, forwarded, error)) return *status;
        Fail(error, kFailed);
    }
    if (options.operands[0] == "list") return List(options);
    if (options.operands[0] == "call") return Call(options);
    if (options.operands[0] == "draw") return Draw(options);
    return Usage(("unknown command " + options.operands[0]).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // A child started for --argv takes the tool's arguments from its parent.
        if (std::optional<std::vector<std::string>> forwarded = tavtool::TakeForwardedArguments())
            return Run(*forwarded, argv[0]);
        return Run(std::vector<std::string>(argv + 1, argv + argc), argc > 0 ? argv[0] : "tavtool");
    } catch (const Failure& failure) {
        std::fflush(stdout);
        if (!failure.message.empty()) std::fprintf(stderr, "tavtool: %s\n", failure.message.c_str());
        return failure.status;
    }
}
