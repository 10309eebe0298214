// The declarations qvrscreenshot registers: one array of global methods, in
// the order the host lists them.
#include "described.h"
#include "registration.h"
#include "screenshot_methods.h"

namespace {

// The text states the contract the methods below keep: each failure in capture.cpp and
// raw_strings.cpp returns nullptr rather than raising an error.
TAV_DESCRIBING("", "Captures the X screen into pictures through GDK and turns raw pixel strings into pictures; failures give nil, not exceptions.")

// Every method works in console applications too.
constexpr uint32_t kFlags = kConsoleBitSafe;

// Each entry pairs a function, wrapped by Fn, with its described signature and help text, then the
// flags. The host lists the methods in this order, so reordering the entries changes what programs
// see. Each signature's parameters must line up with the C++ ones, for example a byref integer
// with an int32_t*.
TAVImethodDefinition gScreenshotMethods[] = {
    {Fn<ScreenshotDisplayQVR>(), nullptr, TAV_DESCRIBED("ScreenshotDisplayQVR(index as integer) as picture",
        "For index 0 a picture of the whole screen, as ScreenshotQVR takes it; any other index is nil, as Linux knows one display.",
        ""), kFlags, 0, nullptr},
    {Fn<ScreenshotQVR>(), nullptr, TAV_DESCRIBED("ScreenshotQVR as picture",
        "A picture of the whole screen, read from the root window of the X display the host has open; nil without a display.",
        ""), kFlags, 0, nullptr},
    {Fn<ScreenshotRectQVR>(), nullptr,
     TAV_DESCRIBED("ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer) as picture",
         "A picture of the screen rectangle at left and top of the given size, -1 standing for the full width or height; nil when the display gives no pixels.",
         ""), kFlags, 0,
     nullptr},
    {Fn<ScreenshotRectScaledQVR>(), nullptr,
     TAV_DESCRIBED("ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer, destwidth as integer, "
     "destheight as integer) as picture",
         "The scaled capture, which Linux does not have: always nil.",
         ""),
     kFlags, 0, nullptr},
    {Fn<ScreenshotStringDisplayQVR>(), nullptr,
     TAV_DESCRIBED("ScreenshotStringDisplayQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer, index "
     "as integer) as string",
         "The raw screen string, which Linux does not have: sets Width, Height and RowBytes to 0 and answers an empty string.",
         ""),
     kFlags, 0, nullptr},
    {Fn<ScreenshotStringQVR>(), nullptr,
     TAV_DESCRIBED("ScreenshotStringQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer) as string",
         "The raw screen string, which Linux does not have: sets Width, Height and RowBytes to 0 and answers an empty string.",
         ""),
     kFlags, 0, nullptr},
    {Fn<ScreenshotFromStringQVR>(), nullptr,
     TAV_DESCRIBED("ScreenshotFromStringQVR(Width as integer, Height as integer, RowBytes as integer, data as string) as picture",
         "An opaque picture made from a raw pixel string of bottom-up rows, RowBytes each, of 4-byte blue, green, red pixels; nil when the sizes do not fit the string.",
         ""),
     kFlags, 0, nullptr},
};

}  // namespace

// PluginEntry hands this array, together with the count below, first to FixConsoleFlags and then
// to the registration.
TAVImethodDefinition* ScreenshotMethods() { return gScreenshotMethods; }
// The entry count is worked out when compiled from the array size, seven here, so adding an entry
// needs no other change.
uint32_t ScreenshotMethodCount() { return sizeof gScreenshotMethods / sizeof gScreenshotMethods[0]; }
