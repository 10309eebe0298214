// The declarations qvrscreenshot registers: one array of global methods, in
// the order the host lists them.
#include "registration.h"
#include "screenshot_methods.h"

namespace {


// Every method works in console applications too.
constexpr uint32_t kFlags = kConsoleBitSafe;

TAVImethodDefinition gScreenshotMethods[] = {
    {Fn<ScreenshotDisplayQVR>(), nullptr, "ScreenshotDisplayQVR(index as integer) as picture", kFlags, 0, nullptr},
    {Fn<ScreenshotQVR>(), nullptr, "ScreenshotQVR as picture", kFlags, 0, nullptr},
    {Fn<ScreenshotRectQVR>(), nullptr,
     "ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer) as picture", kFlags, 0,
     nullptr},
    {Fn<ScreenshotRectScaledQVR>(), nullptr,
     "ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer, destwidth as integer, "
     "destheight as integer) as picture",
     kFlags, 0, nullptr},
    {Fn<ScreenshotStringDisplayQVR>(), nullptr,
     "ScreenshotStringDisplayQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer, index "
     "as integer) as string",
     kFlags, 0, nullptr},
    {Fn<ScreenshotStringQVR>(), nullptr,
     "ScreenshotStringQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer) as string",
     kFlags, 0, nullptr},
    {Fn<ScreenshotFromStringQVR>(), nullptr,
     "ScreenshotFromStringQVR(Width as integer, Height as integer, RowBytes as integer, data as string) as picture",
     kFlags, 0, nullptr},
};

}  // namespace

TAVImethodDefinition* ScreenshotMethods() { return gScreenshotMethods; }
uint32_t ScreenshotMethodCount() { return sizeof gScreenshotMethods / sizeof gScreenshotMethods[0]; }
