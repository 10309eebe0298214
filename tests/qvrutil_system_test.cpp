// qvrutil's system helpers as programs call them: the ModBus CRC, sleeping
// and the millisecond clock, the desktop's double-click interval from GTK's
// own settings, backtraces of the caller, and the time-zone class.
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "classes/arrays.h"
#include "qvrutil_fixture.h"

// ---------------------------------------------------------------------------
// The plug-in opens GTK with dlopen and sleeps with nanosleep. The program
// answers both itself: it refuses library names to stand in for a system
// without GTK, and notes the sleeps asked for, letting them happen or not.
namespace seam {
// Matched as substrings, so "libgtk-x11-2.0" also refuses "libgtk-x11-2.0.so.0".
std::vector<std::string> refused;  // parts of names to refuse
std::vector<std::string> asked;    // every name asked for while `watching`
bool watching = false;
bool noteSleeps = false;  // note every sleep asked for
bool letSleep = true;     // and then sleep
// Each request is stored as asked for, before any sleeping.
std::vector<timespec> sleeps;
}  // namespace seam

// Defined in the test program, this dlopen is the one that dlopen calls reach. The real one is
// found once with RTLD_NEXT and used for every name that is not refused. A null name skips the
// checks. A refused name answers nullptr, even when the process has already loaded the library
// itself, as this program has by linking GTK.
extern "C" void* dlopen(const char* name, int flags) {
    static const auto real = reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
    if (name) {
        if (seam::watching) seam::asked.emplace_back(name);
        for (const std::string& part : seam::refused)
            if (std::strstr(name, part.c_str())) return nullptr;
    }
    return real(name, flags);
}

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
    static const auto real =
        reinterpret_cast<int (*)(const struct timespec*, struct timespec*)>(dlsym(RTLD_NEXT, "nanosleep"));
    if (seam::noteSleeps) {
        seam::sleeps.push_back(*request);
        // Answering 0 without sleeping tells the caller the whole time has passed, and remaining
        // is never written.
        if (!seam::letSleep) return 0;
    }
    return real(request, remaining);
}

namespace {

using tavtest::CaseName;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using Seconds = void (*)(double);
using SecondsWithMode = void (*)(double, int32_t);
using Backtrace = TAVIarrayStruct* (*)(int32_t, int32_t);
using Interval = int32_t (*)();

constexpr const char kSleep[] = "SleepQVR(time as double)";
constexpr const char kDelay[] = "DelayQVR(time as double)";
constexpr const char kDelayWithMode[] = "DelayQVR(time as double, mode as integer)";
constexpr const char kDoubleClick[] = "GetDoubleClickIntervalQVR as integer";
// The defaults are 0 frames and a skip of 2, but every test passes both values.
constexpr const char kBacktrace[] = "BacktraceQVR(MaxFrames as integer = 0, skip as integer = 2) as string()";

// Seconds on CLOCK_MONOTONIC as a long double, so elapsed times and millisecond reads compare
// without losing the nanoseconds.
long double Monotonic() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9L;
}

class SystemTest : public tavtest::UtilTest {
protected:
    // Every seam global goes back to its default, so one test's refusals or captured sleeps cannot
    // reach the next test.
    void TearDown() override {
        seam::refused.clear();
        seam::asked.clear();
        seam::watching = false;
        seam::noteSleeps = false;
        seam::letSleep = true;
        seam::sleeps.clear();
        UtilTest::TearDown();
    }

    // The lines of a string array, which is released.
    std::vector<std::string> Lines(TAVIarrayStruct* array) {
        std::vector<std::string> lines;
        EXPECT_NE(array, nullptr);
        if (!array) return lines;
        EXPECT_EQ(tavhost::ArrayElementCodeOf(array), tavhost::kElementString);
        for (int32_t i = 0; i <= tavhost::ArrayUBoundOf(array); ++i) {
            TAVIstringStruct* line;
            std::memcpy(&line, tavhost::ArrayElementAddress(array, i), sizeof line);
            EXPECT_NE(line, nullptr);
            if (!line) continue;
            EXPECT_EQ(tavhost::Encoding(line), kTAVIEncodingUTF8);
            lines.push_back(tavhost::Bytes(line));
        }
        host().Release(array);
        return lines;
    }
};

// --- ModBus CRC ------------------------------------------------------------------

