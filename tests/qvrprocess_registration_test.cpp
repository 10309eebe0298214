// What qvrprocess registers, in order, on hosts that take its records
// directly, in the oldest layout, and as modules: the two classes with every
// member, the extension of "Application" and the two global methods.
#include <optional>
#include <string>
#include <vector>

#include "plugin_members.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Declarations the EnvironmentQVR record must list, compared in order and spelled exactly by
// ElementsAreArray; entry 4, Value, is the one member that EnvironmentClassMembers expects to
// carry a setter.
const std::vector<std::string> kEnvironmentMethods = {
    "Lines as string()",
    "Names as string()",
    "Update",
    "Name(Index as integer) as string",
    "Value(Index as integer) as string",
    "Get(name as string) as string",
    "Add(name as string,value as string) as boolean",
};

// Each entry is rebuilt as the property's name, " as ", then its type, so the type's case must
// match the record; Lasterror has to stay last because ProcessClassMembers reads the final
// property as Lasterror.
const std::vector<std::string> kProcessProperties = {
    "Name as String",        "Visible as Boolean",   "FrontProcess as Boolean", "CurrentProcess as Boolean",
    "MacType as String",     "MacCreator as String", "MemorySize as Integer",   "MemoryFree as Integer",
    "LaunchProcess as ProcessQVR", "CPUTime as Integer", "Path as Folderitem",  "ProcessID as integer",
    "Flags as integer",      "Lasterror as integer",
};

// Priority must remain the last entry, since ProcessClassMembers checks that the last method
// record has a setter; the two KillProcess forms differ only in their parameters and both must
// appear in this order.
const std::vector<std::string> kProcessMethods = {
    "TransformProcessType(mode as Integer) as integer",
    "TransformToForegroundApplication as integer",
    "MacProcessSerial as Memoryblock",
    "WinProcessImagePath as string",
    "WinFullProcessImagePath as string",
    "WinModulePath as string",
    "GetCurrentProcess",
    "GetFrontProcess",
    "SameAs(other as ProcessQVR) as boolean",
    "Bundle as folderitem",
    "Update",
    "GetNextProcess as boolean",
    "KillProcess as integer",
    "KillProcess(timeoutms as integer) as integer",
    "QuitProcess as integer",
    "GetFirstProcess",
    "SetServiceMode(ismode as boolean) as boolean",
    "GetProcess(serial as memoryblock)",
    "ProcessInformationCFDictionary as object",
    "SetFrontProcessWithOptions(options as integer)",
    "BundleID as string",
    "Priority as integer",
};

// Constants are compared as their whole declaration, value included, so changing a number here or
// in the record fails the test.
const std::vector<std::string> kProcessConstants = {
    "kProcessTransformToForegroundApplication = 1",
    "kProcessTransformToBackgroundApplication = 2",
    "kProcessTransformToUIElementApplication = 4",
};

// Entry 2, Priority(ProcessID), is the shared method expected to be assignable; moving it means
// changing the index checked at the end of ProcessClassMembers.
const std::vector<std::string> kProcessSharedMethods = {
    "KillProcess(ProcessID as integer, timeout as integer) as integer",
    "CurrentProcessID as integer",
    "Priority(ProcessID as integer) as integer",
    "WinSetPriorityClass(ProcessID as integer, PriorityClass as integer) as integer",
    "WinGetPriorityClass(ProcessID as integer) as integer",
};

// Class-record form of the Application extension, used as the expected list on direct-record
// hosts; it is also looked up by MemberFunction on every host, so each entry must resolve on the
// application object whether or not modules were registered.
const std::vector<std::string> kApplicationMethods = {
    "ArgumentsQVR as String()",
    "ApplicationFileQVR as folderitem",
    "FrontmostQVR as Boolean",
    "ApplicationCreatorCodeQVR as string",
    "ApplicationNameQVR as string",
    "BundleFolderQVR as folderitem",
    "BundleLocalizedStringQVR(key as string) as string",
    "BundleLocalizedStringQVR(key as string,fromtable as string) as string",
    "BundleResourceFolderItemLocalizedQVR(ResourceName as string, ResourceType as string, SubDirectory as string) as "
    "folderitem",
    "BundleResourceFolderQVR as folderitem",
    "RegisterHelpBookQVR as integer",
    "LookupHelpBookAnchorQVR(bookname as string, anchor as string) as integer",
    "GotoHelpBookPageQVR(bookname as string, path as string, anchor as string) as integer",
    "GotoMainHelpBookTOCQVR(developer as boolean) as integer",
    "SearchHelpBookQVR(bookname as string, query as string) as integer",
    "IsBundleQVR as boolean",
    "LaunchTimeQVR as double",
    "ProcessTimeQVR as double",
    "HideMeQVR as boolean",
    "HideOthersQVR as boolean",
};

