// Host strings as text in every encoding and on every host version, and plug-in
// buffers back into host strings and Text values.
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "probe/probe_reports.h"
#include "probe_fixture.h"
#include "classes/strings.h"
#include "classes/objects.h"

// Exercises the plug-in's text handling through named probe functions, each test starting a
// simulated host of a chosen version with StartProbe and checking what the plug-in hands back. The
// TextTest fixture wraps the probes that create, read, copy and delete twText views of host
// strings, and reads reference counts from the host's ledger so tests can check that a view holds
// exactly one reference while it lives. Parameter tables drive most suites: view cases run on
// every version in kVersions, path cases check which host services are looked up on each side of a
// version boundary, and build cases check the bytes and encoding tag of host strings made from
// plug-in buffers before and from 2012.0. Later suites cover RuntimeText values, Pascal strings
// and the bare UTF-16/UTF-32 conversions. Tests release the host values they make, so References
// reads 1 for a string that only the test still holds.
class twText;

namespace {

using tavtest::CaseName;
using tavtest::ProbeTest;

// Host versions on both sides of every boundary the text paths depend on.
const double kVersions[] = {0.0, 2011.99, 2012.0, 2013.0, 2017.0, 2019.02};

using tavtest::U16;
using tavtest::VersionName;

// Packs each value as four bytes in the machine's own byte order by reinterpreting the initializer
// list's storage, so expected UTF-32 views can be compared byte for byte; {'a', 'b', 'c'} gives a
// 12-byte string.
std::string U32(std::initializer_list<uint32_t> values) {
    return std::string(reinterpret_cast<const char*>(values.begin()), values.size() * 4);
}

// Gives the code-unit width of a view so a byte count can be turned into the length the view
// reports; "UTF16" and "free UTF16" give 2, "UTF32", "free UTF32" and exactly "WChar" give 4, and
// every other name, "Native" and "Password" included, gives 1.
size_t UnitSize(const std::string& view) {
    if (view.find("UTF16") != std::string::npos) return 2;
    // The WChar test is an exact match, unlike the substring tests, so a view name merely
    // containing it would fall through to 1.
    if (view.find("UTF32") != std::string::npos || view == "WChar") return 4;
    return 1;
}

// Each helper looks a probe up by name with Probe<signature> and calls it at once; the template
// argument is the function type the named probe is called through, so it has to agree with the
// probe's parameters.
class TextTest : public ProbeTest {
protected:
    // While the twText lives the string carries one more reference in the ledger: a string fresh
    // from String reads 1 and reads 2 after this call, as ViewHoldsOneReferenceWhileItLives
    // checks.
    twText* NewText(TAVIstringStruct* string) { return Probe<twText* (*)(TAVIstringStruct*)>("probe_NewText")(string); }
    void DeleteText(twText* text) { Probe<void (*)(twText*)>("probe_DeleteText")(text); }

    // Reads one named view of an existing text into a ProbeTextView; reading the same view of the
    // same text again gives the same address, which the copy and SetText tests rely on.
    ProbeTextView Read(twText* text, const std::string& view) {
        ProbeTextView out;
        Probe<void (*)(twText*, const char*, ProbeTextView*)>("probe_ReadView")(text, view.c_str(), &out);
        return out;
    }

    // One view of a fresh twText of the string.
    ProbeTextView View(TAVIstringStruct* string, const std::string& view) {
        // The text is deleted before returning, so the string's count is back where it was and a
        // parameterized test only has to release what String made; the returned fields were filled
        // in while the text still lived.
        twText* text = NewText(string);
        ProbeTextView out = Read(text, view);
        DeleteText(text);
        return out;
    }

    int References(TAVIstringStruct* string) {
        // Looks the string up under the String kind; the ternary answers 0 when the ledger holds
        // no entry for it, so a fully released string reads 0 rather than crashing the test.
        tavhost::HostValue* value = host().ledger().Find(string, tavhost::ValueKind::String, "test");
        return value ? value->references : 0;
    }

    // The host string's text, read as UTF-8.
    std::string UTF8Of(TAVIstringStruct* string) {
        std::string utf8;
        // Converts the string's bytes from the encoding tag it carries, so the result shows what
        // the host thinks the text is; a failed conversion fails the test but still returns
        // whatever utf8 holds.
        EXPECT_TRUE(tavhost::ConvertBytes(tavhost::Bytes(string), tavhost::Encoding(string), kTAVIEncodingUTF8, utf8));
        return utf8;
    }

