// qvrtext through its entry point: the extension of "Graphics" as each host
// takes it, and both methods on every path. On this system both refuse, but
// only after checking their arguments in order and reading the graphics
// object's text settings, whose font name they must give back.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "plugin_members.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The declaration as a directly extending host lists it; the module form adds "extends ref as
// Graphics" in front, yet MemberFunction and Member find the method on "Graphics" by this text on
// both kinds of host.
constexpr const char* kDraw =
    "DrawRotatedTextQVR(Rotation as double, text as string, x as integer, y as integer, Center as Boolean = false, "
    "alpha as double = 1.0, NoSwapY as boolean = false, FontWidth as Integer = 0)";
// The two byref doubles arrive as the two double pointers of MeasureFn, so the method can write
// the program's variables.
constexpr const char* kMeasure =
    "MeasureRotatedTextQVR(text as string, byref Width as double, byref Height as double, FontWidth as Integer = 0) "
    "as Boolean";
using DrawFn = void (*)(TAVIobjectStruct*, double, TAVIstringStruct*, int32_t, int32_t, bool, double, bool, int32_t);
using MeasureFn = bool (*)(TAVIobjectStruct*, TAVIstringStruct*, double*, double*, int32_t);

// ElementsAreArray holds the draw method to exactly these reads in exactly this order, so adding,
// dropping or reordering a read fails the test.
const std::vector<std::string> kDrawReads = {"Bold",     "Italic",   "Underline", "ForeColor",
                                             "TextUnit", "TextSize", "TextFont"};
// The same reads as drawing without ForeColor.
const std::vector<std::string> kMeasureReads = {"Bold", "Italic", "Underline", "TextUnit", "TextSize", "TextFont"};

// Copies the host's record of setting reads, which runs across calls, so that tests can compare or
// trim it.
std::vector<std::string> SettingReads() {
    const auto& reads = tavhost::GraphicsSettingReads();
    return {reads.begin(), reads.end()};
}

// The settings read after the first `before` reads.
std::vector<std::string> SettingReadsSince(size_t before) {
    std::vector<std::string> reads = SettingReads();
    // The min keeps the erase inside the vector when `before` is larger than the record; with
    // before 3 and 10 reads, the last 7 are left.
    reads.erase(reads.begin(), reads.begin() + static_cast<std::ptrdiff_t>(std::min(before, reads.size())));
    return reads;
}

// ---------------------------------------------------------------------------
// Registration.

struct RegistrationCase {
    const char* what;
    // Left empty, the host config tells no version at all.
    std::optional<double> version;
    // Whether the registration is expected as a module rather than as a class extension.
    bool module;
};

// A failing case names what it shows rather than its bytes.
void PrintTo(const RegistrationCase& c, std::ostream* out) { *out << c.what; }

// The cases sit on both sides of where the record kind changes: 2012.5 and 3000 expect a direct
// extension, 2013 and 2999 a module.
const RegistrationCase kRegistrationHosts[] = {
    {"a host that does not tell its version takes the oldest records", std::nullopt, false},
    {"2012r5 takes the extension directly", 2012.5, false},
    {"2013 takes it as a module", 2013.0, true},
    {"2999 takes it as a module", 2999.0, true},
    {"3000 takes the extension directly again", 3000.0, false},
};

class TextRegistration : public tavtest::PluginMembersTest,
                         public ::testing::WithParamInterface<RegistrationCase> {};

