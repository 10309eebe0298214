// Registration of declarations, as the host receives them: which records
// arrive, in which layout and version, with which flags and declarations, on
// hosts from before record version 10 to after the module forms.
#include <cstring>
#include <set>

#include "controls/controls.h"
#include "probe_fixture.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using tavhost::RecordKind;
using tavhost::Registration;
using tavtest::CaseName;
using tavtest::ProbeTest;

using Word = uintptr_t;

// What the host is told about records moved into modules it did not ask for.
constexpr uint32_t kMovedIntoModule = 0x10;
// Number of words of a synthesized module record that the zero check walks; words 4 through 23
// must be zero, and only the first four may carry content.
constexpr size_t kSynthesizedModuleWords = 24;

// Sub-records are read at the stride of the record's own version, as the host
// reads them; only the words that layout keeps are looked at.
size_t Stride(int32_t version, size_t currentWords, size_t version9Words) {
    // A record at or below the oldest record version is read with the version-9 word count, and
    // any newer one with the current count. On an 8-byte word the property test expects 40 bytes
    // against 48, which is 5 words against 6.
    return version <= kTAVIRecordVersionOldest ? version9Words : currentWords;
}

// Steps in whole words, not in the element type. The index is widened to size_t before the
// multiply, so index 3 at stride 5 lands on word 15 without 32-bit arithmetic.
const Word* WordsAt(const void* array, uint32_t index, size_t stride) {
    return static_cast<const Word*>(array) + static_cast<size_t>(index) * stride;
}

// Turns a word holding a C string pointer into text. A null word becomes "(null)", the same marker
// Rewrite uses, so expectations can compare it without dereferencing null.
std::string Text(Word word) {
    const char* text = reinterpret_cast<const char*>(word);
    return text ? text : "(null)";
}

// The first four words of a method record as the host sees them: function, setter, declaration
// text and flags, with flags narrowed from a word.
struct MemberView {
    TAVIfunction function;
    TAVIfunction setter;
    std::string declaration;
    uint32_t flags;
};

// The method records of an array as the host reads them.
std::vector<MemberView> Methods(const TAVImethodDefinition* methods, uint32_t count, int32_t version) {
    // A null array yields an empty view even when count is nonzero, because the loop condition
    // checks the pointer before each record.
    std::vector<MemberView> view;
    for (uint32_t i = 0; methods && i < count; ++i) {
        const Word* m = WordsAt(methods, i, Stride(version, kTAVIMethodWords, kTAVIMethodWordsV9));
        view.push_back({reinterpret_cast<TAVIfunction>(m[0]), reinterpret_cast<TAVIfunction>(m[1]), Text(m[2]),
                        static_cast<uint32_t>(m[3])});
    }
    return view;
}

// Keeps only the declaration texts, in array order, so whole member lists can be compared with
// ElementsAreArray.
std::vector<std::string> Declarations(const std::vector<MemberView>& members) {
    std::vector<std::string> declarations;
    for (const MemberView& m : members) declarations.push_back(m.declaration);
    return declarations;
}

// Builds the key that Find and the order tests match on: the kind name, a space, and the record's
// declaration or name. Any other kind, such as a database engine, gives the kind name alone. Each
// cast relies on r.kind matching the record's real type.
std::string Describe(const Registration& r) {
    std::string kind = tavhost::RecordKindName(r.kind);
    switch (r.kind) {
        case RecordKind::Method:
            return kind + " " + static_cast<const TAVImethodDefinition*>(r.record)->declaration;
        case RecordKind::Class:
        case RecordKind::ClassExtension: return kind + " " + static_cast<const TAVIclassDefinition*>(r.record)->name;
        case RecordKind::Module: return kind + " " + static_cast<const TAVImoduleDefinition*>(r.record)->name;
        case RecordKind::Control: return kind + " " + static_cast<const TAVIcontrol*>(r.record)->name;
        case RecordKind::Interface: return kind + " " + static_cast<const TAVIinterfaceDefinition*>(r.record)->name;
        default: return kind;
    }
}

// Method records and any kind not listed give 0, so the version test must skip methods rather than
// expect the announced version from them.
int32_t VersionOf(const Registration& r) {
    switch (r.kind) {
        case RecordKind::Class:
        case RecordKind::ClassExtension: return static_cast<const TAVIclassDefinition*>(r.record)->version;
        case RecordKind::Module: return static_cast<const TAVImoduleDefinition*>(r.record)->version;
        case RecordKind::Control: return static_cast<const TAVIcontrol*>(r.record)->version;
        case RecordKind::Interface: return static_cast<const TAVIinterfaceDefinition*>(r.record)->version;
        default: return 0;
    }
}

// Shared helpers for the registration suites. They read the process-wide registry that the probe
// fills when it starts.
class RegistrationTest : public ProbeTest {
protected:
    // Returns the first registration whose Describe text equals the given one, or null when none
    // does.
    const Registration* Find(const std::string& description) {
        for (const Registration& r : tavhost::Registry::Instance().registrations())
            if (Describe(r) == description) return &r;
        return nullptr;
    }

    // Looks up "module <name>" and casts the record. A missing module gives null, which callers
    // assert on before reading it.
    const TAVImoduleDefinition* Module(const std::string& name) {
        const Registration* r = Find("module " + name);
        return r ? static_cast<const TAVImoduleDefinition*>(r->record) : nullptr;
    }

    // The descriptions in the registry's own order, which is the order the host received the
    // records.
    std::vector<std::string> Descriptions() {
        std::vector<std::string> all;
        for (const Registration& r : tavhost::Registry::Instance().registrations()) all.push_back(Describe(r));
        return all;
    }

    // A table or record the test plug-in exports.
    template <class T>
    T* Table(const char* name) {
        // Resolves an exported symbol of the test plug-in as a pointer to T. The record is the
        // plug-in's own storage, so the test can see what the host wrote into it.
        return Probe<T*>(name);
    }

    // Calls one of the plug-in's declaration rewrites. A null result becomes "(null)". Otherwise
    // the text is copied into a std::string before it is handed back to the plug-in's probe_Free,
    // so the result outlives the plug-in's buffer.
    std::string Rewrite(const char* probe, const char* declaration, const char* className) {
        char* text = Probe<char* (*)(const char*, const char*)>(probe)(declaration, className);
        if (!text) return "(null)";
        std::string result = text;
        Probe<void (*)(void*)>("probe_Free")(text);
        return result;
    }
};

// --- What every host receives.

