// tavtool call: a registered global method, or a method of a host class on
// its instance, called exactly the road a program's call takes
// (devhost/invoke): the arguments become host values of the declared
// parameter types, the registered function is called with the host's calling
// convention, and what it hands back is read through the host. The host's
// reference ledger then tells whether the plug-in kept or dropped a
// reference it should not have.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/application.h"
#include "classes/arrays.h"
#include "classes/memoryblocks.h"
#include "classes/objects.h"
#include "classes/strings.h"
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
// class with its instance; or a property of a class, read or (with
// `assigned`) written and read back.
struct Target {
    TAVIfunction function = nullptr;
    tavhost::Declaration declaration;
    bool onInstance = false;
    const tavhost::PropertySpec* property = nullptr;
    std::optional<std::string> assigned;
    // A method a program assigns to, called with `assigned` before the
    // method above (its reading form, if any) is.
    TAVIfunction setter = nullptr;
    tavhost::Declaration setterDeclaration;
};

Target MethodTarget(TAVIfunction function, const tavhost::Declaration& declaration, bool onInstance) {
    Target target;
    target.function = function;
    target.declaration = declaration;
    target.onInstance = onInstance;
    return target;
}

Target PropertyTarget(const tavhost::PropertySpec* property, bool onInstance, std::optional<std::string> assigned) {
    Target target;
    target.property = property;
    target.onInstance = onInstance;
    target.assigned = std::move(assigned);
    return target;
}

// Whether a bare name fits `argumentCount` arguments, byref parameters
// left out included.
bool Fits(const tavhost::Declaration& declaration, size_t argumentCount) {
    return tavhost::FitArguments(declaration, argumentCount) != tavhost::ArgumentFit::None;
}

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
        bool fits = exact ? tavhost::SameSignature(*declaration, *wanted) : Fits(*declaration, argumentCount);
        if (fits) return MethodTarget(function, *declaration, onInstance);
    }
    Fail("the class " + cls.name() + " has no " + (onInstance ? "method " : "shared method ") + member + " taking " +
         std::to_string(argumentCount) + " argument(s)" + (onInstance ? " besides its instance" : "") + registered);
}

// A program reaches its application object without naming it.
bool IsApplicationClass(const tavhost::HostClass& cls) { return &cls == tavhost::ApplicationClass(); }

