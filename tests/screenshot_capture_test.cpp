// qvrscreenshot's captures of a screen of the program's own whose every
// pixel is known. Built twice: on a display with shared memory, where the
// capture reads the screen in one request, and on one without, where GDK
// copies it tile by tile.
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "private_display.h"
#include "screenshot_fixture.h"

// After the test headers: Xlib's macros would take names they use.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#ifndef TAVTEST_SCREEN_SHARED_MEMORY
#define TAVTEST_SCREEN_SHARED_MEMORY 1
#endif

namespace screenshot_test {
namespace {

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
        display_ = std::make_unique<tavtest::PrivateDisplay>(kScreenWidth, kScreenHeight,
                                                              TAVTEST_SCREEN_SHARED_MEMORY != 0);
        ASSERT_FALSE(display_->name().empty()) << "Xvfb could not be started";
        ASSERT_TRUE(display_->PaintRoot(&ScreenColour));
        setenv("DISPLAY", display_->name().c_str(), 1);
    }

private:
    std::unique_ptr<tavtest::PrivateDisplay> display_;
};

[[maybe_unused]] const ::testing::Environment* const gScreen = ::testing::AddGlobalTestEnvironment(new Screen);

constexpr uint32_t kOpaqueBlack = 0xFF000000;

// What a capture of that rectangle shows: the screen's pixels, and opaque
// black where it reaches past the screen's edges.
tavhost::Pixels ScreenArea(int left, int top, int width, int height) {
    tavhost::Pixels pixels(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int64_t sx = int64_t(left) + x, sy = int64_t(top) + y;
            const bool onScreen = sx >= 0 && sy >= 0 && sx < kScreenWidth && sy < kScreenHeight;
            pixels.at(x, y) = onScreen ? kOpaqueBlack | ScreenColour(int(sx), int(sy)) : kOpaqueBlack;
        }
    return pixels;
}

// Counts what GLib's log gets while it lives (GDK's warnings and criticals
// among it), instead of printing it.
class LogCounter {
public:
    LogCounter() : previous_(g_log_set_default_handler(&Count, this)) {}
    ~LogCounter() { g_log_set_default_handler(previous_, nullptr); }
    LogCounter(const LogCounter&) = delete;
    LogCounter& operator=(const LogCounter&) = delete;

    int messages() const { return messages_; }
    const std::string& last() const { return last_; }

private:
    static void Count(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
        auto* counter = static_cast<LogCounter*>(self);
        ++counter->messages_;
        counter->last_ = std::string(domain ? domain : "") + ": " + (message ? message : "");
    }

    GLogFunc previous_;
    int messages_ = 0;
    std::string last_;
};

// ---------------------------------------------------------------------------
// Captures of the painted screen.

struct Area {
    int left, top, width, height;
};

struct CaptureCase {
    const char* what;
    Area asked;                 // the arguments of ScreenshotRectQVR
    std::optional<Area> shown;  // the rectangle the picture shows, which may reach past the screen; none for nil
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.what; }

