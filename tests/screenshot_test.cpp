// qvrscreenshot's registration, its screen strings, and raw pixel strings
// decoded on every kind of picture a writer makes (cairo surfaces,
// GdkPixmaps, GD images), through the registered methods as programs call
// them. The pixmaps are made on the screen the capture tests of this program
// start (screenshot_capture_test.cpp).
#include <array>
#include <optional>
#include <ostream>
#include <random>

#include "screenshot_fixture.h"

namespace screenshot_test {
namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// ---------------------------------------------------------------------------
// Registration.

struct RegistrationCase {
    // what is both the printed case (see PrintTo) and, through CaseName, the test's name.
    const char* what;
    // Leaving version empty models a host that reports no version.
    std::optional<double> version;
    bool module;     // the array became the module "ScreenshotQVRGlobalsQVR"
    uint32_t flags;  // of every method as the host received it
};

// Without PrintTo, gtest would print a failing case as raw bytes.
void PrintTo(const RegistrationCase& c, std::ostream* os) { *os << c.what; }

class Registrations : public ScreenshotTest, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(Registrations, SevenGlobalMethodsInTableOrder) {
    // StartOn replaces the default host from SetUp with one that reports this case's version.
    const RegistrationCase& c = GetParam();
    tavhost::HostConfig config;
    config.version = c.version;
    StartOn(config);
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    std::vector<std::string> declarations, records;
    std::vector<uint32_t> flags;
    // Each record is flattened: a module contributes its methods in their array order, and a
    // method record contributes itself. The resulting declarations and flags therefore follow
    // registration order in either form.
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        EXPECT_TRUE(r.accepted);
        if (r.kind == tavhost::RecordKind::Module) {
            const auto* module = static_cast<const TAVImoduleDefinition*>(r.record);
            records.push_back(std::string("module ") + module->name);
            for (uint32_t i = 0; i < module->methodCount; ++i) {
                declarations.push_back(module->methods[i].declaration);
                flags.push_back(module->methods[i].flags);
            }
        } else {
            // ASSERT_EQ ends the test at the first record of any other kind.
            ASSERT_EQ(r.kind, tavhost::RecordKind::Method);
            const auto* method = static_cast<const TAVImethodDefinition*>(r.record);
            records.push_back("method");
            declarations.push_back(method->declaration);
            flags.push_back(method->flags);
        }
    }
    // The module form must be exactly one record; the one-by-one form must be seven method
    // records, one for each entry of kDeclarations.
    EXPECT_THAT(records, ElementsAreArray(c.module ? std::vector<std::string>{"module ScreenshotQVRGlobalsQVR"}
                                                   : std::vector<std::string>(7, "method")));
    // ElementsAreArray checks the order as well as the contents.
    EXPECT_THAT(declarations, ElementsAreArray(kDeclarations));
    // Every method must carry the same flags as the case expects.
    EXPECT_THAT(flags, Each(c.flags));
}

