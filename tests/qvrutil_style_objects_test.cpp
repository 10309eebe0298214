// Style data decoded into host objects: the objects a program reads, their
// setters, the list's item access and who owns what.
#include <string>
#include <vector>

#include "qvrutil_fixture.h"

namespace {

using tavhost::services::GetProperty;
using tavhost::services::SetProperty;

using DecompileFn = TAVIobjectStruct* (*)(TAVIstringStruct*, TAVIstringStruct*);
using StyleFn = TAVIobjectStruct* (*)(TAVIobjectStruct*, int32_t);

constexpr const char kMacDeclaration[] =
    "DecompileMacStyleDataQVR(text as string, styles as string) as StyleDataListQVR";
constexpr const char kWinDeclaration[] =
    "DecompileWinStyleDataQVR(text as string, styles as string) as StyleDataListQVR";

// What a program reads from one "StyleDataQVR".
struct Seen {
    // Every field defaults to zero, false or "(nil)", so Seen{} is exactly what a fresh
    // StyleDataQVR reads, as ANewObjectIsEmpty checks.
    int32_t style = 0, textSize = 0, textOffset = 0, textHeight = 0, fontID = 0;
    int32_t red = 0, green = 0, blue = 0, textLength = 0;
    uint32_t textColor = 0;
    bool bold = false, italic = false, underline = false, outline = false, shadow = false, condense = false,
         extend = false, fontAvailable = false, colorAvailable = false;
    // "(nil)" stands for a nil string property, which is the value StringProperty returns when the
    // getter hands back no string.
    std::string text = "(nil)", fontName = "(nil)";
    // The encodings are compared only where the string is not nil, because StringProperty leaves
    // the encoding alone for a nil string.
    uint32_t textEncoding = 0, fontNameEncoding = 0;
};

// The left operand decides whether encodings count. Tests put the value read from the object on
// the left, so a run that reads nil text ignores its expected text encoding.
bool operator==(const Seen& a, const Seen& b) {
    return a.style == b.style && a.textSize == b.textSize && a.textOffset == b.textOffset &&
           a.textHeight == b.textHeight && a.fontID == b.fontID && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && a.textLength == b.textLength && a.textColor == b.textColor && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.outline == b.outline && a.shadow == b.shadow &&
           a.condense == b.condense && a.extend == b.extend && a.fontAvailable == b.fontAvailable &&
           a.colorAvailable == b.colorAvailable && a.text == b.text && a.fontName == b.fontName &&
           (a.text == "(nil)" || a.textEncoding == b.textEncoding) &&
           (a.fontName == "(nil)" || a.fontNameEncoding == b.fontNameEncoding);
}

// gtest prints a mismatching Seen with this. Bools print as 1 or 0, so the BIU group of a bold,
// underlined run reads "101". The encodings are not printed.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{style " << s.style << ", size " << s.textSize << ", offset " << s.textOffset << ", height "
               << s.textHeight << ", font " << s.fontID << " \"" << s.fontName << "\" avail " << s.fontAvailable
               << ", rgb " << s.red << "/" << s.green << "/" << s.blue << " color " << s.textColor << " avail "
               << s.colorAvailable << ", BIU " << s.bold << s.italic << s.underline << ", OSCE " << s.outline
               << s.shadow << s.condense << s.extend << ", text \"" << s.text << "\" (" << s.textLength << ")}";
}

// A nil string returns "(nil)" and leaves *encoding untouched. Otherwise the bytes are copied and
// the encoding is stored. Only then is the string the getter handed out released, so the copy
// never reads a released string.
std::string StringProperty(TAVIobjectStruct* object, const char* name, uint32_t* encoding) {
    TAVIstringStruct* value = nullptr;
    EXPECT_TRUE(GetProperty<TAVIstringStruct*>(object, name, &value)) << name;
    if (!value) return "(nil)";
    std::string bytes = tavhost::Bytes(value);
    *encoding = tavhost::Encoding(value);
    tavhost::Host::Instance().Release(value);
    return bytes;
}