// The module form: each member takes the application first, and the
// property-like FrontmostQVR is two members, its setter first.
const std::vector<std::string> kApplicationModuleMethods = {
    "ArgumentsQVR(extends ref as Application) as String()",
    "ApplicationFileQVR(extends ref as Application) as folderitem",
    "FrontmostQVR(extends ref as Application, assigns value as Boolean)",
    "FrontmostQVR(extends ref as Application) as Boolean",
    "ApplicationCreatorCodeQVR(extends ref as Application) as string",
    "ApplicationNameQVR(extends ref as Application) as string",
    "BundleFolderQVR(extends ref as Application) as folderitem",
    "BundleLocalizedStringQVR(extends ref as Application, key as string) as string",
    "BundleLocalizedStringQVR(extends ref as Application, key as string,fromtable as string) as string",
    "BundleResourceFolderItemLocalizedQVR(extends ref as Application, ResourceName as string, ResourceType as "
    "string, SubDirectory as string) as folderitem",
    "BundleResourceFolderQVR(extends ref as Application) as folderitem",
    "RegisterHelpBookQVR(extends ref as Application) as integer",
    "LookupHelpBookAnchorQVR(extends ref as Application, bookname as string, anchor as string) as integer",
    "GotoHelpBookPageQVR(extends ref as Application, bookname as string, path as string, anchor as string) as "
    "integer",
    "GotoMainHelpBookTOCQVR(extends ref as Application, developer as boolean) as integer",
    "SearchHelpBookQVR(extends ref as Application, bookname as string, query as string) as integer",
    "IsBundleQVR(extends ref as Application) as boolean",
    "LaunchTimeQVR(extends ref as Application) as double",
    "ProcessTimeQVR(extends ref as Application) as double",
    "HideMeQVR(extends ref as Application) as boolean",
    "HideOthersQVR(extends ref as Application) as boolean",
};

// Expected both as the methods of the ProcessGlobalsQVR module and, on direct-record hosts, as the
// only two standalone method registrations in order.
const std::vector<std::string> kGlobalMethods = {"CountProcessesQVR as integer", "SetThreadNameQVR(name as string)"};

// One host setup: what names the case and its test, version is handed to the host config with
// nullopt meaning the host reports none, modules picks which expected records apply, and
// recordVersion is what every registration must announce.
struct HostCase {
    const char* what;
    std::optional<double> version;
    bool modules;
    int32_t recordVersion;
};

// A failing case names what it shows rather than its bytes.
void PrintTo(const HostCase& c, std::ostream* out) { *out << c.what; }

// Modules are expected only for 2013 and 2999; 3000 goes back to direct records but keeps record
// version 13, so modules and record version are checked independently.
const HostCase kHosts[] = {
    {"a host that does not tell its version takes the oldest records", std::nullopt, false, 9},
    {"2012r5 takes records directly", 2012.5, false, 10},
    {"2013 takes modules", 2013.0, true, 11},
    {"2999 takes modules", 2999.0, true, 13},
    {"3000 takes records directly again", 3000.0, false, 13},
};

// Each parameterised test starts qvrprocess afresh under one HostCase and then inspects what the
// host's registry recorded.
class ProcessRegistration : public tavtest::PluginMembersTest, public ::testing::WithParamInterface<HostCase> {
protected:
    // The base SetUp runs before StartPlugin, and the config must be filled before starting,
    // because the plugin registers under the host version it is given.
    void SetUp() override {
        PluginMembersTest::SetUp();
        tavhost::HostConfig config;
        config.version = GetParam().version;
        StartPlugin("qvrprocess", config);
    }

    // Returns the first registration that is not a method record and whose name matches; method
    // records are skipped because they are identified by declaration instead.
    template <class Record>
    static const Record& RecordNamed(const char* name) {
        for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
            const auto* record = static_cast<const Record*>(r.record);
            if (r.kind != tavhost::RecordKind::Method && std::string(record->name) == name) return *record;
        }
        // A missing record ends the test with this message naming the record, rather than
        // returning nothing.
        throw std::runtime_error(std::string(name) + " is not registered");
    }

    // Declarations and flags of an array of method records.
    static void Methods(const TAVImethodDefinition* methods, uint32_t count, int32_t version,
                        std::vector<std::string>& declarations, std::vector<uint32_t>& flags) {
        // Every entry goes through tavhost::MethodAt with the record's own version instead of
        // plain indexing, so entries are read in the layout that version announces.
        for (uint32_t i = 0; i < count; ++i) {
            declarations.push_back(tavhost::MethodAt(methods, i, version).declaration);
            flags.push_back(tavhost::MethodAt(methods, i, version).flags);
        }
    }
};