struct HostCase {
    // Readable case name, turned into the gtest parameter name by CaseName.
    const char* what;
    // Version the probe reports as host version; 0.0 stands for a host that reports none.
    double hostVersion;
    // Record version the host is expected to announce and every non-method record to carry.
    int32_t recordVersion;
    // Whether class extensions and global methods reach the host as synthesized modules instead of
    // extension and method records.
    bool moduleForms;
    // Whether the console bits in declarations are turned into host flags 0x4 and 0x8 instead of
    // only being cleared.
    bool consoleFlags;
};

// The cases bracket each threshold. Version 9 applies without a host version and at 2010.029,
// which already gets console flags. Version 10 applies from 2012.0. Module forms and version 11
// start at 2013.0, and version 13 at 2013.04. Module forms hold through 2999.0 and stop at 3000.0.
const HostCase kHosts[] = {
    {"a host that does not tell its version", 0.0, 9, false, false},
    {"2010.029 reads console flags in version-9 records", 2010.029, 9, false, true},
    {"2012.0 reads version 10", 2012.0, 10, false, true},
    {"2012.5 still takes extensions and global methods", 2012.5, 10, false, true},
    {"2013.0 takes modules", 2013.0, 11, true, true},
    {"2013.04 reads version 13", 2013.04, 13, true, true},
    {"2017.0", 2017.0, 13, true, true},
    {"2999.0 is the last host with module forms", 2999.0, 13, true, true},
    {"3000.0 takes extensions and global methods again", 3000.0, 13, false, true},
};

class RegistrationOnEveryHost : public RegistrationTest, public ::testing::WithParamInterface<HostCase> {
protected:
    // The base SetUp runs first, then the probe starts at the case's host version, so every test
    // sees the full set of registrations the plug-in entry made.
    void SetUp() override {
        RegistrationTest::SetUp();
        StartProbe(GetParam().hostVersion);
    }
};

// The final non-empty check keeps the accepted loop from passing vacuously when nothing was
// registered at all.
TEST_P(RegistrationOnEveryHost, AcceptsEveryRecordWithoutComplaint) {
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    for (const Registration& r : tavhost::Registry::Instance().registrations()) EXPECT_TRUE(r.accepted) << Describe(r);
    EXPECT_FALSE(tavhost::Registry::Instance().registrations().empty());
}

// Classes come first and the tools module, control and interface come last on every host. Between
// them sit either three synthesized modules or the three extensions followed by the three global
// methods.
TEST_P(RegistrationOnEveryHost, ReceivesEachKindInTheOrderOfTheEntry) {
    std::vector<std::string> expected = {"class ProbeThingQVR", "class ProbeCounterQVR"};
    if (GetParam().moduleForms) {
        // The extension of properties alone has no module form.
        expected.insert(expected.end(), {"module ApplicationProbeExtensionQVR", "module MemoryBlockProbeExtensionQVR",
                                         "module ProbeGlobalsQVR"});
    } else {
        // Direct forms keep the Graphics extension, which holds only properties, and send each
        // global method on its own.
        expected.insert(expected.end(), {"extension Application", "extension Graphics", "extension MemoryBlock",
                                         "method ProbeAnswerQVR() as Integer",
                                         "method ProbeTwiceQVR(value as Integer) as Integer",
                                         "method ProbeDesktopQVR as Boolean"});
    }
    // These three follow in this order on every host.
    expected.insert(expected.end(), {"module ProbeToolsQVR", "control ProbeDialQVR", "interface ProbeShapeQVR"});
    // ElementsAreArray also checks the order, so a kind registered early or late fails here.
    EXPECT_THAT(Descriptions(), ElementsAreArray(expected));
}

TEST_P(RegistrationOnEveryHost, EveryRecordCarriesTheAnnouncedVersion) {
    // The host announces the version chosen from its host version before any record is checked
    // against it.
    EXPECT_EQ(host().announcedVersion(), GetParam().recordVersion);
    for (const Registration& r : tavhost::Registry::Instance().registrations()) {
        // Method registrations are skipped because VersionOf gives them 0.
        if (r.kind != RecordKind::Method) {
            EXPECT_EQ(VersionOf(r), GetParam().recordVersion) << Describe(r);
        }
    }
}

// Rounding to a multiple of sixteen holds on every host: the class and the control are each
// expected at 48 and 32 bytes.
TEST_P(RegistrationOnEveryHost, InstanceDataSizesAreRoundedUpToSixteen) {
    EXPECT_EQ(static_cast<const TAVIclassDefinition*>(Find("class ProbeThingQVR")->record)->dataSize, 48u);
    EXPECT_EQ(static_cast<const TAVIcontrol*>(Find("control ProbeDialQVR")->record)->dataSize, 32u);
}

// When console flags apply, the safe bit maps to 0x4 and the console-only bit to 0x8; otherwise
// both expectations are 0. Method 1 already carries 0x4 and keeps it even on hosts that only clear
// console bits.
TEST_P(RegistrationOnEveryHost, ConsoleBitsBecomeHostFlagsFrom2010029) {
    const auto* thing = static_cast<const TAVIclassDefinition*>(Find("class ProbeThingQVR")->record);
    uint32_t safe = GetParam().consoleFlags ? 0x4 : 0x0;
    uint32_t only = GetParam().consoleFlags ? 0x8 : 0x0;
    EXPECT_EQ(thing->flags, safe) << "class flags";
    // Methods are read at the stride of the class's own version, as the host would read them.
    std::vector<MemberView> methods = Methods(thing->methods, thing->methodCount, thing->version);
    ASSERT_EQ(methods.size(), 4u);
    EXPECT_EQ(methods[0].flags, 0u) << "no bits stay no flags";
    EXPECT_EQ(methods[1].flags, 4u) << "the host's own flag is kept";
    EXPECT_EQ(methods[2].flags, only);
    EXPECT_EQ(methods[3].flags, safe);
    // The shared method carries the console-only bit, and the tools module's first method the safe
    // bit.
    EXPECT_EQ(Methods(thing->sharedMethods, thing->sharedMethodCount, thing->version)[0].flags, only);

    const TAVImoduleDefinition* tools = Module("ProbeToolsQVR");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(Methods(tools->methods, tools->methodCount, tools->version)[0].flags, safe);
}

