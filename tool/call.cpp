// tavtool call: a registered global method, or a method of a host class on
// its instance, called exactly the road a program's call takes
// (devhost/invoke): the arguments become host values of the declared
// parameter types, the registered function is called with the host's calling
// convention, and what it hands back is read through the host. The host's
// reference ledger then tells whether the plug-in kept or dropped a
// reference it should not have.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "classes/application.h"
#include "classes/arrays.h"
#include "classes/objects.h"
#include "core/host.h"
#include "graphics/pictures.h"
#include "graphics/png.h"
#include "invoke/arguments.h"
#include "invoke/invoke.h"
#include "language/names.h"
#include "registry/registry.h"
#include "results.h"
#include "tool.h"

namespace tavtool {
namespace {

using tavhost::Host;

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

}  // namespace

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
}  // namespace tavtool
