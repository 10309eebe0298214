// qvrutil's byte tools for strings and memory blocks, through the registered
// global methods and the TextEncoding extension: encoding names and tags, the
// hash, the XOR, four-character codes, copies and addresses. None of them
// raises; a nil argument or a failed allocation gives nil.
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "qvrutil_fixture.h"

namespace {

using StringFn = TAVIstringStruct* (*)(TAVIstringStruct*);
using HashFn = uint32_t (*)(TAVIstringStruct*);
using SetEncodingFn = void (*)(TAVIstringStruct*, uint32_t);
using FromOSTypeFn = TAVIstringStruct* (*)(int32_t);
using ToOSTypeFn = int32_t (*)(TAVIstringStruct*);
using StringToBlockFn = TAVImemoryBlockStruct* (*)(TAVIstringStruct*);
using BlockToStringFn = TAVIstringStruct* (*)(TAVImemoryBlockStruct*);
using BlockToStringWithLengthFn = TAVIstringStruct* (*)(TAVImemoryBlockStruct*, int32_t);
using BlockFn = TAVImemoryBlockStruct* (*)(TAVImemoryBlockStruct*);
using BlockWithLengthFn = TAVImemoryBlockStruct* (*)(TAVImemoryBlockStruct*, int32_t);
using XorFn = TAVIstringStruct* (*)(TAVIstringStruct*, int32_t);
using ObjectAddressFn = int32_t (*)(TAVIobjectStruct*);
using StringAddressFn = int32_t (*)(TAVIstringStruct*);
using TextAddressFn = int32_t (*)(RuntimeText*);
using InternetNameFn = TAVIstringStruct* (*)(TAVIobjectStruct*);

// Two codes that share the name Shift_JIS; the name tests expect both to answer it.
constexpr uint32_t kShiftJISDOS = 1056;
constexpr uint32_t kShiftJISOther = 2561;

// A string or nil, as a program sees a result.
struct StringResult {
    // Defaults to nil, so Nil() is a value-initialised StringResult, and Tagged always clears the
    // flag.
    bool nil = true;
    // Raw bytes exactly as the host holds them, embedded NULs included.
    std::string bytes;
    // The string's encoding tag; equality compares it too, so right bytes under a wrong tag still
    // fail.
    uint32_t encoding = 0;
    bool operator==(const StringResult& other) const {
        return nil == other.nil && bytes == other.bytes && encoding == other.encoding;
    }
};

// GoogleTest prints failures through this; the tag is shown in hex and the stream is put back to
// decimal afterwards.
std::ostream& operator<<(std::ostream& os, const StringResult& r) {
    if (r.nil) return os << "nil";
    return os << '"' << r.bytes << "\" (" << r.bytes.size() << " bytes) tagged 0x" << std::hex << r.encoding
              << std::dec;
}

StringResult Nil() { return {}; }
StringResult Tagged(std::string bytes, uint32_t encoding) { return {false, std::move(bytes), encoding}; }

// A block or nil.
struct BlockResult {
    bool nil = true;
    std::string bytes;
    bool operator==(const BlockResult& other) const { return nil == other.nil && bytes == other.bytes; }
};

std::ostream& operator<<(std::ostream& os, const BlockResult& r) {
    if (r.nil) return os << "nil";
    return os << "block of " << r.bytes.size() << " bytes \"" << r.bytes << '"';
}

BlockResult NilBlock() { return {}; }
BlockResult Block(std::string bytes) { return {false, std::move(bytes)}; }

// Hosts that reach a string's bytes in different ways.
struct HostSetup {
    // Label for SCOPED_TRACE, so a failure names the host it happened on.
    const char* what;
    // Host version handed to HostConfig; the tests use 2016.0 and 2019.02.
    double version;
    // When set, the host hides its LenB global method, so the plug-in has to reach string lengths
    // another way.
    bool withoutLenB;
};

// The hash, string-to-block, clone and XOR tests run once under each of these three setups,
// restarting the plug-in between them.
const HostSetup kHosts[] = {
    {"host whose records plug-ins read directly", 2016.0, false},
    {"host with opaque records", 2019.02, false},
    {"host without LenB", 2019.02, true},
};

class StringsTest : public tavtest::UtilTest {
protected:
    // Fails the test if any plug-in call left an exception raised, which is how every test here
    // checks that nothing raises. The streamed message is evaluated only on failure, so `raised`
    // is dereferenced only when it holds a value.
    void TearDown() override {
        std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
        EXPECT_FALSE(raised) << "raised " << raised->className << ": " << raised->message;
        UtilTest::TearDown();
    }

