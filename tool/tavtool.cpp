// tavtool: loads plug-ins into the development host the way the runtime does,
// lists what they register and calls their global methods from a shell.
//
// A call goes exactly the road a program's call takes: the arguments become
// host values of the declared parameter types, the registered function is
// called with the host's calling convention, and what it hands back is read
// through the host. The host's reference ledger then tells whether the
// plug-in kept or dropped a reference it should not have.
#include <ffi.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "classes/exceptions.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "classes/textencodings.h"
#include "core/host.h"
#include "registry/registry.h"

namespace {

using tavhost::Declaration;
using tavhost::Host;
using tavhost::Literal;
using tavhost::LiteralKind;
using tavhost::Parameter;

enum ExitStatus { kDone = 0, kFailed = 1, kBadUsage = 2, kUnbalanced = 3 };

void PrintUsage(std::FILE* to) {
    const std::optional<double> version = tavhost::HostConfig{}.version;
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
                 "          TextEncoding  UTF-8, UTF-16, UTF-32, ASCII, Latin-1, Windows-1252,\n"
                 "                        MacRoman, none, a numeric code, or nil\n"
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
                 version ? *version : 0.0);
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

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// ---------------------------------------------------------------------------
// Text encodings by name, for arguments and for printing results.

struct EncodingName {
    const char* name;
    uint32_t code;
};

// The first name of a code is the one printed.
constexpr EncodingName kEncodingNames[] = {
    {"UTF-8", kTAVIEncodingUTF8},       {"UTF-16", kTAVIEncodingUTF16},
    {"UTF-32", kTAVIEncodingUTF32},     {"ASCII", kTAVIEncodingASCII},
    {"Latin-1", kTAVIEncodingLatin1},   {"ISO-8859-1", kTAVIEncodingLatin1},
    {"Windows-1252", kTAVIEncodingWindows1252}, {"MacRoman", kTAVIEncodingMacRoman},
    {"none", kTAVIEncodingNone},
};

// "utf8", "UTF-8" and "utf_8" all name the same encoding.
std::string EncodingKey(std::string_view name) {
    std::string key;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::optional<uint32_t> EncodingByName(std::string_view name) {
    for (const EncodingName& e : kEncodingNames)
        if (EncodingKey(e.name) == EncodingKey(name)) return e.code;
    return std::nullopt;
}

std::string DescribeEncoding(uint32_t code) {
    for (const EncodingName& e : kEncodingNames)
        if (e.code == code) return std::string(e.name) + " " + Hex(code);
    return Hex(code);
}

// ---------------------------------------------------------------------------
// Declared types and how they cross the call.

enum class Kind { Void, Signed, Unsigned, Real, Boolean, Colour, String, Encoding, Object, Unsupported };

struct Type {
    Kind kind;
    unsigned bits;  // width of a number
    ffi_type* ffi;
};

Type Classify(const std::string& name, bool isArray) {
    if (isArray) return {Kind::Object, 32, &ffi_type_pointer};
    struct Known {
        const char* name;
        Type type;
    };
    static const Known kKnown[] = {
        {"", {Kind::Void, 0, &ffi_type_void}},
        {"integer", {Kind::Signed, 32, &ffi_type_sint32}},     {"int32", {Kind::Signed, 32, &ffi_type_sint32}},
        {"int16", {Kind::Signed, 16, &ffi_type_sint16}},       {"int8", {Kind::Signed, 8, &ffi_type_sint8}},
        {"int64", {Kind::Signed, 64, &ffi_type_sint64}},       {"uinteger", {Kind::Unsigned, 32, &ffi_type_uint32}},
        {"uint32", {Kind::Unsigned, 32, &ffi_type_uint32}},    {"uint16", {Kind::Unsigned, 16, &ffi_type_uint16}},
        {"uint8", {Kind::Unsigned, 8, &ffi_type_uint8}},       {"byte", {Kind::Unsigned, 8, &ffi_type_uint8}},
        {"uint64", {Kind::Unsigned, 64, &ffi_type_uint64}},    {"double", {Kind::Real, 64, &ffi_type_double}},
        {"single", {Kind::Real, 32, &ffi_type_float}},
        // Host booleans are one byte, as a C++ bool.
        {"boolean", {Kind::Boolean, 8, &ffi_type_uint8}},
        {"color", {Kind::Colour, 32, &ffi_type_uint32}},       {"string", {Kind::String, 32, &ffi_type_pointer}},
        {"textencoding", {Kind::Encoding, 32, &ffi_type_pointer}},
        // A scaled 64-bit number and the host's Text handle: the tool has no
        // way to write or read these faithfully, so it does not guess.
        {"currency", {Kind::Unsupported, 64, &ffi_type_sint64}}, {"text", {Kind::Unsupported, 32, &ffi_type_pointer}},
    };
    std::string lower = Lower(name);
    for (const Known& known : kKnown)
        if (lower == known.name) return known.type;
    return {Kind::Object, 32, &ffi_type_pointer};
}

// One argument or result word, whatever its width.
union Slot {
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f32;
    double f64;
    void* pointer;
};

// A whole number as read: a signed decimal value, or a bit pattern from hex,
// octal, binary or colour digits.
struct Whole {
    bool negative = false;
    uint64_t magnitude = 0;
    bool pattern = false;
};

std::optional<Whole> FitWhole(const Whole& w, const Type& type) {
    const uint64_t all = type.bits == 64 ? ~uint64_t{0} : (uint64_t{1} << type.bits) - 1;
    if (w.pattern) return w.magnitude <= all ? std::optional<Whole>(w) : std::nullopt;
    if (type.kind == Kind::Signed) {
        const uint64_t positive = all >> 1;
        if (w.negative ? w.magnitude > positive + 1 : w.magnitude > positive) return std::nullopt;
        return w;
    }
    if (w.negative && w.magnitude != 0) return std::nullopt;
    return w.magnitude <= all ? std::optional<Whole>(w) : std::nullopt;
}

void StoreWhole(Slot& slot, const Whole& w, const Type& type) {
    const uint64_t bits = w.negative ? 0 - w.magnitude : w.magnitude;
    switch (type.bits) {
        case 8: slot.u8 = static_cast<uint8_t>(bits); break;
        case 16: slot.u16 = static_cast<uint16_t>(bits); break;
        case 32: slot.u32 = static_cast<uint32_t>(bits); break;
        default: slot.u64 = bits; break;
    }
}

bool ReadDigits(std::string_view digits, unsigned base, uint64_t& value) {
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (std::isalpha(static_cast<unsigned char>(c))) d = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        else return false;
        if (d >= base) return false;
        if (value > (~uint64_t{0} - d) / base) return false;
        value = value * base + d;
    }
    return true;
}

// "42", "-7", "&hFF", "0xFF", "&o17", "&b101", and "&cRRGGBB" when colours are allowed.
std::optional<Whole> ParseWhole(std::string_view text, bool colour) {
    Whole w;
    std::string lower = Lower(text);
    std::string_view t = lower;
    unsigned base = 10;
    if (t.size() > 2 && (t.substr(0, 2) == "&h" || t.substr(0, 2) == "0x")) base = 16;
    else if (t.size() > 2 && t.substr(0, 2) == "&o") base = 8;
    else if (t.size() > 2 && t.substr(0, 2) == "&b") base = 2;
    else if (colour && t.size() > 2 && t.substr(0, 2) == "&c") {
        if (t.size() != 8 && t.size() != 10) return std::nullopt;
        base = 16;
    }
    if (base != 10) {
        w.pattern = true;
        t.remove_prefix(2);
    } else if (!t.empty() && t[0] == '-') {
        w.negative = true;
        t.remove_prefix(1);
    }
    if (!ReadDigits(t, base, w.magnitude)) return std::nullopt;
    return w;
}

std::optional<double> ParseReal(std::string_view text) {
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path + ": " + std::strerror(errno));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> ParseHexBytes(std::string_view digits) {
    std::string bytes;
    int high = -1;
    for (char c : digits) {
        if (c == ' ' || c == ':') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high << 4 | v);
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return bytes;
}

// The host values made for a call; each holds the one reference the tool owns.
class CallValues {
public:
    CallValues() = default;
    CallValues(const CallValues&) = delete;
    CallValues& operator=(const CallValues&) = delete;
    ~CallValues() { ReleaseAll(); }

