// qvrscreenshot through its registered methods, as programs call them:
// captures of a screen of the suite's own whose every pixel is known, and raw
// pixel strings decoded on every kind of picture a writer makes (cairo
// surfaces, GdkPixmaps, GD images).
#include <array>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <optional>
#include <random>

#include "host_fixture.h"
#include "private_display.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::Each;
using ::testing::IsEmpty;

constexpr int kScreenWidth = 160, kScreenHeight = 120;

// Every pixel of the screen tells where it is: red its column, green its
// row, blue both.
uint32_t ScreenColour(int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((3 * x + 5 * y) & 0xFF); }

// The suite's screen, painted before any host opens the display, which then
// is this one. Nothing else draws on it. The server goes when the program
// does: stopped earlier, it would leave GDK writing to a closed connection.
class Screen : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<tavtest::PrivateDisplay>(kScreenWidth, kScreenHeight);
        ASSERT_FALSE(display_->name().empty()) << "Xvfb could not be started";
        ASSERT_TRUE(display_->PaintRoot(&ScreenColour));
        setenv("DISPLAY", display_->name().c_str(), 1);
    }

private:
    std::unique_ptr<tavtest::PrivateDisplay> display_;
};

[[maybe_unused]] const ::testing::Environment* const gScreen = ::testing::AddGlobalTestEnvironment(new Screen);

// The methods in the order the plug-in registers them.
const char* const kDeclarations[] = {
    "ScreenshotDisplayQVR(index as integer) as picture",
    "ScreenshotQVR as picture",
    "ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer) as picture",
    "ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer, destwidth as integer, "
    "destheight as integer) as picture",
    "ScreenshotStringDisplayQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer, index as "
    "integer) as string",
    "ScreenshotStringQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer) as string",
    "ScreenshotFromStringQVR(Width as integer, Height as integer, RowBytes as integer, data as string) as picture",
};
enum MethodIndex { kDisplay, kScreen, kRect, kRectScaled, kStringDisplay, kString, kFromString };