    // Builds a fresh host from the setup and starts the plug-in on it; loops call it once per
    // setup.
    void Start(const HostSetup& setup) {
        tavhost::HostConfig config;
        config.version = setup.version;
        if (setup.withoutLenB) config.hiddenGlobalMethods = {"LenB"};
        StartUtil(std::move(config));
    }

    // Takes a result apart and releases it.
    StringResult Take(TAVIstringStruct* string) {
        // Takes ownership: the handle is released here, so a result must not be used after Take
        // and must not be released again.
        if (!string) return Nil();
        StringResult result = Tagged(tavhost::Bytes(string), tavhost::Encoding(string));
        host().Release(string);
        return result;
    }
    // The block form of Take, with the same ownership rule.
    BlockResult Take(TAVImemoryBlockStruct* block) {
        if (!block) return NilBlock();
        BlockResult result = Block(tavhost::MemoryBlockBytes(block));
        host().Release(block);
        return result;
    }

    // Calls `method` on a new string of those bytes (nil for nullopt).
    template <class Fn, class... Extra>
    auto OnString(Fn method, std::optional<std::string> bytes, uint32_t encoding, Extra... extra) {
        // The input string is created and released here, but the result is not; string- or
        // block-returning methods must have their results passed through Take or released by hand.
        TAVIstringStruct* string = bytes ? String(*bytes, encoding) : nullptr;
        auto result = method(string, extra...);
        if (string) host().Release(string);
        return result;
    }
    template <class Fn, class... Extra>
    auto OnBlock(Fn method, std::optional<std::string> bytes, Extra... extra) {
        // Same as OnString, for memory blocks; nullopt passes a nil block.
        TAVImemoryBlockStruct* block = bytes ? tavhost::NewMemoryBlock(*bytes) : nullptr;
        auto result = method(block, extra...);
        if (block) host().Release(block);
        return result;
    }

    // Wraps a bare pointer as a memory block. The tests use such a block as one whose size is
    // unknown.
    TAVImemoryBlockStruct* PointerBlock(void* data) {
        return Service<TAVIPtrToMemoryBlock_fn>(tavi::lookup::TAVIPtrToMemoryBlock)(data);
    }