// CRC-16/MODBUS bit by bit, as the protocol describes it.
uint16_t ModBusModel(const std::string& bytes) {
    // Starts at 0xFFFF, shifts right and XORs with 0xA001 for each set low bit, and ends with no
    // final XOR. For "123456789" this gives the standard check value 0x4B37.
    uint16_t crc = 0xFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// Each value from 0 to 255, once, in order.
std::string EveryByte() {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    return all;
}

struct CRCCase {
    const char* what;
    std::optional<std::string> data;  // nullopt: nil
    uint32_t encoding;
    uint16_t crc;
};

void PrintTo(const CRCCase& c, std::ostream* os) { *os << c.what; }

// An empty string and nil both leave the starting value 0xFFFF. The UTF-16 case shows that the
// encoding is ignored and the four stored bytes are what count.
const CRCCase kCRCs[] = {
    {"the check string", "123456789", kTAVIEncodingASCII, 0x4B37},
    {"a read of one holding register", std::string("\x01\x03\x00\x00\x00\x01", 6), kTAVIEncodingNone, 0x0A84},
    {"an empty string", "", kTAVIEncodingUTF8, 0xFFFF},
    {"nil", std::nullopt, kTAVIEncodingUTF8, 0xFFFF},
    // The string's own bytes, not a conversion: "AB" in UTF-16 is A, 0, B, 0.
    {"a UTF-16 string", std::string("A\0B\0", 4), kTAVIEncodingUTF16, ModBusModel(std::string("A\0B\0", 4))},
    {"every byte value", EveryByte(), kTAVIEncodingNone, ModBusModel(EveryByte())},
};

class ModBusCRC : public SystemTest, public ::testing::WithParamInterface<CRCCase> {};

TEST_P(ModBusCRC, IsTheCRCOfTheStringsRawBytes) {
    const CRCCase& c = GetParam();
    TAVIstringStruct* data = c.data ? String(*c.data, c.encoding) : nullptr;
    auto crc = Global<uint16_t (*)(TAVIstringStruct*)>("ModBusCalculateRTUMessageCRCQVR(data as string) as UInt16");
    EXPECT_EQ(crc(data), c.crc);
    // Only a real string is released, so the nil case passes nullptr and releases nothing.
    if (data) host().Release(data);
}

INSTANTIATE_TEST_SUITE_P(Messages, ModBusCRC, ::testing::ValuesIn(kCRCs),
                         [](const auto& info) { return CaseName(info.param.what); });

// --- Sleeping --------------------------------------------------------------------

enum class SleepForm { Sleep, Delay, DelayWithMode };

struct SleepCase {
    const char* what;
    SleepForm form;
    double seconds;
    // The request must match exactly, to the nanosecond.
    std::optional<timespec> asked;  // nullopt: returns without sleeping
};

void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.what; }

// A time too large to count, or infinite, must become the largest time_t seconds with 0
// nanoseconds.
constexpr time_t kLongestSleep = std::numeric_limits<time_t>::max();

const SleepCase kSleeps[] = {
    {"zero returns at once", SleepForm::Sleep, 0.0, std::nullopt},
    {"a negative time returns at once", SleepForm::Sleep, -1.0, std::nullopt},
    {"NaN returns at once", SleepForm::Sleep, std::nan(""), std::nullopt},
    {"minus infinity returns at once", SleepForm::Sleep, -HUGE_VAL, std::nullopt},
    {"a quarter second", SleepForm::Sleep, 0.25, timespec{0, 250000000}},
    {"whole seconds and a fraction", SleepForm::Sleep, 1.5, timespec{1, 500000000}},
    {"a nanosecond fraction is cut", SleepForm::Sleep, 2.0000000004, timespec{2, 0}},
    {"a fraction just below a second", SleepForm::Sleep, std::nextafter(1.0, 0.0), timespec{0, 999999999}},
    {"beyond what the clock counts", SleepForm::Sleep, 1e300, timespec{kLongestSleep, 0}},
    {"infinity", SleepForm::Sleep, HUGE_VAL, timespec{kLongestSleep, 0}},
    {"DelayQVR sleeps the same", SleepForm::Delay, 2.75, timespec{2, 750000000}},
    {"DelayQVR returns at once for zero", SleepForm::Delay, 0.0, std::nullopt},
    {"DelayQVR with a mode ignores the mode", SleepForm::DelayWithMode, 0.5, timespec{0, 500000000}},
    {"DelayQVR with a mode returns at once for a negative time", SleepForm::DelayWithMode, -0.5, std::nullopt},
};