using DisplayFn = TAVIpictureStruct* (*)(int32_t);
using ScreenFn = TAVIpictureStruct* (*)();
using RectFn = TAVIpictureStruct* (*)(int32_t, int32_t, int32_t, int32_t);
using RectScaledFn = TAVIpictureStruct* (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using StringDisplayFn = TAVIstringStruct* (*)(int32_t*, int32_t*, int32_t*, int32_t);
using StringFn = TAVIstringStruct* (*)(int32_t*, int32_t*, int32_t*);
using FromStringFn = TAVIpictureStruct* (*)(int32_t, int32_t, int32_t, TAVIstringStruct*);

// A picture the test owns; released when it goes.
class Held {
public:
    explicit Held(TAVIpictureStruct* picture = nullptr) : picture_(picture) {}
    ~Held() {
        if (picture_) tavhost::Host::Instance().Release(picture_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    TAVIpictureStruct* get() const { return picture_; }
    explicit operator bool() const { return picture_ != nullptr; }

private:
    TAVIpictureStruct* picture_;
};

// The host colours of a picture.
tavhost::Pixels Read(TAVIpictureStruct* picture) {
    tavhost::Pixels pixels;
    EXPECT_TRUE(tavhost::ReadPicturePixels(picture, pixels));
    return pixels;
}

// Checks every pixel, naming the first few that differ.
::testing::AssertionResult SamePixels(const tavhost::Pixels& actual, const tavhost::Pixels& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << actual.width << "x" << actual.height << " instead of "
                                             << expected.width << "x" << expected.height;
    int wrong = 0;
    std::string where;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.at(x, y) != expected.at(x, y) && wrong++ < 5) {
                char text[64];
                std::snprintf(text, sizeof text, " (%d,%d) is %08X, not %08X;", x, y, actual.at(x, y),
                              expected.at(x, y));
                where += text;
            }
    if (wrong) return ::testing::AssertionFailure() << wrong << " pixels differ:" << where;
    return ::testing::AssertionSuccess();
}

// What a capture of that part of the screen shows.
tavhost::Pixels ScreenArea(int left, int top, int width, int height) {
    tavhost::Pixels pixels(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.at(x, y) = 0xFF000000 | ScreenColour(left + x, top + y);
    return pixels;
}

class ScreenshotTest : public tavtest::HostTest {
protected:
    void SetUp() override {
        tavtest::HostTest::SetUp();
        StartOn({});
    }

    // A fresh host of that kind with a fresh copy of the plug-in.
    void StartOn(tavhost::HostConfig config) {
        StartHost(std::move(config));
        Load("qvrscreenshot");
    }

    template <class Fn>
    Fn Global(MethodIndex index) {
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
            if (method.text == kDeclarations[index]) return reinterpret_cast<Fn>(method.function);
        ADD_FAILURE() << kDeclarations[index] << " is not registered";
        return nullptr;
    }

    TAVIpictureStruct* Rect(int32_t left, int32_t top, int32_t width, int32_t height) {
        return Global<RectFn>(kRect)(left, top, width, height);
    }
};

// ---------------------------------------------------------------------------
// Registration.

struct RegistrationCase {
    const char* what;
    std::optional<double> version;
    bool module;     // the array became the module "ScreenshotQVRGlobalsQVR"
    uint32_t flags;  // of every method as the host received it
};

void PrintTo(const RegistrationCase& c, std::ostream* os) { *os << c.what; }

class Registrations : public ScreenshotTest, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(Registrations, SevenGlobalMethodsInTableOrder) {
    const RegistrationCase& c = GetParam();
    tavhost::HostConfig config;
    config.version = c.version;
    StartOn(config);
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    std::vector<std::string> declarations, records;
    std::vector<uint32_t> flags;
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
            ASSERT_EQ(r.kind, tavhost::RecordKind::Method);
            const auto* method = static_cast<const TAVImethodDefinition*>(r.record);
            records.push_back("method");
            declarations.push_back(method->declaration);
            flags.push_back(method->flags);
        }
    }
    EXPECT_THAT(records, ElementsAreArray(c.module ? std::vector<std::string>{"module ScreenshotQVRGlobalsQVR"}
                                                   : std::vector<std::string>(7, "method")));
    EXPECT_THAT(declarations, ElementsAreArray(kDeclarations));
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

// ---------------------------------------------------------------------------
// Captures of the painted screen.

struct Area {
    int left, top, width, height;
};

struct CaptureCase {
    const char* what;
    Area asked;                 // the arguments of ScreenshotRectQVR
    std::optional<Area> shown;  // the part of the screen the picture shows; none for nil
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.what; }

class Captures : public ScreenshotTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(Captures, ShowExactlyThatPartOfTheScreen) {
    const CaptureCase& c = GetParam();
    Held picture(Rect(c.asked.left, c.asked.top, c.asked.width, c.asked.height));
    if (!c.shown) {
        EXPECT_FALSE(picture);
        return;
    }
    ASSERT_TRUE(picture);
    EXPECT_TRUE(SamePixels(Read(picture.get()), ScreenArea(c.shown->left, c.shown->top, c.shown->width,
                                                           c.shown->height)));
}

constexpr int W = kScreenWidth, H = kScreenHeight;

INSTANTIATE_TEST_SUITE_P(
    Rectangles, Captures,
    ::testing::Values(
        CaptureCase{"minus one both ways is the whole screen", {0, 0, -1, -1}, Area{0, 0, W, H}},
        CaptureCase{"the whole screen given by its size", {0, 0, W, H}, Area{0, 0, W, H}},
        CaptureCase{"a rectangle inside", {10, 20, 30, 15}, Area{10, 20, 30, 15}},
        CaptureCase{"the bottom right corner", {W - 10, H - 10, 10, 10}, Area{W - 10, H - 10, 10, 10}},
        CaptureCase{"the last pixel", {W - 1, H - 1, 1, 1}, Area{W - 1, H - 1, 1, 1}},
        CaptureCase{"minus one width below the top", {0, 30, -1, 20}, Area{0, 30, W, 20}},
        CaptureCase{"minus one height right of the left edge", {0, 0, 25, -1}, Area{0, 0, 25, H}},
        // A -1 stands for the root's full width or height wherever the
        // area starts, so away from the edge it reaches past the screen.
        CaptureCase{"minus one width from a left past 0 passes the edge", {10, 0, -1, 10}, std::nullopt},
        CaptureCase{"minus one height from a top past 0 passes the edge", {0, 5, 10, -1}, std::nullopt},
        CaptureCase{"minus two is no stand-in", {0, 0, -2, 10}, std::nullopt},
        CaptureCase{"no width", {0, 0, 0, 10}, std::nullopt},
        CaptureCase{"no height", {0, 0, 10, 0}, std::nullopt},
        CaptureCase{"past the right edge", {W - 5, 0, 10, 10}, std::nullopt},
        CaptureCase{"past the bottom", {0, H - 5, 10, 10}, std::nullopt},
        CaptureCase{"left of the screen", {-5, 0, 10, 10}, std::nullopt},
        CaptureCase{"above the screen", {0, -1, 10, 10}, std::nullopt},
        CaptureCase{"wholly outside", {1000, 1000, 10, 10}, std::nullopt},
        CaptureCase{"left plus width past 32 bits", {0x7FFFFFF0, 0, 0x20, 1}, std::nullopt},
        CaptureCase{"larger than the screen", {0, 0, 100000, 100000}, std::nullopt}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

TEST_F(ScreenshotTest, TheWholeScreenThreeWays) {
    const tavhost::Pixels screen = ScreenArea(0, 0, W, H);
    Held whole(Global<ScreenFn>(kScreen)());
    Held display0(Global<DisplayFn>(kDisplay)(0));
    Held rect(Rect(0, 0, -1, -1));
    for (const Held* picture : {&whole, &display0, &rect}) {
        ASSERT_TRUE(*picture);
        EXPECT_TRUE(SamePixels(Read(picture->get()), screen));
    }
}

TEST_F(ScreenshotTest, AHostThatCannotMakeThePictureGivesNil) {
    tavhost::FailPictureAllocation(1);
    EXPECT_EQ(Held(Global<ScreenFn>(kScreen)()).get(), nullptr);
    EXPECT_TRUE(Held(Global<ScreenFn>(kScreen)())) << "the host recovered";
}

TEST_F(ScreenshotTest, OnlyDisplayZeroIsKnown) {
    for (int32_t index : {1, 2, -1}) EXPECT_EQ(Global<DisplayFn>(kDisplay)(index), nullptr) << index;
}

TEST_F(ScreenshotTest, ACaptureBecomesAPictureOfTheHostsKind) {
    struct Kind {
        const char* what;
        tavhost::HostConfig config;
        uint32_t description;
    };
    tavhost::HostConfig pixmaps;
    pixmaps.pixmapPictures = true;
    for (const Kind& kind : {Kind{"cairo", {}, tavhost::kDescriptionCairo},
                             Kind{"pixmap", pixmaps, tavhost::kDescriptionPixmap}}) {
        SCOPED_TRACE(kind.what);
        StartOn(kind.config);
        Held picture(Rect(5, 6, 40, 30));
        ASSERT_TRUE(picture);
        EXPECT_EQ(tavhost::PictureDescriptionType(picture.get()), kind.description);
        EXPECT_FALSE(tavhost::PictureHasAlpha(picture.get()));
        EXPECT_TRUE(SamePixels(Read(picture.get()), ScreenArea(5, 6, 40, 30)));
    }
}

TEST_F(ScreenshotTest, ScaledCapturesAreNil) {
    const std::array<int32_t, 6> cases[] = {{0, 0, -1, -1, 80, 60}, {0, 0, 10, 10, 10, 10}, {5, 5, 20, 20, 40, 40}};
    for (const auto& a : cases)
        EXPECT_EQ(Global<RectScaledFn>(kRectScaled)(a[0], a[1], a[2], a[3], a[4], a[5]), nullptr);
}

TEST_F(ScreenshotTest, ScreenStringsAreEmptyWithZeroSizes) {
    for (int32_t index : {0, 1}) {
        int32_t width = 7, height = 8, rowBytes = 9;
        EXPECT_EQ(Global<StringDisplayFn>(kStringDisplay)(&width, &height, &rowBytes, index), nullptr);
        EXPECT_THAT((std::array<int32_t, 3>{width, height, rowBytes}), Each(0)) << index;
    }
    int32_t width = -1, height = 100, rowBytes = 400;
    EXPECT_EQ(Global<StringFn>(kString)(&width, &height, &rowBytes), nullptr);
    EXPECT_THAT((std::array<int32_t, 3>{width, height, rowBytes}), Each(0));
}

// ---------------------------------------------------------------------------
// Raw strings into pictures, on every kind of picture a writer makes.

struct BackEnd {
    const char* what;
    tavhost::AppKind app;
    bool pixmaps;
    uint32_t description;
    int32_t ownLock;  // the lock a writer asks for of its picture's own type: a pixmap is tried as cairo first
};

void PrintTo(const BackEnd& b, std::ostream* os) { *os << b.what; }

const BackEnd kBackEnds[] = {
    {"cairo RGB24", tavhost::AppKind::Desktop, false, tavhost::kDescriptionCairo, 1},
    {"GdkPixmap", tavhost::AppKind::Desktop, true, tavhost::kDescriptionPixmap, 2},
    {"GD", tavhost::AppKind::Console, false, tavhost::kDescriptionGD, 1},
};

// A raw pixel: blue, green, red and the unused byte.
std::string RawPixel(uint32_t rgb, uint8_t unused) {
    return {char(rgb), char(rgb >> 8), char(rgb >> 16), char(unused)};
}

class RawStrings : public ScreenshotTest, public ::testing::WithParamInterface<BackEnd> {
protected:
    void SetUp() override {
        tavtest::HostTest::SetUp();
        tavhost::HostConfig config;
        config.app = GetParam().app;
        config.pixmapPictures = GetParam().pixmaps;
        StartOn(config);
    }

    // The decoded picture of `bytes` (a nil string for none).
    TAVIpictureStruct* Decode(int32_t width, int32_t height, int32_t rowBytes,
                              const std::optional<std::string>& bytes) {
        TAVIstringStruct* data = bytes ? String(*bytes, kTAVIEncodingNone) : nullptr;
        TAVIpictureStruct* picture = Global<FromStringFn>(kFromString)(width, height, rowBytes, data);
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
        raw += RawPixel(row[0], 0x00) + RawPixel(row[1], 0x7F) + RawPixel(row[2], 0xFF);
        raw += "\xEE\xEE\xEE\xEE";
    }
    raw += "tail";
    Held picture(Decode(3, 2, 16, raw));
    ASSERT_TRUE(picture);
    EXPECT_EQ(tavhost::PictureDescriptionType(picture.get()), GetParam().description);
    tavhost::Pixels expected(3, 2);
    for (int x = 0; x < 3; ++x) {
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
    expected.argb = {0xFF778899, 0xFFAABBCC, 0xFF112233, 0xFF445566};
    EXPECT_TRUE(SamePixels(Read(picture.get()), expected));
}

TEST_P(RawStrings, APictureTheHostCannotMakeOrLockGivesNil) {
    const std::string raw(16, '\x5A');
    tavhost::FailPictureAllocation(1);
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
    std::mt19937 random(GetParam().app == tavhost::AppKind::Console ? 91 : 19);
    const int32_t edges[] = {0, -1, 1, 2, 3, 4, 5, 7, 8, 16, 32767, 32768, 0x3FFFFFFF, 0x40000000, 0x40000001,
                             0x7FFFFFFF, int32_t(0x80000000)};
    auto size = [&](int32_t small) {
        return random() % 4 == 0 ? edges[random() % (sizeof edges / sizeof edges[0])] : int32_t(random() % small);
    };
    int pictures = 0;
    for (int run = 0; run < 600; ++run) {
        const int32_t width = size(9), height = size(9);
        int32_t rowBytes = size(48);
        if (random() % 3 == 0 && width > 0 && width < 1000) rowBytes = 4 * width + int32_t(random() % 5);
        const bool sound = width > 0 && height > 0 && width <= 32767 && height <= 32767 &&
                           int64_t(rowBytes) >= 4 * int64_t(width);
        const int64_t needed = sound ? int64_t(height) * rowBytes : 0;
        size_t length = random() % 200;
        if (sound && needed <= 4096 && random() % 2 == 0) length = size_t(needed) + random() % 3;
        std::string bytes(length, '\0');
        for (char& b : bytes) b = char(random());

        SCOPED_TRACE(std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(rowBytes) +
                     ", " + std::to_string(length) + " bytes");
        Held picture(Decode(width, height, rowBytes, bytes));
        if (!sound || int64_t(length) < needed) {
            EXPECT_FALSE(picture);
            continue;
        }
        ASSERT_TRUE(picture);
        tavhost::Pixels expected(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto* p =
                    reinterpret_cast<const uint8_t*>(bytes.data()) + size_t(height - 1 - y) * rowBytes + 4 * x;
                expected.at(x, y) = 0xFF000000 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        ASSERT_TRUE(SamePixels(Read(picture.get()), expected));
        ++pictures;
    }
    EXPECT_GT(pictures, 60) << "the draws should make pictures often enough to check them";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RawStrings, ::testing::ValuesIn(kBackEnds),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

}  // namespace