// Each getter that fails adds a failure naming its property, and reading goes on, so one failed
// check still shows every other field.
Seen Read(TAVIobjectStruct* object) {
    Seen s;
    // Each pair couples a property name with a pointer to a Seen member, and s.*field writes the
    // value straight into that member.
    for (auto [name, field] : {std::pair{"Style", &Seen::style}, {"TextSize", &Seen::textSize},
                               {"TextOffset", &Seen::textOffset}, {"TextHeight", &Seen::textHeight},
                               {"FontID", &Seen::fontID}, {"Red", &Seen::red}, {"Green", &Seen::green},
                               {"Blue", &Seen::blue}, {"TextLength", &Seen::textLength}})
        EXPECT_TRUE(GetProperty<int32_t>(object, name, &(s.*field))) << name;
    for (auto [name, field] : {std::pair{"Bold", &Seen::bold}, {"Italic", &Seen::italic},
                               {"Underline", &Seen::underline}, {"Outline", &Seen::outline},
                               {"Shadow", &Seen::shadow}, {"Condense", &Seen::condense}, {"Extend", &Seen::extend},
                               {"FontAvailable", &Seen::fontAvailable}, {"ColorAvailable", &Seen::colorAvailable}})
        EXPECT_TRUE(GetProperty<bool>(object, name, &(s.*field))) << name;
    // TextColor is read as unsigned, so a set top byte such as 0xAB stays a plain value.
    EXPECT_TRUE(GetProperty<uint32_t>(object, "TextColor", &s.textColor));
    s.text = StringProperty(object, "Text", &s.textEncoding);
    s.fontName = StringProperty(object, "FontName", &s.fontNameEncoding);
    return s;
}

// Mac style data: the count, then 20-byte records, little-endian.
struct MacRun {
    // Written as two little-endian halves, low half first, so the record uses 4 bytes for it.
    int32_t start;
    uint16_t height, font;
    // Lands in the second byte of the 2-byte face word. The first byte is filler.
    uint8_t face;
    uint16_t size, red, green, blue;
};

// The count is written as given, even when it disagrees with the runs, so the tests can pass a
// count that is too big, zero or negative. Each run takes 4+2+2+2+2+2+6 = 20 bytes. For example, a
// count of 2 with two runs gives 2 + 40 = 42 bytes.
std::string MacStyles(int16_t count, const std::vector<MacRun>& runs) {
    std::string bytes;
    // Low byte first: 0x1234 becomes 0x34 then 0x12.
    auto put16 = [&](uint16_t v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>(v >> 8); };
    put16(static_cast<uint16_t>(count));
    for (const MacRun& r : runs) {
        put16(static_cast<uint16_t>(r.start));
        // The cast to uint32_t makes the shift logical, so a negative start yields its high half
        // as plain bits.
        put16(static_cast<uint16_t>(static_cast<uint32_t>(r.start) >> 16));
        put16(r.height);
        put16(0x55);  // ascent, unused
        put16(r.font);
        // Mac() sets style to the face alone, so any decoder that let this 0x77 into Style would
        // fail every Mac case.
        bytes += '\x77';  // unused byte of the face word
        bytes += static_cast<char>(r.face);
        put16(r.size);
        put16(r.red);
        put16(r.green);
        put16(r.blue);
    }
    return bytes;
}

// The expected Mac object uses the face as Style, and its seven low bits become the flags, so face
// 0x80 gives Style 128 with every flag false. TextLength is the byte count of the run's text, 0
// for nil. FontName stays nil and both Available flags stay false.
Seen Mac(int32_t offset, int32_t height, int32_t font, uint8_t face, int32_t size, int32_t red, int32_t green,
         int32_t blue, uint32_t color, std::string text) {
    Seen s;
    // Example from the first Mac case: red 0xFFFF, green 0x8080 and blue 0x0102 go with color
    // 0x00FF8001, the high byte of each component in turn.
    s.textOffset = offset, s.textHeight = height, s.fontID = font, s.textSize = size;
    s.style = face;
    s.bold = face & 1, s.italic = face & 2, s.underline = face & 4, s.outline = face & 8, s.shadow = face & 16,
    s.condense = face & 32, s.extend = face & 64;
    s.red = red, s.green = green, s.blue = blue, s.textColor = color;
    s.textLength = text == "(nil)" ? 0 : static_cast<int32_t>(text.size());
    s.text = std::move(text);
    s.textEncoding = kTAVIEncodingUTF8;
    return s;
}