    TAVIstringStruct* Build(const std::string& bytes, int64_t length, uint32_t encoding) {
        // The length is passed apart from bytes.size(), so build cases can ask for a shorter,
        // zero, negative or oversized length over the same data.
        return Probe<TAVIstringStruct* (*)(const void*, int64_t, unsigned)>("probe_BuildUnicodeString")(
            bytes.data(), length, encoding);
    }
};

// ---- Views

struct ViewCase {
    // Case description, used both for the gtest name via CaseName and by PrintTo.
    const char* what;
    // Raw bytes of the host string, UTF-16 and UTF-32 in machine order as made by U16 and U32.
    std::string input;
    uint32_t encoding;
    // View name handed to probe_ReadView; names with a "free " prefix go through the free-function
    // getters named in the case descriptions.
    const char* view;
    // Expected view bytes without the terminator; the length check divides its size by UnitSize of
    // the view.
    std::string expected;
    // Set only where the wanted encoding cannot hold the text, and those cases expect an empty
    // view.
    bool failed = false;
};

// Prints only the description, so a failing case is named in gtest output instead of dumping its
// bytes.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.what; }

// Cases on encoding-less strings expect Windows-1252, so 0x80 comes back as the euro, and the
// UTF-16 and UTF-32 cases expect a leading byte-order mark in either order to be removed, with
// data marked as the other order swapped to machine order first.
const ViewCase kViewCases[] = {
    {"ASCII UTF-8 as UTF-8", "abc", kTAVIEncodingUTF8, "UTF8", "abc"},
    {"ASCII UTF-8 as ASCII", "abc", kTAVIEncodingUTF8, "ASCII", "abc"},
    {"ASCII UTF-8 as Windows-1252", "abc", kTAVIEncodingUTF8, "Windows", "abc"},
    {"ASCII UTF-8 as MacRoman", "abc", kTAVIEncodingUTF8, "MacRoman", "abc"},
    {"ASCII UTF-8 as Latin-1", "abc", kTAVIEncodingUTF8, "Latin1", "abc"},
    {"ASCII UTF-8 widens to UTF-16", "abc", kTAVIEncodingUTF8, "UTF16", U16({'a', 'b', 'c'})},
    {"ASCII UTF-8 widens to UTF-32", "abc", kTAVIEncodingUTF8, "UTF32", U32({'a', 'b', 'c'})},
    {"ASCII-coded string as MacRoman", "abc", kTAVIEncodingASCII, "MacRoman", "abc"},
    {"a NUL inside keeps the whole length", std::string("a\0b", 3), kTAVIEncodingUTF8, "UTF8", std::string("a\0b", 3)},
    {"UTF-8 cafe as UTF-8", "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF8", "caf\xC3\xA9"},
    {"UTF-8 cafe as Windows-1252", "caf\xC3\xA9", kTAVIEncodingUTF8, "Windows", "caf\xE9"},
    {"UTF-8 cafe as Latin-1", "caf\xC3\xA9", kTAVIEncodingUTF8, "Latin1", "caf\xE9"},
    {"UTF-8 cafe as MacRoman", "caf\xC3\xA9", kTAVIEncodingUTF8, "MacRoman", "caf\x8E"},
    {"UTF-8 cafe as UTF-16", "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF16", U16({'c', 'a', 'f', 0xE9})},
    {"UTF-8 cafe as UTF-32", "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF32", U32({'c', 'a', 'f', 0xE9})},
    {"UTF-8 cafe has no ASCII view", "caf\xC3\xA9", kTAVIEncodingUTF8, "ASCII", "", true},
    {"MacRoman e acute as UTF-8", "\x8E", kTAVIEncodingMacRoman, "UTF8", "\xC3\xA9"},
    {"Latin-1 u umlaut as UTF-8", "\xFC", kTAVIEncodingLatin1, "UTF8", "\xC3\xBC"},
    {"Windows-1252 euro as UTF-8", "\x80", kTAVIEncodingWindows1252, "UTF8", "\xE2\x82\xAC"},
    {"Windows-1252 euro has no Latin-1 view", "\x80", kTAVIEncodingWindows1252, "Latin1", "", true},
    {"no encoding 0xE9 is read as Windows-1252", "\xE9", kTAVIEncodingNone, "UTF8", "\xC3\xA9"},
    {"no encoding 0x80 is the euro of Windows-1252", "\x80", kTAVIEncodingNone, "UTF8", "\xE2\x82\xAC"},
    {"no encoding ASCII is taken as it is", "abc", kTAVIEncodingNone, "UTF16", U16({'a', 'b', 'c'})},
    {"empty UTF-8", "", kTAVIEncodingUTF8, "UTF8", ""},
    {"empty UTF-8 as UTF-16", "", kTAVIEncodingUTF8, "UTF16", ""},
    {"empty without encoding as UTF-32", "", kTAVIEncodingNone, "UTF32", ""},
    {"empty UTF-16 as UTF-16", "", kTAVIEncodingUTF16, "UTF16", ""},
    {"UTF-16 loses its native mark", U16({0xFEFF, 'a', 'b'}), kTAVIEncodingUTF16, "UTF16", U16({'a', 'b'})},
    {"UTF-16 in the other order is swapped without its mark", U16({0xFFFE, 0x6100, 0x6200}), kTAVIEncodingUTF16,
     "UTF16", U16({'a', 'b'})},
    {"UTF-16 with its mark as UTF-8", U16({0xFEFF, 'a'}), kTAVIEncodingUTF16, "UTF8", "a"},
    {"UTF-16 in the other order as UTF-8", U16({0xFFFE, 0x6100, 0xE900}), kTAVIEncodingUTF16, "UTF8", "a\xC3\xA9"},
    {"UTF-16 without a mark as UTF-32", U16({'a', 0xE9}), kTAVIEncodingUTF16, "UTF32", U32({'a', 0xE9})},
    {"UTF-16 in the other order as UTF-32", U16({0xFFFE, 0x6100}), kTAVIEncodingUTF16, "UTF32", U32({'a'})},
    {"UTF-32 loses its native mark", U32({0xFEFF, 'a'}), kTAVIEncodingUTF32, "UTF32", U32({'a'})},
    {"UTF-32 loses a first U+FFFE too", U32({0xFFFE, 'a'}), kTAVIEncodingUTF32, "UTF32", U32({'a'})},
    {"UTF-32 keeps a U+FFFE after the first", U32({'a', 0xFFFE}), kTAVIEncodingUTF32, "UTF32", U32({'a', 0xFFFE})},
    {"UTF-32 in the other order is swapped without its mark", U32({0xFFFE0000u, 0x61000000u}), kTAVIEncodingUTF32,
     "UTF32", U32({'a'})},
    {"UTF-32 beyond the first plane as a UTF-16 pair", U32({0x1F600}), kTAVIEncodingUTF32, "UTF16",
     U16({0xD83D, 0xDE00})},
    {"UTF-8 beyond the first plane as UTF-32", "\xF0\x9F\x98\x80", kTAVIEncodingUTF8, "UTF32", U32({0x1F600})},
    {"UTF-8 beyond the first plane as a UTF-16 pair", "\xF0\x9F\x98\x80", kTAVIEncodingUTF8, "UTF16",
     U16({0xD83D, 0xDE00})},
    {"wide characters are UTF-32", "\xC3\xA9", kTAVIEncodingUTF8, "WChar", U32({0xE9})},
    {"the native view is UTF-8", "\x8E", kTAVIEncodingMacRoman, "Native", "\xC3\xA9"},
    {"a password is Windows-1252", "\xE2\x82\xAC", kTAVIEncodingUTF8, "Password", "\x80"},
    {"free function UTF-8", "\x8E", kTAVIEncodingMacRoman, "free UTF8", "\xC3\xA9"},
    {"free function ASCII", "abc", kTAVIEncodingLatin1, "free ASCII", "abc"},
    {"free function Windows-1252", "\xC3\xA9", kTAVIEncodingUTF8, "free Windows", "\xE9"},
    {"free function MacRoman", "\xC3\xA9", kTAVIEncodingUTF8, "free MacRoman", "\x8E"},
    {"free function Latin-1", "\xC3\xA9", kTAVIEncodingUTF8, "free Latin1", "\xE9"},
    {"free function UTF-16", "\xC3\xA9", kTAVIEncodingUTF8, "free UTF16", U16({0xE9})},
    {"free function UTF-32", "\xC3\xA9", kTAVIEncodingUTF8, "free UTF32", U32({0xE9})},
};

// Each view case runs on every version in kVersions through Combine, so every case is checked on
// both sides of each version boundary.
class TextViews : public TextTest, public ::testing::WithParamInterface<std::tuple<ViewCase, double>> {};

TEST_P(TextViews, GiveTerminatedTextInTheWantedEncoding) {
    // The view name, expected bytes and failure flag come from the case; only the host version
    // varies across the combinations.
    const auto& [c, version] = GetParam();
    StartProbe(version);
    TAVIstringStruct* string = String(c.input, c.encoding);
    ProbeTextView view = View(string, c.view);
    EXPECT_EQ(view.bytes, c.expected);
    // Length is in code units of the view: "UTF-8 cafe as UTF-16" expects 8 bytes, 8 / 2 = 4
    // units, and "beyond the first plane as UTF-32" expects 4 bytes, 4 / 4 = 1 value.
    EXPECT_EQ(view.length, static_cast<int32_t>(c.expected.size() / UnitSize(c.view)));
    EXPECT_NE(view.address, 0u) << "getters never answer null";
    EXPECT_TRUE(view.terminated);
    EXPECT_TRUE(view.stable) << "a view converts once";
    // Failed cases expect an empty view, so nil is true for them as well as for empty input.
    EXPECT_EQ(view.nil, c.expected.empty()) << "the Nil form answers null exactly for an empty view";
    EXPECT_EQ(view.failed, c.failed);
    // Only the test's own reference is released here; the view's was dropped inside View.
    host().Release(string);
}

INSTANTIATE_TEST_SUITE_P(EveryEncoding, TextViews, ::testing::Combine(::testing::ValuesIn(kViewCases), ::testing::ValuesIn(kVersions)),
                         [](const auto& info) {
                             // Joins the case name with the version name, so each case-version
                             // combination gets a distinct gtest name.
                             return CaseName(std::get<0>(info.param).what) + "_" + VersionName(std::get<1>(info.param));
                         });

class TextByVersion : public TextTest, public ::testing::WithParamInterface<double> {};

// A pure-ASCII string needs no conversion for any one-byte encoding, so every byte view must
// answer the same address as the UTF-8 view, while UTF-16 still widens it to three units.
TEST_P(TextByVersion, PureASCIIStringsShareTheirOwnBytesForEveryByteView) {
    StartProbe(GetParam());
    TAVIstringStruct* string = String("abc", kTAVIEncodingUTF8);
    twText* text = NewText(string);
    ProbeTextView utf8 = Read(text, "UTF8");
    EXPECT_TRUE(utf8.asciiOnly);
    for (const char* view : {"ASCII", "Windows", "MacRoman", "Latin1"})
        EXPECT_EQ(Read(text, view).address, utf8.address) << view;
    ProbeTextView utf16 = Read(text, "UTF16");
    EXPECT_EQ(utf16.length, 3);
    EXPECT_EQ(utf16.bytes, U16({0x61, 0x62, 0x63}));
    // Hosts before 2017.0 let the view read the record: the text is the
    // string's own buffer, one byte in.
    if (GetParam() < 2017.0) {
        EXPECT_EQ(utf8.address, reinterpret_cast<uintptr_t>(string->buffer + 1));
    } else {
        // From 2017.0 on the check is reversed: the UTF-8 view must not point into the string
        // record at all.
        EXPECT_NE(utf8.address, reinterpret_cast<uintptr_t>(string->buffer + 1));
    }
    // The text goes before the string, so its reference is dropped while the string still exists.
    DeleteText(text);
    host().Release(string);
}

// An empty string gives every view a non-null address, zero length, the Nil form's null and a
// terminator, in each encoding and on each version.
TEST_P(TextByVersion, EmptyStringGivesEmptyTextAndNilForms) {
    StartProbe(GetParam());
    TAVIstringStruct* string = String("", kTAVIEncodingUTF8);
    for (const char* view : {"UTF8", "ASCII", "Windows", "MacRoman", "Latin1", "UTF16", "UTF32"}) {
        ProbeTextView read = View(string, view);
        EXPECT_NE(read.address, 0u) << view;
        EXPECT_EQ(read.length, 0) << view;
        EXPECT_TRUE(read.nil) << view;
        EXPECT_TRUE(read.terminated) << view;
    }
    host().Release(string);
}

// A null string is handled as empty text and is not a failure; nothing is released because no host
// string was made.
TEST_P(TextByVersion, NullStringGivesEmptyText) {
    StartProbe(GetParam());
    for (const char* view : {"UTF8", "ASCII", "Windows", "MacRoman", "Latin1", "UTF16", "UTF32"}) {
        ProbeTextView read = View(nullptr, view);
        EXPECT_NE(read.address, 0u) << view;
        EXPECT_EQ(read.length, 0) << view;
        EXPECT_TRUE(read.nil) << view;
        EXPECT_TRUE(read.terminated) << view;
        EXPECT_FALSE(read.failed) << view;
    }
}

// A string tagged with no encoding is rebuilt as Windows-1252 with the same byte, and the text
// drops the original for the rebuilt one.
TEST_P(TextByVersion, StringWithoutEncodingIsRebuiltAsWindows1252) {
    StartProbe(GetParam());
    TAVIstringStruct* string = String("\xE9", kTAVIEncodingNone);
    twText* text = NewText(string);
    // probe_TextString answers the host string the text currently holds.
    TAVIstringStruct* rebuilt = Probe<TAVIstringStruct* (*)(twText*)>("probe_TextString")(text);
    ASSERT_NE(rebuilt, string);
    EXPECT_EQ(tavhost::Encoding(rebuilt), kTAVIEncodingWindows1252);
    EXPECT_EQ(tavhost::Bytes(rebuilt), "\xE9");
    // The original is back to the test's single reference, which shows the text keeps only the
    // rebuilt string.
    EXPECT_EQ(References(string), 1) << "the view holds the rebuilt string instead";
    // The single byte 0xE9 read through the rebuilt Windows-1252 string comes out as the two UTF-8
    // bytes of e acute.
    EXPECT_EQ(Read(text, "UTF8").bytes, "\xC3\xA9");
    DeleteText(text);
    host().Release(string);
}

// Each version in kVersions becomes one instance named by VersionName.
INSTANTIATE_TEST_SUITE_P(Hosts, TextByVersion, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return VersionName(info.param); });