// Label for a registration: the declaration for a method record, the name for a module, and for
// every other kind the name read from a class definition.
std::string Name(const tavhost::Registration& r) {
    if (r.kind == tavhost::RecordKind::Method) return static_cast<const TAVImethodDefinition*>(r.record)->declaration;
    if (r.kind == tavhost::RecordKind::Module) return static_cast<const TAVImoduleDefinition*>(r.record)->name;
    return static_cast<const TAVIclassDefinition*>(r.record)->name;
}

// Every registration must be accepted and announce the case's record version, with no registration
// errors; module hosts get four records, the others five, where the extension and the two globals
// are separate registrations.
TEST_P(ProcessRegistration, ClassesThenTheApplicationExtensionThenTwoGlobalMethods) {
    std::vector<std::string> records;
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        EXPECT_TRUE(r.accepted) << Name(r);
        EXPECT_EQ(r.announcedVersion, GetParam().recordVersion);
        // Builds labels such as "class ProcessQVR" or "method CountProcessesQVR as integer" to
        // compare against the expected order.
        records.push_back(tavhost::RecordKindName(r.kind) + (" " + Name(r)));
    }
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), ::testing::IsEmpty());
    if (GetParam().modules)
        EXPECT_THAT(records, ElementsAre("class EnvironmentQVR", "class ProcessQVR",
                                         "module ApplicationProcessExtensionQVR", "module ProcessGlobalsQVR"));
    else
        EXPECT_THAT(records, ElementsAre("class EnvironmentQVR", "class ProcessQVR", "extension Application",
                                         "method CountProcessesQVR as integer",
                                         "method SetThreadNameQVR(name as string)"));
}

TEST_P(ProcessRegistration, EnvironmentClassMembers) {
    const auto& environment = RecordNamed<TAVIclassDefinition>("EnvironmentQVR");
    // The record's version, not the case's, drives every later PropertyAt and MethodAt call; the
    // next line then ties the two together.
    const int32_t version = environment.version;
    EXPECT_EQ(version, GetParam().recordVersion);
    EXPECT_EQ(environment.flags, 4u);
    EXPECT_EQ(environment.dataSize, 16u) << "a count and a reference, rounded up";
    ASSERT_EQ(environment.propertyCount, 1u);
    // Count is read-only and served by direct access: getter TAVI_DIRECT_ACCESS, no setter,
    // parameter 0.
    const TAVIproperty& count = tavhost::PropertyAt(environment.properties, 0, version);
    EXPECT_STREQ(count.name, "Count");
    EXPECT_STREQ(count.type, "Integer");
    EXPECT_EQ(count.flags, 6u);
    EXPECT_EQ(count.getter, TAVI_DIRECT_ACCESS);
    EXPECT_EQ(count.setter, nullptr);
    EXPECT_EQ(count.parameter, 0);
    std::vector<std::string> declarations;
    std::vector<uint32_t> flags;
    Methods(environment.methods, environment.methodCount, version, declarations, flags);
    EXPECT_THAT(declarations, ElementsAreArray(kEnvironmentMethods));
    EXPECT_THAT(flags, ::testing::Each(4u));
    // Value alone is assigned to as well.
    for (uint32_t i = 0; i < environment.methodCount; ++i)
        EXPECT_EQ(tavhost::MethodAt(environment.methods, i, version).setter != nullptr, i == 4) << declarations[i];
}

