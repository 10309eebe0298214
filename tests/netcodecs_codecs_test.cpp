// Behaviour of the byte-level codecs of the internet-encodings plug-in.
//
// Every codec call below goes through both passes as the plug-in makes them:
// the measure pass, then the fill pass into a buffer of exactly the measured
// length followed by guard bytes, which must come out written in full and
// with the guard bytes untouched. The input is copied into a heap block of
// exactly its length, so AddressSanitizer builds catch any read past it. Base64 and
// quoted-printable encoding cases run on every code path the processor has.
#include "codecs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POISON_GUARD(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON_GUARD(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON_GUARD(p, n) ((void)(p), (void)(n))
#define UNPOISON_GUARD(p, n) ((void)(p), (void)(n))
#endif

using namespace std::string_literals;
using netcodecs::detail::CodePath;

namespace {

// Sixty-four guard bytes follow every measured buffer, so a fill that runs past its length lands
// in them. Without AddressSanitizer, only a changed guard value reveals it.
constexpr size_t kGuardBytes = 64;
// Guard pattern that is neither of the two prefill values 0x00 and 0xFF. A stray write of exactly
// 0xA5 into a guard byte goes unnoticed unless AddressSanitizer poisoning is active.
constexpr uint8_t kGuardValue = 0xA5;

// An input block of exactly the text's length; null for the empty text, which
// the codecs accept.
class ExactInput {
public:
    // Copies the text into a block of exactly its size. For the empty text nothing is allocated,
    // so data() is null and the codecs receive a null pointer with length zero.
    explicit ExactInput(const std::string& text) : size_(text.size()) {
        if (size_ != 0) {
            bytes_.reset(new uint8_t[size_]);
            std::memcpy(bytes_.get(), text.data(), size_);
        }
    }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    // Stays null when size_ is zero; otherwise it owns the exact-size copy.
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_;
};

// Runs a fill function into `length` bytes followed by guard bytes and returns
// what it wrote. It runs twice, over blocks that start out different, so a
// byte left unwritten shows as a difference; a write past the length shows in
// the guard bytes.
template <class Fill>
std::string FillExactly(size_t length, Fill fill) {
    // One result per run; they are compared after both runs so that skipped bytes can be told
    // apart from written ones.
    std::string results[2];
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<uint8_t[]> block(new uint8_t[length + kGuardBytes]);
        // Only the measured bytes are prefilled, with 0x00 on the first run and 0xFF on the
        // second. A byte the fill never writes keeps its prefill, so the two results differ at
        // that spot.
        std::memset(block.get(), run == 0 ? 0x00 : 0xFF, length);
        uint8_t* const guard = block.get() + length;
        std::memset(guard, kGuardValue, kGuardBytes);
        // Poisoning comes after the guard pattern is written, because writing into poisoned memory
        // would itself be reported.
        POISON_GUARD(guard, kGuardBytes);
        fill(block.get());
        // The guard must be unpoisoned before the loop below reads it back, or the check itself
        // would be reported as a bad access.
        UNPOISON_GUARD(guard, kGuardBytes);
        for (size_t i = 0; i < kGuardBytes; ++i) {
            if (guard[i] != kGuardValue) {
                ADD_FAILURE() << "fill wrote past the measured length " << length << " at +" << i;
                // One report per run is enough; later guard bytes add nothing.
                break;
            }
        }
        results[run].assign(reinterpret_cast<const char*>(block.get()), length);
    }
    // Equal results mean every measured byte was written with the same value on both runs.
    if (results[0] != results[1]) ADD_FAILURE() << "fill left bytes of the measured length " << length << " unwritten";
    return results[0];
}

// The encoded length comes from the input size and the wrap value alone; the bytes themselves are
// not looked at before the fill.
std::string EncodeBase64(const std::string& data, int32_t lineWrap) {
    const ExactInput in(data);
    const size_t length = netcodecs::Base64EncodedLength(in.size(), lineWrap);
    return FillExactly(length, [&](uint8_t* out) { netcodecs::Base64Encode(in.data(), in.size(), lineWrap, out); });
}

// The symbol count drives both steps: it gives the decoded length, and the same count is handed to
// Base64Decode so it stops after that many symbols.
std::string DecodeBase64(const std::string& text) {
    const ExactInput in(text);
    const size_t symbols = netcodecs::Base64CountSymbols(in.data(), in.size());
    return FillExactly(netcodecs::Base64DecodedLength(symbols),
                       [&](uint8_t* out) { netcodecs::Base64Decode(in.data(), in.size(), symbols, out); });
}

// Unlike Base64, the quoted-printable length depends on the content, so the measure pass reads the
// whole input.
std::string EncodeQuotedPrintable(const std::string& data) {
    const ExactInput in(data);
    const size_t length = netcodecs::QuotedPrintableEncodedLength(in.data(), in.size());
    return FillExactly(length, [&](uint8_t* out) { netcodecs::QuotedPrintableEncode(in.data(), in.size(), out); });
}

std::string DecodeQuotedPrintable(const std::string& text) {
    const ExactInput in(text);
    const size_t length = netcodecs::QuotedPrintableDecodedLength(in.data(), in.size());
    return FillExactly(length, [&](uint8_t* out) { netcodecs::QuotedPrintableDecode(in.data(), in.size(), out); });
}