bool IsIdentifier(std::string_view text) {
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// "; it has the properties Count, Name" for a message about a member the class lacks.
std::string PropertiesOf(const tavhost::HostClass& cls) {
    std::vector<std::string> names;
    for (const tavhost::PropertySpec* p : cls.AllProperties()) names.push_back(p->name);
    if (names.empty()) return "; it has no properties";
    std::string text = "; it has the properties ";
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    return text;
}

// "EnvironmentQVR.Count" read, or "ProbeCounterQVR.Level=5" written: a shared
// property with no instance, or an instance property with the instance as the
// one argument (none for the application class).
Target ClassProperty(const tavhost::HostClass& cls, const std::string& name, std::optional<std::string> assigned,
                     size_t argumentCount) {
    const std::string shown = cls.name() + "." + name;
    if (const tavhost::PropertySpec* shared = cls.FindSharedProperty(name)) {
        if (argumentCount != 0) Fail(shown + " is a shared property: it takes no instance or other argument");
        return PropertyTarget(shared, false, std::move(assigned));
    }
    const tavhost::PropertySpec* property = cls.FindProperty(name);
    if (!property) Fail("the class " + cls.name() + " has no property " + name + PropertiesOf(cls));
    const size_t wanted = IsApplicationClass(cls) ? 0 : 1;
    if (argumentCount != wanted)
        Fail(shown + (wanted ? " is a property of an instance, given as the one argument" : " takes no argument"));
    return PropertyTarget(property, true, std::move(assigned));
}

// "Application.FrontmostQVR=true": a method a program assigns to as to a
// property, its form with one assigns parameter, and then its form without
// arguments read back; shared methods before those of an instance.
std::optional<Target> AssigningMethod(const tavhost::HostClass& cls, const std::string& name, std::string value,
                                      size_t argumentCount) {
    for (const bool shared : {true, false}) {
        Target target;
        for (const auto& [declaration, function] : shared ? cls.SharedMethodsNamed(name) : cls.MethodsNamed(name)) {
            std::vector<const tavhost::Parameter*> taken;
            for (const tavhost::Parameter& p : declaration->parameters)
                if (!p.extends) taken.push_back(&p);
            if (!target.setter && taken.size() == 1 && taken[0]->assigns) {
                target.setter = function;
                target.setterDeclaration = *declaration;
            } else if (!target.function && taken.empty() && !declaration->returnType.empty()) {
                target.function = function;
                target.declaration = *declaration;
            }
        }
        if (!target.setter) continue;
        target.onInstance = !shared;
        target.assigned = std::move(value);
        const size_t wanted = target.onInstance && !IsApplicationClass(cls) ? 1 : 0;
        if (argumentCount != wanted)
            Fail(cls.name() + "." + name + (wanted ? " is assigned on an instance, given as the one argument"
                                                   : " takes no instance or other argument"));
        return target;
    }
    return std::nullopt;
}

// "StdinQVR.ReadInteger" or "Picture.RotateQVR": a shared method of the class
// when it has one of that name, called with no instance; otherwise a method
// of the class on the instance given as the first of the `argumentCount`,
// or on the application object for the application class. A class without
// a method of that name may have a property of it; NAME=VALUE always writes one.
Target ClassMethod(const tavhost::HostClass& cls, const std::string& member, size_t argumentCount) {
    const size_t equals = member.find('=');
    if (equals != std::string::npos && IsIdentifier(std::string_view(member).substr(0, equals))) {
        const std::string name = member.substr(0, equals);
        if (!cls.FindSharedProperty(name) && !cls.FindProperty(name))
            if (std::optional<Target> assigning = AssigningMethod(cls, name, member.substr(equals + 1), argumentCount))
                return *assigning;
        return ClassProperty(cls, name, member.substr(equals + 1), argumentCount);
    }
    auto parsed = tavhost::ParseMethodDeclaration(member);
    const tavhost::Declaration* wanted = std::get_if<tavhost::Declaration>(&parsed);
    const std::string name = wanted ? wanted->name : member;
    const MethodsOfName shared = cls.SharedMethodsNamed(name);
    if (!shared.empty()) return PickMethod(cls, member, shared, argumentCount, false);
    const MethodsOfName methods = cls.MethodsNamed(name);
    if (methods.empty() && IsIdentifier(member) && (cls.FindSharedProperty(member) || cls.FindProperty(member)))
        return ClassProperty(cls, member, std::nullopt, argumentCount);
    if (methods.empty())
        Fail("the class " + cls.name() + " has no method " + name + ", shared or on an instance, nor a property" +
             PropertiesOf(cls));
    if (IsApplicationClass(cls)) return PickMethod(cls, member, methods, argumentCount, true);
    if (argumentCount == 0) Fail(cls.name() + "." + member + " is called on an instance, given as the first argument");
    return PickMethod(cls, member, methods, argumentCount - 1, true);
}

// A registered global method: the one a full declaration names, or the first
// of the name whose parameters take `argumentCount` arguments, byref ones
// left out or not.
const tavhost::CallableMethod* FindGlobalMethod(const std::string& methodName, size_t argumentCount) {
    auto parsed = tavhost::ParseMethodDeclaration(methodName);
    const tavhost::Declaration* wanted = std::get_if<tavhost::Declaration>(&parsed);
    if (wanted && (wanted->hasParameterList || !wanted->returnType.empty()))
        return tavhost::Registry::Instance().FindMethod(methodName, argumentCount);
    for (const tavhost::CallableMethod& m : tavhost::Registry::Instance().methods())
        if (tavhost::EqualsNoCase(m.declaration.name, methodName) && Fits(m.declaration, argumentCount)) return &m;
    return nullptr;
}

Target GlobalMethod(const std::string& methodName, size_t argumentCount) {
    const tavhost::CallableMethod* method = FindGlobalMethod(methodName, argumentCount);
    if (!method) {
        std::string message = "no registered global method " + methodName + " takes " +
                              std::to_string(argumentCount) + " argument(s)";
        for (const tavhost::CallableMethod& m : tavhost::Registry::Instance().methods())
            if (tavhost::EqualsNoCase(m.declaration.name, methodName)) message += "\n  registered: " + m.text;
        Fail(message);
    }
    return MethodTarget(method->function, method->declaration, false);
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
        std::string text = DescribeValue(item.result.type(), item.result.slot());
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "  ");
        std::printf("%s(%d) = %s\n", target.declaration.name.c_str(), static_cast<int>(i), text.c_str());
    }
    return kDone;
}

// Writes `bytes` to standard output ("-") or a file; the exit status the
// writing calls for. The bytes go from where the host keeps them, in one pass.
int WriteBytes(std::string_view bytes, const std::string& path) {
    const bool toStandardOutput = path == "-";
    std::fflush(stdout);
    const int fd = toStandardOutput ? STDOUT_FILENO : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) written = false;
        else done += static_cast<size_t>(put);
    }
    if (!written) std::fprintf(stderr, "tavtool: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    if (!toStandardOutput && fd >= 0 && close(fd) != 0 && written) {
        std::fprintf(stderr, "tavtool: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        written = false;
    }
    return written ? kDone : kBadUsage;
}