TEST_P(RegistrationOnEveryHost, GlobalMethodsCarryTheModuleFlagOnlyInsideTheModule) {
    // Under module forms each global method also carries kMovedIntoModule. ProbeDesktopQVR on
    // 2017.0 expects 0x8 | 0x10 = 0x18, and on 2012.0 just 0x8.
    uint32_t moved = GetParam().moduleForms ? kMovedIntoModule : 0;
    struct Expected {
        const char* name;
        size_t arguments;
        uint32_t flags;
    };
    uint32_t safe = GetParam().consoleFlags ? 0x4 : 0x0;
    uint32_t only = GetParam().consoleFlags ? 0x8 : 0x0;
    // ProbeAnswerQVR has 0x4 on every host because that flag is the host's own and is never
    // cleared. The other two depend on the console mapping.
    const Expected expected[] = {{"ProbeAnswerQVR", 0, 0x4 | moved},
                                 {"ProbeTwiceQVR", 1, safe | moved},
                                 {"ProbeDesktopQVR", 0, only | moved}};
    // Methods are found by name and argument count. A method outside any module reports an empty
    // module name.
    for (const Expected& e : expected) {
        const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(e.name, e.arguments);
        ASSERT_NE(method, nullptr) << e.name;
        EXPECT_EQ(method->flags, e.flags) << e.name;
        EXPECT_EQ(method->module, GetParam().moduleForms ? "ProbeGlobalsQVR" : "") << e.name;
    }
    // Calling through the registered pointers proves that moving a method into a module kept the
    // function it points at: 21 doubled gives 42.
    EXPECT_EQ(Method<int32_t (*)()>("ProbeAnswerQVR", 0)(), 42);
    EXPECT_EQ(Method<int32_t (*)(int32_t)>("ProbeTwiceQVR", 1)(21), 42);
}

TEST_P(RegistrationOnEveryHost, TheHostFillsTheControlsInstanceDataOffset) {
    // The check reads the plug-in's own control table. On every host the offset must equal the
    // size of the host's object header.
    EXPECT_EQ(Table<TAVIcontrol>("probe_Dial")->instanceDataOffset, sizeof(TAVIobjectStruct));
}

// For the class and the control, each of two events is read from the array the host received. Its
// declaration must match the plug-in's table, and its identifier word must be nonzero and unique.
TEST_P(RegistrationOnEveryHost, EventsOfThePlugInsTablesLeadToTheHostsIdentifiers) {
    struct Owner {
        const char* registration;
        const char* events;
        uint32_t count;
    };
    for (const Owner& owner : {Owner{"class ProbeThingQVR", "probe_ThingEvents", 2},
                               Owner{"control ProbeDialQVR", "probe_DialEvents", 2}}) {
        const Registration* r = Find(owner.registration);
        ASSERT_NE(r, nullptr) << owner.registration;
        // The registration kind decides which record layout holds the events pointer.
        const TAVIevent* received = r->kind == RecordKind::Control
                                        ? static_cast<const TAVIcontrol*>(r->record)->events
                                        : static_cast<const TAVIclassDefinition*>(r->record)->events;
        const TAVIevent* own = Table<TAVIevent>(owner.events);
        std::set<Word> identifiers;
        for (uint32_t i = 0; i < owner.count; ++i) {
            // The received array is read at the stride of the record's version, so a version-9
            // copy is walked with its shorter event records.
            const Word* copy = WordsAt(received, i, Stride(VersionOf(*r), kTAVIEventWords, kTAVIEventWordsV9));
            EXPECT_EQ(Text(copy[0]), own[i].declaration);
            // A version-9 host gets a separate copy. The plug-in's own event then holds the
            // address of its copy, which later lookups follow. Newer hosts get the plug-in's array
            // itself.
            if (GetParam().recordVersion <= kTAVIRecordVersionOldest) {
                // Version-9 hosts fill the copy; the plug-in's record points at it.
                EXPECT_NE(received, own) << owner.registration;
                EXPECT_EQ(own[i].hostIdentifier, reinterpret_cast<Word>(copy)) << owner.registration << " " << i;
            } else {
                EXPECT_EQ(received, own) << owner.registration;
            }
            EXPECT_NE(copy[1], 0u) << "the host identified the event";
            identifiers.insert(copy[1]);
        }
        // A set of the identifiers with fewer entries than events means two events share an
        // identifier.
        EXPECT_EQ(identifiers.size(), owner.count) << "each event has its own identifier";
    }
}

// Each HostCase becomes one instantiation, named from its what text.
INSTANTIATE_TEST_SUITE_P(RegistrationHosts, RegistrationOnEveryHost, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return CaseName(info.param.what); });

// --- The version-9 layout.

struct LayoutCase {
    const char* what;
    double hostVersion;
};

// Checks the record layouts word by word on two version-9 hosts and two newer ones.
class RegistrationLayouts : public RegistrationTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        StartProbe(GetParam().hostVersion);
    }
    // True when the host announced the oldest record version, so the test expects copies and
    // shorter strides.
    bool version9() { return host().announcedVersion() <= kTAVIRecordVersionOldest; }
};

// The class registration is the plug-in's own record. Only its sub-record arrays are replaced by
// version-9 copies when needed.
TEST_P(RegistrationLayouts, TheClassIsThePlugInsOwnRecordWithItsSubRecordsInTheHostsStride) {
    auto* thing = Table<TAVIclassDefinition>("probe_Thing");
    const Registration* r = Find("class ProbeThingQVR");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->record, thing) << "the plug-in's own record is registered";

    const TAVIproperty* own = Table<TAVIproperty>("probe_ThingProperties");
    ASSERT_EQ(thing->propertyCount, 14u);
    // Fourteen properties at 40 bytes each on version 9 and 48 bytes otherwise, read at the stride
    // of the record's stamped version.
    size_t stride = Stride(thing->version, kTAVIPropertyWords, kTAVIPropertyWordsV9);
    EXPECT_EQ(stride * sizeof(Word), version9() ? 40u : 48u);
    // On version 9 the properties pointer must no longer be the plug-in's table; on newer hosts it
    // must still be.
    EXPECT_EQ(thing->properties == own, !version9()) << "version 9 gets copies";
    // Only the words that the version-9 layout keeps are compared, so the same loop holds for
    // copies and originals.
    for (uint32_t i = 0; i < thing->propertyCount; ++i) {
        const Word* received = WordsAt(thing->properties, i, stride);
        EXPECT_EQ(std::memcmp(received, &own[i], kTAVIPropertyWordsV9 * sizeof(Word)), 0)
            << "property " << own[i].name << " keeps its leading words";
    }

    // Words the version-9 layout drops or clears; the plug-in's words after
    // that layout are never written.
    EXPECT_EQ(thing->passedOn[0], 0x13u);
    // The passed-on words keep the plug-in's values on every host.
    EXPECT_EQ(thing->passedOn[2], 0x15u);
    // Version 9 clears the unused array and its count; newer hosts keep the null-free pointer and
    // a count of 1.
    EXPECT_EQ(thing->unusedArray == nullptr, version9());
    EXPECT_EQ(thing->unusedCount, version9() ? 0u : 1u);
    // These extra words lie past the version-9 record and are never written, so their values are
    // the same on every host.
    EXPECT_EQ(thing->extra[0], 0x25u);
    EXPECT_EQ(thing->extra[3], 0x28u);

    // Method declarations survive the shorter stride in their original order.
    EXPECT_THAT(Declarations(Methods(thing->methods, thing->methodCount, thing->version)),
                ElementsAreArray({"Reset()", "Add(amount as Integer) as Integer", "Detach",
                                  "Name(index as Integer) as String"}));
    ASSERT_EQ(thing->constantCount, 2u);
    // The second constant, read at the version's constant stride, still points at its declaration
    // text.
    const Word* constant = WordsAt(thing->constants, 1, Stride(thing->version, kTAVIConstantWords, kTAVIConstantWordsV9));
    EXPECT_EQ(Text(constant[0]), "kProbeGreeting = \"hello\"");
    EXPECT_EQ(Methods(thing->sharedMethods, thing->sharedMethodCount, thing->version)[0].declaration,
              "Make() as ProbeThingQVR");
}