// Each host must see exactly one registration, and the plugin's two methods in it.
TEST_P(TextRegistration, OneExtensionOfGraphicsWithoutConsoleFlags) {
    tavhost::HostConfig config;
    config.version = GetParam().version;
    StartPlugin("qvrtext", config);
    const auto& registrations = tavhost::Registry::Instance().registrations();
    ASSERT_EQ(registrations.size(), 1u);
    const tavhost::Registration& r = registrations[0];
    // On rejection the host's registration errors are printed with the failure.
    EXPECT_TRUE(r.accepted) << ::testing::PrintToString(tavhost::Registry::Instance().registrationErrors());

    std::vector<std::string> declarations;
    std::vector<uint32_t> flags;
    if (GetParam().module) {
        ASSERT_EQ(r.kind, tavhost::RecordKind::Module);
        // The cast is sound only because the ASSERT above returns first when the kind differs.
        const auto* module = static_cast<const TAVImoduleDefinition*>(r.record);
        EXPECT_STREQ(module->name, "GraphicsRotatedTextExtensionQVR");
        for (uint32_t i = 0; i < module->methodCount; ++i) {
            // Methods are read through MethodAt with the record's own version, which decides how
            // the method array is laid out.
            declarations.push_back(tavhost::MethodAt(module->methods, i, module->version).declaration);
            flags.push_back(tavhost::MethodAt(module->methods, i, module->version).flags);
        }
        EXPECT_THAT(declarations,
                    ElementsAre("DrawRotatedTextQVR(extends ref as Graphics, Rotation as double, text as string, x as "
                                "integer, y as integer, Center as Boolean = false, alpha as double = 1.0, NoSwapY as "
                                "boolean = false, FontWidth as Integer = 0)",
                                "MeasureRotatedTextQVR(extends ref as Graphics, text as string, byref Width as double, "
                                "byref Height as double, FontWidth as Integer = 0) as Boolean"));
        EXPECT_THAT(flags, ElementsAre(0x10u, 0x10u)) << "moved into a module, and nothing else";
    } else {
        ASSERT_EQ(r.kind, tavhost::RecordKind::ClassExtension);
        const auto* extension = static_cast<const TAVIclassDefinition*>(r.record);
        EXPECT_STREQ(extension->name, "Graphics");
        // A direct extension carries no class flags, and its record version is the one it
        // announced.
        EXPECT_EQ(extension->flags, 0u);
        EXPECT_EQ(extension->version, r.announcedVersion);
        if (!GetParam().version) {
            // With no host version given, the announced version is 9.
            EXPECT_EQ(r.announcedVersion, 9);
        }
        for (uint32_t i = 0; i < extension->methodCount; ++i) {
            declarations.push_back(tavhost::MethodAt(extension->methods, i, extension->version).declaration);
            flags.push_back(tavhost::MethodAt(extension->methods, i, extension->version).flags);
        }
        EXPECT_THAT(declarations, ElementsAre(kDraw, kMeasure));
        EXPECT_THAT(flags, ElementsAre(0u, 0u)) << "no console marker";
    }
    // Either way a program calls both on a graphics object.
    EXPECT_NE(MemberFunction("Graphics", kDraw), nullptr);
    EXPECT_NE(MemberFunction("Graphics", kMeasure), nullptr);
}

