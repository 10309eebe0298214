// Calling registered methods with arguments written as text: what the callee
// receives at each declared width, what comes back, what is refused before
// any call, and which host references are left once the call is over.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "classes/arrays.h"
#include "classes/folderitems.h"
#include "graphics/png.h"
#include "host_fixture.h"
#include "invoke/invoke.h"

namespace {

using tavtest::CaseName;
using tavtest::HostTest;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Fixture for every test below: each starts on a fresh host with the network codec plug-in loaded
// and started, and Live() reports only host values made after that start, so counts such as
// SizeIs(1) see just what the invocation left behind.
class InvokeTest : public HostTest {
protected:
    // Order matters: the base SetUp resets the host and clears old problems, the plug-in is loaded
    // into that host, and only then is the mark taken, so values the plug-in makes while starting
    // stay outside Live().
    void SetUp() override {
        HostTest::SetUp();
        Load("libTWNetCodecs");
        mark_ = host().ledger().Mark();
    }

    // Host values made since the plug-in started that are still referenced.
    std::vector<std::string> Live() const { return host().ledger().LiveSince(mark_); }

    // Turns a declaration's text into a Declaration; a parse error is recorded as a non-fatal
    // failure with its message, and an empty Declaration is returned so the test still runs to its
    // own checks.
    static tavhost::Declaration Parsed(const char* text) {
        auto parsed = tavhost::ParseMethodDeclaration(text);
        if (auto* error = std::get_if<tavhost::DeclarationError>(&parsed)) ADD_FAILURE() << error->message;
        auto* declaration = std::get_if<tavhost::Declaration>(&parsed);
        return declaration ? *declaration : tavhost::Declaration{};
    }

private:
    // This fixture's own ledger position, separate from the private mark the base fixture checks
    // in TearDown.
    uint64_t mark_ = 0;
};

// ---------------------------------------------------------------------------
// libTWNetCodecs through its registered methods.

struct CodecCase {
    // Words describing the case; CaseName turns them into the test name, so "hex pattern sets the
    // line wrap" becomes hex_pattern_sets_the_line_wrap.
    const char* what;
    const char* method;
    // Arguments as text; their count also picks which registered form of the method is looked up.
    std::vector<std::string> arguments;
    // The exact bytes the result string must hold.
    std::string bytes;
    // The encoding the result string must carry; kTAVIEncodingNone means the bytes have none.
    uint32_t encoding;
};

// Runs ReturnsTheStringAndReleasesTheArguments once for each CodecCase below.
class InvokeCodecs : public InvokeTest, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(InvokeCodecs, ReturnsTheStringAndReleasesTheArguments) {
    const CodecCase& c = GetParam();
    // The lookup uses the argument count, so {"abcdef", "&h4"} finds the two-parameter
    // EncodeBase64 and {"abc"} finds the one-parameter form.
    const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(c.method, c.arguments.size());
    ASSERT_NE(method, nullptr);