// Writes a picture and its mask; the exit status the writing calls for.
int WritePicture(TAVIobjectStruct* object, const std::string& path, const char* what) {
    if (!object || !tavhost::IsPicture(object)) {
        std::fprintf(stderr, "tavtool: %s is %s, nothing written to %s\n", what, object ? "not a picture" : "nil",
                     path.c_str());
        return kFailed;
    }
    std::string error;
    if (path == "-") {
        // Standard output takes one file: the picture, without its mask.
        tavhost::Pixels pixels;
        std::fflush(stdout);
        if (!tavhost::ReadPicturePixels(object, pixels) ||
            !tavhost::WritePng("/dev/stdout", pixels, tavhost::PictureHasAlpha(object), error)) {
            std::fprintf(stderr, "tavtool: %s\n", error.empty() ? "the picture cannot be read" : error.c_str());
            return kBadUsage;
        }
        if (tavhost::PictureMask(object))
            std::fprintf(stderr, "tavtool: %s has a mask, not written to standard output\n", what);
        return kDone;
    }
    if (!tavhost::WritePicturePng(object, path, error)) {
        std::fprintf(stderr, "tavtool: %s\n", error.c_str());
        return kBadUsage;
    }
    return kDone;
}

// --out: a picture as PNG, a string or memory block as its bytes.
int WriteResult(const tavhost::Result& result, const std::string& path) {
    // A nil string is the empty one to a program.
    if (result.type().category == tavhost::TypeCategory::String) {
        const tavhost::HostString* live = tavhost::LiveString(result.string(), "tavtool");
        return WriteBytes(live ? live->view() : std::string_view(), path);
    }
    TAVIobjectStruct* object = result.object();
    if (object && tavhost::ClassName(object) == tavhost::kMemoryBlockClassName)
        return WriteBytes(tavhost::MemoryBlockView(object), path);
    if (result.type().category != tavhost::TypeCategory::Object || (object && !tavhost::IsPicture(object))) {
        std::fprintf(stderr, "tavtool: the result is not a picture, string or memory block, nothing written to %s\n",
                     path.c_str());
        return kFailed;
    }
    return WritePicture(object, path, "the result");
}

// A property read, or written and then read back.
tavhost::Invocation AccessProperty(const tavhost::HostClass& cls, const Target& target, TAVIobjectStruct* instance) {
    const std::string shown = cls.name() + "." + target.property->name;
    if (target.assigned) {
        tavhost::Invocation set =
            tavhost::WritePropertyOf(*target.property, instance, !target.onInstance, *target.assigned);
        if (!set.called()) Fail("cannot set " + shown + ": " + set.refusal);
        if (set.raised) return set;
    }
    tavhost::Invocation read = tavhost::ReadPropertyOf(*target.property, instance, !target.onInstance);
    if (!read.called()) {
        // A write-only property written is done; it has nothing to show.
        if (target.assigned) return tavhost::Invocation{};
        Fail("cannot read " + shown + ": " + read.refusal);
    }
    return read;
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
        auto call = [&](TAVIfunction function, const tavhost::Declaration& declaration,
                        const std::vector<std::string>& given) {
            return target->onInstance ? tavhost::InvokeOn(instance, function, declaration, given)
                                      : tavhost::Invoke(function, declaration, given);
        };
        tavhost::Invocation invocation;
        if (target->property) {
            invocation = AccessProperty(*cls, *target, instance);
        } else if (target->setter) {
            invocation = call(target->setter, target->setterDeclaration, {*target->assigned});
            if (!invocation.called()) Fail("cannot set " + cls->name() + "." + target->setterDeclaration.name + ": " +
                                           invocation.refusal);
            if (!invocation.raised && target->function) invocation = call(target->function, target->declaration, {});
        } else {
            invocation = call(target->function, target->declaration, arguments);
        }
        std::fflush(stdout);
        if (!invocation.called()) Fail(invocation.refusal);
        if (options.time)
            std::fprintf(stderr, "time: wall %.3f s, user %.3f s\n", invocation.wallSeconds,
                         invocation.userSeconds);
        // With --out -, standard output carries the result's bytes and nothing else.
        const bool bytesOut = options.out == "-";
        if (!invocation.raised && options.out.empty()) PrintResult(invocation.result);
        else if (!invocation.raised && !bytesOut) PrintResult(invocation.result, stdout, false);
        // A program sees its variables after a call that raised as well.
        PrintByRef(invocation.byRef, bytesOut ? stderr : stdout);
        if (!invocation.raised && !options.items.empty()) writing = PrintItems(invocation.result.object(), options.items);
        std::fflush(stdout);
        if (!invocation.raised && !options.out.empty()) writing = WriteResult(invocation.result, options.out);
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
