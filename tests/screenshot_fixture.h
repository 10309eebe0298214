// What the qvrscreenshot tests share: the registered methods by their
// declarations, pictures the test owns, and pixel-by-pixel comparison.
#ifndef TAVORA_TESTS_SCREENSHOT_FIXTURE_H
#define TAVORA_TESTS_SCREENSHOT_FIXTURE_H

#include <cstdio>
#include <string>

#include "host_fixture.h"

namespace screenshot_test {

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
// The values index kDeclarations, so they must stay in the array's order; Global finds a method by
// the declaration text at that index.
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
    // Held takes the pointer it is given as its own; a null pointer is allowed and leaves nothing
    // to release.
    explicit Held(TAVIpictureStruct* picture = nullptr) : picture_(picture) {}
    ~Held() {
        // Release goes through the host singleton, and a null picture is skipped, so a call that
        // returned nil can still be wrapped in a Held.
        if (picture_) tavhost::Host::Instance().Release(picture_);
    }
    // Copying is deleted so that one picture is never released twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    TAVIpictureStruct* get() const { return picture_; }
    // The explicit conversion lets ASSERT_TRUE(picture) and EXPECT_FALSE(picture) test for a nil
    // result.
    explicit operator bool() const { return picture_ != nullptr; }

private:
    TAVIpictureStruct* picture_;
};

// The host colours of a picture.
inline tavhost::Pixels Read(TAVIpictureStruct* picture) {
    tavhost::Pixels pixels;
    // A nonfatal check, so a failed read still returns its pixels and the test goes on; a later
    // SamePixels then reports any size mismatch.
    EXPECT_TRUE(tavhost::ReadPicturePixels(picture, pixels));
    return pixels;
}

// Checks every pixel, naming the first few that differ.
inline ::testing::AssertionResult SamePixels(const tavhost::Pixels& actual, const tavhost::Pixels& expected) {
    // Sizes are compared first because the loop below indexes both pictures with the actual
    // picture's width and height.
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

class ScreenshotTest : public tavtest::HostTest {
protected:
    // Each test starts on a default host with its own freshly loaded plug-in.
    void SetUp() override {
        tavtest::HostTest::SetUp();
        StartOn({});
    }

    // A fresh host of that kind with a fresh copy of the plug-in.
    void StartOn(tavhost::HostConfig config) {
        // StartOn may be called again inside a test, as the registration cases do, to replace the
        // host that SetUp started.
        StartHost(std::move(config));
        Load("qvrscreenshot");
    }

    template <class Fn>
    Fn Global(MethodIndex index) {
        // The lookup matches the whole declaration text, so the two ScreenshotRectQVR overloads
        // are told apart by their parameter lists.
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
            if (method.text == kDeclarations[index]) return reinterpret_cast<Fn>(method.function);
        // The failure is nonfatal and a null pointer is returned, so the test keeps running.
        ADD_FAILURE() << kDeclarations[index] << " is not registered";
        return nullptr;
    }

    // Rect calls the four-argument ScreenshotRectQVR that Global finds.
    TAVIpictureStruct* Rect(int32_t left, int32_t top, int32_t width, int32_t height) {
        return Global<RectFn>(kRect)(left, top, width, height);
    }
};

}  // namespace screenshot_test

#endif