// The expected Windows object: Style is flags & 7, bit 0x10 alone sets ColorAvailable, and
// FontAvailable follows whether a name is given. Other flag bits, such as 0x08 or 0xE0, reach no
// field. TextColor stays 0 even when the colour is available.
Seen Win(uint8_t flags, int32_t size, std::string text, std::string font = "(nil)", int32_t red = 0,
         int32_t green = 0, int32_t blue = 0) {
    Seen s;
    s.style = flags & 7;
    s.bold = flags & 1, s.italic = flags & 2, s.underline = flags & 4;
    s.textSize = size;
    s.text = std::move(text);
    s.textEncoding = kTAVIEncodingUTF8;
    s.fontAvailable = font != "(nil)";
    s.fontName = std::move(font);
    // A Windows font name is expected in MacRoman, whatever the encoding of the text.
    s.fontNameEncoding = kTAVIEncodingMacRoman;
    s.colorAvailable = flags & 0x10;
    s.red = red, s.green = green, s.blue = blue;
    return s;
}

struct DecodeCase {
    const char* what;
    bool mac;
    std::string text;
    std::string styles;
    std::vector<Seen> expected;  // empty: the decoder answers nil
    // The encoding given to the text string handed to the decoder.
    uint32_t textEncoding = kTAVIEncodingUTF8;
};

// A run's text keeps the encoding of the text it was cut from.
Seen In(uint32_t encoding, Seen s) {
    s.textEncoding = encoding;
    return s;
}

// Traced from these cases: each Windows record takes the next byte of the text, and a record past
// its end gets nil text. For example, "\x1B\x05" "Arial" "\x10\x20\x30\x09" is flags 0x1B, a
// 5-byte name, three colour bytes, then size 9. Its colour bytes 0x10, 0x20 and 0x30 are expected
// as red 0x1010, blue 0x2020 and green 0x3030. Each Mac run reaches from its start to the next
// run's start. "mac 21 bytes" is one byte short of a whole record, so it answers nil.
const DecodeCase kDecodeCases[] = {
    {"windows size only", false, "a", std::string("\x00\x0C", 2), {Win(0, 12, "a")}},
    {"windows bold italic with font and colour", false, "xy",
     std::string("\x1B\x05" "Arial" "\x10\x20\x30\x09" "\x04\x0A", 13),
     {Win(0x1B, 9, "x", "Arial", 0x1010, 0x3030, 0x2020), Win(0x04, 10, "y")}},
    {"windows flag bits above four are ignored", false, "q", std::string("\xE1\x07", 2), {Win(0xE1, 7, "q")}},
    {"windows records past the text cover nothing", false, "a", std::string("\x00\x01\x00\x02", 4),
     {Win(0, 1, "a"), Win(0, 2, "(nil)")}},
    {"windows record cut short is dropped", false, "ab", std::string("\x00\x01\x08\x09" "Ar", 6),
     {Win(0, 1, "a")}},
    {"windows empty styles", false, "a", "", {}},
    {"mac two runs split the text", true, "Hello world",
     MacStyles(2, {{0, 14, 3, 0x7F, 12, 0xFFFF, 0x8080, 0x0102}, {6, 16, 21, 0x80, 18, 0, 0, 0}}),
     {Mac(0, 14, 3, 0x7F, 12, 0xFFFF, 0x8080, 0x0102, 0x00FF8001, "Hello "),
      Mac(6, 16, 21, 0x80, 18, 0, 0, 0, 0, "world")}},
    {"mac run going backwards gets no text", true, "Hello world",
     MacStyles(2, {{6, 1, 1, 0, 1, 0, 0, 0}, {2, 1, 1, 0, 1, 0, 0, 0}}),
     {Mac(6, 1, 1, 0, 1, 0, 0, 0, 0, "(nil)"), Mac(2, 1, 1, 0, 1, 0, 0, 0, 0, "llo world")}},
    {"mac run past the end of the text gets no text", true, "abc",
     MacStyles(1, {{5, 1, 1, 0, 1, 0, 0, 0}}), {Mac(5, 1, 1, 0, 1, 0, 0, 0, 0, "(nil)")}},
    {"mac count beyond the records decodes the whole ones", true, "abc",
     MacStyles(3, {{0, 1, 2, 4, 5, 0, 0, 0}}), {Mac(0, 1, 2, 4, 5, 0, 0, 0, 0, "abc")}},
    {"mac with empty text keeps the runs without text", true, "",
     MacStyles(1, {{0, 1, 2, 1, 5, 0, 0, 0}}), {Mac(0, 1, 2, 1, 5, 0, 0, 0, 0, "(nil)")}},
    {"mac 21 bytes", true, "abc", MacStyles(1, {{0, 1, 1, 0, 1, 0, 0, 0}}).substr(0, 21), {}},
    {"mac count zero", true, "abc", MacStyles(0, {{0, 1, 1, 0, 1, 0, 0, 0}}), {}},
    {"mac negative count", true, "abc", MacStyles(-1, {{0, 1, 1, 0, 1, 0, 0, 0}}), {}},
    {"mac text in MacRoman", true, "caf\x8E au lait",
     MacStyles(2, {{0, 1, 1, 0, 1, 0, 0, 0}, {5, 1, 1, 0, 1, 0, 0, 0}}),
     {In(kTAVIEncodingMacRoman, Mac(0, 1, 1, 0, 1, 0, 0, 0, 0, "caf\x8E ")),
      In(kTAVIEncodingMacRoman, Mac(5, 1, 1, 0, 1, 0, 0, 0, 0, "au lait"))},
     kTAVIEncodingMacRoman},
    {"windows text in Windows-1252", false, "\xE9t\xE9", std::string("\x00\x01\x00\x02", 4),
     {In(kTAVIEncodingWindows1252, Win(0, 1, "\xE9")), In(kTAVIEncodingWindows1252, Win(0, 2, "t"))},
     kTAVIEncodingWindows1252},
};