    // Each lookup is by the full declaration text, which has to match the plug-in's registration
    // character for character.
    StringFn EncodingName() { return Global<StringFn>("EncodingNameQVR(extends Text as string) as string"); }
    HashFn Hash() { return Global<HashFn>("GetHash32QVR(s as string) as UInt32"); }
    HashFn GetEncoding() { return Global<HashFn>("GetEncodingOfStringQVR(s as string) as UInt32"); }
    SetEncodingFn SetEncoding() {
        return Global<SetEncodingFn>("SetEncodingOfStringQVR(s as string, encoding as UInt32)");
    }
    XorFn Xor() { return Global<XorFn>("BitwiseXORStringBytesQVR(s as string, v as integer) as string"); }
    StringToBlockFn StringToBlock() {
        return Global<StringToBlockFn>("StringToMemoryBlockQVR(s as string) as memoryblock");
    }
    BlockToStringFn BlockToString() {
        return Global<BlockToStringFn>("MemoryBlockToStringQVR(s as memoryblock) as string");
    }
    BlockToStringWithLengthFn BlockToStringWithLength() {
        return Global<BlockToStringWithLengthFn>(
            "MemoryBlockToStringWithLengthQVR(s as memoryblock,len as integer) as string");
    }
    StringFn CloneString() { return Global<StringFn>("CloneStringQVR(s as string) as string"); }
    BlockFn CloneBlock() { return Global<BlockFn>("CloneMemoryBlockQVR(s as memoryblock) as memoryblock"); }
    BlockWithLengthFn CloneBlockWithLength() {
        return Global<BlockWithLengthFn>(
            "CloneMemoryBlockWithLengthQVR(s as memoryblock,len as integer) as memoryblock");
    }
};

// --- Encoding names ---------------------------------------------------------

struct NameCase {
    // Case label shown by PrintTo and turned into the test name.
    const char* what;
    // The encoding code under test.
    uint32_t code;
    // The name both routes must answer, tagged ASCII.
    const char* name;
};

// Makes GoogleTest print the label instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class EncodingNames : public StringsTest, public ::testing::WithParamInterface<NameCase> {};

// Checks two routes to one name: the TextEncoding extension on an encoding object, and
// EncodingNameQVR on a string tagged with the same code. Both give the same ASCII-tagged name.
TEST_P(EncodingNames, OfATextEncodingAndOfAStringsTagAreTheSameASCIIName) {
    const NameCase& c = GetParam();
    TAVIobjectStruct* encoding = tavhost::NewTextEncoding(c.code);
    auto internetName = Extension<InternetNameFn>("TextEncoding", "InternetNameQVR as string");
    EXPECT_EQ(Take(internetName(encoding)), Tagged(c.name, kTAVIEncodingASCII));
    // The encoding object is released before the string route runs; the name result was already
    // released by Take.
    host().Release(encoding);
    EXPECT_EQ(Take(OnString(EncodingName(), "text", c.code)), Tagged(c.name, kTAVIEncodingASCII));
}

// Codes 8 and 0x12345678 are absent from the table below, so they answer "Unknown Encoding" rather
// than nil.
INSTANTIATE_TEST_SUITE_P(
    Codes, EncodingNames,
    ::testing::Values(NameCase{"UTF-8", kTAVIEncodingUTF8, "UTF-8"},
                      NameCase{"no encoding", kTAVIEncodingNone, "No Encoding"},
                      NameCase{"code 8 has no name", 8, "Unknown Encoding"},
                      NameCase{"a code beyond the table", 0x12345678, "Unknown Encoding"},
                      NameCase{"MacRoman is code 0", kTAVIEncodingMacRoman, "macintosh"},
                      NameCase{"Windows 1252", 1280, "windows-1252"},
                      NameCase{"2564 is another Latin 1", 2564, "ISO-8859-1"},
                      NameCase{"Shift JIS as a DOS code page", kShiftJISDOS, "Shift_JIS"},
                      NameCase{"Shift JIS among the others", kShiftJISOther, "Shift_JIS"},
                      NameCase{"UTF-32 little-endian", 0x1C000100, "UTF-32LE"}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// Every code the host's encodings answer a name for, as "code name" pairs,
// and the codes between them, which have none.
constexpr const char kEveryEncodingName[] =
    "0 macintosh; 1 Shift_JIS; 2 Big5; 3 EUC-KR; 4 X-MAC-ARABIC; 5 X-MAC-HEBREW; 6 X-MAC-GREEK; "
    "7 X-MAC-CYRILLIC; 9 X-MAC-DEVANAGARI; 10 X-MAC-GURMUKHI; 11 X-MAC-GUJARATI; 12 X-MAC-ORIYA; "
    "13 X-MAC-BENGALI; 14 X-MAC-TAMIL; 15 X-MAC-TELUGU; 16 X-MAC-KANNADA; 17 X-MAC-MALAYALAM; "
    "18 X-MAC-SINHALESE; 19 X-MAC-BURMESE; 20 X-MAC-KHMER; 21 TIS-620; 22 X-MAC-LAOTIAN; 23 X-MAC-GEORGIAN; "
    "24 X-MAC-ARMENIAN; 25 GB2312; 26 X-MAC-TIBETAN; 27 X-MAC-MONGOLIAN; 28 X-MAC-ETHIOPIC; 29 X-MAC-CE; "
    "30 X-MAC-VIETNAMESE; 31 X-MAC-EXTARABIC; 33 Adobe-Symbol-Encoding; 34 X-MAC-DINGBATS; 35 X-MAC-TURKISH; "
    "36 X-MAC-CROATIAN; 37 X-MAC-ICELANDIC; 38 X-MAC-ROMANIAN; 39 MacCeltic; 40 MacGaelic; "
    "256 UTF-16; 134217984 UTF-8; 201326848 UTF-32; 268435712 UTF-16BE; 335544576 UTF-16LE; "
    "402653440 UTF-32BE; 469762304 UTF-32LE; "
    "513 ISO-8859-1; 514 ISO-8859-2; 515 ISO-8859-3; 516 ISO-8859-4; 517 ISO-8859-5; 518 ISO-8859-6-I; "
    "519 ISO-8859-7; 520 ISO-8859-8-I; 521 ISO-8859-9; 522 ISO-8859-10; 525 ISO-8859-13; 526 ISO-8859-14; "
    "527 ISO-8859-15; "
    "1024 cp437; 1029 cp737; 1030 cp775; 1040 cp850; 1041 IBM851; 1042 cp852; 1043 cp855; 1044 cp857; "
    "1045 cp860; 1046 cp861; 1047 DOS-862; 1048 cp863; 1049 cp864; 1050 cp865; 1051 cp866; 1052 IBM869; "
    "1053 TIS-620; 1056 Shift_JIS; 1057 GBK; 1058 EUC-KR; 1059 Big5; "
    "1280 windows-1252; 1281 windows-1250; 1282 windows-1251; 1283 windows-1253; 1284 windows-1254; "
    "1285 windows-1255; 1286 windows-1256; 1287 windows-1257; 1288 windows-1258; 1296 Johab; "
    "1536 US-ASCII; 2561 Shift_JIS; 2562 KOI8-R; 2564 ISO-8859-1";
// Codes next to the table's entries: 8 lies between 7 and 9, 1023 and 1025 around 1024, 2563
// between 2562 and 2564, and 0x8000101 one above UTF-8's 134217984, which is 0x8000100.
constexpr uint32_t kCodesWithoutName[] = {8,    32,   41,   255,  257,  512,  523,  524,  528,  1023, 1025,
                                          1028, 1031, 1054, 1055, 1060, 1279, 1289, 1295, 1297, 1535, 1537,
                                          2560, 2563, 2565, 0x4000100, 0x8000101};

// Walks every pair in kEveryEncodingName through the extension, then checks that each gap code
// answers "Unknown Encoding".
TEST_F(StringsTest, EveryCodeOfTheTableHasItsNameAndTheCodesBetweenHaveNone) {
    auto internetName = Extension<InternetNameFn>("TextEncoding", "InternetNameQVR as string");
    // Makes an encoding object for the code, takes its name and releases the object, so each call
    // leaves nothing behind.
    const auto nameOf = [&](uint32_t code) {
        TAVIobjectStruct* encoding = tavhost::NewTextEncoding(code);
        auto name = Take(internetName(encoding));
        host().Release(encoding);
        return name;
    };
    // Pairs are split on ';'. The leading space of each piece is skipped by >>, and the last pair
    // needs no trailing ';'. A trailing ';' would add an empty piece and fail the ASSERT.
    std::istringstream pairs(kEveryEncodingName);
    int named = 0;
    for (std::string pair; std::getline(pairs, pair, ';');) {
        std::istringstream fields(pair);
        uint32_t code = 0;
        std::string name;
        ASSERT_TRUE(fields >> code >> name) << pair;
        EXPECT_EQ(nameOf(code), Tagged(name, kTAVIEncodingASCII)) << code;
        ++named;
    }
    // The count guards against the parse silently stopping early and skipping names.
    EXPECT_EQ(named, 94) << "pairs read";
    for (uint32_t code : kCodesWithoutName) EXPECT_EQ(nameOf(code), Tagged("Unknown Encoding", kTAVIEncodingASCII)) << code;
}

// With both integer property getters hidden, the plug-in cannot read the encoding's code. It
// answers a fixed message string, and TearDown confirms nothing was raised.
TEST_F(StringsTest, AnEncodingWhoseCodeCannotBeReadAnswersAMessageNotAnException) {
    // StartHostWithout and Load replace the fixture's usual start, so the hidden services are in
    // place before qvrutil loads.
    StartHostWithout({"TAVIGetPropValueInteger", "TAVIGetPropValueInt"});
    Load("qvrutil");
    TAVIobjectStruct* encoding = tavhost::NewTextEncoding(kTAVIEncodingUTF8);
    auto internetName = Extension<InternetNameFn>("TextEncoding", "InternetNameQVR as string");
    EXPECT_EQ(Take(internetName(encoding)), Tagged("Failed to get encoding.", kTAVIEncodingASCII));
    host().Release(encoding);
}

// Unlike the extension, which always answers a string, a nil string gives a nil name.
TEST_F(StringsTest, ANilStringHasNoEncodingName) {
    EXPECT_EQ(Take(EncodingName()(nullptr)), Nil());
}

// --- Encoding tags ----------------------------------------------------------

TEST_F(StringsTest, TheEncodingTagIsReadAndSetOnTheVeryStringWithoutConversion) {
    // "café" in UTF-8; the two bytes C3 A9 make any conversion show up in the byte check below.
    TAVIstringStruct* text = String("caf\xC3\xA9", kTAVIEncodingUTF8);
    EXPECT_EQ(GetEncoding()(text), kTAVIEncodingUTF8);
    // Only the tag changes: the bytes stay C3 A9 and are not converted to Latin-1.
    SetEncoding()(text, kTAVIEncodingLatin1);
    EXPECT_EQ(tavhost::Encoding(text), kTAVIEncodingLatin1);
    EXPECT_EQ(tavhost::Bytes(text), "caf\xC3\xA9");
    EXPECT_EQ(GetEncoding()(text), kTAVIEncodingLatin1);
    host().Release(text);

    // A nil string reads as encoding none, and setting a tag on nil does nothing; TearDown checks
    // that it does not raise.
    EXPECT_EQ(GetEncoding()(nullptr), kTAVIEncodingNone) << "nil is the empty string, without encoding";
    SetEncoding()(nullptr, kTAVIEncodingUTF8);
}

// --- GetHash32QVR -----------------------------------------------------------

struct HashCase {
    // Label for output and the generated test name.
    const char* what;
    // nullopt passes a nil string.
    std::optional<std::string> bytes;
    uint32_t encoding;
    // Expected 32-bit hash.
    uint32_t hash;
};

void PrintTo(const HashCase& c, std::ostream* os) { *os << c.what; }

class Hashes : public StringsTest, public ::testing::WithParamInterface<HashCase> {};

// The same hash is expected whichever way the host exposes string bytes.
TEST_P(Hashes, FoldCaseAndRotateOverTheRawBytes) {
    const HashCase& c = GetParam();
    for (const HostSetup& setup : kHosts) {
        SCOPED_TRACE(setup.what);
        Start(setup);
        EXPECT_EQ(OnString(Hash(), c.bytes, c.encoding), c.hash);
    }
}

// "abc" and "ABC" hash alike, so ASCII letters are folded. Nil and "" both give 1. C4 and E4
// differ only by 0x20, and their hashes are 0x10 XOR C4 = 0xD4 and 0x10 XOR E4 = 0xF4, so bytes
// above 0x7F keep that bit.
INSTANTIATE_TEST_SUITE_P(
    Strings, Hashes,
    ::testing::Values(HashCase{"abc", "abc", kTAVIEncodingUTF8, 0x1333},
                      HashCase{"ABC hashes as abc", "ABC", kTAVIEncodingASCII, 0x1333},
                      HashCase{"the empty string", "", kTAVIEncodingUTF8, 1},
                      HashCase{"nil", std::nullopt, 0, 1},
                      // The two bytes of a, not the letter.
                      HashCase{"raw UTF-16 bytes", std::string("a\0", 2), kTAVIEncodingUTF16, 0x3C8},
                      // Bytes above 0x7F are not folded: 0xC4 and 0xE4 stay apart
                      // (2 rotated is 16, then XOR the byte).
                      HashCase{"byte C4", "\xC4", kTAVIEncodingLatin1, 0xD4},
                      HashCase{"byte E4", "\xE4", kTAVIEncodingLatin1, 0xF4}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// Only the first 255 bytes count. Any tail, however long, leaves the hash unchanged. A 254-byte
// prefix, or a 255-byte string ending in r, hashes differently, which shows the 255th byte is
// still read.
TEST_F(StringsTest, GetHash32IgnoresEverythingAfterByte255) {
    const std::string prefix(255, 'q');
    const uint32_t hash255 = OnString(Hash(), prefix, kTAVIEncodingNone);
    EXPECT_EQ(OnString(Hash(), prefix + "tail", kTAVIEncodingNone), hash255);
    EXPECT_EQ(OnString(Hash(), prefix + std::string(10000, 'z'), kTAVIEncodingNone), hash255);
    EXPECT_NE(OnString(Hash(), std::string(254, 'q'), kTAVIEncodingNone), hash255);
    EXPECT_NE(OnString(Hash(), std::string(254, 'q') + "r", kTAVIEncodingNone), hash255);
}

// --- Four-character codes ---------------------------------------------------

TEST_F(StringsTest, FourCharacterCodesToAndFromStrings) {
    // Result strings from fromOSType are taken and released; toOSType returns a plain integer.
    auto fromOSType = Global<FromOSTypeFn>("StringFromOSTypeQVR(value as integer) as string");
    auto toOSType = Global<ToOSTypeFn>("OSTypeFromStringQVR(str as string) as integer");
    // The four bytes of the code come out high byte first and are tagged ASCII.
    EXPECT_EQ(Take(fromOSType(0x54455854)), Tagged("TEXT", kTAVIEncodingASCII));
    // A byte above 0x7F makes the result tagged MacRoman rather than ASCII.
    EXPECT_EQ(Take(fromOSType(static_cast<int32_t>(0x8E626364))), Tagged("\x8E" "bcd", kTAVIEncodingMacRoman));
    // Zero gives four NUL bytes, not an empty string.
    EXPECT_EQ(Take(fromOSType(0)), Tagged(std::string(4, '\0'), kTAVIEncodingASCII));

    // Short text is padded with spaces (0x20) and long text cut to four bytes. Nil and "" both
    // give four spaces. UTF-8 é comes out as the single byte 0x8E.
    const struct {
        const char* what;
        std::optional<std::string> text;
        uint32_t code;
    } cases[] = {
        {"four letters", "TEXT", 0x54455854u},
        {"two letters and spaces", "ab", 0x61622020u},
        {"the first four of six", "abcdef", 0x61626364u},
        {"the empty string is four spaces", "", 0x20202020u},
        {"nil too", std::nullopt, 0x20202020u},
        {"the MacRoman form of a UTF-8 e acute", "\xC3\xA9", 0x8E202020u},
    };
    // Cast to unsigned so it compares with constants above INT32_MAX, such as 0x8E202020.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(OnString(toOSType, c.text, kTAVIEncodingUTF8)), c.code) << c.what;
}

// --- Copies -----------------------------------------------------------------

TEST_F(StringsTest, StringToMemoryBlockCopiesTheRawBytes) {
    // Bytes are copied as they are: the NUL inside "ab\0cd" and the UTF-16 bytes are kept without
    // conversion. "" gives an empty block, not nil, and nil gives nil.
    for (const HostSetup& setup : kHosts) {
        SCOPED_TRACE(setup.what);
        Start(setup);
        const std::string withNul("ab\0cd", 5);
        EXPECT_EQ(Take(OnString(StringToBlock(), withNul, kTAVIEncodingUTF8)), Block(withNul));
        EXPECT_EQ(Take(OnString(StringToBlock(), std::string("a\0b\0", 4), kTAVIEncodingUTF16)),
                  Block(std::string("a\0b\0", 4)));
        EXPECT_EQ(Take(OnString(StringToBlock(), "", kTAVIEncodingUTF8)), Block(""));
        EXPECT_EQ(Take(OnString(StringToBlock(), std::nullopt, 0)), NilBlock());
    }
}

// The clone is a new handle with the same four bytes, including the NUL and 0xFF, and the same
// tag, for each of the four encodings.
TEST_F(StringsTest, CloneStringKeepsTheBytesAndTheTagInANewString) {
    for (const HostSetup& setup : kHosts) {
        SCOPED_TRACE(setup.what);
        Start(setup);
        for (uint32_t encoding : {kTAVIEncodingUTF8, kTAVIEncodingUTF16, kTAVIEncodingNone, kTAVIEncodingMacRoman}) {
            TAVIstringStruct* original = String(std::string("x\0y\xFF", 4), encoding);
            TAVIstringStruct* clone = CloneString()(original);
            // A different handle shows that a new string was made. Take releases only the clone,
            // so the original is released separately.
            EXPECT_NE(clone, original);
            EXPECT_EQ(Take(clone), Tagged(std::string("x\0y\xFF", 4), encoding));
            host().Release(original);
        }
        // An empty string still keeps its UTF-16 tag in the clone.
        EXPECT_EQ(Take(OnString(CloneString(), "", kTAVIEncodingUTF16)), Tagged("", kTAVIEncodingUTF16));
        EXPECT_EQ(Take(CloneString()(nullptr)), Nil());
    }
}

struct BlockCopyCase {
    const char* what;
    std::optional<std::string> block;
    // Length passed to the length-taking forms; may be negative or INT32_MAX.
    int32_t length;
    std::optional<std::string> copied;  // nullopt: nil
};

void PrintTo(const BlockCopyCase& c, std::ostream* os) { *os << c.what; }

class BlockCopies : public StringsTest, public ::testing::WithParamInterface<BlockCopyCase> {};

// The block forms read the first `length` bytes; the whole-block forms
// ignore the length.
TEST_P(BlockCopies, StayInsideTheBlock) {
    const BlockCopyCase& c = GetParam();
    // Run on an old and a newer host version.
    for (double version : {2016.0, 2019.02}) {
        SCOPED_TRACE(version);
        StartUtilOn(version);
        // Copied bytes come back as a string tagged none whatever they contain.
        const StringResult expected = c.copied ? Tagged(*c.copied, kTAVIEncodingNone) : Nil();
        const BlockResult expectedBlock = c.copied ? Block(*c.copied) : NilBlock();
        EXPECT_EQ(Take(OnBlock(BlockToStringWithLength(), c.block, c.length)), expected);
        EXPECT_EQ(Take(OnBlock(CloneBlockWithLength(), c.block, c.length)), expectedBlock);
    }
}

// A length above the block size is cut to that size, INT32_MAX included. Any negative length gives
// nil, as does a nil block, and length 0 gives an empty result rather than nil.
INSTANTIATE_TEST_SUITE_P(
    Lengths, BlockCopies,
    ::testing::Values(BlockCopyCase{"the first three", "abcdef", 3, "abc"},
                      BlockCopyCase{"all six", "abcdef", 6, "abcdef"},
                      BlockCopyCase{"none", "abcdef", 0, ""},
                      BlockCopyCase{"a length beyond the block is cut to it", "abcdef", 100, "abcdef"},
                      BlockCopyCase{"the largest length is cut too", "abcdef", INT32_MAX, "abcdef"},
                      BlockCopyCase{"of an empty block", "", 5, ""},
                      BlockCopyCase{"a negative length gives nil", "abcdef", -1, std::nullopt},
                      BlockCopyCase{"a nil block gives nil", std::nullopt, 3, std::nullopt}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// The whole-block forms copy the block's full size: ten NULs stay ten bytes, and an empty block
// gives an empty result, not nil.
TEST_F(StringsTest, WholeBlocksAreCopiedAsTheyAre) {
    for (double version : {2016.0, 2019.02}) {
        SCOPED_TRACE(version);
        StartUtilOn(version);
        const std::string zeros(10, '\0');
        EXPECT_EQ(Take(OnBlock(BlockToString(), zeros)), Tagged(zeros, kTAVIEncodingNone));
        EXPECT_EQ(Take(OnBlock(BlockToString(), "abc")), Tagged("abc", kTAVIEncodingNone))
            << "raw bytes keep no encoding, even when they are ASCII";
        EXPECT_EQ(Take(OnBlock(BlockToString(), "")), Tagged("", kTAVIEncodingNone));
        EXPECT_EQ(Take(BlockToString()(nullptr)), Nil());

        TAVImemoryBlockStruct* original = tavhost::NewMemoryBlock("\x01\x02\x03");
        TAVImemoryBlockStruct* clone = CloneBlock()(original);
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, original);
        // Writing into the clone and then reading the original shows the two do not share storage.
        static_cast<char*>(tavhost::MemoryBlockData(clone))[0] = 9;
        EXPECT_EQ(tavhost::MemoryBlockBytes(original), "\x01\x02\x03") << "the clone has bytes of its own";
        EXPECT_EQ(Take(clone), Block("\x09\x02\x03"));
        host().Release(original);
        EXPECT_EQ(Take(OnBlock(CloneBlock(), "")), Block(""));
        EXPECT_EQ(Take(CloneBlock()(nullptr)), NilBlock());
    }
}

// A pointer block has no size, so the whole-block forms give nil. The length forms read exactly
// the bytes asked for: 4 and 7 both stay inside the 8-byte buffer, and -1 still gives nil.
TEST_F(StringsTest, ABlockOfUnknownSizeIsReadOnlyAsFarAsTheProgramSays) {
    char memory[8] = "pointer";
    TAVImemoryBlockStruct* block = PointerBlock(memory);
    EXPECT_EQ(Take(BlockToString()(block)), Nil()) << "no size, no whole block";
    EXPECT_EQ(Take(CloneBlock()(block)), NilBlock());
    EXPECT_EQ(Take(BlockToStringWithLength()(block, 4)), Tagged("poin", kTAVIEncodingNone));
    EXPECT_EQ(Take(CloneBlockWithLength()(block, 7)), Block("pointer"));
    EXPECT_EQ(Take(CloneBlockWithLength()(block, -1)), NilBlock());
    host().Release(block);
}

// With the host limited to 4-byte blocks, a 6-byte copy fails and gives nil without raising.
// Exactly 4 bytes still succeeds, so the limit is inclusive.
TEST_F(StringsTest, ABlockTheHostCannotMakeGivesNilWithoutRaising) {
    tavhost::HostConfig config;
    config.memoryBlockByteLimit = 4;
    StartUtil(std::move(config));
    EXPECT_EQ(Take(OnString(StringToBlock(), "abcdef", kTAVIEncodingUTF8)), NilBlock());
    EXPECT_EQ(Take(OnString(StringToBlock(), "abcd", kTAVIEncodingUTF8)), Block("abcd"));
    TAVImemoryBlockStruct* small = tavhost::NewMemoryBlock("abc");
    EXPECT_EQ(Take(CloneBlock()(small)), Block("abc"));
    host().Release(small);
}

// --- BitwiseXORStringBytesQVR ----------------------------------------------

TEST_F(StringsTest, XorFlipsEveryByteWithTheLowByteOfTheKey) {
    // 'a' XOR 0x20 is 'A'. 0x120 has the same low byte, and 256 has low byte 0, leaving the bytes
    // unchanged. -1 has low byte 0xFF and flips 00/FF. Results are tagged none, and an empty
    // string gives nil.
    for (const HostSetup& setup : kHosts) {
        SCOPED_TRACE(setup.what);
        Start(setup);
        EXPECT_EQ(Take(OnString(Xor(), "abc", kTAVIEncodingUTF8, 0x20)), Tagged("ABC", kTAVIEncodingNone));
        EXPECT_EQ(Take(OnString(Xor(), "abc", kTAVIEncodingUTF8, 0x120)), Tagged("ABC", kTAVIEncodingNone));
        EXPECT_EQ(Take(OnString(Xor(), "abc", kTAVIEncodingUTF8, 256)), Tagged("abc", kTAVIEncodingNone))
            << "only the low byte counts";
        EXPECT_EQ(Take(OnString(Xor(), std::string("\x00\xFF", 2), kTAVIEncodingNone, -1)),
                  Tagged(std::string("\xFF\x00", 2), kTAVIEncodingNone));
        EXPECT_EQ(Take(OnString(Xor(), "", kTAVIEncodingUTF8, 7)), Nil());
        EXPECT_EQ(Take(OnString(Xor(), std::nullopt, 0, 7)), Nil());
    }
}

// The fixed seed makes the random bytes repeatable. The lengths sit around 8 and reach 65537 to
// cover short, boundary and long inputs.
TEST_F(StringsTest, XorTwiceWithTheSameKeyGivesTheBytesBack) {
    std::mt19937 random(11);
    for (size_t length : {1u, 7u, 8u, 9u, 1000u, 65537u}) {
        std::string bytes(length, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        TAVIstringStruct* once = OnString(Xor(), bytes, kTAVIEncodingUTF8, 0x5A);
        ASSERT_NE(once, nullptr);
        // A nonzero key changes every byte, so the first result always differs from the input.
        EXPECT_NE(tavhost::Bytes(once), bytes);
        // Xor is called directly on `once` because OnString would release it. `once` is released
        // by hand afterwards.
        EXPECT_EQ(Take(Xor()(once, 0x5A)), Tagged(bytes, kTAVIEncodingNone)) << length << " bytes";
        host().Release(once);
    }
}

// --- Addresses --------------------------------------------------------------

TEST_F(StringsTest, AddressesAreTheHandlesThemselves) {
    // Each address is compared with the handle converted to int32 the same way as the lambda
    // below, and each nil handle gives 0.
    auto objectAddress = Global<ObjectAddressFn>("GetObjectMemoryAddressQVR(o as object) as integer");
    auto stringAddress = Global<StringAddressFn>("GetStringMemoryAddressQVR(s as string) as integer");
    auto textAddress = Global<TextAddressFn>("GetTextMemoryAddressQVR(s as text) as integer");
    auto autoAddress = Global<ObjectAddressFn>("GetAutoMemoryAddressQVR(o as auto) as integer");
    TAVIobjectStruct* object = tavhost::NewObject("Object");
    TAVIstringStruct* string = String("s");
    RuntimeText* text = tavhost::NewText("t");
    // The auto form is given a variant made by the host's variant service rather than a plain
    // object.
    TAVIobjectStruct* variant = Service<TAVINewVariantDouble_fn>(tavi::lookup::TAVINewVariantDouble)(1.0);
    auto address = [](const void* handle) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle)); };
    EXPECT_EQ(objectAddress(object), address(object));
    EXPECT_EQ(stringAddress(string), address(string));
    EXPECT_EQ(textAddress(text), address(text));
    EXPECT_EQ(autoAddress(variant), address(variant));
    EXPECT_EQ(objectAddress(nullptr), 0);
    EXPECT_EQ(stringAddress(nullptr), 0);
    EXPECT_EQ(textAddress(nullptr), 0);
    EXPECT_EQ(autoAddress(nullptr), 0);
    host().Release(object);
    host().Release(string);
    host().Release(text);
    host().Release(variant);
}

}  // namespace