TEST_P(ProcessRegistration, ProcessClassMembers) {
    const auto& process = RecordNamed<TAVIclassDefinition>("ProcessQVR");
    const int32_t version = process.version;
    EXPECT_EQ(process.flags, 4u);
    // Only the rounding of the data size is fixed here, not its exact value.
    EXPECT_EQ(process.dataSize % 16, 0u);

    std::vector<std::string> properties;
    for (uint32_t i = 0; i < process.propertyCount; ++i) {
        const TAVIproperty& p = tavhost::PropertyAt(process.properties, i, version);
        properties.push_back(std::string(p.name) + " as " + p.type);
        EXPECT_EQ(p.flags, 6u) << p.name;
        // Visible and FrontProcess are matched with their types and Lasterror by name alone;
        // exactly these three properties are expected to have a setter.
        const bool assignable = properties.back() == "Visible as Boolean" ||
                                properties.back() == "FrontProcess as Boolean" || std::string(p.name) == "Lasterror";
        EXPECT_EQ(p.setter != nullptr, assignable) << p.name;
    }
    EXPECT_THAT(properties, ElementsAreArray(kProcessProperties));
    // Taken as the last property, which the order of kProcessProperties makes Lasterror; it is
    // direct access both ways, with parameter 4 where Count uses 0.
    const TAVIproperty& lasterror = tavhost::PropertyAt(process.properties, process.propertyCount - 1, version);
    EXPECT_EQ(lasterror.getter, TAVI_DIRECT_ACCESS);
    EXPECT_EQ(lasterror.setter, TAVI_DIRECT_ACCESS);
    EXPECT_EQ(lasterror.parameter, 4);

    std::vector<std::string> declarations;
    std::vector<uint32_t> flags;
    Methods(process.methods, process.methodCount, version, declarations, flags);
    EXPECT_THAT(declarations, ElementsAreArray(kProcessMethods));
    EXPECT_THAT(flags, ::testing::Each(4u));
    // Priority, the last method, pairs its getter with a setter.
    EXPECT_NE(tavhost::MethodAt(process.methods, process.methodCount - 1, version).setter, nullptr)
        << "Priority is assigned to as well";

    std::vector<std::string> constants;
    for (uint32_t i = 0; i < process.constantCount; ++i)
        constants.push_back(tavhost::ConstantAt(process.constants, i, version).declaration);
    EXPECT_THAT(constants, ElementsAreArray(kProcessConstants));

    // Methods appends, so both vectors are emptied before the shared methods are collected into
    // them.
    declarations.clear();
    flags.clear();
    Methods(process.sharedMethods, process.sharedMethodCount, version, declarations, flags);
    EXPECT_THAT(declarations, ElementsAreArray(kProcessSharedMethods));
    EXPECT_THAT(flags, ::testing::Each(4u));
    // Index 2 matches Priority(ProcessID) in kProcessSharedMethods.
    EXPECT_NE(tavhost::MethodAt(process.sharedMethods, 2, version).setter, nullptr) << "Priority(ProcessID)";
}

// Module hosts get two module records whose members carry flags 0x14; other hosts get an
// Application class record and standalone method records, all with flags 4.
TEST_P(ProcessRegistration, ApplicationExtensionAndGlobalMethods) {
    std::vector<std::string> declarations;
    std::vector<uint32_t> flags;
    if (GetParam().modules) {
        const auto& extension = RecordNamed<TAVImoduleDefinition>("ApplicationProcessExtensionQVR");
        Methods(extension.methods, extension.methodCount, extension.version, declarations, flags);
        EXPECT_THAT(declarations, ElementsAreArray(kApplicationModuleMethods));
        EXPECT_THAT(flags, ::testing::Each(0x14u));
        declarations.clear();
        flags.clear();
        const auto& globals = RecordNamed<TAVImoduleDefinition>("ProcessGlobalsQVR");
        Methods(globals.methods, globals.methodCount, globals.version, declarations, flags);
        EXPECT_THAT(declarations, ElementsAreArray(kGlobalMethods));
        EXPECT_THAT(flags, ::testing::Each(0x14u));
    } else {
        // On direct-record hosts the extension is registered as a class record named Application.
        const auto& extension = RecordNamed<TAVIclassDefinition>("Application");
        EXPECT_EQ(extension.flags, 4u);
        Methods(extension.methods, extension.methodCount, extension.version, declarations, flags);
        EXPECT_THAT(declarations, ElementsAreArray(kApplicationMethods));
        EXPECT_THAT(flags, ::testing::Each(4u));
        declarations.clear();
        // Every method registration is collected in registration order; on these hosts only the
        // two globals may appear.
        for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
            if (r.kind != tavhost::RecordKind::Method) continue;
            declarations.push_back(static_cast<const TAVImethodDefinition*>(r.record)->declaration);
            EXPECT_EQ(static_cast<const TAVImethodDefinition*>(r.record)->flags, 4u);
        }
        EXPECT_THAT(declarations, ElementsAreArray(kGlobalMethods));
    }
    // Either way a program finds every member on its application object.
    for (const std::string& declaration : kApplicationMethods)
        EXPECT_NE(MemberFunction("Application", declaration.c_str()), nullptr);
    // kApplicationMethods lists FrontmostQVR only as a getter, so its assigning form is looked up
    // separately.
    EXPECT_NE(MemberFunction("Application", "FrontmostQVR(assigns value as Boolean)"), nullptr);
}

// Each instance is named from the case's what text through CaseName, so a failing host is
// identified by its description.
INSTANTIATE_TEST_SUITE_P(Hosts, ProcessRegistration, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

}  // namespace
