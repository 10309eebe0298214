// System helpers of qvrutil: sleeping and the millisecond clock, the cursor
// calls that have nothing to do here, the desktop's double-click interval,
// a backtrace of the caller, the ModBus CRC and the time-zone class.
#include <execinfo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "arrays.h"
#include "blocks_and_paths.h"
#include "byte_checks.h"
#include "data.h"
#include "errors.h"
#include "loaders.h"
#include "text.h"
#include "util_methods.h"

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
constexpr long kLargestNanoseconds = 999999999;
constexpr int64_t kTicksPerSecond = 60;
constexpr int64_t kMillisecondsPerSecond = 1000;
// Fewer frames than this would cut short the stacks programs want to see.
constexpr int32_t kMinimumBacktraceFrames = 128;
constexpr size_t kBacktraceMessageSize = 100;

// One sleep of `seconds`; an interrupted sleep is not resumed. Anything not
// above 0 (NaN included) returns at once, and a time beyond what the system
// can count sleeps as long as it can count.
void TWSleep(double seconds) {
    if (!(seconds > 0)) return;
    timespec span;
    const double whole = std::floor(seconds);
    if (whole >= static_cast<double>(std::numeric_limits<time_t>::max())) {
        span.tv_sec = std::numeric_limits<time_t>::max();
        span.tv_nsec = 0;
    } else {
        span.tv_sec = static_cast<time_t>(whole);
        // A fraction a hair below 1 may round up to a whole second, which
        // nanosleep would refuse.
        span.tv_nsec = std::min(static_cast<long>((seconds - whole) * kNanosecondsPerSecond), kLargestNanoseconds);
    }
    nanosleep(&span, nullptr);
}

TimeZoneData* Zone(TAVIobjectStruct* instance) {
    return instance ? static_cast<TimeZoneData*>(TAVIGetPluginData(instance)) : nullptr;
}

}  // namespace

uint16_t ModBusCalculateRTUMessageCRCQVR(TAVIstringStruct* data) {
    twData bytes(data);
    return bytechecks::ModBusCRC(reinterpret_cast<const uint8_t*>(bytes.GetData()), bytes.Length());
}

void SleepQVR(double seconds) { TWSleep(seconds); }

void DelayQVR(double seconds) { TWSleep(seconds); }

void DelayWithModeQVR(double seconds, int32_t) { TWSleep(seconds); }

// The cursor belongs to the host's toolkit on this system.
void ShowCursorQVR() {}
void HideCursorQVR() {}
void ObscureCursorQVR() {}

int32_t GetDoubleClickIntervalQVR() {
    LoadGTK();
    if (!loaded::_gtk_settings_get_default || !loaded::_g_object_get) return 0;
    // GTK has default settings only once a display is open (a console host
    // never opens one); asking a missing settings object would only earn a
    // GLib warning.
    GtkSettings* settings = loaded::_gtk_settings_get_default();
    if (!settings) return 0;
    int milliseconds = 0;
    loaded::_g_object_get(settings, "gtk-double-click-time", &milliseconds, nullptr);
    // Whole ticks, in integers: the quotient in doubles falls just short of
    // a whole tick for some times (2050 ms would give 122).
    return static_cast<int32_t>(static_cast<int64_t>(milliseconds) * kTicksPerSecond / kMillisecondsPerSecond);
}

TAVIarrayStruct* BacktraceQVR(int32_t maxFrames, int32_t skip) noexcept {
    if (maxFrames < kMinimumBacktraceFrames) maxFrames = kMinimumBacktraceFrames;
    TAVIStringArray* lines = TAVICreateArrayString(-1);
    if (!lines) return nullptr;
    // In 64 bits: a frame count near the top of Int32 must not wrap to a
    // small buffer that backtrace would then overrun.
    const int64_t bytes = static_cast<int64_t>(maxFrames) * static_cast<int64_t>(sizeof(void*));
    void** frames = static_cast<void**>(AllocateClearMemory(bytes));
    if (!frames) {
        char message[kBacktraceMessageSize];
        std::snprintf(message, sizeof message, "Failed to allocate %lld bytes of memory for backtrace.",
                      static_cast<long long>(bytes));
        RaiseException("OutOfMemoryException", message, kTAVIEncodingASCII);
        return lines;
    }
    fmFreeMemoryLater freeFrames(frames);
    const int count = backtrace(frames, maxFrames);
    if (count <= 0) return lines;
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) return lines;
    for (int i = skip < 0 ? 0 : skip; i < count; ++i) {
        TAVIstringStruct* line =
            symbols[i] ? TAVIBuildUnicodeString(symbols[i], std::strlen(symbols[i]), kTAVIEncodingUTF8) : nullptr;
        TAVIAppendArrayValue(lines, line);
        if (line) TAVIUnlockString(line);
    }
    std::free(symbols);
    return lines;
}

double MillisecondsQVR() { return static_cast<double>(LinuxGetTime() * kMillisecondsPerSecond); }

// The host hands over zeroed instance data, and this system has no zone
// to fill it from.
void TimeZoneConstructor(TAVIobjectStruct*) {}

void TimeZoneDestructor(TAVIobjectStruct* instance) {
    TimeZoneData* zone = Zone(instance);
    if (!zone) return;
    for (TAVIstringStruct** name : {&zone->standardName, &zone->daylightName}) {
        if (*name) TAVIUnlockString(*name);
        *name = nullptr;
    }
}

double TimeZoneLatitude(TAVIobjectStruct* instance, intptr_t) {
    TimeZoneData* zone = Zone(instance);
    return zone ? zone->latitude : 0.0;
}

double TimeZoneLongitude(TAVIobjectStruct* instance, intptr_t) {
    TimeZoneData* zone = Zone(instance);
    return zone ? zone->longitude : 0.0;
}