// The control stays the plug-in's own record. Words that version 9 lacks are cleared, while the
// picture, size and passed-on words keep their values.
TEST_P(RegistrationLayouts, TheControlKeepsItsWordsAndDropsWhatVersion9Lacks) {
    auto* dial = Table<TAVIcontrol>("probe_Dial");
    const Registration* r = Find("control ProbeDialQVR");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->record, dial);
    EXPECT_EQ(dial->toolbarPicture, 128u);
    EXPECT_EQ(dial->defaultWidth, 64u);
    EXPECT_EQ(dial->defaultHeight, 32u);
    EXPECT_EQ(dial->behaviour, nullptr);
    EXPECT_EQ(dial->passedOn[0], 0x16u);
    EXPECT_EQ(dial->passedOn[1], 0x17u);
    // Words 18 to 20 are zeroed on version 9 and keep the plug-in's 0x18 and 0x20 on newer hosts.
    EXPECT_EQ(dial->unused18to20[0], version9() ? 0u : 0x18u);
    EXPECT_EQ(dial->unused18to20[2], version9() ? 0u : 0x20u);

    const auto* further = Table<Word[5]>("probe_DialFurther");
    // The five-word sub-records shrink to three words on version 9; only those first three words
    // are compared.
    size_t stride = version9() ? 3 : 5;
    ASSERT_EQ(dial->fiveWordRecordCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(WordsAt(dial->fiveWordRecords, i, stride), further[i], 3 * sizeof(Word)), 0) << i;

    // The shared members lie beyond the version-9 record: untouched, and not
    // read by that host.
    EXPECT_EQ(dial->sharedProperties, Table<TAVIproperty>("probe_DialSharedProperties"));
    // DialCount is missing from the listing only on version 9, because that host does not read the
    // shared members beyond its record.
    EXPECT_EQ(tavhost::Registry::Instance().Listing().find("DialCount") == std::string::npos, version9());
}

// The module keeps its record, while each array inside it is reread or copied at the version's
// stride.
TEST_P(RegistrationLayouts, TheModuleCutsEachOfItsArrays) {
    auto* tools = Table<TAVImoduleDefinition>("probe_Tools");
    EXPECT_EQ(Find("module ProbeToolsQVR")->record, tools);
    EXPECT_THAT(Declarations(Methods(tools->methods, tools->methodCount, tools->version)),
                ElementsAreArray({"Mix(a as Integer, b as Integer) as Integer", "Version as String"}));
    // The method forms array holds method records and is read with the same helper at the same
    // stride.
    EXPECT_THAT(Declarations(Methods(static_cast<const TAVImethodDefinition*>(tools->methodForms),
                                     tools->methodFormCount, tools->version)),
                ElementsAreArray({"Spin(times as Integer)", "SpinBack(times as Integer)"}));
    const auto* further = Table<Word[7]>("probe_ToolsFurther");
    // Seven-word records shrink to five words on version 9; the leading five words must match the
    // plug-in's table.
    size_t stride = version9() ? 5 : 7;
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(WordsAt(tools->sevenWordRecords, i, stride), further[i], 5 * sizeof(Word)), 0) << i;
    const Word* property = WordsAt(tools->properties, 0, Stride(tools->version, kTAVIPropertyWords, kTAVIPropertyWordsV9));
    // Word 1 of the first property record is its name.
    EXPECT_EQ(Text(property[1]), "Ready");
}

// The interface's two member records, four words each, must match the plug-in's table word for
// word, whether as a copy or as the same array.
TEST_P(RegistrationLayouts, TheInterfaceKeepsItsMembers) {
    auto* shape = Table<TAVIinterfaceDefinition>("probe_Shape");
    EXPECT_EQ(Find("interface ProbeShapeQVR")->record, shape);
    const void* own = Probe<void*>("probe_ShapeMembers");
    EXPECT_EQ(shape->records == own, !version9()) << "version 9 gets a copy";
    ASSERT_EQ(shape->recordCount, 2u);
    EXPECT_EQ(std::memcmp(shape->records, own, 2 * 4 * sizeof(Word)), 0);
}

// Only its address is used, as a handler value to store and read back; it is never called.
void ClickedStandIn() {}

// A version-9 host fills the identifier of the copy it was given; the
// plug-in's own record points at that copy, and the lookup must follow it.
TEST_P(RegistrationLayouts, AControlFindsItsEventHandlersThroughItsOwnEventRecords) {
    // The control instance is created by the host. Index 1 names Clicked and index 0 names
    // ValueChanged, as the expectations below show.
    TAVIcontrolInstance* dial = tavhost::NewControl("ProbeDialQVR", {0, 0, 32, 64});
    ASSERT_NE(dial, nullptr);
    auto handlerOf = Probe<TAVIfunction (*)(TAVIcontrolInstance*, int32_t)>("probe_EventHandler");
    auto clicked = reinterpret_cast<TAVIfunction>(&ClickedStandIn);
    EXPECT_EQ(handlerOf(dial, 1), nullptr) << "no handler yet";
    // The handler is set through the host by event name, then read back through the plug-in by
    // index. This only works if the plug-in follows its own event record to the host's identifier.
    EXPECT_TRUE(tavhost::SetEventHandler(dial, "Clicked", clicked));
    EXPECT_EQ(handlerOf(dial, 1), clicked);
    EXPECT_EQ(handlerOf(dial, 0), nullptr) << "ValueChanged has none";
    // The instance is handed back to the host once the lookups are done.
    host().Release(dial);
}

// Two version-9 hosts, one with a host version and one without, are set against the first stamped
// version 10 and version 13.
INSTANTIATE_TEST_SUITE_P(RegistrationHosts, RegistrationLayouts,
                         ::testing::Values(LayoutCase{"version 9 without a host version", 0.0},
                                           LayoutCase{"version 9 of 2010.029", 2010.029},
                                           LayoutCase{"version 10 is stamped", 2012.0},
                                           LayoutCase{"version 13 is stamped", 2017.0}),
                         [](const auto& info) { return CaseName(info.param.what); });