// CaseName makes each case's description into its test name.
INSTANTIATE_TEST_SUITE_P(Hosts, TextRegistration, ::testing::ValuesIn(kRegistrationHosts),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// The two methods, on a host that takes the extension directly and on one
// that takes it as a module.

struct MethodHost {
    const char* what;
    double version;
};

// A failing case names what it shows rather than its bytes.
void PrintTo(const MethodHost& c, std::ostream* out) { *out << c.what; }

// 2012.5 registers directly and 2019.02 as a module, matching the registration cases above.
const MethodHost kMethodHosts[] = {{"direct extension", 2012.5}, {"module member", 2019.02}};

class RotatedText : public tavtest::PluginMembersTest, public ::testing::WithParamInterface<MethodHost> {
protected:
    // The plugin starts first, then an 8 by 8 picture supplies the graphics object, then both
    // methods are looked up; any failing ASSERT ends SetUp early.
    void SetUp() override {
        PluginMembersTest::SetUp();
        StartPluginOn("qvrtext", GetParam().version);
        TAVIpictureStruct* picture = tavhost::NewHostPicture(8, 8);
        ASSERT_NE(picture, nullptr);
        graphics_ = tavhost::PictureGraphics(picture);
        host().Release(picture);  // the graphics object holds its picture
        ASSERT_NE(graphics_, nullptr);
        draw_ = Member<DrawFn>("Graphics", kDraw);
        measure_ = Member<MeasureFn>("Graphics", kMeasure);
        ASSERT_NE(draw_, nullptr);
        ASSERT_NE(measure_, nullptr);
    }
    // The graphics object is released before the base TearDown, so the ledger does not count it as
    // kept.
    void TearDown() override {
        if (graphics_) host().Release(graphics_);
        PluginMembersTest::TearDown();
    }

    // The font name a graphics object holds, and how many references it has.
    int32_t FontReferences() {
        TAVIstringStruct* font = nullptr;
        // Answers -1 when the property cannot be read or the font is nil.
        if (!tavhost::services::GetProperty<TAVIstringStruct*>(graphics_, "TextFont", &font) || !font) return -1;
        // The read itself took a reference; subtracting it leaves the others, so a ledger count of
        // 2 gives 1.
        int32_t references = host().ledger().Find(font, tavhost::ValueKind::String, "test")->references;
        host().Release(font);
        return references - 1;
    }

    TAVIgraphicsStruct* graphics_ = nullptr;
    DrawFn draw_ = nullptr;
    MeasureFn measure_ = nullptr;
};

struct DrawCase {
    const char* what;
    // A null text here is passed to the method as nil.
    const char* text;  // null: nil
    bool onGraphics;   // false: nil graphics
    double rotation;
    bool center;
    double alpha;
    bool noSwapY;
    const char* exception;  // class, or null for none
    const char* message;
    // Whether the call must read every setting in kDrawReads, or none.
    bool readsSettings;
};

// The nil-text cases return silently even with nil graphics, so text is checked before graphics; a
// nil graphics raises before any setting is read.
const DrawCase kDrawCases[] = {
    {"nil text draws nothing and raises nothing", nullptr, true, 30, false, 1.0, false, nullptr, "", false},
    {"nil text on nil graphics is tested first", nullptr, false, 30, false, 1.0, false, nullptr, "", false},
    {"nil graphics raises", "Hello", false, 30, false, 1.0, false, "NilObjectException", "Graphics is nil", false},
    {"text at an angle refuses", "Hello", true, 45, true, 0.5, true, "UnsupportedOperationException",
     "Not supported on Linux", true},
    {"an empty text refuses", "", true, 0, false, 1.0, false, "UnsupportedOperationException",
     "Not supported on Linux", true},
    {"a full turn with every flag refuses", "abc", true, 360, true, 0.0, true, "UnsupportedOperationException",
     "Not supported on Linux", true},
};

// Nothing raised when `exception` is null; otherwise that class and message.
void ExpectRaised(const std::optional<tavhost::RaisedException>& raised, const char* exception, const char* message) {
    if (!exception) {
        // The streamed message is only evaluated when the expectation fails, that is when raised
        // holds a value, so the dereference is reached only then.
        EXPECT_FALSE(raised) << raised->className;
        return;
    }
    // ASSERT returns before the dereferences below when nothing was raised.
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, exception);
    EXPECT_EQ(raised->message, message);
    EXPECT_EQ(raised->errorNumber, 0);
}

TEST_P(RotatedText, DrawTestsTextThenGraphicsThenReadsTheSettingsAndRefuses) {
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.what);
        // Counting reads before the call lets each case see only the reads its own call made.
        const size_t readsBefore = tavhost::GraphicsSettingReads().size();
        TAVIstringStruct* text = c.text ? String(c.text) : nullptr;
        draw_(c.onGraphics ? graphics_ : nullptr, c.rotation, text, 3, 4, c.center, c.alpha, c.noSwapY, 0);
        // The pending exception is taken before anything else runs, then checked after the text is
        // released.
        std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
        if (text) host().Release(text);
        ExpectRaised(raised, c.exception, c.message);
        const std::vector<std::string> reads = SettingReadsSince(readsBefore);
        if (c.readsSettings) EXPECT_THAT(reads, ElementsAreArray(kDrawReads));
        else EXPECT_THAT(reads, IsEmpty());
    }
}

struct MeasureCase {
    const char* what;
    const char* text;
    bool onGraphics;
    const char* exception;
    const char* message;
    bool readsSettings;
};

// The order checks mirror drawing: nil text first, then nil graphics, then the refusal after the
// settings are read.
const MeasureCase kMeasureCases[] = {
    {"nil text measures nothing and raises nothing", nullptr, true, nullptr, "", false},
    {"nil text on nil graphics is tested first", nullptr, false, nullptr, "", false},
    {"nil graphics raises", "Hello", false, "NilObjectException", "Graphics is nil", false},
    {"an empty text refuses", "", true, "UnsupportedOperationException", "Not supported on Linux", true},
    {"a text refuses", "Hello", true, "UnsupportedOperationException", "Not supported on Linux", true},
};