// gtest names a failing case by its description instead of dumping the style bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.what; }

class StyleObjects : public tavtest::UtilTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(StyleObjects, DecodeIntoObjectsAProgramReads) {
    const DecodeCase& c = GetParam();
    TAVIstringStruct* text = String(c.text, c.textEncoding);
    // The style data is raw bytes, so it carries kTAVIEncodingNone.
    TAVIstringStruct* styles = String(c.styles, kTAVIEncodingNone);
    TAVIobjectStruct* list = Global<DecompileFn>(c.mac ? kMacDeclaration : kWinDeclaration)(text, styles);
    // An empty expected list means the decoder must answer nil. Even then the test goes on to
    // check that no exception is pending.
    if (c.expected.empty()) {
        EXPECT_EQ(list, nullptr);
    } else {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(tavhost::ClassName(list), "StyleDataListQVR");
        int32_t count = 0;
        EXPECT_TRUE(GetProperty<int32_t>(list, "Count", &count));
        EXPECT_EQ(count, static_cast<int32_t>(c.expected.size()));
        auto style = reinterpret_cast<StyleFn>(
            tavhost::services::LoadObjectMethod(list, "Style(index as integer) as StyleDataQVR"));
        ASSERT_NE(style, nullptr);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Style counts from 1, so run i is fetched at i + 1.
            TAVIobjectStruct* item = style(list, static_cast<int32_t>(i + 1));
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(Read(item), c.expected[i]) << "run " << i;
            // Each item fetched is released. Otherwise the host's ledger would see it left over.
            host().Release(item);
        }
        host().Release(list);
    }
    // Decoding, including a nil answer, must never raise.
    EXPECT_FALSE(tavhost::TakeException());
    host().Release(text);
    host().Release(styles);
}