// ---- Which host service a view uses

struct PathCase {
    const char* what;
    // A single host version per case, one side of the boundary the description names.
    double version;
    std::string input;
    uint32_t encoding;
    const char* view;
    // Host services that must have been looked up at least once while making the view.
    std::vector<const char*> used;
    // Host services that must never have been looked up; an empty list checks nothing.
    std::vector<const char*> unused;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

// Cases come in pairs around a boundary: 2012.0 for byte and UTF-16 views, 2013.0 for UTF-32, and
// 2017.0 for asking the host for the encoding and for fetching UTF-8 as string data.
const PathCase kPathCases[] = {
    {"before 2012 a byte view converts the string", 2011.99, "caf\xC3\xA9", kTAVIEncodingUTF8, "Windows",
     {"TAVIConvertString"}, {"PluginGetStringData"}},
    {"from 2012 a byte view uses string data", 2012.0, "caf\xC3\xA9", kTAVIEncodingUTF8, "Windows",
     {"PluginGetStringData"}, {"TAVIConvertString"}},
    {"before 2012 UTF-16 converts the string", 0.0, "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF16", {"TAVIConvertString"},
     {"PluginGetStringData"}},
    {"from 2012 UTF-16 uses string data", 2012.0, "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF16",
     {"PluginGetStringData"}, {"TAVIConvertString"}},
    {"before 2013 UTF-32 converts the string", 2012.0, "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF32",
     {"TAVIConvertString"}, {"PluginGetStringData"}},
    {"from 2013 UTF-32 uses string data", 2013.0, "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF32",
     {"PluginGetStringData"}, {"TAVIConvertString"}},
    {"before 2017 the encoding is read from the record", 2013.0, "abc", kTAVIEncodingUTF8, "ASCII", {},
     {"TAVIGetStringEncoding"}},
    {"from 2017 the encoding is asked for", 2017.0, "abc", kTAVIEncodingUTF8, "ASCII", {"TAVIGetStringEncoding"}, {}},
    {"before 2017 UTF-8 is read in place", 2013.0, "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF8", {},
     {"PluginGetStringData", "TAVIConvertString"}},
    {"before 2017 an ASCII-coded string is its own UTF-8", 0.0, "abc", kTAVIEncodingASCII, "UTF8", {},
     {"PluginGetStringData", "TAVIConvertString"}},
    {"from 2017 UTF-8 comes as string data", 2017.0, "caf\xC3\xA9", kTAVIEncodingUTF8, "UTF8",
     {"PluginGetStringData"}, {"TAVIConvertString"}},
    {"before 2017 pure ASCII reads only the record", 2013.0, "abc", kTAVIEncodingMacRoman, "Windows", {},
     {"PluginGetStringData", "TAVIConvertString", "StringGetCString"}},
};

class TextPaths : public TextTest, public ::testing::WithParamInterface<PathCase> {};

// The view has to succeed and be non-empty first, so a path that skipped every service by failing
// cannot pass the lookup checks.
TEST_P(TextPaths, FollowTheHostVersion) {
    const PathCase& c = GetParam();
    StartProbe(c.version);
    TAVIstringStruct* string = String(c.input, c.encoding);
    ProbeTextView view = View(string, c.view);
    EXPECT_FALSE(view.failed);
    EXPECT_GT(view.length, 0);
    // LookupCount must be non-zero for every used service and zero for every unused one.
    for (const char* service : c.used) EXPECT_GT(host().LookupCount(service), 0u) << service;
    for (const char* service : c.unused) EXPECT_EQ(host().LookupCount(service), 0u) << service;
    host().Release(string);
}

// Cases carry their own version, so there is no Combine with kVersions here.
INSTANTIATE_TEST_SUITE_P(Services, TextPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// ---- UTF-32 from the UTF-16 view, when the host cannot make UTF-32

struct DecodeCase {
    const char* what;
    // UTF-16 input in machine order, with a leading 0xFFFE when the case is about swapped byte
    // order.
    std::string units;
    // Expected UTF-32 view bytes.
    std::string values;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

// Surrogate rule traced: a high or low surrogate not followed by its partner is dropped and the
// next unit is kept, while one in the last position is copied through as a value; with a swapped
// mark, 0x3DD8 0x00DE becomes 0xD83D 0xDE00 before pairing, giving 0x1F600.
const DecodeCase kDecodeCases[] = {
    {"a pair makes one value", U16({0xD83D, 0xDE00}), U32({0x1F600})},
    {"other units are copied", U16({'a', 0xE9, 0xFFFD}), U32({'a', 0xE9, 0xFFFD})},
    {"a lone high surrogate goes and the next unit stays", U16({0xD800, 'A'}), U32({'A'})},
    {"a lone low surrogate goes and the next unit stays", U16({0xDC00, 'B'}), U32({'B'})},
    {"a high surrogate at the end is kept", U16({'a', 0xD800}), U32({'a', 0xD800})},
    {"a low surrogate at the end is kept", U16({'a', 0xDC00}), U32({'a', 0xDC00})},
    {"the byte order is settled before decoding", U16({0xFFFE, 0x3DD8, 0x00DE}), U32({0x1F600})},
};

class TextFromUTF16 : public TextTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(TextFromUTF16, GivesTheUTF32View) {
    const DecodeCase& c = GetParam();
    tavhost::HostConfig config;
    config.version = 2012.0;  // string data for UTF-16, conversion for UTF-32
    // Hiding the conversion service on a 2012.0 host leaves string data for UTF-16 only, so the
    // plug-in must build the UTF-32 view by decoding the UTF-16 view itself.
    config.hiddenServices = {"TAVIConvertString"};
    StartProbe(std::move(config));
    TAVIstringStruct* string = String(c.units, kTAVIEncodingUTF16);
    ProbeTextView view = View(string, "UTF32");
    EXPECT_EQ(view.bytes, c.values);
    EXPECT_TRUE(view.terminated);
    EXPECT_FALSE(view.failed);
    host().Release(string);
}

INSTANTIATE_TEST_SUITE_P(Units, TextFromUTF16, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// ---- References and the life of a view

TEST_F(TextTest, ViewHoldsOneReferenceWhileItLives) {
    // Count trace: String gives 1, NewText makes it 2, reading two views adds nothing, and
    // DeleteText brings it back to 1.
    StartProbe();
    TAVIstringStruct* string = String("caf\xC3\xA9");
    twText* text = NewText(string);
    EXPECT_EQ(References(string), 2);
    Read(text, "UTF16");
    Read(text, "Windows");
    DeleteText(text);
    EXPECT_EQ(References(string), 1);
    host().Release(string);
}

// Copying a text takes a reference of its own and does not share converted views, so the copy
// reads the same bytes at a different address and keeps working after the original is deleted.
TEST_F(TextTest, CopyTakesItsOwnReferenceAndConvertsAfresh) {
    StartProbe();
    TAVIstringStruct* string = String("abc");
    twText* original = NewText(string);
    ProbeTextView first = Read(original, "UTF16");
    twText* copy = Probe<twText* (*)(twText*)>("probe_CopyText")(original);
    // Three references: the test's, the original's and the copy's.
    EXPECT_EQ(References(string), 3);
    ProbeTextView second = Read(copy, "UTF16");
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_NE(second.address, first.address) << "the copy's views are its own";
    DeleteText(original);
    // Reading the copy again after the original is gone must still give the address it gave
    // before.
    EXPECT_EQ(Read(copy, "UTF16").address, second.address) << "the copy outlives the original";
    DeleteText(copy);
    EXPECT_EQ(References(string), 1);
    host().Release(string);
}

// Assigning b to a makes a drop "one" and take "two"; "two" then reads 3 (test, b, a) and "one"
// reads 1.
TEST_F(TextTest, AssignmentMovesTheReference) {
    StartProbe();
    TAVIstringStruct* one = String("one");
    TAVIstringStruct* two = String("two");
    twText* a = NewText(one);
    twText* b = NewText(two);
    auto assign = Probe<void (*)(twText*, twText*)>("probe_AssignText");
    assign(a, b);
    EXPECT_EQ(References(one), 1);
    EXPECT_EQ(References(two), 3);
    EXPECT_EQ(Read(a, "UTF8").bytes, "two");
    // Self-assignment must neither release nor add a reference, so the count stays at 3.
    assign(a, a);
    EXPECT_EQ(References(two), 3) << "assigning a view to itself changes nothing";
    DeleteText(a);
    DeleteText(b);
    // Both texts are deleted, leaving only the test's reference to "two".
    EXPECT_EQ(References(two), 1);
    host().Release(one);
    host().Release(two);
}

// SetText releases the old string and holds the new one, and views made afterwards follow the new
// string.
TEST_F(TextTest, SetTextViewsTheNewStringAndReleasesTheOld) {
    StartProbe();
    TAVIstringStruct* one = String("caf\xC3\xA9");
    TAVIstringStruct* two = String("th\xC3\xA9");
    twText* text = NewText(one);
    EXPECT_EQ(Read(text, "Windows").bytes, "caf\xE9");
    auto setText = Probe<void (*)(twText*, TAVIstringStruct*)>("probe_SetText");
    setText(text, two);
    EXPECT_EQ(References(one), 1);
    EXPECT_EQ(References(two), 2);
    EXPECT_EQ(Read(text, "Windows").bytes, "th\xE9") << "views follow the new string";
    uintptr_t address = Read(text, "Windows").address;
    // Setting the same string again must keep the converted view, shown by the unchanged address.
    setText(text, two);
    EXPECT_EQ(Read(text, "Windows").address, address) << "the same string again changes nothing";
    // A null string drops the held reference and leaves an empty text, as a null string does at
    // creation.
    setText(text, nullptr);
    EXPECT_EQ(References(two), 1);
    EXPECT_EQ(Read(text, "UTF8").length, 0);
    DeleteText(text);
    host().Release(one);
    host().Release(two);
}

// With TAVIBuildString hidden, the Windows-1252 rebuild of an encoding-less string cannot happen,
// so a view reports failure and the text keeps holding the original string.
TEST_F(TextTest, FailedRebuildOfAStringWithoutEncodingIsReported) {
    tavhost::HostConfig config;
    config.hiddenServices = {"TAVIBuildString"};
    StartProbe(std::move(config));
    TAVIstringStruct* string = String("\xE9", kTAVIEncodingNone);
    twText* text = NewText(string);
    EXPECT_TRUE(Read(text, "UTF16").failed);
    EXPECT_EQ(Probe<TAVIstringStruct* (*)(twText*)>("probe_TextString")(text), string);
    DeleteText(text);
    host().Release(string);
}

// probe_TextChain makes texts for the strings in the order given and writes the order it lists
// them in; the expected reverse order is newest first.
TEST_F(TextTest, ChainListsNewestFirstAndFreesEveryView) {
    StartProbe();
    std::vector<TAVIstringStruct*> strings = {String("a"), String("b"), String("c")};
    std::vector<TAVIstringStruct*> order;
    Probe<void (*)(const std::vector<TAVIstringStruct*>*, std::vector<TAVIstringStruct*>*)>("probe_TextChain")(
        &strings, &order);
    EXPECT_THAT(order, ::testing::ElementsAre(strings[2], strings[1], strings[0]));
    for (TAVIstringStruct* string : strings) {
        // Each string back at 1 shows every view in the chain was freed along with its reference.
        EXPECT_EQ(References(string), 1);
        host().Release(string);
    }
}

// ---- Building host strings

struct BuildCase {
    const char* what;
    // Input buffer; length below decides how much of it the build is given.
    std::string input;
    int64_t length;  // kWhole: the input's size
    uint32_t encoding;
    // True when the build must answer null; the expected byte and encoding fields are then left at
    // their defaults.
    bool null;
    std::string oldBytes = {};  // hosts before 2012.0
    // Encoding tag expected on hosts before 2012.0; the pair after it is for hosts from 2012.0.
    uint32_t oldEncoding = 0;
    std::string newBytes = {};  // hosts from 2012.0
    uint32_t newEncoding = 0;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.what; }

// A sentinel replaced by input.size() before the call, so the plug-in never receives -99; the -1
// and -3 cases test negative lengths for real.
constexpr int64_t kWhole = -99;

// Rules shown by the table: single-byte input that is pure ASCII is tagged ASCII, except UTF-8
// which stays UTF-8; the length 2 case over "abcdef" keeps "ab"; 1 << 31 is just past the largest
// int32 and gives null; and 3 bytes of UTF-32 are less than one 4-byte value and give null.
const BuildCase kBuildCases[] = {
    {"ASCII MacRoman is marked ASCII", "abc", kWhole, kTAVIEncodingMacRoman, false, "abc", kTAVIEncodingASCII, "abc",
     kTAVIEncodingASCII},
    {"ASCII Latin-1 is marked ASCII", "abc", kWhole, kTAVIEncodingLatin1, false, "abc", kTAVIEncodingASCII, "abc",
     kTAVIEncodingASCII},
    {"ASCII Windows-1252 is marked ASCII", "abc", kWhole, kTAVIEncodingWindows1252, false, "abc",
     kTAVIEncodingASCII, "abc", kTAVIEncodingASCII},
    {"ASCII without encoding is marked ASCII", "abc", kWhole, kTAVIEncodingNone, false, "abc", kTAVIEncodingASCII,
     "abc", kTAVIEncodingASCII},
    {"ASCII UTF-8 stays UTF-8", "abc", kWhole, kTAVIEncodingUTF8, false, "abc", kTAVIEncodingUTF8, "abc",
     kTAVIEncodingUTF8},
    {"MacRoman e acute stays MacRoman", "\x8E", kWhole, kTAVIEncodingMacRoman, false, "\x8E", kTAVIEncodingMacRoman,
     "\x8E", kTAVIEncodingMacRoman},
    {"a byte above 0x7F keeps no encoding", "\xE9", kWhole, kTAVIEncodingNone, false, "\xE9", kTAVIEncodingNone,
     "\xE9", kTAVIEncodingNone},
    {"a length shorter than the data", "abcdef", 2, kTAVIEncodingUTF8, false, "ab", kTAVIEncodingUTF8, "ab",
     kTAVIEncodingUTF8},
    {"UTF-16 is marked before 2012 and becomes UTF-8 after", U16({'a', 0xE9}), kWhole, kTAVIEncodingUTF16, false,
     U16({'a', 0xE9}), kTAVIEncodingUTF16, "a\xC3\xA9", kTAVIEncodingUTF8},
    {"UTF-32 goes through UTF-16 on old hosts", U32({'a', 0x1F600}), kWhole, kTAVIEncodingUTF32, false,
     U16({'a', 0xD83D, 0xDE00}), kTAVIEncodingUTF16, "a\xF0\x9F\x98\x80", kTAVIEncodingUTF8},
    {"length 0 gives null", "abc", 0, kTAVIEncodingUTF8, true},
    {"a negative length gives null", "abc", -1, kTAVIEncodingUTF8, true},
    {"a length beyond 31 bits gives null", "abc", int64_t{1} << 31, kTAVIEncodingUTF8, true},
    {"UTF-16 of length 0 gives null", "", 0, kTAVIEncodingUTF16, true},
    {"UTF-32 shorter than one value gives null", "abc", kWhole, kTAVIEncodingUTF32, true},
};

class TextBuilds : public TextTest, public ::testing::WithParamInterface<std::tuple<BuildCase, double>> {};

TEST_P(TextBuilds, MakeHostStringsMarkedWithTheirEncoding) {
    const auto& [c, version] = GetParam();
    StartProbe(version);
    TAVIstringStruct* built = Build(c.input, c.length == kWhole ? static_cast<int64_t>(c.input.size()) : c.length,
                                    c.encoding);
    // Checked before the null branch, so a build that answers null must still not leave a pending
    // host exception.
    EXPECT_FALSE(tavhost::TakeException());
    if (c.null) {
        EXPECT_EQ(built, nullptr);
        return;
    }
    ASSERT_NE(built, nullptr);
    // 2011.99 and 0.0 count as old, 2012.0 and later as new.
    bool old = version < 2012.0;
    EXPECT_EQ(tavhost::Bytes(built), old ? c.oldBytes : c.newBytes);
    EXPECT_EQ(tavhost::Encoding(built), old ? c.oldEncoding : c.newEncoding);
    host().Release(built);
}

INSTANTIATE_TEST_SUITE_P(Buffers, TextBuilds, ::testing::Combine(::testing::ValuesIn(kBuildCases), ::testing::ValuesIn(kVersions)),
                         [](const auto& info) {
                             return CaseName(std::get<0>(info.param).what) + "_" + VersionName(std::get<1>(info.param));
                         });

// A null pointer with a non-zero length gives null from the generic builder for all three
// encodings and from both width-specific builders, and raises nothing.
TEST_F(TextTest, NullDataBuildsNothing) {
    StartProbe();
    auto build = Probe<TAVIstringStruct* (*)(const void*, int64_t, unsigned)>("probe_BuildUnicodeString");
    auto build16 = Probe<TAVIstringStruct* (*)(const void*, int64_t)>("probe_BuildUnicodeStringUTF16");
    auto build32 = Probe<TAVIstringStruct* (*)(const void*, int64_t)>("probe_BuildUnicodeStringUTF32");
    for (uint32_t encoding : {kTAVIEncodingUTF8, kTAVIEncodingUTF16, kTAVIEncodingUTF32})
        EXPECT_EQ(build(nullptr, 4, encoding), nullptr);
    EXPECT_EQ(build16(nullptr, 4), nullptr);
    EXPECT_EQ(build32(nullptr, 4), nullptr);
    EXPECT_FALSE(tavhost::TakeException());
}

// The UTF-32 path by host version, seen through a value the host itself
// refuses to convert: only hosts before 2013.0 leave the conversion to the
// plug-in, which drops surrogate values.
struct UTF32PathCase {
    double version;
    // Bytes the host string must end up with for this version.
    std::string bytes;
    // Encoding tag the host string must carry for this version.
    uint32_t encoding;
};

void PrintTo(const UTF32PathCase& c, std::ostream* os) { *os << c.version; }

class TextUTF32Paths : public TextTest, public ::testing::WithParamInterface<UTF32PathCase> {};

TEST_P(TextUTF32Paths, ChooseWhoConverts) {
    const UTF32PathCase& c = GetParam();
    StartProbe(c.version);
    // Twelve bytes: 'a', a lone high surrogate and 'b'; the surrogate only survives where the host
    // keeps UTF-32 as it is.
    std::string input = U32({'a', 0xD800, 'b'});
    TAVIstringStruct* built =
        Probe<TAVIstringStruct* (*)(const void*, int64_t)>("probe_BuildUnicodeStringUTF32")(input.data(), 12);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(tavhost::Bytes(built), c.bytes);
    EXPECT_EQ(tavhost::Encoding(built), c.encoding);
    host().Release(built);
}

// On 0.0 the plug-in makes UTF-16 and drops the surrogate, giving "ab"; on 2012.0 the result is
// UTF-8 "ab"; from 2013.0 the host keeps all three values as UTF-32.
INSTANTIATE_TEST_SUITE_P(
    Hosts, TextUTF32Paths,
    ::testing::Values(UTF32PathCase{0.0, U16({'a', 'b'}), kTAVIEncodingUTF16},
                      UTF32PathCase{2012.0, "ab", kTAVIEncodingUTF8},
                      UTF32PathCase{2013.0, U32({'a', 0xD800, 'b'}), kTAVIEncodingUTF32}),
    [](const auto& info) { return VersionName(info.param.version); });

TEST_F(TextTest, LargeUTF32InputIsConvertedOnTheHeap) {
    // Version 2011.0 is before 2012.0, so the result is tagged UTF-16: 1000 values beyond the
    // first plane become 1000 pairs, 1000 x 2 units x 2 bytes = 4000 bytes.
    StartProbe(2011.0);
    std::u32string values(1000, U'\U0001F600');
    TAVIstringStruct* built = Probe<TAVIstringStruct* (*)(const void*, int64_t)>("probe_BuildUnicodeStringUTF32")(
        values.data(), static_cast<int64_t>(values.size() * 4));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(tavhost::Encoding(built), kTAVIEncodingUTF16);
    EXPECT_EQ(tavhost::Bytes(built).size(), 4000u);
    // The first 8 UTF-8 bytes are two copies of the 4-byte sequence for U+1F600, showing the pairs
    // decode back to the original values.
    EXPECT_EQ(UTF8Of(built).substr(0, 8), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    host().Release(built);
}

// A host short of memory answers nil, never a C++ exception through the
// plug-in: the text builder then answers null and raises nothing itself.
TEST_F(TextTest, AStringTheHostCannotMakeIsNull) {
    StartProbe();
    // The host is set to fail an allocation, and the build of "abc" must answer null with no
    // exception pending.
    host().FailAllocations(1);
    EXPECT_EQ(Build("abc", 3, kTAVIEncodingUTF8), nullptr);
    EXPECT_FALSE(tavhost::TakeException());
}

class TextCStrings : public TextTest, public ::testing::WithParamInterface<double> {};

TEST_P(TextCStrings, BecomeHostStrings) {
    StartProbe(GetParam());
    // Takes a C string, an encoding and a byte maximum; the cases show the copy stops at the
    // maximum or at the first NUL, whichever comes first.
    auto cString = Probe<TAVIstringStruct* (*)(const char*, unsigned, int)>("probe_CString2TWmax");
    struct {
        const char* what;
        const char* s;
        unsigned encoding;
        int max;
        const char* bytes;  // null: no string
    } cases[] = {
        {"cut at max", "abcdef", kTAVIEncodingUTF8, 3, "abc"},
        {"stops at the NUL", "abc", kTAVIEncodingUTF8, 10, "abc"},
        {"a max of 0 gives null", "abc", kTAVIEncodingUTF8, 0, nullptr},
        {"an empty string gives null", "", kTAVIEncodingUTF8, 10, nullptr},
        {"a null string gives null", nullptr, kTAVIEncodingUTF8, 10, nullptr},
        {"Latin-1 keeps its bytes", "caf\xE9", kTAVIEncodingLatin1, 10, "caf\xE9"},
    };
    for (const auto& c : cases) {
        TAVIstringStruct* built = cString(c.s, c.encoding, c.max);
        if (!c.bytes) {
            EXPECT_EQ(built, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(built, nullptr) << c.what;
        EXPECT_EQ(tavhost::Bytes(built), c.bytes) << c.what;
        host().Release(built);
    }

    // Zero-terminated UTF-16 with e acute and a surrogate pair; the UTF-8 read-back proves the
    // pair was kept as one value.
    const uint16_t utf16[] = {'h', 0xE9, 0xD83D, 0xDE00, 0};
    TAVIstringStruct* wide16 = Probe<TAVIstringStruct* (*)(const uint16_t*)>("probe_UnicodeCString16")(utf16);
    ASSERT_NE(wide16, nullptr);
    EXPECT_EQ(UTF8Of(wide16), "h\xC3\xA9\xF0\x9F\x98\x80");
    host().Release(wide16);
    TAVIstringStruct* wide32 = Probe<TAVIstringStruct* (*)(const wchar_t*)>("probe_UnicodeCString32")(L"h\u00E9\U0001F600");
    ASSERT_NE(wide32, nullptr);
    EXPECT_EQ(UTF8Of(wide32), "h\xC3\xA9\xF0\x9F\x98\x80");
    host().Release(wide32);
    // Null and empty zero-terminated wide strings both give null.
    EXPECT_EQ(Probe<TAVIstringStruct* (*)(const uint16_t*)>("probe_UnicodeCString16")(nullptr), nullptr);
    EXPECT_EQ(Probe<TAVIstringStruct* (*)(const wchar_t*)>("probe_UnicodeCString32")(nullptr), nullptr);
    const uint16_t empty[] = {0};
    EXPECT_EQ(Probe<TAVIstringStruct* (*)(const uint16_t*)>("probe_UnicodeCString16")(empty), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TextCStrings, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return VersionName(info.param); });

// probe_StringLength counts 32-bit values up to the first zero: {1, 0x1F600, 3, 0, 5} gives 3 and
// ignores the 5, a lone zero gives 0, and a null pointer gives 0.
TEST_F(TextTest, StringLengthCountsUpToTheZero) {
    StartProbe();
    auto length = Probe<size_t (*)(const uint32_t*)>("probe_StringLength");
    const uint32_t three[] = {1, 0x1F600, 3, 0, 5};
    const uint32_t none[] = {0};
    EXPECT_EQ(length(three), 3u);
    EXPECT_EQ(length(none), 0u);
    EXPECT_EQ(length(nullptr), 0u);
}

// ---- Text values

struct TextCase {
    const char* what;
    std::string input;
    // Same kWhole sentinel as the build cases, replaced by input.size() before the call.
    int64_t length;  // kWhole: the input's size
    uint32_t encoding;
    // Expected UTF-8 of the RuntimeText, or null when the build must answer no Text.
    const char* utf8;  // null: no Text
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

// Unlike the views, an untagged byte is read as Latin-1 here; UTF-32, the unknown code 0x0700,
// zero, negative and lengths of 1 << 32 all give null.
const TextCase kTextCases[] = {
    {"UTF-8", "caf\xC3\xA9", kWhole, kTAVIEncodingUTF8, "caf\xC3\xA9"},
    {"MacRoman", "\x8E", kWhole, kTAVIEncodingMacRoman, "\xC3\xA9"},
    {"Windows-1252", "\x80", kWhole, kTAVIEncodingWindows1252, "\xE2\x82\xAC"},
    {"Latin-1", "\xFC", kWhole, kTAVIEncodingLatin1, "\xC3\xBC"},
    {"ASCII", "abc", kWhole, kTAVIEncodingASCII, "abc"},
    {"no encoding is read as Latin-1", "\xE9", kWhole, kTAVIEncodingNone, "\xC3\xA9"},
    {"UTF-16", U16({'a', 0xE9}), kWhole, kTAVIEncodingUTF16, "a\xC3\xA9"},
    {"UTF-32 has no name and gives null", U32({'a'}), kWhole, kTAVIEncodingUTF32, nullptr},
    {"an unknown code gives null", "abc", kWhole, 0x0700, nullptr},
    {"length 0 gives null", "abc", 0, kTAVIEncodingUTF8, nullptr},
    {"a negative length gives null", "abc", -3, kTAVIEncodingUTF8, nullptr},
    {"a length beyond 31 bits gives null", "abc", int64_t{1} << 32, kTAVIEncodingUTF8, nullptr},
};

class TextValues : public TextTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextValues, AreBuiltWithTheEncodingsName) {
    const TextCase& c = GetParam();
    StartProbe();
    // kWhole is replaced by the input size here, so the plug-in receives either the real length or
    // the case's deliberate bad length.
    RuntimeText* text = Probe<RuntimeText* (*)(const char*, int64_t, unsigned)>("probe_BuildText")(
        c.input.data(), c.length == kWhole ? static_cast<int64_t>(c.input.size()) : c.length, c.encoding);
    if (!c.utf8) {
        EXPECT_EQ(text, nullptr);
        return;
    }
    ASSERT_NE(text, nullptr);
    // TextUTF8 reads the RuntimeText back in UTF-8, so every encoding is compared on one form.
    EXPECT_EQ(tavhost::TextUTF8(text), c.utf8);
    host().Release(text);
}

INSTANTIATE_TEST_SUITE_P(Encodings, TextValues, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// probe_TextData returns whether the named conversion worked and fills bytes; US-ASCII cannot hold
// e acute and an unknown name is refused, both leaving bytes empty.
TEST_F(TextTest, HostTextServicesConvertCompareAndCount) {
    StartProbe();
    RuntimeText* cafe = tavhost::NewText("Caf\xC3\xA9");
    RuntimeText* upper = tavhost::NewText("CAF\xC3\xA9");
    RuntimeText* other = tavhost::NewText("cafe");
    auto data = Probe<bool (*)(RuntimeText*, const char*, std::string*)>("probe_TextData");
    struct {
        const char* name;
        bool converts;
        std::string bytes;
    } encodings[] = {
        {"UTF-8", true, "Caf\xC3\xA9"},          {"utf-16", true, U16({'C', 'a', 'f', 0xE9})},
        {"macintosh", true, "Caf\x8E"},           {"windows-1252", true, "Caf\xE9"},
        {"ISO-8859-1", true, "Caf\xE9"},          {"UTF-32", true, U32({'C', 'a', 'f', 0xE9})},
        {"US-ASCII", false, ""},                  {"no such encoding", false, ""},
    };
    for (const auto& e : encodings) {
        std::string bytes;
        EXPECT_EQ(data(cafe, e.name, &bytes), e.converts) << e.name;
        EXPECT_EQ(bytes, e.bytes) << e.name;
    }
    // Comparison ignores letter case and gives -1, 0 or 1; "cafe" sorts before "Café", and nil
    // counts as empty text, so it sorts before a non-empty one.
    auto compare = Probe<int32_t (*)(RuntimeText*, RuntimeText*)>("probe_CompareText");
    EXPECT_EQ(compare(cafe, upper), 0) << "letter case does not count";
    EXPECT_EQ(compare(other, cafe), -1);
    EXPECT_EQ(compare(cafe, other), 1);
    EXPECT_EQ(compare(nullptr, other), -1) << "nil is empty";

    // Lock and unlock are called as a pair with nothing checked, so they only have to run without
    // error on a live Text.
    Probe<void (*)(RuntimeText*)>("probe_LockText")(cafe);
    Probe<void (*)(RuntimeText*)>("probe_UnlockText")(cafe);
    for (RuntimeText* text : {cafe, upper, other}) host().Release(text);
}

TEST_F(TextTest, HostReadsAStringPropertyAsText) {
    StartProbe();
    TAVIobjectStruct* exception = tavhost::NewObject("RuntimeException");
    TAVIstringStruct* message = String("\x8E", kTAVIEncodingMacRoman);
    // The object takes the string, so the test's own reference is released right after and the
    // property read below still finds it.
    ASSERT_TRUE(tavhost::services::SetProperty<TAVIstringStruct*>(exception, "Message", message));
    host().Release(message);
    auto property = Probe<RuntimeText* (*)(TAVIobjectStruct*, const char*)>("probe_PropertyText");
    // The MacRoman byte must come back as the UTF-8 of e acute, showing the property is read
    // through the string's own encoding.
    RuntimeText* text = property(exception, "Message");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(tavhost::TextUTF8(text), "\xC3\xA9");
    host().Release(text);
    // A property that is not a string and a missing property both answer null.
    EXPECT_EQ(property(exception, "ErrorNumber"), nullptr) << "an integer is no text";
    EXPECT_EQ(property(exception, "NoSuchProperty"), nullptr);
    host().Release(exception);
}

// Null data with length 3 must give no Text.
TEST_F(TextTest, NullDataBuildsNoText) {
    StartProbe();
    EXPECT_EQ(Probe<RuntimeText* (*)(const char*, int64_t, unsigned)>("probe_BuildText")(nullptr, 3, kTAVIEncodingUTF8),
              nullptr);
}

// ---- Pascal strings

struct PStringCase {
    const char* what;
    // Source kind: "cstring", "cstring with length" or "host string".
    const char* kind;   // "cstring", "cstring with length", "host string"
    std::string input;
    // When true a null pointer is passed whatever the kind, and the holder must come back without
    // a buffer.
    bool nullSource;
    // Read only for "cstring with length"; the other kinds take their length from the source.
    int length;         // for "cstring with length"
    int expectedLength;
    // False only for null sources, where the holder has no buffer at all.
    bool hasBuffer;
};

void PrintTo(const PStringCase& c, std::ostream* os) { *os << c.what; }

// 300 bytes, over the 255 a Pascal string can hold, so every kind has to cut it.
const std::string k300(300, 'x');

// A negative length still gives a buffer with a zero length byte, unlike a null source; the host
// string case is handed 4 raw bytes tagged UTF-16 and expects them copied as they are, not
// converted.
const PStringCase kPStringCases[] = {
    {"a C string", "cstring", "abc", false, 0, 3, true},
    {"a C string of 300 bytes keeps 255", "cstring", k300, false, 0, 255, true},
    {"a length of 300 keeps 255", "cstring with length", k300, false, 300, 255, true},
    {"a length shorter than the string", "cstring with length", "abcdef", false, 2, 2, true},
    {"a negative length gives an empty Pascal string", "cstring with length", "abc", false, -5, 0, true},
    {"a null C string gives an empty holder", "cstring", "", true, 0, 0, false},
    {"a host string gives its raw bytes", "host string", std::string("\xFF\xFE" "a\0", 4), false, 0, 4, true},
    {"a host string of 300 bytes keeps 255", "host string", k300, false, 0, 255, true},
    {"a null host string gives an empty holder", "host string", "", true, 0, 0, false},
};

class TextPStrings : public TextTest, public ::testing::WithParamInterface<PStringCase> {};

TEST_P(TextPStrings, HoldALengthByteAndAtMost255Bytes) {
    const PStringCase& c = GetParam();
    StartProbe();
    TAVIstringStruct* string = nullptr;
    const void* source = c.nullSource ? nullptr : c.input.c_str();
    // For a host string source the pointer is replaced by a host String made from the same bytes
    // tagged UTF-16, and kept so it can be released at the end.
    if (std::string(c.kind) == "host string" && !c.nullSource) source = string = String(c.input, kTAVIEncodingUTF16);
    ProbePString out;
    Probe<void (*)(const char*, const void*, int, ProbePString*)>("probe_PString")(c.kind, source, c.length, &out);
    EXPECT_EQ(out.length, c.expectedLength);
    EXPECT_EQ(out.hasBuffer, c.hasBuffer);
    if (c.hasBuffer) {
        // Expected buffer layout: a length byte, the kept bytes, then seven NULs; "abc" gives
        // "\x03abc" followed by 7 zero bytes, 11 in all.
        std::string expected(1, static_cast<char>(c.expectedLength));
        expected += c.input.substr(0, static_cast<size_t>(c.expectedLength));
        expected.append(7, '\0');
        EXPECT_EQ(out.buffer, expected);
    }
    // Only the host string case made a string, so only it is released.
    if (string) host().Release(string);
}

INSTANTIATE_TEST_SUITE_P(Sources, TextPStrings, ::testing::ValuesIn(kPStringCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// ---- Pure conversions

TEST_F(TextTest, IsASCIILooksForTheTopBit) {
    // Only the top bit matters: the empty string, NUL and 0x7F are ASCII, while any byte from 0x80
    // up makes the whole string non-ASCII.
    StartProbe();
    auto isASCII = Probe<bool (*)(const std::string*)>("probe_IsASCII");
    struct {
        std::string bytes;
        bool ascii;
    } cases[] = {{"", true}, {"abc", true}, {std::string("a\0\x7F", 3), true}, {"\x80", false}, {"ab\xFF", false}};
    for (const auto& c : cases) EXPECT_EQ(isASCII(&c.bytes), c.ascii) << ::testing::PrintToString(c.bytes);
}

struct EncodeCase {
    const char* what;
    std::vector<uint32_t> values;
    std::vector<uint16_t> units;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.what; }

class TextEncodeUTF16 : public TextTest, public ::testing::WithParamInterface<EncodeCase> {};

// Encoding trace: 0x10000 minus 0x10000 is 0, giving 0xD800 0xDC00; 0x10FFFF minus 0x10000 is
// 0xFFFFF, giving 0xDBFF 0xDFFF; surrogate values are dropped and values past 0x10FFFF become
// 0xFFFD.
TEST_P(TextEncodeUTF16, FromUTF32) {
    StartProbe();
    std::vector<uint16_t> units;
    Probe<void (*)(const std::vector<uint32_t>*, std::vector<uint16_t>*)>("probe_UTF32ToUTF16")(&GetParam().values,
                                                                                               &units);
    EXPECT_EQ(units, GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TextEncodeUTF16,
    ::testing::Values(EncodeCase{"first plane values are one unit", {'a', 0xE9, 0xFFFF}, {'a', 0xE9, 0xFFFF}},
                      EncodeCase{"surrogate values are dropped", {'a', 0xD800, 0xDFFF, 'b'}, {'a', 'b'}},
                      EncodeCase{"later planes become a pair", {0x10000, 0x10FFFF}, {0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
                      EncodeCase{"values beyond Unicode become the replacement character", {0x110000, 0xFFFFFFFF},
                                 {0xFFFD, 0xFFFD}},
                      EncodeCase{"nothing gives nothing", {}, {}}),
    [](const auto& info) { return CaseName(info.param.what); });

struct DecodeUnitsCase {
    const char* what;
    std::vector<uint16_t> units;
    std::vector<uint32_t> values;
};

void PrintTo(const DecodeUnitsCase& c, std::ostream* os) { *os << c.what; }

class TextDecodeUTF16 : public TextTest, public ::testing::WithParamInterface<DecodeUnitsCase> {};

// Decoding trace for two high surrogates and a low: the first high is dropped because a high
// follows, and 0xD801 with 0xDC00 gives ((0xD801 - 0xD800) << 10) + (0xDC00 - 0xDC00) + 0x10000 =
// 0x10400.
TEST_P(TextDecodeUTF16, ToUTF32) {
    StartProbe();
    std::vector<uint32_t> values;
    Probe<void (*)(const std::vector<uint16_t>*, std::vector<uint32_t>*)>("probe_UTF16ToUTF32")(&GetParam().units,
                                                                                               &values);
    EXPECT_EQ(values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Units, TextDecodeUTF16,
    ::testing::Values(DecodeUnitsCase{"pairs combine", {0xD800, 0xDC00, 0xDBFF, 0xDFFF}, {0x10000, 0x10FFFF}},
                      DecodeUnitsCase{"a high surrogate before a letter goes alone", {0xDBFF, 'x', 'y'}, {'x', 'y'}},
                      DecodeUnitsCase{"a low surrogate before a letter goes alone", {0xDFFF, 'x'}, {'x'}},
                      DecodeUnitsCase{"two high surrogates and a low make one pair", {0xD800, 0xD801, 0xDC00},
                                      {0x10400}},
                      DecodeUnitsCase{"a trailing surrogate is kept", {'x', 0xDBFF}, {'x', 0xDBFF}},
                      DecodeUnitsCase{"nothing gives nothing", {}, {}}),
    [](const auto& info) { return CaseName(info.param.what); });

}  // namespace