    TAVIstringStruct* String(std::string_view bytes, uint32_t encoding) {
        strings_.push_back(tavhost::NewString(bytes, encoding));
        return strings_.back();
    }
    TAVIobjectStruct* Encoding(uint32_t code) {
        objects_.push_back(tavhost::NewTextEncoding(code));
        return objects_.back();
    }
    void ReleaseAll() {
        for (TAVIstringStruct* s : strings_) Host::Instance().Release(s);
        for (TAVIobjectStruct* o : objects_) Host::Instance().Release(o);
        strings_.clear();
        objects_.clear();
    }

private:
    std::vector<TAVIstringStruct*> strings_;
    std::vector<TAVIobjectStruct*> objects_;
};

std::string Describe(const Parameter& p) { return "parameter " + p.name + " as " + p.type + (p.isArray ? "()" : ""); }

// A command-line argument as a value of the parameter's type.
Slot ConvertArgument(const Parameter& p, const Type& type, const std::string& text, CallValues& values) {
    Slot slot{};
    auto bad = [&](const char* expected) -> Slot { Fail("\"" + text + "\" for " + Describe(p) + ": expected " + expected); };
    switch (type.kind) {
        case Kind::Signed:
        case Kind::Unsigned:
        case Kind::Colour: {
            auto whole = ParseWhole(text, type.kind == Kind::Colour);
            if (whole) whole = FitWhole(*whole, type);
            if (!whole) return bad(type.kind == Kind::Colour ? "&cRRGGBB or an integer" : "an integer within its range");
            StoreWhole(slot, *whole, type);
            return slot;
        }
        case Kind::Real: {
            auto real = ParseReal(text);
            if (!real) return bad("a number");
            if (type.bits == 32) slot.f32 = static_cast<float>(*real);
            else slot.f64 = *real;
            return slot;
        }
        case Kind::Boolean:
            if (Lower(text) != "true" && Lower(text) != "false") return bad("true or false");
            slot.u8 = Lower(text) == "true";
            return slot;
        case Kind::String: {
            std::string_view t = text;
            if (t == "nil") return slot;  // no string at all, as a program passes one
            if (t.substr(0, 4) == "hex:") {
                auto bytes = ParseHexBytes(t.substr(4));
                if (!bytes) return bad("pairs of hex digits after hex:");
                slot.pointer = values.String(*bytes, kTAVIEncodingNone);
            } else if (t.substr(0, 5) == "file:") {
                slot.pointer = values.String(ReadFile(text.substr(5)), kTAVIEncodingNone);
            } else {
                if (t.substr(0, 5) == "text:") t.remove_prefix(5);
                slot.pointer = values.String(t, kTAVIEncodingUTF8);
            }
            return slot;
        }
        case Kind::Encoding: {
            if (Lower(text) == "nil") return slot;
            std::optional<uint32_t> code = EncodingByName(text);
            if (!code) {
                Type word{Kind::Unsigned, 32, nullptr};
                auto whole = ParseWhole(text, false);
                if (whole) whole = FitWhole(*whole, word);
                if (whole) code = static_cast<uint32_t>(whole->magnitude);
            }
            if (!code) return bad("an encoding name, a numeric code or nil");
            slot.pointer = values.Encoding(*code);
            return slot;
        }
        case Kind::Object:
            if (Lower(text) != "nil") return bad("nil (the tool makes no objects of this class)");
            return slot;
        case Kind::Void:
        case Kind::Unsupported: break;
    }
    Fail("the tool cannot pass " + Describe(p));
}

// The declared default of a parameter the command line left out.
Slot ConvertDefault(const Parameter& p, const Type& type, CallValues& values) {
    Slot slot{};
    // An optional parameter without a default is passed empty: zero, false or nil.
    if (!p.defaultValue) return slot;
    const Literal& d = *p.defaultValue;
    auto bad = [&]() -> Slot { Fail("cannot supply the default " + d.spelling + " of " + Describe(p) + "; pass it"); };
    if (d.kind == LiteralKind::Nil) {
        if (type.kind == Kind::String || type.kind == Kind::Encoding || type.kind == Kind::Object) return slot;
        return bad();
    }
    switch (type.kind) {
        case Kind::Signed:
        case Kind::Unsigned:
        case Kind::Colour: {
            std::optional<Whole> whole;
            if (d.kind == LiteralKind::Integer) {
                uint64_t bits = static_cast<uint64_t>(d.integerValue);
                whole = d.integerValue < 0 ? Whole{true, 0 - bits, false} : Whole{false, bits, false};
            } else if (d.kind == LiteralKind::Hex || d.kind == LiteralKind::Octal || d.kind == LiteralKind::Binary ||
                       d.kind == LiteralKind::Colour) {
                whole = Whole{false, static_cast<uint64_t>(d.integerValue), true};
            }
            if (whole) whole = FitWhole(*whole, type);
            if (!whole) return bad();
            StoreWhole(slot, *whole, type);
            return slot;
        }
        case Kind::Real: {
            double value;
            if (d.kind == LiteralKind::Decimal) value = d.decimalValue;
            else if (d.kind == LiteralKind::Integer) value = static_cast<double>(d.integerValue);
            else return bad();
            if (type.bits == 32) slot.f32 = static_cast<float>(value);
            else slot.f64 = value;
            return slot;
        }
        case Kind::Boolean:
            if (d.kind != LiteralKind::Boolean) return bad();
            slot.u8 = d.integerValue != 0;
            return slot;
        case Kind::String:
            if (d.kind != LiteralKind::String) return bad();
            slot.pointer = values.String(d.stringValue, kTAVIEncodingUTF8);
            return slot;
        default: return bad();
    }
}

// ---------------------------------------------------------------------------
// Results.

std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') (out += '\\') += static_cast<char>(c);
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out + "\"";
}