// --- Module forms of class extensions.

struct ModuleHostCase {
    const char* what;
    double hostVersion;
};

// Runs only on hosts that use module forms, and checks how extension methods become module
// members.
class RegistrationModuleForms : public RegistrationTest, public ::testing::WithParamInterface<ModuleHostCase> {
protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        StartProbe(GetParam().hostVersion);
    }
};

// Each of the three Application methods has both getter and setter, so it gives two members: the
// setter form first, then the getter.
TEST_P(RegistrationModuleForms, GetterAndSetterGiveTwoMembersSetterFirst) {
    const TAVImoduleDefinition* module = Module("ApplicationProbeExtensionQVR");
    ASSERT_NE(module, nullptr);
    const TAVImethodDefinition* own = Table<TAVImethodDefinition>("probe_ApplicationMethods");
    std::vector<MemberView> members = Methods(module->methods, module->methodCount, module->version);
    ASSERT_EQ(members.size(), 6u) << "twice the three methods";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(members[2 * i].function, own[i].setter) << own[i].declaration;
        EXPECT_EQ(members[2 * i + 1].function, own[i].function) << own[i].declaration;
    }
    // Every member has its setter word cleared and flags 0x14, which is host flag 0x4 with
    // kMovedIntoModule.
    for (const MemberView& m : members) {
        EXPECT_EQ(m.setter, nullptr) << m.declaration;
        EXPECT_EQ(m.flags, 0x14u) << m.declaration;
    }
    EXPECT_THAT(Declarations(members),
                ElementsAreArray({"FrontmostQVR(extends ref as Application, assigns value as Boolean)",
                                  "FrontmostQVR(extends ref as Application) as Boolean",
                                  "TitleQVR(extends ref as Application, Index as integer, assigns value as string)",
                                  "TitleQVR(extends ref as Application, Index as integer) as string",
                                  "BadgeCountQVR(extends ref as Application, assigns value as Integer)",
                                  "BadgeCountQVR(extends ref as Application) as Integer"}));
}

// Getter-only and plain methods give one member. The lone setter at index 2 gives its setter form.
// ByteAtQVR has both, so it gives setter then getter at members 3 and 4.
TEST_P(RegistrationModuleForms, PlainMethodsAndLoneSettersGiveOneMemberEach) {
    const TAVImoduleDefinition* module = Module("MemoryBlockProbeExtensionQVR");
    ASSERT_NE(module, nullptr);
    const TAVImethodDefinition* own = Table<TAVImethodDefinition>("probe_MemoryBlockMethods");
    std::vector<MemberView> members = Methods(module->methods, module->methodCount, module->version);
    EXPECT_THAT(Declarations(members),
                ElementsAreArray({"ChecksumQVR(extends ref as MemoryBlock) as Integer",
                                  "FillQVR(extends ref as MemoryBlock, value as Integer)",
                                  "OwnerQVR(extends ref as MemoryBlock, assigns value as String)",
                                  "ByteAtQVR(extends ref as MemoryBlock, offset as Integer, assigns value as Integer)",
                                  "ByteAtQVR(extends ref as MemoryBlock, offset as Integer) as Integer",
                                  "ReverseQVR(extends ref as MemoryBlock)"}));
    ASSERT_EQ(members.size(), 6u);
    EXPECT_EQ(members[2].function, own[2].setter) << "a lone setter";
    EXPECT_EQ(members[3].function, own[3].setter);
    EXPECT_EQ(members[4].function, own[3].function);
}

// The Graphics extension holds only properties. With module forms it yields no registration, and
// its property is missing from the listing.
TEST_P(RegistrationModuleForms, AnExtensionOfPropertiesAloneRegistersNothing) {
    for (const Registration& r : tavhost::Registry::Instance().registrations()) EXPECT_THAT(Describe(r), Not(HasSubstr("Graphics")));
    EXPECT_THAT(tavhost::Registry::Instance().Listing(), Not(HasSubstr("PenTintQVR")));
}

// The member is found by its full rewritten declaration. Its function is the setter pointer from
// the plug-in's first Application method.
TEST_P(RegistrationModuleForms, ModuleMembersAreCallableByTheirRewrittenDeclarations) {
    const tavhost::CallableMethod* setter =
        tavhost::Registry::Instance().FindMethod("FrontmostQVR(extends ref as Application, assigns value as Boolean)", 0);
    ASSERT_NE(setter, nullptr);
    EXPECT_EQ(setter->module, "ApplicationProbeExtensionQVR");
    EXPECT_EQ(setter->function, Table<TAVImethodDefinition>("probe_ApplicationMethods")[0].setter);
}

// Records are listed at a two-space indent and their members at four. The synthesized module
// carries the announced version, and no extension record appears.
TEST_P(RegistrationModuleForms, TheListingShowsTheSynthesizedModules) {
    std::string listing = tavhost::Registry::Instance().Listing();
    EXPECT_THAT(listing, HasSubstr("  module ApplicationProbeExtensionQVR  [version " +
                                   std::to_string(host().announcedVersion()) + "]\n"));
    EXPECT_THAT(listing, HasSubstr("    method FrontmostQVR(extends ref as Application, assigns value as Boolean)  "
                                   "[flags 0x14]\n"));
    EXPECT_THAT(listing, HasSubstr("  module ProbeGlobalsQVR"));
    EXPECT_THAT(listing, HasSubstr("    method ProbeAnswerQVR() as Integer  [flags 0x14]\n"));
    EXPECT_THAT(listing, Not(HasSubstr("  extension ")));
}

// One instantiation each for the module-form hosts from 2013.0 to 2999.0.
INSTANTIATE_TEST_SUITE_P(RegistrationHosts, RegistrationModuleForms,
                         ::testing::Values(ModuleHostCase{"2013.0", 2013.0}, ModuleHostCase{"2013.04", 2013.04},
                                           ModuleHostCase{"2017.0", 2017.0}, ModuleHostCase{"2999.0", 2999.0}),
                         [](const auto& info) { return CaseName(info.param.what); });

// The probe is started once on each direct-form host. Extensions keep their original declarations,
// marked as setters where they have one, and no rewritten "QVR(extends" text appears.
TEST_F(RegistrationTest, DirectFormsListExtensionsWithTheirOwnDeclarations) {
    for (double version : {2012.5, 3000.0}) {
        StartProbe(version);
        std::string listing = tavhost::Registry::Instance().Listing();
        EXPECT_THAT(listing, HasSubstr("  extension Application  [version"));
        EXPECT_THAT(listing, HasSubstr("    method FrontmostQVR as Boolean  [flags 0x4, setter]\n"));
        EXPECT_THAT(listing, HasSubstr("  extension Graphics"));
        EXPECT_THAT(listing, HasSubstr("    property PenTintQVR as Color"));
        EXPECT_THAT(listing, HasSubstr("  method ProbeAnswerQVR() as Integer  [flags 0x4]\n"));
        EXPECT_THAT(listing, Not(HasSubstr("QVR(extends")));
    }
}