    // Invoke converts each text argument to its declared type, calls the plug-in, and collects the
    // result together with any refusal or raised exception.
    tavhost::Invocation invocation = tavhost::Invoke(*method, c.arguments);
    // called() is false when Invoke refused before calling; the refusal text then explains why.
    ASSERT_TRUE(invocation.called()) << invocation.refusal;
    EXPECT_FALSE(invocation.raised);
    TAVIstringStruct* result = invocation.result.string();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(tavhost::Bytes(result), c.bytes);
    EXPECT_EQ(tavhost::Encoding(result), c.encoding);
    // The strings and encodings made for the arguments are gone; the result
    // is the caller's one reference.
    EXPECT_THAT(Live(), SizeIs(1));
    // Releasing the caller's one reference on the result must leave no value from this call alive.
    invocation.result.Release();
    EXPECT_THAT(Live(), IsEmpty());
}

// "abc" encodes to "YWJj". Sixty bytes encode to 80 characters, which the declared default splits
// after 76 with CRLF, leaving "YWFh". "&h4" wraps every 4 characters, and a CRLF follows the last
// full line too. "hex:00 FF:fe" yields the bytes 00 FF FE, with spaces and colons between the
// pairs ignored. In "%41%2b+", %41 is A, %2b is a plus sign, and a literal plus stays a plus.
INSTANTIATE_TEST_SUITE_P(
    Codecs, InvokeCodecs,
    ::testing::Values(
        CodecCase{"encoder marks its result ASCII", "EncodeBase64", {"abc"}, "YWJj", kTAVIEncodingASCII},
        CodecCase{"declared default wraps at 76", "EncodeBase64", {std::string(60, 'a')},
                  "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\r\nYWFh",
                  kTAVIEncodingASCII},
        CodecCase{"hex pattern sets the line wrap", "EncodeBase64", {"abcdef", "&h4"}, "YWJj\r\nZGVm\r\n",
                  kTAVIEncodingASCII},
        CodecCase{"hex argument passes raw bytes", "EncodeBase64", {"hex:00 FF:fe"}, "AP/+", kTAVIEncodingASCII},
        CodecCase{"text prefix passes the word nil", "EncodeURLComponent", {"text:nil"}, "nil", kTAVIEncodingASCII},
        CodecCase{"encoding by its shown name", "DecodeBase64", {"AP/+", "Latin-1"}, std::string("\0\xFF\xFE", 3),
                  kTAVIEncodingLatin1},
        CodecCase{"encoding by its internet name", "DecodeURLComponent", {"%41%2b+", "us-ascii"}, "A++",
                  kTAVIEncodingASCII},
        CodecCase{"encoding by numeric code", "DecodeBase64", {"YWJj", "0x8000100"}, "abc", kTAVIEncodingUTF8},
        CodecCase{"nil encoding leaves the bytes without one", "DecodeBase64", {"YWJj", "NIL"}, "abc",
                  kTAVIEncodingNone},
        CodecCase{"declared nil default leaves the bytes without one", "DecodeQuotedPrintable", {"a=3Db"}, "a=b",
                  kTAVIEncodingNone}),
    [](const auto& info) { return CaseName(info.param.what); });

// The bare word nil passes a null string. The result keeps its String type yet is null, and no
// host value is created. FindMethod is dereferenced directly because the one-argument form is
// expected to exist.
TEST_F(InvokeTest, NilStringGivesNilAndMakesNothing) {
    tavhost::Invocation invocation =
        tavhost::Invoke(*tavhost::Registry::Instance().FindMethod("EncodeBase64", 1), {"nil"});
    ASSERT_TRUE(invocation.called()) << invocation.refusal;
    EXPECT_EQ(invocation.result.type().category, tavhost::TypeCategory::String);
    EXPECT_EQ(invocation.result.string(), nullptr);
    EXPECT_THAT(Live(), IsEmpty());
}

// One call that must be refused before the callee runs, with a fragment of the expected refusal
// text.
struct RefusalCase {
    const char* what;
    const char* method;
    // This may differ from the argument count: three arguments against the two-parameter form give
    // "takes 2 argument(s)", and none against the one-parameter form names the missing parameter.
    size_t registeredArguments;  // picks the registered form
    std::vector<std::string> arguments;
    const char* refusal;         // a fragment of the refusal
};

class InvokeRefusals : public InvokeTest, public ::testing::WithParamInterface<RefusalCase> {};

// Runs RefuseBeforeCallingAndLeaveNothing once for each RefusalCase below.
TEST_P(InvokeRefusals, RefuseBeforeCallingAndLeaveNothing) {
    const RefusalCase& c = GetParam();
    const tavhost::CallableMethod* method =
        tavhost::Registry::Instance().FindMethod(c.method, c.registeredArguments);
    ASSERT_NE(method, nullptr);

    // A refusal must leave the invocation uncalled, without an exception, and with a Void result,
    // because no callee ran.
    tavhost::Invocation invocation = tavhost::Invoke(*method, c.arguments);
    EXPECT_FALSE(invocation.called());
    EXPECT_THAT(invocation.refusal, HasSubstr(c.refusal));
    EXPECT_FALSE(invocation.raised);
    EXPECT_EQ(invocation.result.type().category, tavhost::TypeCategory::Void);
    // Arguments converted before the refused one are released too.
    EXPECT_THAT(Live(), IsEmpty());
}

// 2147483648 is one more than the largest 32-bit Integer, 2147483647. A minus sign before an &h
// pattern is not accepted. &h100000000 is 2^32, one past 32 bits. "hex:abc" has three digits, so
// they cannot form pairs. A file: argument is read from disk, and a path that cannot be read
// refuses the call.
INSTANTIATE_TEST_SUITE_P(
    Codecs, InvokeRefusals,
    ::testing::Values(
        RefusalCase{"integer one past its range", "EncodeBase64", 2, {"abc", "2147483648"},
                    "\"2147483648\" for parameter lineWrap as Integer: expected an integer within its range"},
        RefusalCase{"negative pattern is no integer", "EncodeBase64", 2, {"abc", "-&h4"}, "lineWrap"},
        RefusalCase{"word for an integer", "EncodeBase64", 2, {"abc", "wide"}, "lineWrap"},
        RefusalCase{"unknown encoding name", "DecodeBase64", 2, {"YWJj", "EBCDIC"},
                    "expected an encoding name, a numeric code or nil"},
        RefusalCase{"encoding code wider than 32 bits", "DecodeBase64", 2, {"YWJj", "&h100000000"}, "encoding"},
        RefusalCase{"odd number of hex digits", "EncodeBase64", 1, {"hex:abc"}, "pairs of hex digits"},
        RefusalCase{"unreadable file", "EncodeBase64", 1, {"file:/nonexistent/input"},
                    "cannot read /nonexistent/input"},
        RefusalCase{"more arguments than parameters", "EncodeBase64", 2, {"abc", "76", "extra"},
                    "takes 2 argument(s)"},
        RefusalCase{"missing argument without a default", "EncodeBase64", 1, {},
                    "missing an argument for parameter data as String"}),
    [](const auto& info) { return CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// Any function with a declaration: every width crosses in its own place.

int8_t Negate8(int8_t v) { return static_cast<int8_t>(-v); }
// Each helper returns its input unchanged or changed in an obvious way, so a wrong width or
// position in the call shows up as a wrong result.
uint16_t Same16(uint16_t v) { return v; }
int32_t Same32(int32_t v) { return v; }
uint32_t SameColour(uint32_t v) { return v; }
// Add64 takes two 64-bit arguments, so both have to arrive in full.
int64_t Add64(int64_t a, int64_t b) { return a + b; }
uint64_t SameU64(uint64_t v) { return v; }
double Scale(double v, double by) { return v * by; }
float Half(float v) { return v / 2; }
bool Not(bool b) { return !b; }
// For {"-1", "2.5", "-300", "10000000000"}: -1 + 5 - 300 + 10000000000 = 9999999704. This only
// holds if each argument lands in its own slot at its own width.
int64_t Mix(int8_t a, double b, int16_t c, int64_t d) { return a + static_cast<int64_t>(b * 2) + c + d; }

// Stores any function pointer as a TAVIfunction; Invoke calls it through the signature given by
// the parsed declaration, so the declaration must match the function.
template <class Fn>
TAVIfunction AsFunction(Fn f) {
    return reinterpret_cast<TAVIfunction>(f);
}

// A plain function, its declaration and text arguments, with the expected result stored either as
// a whole number or as a real.
struct WidthCase {
    const char* what;
    const char* declaration;
    TAVIfunction function;
    std::vector<std::string> arguments;
    // Booleans are compared here as well, as 0 or 1.
    int64_t whole;  // expected, for every result but a real
    double real;    // expected, for Double and Single
};

class InvokeWidths : public InvokeTest, public ::testing::WithParamInterface<WidthCase> {};

// Invokes the function directly with its parsed declaration and compares the result by category:
// Real results with a floating-point tolerance, all others as an integer.
TEST_P(InvokeWidths, ArgumentsAndResultKeepTheirValue) {
    const WidthCase& c = GetParam();
    tavhost::Invocation invocation = tavhost::Invoke(c.function, Parsed(c.declaration), c.arguments);
    ASSERT_TRUE(invocation.called()) << invocation.refusal;
    if (invocation.result.type().category == tavhost::TypeCategory::Real)
        EXPECT_DOUBLE_EQ(invocation.result.real(), c.real);
    else
        EXPECT_EQ(invocation.result.integer(), c.whole);
}

// Negating -128 in eight bits gives -128 again. &hFFFF is 65535, &o17 is octal 15, and &hFF as a
// default is 255. &c12345678 passes all four bytes, alpha included. -9223372036854775807 + -1
// reaches the lowest Int64. The largest UInt64 has the same bits as int64 -1. 3 × 2.5 = 7.5, -2e3
// / 2 = -1000. Not("TRUE") gives 0, Not(default false) gives 1. Type names are matched in any
// letter case.
INSTANTIATE_TEST_SUITE_P(
    Declared, InvokeWidths,
    ::testing::Values(
        WidthCase{"Int8 result is sign extended", "Negate(v as Int8) as Int8", AsFunction(Negate8), {"5"}, -5, 0},
        WidthCase{"Int8 takes its lowest value", "Negate(v as int8) as INT8", AsFunction(Negate8), {"-128"}, -128, 0},
        WidthCase{"UInt16 takes a full hex pattern", "Same(v as UInt16) as UInt16", AsFunction(Same16), {"&hFFFF"},
                  65535, 0},
        WidthCase{"octal and binary digits", "Same(v as Integer) as Integer", AsFunction(Same32), {"&o17"}, 15, 0},
        WidthCase{"Integer default written in hex", "Same(v as Integer = &hFF) as Integer", AsFunction(Same32), {}, 255,
                  0},
        WidthCase{"optional Integer without default is zero", "Same(optional v as Integer) as Integer",
                  AsFunction(Same32), {}, 0, 0},
        WidthCase{"Color with alpha digits", "Tint(c as Color) as Color", AsFunction(SameColour), {"&c12345678"},
                  0x12345678, 0},
        WidthCase{"Int64 reaches its lowest value", "Add(a as Int64, b as Int64) as Int64", AsFunction(Add64),
                  {"-9223372036854775807", "-1"}, std::numeric_limits<int64_t>::min(), 0},
        WidthCase{"UInt64 keeps the top bit", "Same(v as UInt64) as UInt64", AsFunction(SameU64),
                  {"18446744073709551615"}, -1, 0},
        WidthCase{"Double default from the declaration", "Scale(v as Double, by as Double = 2.5) as Double",
                  AsFunction(Scale), {"3"}, 0, 7.5},
        WidthCase{"Single with an exponent", "Half(v as Single) as Single", AsFunction(Half), {"-2e3"}, 0, -1000},
        WidthCase{"Boolean in any letter case", "Not(b as Boolean) as Boolean", AsFunction(Not), {"TRUE"}, 0, 0},
        WidthCase{"Boolean default", "Not(b as Boolean = false) as Boolean", AsFunction(Not), {}, 1, 0},
        WidthCase{"mixed widths keep their places",
                  "Mix(a as Int8, b as Double, c as Int16, d as Int64) as Int64", AsFunction(Mix),
                  {"-1", "2.5", "-300", "10000000000"}, 9999999704, 0}),
    [](const auto& info) { return CaseName(info.param.what); });

// A declaration that Invoke must refuse, and a fragment of the refusal that names what cannot be
// passed.
struct DeclaredRefusalCase {
    const char* what;
    const char* declaration;
    TAVIfunction function;
    std::vector<std::string> arguments;
    const char* refusal;
};

// Bump, Price and Pick are never called in the refusal cases; they give each declaration a
// function that fits.
void Bump(int32_t* v) { ++*v; }
int64_t Price() { return 0; }
TAVIobjectStruct* Pick(TAVIobjectStruct* o) { return o; }

class InvokeDeclaredRefusals : public InvokeTest, public ::testing::WithParamInterface<DeclaredRefusalCase> {};

// Runs NameWhatCannotCross once for each DeclaredRefusalCase; only the refusal and its text are
// checked.
TEST_P(InvokeDeclaredRefusals, NameWhatCannotCross) {
    const DeclaredRefusalCase& c = GetParam();
    tavhost::Invocation invocation = tavhost::Invoke(c.function, Parsed(c.declaration), c.arguments);
    EXPECT_FALSE(invocation.called());
    EXPECT_THAT(invocation.refusal, HasSubstr(c.refusal));
}

// The cases are a ParamArray parameter, Currency passed ByRef or returned, a FolderItem given as
// plain text, a default of 300 that does not fit Int8 (-128 to 127), and a null function. Each
// must be refused with text that names the parameter, the type or the function.
INSTANTIATE_TEST_SUITE_P(
    Declared, InvokeDeclaredRefusals,
    ::testing::Values(
        DeclaredRefusalCase{"ParamArray parameter", "Bump(paramarray v as Integer)", AsFunction(Bump), {"1"},
                            "cannot pass parameter v as Integer (ParamArray)"},
        DeclaredRefusalCase{"ByRef Currency", "Bump(byref v as Currency)", AsFunction(Bump), {"1"},
                            "cannot pass parameter v as Currency (ByRef)"},
        DeclaredRefusalCase{"Currency result", "Price() as Currency", AsFunction(Price), {},
                            "cannot read a result of type Currency"},
        DeclaredRefusalCase{"object of a class other than TextEncoding", "Pick(o as FolderItem) as FolderItem",
                            AsFunction(Pick), {"folder"}, "\"folder\" for parameter o as FolderItem"},
        DeclaredRefusalCase{"default that does not fit", "Same(v as Int8 = 300) as Int8", AsFunction(Negate8), {},
                            "cannot supply the default 300 of parameter v as Int8"},
        DeclaredRefusalCase{"method without a function", "Same(v as Integer) as Integer", nullptr, {"1"},
                            "has no function to call"}),
    [](const auto& info) { return CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// ByRef parameters: the callee gets the variable's address and leaves its
// value there; a String or object in it is the variable's one reference.

void Halve(double* v) { *v /= 2; }
// Writes the negated value back through the variable's address.
void Flip(bool* b) { *b = !*b; }
// Swaps two variables' values: each reference moves with its value.
int32_t Swap(TAVIstringStruct** a, TAVIstringStruct** b) {
    // Only the pointers are swapped and no reference is taken or dropped, so each variable keeps
    // exactly one reference on whichever string it now holds.
    std::swap(*a, *b);
    // A fixed return value lets the test confirm that a result comes back alongside the ByRef
    // variables.
    return 2;
}
// Gives back the variable's reference on its old value and stores a new one.
void Replace(TAVIstringStruct** s, int32_t n) {
    // The old bytes are read before the unlock below, because that unlock may free the string.
    const std::string old = *s ? tavhost::Bytes(*s) : "nil";
    // The variable owned one reference on its old string; giving it up here keeps the ledger
    // balanced once the new string takes its place.
    if (*s) tavhost::services::UnlockString(*s);
    *s = tavhost::NewString(old + "+" + std::to_string(n), kTAVIEncodingUTF8);
}

// A ByRef call: its declaration, function and arguments, the integer result, and each variable's
// value afterwards.
struct ByRefCase {
    const char* what;
    const char* declaration;
    TAVIfunction function;
    std::vector<std::string> arguments;
    // A declaration without an integer result still has to give 0 here.
    int64_t result;                  // the result when it is an integer, else 0
    // One entry per ByRef parameter, in declaration order, written as Shown does, for example
    // "2.500000" for a Double.
    std::vector<std::string> after;  // each variable, as Shown below
};

// An Integer as its digits, a Double as std::to_string writes it, a Boolean as true or false, a
// String as its bytes or nil.
std::string Shown(const tavhost::Result& value) {
    // Chooses the form by the value's type category; any type not listed, Integer for example, is
    // written as its integer value.
    switch (value.type().category) {
        case tavhost::TypeCategory::Real: return std::to_string(value.real());
        case tavhost::TypeCategory::Boolean: return value.integer() ? "true" : "false";
        case tavhost::TypeCategory::String: return value.string() ? tavhost::Bytes(value.string()) : "nil";
        default: return std::to_string(value.integer());
    }
}

// Runs VariablesHoldWhatTheCalleeLeft once for each ByRefCase below.
class InvokeByRef : public InvokeTest, public ::testing::WithParamInterface<ByRefCase> {};

TEST_P(InvokeByRef, VariablesHoldWhatTheCalleeLeft) {
    const ByRefCase& c = GetParam();
    {
        tavhost::Invocation invocation = tavhost::Invoke(c.function, Parsed(c.declaration), c.arguments);
        ASSERT_TRUE(invocation.called()) << invocation.refusal;
        EXPECT_EQ(invocation.result.integer(), c.result);
        std::vector<std::string> after;
        // invocation.byRef holds each ByRef variable's final value.
        for (const tavhost::ByRefValue& variable : invocation.byRef) after.push_back(Shown(variable.value));
        EXPECT_EQ(after, c.after);
    }
    // The fixture's ledger check: the variables' references went with the
    // invocation, and the callee's releases matched what it was given.
}

// "41" becomes 42, and an omitted Integer variable starts at 0, so Bump leaves 1. 5 halved is
// 2.500000. A nil string passed to Replace becomes "nil+1". Swap called with only "only" leaves a
// as nil and b as "only".
INSTANTIATE_TEST_SUITE_P(
    Declared, InvokeByRef,
    ::testing::Values(
        ByRefCase{"Integer variable is written through", "Bump(byref v as Integer)", AsFunction(Bump), {"41"}, 0,
                  {"42"}},
        ByRefCase{"variable left out starts at zero", "Bump(byref v as Integer)", AsFunction(Bump), {}, 0, {"1"}},
        ByRefCase{"Double variable", "Halve(byref v as Double)", AsFunction(Halve), {"5"}, 0, {"2.500000"}},
        ByRefCase{"Boolean variable", "Flip(byref b as Boolean)", AsFunction(Flip), {"false"}, 0, {"true"}},
        ByRefCase{"strings swapped keep one reference each",
                  "Swap(byref a as String, byref b as String) as Integer", AsFunction(Swap), {"left", "right"}, 2,
                  {"right", "left"}},
        ByRefCase{"string replaced by the callee", "Replace(byref s as String, n as Integer)", AsFunction(Replace),
                  {"abc", "7"}, 0, {"abc+7"}},
        ByRefCase{"nil string replaced by the callee", "Replace(byref s as String, n as Integer)",
                  AsFunction(Replace), {"nil", "1"}, 0, {"nil+1"}},
        ByRefCase{"string variable left out starts nil", "Swap(byref a as String, byref b as String) as Integer",
                  AsFunction(Swap), {"only"}, 2, {"nil", "only"}}),
    [](const auto& info) { return CaseName(info.param.what); });

// The ByRef string "abc" is converted before "wide" fails as an Integer; the refusal must still
// release it and report no variables.
TEST_F(InvokeTest, RefusalAfterAByRefStringLeavesNothing) {
    tavhost::Invocation invocation =
        tavhost::Invoke(AsFunction(Replace), Parsed("Replace(byref s as String, n as Integer)"), {"abc", "wide"});
    EXPECT_FALSE(invocation.called());
    EXPECT_THAT(invocation.refusal, HasSubstr("parameter n as Integer"));
    EXPECT_THAT(invocation.byRef, IsEmpty());
    EXPECT_THAT(Live(), IsEmpty());
}

// ---------------------------------------------------------------------------
// Folder items by path and variants holding arrays: what the callee sees.

// What the last callee below saw of its argument.
std::string gSeen;

// The callee records what it received in gSeen, because a plain function cannot report anything
// else back to the test.
void SeePath(TAVIobjectStruct* item) { gSeen = item ? tavhost::FolderItemPath(item) : "nil"; }

// "Int32:1,-2" from the array's own element type and storage.
void SeeArray(TAVIobjectStruct* v) {
    // A nil Variant reaches the callee as a null pointer.
    if (!v) {
        gSeen = "nil";
        return;
    }
    // The element type is read from the array object itself, not from the argument text.
    const int32_t code = tavhost::ArrayElementCodeOf(v);
    gSeen = std::string(tavhost::ArrayElementName(code)) + ":";
    // The upper bound is inclusive. For the empty-array case the expected text is "Int32:", so its
    // upper bound lies below zero and the loop does not run.
    for (int32_t i = 0; i <= tavhost::ArrayUBoundOf(v); ++i) {
        const void* at = tavhost::ArrayElementAddress(v, i);
        std::string element;
        if (code == tavhost::kElementString) {
            TAVIstringStruct* s = nullptr;
            // memcpy reads the stored pointer's bytes without assuming the element address is
            // aligned for a pointer.
            std::memcpy(&s, at, sizeof s);
            element = s ? tavhost::Bytes(s) : "nil";
        } else if (code == tavhost::kElementText) {
            RuntimeText* t = nullptr;
            std::memcpy(&t, at, sizeof t);
            element = t ? tavhost::TextUTF8(t) : "nil";
        } else if (code == tavhost::kElementDouble) {
            double d = 0;
            std::memcpy(&d, at, sizeof d);
            element = std::to_string(d);
        } else if (code == tavhost::kElementInt32) {
            int32_t whole = 0;
            std::memcpy(&whole, at, sizeof whole);
            element = std::to_string(whole);
        } else {
            // Int64 whole; the narrower ones here are unsigned, zero-extended.
            int64_t whole = 0;
            // Only the element's own bytes are copied into a zeroed int64. On a little-endian host
            // this zero-extends them, so UInt8 255 shows as 255 and Booleans show as 1 or 0.
            std::memcpy(&whole, at, tavhost::ArrayElementSize(code));
            element = std::to_string(whole);
        }
        // Each element after the first is preceded by a comma, so an empty string element shows as
        // nothing between two commas.
        gSeen += (i ? "," : "") + element;
    }
}

// One object argument given as text, with either what the callee should see or the refusal
// fragment.
struct ObjectArgumentCase {
    const char* what;
    const char* declaration;
    TAVIfunction function;
    std::string argument;
    // Whether seen is null decides which branch the test checks.
    const char* seen;     // what the callee saw; null when the call is refused
    const char* refusal;  // a fragment of the refusal
};

class InvokeObjectArguments : public InvokeTest, public ::testing::WithParamInterface<ObjectArgumentCase> {};

// gSeen is cleared first, so an empty value after a refusal shows that the callee never ran.
TEST_P(InvokeObjectArguments, ReachTheCalleeAndGoWithTheCall) {
    const ObjectArgumentCase& c = GetParam();
    gSeen.clear();
    tavhost::Invocation invocation = tavhost::Invoke(c.function, Parsed(c.declaration), {c.argument});
    if (c.seen) {
        ASSERT_TRUE(invocation.called()) << invocation.refusal;
        EXPECT_EQ(gSeen, c.seen);
    } else {
        EXPECT_FALSE(invocation.called());
        EXPECT_THAT(invocation.refusal, HasSubstr(c.refusal));
        EXPECT_EQ(gSeen, "") << "refused before the call";
    }
    // The item, the array and every string element are gone with the call.
    EXPECT_THAT(Live(), IsEmpty());
}

// "path:/tmp/a/b/" arrives as /tmp/a/b without the trailing slash. "Array:uint8:255,&h10" shows as
// UInt8:255,16. "a,,nil" holds "a", an empty string and nil. Int8 refuses 128 at index 1, reported
// as v(1). A missing prefix or a missing element type refuses the call.
INSTANTIATE_TEST_SUITE_P(
    Declared, InvokeObjectArguments,
    ::testing::Values(
        ObjectArgumentCase{"folder item by path", "See(f as FolderItem)", AsFunction(SeePath), "path:/tmp/a/b/",
                           "/tmp/a/b", nullptr},
        ObjectArgumentCase{"nil folder item", "See(f as FolderItem)", AsFunction(SeePath), "nil", "nil", nullptr},
        ObjectArgumentCase{"folder item without its prefix", "See(f as FolderItem)", AsFunction(SeePath), "/tmp",
                           nullptr, "expected path:PATH or nil"},
        ObjectArgumentCase{"Int32 array", "See(v as Variant)", AsFunction(SeeArray), "array:Int32:1,-2,3",
                           "Int32:1,-2,3", nullptr},
        ObjectArgumentCase{"type name in any letter case", "See(v as Variant)", AsFunction(SeeArray),
                           "Array:uint8:255,&h10", "UInt8:255,16", nullptr},
        ObjectArgumentCase{"Double array", "See(v as Variant)", AsFunction(SeeArray), "array:Double:1.5,-2e3",
                           "Double:1.500000,-2000.000000", nullptr},
        ObjectArgumentCase{"Boolean array", "See(v as Variant)", AsFunction(SeeArray), "array:Boolean:true,FALSE",
                           "Boolean:1,0", nullptr},
        ObjectArgumentCase{"Int64 array keeps 64 bits", "See(v as Variant)", AsFunction(SeeArray),
                           "array:Int64:-9223372036854775808", "Int64:-9223372036854775808", nullptr},
        ObjectArgumentCase{"String array holds its own references", "See(v as Variant)", AsFunction(SeeArray),
                           "array:String:a,,nil", "String:a,,nil", nullptr},
        ObjectArgumentCase{"empty array", "See(v as Variant)", AsFunction(SeeArray), "array:Int32:", "Int32:",
                           nullptr},
        ObjectArgumentCase{"nil variant", "See(v as Variant)", AsFunction(SeeArray), "nil", "nil", nullptr},
        ObjectArgumentCase{"element past its type's range", "See(v as Variant)", AsFunction(SeeArray),
                           "array:Int8:1,128", nullptr, "\"128\" for parameter v(1) as Int8"},
        ObjectArgumentCase{"element refused after earlier ones", "See(v as Variant)",
                           AsFunction(SeeArray), "array:Boolean:true,maybe", nullptr, "v(1) as Boolean"},
        ObjectArgumentCase{"unknown element type", "See(v as Variant)", AsFunction(SeeArray), "array:Fish:1",
                           nullptr, "array element type"},
        ObjectArgumentCase{"no element type", "See(v as Variant)", AsFunction(SeeArray), "array:Int32", nullptr,
                           "array element type"},
        ObjectArgumentCase{"Text elements are their characters", "See(v as Variant)", AsFunction(SeeArray),
                           "array:Text:a,\xC3\xA9,nil", "Text:a,\xC3\xA9,nil", nullptr},
        ObjectArgumentCase{"variant without the array prefix", "See(v as Variant)", AsFunction(SeeArray), "1,2",
                           nullptr, "expected array:TYPE:V1,V2,... or nil"}),
    [](const auto& info) { return CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// Exceptions.

TAVIstringStruct* RaiseAndReturn(TAVIstringStruct* s) {
    // Raises through the host with error number 7, then goes on as if nothing happened, as a
    // plug-in function does.
    tavhost::RaiseNew("InvalidArgumentException", "refused: " + tavhost::Bytes(s), 7);
    // This string is made after the raise; Invoke must drop it, and the empty Live() below shows
    // it was released.
    return tavhost::NewString("never seen", kTAVIEncodingUTF8);
}

// The exception's class, message and number come back in invocation.raised while the call still
// counts as called.
TEST_F(InvokeTest, RaisedExceptionIsReturnedAndTheResultDropped) {
    tavhost::Invocation invocation =
        tavhost::Invoke(AsFunction(RaiseAndReturn), Parsed("Check(s as String) as String"), {"abc"});
    ASSERT_TRUE(invocation.called()) << invocation.refusal;
    ASSERT_TRUE(invocation.raised);
    EXPECT_EQ(invocation.raised->className, "InvalidArgumentException");
    EXPECT_EQ(invocation.raised->message, "refused: abc");
    EXPECT_EQ(invocation.raised->errorNumber, 7);
    // A program never sees the result of a call that raised.
    EXPECT_EQ(invocation.result.string(), nullptr);
    EXPECT_THAT(Live(), IsEmpty());
}

// A callee that hands back an object takes a reference for its caller.
TAVIobjectStruct* Keep(TAVIobjectStruct* o) {
    // Invoke releases its own reference on the argument after the call, so the lock here is what
    // keeps the returned object alive for the caller.
    if (o) tavhost::services::LockObject(o);
    return o;
}

// "MacRoman" is converted into a TextEncoding object; the test checks that the returned object is
// the same encoding and that one reference is live until the result is released.
TEST_F(InvokeTest, ObjectResultHoldsTheCallersReference) {
    tavhost::Invocation invocation =
        tavhost::Invoke(AsFunction(Keep), Parsed("Keep(e as TextEncoding) as TextEncoding"), {"MacRoman"});
    ASSERT_TRUE(invocation.called()) << invocation.refusal;
    TAVIobjectStruct* encoding = invocation.result.object();
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(tavhost::ClassName(encoding), "TextEncoding");
    int32_t code = 0;
    // The Code property is signed, so it is cast to uint32_t before comparing it with the encoding
    // constant.
    EXPECT_TRUE(tavhost::services::GetProperty<int32_t>(encoding, "Code", &code));
    EXPECT_EQ(static_cast<uint32_t>(code), kTAVIEncodingMacRoman);
    EXPECT_THAT(Live(), SizeIs(1));
    invocation.result.Release();
    EXPECT_THAT(Live(), IsEmpty());
}

// ---------------------------------------------------------------------------
// Methods of host classes, on an instance, with pictures from PNG files.

TEST_F(InvokeTest, AnInstanceGoesFirstAndPicturesComeFromPngFiles) {
    // mkstemp creates a unique file from the XXXXXX pattern and writes its name into path.
    char path[] = "/tmp/tavmask.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the file's name is needed; WritePng opens the file again by path.
    close(fd);
    // A 2 × 1 picture: the first pixel opaque black and the second opaque grey, so a mask that
    // arrives swapped or with one pixel will not compare equal.
    tavhost::Pixels grey(2, 1, 0xFF000000);
    grey.at(1, 0) = 0xFF808080;
    std::string error;
    ASSERT_TRUE(tavhost::WritePng(path, grey, false, error)) << error;

    // A picture with the same 2 × 1 size, which acts as the instance the mask setter works on.
    TAVIpictureStruct* picture = tavhost::NewHostPicture(2, 1);
    const tavhost::HostClass* cls = tavhost::FindClass("Picture");
    ASSERT_NE(cls, nullptr);
    // The test requires exactly one method named mask, so setters[0] is the setter and both parts
    // of that pair are passed to InvokeOn.
    auto setters = cls->MethodsNamed("mask");
    ASSERT_THAT(setters, SizeIs(1));
    tavhost::Invocation invocation =
        tavhost::InvokeOn(picture, setters[0].second, *setters[0].first, {std::string("png:") + path});
    ASSERT_TRUE(invocation.called()) << invocation.refusal;
    // The invocation records its elapsed wall time, which can never be negative.
    EXPECT_GE(invocation.wallSeconds, 0.0);
    TAVIpictureStruct* mask = tavhost::PictureMask(picture);
    ASSERT_NE(mask, nullptr) << "the setter got the instance first and the PNG's picture second";
    tavhost::Pixels attached;
    ASSERT_TRUE(tavhost::ReadPicturePixels(mask, attached));
    // The mask attached to the picture must hold exactly the pixels written to the file.
    EXPECT_EQ(attached.argb, grey.argb);

    // The invocation is reused: a name without the png: prefix is refused, and so is a file that
    // cannot be opened.
    invocation = tavhost::InvokeOn(picture, setters[0].second, *setters[0].first, {"mask.png"});
    EXPECT_THAT(invocation.refusal, HasSubstr("png:PATH or nil"));
    invocation = tavhost::InvokeOn(picture, setters[0].second, *setters[0].first, {"png:/nonexistent.png"});
    EXPECT_THAT(invocation.refusal, HasSubstr("cannot open /nonexistent.png"));
    // The test owns the picture, so it releases it; after that, neither the picture, nor its mask,
    // nor the converted argument may remain live.
    host().Release(picture);
    // Deletes the temporary PNG created by mkstemp above.
    std::remove(path);
    EXPECT_THAT(Live(), IsEmpty()) << "the picture, its mask and the argument are gone";
}

}  // namespace
