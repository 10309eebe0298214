// libTWNetCodecs through its registered entry points, as programs call it.
#include <map>
#include <random>

#include "host_fixture.h"

namespace {

using tavtest::HostTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Encoder = TAVIstringStruct* (*)(TAVIstringStruct*);
using WrappingEncoder = TAVIstringStruct* (*)(TAVIstringStruct*, int32_t);
using Decoder = TAVIstringStruct* (*)(TAVIstringStruct*, TAVIobjectStruct*);

// Fixture for the codec tests: SetUp loads the library on a fresh host, and Run, Call and Take
// turn one method call into a Result, so each test sees only bytes, an encoding tag and whether
// the answer was nil.
class NetCodecsTest : public HostTest {
protected:
    // The base SetUp runs first because it starts the host the library is then loaded into.
    void SetUp() override {
        HostTest::SetUp();
        Load("libTWNetCodecs");
    }

    // Restarts the host without some services and loads a fresh library.
    void StartWithout(std::set<std::string> services, std::set<std::string> globalMethods = {}) {
        // The library is loaded again after the restart so that it resolves its services against
        // the reduced host rather than the one it started with.
        StartHostWithout(std::move(services), std::move(globalMethods));
        Load("libTWNetCodecs");
    }

    // nil starts as true and the other fields start empty or zero, so a null return needs no
    // further filling in.
    struct Result {
        bool nil = true;
        std::string bytes;
        uint32_t encoding = 0;
    };

    // Runs one method on `input` and takes its result apart, releasing it.
    Result Run(const std::string& method, const std::string& input, int32_t lineWrap = 76,
               TAVIobjectStruct* encoding = nullptr) {
        // The input is tagged with no encoding, and Run owns it, releasing it once the call
        // returns; the returned string is released inside Take.
        TAVIstringStruct* data = String(input, kTAVIEncodingNone);
        TAVIstringStruct* out = Call(method, data, lineWrap, encoding);
        host().Release(data);
        return Take(out);
    }

    // Picks the function type by method name: EncodeBase64 takes data and a wrap, any other name
    // starting with "Encode" takes data alone, and every other name is called as a decoder taking
    // data and an encoding object. The count given to Method matches the parameter count of each
    // type.
    TAVIstringStruct* Call(const std::string& method, TAVIstringStruct* data, int32_t lineWrap,
                           TAVIobjectStruct* encoding) {
        if (method == "EncodeBase64") return Method<WrappingEncoder>(method, 2)(data, lineWrap);
        // rfind with position 0 only matches at the start, so this is a prefix test, true for
        // "EncodeQuotedPrintable" and false for "DecodeBase64".
        if (method.rfind("Encode", 0) == 0) return Method<Encoder>(method, 1)(data);
        return Method<Decoder>(method, 2)(data, encoding);
    }

    // Bytes and encoding are copied out before the release, so the Result stays valid after the
    // host frees the string; a null result leaves nil true, bytes empty and encoding 0.
    Result Take(TAVIstringStruct* out) {
        Result result;
        if (!out) return result;
        result.nil = false;
        result.bytes = tavhost::Bytes(out);
        result.encoding = tavhost::Encoding(out);
        host().Release(out);
        return result;
    }
};

// Loading must announce version 13, register without errors, and list the six declarations in this
// exact order, each with flags 4.
TEST_F(NetCodecsTest, RegistersSixGlobalMethodsInOrder) {
    EXPECT_EQ(host().announcedVersion(), 13);
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    std::vector<std::string> declarations;
    for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods()) {
        declarations.push_back(method.text);
        EXPECT_EQ(method.flags, 4u) << method.text;
    }
    EXPECT_THAT(declarations,
                ElementsAre("EncodeBase64(data As String, lineWrap As Integer = 76) As String",
                            "DecodeBase64(data As String, encoding as TextEncoding = nil) As String",
                            "EncodeQuotedPrintable(data As String) As String",
                            "DecodeQuotedPrintable(data As String, encoding as TextEncoding = nil) As String",
                            "EncodeURLComponent(data As String) As String",
                            "DecodeURLComponent(data As String, encoding as TextEncoding = nil) As String"));
    // Every registration must be a plain method record: no setter and no attributes.
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        EXPECT_EQ(r.kind, tavhost::RecordKind::Method);
        const auto* record = static_cast<const TAVImethodDefinition*>(r.record);
        EXPECT_EQ(record->setter, nullptr);
        EXPECT_EQ(record->attributeCount, 0u);
        EXPECT_EQ(record->attributes, nullptr);
    }
}