// On version 9 the listing shows each direct property's offset in instance data, and read-only
// where it applies. Weight has no offset, so it has no such field.
TEST_F(RegistrationTest, Version9ListingReadsDirectPropertiesAtTheirOffsets) {
    StartProbe(0.0);
    std::string listing = tavhost::Registry::Instance().Listing();
    EXPECT_THAT(listing, HasSubstr("plugin tavprobe (record version 9)\n"));
    EXPECT_THAT(listing, HasSubstr("  class ProbeThingQVR  [version 9, data 48 bytes, flags 0x0]\n"));
    EXPECT_THAT(listing, HasSubstr("    property Count as Integer  [flags 0x0, instance data +4]\n"));
    EXPECT_THAT(listing, HasSubstr("    property Total as Integer  [flags 0x0, instance data +0, read-only]\n"));
    EXPECT_THAT(listing, HasSubstr("    property Weight as Single  [flags 0x0]\n"));
    EXPECT_THAT(listing, HasSubstr("  control ProbeDialQVR  [version 9, data 32 bytes"));
    EXPECT_THAT(listing, HasSubstr("  interface ProbeShapeQVR  [version 9, 2 members]\n"));
}

// --- Declaration rewrites.

struct RewriteCase {
    // Readable case name used as the parameter name.
    const char* what;
    const char* declaration;
    const char* className;
    // Expected result of the extending rewrite, or "(null)" when it returns nothing.
    const char* extended;  // AddClassParameter
    const char* assigned;  // AddClassParameterAssign, "(null)" for none
};

// Starts the probe at its default host version; the rewrites do not depend on it.
class RegistrationRewrites : public RegistrationTest, public ::testing::WithParamInterface<RewriteCase> {
protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        StartProbe();
    }
};

// Both rewrites run on the same input and are checked independently.
TEST_P(RegistrationRewrites, AddTheExtendedObjectAndTheAssignedValue) {
    const RewriteCase& c = GetParam();
    EXPECT_EQ(Rewrite("probe_AddClassParameter", c.declaration, c.className), c.extended);
    EXPECT_EQ(Rewrite("probe_AddClassParameterAssign", c.declaration, c.className), c.assigned);
}

// The extended object goes at the first space or opening parenthesis, and an empty list takes no
// comma. The setter form moves the return type into "assigns value as <type>" before the closing
// parenthesis. "Mix (a ...)" has its space first, so the name ends there and the rest is kept as
// trailing text. A null declaration or class gives null.
INSTANTIATE_TEST_SUITE_P(
    RegistrationExamples, RegistrationRewrites,
    ::testing::Values(
        RewriteCase{"parameters follow the extended object", "BundleLocalizedStringQVR(key as string) as string",
                    "Application", "BundleLocalizedStringQVR(extends ref as Application, key as string) as string",
                    "BundleLocalizedStringQVR(extends ref as Application, key as string, assigns value as string)"},
        RewriteCase{"a property-like method gets a parameter list", "FrontmostQVR as Boolean", "Application",
                    "FrontmostQVR(extends ref as Application) as Boolean",
                    "FrontmostQVR(extends ref as Application, assigns value as Boolean)"},
        RewriteCase{"a bare name", "Update", "Application", "Update(extends ref as Application)",
                    "Update(extends ref as Application, assigns value)"},
        RewriteCase{"the value is assigned after the index", "Value(Index as integer) as string", "EnvironmentQVR",
                    "Value(extends ref as EnvironmentQVR, Index as integer) as string",
                    "Value(extends ref as EnvironmentQVR, Index as integer, assigns value as string)"},
        RewriteCase{"a declaration starting with a parenthesis", "(key as string) as string", "Application",
                    "(extends ref as Application, key as string) as string",
                    "(extends ref as Application, key as string, assigns value as string)"},
        RewriteCase{"a declaration starting with a space keeps it", " as Boolean", "Application",
                    "(extends ref as Application) as Boolean",
                    "(extends ref as Application, assigns value as Boolean)"},
        RewriteCase{"an empty declaration", "", "Application", "(extends ref as Application)",
                    "(extends ref as Application, assigns value)"},
        RewriteCase{"empty parentheses take no comma", "Ticks() as Integer", "Application",
                    "Ticks(extends ref as Application) as Integer",
                    "Ticks(extends ref as Application, assigns value as Integer)"},
        RewriteCase{"the first of space and parenthesis decides", "Mix (a as Integer)", "Application",
                    "Mix(extends ref as Application) (a as Integer)",
                    "Mix(extends ref as Application, assigns value (a as Integer))"},
        RewriteCase{"no declaration gives nothing", nullptr, "Application", "(null)", "(null)"},
        RewriteCase{"no class gives nothing", "Update", nullptr, "(null)", "(null)"}),
    [](const auto& info) { return CaseName(info.param.what); });

// The 1204-character name pushes the extended form past the limit, so only its first 999
// characters come back. The 980-character type cuts the setter form the same way.
TEST_F(RegistrationTest, RewritesAreCutAt999Characters) {
    StartProbe();
    std::string name = "Long" + std::string(1200, 'x');
    std::string full = name + "(extends ref as Application) as Integer";
    std::string extended = Rewrite("probe_AddClassParameter", (name + " as Integer").c_str(), "Application");
    EXPECT_EQ(extended.size(), 999u);
    EXPECT_EQ(extended, full.substr(0, 999));

    std::string type(980, 'T');
    std::string assigned =
        Rewrite("probe_AddClassParameterAssign", ("Value(Index as integer) as " + type).c_str(), "EnvironmentQVR");
    std::string expected = "Value(extends ref as EnvironmentQVR, Index as integer, assigns value as " + type;
    EXPECT_EQ(assigned, expected.substr(0, 999));
}

TEST_F(RegistrationTest, ASetterCutBeforeAnySpaceOrParenthesisHasNoForm) {
    StartProbe();
    // The 995-character name has no space or parenthesis, and there the assign rewrite gives null
    // instead of a cut text.
    EXPECT_EQ(Rewrite("probe_AddClassParameterAssign", std::string(995, 'N').c_str(), "Application"), "(null)");
}

// --- Building modules, and what stops them.