std::string EncodeURLComponent(const std::string& data) {
    const ExactInput in(data);
    const size_t length = netcodecs::URLComponentEncodedLength(in.data(), in.size());
    return FillExactly(length, [&](uint8_t* out) { netcodecs::URLComponentEncode(in.data(), in.size(), out); });
}

std::string DecodeURLComponent(const std::string& text) {
    const ExactInput in(text);
    const size_t length = netcodecs::URLComponentDecodedLength(in.data(), in.size());
    return FillExactly(length, [&](uint8_t* out) { netcodecs::URLComponentDecode(in.data(), in.size(), out); });
}

// Label for the trace that PinnedPath pushes. The "?" return covers values outside the three named
// enumerators.
const char* PathName(CodePath path) {
    switch (path) {
        case CodePath::Scalar: return "scalar";
        case CodePath::SSSE3: return "SSSE3";
        case CodePath::AVX2: return "AVX2";
    }
    return "?";
}

// Scalar is always first, which the round-trip tests rely on when they record the scalar result
// before comparing the other paths with it. The >= tests assume the enumerators are ordered
// Scalar, SSSE3, AVX2, so an AVX2 machine yields all three.
std::vector<CodePath> AvailablePaths() {
    std::vector<CodePath> paths{CodePath::Scalar};
    if (netcodecs::detail::FastestCodePath() >= CodePath::SSSE3) paths.push_back(CodePath::SSSE3);
    if (netcodecs::detail::FastestCodePath() >= CodePath::AVX2) paths.push_back(CodePath::AVX2);
    return paths;
}

// Pins a code path for the life of the object, then restores the fastest.
class PinnedPath {
public:
    // The ScopedTrace member is built before the body switches paths, so any failure while the
    // object lives is tagged with the path name. The trace shows this file and line, not the
    // caller's.
    explicit PinnedPath(CodePath path) : trace_(__FILE__, __LINE__, PathName(path)) {
        netcodecs::detail::UseCodePath(path);
    }
    // Restoring the fastest path keeps later tests, and tests that never pin a path, on the
    // default path even after a pinned loop iteration ends.
    ~PinnedPath() { netcodecs::detail::UseCodePath(netcodecs::detail::FastestCodePath()); }

private:
    testing::ScopedTrace trace_;
};