INSTANTIATE_TEST_SUITE_P(Data, StyleObjects, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

class StyleList : public tavtest::UtilTest {
protected:
    // A list of two Windows runs over "ab".
    void SetUp() override {
        tavtest::UtilTest::SetUp();
        TAVIstringStruct* text = String("ab");
        TAVIstringStruct* styles = String(std::string("\x00\x01\x00\x02", 4), kTAVIEncodingNone);
        list_ = Global<DecompileFn>(kWinDeclaration)(text, styles);
        host().Release(text);
        host().Release(styles);
        // If this assert fails, the test body is skipped, but TearDown still runs, and there list_
        // may be nil.
        ASSERT_NE(list_, nullptr);
        style_ = reinterpret_cast<StyleFn>(
            tavhost::services::LoadObjectMethod(list_, "Style(index as integer) as StyleDataQVR"));
        ASSERT_NE(style_, nullptr);
    }
    void TearDown() override {
        // The check covers AnItemOutlivesItsList, which has already released the list and cleared
        // list_.
        if (list_) host().Release(list_);
        tavtest::UtilTest::TearDown();
    }
    TAVIobjectStruct* list_ = nullptr;
    StyleFn style_ = nullptr;
};

// The range in each message runs from 1 to the item count, 2 here. Index 0 and negative indexes
// are both too small.
TEST_F(StyleList, IndexOutsideTheItemsRaisesNamingItem) {
    struct {
        int32_t index;
        const char* message;
    } const kCases[] = {
        {0, "Parameter index to method Item is too small. Range is 1 to 2, but value is 0."},
        {3, "Parameter index to method Item is too big. Range is 1 to 2, but value is 3."},
        {-7, "Parameter index to method Item is too small. Range is 1 to 2, but value is -7."},
    };
    for (const auto& c : kCases) {
        // The call answers nil and leaves an exception pending. TakeException takes it before the
        // next case, so each case sees only its own exception.
        EXPECT_EQ(style_(list_, c.index), nullptr) << c.index;
        auto raised = tavhost::TakeException();
        ASSERT_TRUE(raised) << c.index;
        EXPECT_EQ(raised->className, "OutOfBoundsException");
        EXPECT_EQ(raised->message, c.message);
    }
}

// Count is a plain stored value; the items decide what Style reaches.
TEST_F(StyleList, CountIsWritableAndStyleChecksTheItems) {
    EXPECT_TRUE(SetProperty<int32_t>(list_, "Count", 10));
    int32_t count = 0;
    EXPECT_TRUE(GetProperty<int32_t>(list_, "Count", &count));
    EXPECT_EQ(count, 10);
    // Count is now 10, but index 3 still raises, because only the two stored items can be reached.
    EXPECT_EQ(style_(list_, 3), nullptr);
    EXPECT_TRUE(tavhost::TakeException());
    TAVIobjectStruct* last = style_(list_, 2);
    ASSERT_NE(last, nullptr);
    host().Release(last);
}

// An item handed out lives on after its list.
TEST_F(StyleList, AnItemOutlivesItsList) {
    // The item is taken before the list goes away, then read after the list is released: it must
    // still show its text "a".
    TAVIobjectStruct* first = style_(list_, 1);
    ASSERT_NE(first, nullptr);
    host().Release(list_);
    // Cleared so that TearDown does not release the list a second time.
    list_ = nullptr;
    EXPECT_EQ(Read(first).text, "a");
    host().Release(first);
}

class StyleSetters : public tavtest::UtilTest {
protected:
    void SetUp() override {
        tavtest::UtilTest::SetUp();
        // A bare instance, with no decoding, so every setter starts from the defaults.
        object_ = tavhost::services::NewInstance("StyleDataQVR");
        ASSERT_NE(object_, nullptr);
    }
    void TearDown() override {
        host().Release(object_);
        tavtest::UtilTest::TearDown();
    }
    TAVIobjectStruct* object_ = nullptr;
};

TEST_F(StyleSetters, ANewObjectIsEmpty) { EXPECT_EQ(Read(object_), Seen{}); }

// Each colour byte becomes a 16-bit component as byte × 257: 0xFF gives 65535 and 0x80 gives
// 32896. Setting one component puts its high byte back into the colour, so Blue 0x1234 turns the
// low byte of 0x00FF8000 into 0x12.
TEST_F(StyleSetters, ColourAndComponentsFollowEachOther) {
    ASSERT_TRUE(SetProperty<uint32_t>(object_, "TextColor", 0x00FF8000));
    Seen s = Read(object_);
    EXPECT_EQ(s.red, 65535);
    EXPECT_EQ(s.green, 32896);
    EXPECT_EQ(s.blue, 0);
    EXPECT_TRUE(s.colorAvailable);
    ASSERT_TRUE(SetProperty<int32_t>(object_, "Blue", 0x1234));
    s = Read(object_);
    EXPECT_EQ(s.textColor, 0x00FF8012u);
    EXPECT_EQ(s.blue, 0x1234);
    // The byte above the colour (a host colour's alpha) is kept, and reaches
    // no component.
    ASSERT_TRUE(SetProperty<uint32_t>(object_, "TextColor", 0xAB336699));
    s = Read(object_);
    EXPECT_EQ(s.textColor, 0xAB336699u);
    // 0x33 × 257 = 0x3333.
    EXPECT_EQ(s.red, 0x33 * 257);
    EXPECT_EQ(s.green, 0x66 * 257);
    EXPECT_EQ(s.blue, 0x99 * 257);
}

// A new object for each component, so the other two stay 0. Then 0xAB00 puts 0xAB in exactly that
// component's byte of TextColor.
TEST_F(StyleSetters, EachComponentMarksTheColourAvailable) {
    for (const char* component : {"Red", "Green", "Blue"}) {
        TAVIobjectStruct* fresh = tavhost::services::NewInstance("StyleDataQVR");
        ASSERT_TRUE(SetProperty<int32_t>(fresh, component, 0xAB00));
        Seen s = Read(fresh);
        EXPECT_TRUE(s.colorAvailable) << component;
        EXPECT_EQ(s.textColor, std::string(component) == "Red"     ? 0xAB0000u
                               : std::string(component) == "Green" ? 0x00AB00u
                                                                   : 0x0000ABu)
            << component;
        host().Release(fresh);
    }
}

TEST_F(StyleSetters, TextSetsItsByteLength) {
    struct {
        std::string text;
        int32_t length;
    } const kCases[] = {{"abc", 3}, {"", 0}, {"\xC3\xA9t\xC3\xA9", 5}};
    for (const auto& c : kCases) {
        TAVIstringStruct* text = String(c.text);
        ASSERT_TRUE(SetProperty<TAVIstringStruct*>(object_, "Text", text));
        host().Release(text);
        Seen s = Read(object_);
        EXPECT_EQ(s.textLength, c.length) << c.text;
        // An empty text may read back as "" or as nil, so only non-empty texts are compared.
        EXPECT_EQ(s.text, c.text.empty() ? s.text : c.text);
    }
    // Setting a nil Text must also bring the length back to 0.
    ASSERT_TRUE(SetProperty<TAVIstringStruct*>(object_, "Text", nullptr));
    EXPECT_EQ(Read(object_).textLength, 0);
}

TEST_F(StyleSetters, FontNumberDropsTheFontName) {
    TAVIstringStruct* name = String("Geneva");
    ASSERT_TRUE(SetProperty<TAVIstringStruct*>(object_, "FontName", name));
    host().Release(name);
    EXPECT_EQ(Read(object_).fontName, "Geneva");
    // Setting a font number clears a name set before it, so FontName reads nil afterwards.
    ASSERT_TRUE(SetProperty<int32_t>(object_, "FontID", 4));
    Seen s = Read(object_);
    EXPECT_EQ(s.fontID, 4);
    EXPECT_EQ(s.fontName, "(nil)");
}

TEST_F(StyleSetters, TextLengthIsReadOnly) {
    // The setter is refused, and the length keeps its value of 0.
    EXPECT_FALSE(SetProperty<int32_t>(object_, "TextLength", 9));
    EXPECT_EQ(Read(object_).textLength, 0);
}

}  // namespace