class RegistrationModuleBuilding : public RegistrationTest {
protected:
    // Starts on a module-form host and records how many registrations the entry made, so Added
    // holds only what each test registers itself.
    void SetUp() override {
        RegistrationTest::SetUp();
        StartProbe(2017.0);
        before_ = tavhost::Registry::Instance().registrations().size();
    }

    // Registers one extension method on the named class. The two flags choose whether it has a
    // getter, a setter or both. The return is 1 on success and 0 otherwise.
    int32_t RegisterExtension(const std::string& className, const std::string& declaration, bool function,
                              bool setter) {
        return Probe<int32_t (*)(const char*, const char*, int, int)>("probe_RegisterExtension")(
            className.c_str(), declaration.c_str(), function, setter);
    }

    // Registers count global methods under the part name as one synthesized module.
    int32_t RegisterGlobals(const std::string& partName, uint32_t count) {
        return Probe<int32_t (*)(const char*, uint32_t)>("probe_RegisterGlobals")(partName.c_str(), count);
    }

    // Copies the registrations made since SetUp, in order.
    std::vector<Registration> Added() {
        return {tavhost::Registry::Instance().registrations().begin() + static_cast<ptrdiff_t>(before_), tavhost::Registry::Instance().registrations().end()};
    }

    size_t before_ = 0;
};

// A 90-character class name plus "ProbeExtensionQVR" is 107 characters, cut to 99. A 95-character
// part name plus "GlobalsQVR" is 105, also cut to 99. The host accepts both without errors.
TEST_F(RegistrationModuleBuilding, ModuleNamesAreCutAt99Characters) {
    std::string className(90, 'C');
    EXPECT_EQ(RegisterExtension(className, "FrontmostQVR as Boolean", true, false), 1);
    EXPECT_EQ(RegisterGlobals(std::string(95, 'P'), 1), 1);
    std::vector<Registration> added = Added();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(Describe(added[0]), "module " + (className + "ProbeExtensionQVR").substr(0, 99));
    EXPECT_EQ(Describe(added[1]), "module " + (std::string(95, 'P') + "GlobalsQVR").substr(0, 99));
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
}

// A rewrite that gives null drops the whole extension and returns 0. A later valid
// getter-and-setter method still gives a module of two members.
TEST_F(RegistrationModuleBuilding, AFailedRewriteRegistersNothingOfTheExtensionAndRegistrationGoesOn) {
    EXPECT_EQ(RegisterExtension("Application", std::string(995, 'N'), true, true), 0);
    EXPECT_THAT(Added(), IsEmpty());
    EXPECT_EQ(RegisterExtension("Application", "FrontmostQVR as Boolean", true, true), 1);
    ASSERT_EQ(Added().size(), 1u);
    const auto* module = static_cast<const TAVImoduleDefinition*>(Added()[0].record);
    EXPECT_EQ(module->methodCount, 2u);
}

// "Update" has no return type, so its setter form has no type. The plug-in still registers the
// module, but the host marks it not accepted, the call returns 0, and the error quotes that
// declaration.
TEST_F(RegistrationModuleBuilding, TheHostRefusesASetterFormWithoutAType) {
    EXPECT_EQ(RegisterExtension("Application", "Update", false, true), 0);
    ASSERT_EQ(Added().size(), 1u);
    EXPECT_FALSE(Added()[0].accepted);
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(),
                ElementsAreArray({HasSubstr("\"Update(extends ref as Application, assigns value)\"")}));
}

TEST_F(RegistrationModuleBuilding, GlobalsThatCannotBeAllocatedRegisterNothingAndRegistrationGoesOn) {
    // A count this large cannot be allocated. The call returns 0 with nothing registered, and a
    // later small call still builds ProbeGlobalsQVR.
    EXPECT_EQ(RegisterGlobals("Probe", 0x20000000u), 0);
    EXPECT_THAT(Added(), IsEmpty());
    EXPECT_EQ(RegisterGlobals("Probe", 2), 1);
    ASSERT_EQ(Added().size(), 1u);
    EXPECT_EQ(Describe(Added()[0]), "module ProbeGlobalsQVR");
}

TEST_F(RegistrationModuleBuilding, NoGlobalsGiveNoModule) {
    // Zero global methods return 0 and build no empty module.
    EXPECT_EQ(RegisterGlobals("Probe", 0), 0);
    EXPECT_THAT(Added(), IsEmpty());
}

// Reads the synthesized module as raw words; everything after word 3 must be zero.
TEST_F(RegistrationModuleBuilding, TheSynthesizedModuleIsZeroBeyondItsFourthWord) {
    const TAVImoduleDefinition* module = Module("ProbeGlobalsQVR");
    ASSERT_NE(module, nullptr);
    const Word* words = reinterpret_cast<const Word*>(module);
    for (size_t i = 4; i < kSynthesizedModuleWords; ++i) EXPECT_EQ(words[i], 0u) << "word " << i;
}

TEST_F(RegistrationModuleBuilding, DatabaseEnginesPassUnchangedAndCursorsAreNotRegistered) {
    // The engine record is static so that its address stays valid in the registry after the test.
    static Word engine[4] = {1, 2, 3, 4};
    EXPECT_EQ(Probe<int32_t (*)(void*)>("probe_RegisterDBEngine")(engine), 1);
    // A cursor registration returns 0 and adds nothing, so the single added registration is the
    // engine.
    EXPECT_EQ(Probe<int32_t (*)(void*)>("probe_RegisterDBCursor")(engine), 0);
    ASSERT_EQ(Added().size(), 1u);
    EXPECT_EQ(Added()[0].kind, RecordKind::DBEngine);
    EXPECT_EQ(Added()[0].record, engine);
    // Word 0 keeps its 1, so no version was written into the engine record.
    EXPECT_EQ(engine[0], 1u) << "not stamped";
}

// --- Instance data sizes.

struct SizeCase {
    const char* what;
    uint32_t declared;
    uint32_t registered;
};

// Each SizeCase is run on a version-9 host and on 2017.0.
class RegistrationDataSizes : public RegistrationTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RegistrationDataSizes, RoundUpToAMultipleOfSixteenBeforeRegistration) {
    const SizeCase& c = GetParam();
    // The probe is restarted for each host version. The last registration is then the class, or
    // the control, just registered.
    for (double version : {0.0, 2017.0}) {
        StartProbe(version);
        ASSERT_EQ(Probe<int32_t (*)(uint32_t)>("probe_RegisterClassOfSize")(c.declared), 1);
        EXPECT_EQ(static_cast<const TAVIclassDefinition*>(tavhost::Registry::Instance().registrations().back().record)->dataSize, c.registered)
            << "class on " << version;
        ASSERT_EQ(Probe<int32_t (*)(uint32_t)>("probe_RegisterControlOfSize")(c.declared), 1);
        EXPECT_EQ(static_cast<const TAVIcontrol*>(tavhost::Registry::Instance().registrations().back().record)->dataSize, c.registered)
            << "control on " << version;
    }
}

