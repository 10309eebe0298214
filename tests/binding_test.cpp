// The framework's binding as the branded plug-ins carry it: start-up, the
// version mapping, the two lookup disciplines, fallback names and missing
// services, exercised through the bindings the tests' probe exports (it links
// the framework as every branded plug-in does; those export their entry alone).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "host_fixture.h"
#include "classes/objects.h"

namespace {

using tavtest::HostTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BindingTest : public HostTest {
protected:
    // A started branded library; its exported bindings are the ones under test.
    tavhost::Plugin& Branded() { return LoadPath(TAV_PROBE_PATH); }

    // Binding looks up an exported symbol and casts it to the function type Fn. A missing export
    // is recorded as a non-fatal failure, so the test goes on and the null pointer still comes
    // back to the caller.
    template <class Fn>
    static Fn Binding(const tavhost::Plugin& plugin, const char* name) {
        void* symbol = plugin.Symbol(name);
        EXPECT_NE(symbol, nullptr) << name << " is not exported";
        return reinterpret_cast<Fn>(symbol);
    }

    template <class T>
    static T Global(const tavhost::Plugin& plugin, const char* name) {
        // Global copies out the value of an exported variable. Unlike Binding, it checks nothing
        // first, so the name must be exported and must really hold a T.
        return *static_cast<T*>(plugin.Symbol(name));
    }

    // An object with a property of every kind the tests read.
    TAVIobjectStruct* Shape() {
        // TestShape is registered only on first use, so later calls in the same process reuse the
        // class instead of adding it again. It derives from the host's Object class.
        if (!tavhost::FindClass("TestShape")) {
            tavhost::HostClass* shape = tavhost::AddClass("TestShape", tavhost::FindClass("Object"));
            // FillColor, Area and Width are the Color, Int64 and Double properties that the
            // colour-fallback, retry and neutral-value tests below read and write.
            shape->AddProperty("FillColor", "Color");
            shape->AddProperty("Area", "Int64");
            shape->AddProperty("Width", "Double");
        }
        return tavhost::NewObject("TestShape");
    }
};

// One row of the version table: a label that becomes the case name, the version the host reports
// (empty when the host has no version service), and the record version the plug-in should then
// announce.
struct VersionCase {
    const char* what;
    std::optional<double> hostVersion;
    int32_t recordVersion;
};

class VersionMapping : public BindingTest, public ::testing::WithParamInterface<VersionCase> {};

// Starts the host with the row's version, loads the probe, and checks both the version the host
// saw announced and the probe's own exported globals. twversion_twversion holds the raw host
// version through value_or, so the row without a version service expects 0.0 there and record
// version 9.
TEST_P(VersionMapping, AnnouncesTheRecordVersionOfTheHost) {
    tavhost::HostConfig config;
    config.version = GetParam().hostVersion;
    StartHost(config);
    tavhost::Plugin& plugin = Branded();
    EXPECT_EQ(host().announcedVersion(), GetParam().recordVersion);
    EXPECT_EQ(Global<int32_t>(plugin, "CurrentTAVIControlVersion"), GetParam().recordVersion);
    EXPECT_EQ(Global<double>(plugin, "twversion_twversion"), GetParam().hostVersion.value_or(0.0));
    EXPECT_STREQ(Global<const char*>(plugin, "gpartname"), "Probe");
    EXPECT_STREQ(Global<const char*>(plugin, "gversion"), "$$ Plugin version: 17.3 (2017) $$");
}

// The record version steps as the rows show: hosts below 2012 and hosts with no version give 9,
// 2012.0 and 2012.99 give 10, 2013.0 gives 11, 2013.03 gives 12, and 2013.04 gives 13, as does
// 3000.0 far above it.
INSTANTIATE_TEST_SUITE_P(
    Hosts, VersionMapping,
    ::testing::Values(VersionCase{"no version service gives the oldest records", std::nullopt, 9},
                      VersionCase{"2011.0 is still the oldest", 2011.0, 9},
                      VersionCase{"2012.0 gives 10", 2012.0, 10}, VersionCase{"2012.99 gives 10", 2012.99, 10},
                      VersionCase{"2013.0 gives 11", 2013.0, 11}, VersionCase{"2013.03 gives 12", 2013.03, 12},
                      VersionCase{"2013.04 gives 13", 2013.04, 13}, VersionCase{"3000.0 gives 13", 3000.0, 13}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// The host logs lookups in order. The version query must come first and the announcement of the
// record version second, so that the version is known before anything is registered.
TEST_F(BindingTest, StartUpAsksForTheVersionAndAnnouncesItBeforeRegistering) {
    Branded();
    ASSERT_GE(host().lookups().size(), 2u);
    EXPECT_EQ(host().lookups()[0], "TAVIGetTWVersion");
    EXPECT_EQ(host().lookups()[1], "RegisterPluginVersion");
}

// Loads every plug-in, not only the probe, on a host that hides RegisterPluginVersion. Each start
// must still return 0, the registry stays empty, and the announced version stays at 0.
TEST_F(BindingTest, WithoutRegisterPluginVersionNothingIsRegisteredAndNothingCrashes) {
    StartHostWithout({"RegisterPluginVersion"});
    for (const std::string& name : tavtest::AllPlugins()) {
        tavhost::Plugin& plugin = Load(name);
        EXPECT_EQ(plugin.Start(), 0) << name;
    }
    EXPECT_THAT(tavhost::Registry::Instance().registrations(), IsEmpty());
    EXPECT_EQ(host().announcedVersion(), 0);
}

// Once-only discipline: the first call stores the result of its lookup, a miss included. Later
// calls answer 0 without asking again, so unhiding the service changes nothing and the host counts
// exactly one lookup.
TEST_F(BindingTest, OnceServiceMissingAtItsFirstCallStaysMissing) {
    StartHostWithout({"TAVIGetStringEncoding"});
    tavhost::Plugin& plugin = Branded();
    auto getEncoding = Binding<TAVIGetStringEncoding_fn>(plugin, "TAVIGetStringEncoding");
    TAVIstringStruct* text = String("abc", kTAVIEncodingASCII);

    EXPECT_EQ(getEncoding(text), 0u) << "missing service answers 0";
    EXPECT_EQ(getEncoding(text), 0u);
    host().Unhide("TAVIGetStringEncoding");
    EXPECT_EQ(getEncoding(text), 0u) << "a once-only lookup is never repeated";
    EXPECT_EQ(host().LookupCount("TAVIGetStringEncoding"), 1u);
    host().Release(text);
}

// When the service is present, three calls each return the ASCII encoding through the stored
// pointer, while the host logs a single lookup.
TEST_F(BindingTest, OnceServiceFoundIsLookedUpOnlyOnce) {
    tavhost::Plugin& plugin = Branded();
    auto getEncoding = Binding<TAVIGetStringEncoding_fn>(plugin, "TAVIGetStringEncoding");
    TAVIstringStruct* text = String("abc", kTAVIEncodingASCII);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(getEncoding(text), kTAVIEncodingASCII);
    EXPECT_EQ(host().LookupCount("TAVIGetStringEncoding"), 1u);
    host().Release(text);
}

// Retry discipline: while the getter is hidden, every call looks it up again and fails, so two
// calls make two lookups. After unhiding, the first successful lookup is kept, and two more calls
// add only one lookup, for a total of 3.
TEST_F(BindingTest, RetryServiceIsLookedUpAgainUntilFoundThenKept) {
    StartHostWithout({"TAVIGetPropValueInt64"});
    tavhost::Plugin& plugin = Branded();
    auto getInt64 = Binding<TAVIGetPropValueInt64_fn>(plugin, "TAVIGetPropValueInt64");
    auto setInt64 = Binding<TAVISetPropValueInt64_fn>(plugin, "TAVISetPropValueInt64");
    TAVIobjectStruct* shape = Shape();
    // Only the getter is hidden, so the value can be stored first. The constant is larger than 32
    // bits can hold, so a correct read proves that all 64 bits pass.
    ASSERT_TRUE(setInt64(shape, "Area", 1234567890123));

    int64_t area = -1;
    EXPECT_FALSE(getInt64(shape, "Area", &area));
    EXPECT_FALSE(getInt64(shape, "Area", &area));
    EXPECT_EQ(area, -1) << "a missing getter leaves its out value alone";
    EXPECT_EQ(host().LookupCount("TAVIGetPropValueInt64"), 2u);

    host().Unhide("TAVIGetPropValueInt64");
    EXPECT_TRUE(getInt64(shape, "Area", &area));
    EXPECT_EQ(area, 1234567890123);
    EXPECT_TRUE(getInt64(shape, "Area", &area));
    EXPECT_EQ(host().LookupCount("TAVIGetPropValueInt64"), 3u) << "found once, then kept";
    host().Release(shape);
}

// With both colour services hidden, the colour setter and getter go through the plain Int services
// instead. The colour round-trips unchanged, and each Int service is looked up exactly once.
TEST_F(BindingTest, ColourReadsThroughTheIntegerServiceWhenTheHostLacksTheColourOne) {
    StartHostWithout({"TAVIGetPropValueColor", "TAVISetPropValueColor"});
    tavhost::Plugin& plugin = Branded();
    auto setColor = Binding<TAVISetPropValueColor_fn>(plugin, "TAVISetPropValueColor");
    auto getColor = Binding<TAVIGetPropValueColor_fn>(plugin, "TAVIGetPropValueColor");
    TAVIobjectStruct* shape = Shape();
    uint32_t colour = 0;
    EXPECT_TRUE(setColor(shape, "FillColor", 0x00FF8000u));
    EXPECT_TRUE(getColor(shape, "FillColor", &colour));
    EXPECT_EQ(colour, 0x00FF8000u);
    EXPECT_EQ(host().LookupCount("TAVIGetPropValueInt"), 1u);
    EXPECT_EQ(host().LookupCount("TAVISetPropValueInt"), 1u);
    host().Release(shape);
}

// The lookup order of services with a fallback name: the first name, then
// the second only when the first is missing.
struct FallbackCase {
    // binding is the exported name the test calls; first and second are the host service names it
    // should ask for, in that order.
    const char* binding;
    const char* first;
    const char* second;
};

class FallbackNames : public BindingTest, public ::testing::WithParamInterface<FallbackCase> {};

// Both names are hidden so the binding must try each. The log is cleared after start-up and before
// the call, so it holds only the call's own lookups, and those must be exactly first, then second.
TEST_P(FallbackNames, AskForTheFirstNameThenTheSecond) {
    const FallbackCase& c = GetParam();
    StartHostWithout({c.first, c.second});
    tavhost::Plugin& plugin = Branded();
    host().ClearLookups();
    TAVIobjectStruct* shape = Shape();
    // Every binding in the table takes (object, name, out) or a single value;
    // with both names hidden nothing is called, so the argument shape is moot.
    auto probe = Binding<bool (*)(TAVIobjectStruct*, const char*, void*)>(plugin, c.binding);
    int64_t out = 0;
    EXPECT_FALSE(probe(shape, "Area", &out));
    EXPECT_THAT(host().lookups(), ElementsAre(c.first, c.second));
    host().Release(shape);
}

// The typed property rows fall back to a plainer integer service of matching width. The array rows
// fall back from a per-type Plugin...Proc name to a generic RuntimeArrayDirectGet... name.
INSTANTIATE_TEST_SUITE_P(
    Services, FallbackNames,
    ::testing::Values(FallbackCase{"TAVINewVariantInteger", "IntegerToVariant", "Int32ToVariant"},
                      FallbackCase{"TAVIGetPropValueColor", "TAVIGetPropValueColor", "TAVIGetPropValueInt"},
                      FallbackCase{"TAVIGetPropValueCurrency", "TAVIGetPropValueCurrency", "TAVIGetPropValueInt64"},
                      FallbackCase{"TAVIGetPropValueInteger", "TAVIGetPropValueInteger", "TAVIGetPropValueInt"},
                      FallbackCase{"TAVIGetPropValueUInteger", "TAVIGetPropValueUInteger", "TAVIGetPropValueUInt32"},
                      FallbackCase{"TAVISetPropValueCurrency", "TAVISetPropValueCurrency", "TAVISetPropValueInt64"},
                      FallbackCase{"TAVIGetArrayValueInt32", "PluginInt32ArrayGetProc",
                                   "RuntimeArrayDirectGetGetProc"},
                      FallbackCase{"TAVISetArrayValueString", "PluginStringArraySetProc",
                                   "RuntimeArrayDirectGetSetProc"},
                      FallbackCase{"TAVIInsertArrayValueObject", "PluginObjectArrayInsertProc",
                                   "RuntimeArrayDirectGetInsertProc"}),
    [](const auto& info) { return std::string(info.param.binding); });

// Each binding whose service is hidden answers a neutral value instead of failing: a null object
// or string, false, an out value left as it was, and for the exception handler a direct call that
// returns 0.
TEST_F(BindingTest, MissingServicesAnswerNeutralValues) {
    StartHostWithout({"PluginNewInstance", "TAVIGetPropValueDouble", "TAVILockString",
                             "PluginCallFunctionWithExceptionHandler", "TAVIInDebugMode", "TAVIBuildString"});
    tavhost::Plugin& plugin = Branded();
    EXPECT_EQ(Binding<TAVInewInstance_fn>(plugin, "TAVInewInstance")("RuntimeException"), nullptr);
    double width = 7.5;
    EXPECT_FALSE(Binding<TAVIGetPropValueDouble_fn>(plugin, "TAVIGetPropValueDouble")(nullptr, "Width", &width));
    EXPECT_EQ(width, 7.5);
    EXPECT_FALSE(Binding<TAVIInDebugMode_fn>(plugin, "TAVIInDebugMode")());
    EXPECT_EQ(Binding<originalTAVIBuildString_fn>(plugin, "originalTAVIBuildString")("x", 1), nullptr);

    TAVIstringStruct* text = String("kept");
    Binding<TAVILockString_fn>(plugin, "TAVILockString")(text);  // does nothing
    host().Release(text);                                         // so one release balances

    // Without the host's handler the function is called directly.
    int calls = 0;
    auto call = Binding<TAVICallFunctionWithExceptionHandler_fn>(plugin, "TAVICallFunctionWithExceptionHandler");
    // The callback counts through its void* context, so a count of 1 proves the function ran
    // exactly once.
    EXPECT_EQ(call([](void* count) { ++*static_cast<int*>(count); }, &calls), 0);
    EXPECT_EQ(calls, 1);
}

// The length out parameter is optional. A null string returns null and leaves the length alone, a
// real string writes its byte count, and a null length pointer is accepted while the contents are
// still returned.
TEST_F(BindingTest, StringContentsAndTheirLength) {
    tavhost::Plugin& plugin = Branded();
    using Contents = const char* (*)(TAVIstringStruct*, uint32_t*);
    auto contents = Binding<Contents>(plugin, "TAVIGetStringContents");
    TAVIstringStruct* text = String("h\xC3\xA9llo");

    uint32_t length = 99;
    EXPECT_EQ(contents(nullptr, &length), nullptr);
    EXPECT_EQ(length, 99u) << "a null string leaves the length alone";
    EXPECT_STREQ(contents(text, &length), "h\xC3\xA9llo");
    EXPECT_EQ(length, 6u) << "the length is the byte length";
    EXPECT_STREQ(contents(text, nullptr), "h\xC3\xA9llo");
    host().Release(text);
}

TEST_F(BindingTest, StringContentsWithoutLenBLeaveTheLengthAlone) {
    // Hides LenB through the second list that StartHostWithout takes. Without it the binding still
    // returns the contents but writes no length, so 99 survives.
    StartHostWithout({}, {"LenB"});
    tavhost::Plugin& plugin = Branded();
    auto contents = Binding<const char* (*)(TAVIstringStruct*, uint32_t*)>(plugin, "TAVIGetStringContents");
    TAVIstringStruct* text = String("abc");
    uint32_t length = 99;
    EXPECT_STREQ(contents(text, &length), "abc");
    EXPECT_EQ(length, 99u);
    host().Release(text);
}

// Started as a program, a branded library prints its banner and leaves.
class Banner : public ::testing::TestWithParam<std::string> {};

// Runs each branded library as a command through popen and collects all of its standard output. It
// then checks the banner text and that the process exited normally with status 0.
TEST_P(Banner, PrintsTheVersionLineAndExitsWithZero) {
    std::string command = tavtest::PluginPath(GetParam());
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // pclose returns the command's wait status, which WIFEXITED and WEXITSTATUS then decode.
    int status = pclose(pipe);
    EXPECT_EQ(output, "QVR Plugin, version 17.3, built Jul 15 2017\n");
    EXPECT_EQ(output.size(), 44u);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// One case per branded library, each named by its plug-in name.
INSTANTIATE_TEST_SUITE_P(BrandedLibraries, Banner, ::testing::ValuesIn(tavtest::BrandedPlugins()),
                         [](const auto& info) { return info.param; });

}  // namespace