// For example, Repeat("eHh4", 19) is 76 characters, one full Base64 line, since "eHh4" encodes
// "xxx".
std::string Repeat(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// The callers seed their own generator, so each test sees the same bytes on every run and a
// failure reproduces.
std::string RandomBytes(std::mt19937& rng, size_t n) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

// GoogleTest wants identifiers; the tables name their cases in words.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    // Every character that is not a letter or digit becomes an underscore, e.g. "wrap 0 gives one
    // line" becomes "wrap_0_gives_one_line". Names must stay unique within a table after this
    // mapping. The cast to unsigned char keeps isalnum defined for bytes above 127.
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The 48 bytes whose Base64 form is the alphabet in order.
const std::string kAlphabetBytes =
    "\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f"
    "\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf"s;
// The standard Base64 alphabet. A symbol's position here equals its 6-bit value, which
// DecodeBase64Model uses through find.
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 256 byte values in ascending order, so one input exercises every value the encoder can see.
std::string AllByteValues() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

// ---------------------------------------------------------------------------
// Base64 encoding.

struct Base64EncodeCase {
    const char* name;
    std::string data;
    // Passed to the codec unchanged. The cases below show which values wrap and which do not.
    int32_t lineWrap;
    std::string expected;
};

// The cases fix the wrap rules. A wrap below 4, including negative values and INT32_MIN, gives a
// single line. Other values act as rounded down to a multiple of 4, so 5 gives one group per line
// and 77 or 79 act as 76. A line filled exactly, even by a padded group, still gets CR LF, while a
// shorter last line does not. Example: 57 bytes make 19 groups, 76 characters, then CR LF; one
// more byte adds "eA==" on a second line with nothing after it.
const Base64EncodeCase kBase64EncodeCases[] = {
    {"empty input gives empty text", "", 76, ""},
    {"three bytes give one group", "abc", 76, "YWJj"},
    {"one byte pads with two", "a", 76, "YQ=="},
    {"two bytes pad with one", "ab", 76, "YWI="},
    {"every symbol of the alphabet", kAlphabetBytes, 0, kAlphabet},
    {"57 bytes fill one line and end with CR LF", Repeat("x", 57), 76, Repeat("eHh4", 19) + "\r\n"},
    {"58 bytes continue on a second line without CR LF", Repeat("x", 58), 76,
     Repeat("eHh4", 19) + "\r\neA=="},
    {"all byte values wrap at 76",
     AllByteValues(), 76,
     "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
     "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\r\n"
     "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\r\n"
     "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\r\n"
     "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w=="},
    {"wrap 0 gives one line", Repeat("x", 60), 0, Repeat("eHh4", 20)},
    {"wrap 1 gives one line", Repeat("x", 60), 1, Repeat("eHh4", 20)},
    {"wrap 2 gives one line", Repeat("x", 60), 2, Repeat("eHh4", 20)},
    {"wrap 3 gives one line", Repeat("x", 60), 3, Repeat("eHh4", 20)},
    {"negative wrap gives one line", Repeat("x", 60), -76, Repeat("eHh4", 20)},
    {"most negative wrap gives one line", Repeat("x", 60), INT32_MIN, Repeat("eHh4", 20)},
    {"wrap 5 breaks after every group", "abcabc", 5, "YWJj\r\nYWJj\r\n"},
    {"wrap 4 breaks after a padded group too", "abcd", 4, "YWJj\r\nZA==\r\n"},
    {"wrap 77 counts as 76", Repeat("x", 57), 77, Repeat("eHh4", 19) + "\r\n"},
    {"wrap 79 counts as 76", Repeat("x", 58), 79, Repeat("eHh4", 19) + "\r\neA=="},
    {"wrap 8 gives two groups a line", "abcabcabc", 8, "YWJjYWJj\r\nYWJj"},
    {"wrap 16 with a line that ends exactly", Repeat("x", 24), 16, "eHh4eHh4eHh4eHh4\r\neHh4eHh4eHh4eHh4\r\n"},
};

class Base64EncodeTest : public testing::TestWithParam<Base64EncodeCase> {};

// PinnedPath lives inside the loop body, so each iteration pins one path and restores the fastest
// when it ends.
TEST_P(Base64EncodeTest, GivesExpectedText) {
    const Base64EncodeCase& c = GetParam();
    for (CodePath path : AvailablePaths()) {
        PinnedPath pinned(path);
        EXPECT_EQ(EncodeBase64(c.data, c.lineWrap), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64EncodeTest, testing::ValuesIn(kBase64EncodeCases),
                         CaseName<Base64EncodeCase>);

struct Base64LengthCase {
    const char* name;
    size_t n;
    int32_t lineWrap;
    // SIZE_MAX is the result the cases expect when the encoded text would be too long.
    size_t expected;
};

// Worked numbers: 58 bytes give 20 groups, 80 characters, plus one CR LF after the first 76,
// making 82. 1610612733 bytes are 536870911 groups, 2147483644 characters; one byte more adds a
// group and makes 2147483648, expected as SIZE_MAX. Wrapped at 76, 1569314973 bytes are 27531841
// full lines of 78 (2147483598) plus 36 bytes as 48 characters, making 2147483646. One byte more
// makes a 52-character tail, 2147483650, expected as SIZE_MAX.
const Base64LengthCase kBase64LengthCases[] = {
    {"nothing to encode", 0, 76, 0},
    {"one line exactly gets its CR LF", 57, 76, 78},
    {"a short second line has no CR LF", 58, 76, 82},
    {"longest unwrapped text that fits", 1610612733, 0, 2147483644},
    {"one byte more no longer fits", 1610612734, 0, SIZE_MAX},
    {"line breaks push a fitting text over", 1610612733, 76, SIZE_MAX},
    {"longest input with wrap 4 overflows", 0x7FFFFFFF, 4, SIZE_MAX},
    {"longest wrapped text that fits", 1569314973, 76, 2147483646},
    {"one byte more no longer fits when wrapped", 1569314974, 76, SIZE_MAX},
};

class Base64LengthTest : public testing::TestWithParam<Base64LengthCase> {};

TEST_P(Base64LengthTest, GivesExpectedLength) {
    const Base64LengthCase& c = GetParam();
    // Length is plain arithmetic on the arguments, so no code path is pinned here.
    EXPECT_EQ(netcodecs::Base64EncodedLength(c.n, c.lineWrap), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64LengthTest, testing::ValuesIn(kBase64LengthCases),
                         CaseName<Base64LengthCase>);

// ---------------------------------------------------------------------------
// Base64 decoding.

struct Base64DecodeCase {
    const char* name;
    std::string text;
    // Expected Base64CountSymbols result. Per the cases, counting stops at the first pad, skips
    // bytes outside the alphabet, and includes '-' and '_' nowhere.
    size_t symbols;
    std::string expected;
};

// The decoded length follows from the count: three bytes per four symbols, then a remainder of 2
// gives one byte, 3 gives two bytes and 1 gives none. Example: "YWJjZ" counts 5 and gives "abc".
// The pad case counts 10 groups plus "eA", 42 symbols, giving 30 + 1 = 31 bytes.
const Base64DecodeCase kBase64DecodeCases[] = {
    {"empty text gives nothing", "", 0, ""},
    {"one group gives three bytes", "YWJj", 4, "abc"},
    {"double pad gives one byte", "YQ==", 2, "a"},
    {"single pad gives two bytes", "YWI=", 3, "ab"},
    {"missing pads are not needed", "YWI", 3, "ab"},
    {"nothing after the first pad is decoded", "YQ==YWJj", 2, "a"},
    {"a pad first leaves nothing", "=YWJj", 0, ""},
    {"a single symbol gives nothing", "Y", 1, ""},
    {"a lone trailing symbol gives nothing", "YWJjZ", 5, "abc"},
    {"CR LF inside is skipped", "YW\r\nJj", 4, "abc"},
    {"spaces anywhere are skipped", " Y W\tJ j ", 4, "abc"},
    {"URL-safe symbols are outside the alphabet", "YW-J_j", 4, "abc"},
    {"bytes above 127 are skipped", "\x80YW\xffJj\xc3", 4, "abc"},
    {"every symbol of the alphabet", kAlphabet, 64, kAlphabetBytes},
    {"alphabet split by line breaks and junk",
     "  " + kAlphabet.substr(0, 30) + "\r\n" + kAlphabet.substr(30, 20) + "\t~\x01" + kAlphabet.substr(50) + "\r\n",
     64, kAlphabetBytes},
    {"long run then a pad in the middle of a vector",
     Repeat("eHh4", 10) + "eA==" + Repeat("eHh4", 10), 42, Repeat("x", 31)},
    {"long run with a space in every group",
     Repeat("eH h4", 20), 80, Repeat("x", 60)},
};

class Base64DecodeTest : public testing::TestWithParam<Base64DecodeCase> {};

TEST_P(Base64DecodeTest, CountsSymbolsAndGivesExpectedBytes) {
    const Base64DecodeCase& c = GetParam();
    for (CodePath path : AvailablePaths()) {
        PinnedPath pinned(path);
        const ExactInput in(c.text);
        // The count is checked on its own as well, because DecodeBase64 only uses it to size and
        // stop the fill.
        EXPECT_EQ(netcodecs::Base64CountSymbols(in.data(), in.size()), c.symbols);
        EXPECT_EQ(DecodeBase64(c.text), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64DecodeTest, testing::ValuesIn(kBase64DecodeCases),
                         CaseName<Base64DecodeCase>);

// Wrap values below 4, values that are not multiples of 4 (5, 19, 77), typical widths, and 1000,
// which is longer than any encoded text here (at most 400 characters), so it never breaks a line.
const int32_t kWraps[] = {-1, 0, 3, 4, 5, 8, 12, 16, 19, 20, 24, 28, 32, 36, 44, 60, 64, 72, 76, 77, 80, 96, 128, 1000};

TEST(Base64RoundTrip, RandomBytesOfEveryShortLengthAndWrap) {
    std::mt19937 rng(1);
    for (size_t n = 0; n <= 300; ++n) {
        const std::string data = RandomBytes(rng, n);
        for (int32_t wrap : kWraps) {
            SCOPED_TRACE("n=" + std::to_string(n) + " wrap=" + std::to_string(wrap));
            std::string scalarText;
            for (CodePath path : AvailablePaths()) {
                PinnedPath pinned(path);
                const std::string text = EncodeBase64(data, wrap);
                if (path == CodePath::Scalar) scalarText = text;
                // On the scalar iteration this compares the text with itself. Each later path must
                // then match the scalar output byte for byte.
                EXPECT_EQ(text, scalarText);
                EXPECT_EQ(DecodeBase64(text), data);
            }
        }
    }
}

TEST(Base64RoundTrip, LargeInputs) {
    std::mt19937 rng(2);
    // Sizes that are not multiples of three or of any line length. The 0x7FFFFFFF wrap exceeds
    // every encoded length here, so it gives one line.
    for (size_t n : {4096u, 65537u, 1000001u}) {
        const std::string data = RandomBytes(rng, n);
        for (int32_t wrap : {0, 64, 76, 100, 4096, 0x7FFFFFFF}) {
            SCOPED_TRACE("n=" + std::to_string(n) + " wrap=" + std::to_string(wrap));
            std::string scalarText;
            for (CodePath path : AvailablePaths()) {
                PinnedPath pinned(path);
                const std::string text = EncodeBase64(data, wrap);
                if (path == CodePath::Scalar) scalarText = text;
                // EXPECT_TRUE on a comparison keeps a failure from printing megabytes of text, as
                // EXPECT_EQ would.
                EXPECT_TRUE(text == scalarText);
                EXPECT_TRUE(DecodeBase64(text) == data);
            }
        }
    }
}

// Junk of every byte value sprinkled into valid text must leave the decoded
// bytes exactly as if the text held only its alphabet symbols up to the first
// pad.
TEST(Base64Decode, JunkAnywhereDecodesAsTheBareSymbols) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 400; ++round) {
        // A new length each round, from 0 to 699 bytes, with wrap 0 so the clean text has no line
        // breaks of its own.
        const std::string data = RandomBytes(rng, rng() % 700);
        const std::string clean = EncodeBase64(data, 0);
        std::string messy;
        std::string bare;  // the alphabet symbols of `messy` before its first pad
        bool padSeen = false;
        // Each round picks a junk rate of 0 to 39 percent; the while loop then inserts a
        // geometrically distributed number of junk bytes before each symbol.
        const int junkPercent = static_cast<int>(rng() % 40);
        for (char symbol : clean) {
            while (static_cast<int>(rng() % 100) < junkPercent) {
                const char junk = static_cast<char>(byte(rng));
                messy += junk;
                padSeen = padSeen || junk == '=';
                // Junk can itself be an alphabet symbol or a pad, so bare tracks it exactly as the
                // decoder must: symbols count until the first pad from either source.
                if (!padSeen && kAlphabet.find(junk) != std::string::npos) bare += junk;
            }
            messy += symbol;
            padSeen = padSeen || symbol == '=';
            if (!padSeen) bare += symbol;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        std::string scalarResult;
        for (CodePath path : AvailablePaths()) {
            PinnedPath pinned(path);
            const ExactInput in(messy);
            EXPECT_EQ(netcodecs::Base64CountSymbols(in.data(), in.size()), bare.size());
            const std::string result = DecodeBase64(messy);
            if (path == CodePath::Scalar) scalarResult = result;
            EXPECT_EQ(result, scalarResult);
            // The bare symbols decode on the same pinned path, so the check is that junk changes
            // nothing, independent of the scalar comparison above.
            EXPECT_EQ(result, DecodeBase64(bare));
        }
    }
}

// Decoding on every path against a plain model: the values of the alphabet
// symbols before the first pad, whatever else the text holds. The texts are
// shaped after what the vector paths treat apart: blocks of symbols only,
// blocks with line breaks or other skipped bytes, runs of skipped bytes
// longer than a vector, a pad anywhere, and a symbol count below the full one.
std::string DecodeBase64Model(const std::string& text, size_t symbols) {
    // Collects 6-bit values, stopping at the first pad or once the requested number of symbols is
    // reached. Bytes outside the alphabet are skipped; '=' is not in kAlphabet, so find never
    // returns it.
    std::vector<uint32_t> values;
    for (char c : text) {
        if (values.size() == symbols || c == '=') break;
        const size_t at = kAlphabet.find(c);
        if (at != std::string::npos) values.push_back(static_cast<uint32_t>(at));
    }
    std::string bytes;
    // Each group of up to four values yields one byte per value after the first. A lone trailing
    // value yields nothing, because i + 1 must be in range. Example: "YQ" gives 24 and 16, and 24
    // << 2 | 16 >> 4 is 97, 'a'. The char cast drops the bits shifted above eight.
    for (size_t i = 0; i + 1 < values.size(); i += 4) {
        bytes += static_cast<char>(values[i] << 2 | values[i + 1] >> 4);
        if (i + 2 < values.size()) bytes += static_cast<char>(values[i + 1] << 4 | values[i + 2] >> 2);
        if (i + 3 < values.size()) bytes += static_cast<char>(values[i + 2] << 6 | values[i + 3]);
    }
    return bytes;
}

std::string RandomSymbols(std::mt19937& rng, size_t n) {
    // Alphabet symbols only, never a pad, so the symbol count equals n.
    std::string s(n, 'A');
    for (char& c : s) c = kAlphabet[rng() % 64];
    return s;
}

// `text` with `junk` put in before symbol k wherever pick(k) holds.
template <class Pick>
std::string Interleave(const std::string& text, const std::string& junk, Pick pick) {
    // Junk goes before a symbol, never after the last one, so a text never ends in junk.
    std::string s;
    for (size_t k = 0; k < text.size(); ++k) {
        if (pick(k)) s += junk;
        s += text[k];
    }
    return s;
}

struct Base64TextCase {
    const char* name;
    // Builds one text per call from the shared generator, so the texts vary from round to round.
    std::string (*make)(std::mt19937& rng);
};

const Base64TextCase kBase64TextCases[] = {
    {"lines of every width up to 100 with CR LF",
     [](std::mt19937& rng) {
         // Line widths of 1 to 100 symbols. k != 0 keeps a break from opening the text.
         const size_t w = 1 + rng() % 100;
         return Interleave(RandomSymbols(rng, rng() % 2000), "\r\n", [&](size_t k) { return k != 0 && k % w == 0; });
     }},
    {"lines of every width up to 100 with LF",
     [](std::mt19937& rng) {
         const size_t w = 1 + rng() % 100;
         return Interleave(RandomSymbols(rng, rng() % 2000), "\n", [&](size_t k) { return k != 0 && k % w == 0; });
     }},
    {"one CR LF at a random position",
     [](std::mt19937& rng) {
         const size_t n = rng() % 300;
         // The guard avoids taking a remainder by zero when the text is empty.
         const size_t at = n ? rng() % n : 0;
         return Interleave(RandomSymbols(rng, n), "\r\n", [&](size_t k) { return k == at; });
     }},
    {"random junk bytes between symbols",
     [](std::mt19937& rng) {
         std::string s;
         const size_t n = rng() % 1500;
         const unsigned percent = rng() % 60;
         for (size_t k = 0; k < n; ++k) {
             if (rng() % 100 < percent) {
                 char junk;
                 // Junk is drawn again until it is neither a pad nor an alphabet symbol, so every
                 // alphabet pick in the text is a symbol the decoder must keep.
                 do junk = static_cast<char>(rng());
                 while (junk == '=' || kAlphabet.find(junk) != std::string::npos);
                 s += junk;
             } else {
                 s += kAlphabet[rng() % 64];
             }
         }
         return s;
     }},
    {"runs of junk longer than a vector",
     [](std::mt19937& rng) {
         // One run of 1 to 80 identical bytes, either spaces or 0x80, inserted before about one
         // symbol in forty.
         const std::string run(1 + rng() % 80, static_cast<char>(rng() % 2 ? ' ' : '\x80'));
         return Interleave(RandomSymbols(rng, rng() % 1500), run, [&](size_t) { return rng() % 40 == 0; });
     }},
    {"one symbol in every twenty bytes",
     [](std::mt19937& rng) {
         // Every symbol is preceded by nineteen tabs, so symbols sit twenty bytes apart.
         return Interleave(RandomSymbols(rng, rng() % 200), std::string(19, '\t'), [](size_t) { return true; });
     }},
    {"a pad anywhere with symbols after it",
     [](std::mt19937& rng) {
         // CR LF goes before symbols 75, 151 and so on. One or two pads then go in at a random
         // byte position, which may split a CR LF or land before any symbol.
         std::string s = Interleave(RandomSymbols(rng, rng() % 1500), "\r\n", [](size_t k) { return k % 76 == 75; });
         const size_t at = s.empty() ? 0 : rng() % s.size();
         s.insert(at, std::string(1 + rng() % 2, '='));
         return s;
     }},
    {"wrapped encoder output with pads",
     [](std::mt19937& rng) { return EncodeBase64(RandomBytes(rng, rng() % 3000), 76); }},
};

class Base64TextTest : public testing::TestWithParam<Base64TextCase> {};

TEST_P(Base64TextTest, EveryPathDecodesAsTheModel) {
    // A fixed seed for each case, so every parameter sees a reproducible series of 300 texts.
    std::mt19937 rng(6);
    for (int round = 0; round < 300; ++round) {
        const std::string text = GetParam().make(rng);
        const ExactInput in(text);
        const size_t count = netcodecs::Base64CountSymbols(in.data(), in.size());
        // The full count, and fewer symbols than counted, as a caller may ask.
        for (size_t symbols : {count, count - count / (2 + round % 5)}) {
            SCOPED_TRACE("round " + std::to_string(round) + " symbols " + std::to_string(symbols));
            const std::string expected = DecodeBase64Model(text, symbols);
            for (CodePath path : AvailablePaths()) {
                PinnedPath pinned(path);
                EXPECT_EQ(netcodecs::Base64CountSymbols(in.data(), in.size()), count);
                const std::string result =
                    FillExactly(netcodecs::Base64DecodedLength(symbols),
                                [&](uint8_t* out) { netcodecs::Base64Decode(in.data(), in.size(), symbols, out); });
                // ASSERT stops the test at the first mismatch and prints the text that caused it,
                // instead of repeating failures for every round.
                ASSERT_EQ(result, expected) << text;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64TextTest, testing::ValuesIn(kBase64TextCases), CaseName<Base64TextCase>);

// ---------------------------------------------------------------------------
// Quoted-printable, URL component.

struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

// The cases fix the line rules. A soft break "=\r\n" follows 75 characters, and an escape starts
// only while the line holds at most 67, so a line of escapes ends at 69 (23 times 3). Example: 67
// 'a' then '=' gives 70 characters on one line, while 68 'a' forces the break first. In the
// alternating case, 17 "a=2E" make 68, one more 'a' makes 69, and the next escape moves on.
const TextCase kQuotedPrintableEncodeCases[] = {
    {"empty input gives empty text", "", ""},
    {"printable bytes are copied", "Az09~!<>", "Az09~!<>"},
    {"dot and equals are escaped", "a.b=c", "a=2Eb=3Dc"},
    {"a space inside is copied", "a b", "a b"},
    {"a trailing space is escaped", "a ", "a=20"},
    {"a trailing tab is escaped", "a\t", "a=09"},
    {"a space before CR LF is escaped", "a \r\nb", "a=20\r\nb"},
    {"a space before a lone LF is escaped", "a \nb", "a=20=0Ab"},
    {"a tab before a lone CR is escaped", "a\t\rb", "a=09=0Db"},
    {"CR LF passes through", "a\r\nb", "a\r\nb"},
    {"a lone LF is escaped", "\n", "=0A"},
    {"a lone CR is escaped", "a\rb", "a=0Db"},
    {"CR before CR LF is escaped", "\r\r\n", "=0D\r\n"},
    {"control bytes are escaped", "\x00\x1f"s, "=00=1F"},
    {"bytes 0x7F to 0xFF are escaped", "\x7f\x80\xff", "=7F=80=FF"},
    {"75 plain characters fit on a line", Repeat("a", 75), Repeat("a", 75)},
    {"a long run breaks after 75 characters", Repeat("a", 80), Repeat("a", 75) + "=\r\n" + Repeat("a", 5)},
    {"CR LF restarts the line count", Repeat("a", 70) + "\r\n" + Repeat("a", 80),
     Repeat("a", 70) + "\r\n" + Repeat("a", 75) + "=\r\n" + Repeat("a", 5)},
    {"an escape at column 67 stays on the line", Repeat("a", 67) + "=", Repeat("a", 67) + "=3D"},
    {"an escape at column 68 moves to the next line", Repeat("a", 68) + "=", Repeat("a", 68) + "=\r\n=3D"},
    {"characters after a late escape still break after 75", Repeat("a", 67) + "=" + Repeat("b", 6),
     Repeat("a", 67) + "=3Dbbbbb=\r\nb"},
    {"a space kept before a soft break", Repeat("a", 74) + " b", Repeat("a", 74) + " =\r\nb"},
    {"escapes fill lines of 69 characters", Repeat(".", 25), Repeat("=2E", 23) + "=\r\n=2E=2E"},
    // Long enough for the shortcuts taken far from the end of the input.
    {"long runs break after every 75 characters", Repeat("a", 200),
     Repeat("a", 75) + "=\r\n" + Repeat("a", 75) + "=\r\n" + Repeat("a", 50)},
    {"long runs of escapes break before column 68", Repeat(".", 100),
     Repeat(Repeat("=2E", 23) + "=\r\n", 4) + Repeat("=2E", 8)},
    {"copies and escapes alternating", Repeat("a.", 60),
     Repeat("a=2E", 17) + "a=\r\n" + Repeat("=2Ea", 17) + "=\r\n" + Repeat("=2Ea", 17) + "=\r\n" +
         Repeat("=2Ea", 8) + "=2E"},
    {"CR LF across a 16-byte boundary", Repeat("a", 15) + "\r\n" + Repeat("b", 100),
     Repeat("a", 15) + "\r\n" + Repeat("b", 75) + "=\r\n" + Repeat("b", 25)},
    {"CR LF inside a long text", Repeat("a", 20) + "\r\n" + Repeat("b", 100),
     Repeat("a", 20) + "\r\n" + Repeat("b", 75) + "=\r\n" + Repeat("b", 25)},
    {"a space before CR LF inside a long text", Repeat("a", 40) + " \r\n" + Repeat("b", 100),
     Repeat("a", 40) + "=20\r\n" + Repeat("b", 75) + "=\r\n" + Repeat("b", 25)},
    {"a space kept before a soft break inside a long text", Repeat("a", 74) + " " + Repeat("b", 100),
     Repeat("a", 74) + " =\r\n" + Repeat("b", 75) + "=\r\n" + Repeat("b", 25)},
    {"a lone CR and LF inside a long text", Repeat("a", 30) + "\r" + Repeat("b", 30) + "\n" + Repeat("c", 100),
     Repeat("a", 30) + "=0D" + Repeat("b", 30) + "=0A" + Repeat("c", 9) + "=\r\n" + Repeat("c", 75) + "=\r\n" +
         Repeat("c", 16)},
};

// Escape digits are case-insensitive, and a non-hex digit counts as zero: "=4G" gives 0x40. An '='
// with fewer than two bytes after it is copied as is. "=\r" and "=\n" are soft breaks even when no
// LF or nothing follows. Blanks are dropped before a line break or at the end, but kept before a
// soft break or an escape.
const TextCase kQuotedPrintableDecodeCases[] = {
    {"empty text gives nothing", "", ""},
    {"upper-case escape", "a=3Db", "a=b"},
    {"lower-case escape", "a=3db", "a=b"},
    {"a non-hex digit gives zero bits", "=4G=G4", "\x40\x04"},
    {"escape of a byte above 127", "=C3=A9", "\xc3\xa9"},
    {"soft break with CR LF is removed", "a=\r\nb", "ab"},
    {"soft break with LF is removed", "a=\nb", "ab"},
    {"equals CR without LF drops both", "a=\rb", "ab"},
    {"equals CR at the end is a soft break", "a=\r", "a"},
    {"equals LF at the end is a soft break", "a=\n", "a"},
    {"a space inside is kept", "a b", "a b"},
    {"a space before CR LF is dropped", "a \r\n", "a\r\n"},
    {"a space before LF is dropped", "a \nb", "a\nb"},
    {"blanks at the end are dropped", "a \t ", "a"},
    {"blanks before a soft break are kept", "a \t=\r\nb", "a \tb"},
    {"blanks before an escape are kept", "a =41", "a A"},
    {"CR and LF are copied", "\r\n\r\n", "\r\n\r\n"},
    {"equals before equals takes it as a digit", "==41", "\x04\x31"},
    {"equals alone at the end is copied", "a=", "a="},
    {"equals with one byte at the end is copied", "a=4", "a=4"},
    {"equals with a blank at the end is copied", "a= ", "a= "},
    {"the two bytes after equals are taken whatever they are", "= \r\n", "\x00\n"s},
};

// Only letters, digits, '-', '.' and '_' pass through. Everything else, tilde included, becomes
// '%' and two upper-case hex digits.
const TextCase kURLComponentEncodeCases[] = {
    {"empty input gives empty text", "", ""},
    {"space and tilde are escaped", "a b~", "a%20b%7E"},
    {"dash dot and underscore are kept", "-._", "-._"},
    {"letters and digits are kept", "AZaz09", "AZaz09"},
    {"UTF-8 bytes are escaped in upper case", "\xc3\xa9", "%C3%A9"},
    {"reserved characters are escaped", "+/%?&=", "%2B%2F%25%3F%26%3D"},
    {"NUL and 0xFF are escaped", "\x00\xff"s, "%00%FF"},
};

// '+' is left as '+'. As with quoted-printable, a non-hex digit counts as zero, and a '%' without
// two bytes after it is copied unchanged.
const TextCase kURLComponentDecodeCases[] = {
    {"empty text gives nothing", "", ""},
    {"escapes decode and plus stays", "%41%2b+", "A++"},
    {"lower-case escape", "%2f", "/"},
    {"upper-case escape", "%2F", "/"},
    {"a non-hex digit gives zero bits", "%4z%z4", "\x40\x04"},
    {"percent before percent takes it as a digit", "%%41", "\x04\x31"},
    {"percent alone at the end is copied", "100%", "100%"},
    {"percent with one byte at the end is copied", "a%4", "a%4"},
    {"percent at the end after an escape is copied", "%41%", "A%"},
};

class QuotedPrintableEncodeTest : public testing::TestWithParam<TextCase> {};
class QuotedPrintableDecodeTest : public testing::TestWithParam<TextCase> {};
class URLComponentEncodeTest : public testing::TestWithParam<TextCase> {};
class URLComponentDecodeTest : public testing::TestWithParam<TextCase> {};

TEST_P(QuotedPrintableEncodeTest, GivesExpectedText) {
    for (CodePath path : AvailablePaths()) {
        PinnedPath pinned(path);
        EXPECT_EQ(EncodeQuotedPrintable(GetParam().input), GetParam().expected);
    }
}
// The quoted-printable decoder and both URL codecs are checked only on the path in effect, not per
// pinned path.
TEST_P(QuotedPrintableDecodeTest, GivesExpectedBytes) {
    EXPECT_EQ(DecodeQuotedPrintable(GetParam().input), GetParam().expected);
}
TEST_P(URLComponentEncodeTest, GivesExpectedText) {
    EXPECT_EQ(EncodeURLComponent(GetParam().input), GetParam().expected);
}
TEST_P(URLComponentDecodeTest, GivesExpectedBytes) {
    EXPECT_EQ(DecodeURLComponent(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotedPrintableEncodeTest, testing::ValuesIn(kQuotedPrintableEncodeCases),
                         CaseName<TextCase>);
INSTANTIATE_TEST_SUITE_P(Cases, QuotedPrintableDecodeTest, testing::ValuesIn(kQuotedPrintableDecodeCases),
                         CaseName<TextCase>);
INSTANTIATE_TEST_SUITE_P(Cases, URLComponentEncodeTest, testing::ValuesIn(kURLComponentEncodeCases),
                         CaseName<TextCase>);
INSTANTIATE_TEST_SUITE_P(Cases, URLComponentDecodeTest, testing::ValuesIn(kURLComponentDecodeCases),
                         CaseName<TextCase>);

// Random bytes weighted towards the ones the quoted-printable rules single out.
std::string RandomQuotedPrintableInput(std::mt19937& rng, size_t n) {
    // sizeof gives the seven characters, since this is a brace-initialised array with no
    // terminator. Half the bytes on average are replaced from it.
    static const char kSpecial[] = {' ', '\t', '\r', '\n', '=', '.', 'a'};
    std::string s = RandomBytes(rng, n);
    for (char& c : s) {
        if (rng() % 2) c = kSpecial[rng() % sizeof kSpecial];
    }
    return s;
}

TEST(QuotedPrintableRoundTrip, RandomBytesComeBackAndLinesStayShort) {
    std::mt19937 rng(4);
    for (int round = 0; round < 1000; ++round) {
        // Two rounds in three stay under 400 bytes; every third round goes up to 3999 bytes for
        // long runs.
        const size_t n = round % 3 ? rng() % 400 : rng() % 4000;
        const std::string data = round % 2 ? RandomQuotedPrintableInput(rng, n) : RandomBytes(rng, n);
        std::string scalarText;
        for (CodePath path : AvailablePaths()) {
            PinnedPath pinned(path);
            const std::string text = EncodeQuotedPrintable(data);
            if (path == CodePath::Scalar) scalarText = text;
            // Scalar comes first, so scalarText is set before any other path is compared. ASSERT
            // keeps a path mismatch from running the checks below on the wrong text.
            ASSERT_EQ(text, scalarText) << "round " << round;
        }
        SCOPED_TRACE(scalarText);
        EXPECT_EQ(DecodeQuotedPrintable(scalarText), data);
        size_t lineStart = 0;
        for (size_t i = 0; i < scalarText.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(scalarText[i]);
            if (c == '\r' || c == '\n') {
                // compare against a shorter tail is nonzero, so a CR or LF at the very end, or any
                // lone one, fails here.
                ASSERT_EQ(scalarText.compare(i, 2, "\r\n"), 0) << "line break at " << i << " is not CR LF";
                // The limit of 76 excludes the CR LF itself.
                EXPECT_LE(i - lineStart, 76u);
                lineStart = i + 2;
                // Together with the loop's increment this skips the LF of the pair.
                ++i;
            } else {
                EXPECT_TRUE(c == '\t' || (c >= 0x20 && c <= 0x7E)) << "byte " << int(c) << " at " << i;
            }
        }
        // The last line has no CR LF after it, so it is checked here.
        EXPECT_LE(scalarText.size() - lineStart, 76u);
    }
}

TEST(URLComponentRoundTrip, RandomBytesComeBack) {
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round) {
        const std::string data = RandomBytes(rng, rng() % 300);
        // Round trip only; the expected encodings themselves are pinned down by the table cases.
        EXPECT_EQ(DecodeURLComponent(EncodeURLComponent(data)), data);
    }
}

// Every cut of a text with escapes near its end must measure and fill the
// same and stay inside its buffers; the helpers check both.
TEST(TruncatedText, EveryPrefixDecodes) {
    // Besides a full escape and a CR LF soft break, the text ends in an escape with one digit,
    // "=\r", "=\n" and a lone '=', so cuts fall inside each of them.
    const std::string qp = "ab=3D=\r\nc=4=\r=\n=";
    const std::string url = "a%41%2%%";
    // No expected values here: FillExactly reports any disagreement between measure and fill, and
    // the exact-size input lets AddressSanitizer catch reads past the end.
    for (size_t n = 0; n <= qp.size(); ++n) DecodeQuotedPrintable(qp.substr(0, n));
    for (size_t n = 0; n <= url.size(); ++n) DecodeURLComponent(url.substr(0, n));
    const std::string b64 = EncodeBase64(Repeat("xyz", 40), 76);
    // Cuts of wrapped Base64 fall inside groups, before pads and between CR and LF.
    for (size_t n = 0; n <= b64.size(); ++n) DecodeBase64(b64.substr(0, n));
}

}  // namespace