class Captures : public ScreenshotTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(Captures, ShowExactlyThatPartOfTheScreen) {
    const CaptureCase& c = GetParam();
    LogCounter log;
    Held picture(Rect(c.asked.left, c.asked.top, c.asked.width, c.asked.height));
    EXPECT_EQ(log.messages(), 0) << "GDK said: " << log.last();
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
        CaptureCase{"minus one width from a left past 0 passes the edge", {10, 0, -1, 10}, Area{10, 0, W, 10}},
        CaptureCase{"minus one height from a top past 0 passes the edge", {0, 5, 10, -1}, Area{0, 5, 10, H}},
        // Past an edge, the picture has the size asked: what is on the
        // screen, and black beyond.
        CaptureCase{"past the right edge", {W - 5, 0, 10, 10}, Area{W - 5, 0, 10, 10}},
        CaptureCase{"past the bottom", {0, H - 5, 10, 10}, Area{0, H - 5, 10, 10}},
        CaptureCase{"left of the screen", {-5, 0, 10, 10}, Area{-5, 0, 10, 10}},
        CaptureCase{"above the screen", {0, -1, 10, 10}, Area{0, -1, 10, 10}},
        CaptureCase{"across the top left corner", {-3, -4, 10, 10}, Area{-3, -4, 10, 10}},
        CaptureCase{"across the bottom right corner", {W - 4, H - 3, 10, 10}, Area{W - 4, H - 3, 10, 10}},
        CaptureCase{"across the top right corner", {W - 2, -2, 4, 4}, Area{W - 2, -2, 4, 4}},
        CaptureCase{"the screen with a frame all round", {-7, -5, W + 14, H + 10}, Area{-7, -5, W + 14, H + 10}},
        CaptureCase{"one pixel of the screen in a corner", {-9, H - 1, 10, 10}, Area{-9, H - 1, 10, 10}},
        // Nil where GDK makes no pixbuf: a size it refuses, or nothing of the
        // rectangle on the screen.
        CaptureCase{"minus two is no stand-in", {0, 0, -2, 10}, std::nullopt},
        CaptureCase{"no width", {0, 0, 0, 10}, std::nullopt},
        CaptureCase{"no height", {0, 0, 10, 0}, std::nullopt},
        CaptureCase{"wholly outside", {1000, 1000, 10, 10}, std::nullopt},
        CaptureCase{"right beside the left edge", {-10, 0, 10, 10}, std::nullopt},
        CaptureCase{"right below the bottom edge", {0, H, 10, 10}, std::nullopt},
        CaptureCase{"wholly above, however wide", {-5, -20, W + 10, 20}, std::nullopt},
        CaptureCase{"left plus width past 32 bits", {0x7FFFFFF0, 0, 0x20, 1}, std::nullopt},
        CaptureCase{"the lowest left, ending left of the screen", {INT32_MIN, 0, INT32_MAX, 1}, std::nullopt},
        CaptureCase{"larger than the host's pictures", {0, 0, 100000, 100000}, std::nullopt},
        CaptureCase{"larger than the host's pictures from a negative origin", {-50000, -50000, 100000, 100000},
                    std::nullopt}),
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

// One plug-in capturing areas of changing sizes and places in turn: each
// picture shows its own area, never what an earlier capture read.
TEST_F(ScreenshotTest, CapturesOneAfterAnotherShowTheirOwnAreas) {
    const Area areas[] = {{0, 0, W, H}, {10, 20, 30, 15}, {0, 0, W, H}, {50, 40, 30, 15},
                          {W - 1, H - 1, 1, 1}, {3, 4, 30, 15}, {0, 0, W, H}};
    for (const Area& area : areas) {
        SCOPED_TRACE(std::to_string(area.left) + "," + std::to_string(area.top) + " " + std::to_string(area.width) +
                     "x" + std::to_string(area.height));
        Held picture(Rect(area.left, area.top, area.width, area.height));
        ASSERT_TRUE(picture);
        EXPECT_TRUE(SamePixels(Read(picture.get()), ScreenArea(area.left, area.top, area.width, area.height)));
    }
}

// GDK's copies ask the server for exposure events; a host without a GDK main
// loop never reads them, so the plug-in must leave none queued.
TEST_F(ScreenshotTest, CapturesLeaveNoEventsQueued) {
    GdkDisplay* display = gdk_display_get_default();
    ASSERT_NE(display, nullptr);
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    for (int i = 0; i < 5; ++i) {
        Held picture(Rect(10, 20, 30, 15));
        ASSERT_TRUE(picture);
    }
    // Whatever the copies caused has arrived once the server answered this.
    XSync(x, False);
    int queued = 0;
    for (XEvent event; XCheckTypedEvent(x, NoExpose, &event);) ++queued;
    EXPECT_EQ(queued, 0);
}

// Shared-memory segments this process has attached.
size_t SharedSegments() {
    std::ifstream maps("/proc/self/maps");
    size_t count = 0;
    for (std::string line; std::getline(maps, line);) count += line.find("SYSV") != std::string::npos;
    return count;
}

// Captures of one size read through one shared image; one of another size
// takes the old image's place, never a place beside it.
TEST_F(ScreenshotTest, CapturesKeepOneSharedImage) {
    ASSERT_TRUE(Held(Rect(10, 20, 30, 15)));
    const size_t attached = SharedSegments();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Held(Rect(10, 20, 30, 15)));
    EXPECT_EQ(SharedSegments(), attached);
    ASSERT_TRUE(Held(Rect(0, 0, 5, 5)));
    EXPECT_EQ(SharedSegments(), attached);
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

}  // namespace
}  // namespace screenshot_test
