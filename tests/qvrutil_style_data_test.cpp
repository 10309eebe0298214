// Behaviour of the utility plug-in's style-data decoders on hand-made style
// bytes. Every input is copied into a heap block of exactly its length, so
// AddressSanitizer builds catch any read past it.
#include "style_data.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using styledata::StyleRun;

namespace styledata {

// GoogleTest shows a run by its fields.
void PrintTo(const StyleRun& r, std::ostream* os) {
    *os << "{face " << r.bold << r.italic << r.underline << r.outline << r.shadow << r.condense << r.extend
        << " style " << r.style << " colour? " << r.colorAvailable << " font? " << r.fontAvailable << " offset "
        << r.textOffset << " height " << r.textHeight << " font " << r.fontID << " size " << r.textSize
        << " colour " << std::hex << r.textColor << " rgb " << r.red << "," << r.green << "," << r.blue << std::dec
        << " name " << r.fontNameOffset << "+" << r.fontNameLength << " text " << r.hasText << " "
        << r.textStart << "+" << r.textLength << "}";
}

}  // namespace styledata

namespace {

// The style bytes in a block of exactly their length; null when empty.
class ExactInput {
public:
    // Empty input keeps a null pointer with size 0, so the decoders also get the null-and-zero
    // path.
    explicit ExactInput(const std::string& bytes) : size_(bytes.size()) {
        if (size_ != 0) {
            bytes_.reset(new uint8_t[size_]);
            std::memcpy(bytes_.get(), bytes.data(), size_);
        }
    }
    // Points into the exact-length heap copy, which lives as long as this object.
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_;
};

// The input object outlives the decode call, and the returned runs hold no pointer into it.
std::vector<StyleRun> DecodeMac(const std::string& styles, size_t textLength) {
    const ExactInput in(styles);
    return styledata::DecodeMacStyleData(in.data(), in.size(), textLength);
}

std::vector<StyleRun> DecodeWin(const std::string& styles, size_t textLength) {
    const ExactInput in(styles);
    return styledata::DecodeWinStyleData(in.data(), in.size(), textLength);
}

// Low byte first: 0x1234 becomes the bytes 34 12.
std::string LE16(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// Low half first, so the whole value is little-endian.
std::string LE32(uint32_t v) {
    return LE16(static_cast<uint16_t>(v & 0xFFFF)) + LE16(static_cast<uint16_t>(v >> 16));
}

// One 20-byte Mac run record, laid out field by field.
struct MacRecord {
    // Signed on purpose, so records can carry negative and INT32_MIN starts.
    int32_t start;
    uint16_t height;
    uint16_t ascent;
    uint16_t font;
    // Written before face; the cases set it to 0xFF to show it leaves the run unchanged.
    uint8_t unusedFaceByte;
    uint8_t face;
    uint16_t size;
    uint16_t red, green, blue;

    // Writes 4 + 2×3 + 1 + 1 + 2×4 = 20 bytes, the size of one Mac record.
    std::string Bytes() const {
        return LE32(static_cast<uint32_t>(start)) + LE16(height) + LE16(ascent) + LE16(font) +
               std::string{static_cast<char>(unusedFaceByte), static_cast<char>(face)} + LE16(size) + LE16(red) +
               LE16(green) + LE16(blue);
    }
};

// The count is written on its own as a signed 16-bit header, so it can be negative or disagree
// with the records that follow.
std::string MacData(int16_t count, const std::vector<MacRecord>& records) {
    std::string s = LE16(static_cast<uint16_t>(count));
    for (const MacRecord& r : records) s += r.Bytes();
    return s;
}

// The run a Mac record gives, before its text is known.
StyleRun MacRun(const MacRecord& r) {
    // Face bits 0 to 6 set the seven booleans, and style keeps the whole face byte.
    StyleRun run;
    run.textOffset = r.start;
    run.textHeight = r.height;
    run.fontID = r.font;
    run.style = r.face;
    run.bold = r.face & 0x01;
    run.italic = r.face & 0x02;
    run.underline = r.face & 0x04;
    run.outline = r.face & 0x08;
    run.shadow = r.face & 0x10;
    run.condense = r.face & 0x20;
    run.extend = r.face & 0x40;
    run.textSize = r.size;
    run.red = r.red;
    run.green = r.green;
    run.blue = r.blue;
    // High byte of each component: red 0xFFFF, green 0x8000 and blue 0x1234 give 0xFF8012.
    run.textColor = (r.red >> 8) << 16 | (r.green & 0xFF00) | r.blue >> 8;
    return run;
}

// Marks a run as covering text bytes [start, start + length).
StyleRun WithText(StyleRun run, size_t start, size_t length) {
    run.hasText = true;
    run.textStart = start;
    run.textLength = length;
    return run;
}

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in test names, so every other
    // character becomes '_'.
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// ---------------------------------------------------------------------------
// Mac style data.

const MacRecord kPlain{0, 14, 11, 3, 0, 0x00, 12, 0, 0, 0};
// An unused byte of 0xFF next to face 0x01 checks that only the face byte sets bold.
const MacRecord kBoldRed{0, 16, 12, 21, 0xFF, 0x01, 18, 0xFFFF, 0x8000, 0x1234};
// kPlain moved to another start.
MacRecord kAt(int32_t start) {
    MacRecord r = kPlain;
    r.start = start;
    return r;
}

struct MacCase {
    const char* name;
    std::string styles;
    size_t textLength;
    std::vector<StyleRun> expected;
};

// The header takes 2 bytes and each record 20, so 21 bytes hold no whole record. A count of 3 over
// two whole records and 19 bytes gives two runs, the second reaching the text end at 5. A count of
// 0x7FFF over one record also gives one run.
const MacCase kMacCases[] = {
    {"empty input gives nothing", "", 5, {}},
    {"21 bytes give nothing", MacData(1, {kPlain}).substr(0, 21), 5, {}},
    {"count 0 gives nothing", MacData(0, {kPlain}), 5, {}},
    {"negative count gives nothing", MacData(-1, {kPlain}), 5, {}},
    {"one run covers the whole text", MacData(1, {kBoldRed}), 5, {WithText(MacRun(kBoldRed), 0, 5)}},
    {"colour takes the high byte of each component", MacData(1, {kBoldRed}), 0, {MacRun(kBoldRed)}},
    {"empty text gives no run a text", MacData(2, {kAt(0), kAt(3)}), 0, {MacRun(kAt(0)), MacRun(kAt(3))}},
    {"each run ends where the next starts and the last at the end of the text",
     MacData(3, {kAt(0), kAt(3), kAt(4)}),
     9,
     {WithText(MacRun(kAt(0)), 0, 3), WithText(MacRun(kAt(3)), 3, 1), WithText(MacRun(kAt(4)), 4, 5)}},
    {"two runs at one start give the first an empty text", MacData(2, {kAt(2), kAt(2)}), 4,
     {WithText(MacRun(kAt(2)), 2, 0), WithText(MacRun(kAt(2)), 2, 2)}},
    {"a run whose next start lies before its own gets no text", MacData(2, {kAt(3), kAt(1)}), 5,
     {MacRun(kAt(3)), WithText(MacRun(kAt(1)), 1, 4)}},
    {"a run reaching past the text gets no text", MacData(2, {kAt(1), kAt(7)}), 5,
     {MacRun(kAt(1)), MacRun(kAt(7))}},
    {"a start at the end of the text gives an empty text", MacData(1, {kAt(5)}), 5,
     {WithText(MacRun(kAt(5)), 5, 0)}},
    {"a negative start gets no text", MacData(2, {kAt(-2), kAt(1)}), 5,
     {MacRun(kAt(-2)), WithText(MacRun(kAt(1)), 1, 4)}},
    {"starts at both ends of the int32 range neither wrap nor overflow",
     MacData(3, {kAt(INT32_MIN), kAt(INT32_MAX), kAt(INT32_MIN)}),
     5,
     {MacRun(kAt(INT32_MIN)), MacRun(kAt(INT32_MAX)), MacRun(kAt(INT32_MIN))}},
    {"face 0x7F sets all seven booleans", MacData(1, {{0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0}}), 0,
     {MacRun({0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0})}},
    {"face 0x80 sets none and style 128", MacData(1, {{0, 0, 0, 0, 0xFF, 0x80, 0, 0, 0, 0}}), 0,
     {MacRun({0, 0, 0, 0, 0xFF, 0x80, 0, 0, 0, 0})}},
    {"fields take all 16 bits unsigned", MacData(1, {{0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}),
     0, {MacRun({0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})}},
    {"a count below the records there are decodes that many, the last to the end of the text",
     MacData(1, {kAt(0), kAt(2)}), 5, {WithText(MacRun(kAt(0)), 0, 5)}},
    {"a count above the records there are decodes the whole records",
     MacData(3, {kAt(0), kAt(2)}) + kAt(4).Bytes().substr(0, 19),
     5,
     {WithText(MacRun(kAt(0)), 0, 2), WithText(MacRun(kAt(2)), 2, 3)}},
    {"the largest count over one record decodes one", MacData(0x7FFF, {kBoldRed}), 5,
     {WithText(MacRun(kBoldRed), 0, 5)}},
};

void PrintTo(const MacCase& c, std::ostream* os) {
    *os << c.name;
}

class MacStyleData : public testing::TestWithParam<MacCase> {};

// Compares the whole vector, so extra or missing runs fail as well as wrong fields.
TEST_P(MacStyleData, DecodesTheRecords) {
    EXPECT_EQ(DecodeMac(GetParam().styles, GetParam().textLength), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MacStyleData, testing::ValuesIn(kMacCases), CaseName<MacCase>);

// A null pointer with length zero gives no runs.
TEST(MacStyleData, NullInputOfLengthZeroGivesNothing) {
    EXPECT_TRUE(styledata::DecodeMacStyleData(nullptr, 0, 5).empty());
}

// Data cut at every length keeps the runs of the whole records before the
// cut and never reads past it; the last whole run then reaches to the end of
// the text.
TEST(MacStyleData, CutShortAtEveryLengthKeepsTheWholeRecords) {
    const std::vector<MacRecord> records{kAt(0), kBoldRed, kAt(6)};
    const std::string full = MacData(3, records);
    const size_t textLength = 9;
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::vector<StyleRun> expected;
        // Below 22 bytes no record is whole; above that, (cut - 2) / 20 records are. Cut 41 gives
        // 1 record, 42 gives 2.
        const size_t whole = cut < 22 ? 0 : (cut - 2) / 20;
        for (size_t i = 0; i < whole; ++i) {
            // A run ends where the next whole record starts. The last whole run ends at the text
            // length, since records past the cut are not seen.
            const size_t end = i + 1 < whole ? records[i + 1].start : textLength;
            const size_t start = records[i].start;
            // When the end lies before the start, the run gets no text.
            expected.push_back(end >= start ? WithText(MacRun(records[i]), start, end - start) : MacRun(records[i]));
        }
        EXPECT_EQ(DecodeMac(full.substr(0, cut), textLength), expected);
    }
}

// ---------------------------------------------------------------------------
// Windows style data.

StyleRun WinRun(uint8_t flags, int32_t size) {
    StyleRun run;
    // Style keeps bold, italic and underline only; bits 3 and 4 mark a font name and a colour.
    run.style = flags & 7;
    run.bold = flags & 1;
    run.italic = flags & 2;
    run.underline = flags & 4;
    run.textSize = size;
    return run;
}

// The offset indexes the first name byte within the style data, not the text.
StyleRun WithFont(StyleRun run, size_t offset, size_t length) {
    run.fontAvailable = true;
    run.fontNameOffset = offset;
    run.fontNameLength = length;
    return run;
}

// Parameters follow the byte order of the data: red, blue, green.
StyleRun WithColour(StyleRun run, int32_t red, int32_t blue, int32_t green) {
    run.colorAvailable = true;
    run.red = red;
    run.blue = blue;
    run.green = green;
    return run;
}

// Flags 0x1B: bold, italic, a two-letter font name and a colour.
const std::string kFullRecord = "\x1B\x02" "Ab" "\x10\x20\x30" "\x09";
StyleRun FullRun() {
    return WithColour(WithFont(WinRun(0x1B, 9), 2, 2), 0x1010, 0x2020, 0x3030);
}

struct WinCase {
    const char* name;
    std::string styles;
    size_t textLength;
    std::vector<StyleRun> expected;
};

// Each record is flags, then an optional length and name, then three optional colour bytes, then
// one size byte. Bits 5 to 7 are dropped, so 0xE4 acts as 0x04. A name length of 0xFF over 4
// remaining bytes drops that record.
const WinCase kWinCases[] = {
    {"empty input gives nothing", "", 1, {}},
    {"flags and size give one plain run", std::string("\x00\x0C", 2), 1, {WithText(WinRun(0, 12), 0, 1)}},
    {"font name and colour, the colour as red, blue, green", kFullRecord, 1, {WithText(FullRun(), 0, 1)}},
    {"bits 5 to 7 are ignored", "\xE4\x0A", 1, {WithText(WinRun(0x04, 10), 0, 1)}},
    {"an empty font name is still a font name", std::string("\x08\x00\x0B", 3), 1,
     {WithText(WithFont(WinRun(0x08, 11), 2, 0), 0, 1)}},
    {"colour bytes of 0xFF give 65535", "\x10\xFF\xFF\xFF\xFF", 1,
     {WithText(WithColour(WinRun(0x10, 255), 65535, 65535, 65535), 0, 1)}},
    {"record k covers byte k of the text",
     std::string("\x01\x0C", 2) + kFullRecord + std::string("\x02\x0E", 2),
     3,
     {WithText(WinRun(0x01, 12), 0, 1), WithText(WithColour(WithFont(WinRun(0x1B, 9), 4, 2), 0x1010, 0x2020, 0x3030), 1, 1),
      WithText(WinRun(0x02, 14), 2, 1)}},
    {"records past the end of the text cover nothing", std::string("\x01\x0C\x02\x0E\x04\x10", 6), 1,
     {WithText(WinRun(0x01, 12), 0, 1), WinRun(0x02, 14), WinRun(0x04, 16)}},
    {"an empty text gives no run a text", std::string("\x01\x0C", 2), 0, {WinRun(0x01, 12)}},
    {"a font name longer than the rest of the data drops the record", std::string("\x00\x0C\x08\xFF" "Abc\x0C", 8), 2,
     {WithText(WinRun(0, 12), 0, 1)}},
};

void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.name;
}

// One parameterised test per entry of kWinCases.
class WinStyleData : public testing::TestWithParam<WinCase> {};

TEST_P(WinStyleData, DecodesTheRecords) {
    EXPECT_EQ(DecodeWin(GetParam().styles, GetParam().textLength), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinStyleData, testing::ValuesIn(kWinCases), CaseName<WinCase>);

// A null pointer with length zero gives no runs.
TEST(WinStyleData, NullInputOfLengthZeroGivesNothing) {
    EXPECT_TRUE(styledata::DecodeWinStyleData(nullptr, 0, 1).empty());
}

// Every record kind cut at every length inside it: the records before it
// stay, the cut one yields nothing, and nothing past the cut is read.
TEST(WinStyleData, CutShortAtEveryLengthDropsOnlyTheCutRecord) {
    const std::string plain("\x00\x0C", 2);
    const struct {
        const char* name;
        std::string record;
        StyleRun run;  // as the second record, over byte 1 of the text
    } kinds[] = {
        {"plain", std::string("\x05\x0D", 2), WithText(WinRun(0x05, 13), 1, 1)},
        {"font name", std::string("\x08\x03" "Foo\x0E", 6), WithText(WithFont(WinRun(0x08, 14), 4, 3), 1, 1)},
        {"colour", "\x12\x01\x02\x03\x0F", WithText(WithColour(WinRun(0x12, 15), 257, 514, 771), 1, 1)},
        {"font name and colour", kFullRecord, WithText(WithColour(WithFont(WinRun(0x1B, 9), 4, 2), 0x1010, 0x2020, 0x3030), 1, 1)},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string full = plain + kind.record;
        // Cuts start at 2, so the plain record is always whole.
        for (size_t cut = plain.size(); cut <= full.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            // The plain record always covers text byte 0 of the 2-byte text.
            std::vector<StyleRun> expected{WithText(WinRun(0, 12), 0, 1)};
            if (cut == full.size()) expected.push_back(kind.run);
            EXPECT_EQ(DecodeWin(full.substr(0, cut), 2), expected);
        }
    }
}

// ---------------------------------------------------------------------------
// The colour rule the Mac decoder and the object's setters share.

TEST(TextColorOf, TakesTheHighByteOfEachComponent) {
    const struct {
        const char* name;
        int32_t red, green, blue, expected;
    } cases[] = {
        {"full red, half green", 65535, 32896, 0, 0x00FF8000},
        {"blue 0x1234 after that", 65535, 32896, 0x1234, 0x00FF8012},
        {"black", 0, 0, 0, 0},
        {"green keeps its bits above the low byte", 0, 0x12345, 0, 0x12300},
        {"negative components shift arithmetically", -256, 0, 0x1200, static_cast<int32_t>(0xFFFF0012)},
        {"the int32 extremes", INT32_MIN, INT32_MAX, INT32_MIN, static_cast<int32_t>(0xFFFFFF00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(styledata::TextColorOf(c.red, c.green, c.blue), c.expected);
    }
}

}  // namespace