TEST_P(RotatedText, MeasureZeroesTheSizeOnEveryPathAndAnswersFalse) {
    for (const MeasureCase& c : kMeasureCases) {
        SCOPED_TRACE(c.what);
        const size_t readsBefore = tavhost::GraphicsSettingReads().size();
        TAVIstringStruct* text = c.text ? String(c.text) : nullptr;
        // The program's variables hold a size from before.
        double width = 17.5, height = -3.25;
        // Measuring answers false on every path, whatever FontWidth is given.
        EXPECT_FALSE(measure_(c.onGraphics ? graphics_ : nullptr, text, &width, &height, 5));
        std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
        if (text) host().Release(text);
        EXPECT_EQ(width, 0.0);
        EXPECT_EQ(height, 0.0);
        ExpectRaised(raised, c.exception, c.message);
        const std::vector<std::string> reads = SettingReadsSince(readsBefore);
        if (c.readsSettings) EXPECT_THAT(reads, ElementsAreArray(kMeasureReads)) << "measuring needs no colour";
        else EXPECT_THAT(reads, IsEmpty());
    }
}

// The font name comes with a reference; each method gives it back, whatever
// the program set. The ledger, checked after every test, also proves it for
// the default font, and that nothing else a call touched was kept.
TEST_P(RotatedText, TheFontNameReadIsGivenBack) {
    TAVIstringStruct* courier = String("Courier");
    // The graphics object takes its own reference to the name, so the local one is released at
    // once.
    ASSERT_TRUE(tavhost::services::SetProperty<TAVIstringStruct*>(graphics_, "TextFont", courier));
    host().Release(courier);
    for (const char* style : {"Bold", "Italic", "Underline"})
        ASSERT_TRUE(tavhost::services::SetProperty<bool>(graphics_, style, true));
    // Every style and the size are set as well, so that each read in the methods returns a value
    // the program set.
    ASSERT_TRUE(tavhost::services::SetProperty<int32_t>(graphics_, "TextSize", 30));
    const int32_t held = FontReferences();
    // One reference, the graphics object's own, is the baseline both calls must leave unchanged.
    ASSERT_EQ(held, 1) << "the graphics object holds its font name";

    TAVIstringStruct* text = String("Hello");
    draw_(graphics_, 90, text, 0, 0, false, 1.0, false, 0);
    // The call must refuse; its exception is taken so that it does not carry into the measure
    // call.
    EXPECT_TRUE(tavhost::TakeException());
    EXPECT_EQ(FontReferences(), held);
    double width = 0, height = 0;
    measure_(graphics_, text, &width, &height, 0);
    EXPECT_TRUE(tavhost::TakeException());
    EXPECT_EQ(FontReferences(), held);
    host().Release(text);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RotatedText, ::testing::ValuesIn(kMethodHosts),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// A host that hands out none of the settings: the methods assume their
// defaults and still refuse.
class RotatedTextWithoutProperties : public tavtest::PluginMembersTest {};

TEST_F(RotatedTextWithoutProperties, RefusesOnAssumedSettings) {
    tavhost::HostConfig config;
    // All five property getters are hidden, so no setting can be read and SettingReads stays
    // empty.
    config.hiddenServices = {"TAVIGetPropValueBool", "TAVIGetPropValueColor", "TAVIGetPropValueInt",
                             "TAVIGetPropValueInteger", "TAVIGetPropValueString"};
    StartPlugin("qvrtext", config);
    TAVIpictureStruct* picture = tavhost::NewHostPicture(4, 4);
    TAVIgraphicsStruct* graphics = tavhost::PictureGraphics(picture);
    host().Release(picture);
    ASSERT_NE(graphics, nullptr);
    TAVIstringStruct* text = String("Hello");
    // The looked-up pointer is called directly; the graphics object was asserted non-nil above.
    Member<DrawFn>("Graphics", kDraw)(graphics, 10, text, 0, 0, false, 1.0, false, 0);
    std::optional<tavhost::RaisedException> drawn = tavhost::TakeException();
    double width = 1, height = 1;
    EXPECT_FALSE(Member<MeasureFn>("Graphics", kMeasure)(graphics, text, &width, &height, 0));
    std::optional<tavhost::RaisedException> measured = tavhost::TakeException();
    // Both calls refuse with the same class and message as when the settings are read.
    for (const auto& raised : {drawn, measured}) {
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->className, "UnsupportedOperationException");
        EXPECT_EQ(raised->message, "Not supported on Linux");
    }
    // Even without settings, measuring zeroes the size the program passed in as 1 and 1.
    EXPECT_EQ(width, 0.0);
    EXPECT_EQ(height, 0.0);
    EXPECT_THAT(SettingReads(), IsEmpty());
    host().Release(text);
    host().Release(graphics);
}

}  // namespace