template <class Number>
std::string Shortest(Number value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Prints the result and releases it when it is a host value.
void PrintResult(const Type& type, const Slot& result) {
    Host& host = Host::Instance();
    switch (type.kind) {
        case Kind::Void: return;
        case Kind::Signed:
            switch (type.bits) {
                case 8: std::printf("%d\n", result.i8); return;
                case 16: std::printf("%d\n", result.i16); return;
                case 32: std::printf("%ld\n", static_cast<long>(result.i32)); return;
                default: std::printf("%lld\n", static_cast<long long>(result.i64)); return;
            }
        case Kind::Unsigned:
            switch (type.bits) {
                case 8: std::printf("%u\n", result.u8); return;
                case 16: std::printf("%u\n", result.u16); return;
                case 32: std::printf("%lu\n", static_cast<unsigned long>(result.u32)); return;
                default: std::printf("%llu\n", static_cast<unsigned long long>(result.u64)); return;
            }
        case Kind::Colour:
            std::printf(result.u32 > 0xFFFFFF ? "&c%08lX\n" : "&c%06lX\n", static_cast<unsigned long>(result.u32));
            return;
        case Kind::Real:
            std::printf("%s\n", type.bits == 32 ? Shortest(result.f32).c_str() : Shortest(result.f64).c_str());
            return;
        case Kind::Boolean: std::printf("%s\n", result.u8 ? "true" : "false"); return;
        case Kind::String: {
            auto* string = static_cast<TAVIstringStruct*>(result.pointer);
            if (!string) {
                std::printf("nil\n");
                return;
            }
            std::string bytes = tavhost::Bytes(string);
            std::printf("%s (%zu bytes, encoding %s)\n", Quoted(bytes).c_str(), bytes.size(),
                        DescribeEncoding(tavhost::Encoding(string)).c_str());
            host.Release(string);
            return;
        }
        case Kind::Encoding:
        case Kind::Object: {
            auto* object = static_cast<TAVIobjectStruct*>(result.pointer);
            if (!object) {
                std::printf("nil\n");
                return;
            }
            std::printf("%s\n", tavhost::ClassName(object).c_str());
            host.Release(object);
            return;
        }
        case Kind::Unsupported: return;
    }
}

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
            if (Lower(m.declaration.name) == Lower(methodName)) message += "\n  registered: " + m.text;
        Fail(message);
    }
    const Declaration& declaration = method->declaration;
    if (arguments.size() > declaration.parameters.size())
        Fail(method->text + " takes " + std::to_string(declaration.parameters.size()) + " argument(s)");
    const Type resultType = Classify(declaration.returnType, declaration.returnsArray);
    if (resultType.kind == Kind::Unsupported) Fail("the tool cannot read a result of type " + declaration.returnType);
    if (!method->function) Fail(method->text + " has no function to call");

    const uint64_t mark = host.ledger().Mark();
    const size_t problemsBefore = host.ledger().problems().size();
    std::optional<tavhost::RaisedException> raised;
    {
        CallValues values;
        std::vector<Slot> slots(declaration.parameters.size());
        std::vector<ffi_type*> types;
        std::vector<void*> pointers;
        for (size_t i = 0; i < declaration.parameters.size(); ++i) {
            const Parameter& p = declaration.parameters[i];
            const Type type = Classify(p.type, p.isArray);
            if (p.byRef || p.paramArray) Fail("the tool cannot pass " + Describe(p) + " (ByRef or ParamArray)");
            if (i < arguments.size()) slots[i] = ConvertArgument(p, type, arguments[i], values);
            else if (p.defaultValue || p.optional) slots[i] = ConvertDefault(p, type, values);
            else Fail("missing an argument for " + Describe(p));
            types.push_back(type.ffi);
            pointers.push_back(&slots[i]);
        }

        ffi_cif cif;
        if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), resultType.ffi, types.data()) !=
            FFI_OK)
            Fail("cannot prepare a call to " + method->text);
        // libffi widens results narrower than a word to a whole ffi_arg.
        union {
            Slot slot;
            ffi_arg word;
        } result{};
        ffi_call(&cif, FFI_FN(method->function), &result, pointers.data());

        Slot value = result.slot;
        if (resultType.ffi->size < sizeof(ffi_arg) && resultType.kind != Kind::Void)
            StoreWhole(value, Whole{false, result.word, true}, resultType);

        raised = tavhost::TakeException();
        if (raised) {
            // A program never sees the result of a call that raised, but a
            // host value in it still carries the caller's reference.
            if (value.pointer && resultType.kind == Kind::String)
                host.Release(static_cast<TAVIstringStruct*>(value.pointer));
            else if (value.pointer && (resultType.kind == Kind::Object || resultType.kind == Kind::Encoding))
                host.Release(static_cast<TAVIobjectStruct*>(value.pointer));
        } else {
            PrintResult(resultType, value);
        }
        std::fflush(stdout);
        values.ReleaseAll();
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
            auto version = ParseReal(argv[i]);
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