class Sleeps : public SystemTest, public ::testing::WithParamInterface<SleepCase> {
protected:
    void Run(const SleepCase& c) {
        switch (c.form) {
            case SleepForm::Sleep: Global<Seconds>(kSleep)(c.seconds); break;
            case SleepForm::Delay: Global<Seconds>(kDelay)(c.seconds); break;
            // The mode 7 is arbitrary, and the expected requests match the plain DelayQVR ones.
            case SleepForm::DelayWithMode: Global<SecondsWithMode>(kDelayWithMode)(c.seconds, 7); break;
        }
    }
};

// Sleeps are noted but not taken, so even the infinite cases return at once. Noting is switched
// off before the checks, so nothing afterwards adds to the list. Exactly one request must be made,
// not a series.
TEST_P(Sleeps, AskTheSystemForOneSleepOfTheTime) {
    const SleepCase& c = GetParam();
    seam::noteSleeps = true;
    seam::letSleep = false;
    Run(c);
    seam::noteSleeps = false;
    if (!c.asked) {
        EXPECT_THAT(seam::sleeps, IsEmpty());
        return;
    }
    ASSERT_EQ(seam::sleeps.size(), 1u);
    EXPECT_EQ(seam::sleeps[0].tv_sec, c.asked->tv_sec);
    EXPECT_EQ(seam::sleeps[0].tv_nsec, c.asked->tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(Times, Sleeps, ::testing::ValuesIn(kSleeps),
                         [](const auto& info) { return CaseName(info.param.what); });

// This is the one test that really sleeps, measured on the monotonic clock.
TEST_F(SystemTest, SleepQVRSleepsAtLeastTheTimeAskedFor) {
    const long double start = Monotonic();
    Global<Seconds>(kSleep)(0.25);
    EXPECT_GE(Monotonic() - start, 0.25L);
}

// --- The millisecond clock -------------------------------------------------------

TEST_F(SystemTest, MillisecondsAreTheMonotonicClocksAndNeverGoBack) {
    // Every read must lie between the monotonic time just before and just after the reads. The
    // thousand reads must also never decrease.
    auto milliseconds = Global<double (*)()>("MillisecondsQVR as double");
    // A little room for the rounding of a double of some million milliseconds.
    constexpr long double kRounding = 1e-3L;
    const long double before = Monotonic() * 1000;
    std::vector<double> reads;
    for (int i = 0; i < 1000; ++i) reads.push_back(milliseconds());
    const long double after = Monotonic() * 1000;
    EXPECT_GE(reads.front(), before - kRounding);
    EXPECT_LE(reads.back(), after + kRounding);
    for (size_t i = 1; i < reads.size(); ++i) ASSERT_GE(reads[i], reads[i - 1]) << "read " << i;
}

// --- The double-click interval ---------------------------------------------------

struct DoubleClickCase {
    // The expected ticks are milliseconds × 60 / 1000 with the fraction cut: 250 gives 15, 17
    // gives 1.02 and so 1, and 2050 gives exactly 123.
    const char* what;
    int milliseconds;
    int32_t ticks;
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.what; }

const DoubleClickCase kDoubleClicks[] = {
    {"GTK's default", 250, 15},
    {"400 ms", 400, 24},
    {"a second", 1000, 60},
    {"part of a tick is cut", 17, 1},
    {"a time whose quotient in doubles falls short", 2050, 123},
    {"no time", 0, 0},
};

class DoubleClick : public SystemTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, IsTheDesktopSettingInTicks) {
    const DoubleClickCase& c = GetParam();
    // GTK's settings object needs an opened display, which DISPLAY names.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "GTK's settings need the suite's X server";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkSettings* settings = gtk_settings_get_default();
    ASSERT_NE(settings, nullptr);
    gint original = 0;
    g_object_get(settings, "gtk-double-click-time", &original, nullptr);
    // The setting is changed in the process's own GTK, and the plug-in must read this same value.
    // The original is put back at the end, so later cases start from GTK's own value.
    gtk_settings_set_long_property(settings, "gtk-double-click-time", c.milliseconds, "qvrutil test");
    gint said = -1;
    g_object_get(settings, "gtk-double-click-time", &said, nullptr);
    // Reading the setting back first separates a GTK that ignored the change from a plug-in that
    // computed the ticks wrongly.
    EXPECT_EQ(said, c.milliseconds) << "what GTK itself says";
    EXPECT_EQ(Global<Interval>(kDoubleClick)(), c.ticks);
    gtk_settings_set_long_property(settings, "gtk-double-click-time", original, "qvrutil test");
}

INSTANTIATE_TEST_SUITE_P(Settings, DoubleClick, ::testing::ValuesIn(kDoubleClicks),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST_F(SystemTest, TheDoubleClickIntervalIsZeroWithoutGTK) {
    // A display, if the suite has one, so that only the missing library is
    // missing.
    if (std::getenv("DISPLAY")) {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    }
    // These refusals make the plug-in's dlopen fail although GTK is linked into this program, so
    // only the plug-in sees GTK as missing.
    seam::refused = {"libgtk-x11-2.0", "libgdk-x11-2.0"};
    seam::watching = true;
    EXPECT_EQ(Global<Interval>(kDoubleClick)(), 0);
    seam::watching = false;
    // The recorded names show that 0 came from a failed lookup of GTK, not from some other path.
    EXPECT_THAT(seam::asked, ::testing::Contains(HasSubstr("libgtk-x11-2.0"))) << "GTK was looked for";
}

// A host that opened no display (a console program, or one whose display
// would not open) has GTK but no settings: the interval is 0, and GLib has
// nothing to complain about. Run in a process of its own that never opened
// a display.
void DoubleClickWithoutDisplay() {
    // The parent checks a failure only through the exit code and stderr, so each failure prints
    // its reason and exits with 1.
    auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    };
    // A desktop host opens DISPLAY before it starts a plug-in; here there is
    // none to open.
    unsetenv("DISPLAY");
    // The host starts afresh, and the plug-in is loaded and started here, as a host without a
    // display would do.
    tavhost::Host::Instance().Reset();
    std::string error;
    std::unique_ptr<tavhost::Plugin> plugin = tavhost::Plugin::Load(tavtest::PluginPath("qvrutil"), &error);
    if (!plugin) fail(error.c_str());
    plugin->Start();
    const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod("GetDoubleClickIntervalQVR", 0);
    if (!method) fail("GetDoubleClickIntervalQVR is not registered");
    auto interval = reinterpret_cast<Interval>(method->function);
    if (interval() != 0) fail("an interval without a display");
    // gtk_init_check must fail without DISPLAY, and the interval must stay 0 after that attempt
    // too.
    if (gtk_init_check(nullptr, nullptr)) fail("GTK opened a display without one");
    if (interval() != 0) fail("an interval after GTK found no display");
    plugin.reset();
    // _Exit skips destructors and atexit handlers, so only what the calls above wrote can reach
    // stderr or the exit code.
    std::_Exit(0);
}

TEST(DoubleClickProcess, IsZeroWithoutADisplay) {
    // With the threadsafe style, gtest runs the child as a fresh run of the test program, so it
    // starts without the display that other tests opened. The matcher rejects any stderr holding
    // GLib's "CRITICAL".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DoubleClickWithoutDisplay(), ::testing::ExitedWithCode(0), Not(HasSubstr("CRITICAL")));
}

// --- Backtraces ------------------------------------------------------------------

// `depth` calls deep, then a backtrace; none of the calls may become a jump.
__attribute__((noinline)) TAVIarrayStruct* Nested(Backtrace backtrace, int depth, int32_t maxFrames) {
    if (depth == 0) return backtrace(maxFrames, 0);
    TAVIarrayStruct* lines = Nested(backtrace, depth - 1, maxFrames);
    asm volatile("" ::: "memory");
    return lines;
}

std::string LibraryOf(const void* address) {
    Dl_info info;
    // An empty string when dladdr finds no object or no file name.
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST_F(SystemTest, ABacktraceStartsAtTheCallerAfterTheFramesSkipped) {
    auto backtrace = Global<Backtrace>(kBacktrace);
    // From one call site, so that every frame but those skipped is the same.
    const int32_t skips[] = {0, 2, -5};
    std::vector<std::string> lines[3];
    for (int i = 0; i < 3; ++i) lines[i] = Lines(backtrace(5, skips[i]));
    ASSERT_GT(lines[0].size(), 3u);
    // BacktraceQVR itself, then its caller; under a sanitizer, the sanitizer's
    // own backtrace comes first.
    const std::string plugin = LibraryOf(reinterpret_cast<void*>(backtrace));
    // rfind at position 0 tests whether the first line starts with the plug-in's path.
    const size_t own = lines[0][0].rfind(plugin, 0) == 0 ? 0 : 1;
    EXPECT_THAT(lines[0][own], StartsWith(plugin)) << "BacktraceQVR itself";
    EXPECT_THAT(lines[0][own + 1], StartsWith(LibraryOf(reinterpret_cast<void*>(&LibraryOf)))) << "its caller";
    // A skip of 2 must drop exactly the first two frames of the unskipped capture.
    EXPECT_THAT(lines[1], ElementsAreArray(lines[0].begin() + 2, lines[0].end()));
    EXPECT_EQ(lines[2], lines[0]) << "a negative skip skips nothing";

    const int32_t count = static_cast<int32_t>(lines[0].size());
    // Skipping all but one frame leaves that one frame, skipping all of them leaves none, and a
    // skip beyond the stack also gives an empty array, not nil.
    EXPECT_EQ(Lines(backtrace(5, count - 1)).size(), 1u);
    EXPECT_THAT(Lines(backtrace(5, count)), IsEmpty());
    EXPECT_THAT(Lines(backtrace(0, 1000)), IsEmpty());
    EXPECT_FALSE(tavhost::TakeException());
}

struct FramesCase {
    const char* what;
    int32_t maxFrames;
    // The 0 case is the one where more frames are allowed than the stack holds.
    size_t lines;  // 0: every frame of the stack
};

void PrintTo(const FramesCase& c, std::ostream* os) { *os << c.what; }

// Deeper than 150, so the 150-frame case has enough frames to fill.
constexpr int kDeepStack = 200;

// A request below 128 still captures 128 frames. A request of 1000 must capture the whole stack:
// more than the 200 nested calls, fewer than 1000.
const FramesCase kFrames[] = {
    {"0 captures 128 frames", 0, 128},
    {"1 captures 128 frames", 1, 128},
    {"127 captures 128 frames", 127, 128},
    {"150 captures 150 frames", 150, 150},
    {"more than the stack captures it all", 1000, 0},
};

class BacktraceFrames : public SystemTest, public ::testing::WithParamInterface<FramesCase> {};

TEST_P(BacktraceFrames, AreAtLeast128AndOtherwiseTheCountAskedFor) {
    const FramesCase& c = GetParam();
    std::vector<std::string> lines = Lines(Nested(Global<Backtrace>(kBacktrace), kDeepStack, c.maxFrames));
    if (c.lines) {
        EXPECT_EQ(lines.size(), c.lines);
    } else {
        EXPECT_GT(lines.size(), static_cast<size_t>(kDeepStack));
        EXPECT_LT(lines.size(), static_cast<size_t>(c.maxFrames));
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, BacktraceFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return CaseName(info.param.what); });

struct HugeFramesCase {
    const char* what;
    int32_t maxFrames;
    const char* bytes;
};

void PrintTo(const HugeFramesCase& c, std::ostream* os) { *os << c.what; }

// Each of these byte counts overflows 32 bits: the first turns negative, the
// next two would wrap to 0 and to 4 bytes, a buffer the frames would overrun.
const HugeFramesCase kHugeFrames[] = {
    {"2 GB", 0x20000000, "2147483648"},
    {"4 GB", 0x40000000, "4294967296"},
    {"4 GB and 4 bytes", 0x40000001, "4294967300"},
    {"the largest Integer", INT32_MAX, "8589934588"},
};

class HugeBacktraces : public SystemTest, public ::testing::WithParamInterface<HugeFramesCase> {};

// The result is an empty array, not nil, and the exception carries the whole byte count and error
// number 0.
TEST_P(HugeBacktraces, RaiseOutOfMemoryWithTheFullByteCount) {
    const HugeFramesCase& c = GetParam();
    EXPECT_THAT(Lines(Global<Backtrace>(kBacktrace)(c.maxFrames, 0)), IsEmpty());
    std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "OutOfMemoryException");
    EXPECT_EQ(raised->message, std::string("Failed to allocate ") + c.bytes + " bytes of memory for backtrace.");
    EXPECT_EQ(raised->errorNumber, 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, HugeBacktraces, ::testing::ValuesIn(kHugeFrames),
                         [](const auto& info) { return CaseName(info.param.what); });

// --- Cursors ---------------------------------------------------------------------

TEST_F(SystemTest, CursorCallsDoNothing) {
    // Each cursor call must return without raising anything.
    for (const char* declaration : {"ShowCursorQVR", "HideCursorQVR", "ObscureCursorQVR"}) {
        Global<void (*)()>(declaration)();
        EXPECT_FALSE(tavhost::TakeException()) << declaration;
    }
}

// --- The time-zone class ---------------------------------------------------------

class TimeZoneTest : public SystemTest {
protected:
    TAVIobjectStruct* NewZone() {
        // Created through the plug-in's new-instance service, as a program's New would do.
        TAVIobjectStruct* zone = Service<TAVInewInstance_fn>("PluginNewInstance")("TimeZoneQVR");
        EXPECT_NE(zone, nullptr);
        return zone;
    }

    // Where the registered record keeps a property in the instance data.
    static intptr_t FieldOf(const char* property) {
        for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
            if (r.kind != tavhost::RecordKind::Class) continue;
            const auto* record = static_cast<const TAVIclassDefinition*>(r.record);
            if (std::strcmp(record->name, "TimeZoneQVR") != 0) continue;
            for (uint32_t i = 0; i < record->propertyCount; ++i) {
                const TAVIproperty& p = tavhost::PropertyAt(record->properties, i, record->version);
                if (std::strcmp(p.name, property) == 0) return p.parameter;
            }
        }
        ADD_FAILURE() << property << " is not registered";
        return -1;
    }
};

TEST_F(TimeZoneTest, ANewInstanceReadsZeroAndEmpty) {
    TAVIobjectStruct* zone = NewZone();
    ASSERT_NE(zone, nullptr);
    for (const char* name : {"GmtDeltaTotalseconds", "GmtDeltaSeconds", "GmtDeltaMinutes", "GmtDeltaHours"}) {
        int32_t value = -1;
        EXPECT_TRUE(tavhost::services::GetProperty<int32_t>(zone, name, &value)) << name;
        EXPECT_EQ(value, 0) << name;
    }
    for (const char* name : {"Latitude", "Longitude"}) {
        double value = -1;
        EXPECT_TRUE(tavhost::services::GetProperty<double>(zone, name, &value)) << name;
        EXPECT_EQ(value, 0.0) << name;
    }
    for (const char* name : {"StandardName", "DaylightName"}) {
        // value starts as a live string, so reading nil shows that the getter wrote nil rather
        // than leaving the variable untouched. That starting string is released through before.
        TAVIstringStruct* value = String("set");
        TAVIstringStruct* before = value;
        EXPECT_TRUE(tavhost::services::GetProperty<TAVIstringStruct*>(zone, name, &value)) << name;
        EXPECT_EQ(value, nullptr) << name;
        host().Release(before);
    }
    host().Release(zone);
}

// The instance owns its names: whatever holds them goes with it, which the
// host's ledger sees at the end of the test.
TEST_F(TimeZoneTest, TheDestructorReleasesBothNames) {
    TAVIobjectStruct* zone = NewZone();
    ASSERT_NE(zone, nullptr);
    auto* data = static_cast<unsigned char*>(Service<TAVIGetPluginData_fn>("PluginGetPluginData")(zone));
    ASSERT_NE(data, nullptr);
    for (const char* name : {"StandardName", "DaylightName"}) {
        TAVIstringStruct* value = String(std::string(name) + " of the zone");
        const intptr_t field = FieldOf(name);
        ASSERT_GE(field, 0);
        std::memcpy(data + field, &value, sizeof value);
        TAVIstringStruct* read = nullptr;
        EXPECT_TRUE(tavhost::services::GetProperty<TAVIstringStruct*>(zone, name, &read));
        EXPECT_EQ(read, value) << name;
        // The getter hands out a reference of its own, which is released here. The instance's
        // reference stays for its destructor.
        if (read) host().Release(read);
    }
    host().Release(zone);
}

}  // namespace