// Sizes that are already multiples of sixteen stay; the rest round up, as in 40 to 48 and 84 to
// 96.
INSTANTIATE_TEST_SUITE_P(RegistrationSizes, RegistrationDataSizes,
                         ::testing::Values(SizeCase{"0 stays 0", 0, 0}, SizeCase{"1 becomes 16", 1, 16},
                                           SizeCase{"8 becomes 16", 8, 16}, SizeCase{"16 stays 16", 16, 16},
                                           SizeCase{"32 stays 32", 32, 32}, SizeCase{"40 becomes 48", 40, 48},
                                           SizeCase{"84 becomes 96", 84, 96}),
                         [](const auto& info) { return CaseName(info.param.what); });

// 0xFFFFFFF0 is already a multiple of sixteen and stays. Rounding 0xFFFFFFF8 up would wrap past 32
// bits to 0, so the value comes back unchanged instead.
TEST_F(RegistrationTest, ASizeAtTheTopIsNotWrappedToZero) {
    StartProbe();
    auto aligned = Probe<uint32_t (*)(uint32_t)>("probe_AlignedDataSize");
    EXPECT_EQ(aligned(0xFFFFFFF0u), 0xFFFFFFF0u);
    EXPECT_EQ(aligned(0xFFFFFFF8u), 0xFFFFFFF8u);
}

// --- Console flags on every kind of record.

struct ConsoleCase {
    const char* what;
    // Host version the probe reports for this case.
    double hostVersion;
    // True to remove the console bits and host flags instead of mapping them.
    bool remove;
    // Flags word written into every declaration before the change.
    uint32_t flags;
    // Value each declaration's flags must hold after the change.
    uint32_t expected;
};

class RegistrationConsoleFlags : public RegistrationTest, public ::testing::WithParamInterface<ConsoleCase> {};

// For each kind, the probe applies one flags value to every declaration of a sample record and
// returns the resulting words. In each pattern, 'v' marks a changed declaration and '-' a word
// left at the input.
TEST_P(RegistrationConsoleFlags, ChangeEveryDeclarationsFlagsAndNothingElse) {
    const ConsoleCase& c = GetParam();
    StartProbe(c.hostVersion);
    auto change = Probe<int (*)(const char*, int, uint32_t, uint32_t*)>("probe_ConsoleFlags");
    // A control's own word 3 is not one of its declarations' flags.
    const std::pair<const char*, const char*> kinds[] = {
        {"class", "vvvvv"}, {"module", "vv"}, {"control", "-vvvv"}, {"methods", "vv"}};
    for (const auto& [kind, pattern] : kinds) {
        // Zeroed so that a count smaller than the pattern cannot leave garbage, and at most eight
        // words are filled.
        uint32_t words[8] = {};
        int count = change(kind, c.remove, c.flags, words);
        ASSERT_EQ(static_cast<size_t>(count), std::strlen(pattern)) << kind;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(words[i], pattern[i] == 'v' ? c.expected : c.flags) << kind << " word " << i;
    }
}

// 0x40021 maps 0x40000 to 0x4 and keeps 0x21, giving 0x25. Before 2010.029 the bits are only
// cleared: 0xC0001 gives 0x1. Removing 0xC000F clears both console bits and host flags 0x4 and
// 0x8, leaving 0x3.
INSTANTIATE_TEST_SUITE_P(
    RegistrationFlags, RegistrationConsoleFlags,
    ::testing::Values(ConsoleCase{"0x40000 becomes 4 from 2010_029", 2010.029, false, 0x40000, 0x4},
                      ConsoleCase{"0x80000 becomes 8", 2017.0, false, 0x80000, 0x8},
                      ConsoleCase{"both bits give both flags", 2013.0, false, 0xC0000, 0xC},
                      ConsoleCase{"other bits are kept", 2017.0, false, 0x40021, 0x25},
                      ConsoleCase{"before 2010_029 the bits are only cleared", 2010.0, false, 0xC0001, 0x1},
                      ConsoleCase{"a host without a version only clears them", 0.0, false, 0x40000, 0x0},
                      ConsoleCase{"existing host flags stay on an old host", 0.0, false, 0x4, 0x4},
                      ConsoleCase{"removing clears bits and host flags", 2017.0, true, 0xC000F, 0x3},
                      ConsoleCase{"removing works on every host", 0.0, true, 0x4000C, 0x0}),
    [](const auto& info) { return CaseName(info.param.what); });

// --- The host's side: records it would misread are refused.

struct MisreadCase {
    const char* what;
    int32_t announced;
    int32_t stamped;
    const char* error;
};

// Uses the bare host fixture instead of the probe, so the only registration is the one record this
// test hands over.
class RegistrationMisreadRecords : public tavtest::HostTest, public ::testing::WithParamInterface<MisreadCase> {};

// A zeroed class record, stamped with the case's version, is registered inside one plug-in
// session. An announcement is sent only when the case has one.
TEST_P(RegistrationMisreadRecords, AreRefused) {
    const MisreadCase& c = GetParam();
    TAVIclassDefinition record{};
    record.version = c.stamped;
    record.name = "LooseQVR";
    host().BeginPlugin("loose");
    if (c.announced) host().AnnounceVersion(c.announced);
    // The registration entry is resolved from the host the same way a plug-in would find it.
    auto registerClass = reinterpret_cast<TAVIRegisterClass_fn>(tavhost::Host::Resolve("PluginRegisterClass"));
    int32_t result = registerClass(&record);
    host().EndPlugin();
    // A refused record returns 0 with exactly one matching error. An accepted one returns 1 with
    // no errors.
    if (c.error) {
        EXPECT_EQ(result, 0);
        EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), ElementsAreArray({HasSubstr(c.error)}));
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    }
}

// Unknown versions 0 and 14 are refused, and so is any mismatch with the announcement. Without an
// announcement, a record stamped 13 is still accepted.
INSTANTIATE_TEST_SUITE_P(
    RegistrationVersions, RegistrationMisreadRecords,
    ::testing::Values(MisreadCase{"an unstamped record", 13, 0, "record version 0 is unknown"},
                      MisreadCase{"a version after 13", 13, 14, "record version 14 is unknown"},
                      MisreadCase{"another version than announced", 9, 13, "differs from the announced 9"},
                      MisreadCase{"the announced version", 10, 10, nullptr},
                      MisreadCase{"a record handed over without an announcement", 0, 13, nullptr}),
    [](const auto& info) { return CaseName(info.param.what); });

}  // namespace