// lineWrap only matters for EncodeBase64; the other methods ignore it, so their cases pass 0.
struct CodecCase {
    const char* what;
    const char* method;
    std::string input;
    int32_t lineWrap;
    std::string expected;
};

class Codecs : public NetCodecsTest, public ::testing::WithParamInterface<CodecCase> {};

// Encoders must tag their output ASCII, while decoders called with a nil encoding return bytes
// with no encoding.
TEST_P(Codecs, ProduceTheExpectedBytes) {
    const CodecCase& c = GetParam();
    Result result = Run(c.method, c.input, c.lineWrap);
    ASSERT_FALSE(result.nil);
    EXPECT_EQ(result.bytes, c.expected);
    // Same prefix test as in Call, so both sides sort the cases as encoders or decoders the same
    // way.
    bool encoder = std::string(c.method).rfind("Encode", 0) == 0;
    EXPECT_EQ(result.encoding, encoder ? kTAVIEncodingASCII : kTAVIEncodingNone);
}

std::string Bytes(size_t n, char c) { return std::string(n, c); }

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    while (n--) out += s;
    return out;
}

// The base64 cases pin the wrap rule: 57 bytes are 19 groups of four, exactly 76 characters, so
// one full line ending in CR LF; a 58th byte starts a second line, "eA==", with no CR LF. A wrap
// of 77 acts as 76 and 5 as 4, while 3, 0 and negative wraps give one unbroken line. For
// quoted-printable, 80 letters give 75, a soft break "=\r\n", then the last 5.
INSTANTIATE_TEST_SUITE_P(
    Methods, Codecs,
    ::testing::Values(
        CodecCase{"base64 of nothing is empty", "EncodeBase64", "", 76, ""},
        CodecCase{"base64 of abc", "EncodeBase64", "abc", 76, "YWJj"},
        CodecCase{"57 bytes fill one line, which ends with CR LF", "EncodeBase64", Bytes(57, 'x'), 76,
                  Repeat("eHh4", 19) + "\r\n"},
        CodecCase{"58 bytes spill into a second line without CR LF", "EncodeBase64", Bytes(58, 'x'), 76,
                  Repeat("eHh4", 19) + "\r\neA=="},
        CodecCase{"wrap 77 is taken as 76", "EncodeBase64", Bytes(57, 'x'), 77, Repeat("eHh4", 19) + "\r\n"},
        CodecCase{"wrap 5 breaks after every four characters", "EncodeBase64", "abcdef", 5, "YWJj\r\nZGVm\r\n"},
        CodecCase{"wrap 3 means no wrapping", "EncodeBase64", Bytes(60, 'a'), 3, Repeat("YWFh", 20)},
        CodecCase{"wrap 0 means no wrapping", "EncodeBase64", Bytes(60, 'a'), 0, Repeat("YWFh", 20)},
        CodecCase{"negative wrap means no wrapping", "EncodeBase64", "abcdef", -8, "YWJjZGVm"},
        CodecCase{"base64 decodes abc", "DecodeBase64", "YWJj", 0, "abc"},
        CodecCase{"padding gives one byte", "DecodeBase64", "YQ==", 0, "a"},
        CodecCase{"nothing after the first pad is decoded", "DecodeBase64", "YQ==YWJj", 0, "a"},
        CodecCase{"a lone symbol gives nothing", "DecodeBase64", "Y", 0, ""},
        CodecCase{"line breaks and spaces are skipped", "DecodeBase64", "YW\r\nJj ZG\tVm", 0, "abcdef"},
        CodecCase{"quoted-printable escapes dots, equals and high bytes", "EncodeQuotedPrintable",
                  "a.b=c\xE9\x7F", 0, "a=2Eb=3Dc=E9=7F"},
        CodecCase{"a trailing space is escaped", "EncodeQuotedPrintable", "a ", 0, "a=20"},
        CodecCase{"a space before a line break is escaped", "EncodeQuotedPrintable", "a \r\nb", 0, "a=20\r\nb"},
        CodecCase{"a lone line feed is escaped", "EncodeQuotedPrintable", "a\nb", 0, "a=0Ab"},
        CodecCase{"long lines break after 75 characters", "EncodeQuotedPrintable", Bytes(80, 'a'), 0,
                  Bytes(75, 'a') + "=\r\n" + Bytes(5, 'a')},
        CodecCase{"escapes of either case decode", "DecodeQuotedPrintable", "a=3Db a=3db", 0, "a=b a=b"},
        CodecCase{"soft line breaks vanish", "DecodeQuotedPrintable", "ab=\r\ncd=\nef", 0, "abcdef"},
        CodecCase{"white space before a line break is dropped", "DecodeQuotedPrintable", "a \r\nb c\n", 0,
                  "a\r\nb c\n"},
        CodecCase{"url encoding escapes space and tilde", "EncodeURLComponent", "a b~-._", 0, "a%20b%7E-._"},
        CodecCase{"url encoding escapes each UTF-8 byte", "EncodeURLComponent", "\xC3\xA9", 0, "%C3%A9"},
        CodecCase{"url decoding keeps plus signs", "DecodeURLComponent", "%41%2b+", 0, "A++"},
        CodecCase{"url decoding takes lower-case escapes", "DecodeURLComponent", "a%2fb", 0, "a/b"},
        CodecCase{"a cut-short url escape is kept as it is", "DecodeURLComponent", "ab%4", 0, "ab%4"},
        CodecCase{"a cut-short quoted-printable escape is kept", "DecodeQuotedPrintable", "ab=4", 0, "ab=4"}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// Every method must answer a nil input with nil before it looks up any service or calls any global
// method, so both logs stay empty after being cleared.
TEST_F(NetCodecsTest, NilGivesNilWithoutTouchingTheHost) {
    host().ClearLookups();
    for (const char* method : {"EncodeBase64", "DecodeBase64", "EncodeQuotedPrintable", "DecodeQuotedPrintable",
                               "EncodeURLComponent", "DecodeURLComponent"})
        EXPECT_EQ(Call(method, nullptr, 76, nullptr), nullptr) << method;
    EXPECT_THAT(host().lookups(), IsEmpty());
    EXPECT_THAT(tavhost::GlobalCalls(), IsEmpty());
}

// Each decoder must hand the caller's encoding to the global DefineEncoding, so the three calls
// leave three identical log entries and the UTF-8 bytes of é come back tagged UTF-8.
TEST_F(NetCodecsTest, DecodersDefineTheCallersEncoding) {
    TAVIobjectStruct* utf8 = tavhost::NewTextEncoding(kTAVIEncodingUTF8);
    for (const char* method : {"DecodeBase64", "DecodeQuotedPrintable", "DecodeURLComponent"}) {
        const std::map<std::string, std::string> inputs = {
            {"DecodeBase64", "w6k="}, {"DecodeQuotedPrintable", "=C3=A9"}, {"DecodeURLComponent", "%C3%A9"}};
        const std::string& input = inputs.at(method);
        Result result = Run(method, input, 0, utf8);
        EXPECT_EQ(result.bytes, "\xC3\xA9") << method;
        EXPECT_EQ(result.encoding, kTAVIEncodingUTF8) << method;
    }
    host().Release(utf8);
    EXPECT_THAT(tavhost::GlobalCalls(), ElementsAre("DefineEncoding(0x8000100)", "DefineEncoding(0x8000100)",
                                                  "DefineEncoding(0x8000100)"));
}

// Even with no encoding given, the decoder still calls DefineEncoding, passing nil.
TEST_F(NetCodecsTest, NilEncodingStillGoesThroughDefineEncoding) {
    Result result = Run("DecodeBase64", "YWJj");
    EXPECT_EQ(result.bytes, "abc");
    EXPECT_THAT(tavhost::GlobalCalls(), ElementsAre("DefineEncoding(nil)"));
}

// When the host offers no DefineEncoding, decoders still return the decoded bytes, just untagged,
// and no global call is logged.
TEST_F(NetCodecsTest, WithoutDefineEncodingDecodersReturnTheRawBytes) {
    StartWithout({}, {"DefineEncoding"});
    TAVIobjectStruct* utf8 = tavhost::NewTextEncoding(kTAVIEncodingUTF8);
    Result result = Run("DecodeURLComponent", "%C3%A9", 0, utf8);
    EXPECT_EQ(result.bytes, "\xC3\xA9");
    EXPECT_EQ(result.encoding, kTAVIEncodingNone);
    EXPECT_THAT(tavhost::GlobalCalls(), IsEmpty());
    host().Release(utf8);
}

// Without LenB the library takes every input length as zero, so "abc" encodes to an empty string
// that is still not nil.
TEST_F(NetCodecsTest, WithoutLenBEveryInputReadsAsEmpty) {
    StartWithout({}, {"LenB"});
    Result result = Run("EncodeBase64", "abc");
    EXPECT_FALSE(result.nil);
    EXPECT_EQ(result.bytes, "");
}

// A service absent on the first call is not remembered as absent: once unhidden, the second call
// finds it and tags ASCII, giving two lookups in all.
TEST_F(NetCodecsTest, MissingServicesAreLookedUpAgainOnTheNextCall) {
    StartWithout({"TAVISetStringEncoding"});
    EXPECT_EQ(Run("EncodeURLComponent", "a b").encoding, kTAVIEncodingNone);
    host().Unhide("TAVISetStringEncoding");
    EXPECT_EQ(Run("EncodeURLComponent", "a b").encoding, kTAVIEncodingASCII);
    EXPECT_EQ(host().LookupCount("TAVISetStringEncoding"), 2u);
}

// Without the string builder no result can be made, so encoders and decoders both return nil.
TEST_F(NetCodecsTest, WithoutTheStringBuilderTheResultIsNil) {
    StartWithout({"TAVIBuildString"});
    EXPECT_TRUE(Run("EncodeBase64", "abc").nil);
    EXPECT_TRUE(Run("DecodeBase64", "YWJj").nil);
}

// Registration depends on RegisterPluginVersion; without it the library registers nothing at all.
TEST_F(NetCodecsTest, WithoutRegisterPluginVersionNothingIsRegistered) {
    StartWithout({"RegisterPluginVersion"});
    EXPECT_THAT(tavhost::Registry::Instance().registrations(), IsEmpty());
}

// Random bytes of many lengths survive every encoding and come back intact.
TEST_F(NetCodecsTest, RoundTripsRandomBytes) {
    // A fixed seed makes the random bytes, and so any failing case, the same on every run.
    std::mt19937 random(20171507);
    const std::pair<const char*, const char*> pairs[] = {{"EncodeBase64", "DecodeBase64"},
                                                         {"EncodeQuotedPrintable", "DecodeQuotedPrintable"},
                                                         {"EncodeURLComponent", "DecodeURLComponent"}};
    // The wraps cover the default, zero, values below four, values that are not multiples of four,
    // and a negative one.
    const int32_t wraps[] = {76, 0, 3, 4, 5, 7, 8, 9, 64, 75, 77, -4};
    // The lengths straddle the 57-byte line of the default wrap and reach sizes well past one
    // line.
    for (size_t length : {0, 1, 2, 3, 4, 5, 56, 57, 58, 59, 100, 255, 256, 1000, 4097, 65537}) {
        std::string input(length, '\0');
        for (char& c : input) c = static_cast<char>(random());
        for (auto [encode, decode] : pairs) {
            for (int32_t wrap : wraps) {
                Result encoded = Run(encode, input, wrap);
                // The decoder runs with its defaults, a nil encoding, so its output must be the
                // original bytes untagged.
                Result decoded = Run(decode, encoded.bytes);
                ASSERT_EQ(decoded.bytes, input) << encode << " length " << length << " wrap " << wrap;
                // Only EncodeBase64 uses the wrap, so the other pairs stop after the first wrap
                // rather than repeat the same work.
                if (std::string(encode) != "EncodeBase64") break;
            }
        }
    }
}

}  // namespace