INSTANTIATE_TEST_SUITE_P(
    HostVersions, Registrations,
    ::testing::Values(RegistrationCase{"a module on hosts from 2013", 2019.02, true, 0x14},
                      RegistrationCase{"one by one on 2012 hosts", 2012.5, false, 4},
                      RegistrationCase{"one by one again from 3000", 3000.0, false, 4},
                      RegistrationCase{"before 2010.029 no console flags", 2010.0, false, 0},
                      RegistrationCase{"a host that does not tell its version", std::nullopt, false, 0}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

TEST_F(ScreenshotTest, ScreenStringsAreEmptyWithZeroSizes) {
    for (int32_t index : {0, 1}) {
        // The outputs start non-zero, so the test shows the method writes zeros rather than
        // leaving its arguments alone.
        int32_t width = 7, height = 8, rowBytes = 9;
        EXPECT_EQ(Global<StringDisplayFn>(kStringDisplay)(&width, &height, &rowBytes, index), nullptr);
        // The extra parentheses stop the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_THAT((std::array<int32_t, 3>{width, height, rowBytes}), Each(0)) << index;
    }
    // The second call starts from -1, 100 and 400, which must be zeroed as well.
    int32_t width = -1, height = 100, rowBytes = 400;
    EXPECT_EQ(Global<StringFn>(kString)(&width, &height, &rowBytes), nullptr);
    EXPECT_THAT((std::array<int32_t, 3>{width, height, rowBytes}), Each(0));
}

// ---------------------------------------------------------------------------
// Raw strings into pictures, on every kind of picture a writer makes.

struct BackEnd {
    const char* what;
    tavhost::AppKind app;
    // When set, the host makes its pictures as GdkPixmaps.
    bool pixmaps;
    // The description type the decoded picture must report.
    uint32_t description;
    int32_t ownLock;  // the lock a writer asks for of its picture's own type: a pixmap is tried as cairo first
};

void PrintTo(const BackEnd& b, std::ostream* os) { *os << b.what; }

// The two desktop back ends differ only in pixmap pictures; GD pictures come from a console
// application.
const BackEnd kBackEnds[] = {
    {"cairo RGB24", tavhost::AppKind::Desktop, false, tavhost::kDescriptionCairo, 1},
    {"GdkPixmap", tavhost::AppKind::Desktop, true, tavhost::kDescriptionPixmap, 2},
    {"GD", tavhost::AppKind::Console, false, tavhost::kDescriptionGD, 1},
};

// A raw pixel: blue, green, red and the unused byte.
std::string RawPixel(uint32_t rgb, uint8_t unused) {
    // The low byte of rgb is blue, so 0x102030 becomes the bytes 0x30, 0x20, 0x10 followed by
    // unused.
    return {char(rgb), char(rgb >> 8), char(rgb >> 16), char(unused)};
}

class RawStrings : public ScreenshotTest, public ::testing::WithParamInterface<BackEnd> {
protected:
    void SetUp() override {
        // This skips ScreenshotTest::SetUp so that the host starts only once, with the back end's
        // configuration.
        tavtest::HostTest::SetUp();
        tavhost::HostConfig config;
        config.app = GetParam().app;
        config.pixmapPictures = GetParam().pixmaps;
        StartOn(config);
    }

    // The decoded picture of `bytes` (a nil string for none).
    TAVIpictureStruct* Decode(int32_t width, int32_t height, int32_t rowBytes,
                              const std::optional<std::string>& bytes) {
        // An absent optional is passed as a null string; a present one becomes raw bytes with no
        // text encoding.
        TAVIstringStruct* data = bytes ? String(*bytes, kTAVIEncodingNone) : nullptr;
        TAVIpictureStruct* picture = Global<FromStringFn>(kFromString)(width, height, rowBytes, data);
        // The test's string is released right away; pictures are read only after this release.
        if (data) host().Release(data);
        return picture;
    }
};

TEST_P(RawStrings, RowsGoBottomUpPaddingAndTheFourthByteIgnored) {
    // Three pixels a row, 4 bytes of padding after each, a tail after the last.
    const uint32_t bottom[] = {0x102030, 0x405060, 0x708090};
    const uint32_t top[] = {0xA0B0C0, 0xD0E0F0, 0xFF0001};
    std::string raw;
    for (const uint32_t* row : {bottom, top}) {
        // The fourth bytes vary (0x00, 0x7F, 0xFF), yet every expected alpha is 0xFF.
        raw += RawPixel(row[0], 0x00) + RawPixel(row[1], 0x7F) + RawPixel(row[2], 0xFF);
        raw += "\xEE\xEE\xEE\xEE";
    }
    raw += "tail";
    Held picture(Decode(3, 2, 16, raw));
    ASSERT_TRUE(picture);
    EXPECT_EQ(tavhost::PictureDescriptionType(picture.get()), GetParam().description);
    tavhost::Pixels expected(3, 2);
    for (int x = 0; x < 3; ++x) {
        // The string's first row is the bottom one, so picture row 0 (the top) takes top[].
        expected.at(x, 0) = 0xFF000000 | top[x];
        expected.at(x, 1) = 0xFF000000 | bottom[x];
    }
    EXPECT_TRUE(SamePixels(Read(picture.get()), expected));
}

TEST_P(RawStrings, TwoByTwoTakesItsTopRowFromBytesEightToFifteen) {
    const std::string raw = RawPixel(0x112233, 1) + RawPixel(0x445566, 2) + RawPixel(0x778899, 3) +
                            RawPixel(0xAABBCC, 4);
    Held picture(Decode(2, 2, 8, raw));
    ASSERT_TRUE(picture);
    tavhost::Pixels expected(2, 2);
    // argb is row-major with the top row first: bytes 8 to 15 (0x778899, 0xAABBCC), then bytes 0
    // to 7.
    expected.argb = {0xFF778899, 0xFFAABBCC, 0xFF112233, 0xFF445566};
    EXPECT_TRUE(SamePixels(Read(picture.get()), expected));
}

TEST_P(RawStrings, APictureTheHostCannotMakeOrLockGivesNil) {
    const std::string raw(16, '\x5A');
    // The first decode fails where the picture is made and the second where its description is
    // locked. The third must succeed, because the failures do not persist.
    tavhost::FailPictureAllocation(1);
    // The temporary Held releases anything that is returned at the end of the full expression.
    EXPECT_EQ(Held(Decode(2, 2, 8, raw)).get(), nullptr) << "no picture";
    tavhost::FailDescriptionLock(GetParam().ownLock);
    EXPECT_EQ(Held(Decode(2, 2, 8, raw)).get(), nullptr) << "no description";
    EXPECT_TRUE(Held(Decode(2, 2, 8, raw))) << "the host recovered";
}

struct Refusal {
    const char* what;
    int32_t width, height, rowBytes;
    std::optional<std::string> bytes;
};

TEST_P(RawStrings, RefuseSizesAndStringsThatDoNotMakeAPicture) {
    const std::string sixteen(16, '\x5A');
    // Two pixels need 8 row bytes, so 7 is short. A 2×2 picture with 8 row bytes needs 16 bytes,
    // so 15 is short. A width of 32768 is past the 32767 that the random test treats as sound.
    const Refusal refusals[] = {
        {"rows shorter than their pixels", 2, 1, 7, sixteen},
        {"an empty string", 1, 1, 4, std::string()},
        {"a nil string", 1, 1, 4, std::nullopt},
        {"one byte short", 2, 2, 8, std::string(15, '\x5A')},
        {"no width", 0, 1, 4, sixteen},
        {"no height", 1, 0, 4, sixteen},
        {"a negative width", -1, 1, 4, sixteen},
        {"a negative height", 1, -2, 4, sixteen},
        {"negative row bytes", 1, 1, -4, sixteen},
        // 4 x width wraps to 4 in 32 bits.
        {"four times the width past 32 bits", 0x40000001, 1, 8, sixteen},
        // height x rowBytes wraps to 4 in 32 bits.
        {"height times row bytes past 32 bits", 1, 4, 0x40000001, sixteen},
        {"sizes past what a writer makes", 32768, 1, 32768 * 4, std::string(32768 * 4, '\0')},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(Held(Decode(r.width, r.height, r.rowBytes, r.bytes)).get(), nullptr) << r.what;
}

// Random sizes, edge values and strings of random length through the
// registered method: a picture of exactly the sizes with exactly the string's
// pixels whenever the sizes are sound and the string holds them, nil
// otherwise, and never a read outside the string (the sanitizer run).
TEST_P(RawStrings, RandomSizesAndStringsGiveThePictureOrNil) {
    // The seeds are fixed, so failures can be reproduced; the two desktop back ends share seed 19
    // and draw the same sequence.
    std::mt19937 random(GetParam().app == tavhost::AppKind::Console ? 91 : 19);
    const int32_t edges[] = {0, -1, 1, 2, 3, 4, 5, 7, 8, 16, 32767, 32768, 0x3FFFFFFF, 0x40000000, 0x40000001,
                             0x7FFFFFFF, int32_t(0x80000000)};
    auto size = [&](int32_t small) {
        // One draw in four takes an edge value; the rest are uniform in [0, small).
        return random() % 4 == 0 ? edges[random() % (sizeof edges / sizeof edges[0])] : int32_t(random() % small);
    };
    int pictures = 0;
    for (int run = 0; run < 600; ++run) {
        const int32_t width = size(9), height = size(9);
        int32_t rowBytes = size(48);
        // A third of the draws with a width from 1 to 999 get rowBytes from 4 × width to 4 × width
        // + 4, so padded, sound rows come up often.
        if (random() % 3 == 0 && width > 0 && width < 1000) rowBytes = 4 * width + int32_t(random() % 5);
        // The check is done in 64 bits so that edge values cannot wrap. For example, a width of
        // 0x40000001 gives 4 × width = 0x100000004, which is more than any int32 rowBytes, so
        // those sizes are unsound.
        const bool sound = width > 0 && height > 0 && width <= 32767 && height <= 32767 &&
                           int64_t(rowBytes) >= 4 * int64_t(width);
        const int64_t needed = sound ? int64_t(height) * rowBytes : 0;
        size_t length = random() % 200;
        // Half of the small sound cases get exactly the needed length, or up to two bytes more;
        // the rest get a random length from 0 to 199.
        if (sound && needed <= 4096 && random() % 2 == 0) length = size_t(needed) + random() % 3;
        std::string bytes(length, '\0');
        for (char& b : bytes) b = char(random());

        SCOPED_TRACE(std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(rowBytes) +
                     ", " + std::to_string(length) + " bytes");
        Held picture(Decode(width, height, rowBytes, bytes));
        // Nil is expected whenever the sizes are unsound or the string is shorter than height ×
        // rowBytes.
        if (!sound || int64_t(length) < needed) {
            EXPECT_FALSE(picture);
            continue;
        }
        ASSERT_TRUE(picture);
        tavhost::Pixels expected(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Picture row y reads string row height − 1 − y, and pixel x starts at byte 4x.
                // For example, when height is 2, row 0 reads from byte rowBytes onwards.
                const auto* p =
                    reinterpret_cast<const uint8_t*>(bytes.data()) + size_t(height - 1 - y) * rowBytes + 4 * x;
                // The bytes are blue, green, red; the fourth byte is dropped and the alpha is
                // forced to 0xFF.
                expected.at(x, y) = 0xFF000000 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        ASSERT_TRUE(SamePixels(Read(picture.get()), expected));
        ++pictures;
    }
    // More than 60 of the 600 runs must yield a picture for the pixel checks to count.
    EXPECT_GT(pictures, 60) << "the draws should make pictures often enough to check them";
}

// There is one instantiation per back end, each named from its what.
INSTANTIATE_TEST_SUITE_P(BackEnds, RawStrings, ::testing::ValuesIn(kBackEnds),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

}  // namespace
}  // namespace screenshot_test
