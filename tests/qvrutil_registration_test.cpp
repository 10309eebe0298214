// What qvrutil registers, in order, on hosts that take its records directly,
// as modules, and with or without Text and Auto.
#include <string>
#include <vector>

#include "qvrutil_fixture.h"

namespace {

using ::testing::ElementsAreArray;

// Expected first, in this order, on every host.
const std::vector<std::string> kClasses = {"StdoutQVR", "StdinQVR", "StyleDataQVR", "StyleDataListQVR",
                                           "TimeZoneQVR"};

// DelayQVR appears twice because it is registered twice. The last two entries are the Text and
// Auto methods, so hosts older than 2014.03 must show exactly the first 40.
const std::vector<std::string> kGlobalMethods = {
    "ModBusCalculateRTUMessageCRCQVR", "GetVariantArrayQVR", "EncodingNameQVR", "GetVariantArrayUboundQVR",
    "GetVariantArrayValueQVR", "SetVariantArrayValueQVR", "ArrayIsAQVR", "ObjectIsAQVR",
    "SetCurrentWorkingDirectoryQVR", "DecompileMacStyleDataQVR", "DecompileWinStyleDataQVR", "GetHash32QVR",
    "GetEncodingOfStringQVR", "SetEncodingOfStringQVR", "StringFromOSTypeQVR", "OSTypeFromStringQVR",
    "StringToMemoryBlockQVR", "MemoryBlockToStringQVR", "MemoryBlockToStringWithLengthQVR", "CloneStringQVR",
    "CloneMemoryBlockQVR", "CloneMemoryBlockWithLengthQVR", "ReturnErrPtrQVR", "ReturnOutPtrQVR", "ReturnInPtrQVR",
    "BitwiseXORStringBytesQVR", "SleepQVR", "DelayQVR", "DelayQVR", "ShowCursorQVR", "HideCursorQVR",
    "ObscureCursorQVR", "GetDoubleClickIntervalQVR", "NewFolderItemFSSpecQVR", "NewFolderItemFSRefQVR",
    "NewFolderItemFSRefNameQVR", "BacktraceQVR", "MillisecondsQVR", "GetObjectMemoryAddressQVR",
    "GetStringMemoryAddressQVR", "GetTextMemoryAddressQVR", "GetAutoMemoryAddressQVR"};

struct HostCase {
    const char* what;
    double version;
    // Also decides the 0x10 flag checked in the tests below.
    bool modules;           // extensions and global methods arrive as modules
    size_t globalMethods;   // the Text and Auto methods need 2014.03
};

// 2013.04 and 2014.03 take modules, while 2012 and 3000 take records directly. Only the two later
// versions get the Text and Auto methods.
const HostCase kHosts[] = {
    {"2012 takes records directly without Text", 2012.0, false, 40},
    {"2013 takes modules without Text", 2013.04, true, 40},
    {"2014r3 takes modules with Text", 2014.03, true, 42},
    {"3000 takes records directly with Text", 3000.0, false, 42},
};

class Registration : public tavtest::UtilTest, public ::testing::WithParamInterface<HostCase> {
protected:
    // UtilTest::SetUp is skipped so the plug-in starts on the parameter's host version instead of
    // the default one.
    void SetUp() override {
        tavtest::HostTest::SetUp();
        StartUtilOn(GetParam().version);
    }
};

// Gives a method's declaration, a module's name, or the name of a class or extension record, both
// of which are read as TAVIclassDefinition.
std::string Name(const tavhost::Registration& r) {
    if (r.kind == tavhost::RecordKind::Method)
        return static_cast<const TAVImethodDefinition*>(r.record)->declaration;
    if (r.kind == tavhost::RecordKind::Module) return static_cast<const TAVImoduleDefinition*>(r.record)->name;
    return static_cast<const TAVIclassDefinition*>(r.record)->name;
}

TEST_P(Registration, ClassesThenExtensionsThenGlobalMethodsInOrder) {
    const HostCase& host = GetParam();
    std::vector<std::string> records;
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        EXPECT_TRUE(r.accepted) << Name(r);
        // Method records are left out here and checked below. An entry reads like "class
        // StdoutQVR" or "module MainGlobalsQVR".
        if (r.kind != tavhost::RecordKind::Method) records.push_back(tavhost::RecordKindName(r.kind) + (" " + Name(r)));
    }
    std::vector<std::string> expected;
    for (const std::string& name : kClasses) expected.push_back("class " + name);
    // Module hosts get each extension as a module named after its class plus "MainExtensionQVR",
    // followed by the MainGlobalsQVR module. Record hosts get plain extension records and no
    // globals module.
    if (host.modules) {
        expected.push_back("module TextEncodingMainExtensionQVR");
        expected.push_back("module folderitemMainExtensionQVR");
        expected.push_back("module MainGlobalsQVR");
    } else {
        expected.push_back("extension TextEncoding");
        expected.push_back("extension folderitem");
    }
    EXPECT_THAT(records, ElementsAreArray(expected));

    std::vector<std::string> globals;
    for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
        if (method.module.empty() || method.module == "MainGlobalsQVR") globals.push_back(method.declaration.name);
    EXPECT_THAT(globals, ElementsAreArray(kGlobalMethods.begin(), kGlobalMethods.begin() + host.globalMethods));
}

// Programs see the replacement of each deprecated member in its attribute.
TEST_P(Registration, DeprecatedMembersNameTheirReplacement) {
    const std::string listing = tavhost::Registry::Instance().Listing();
    EXPECT_THAT(listing, ::testing::HasSubstr("VolumeSizeKBQVR"));
    for (const char* line : {"as Int64  [flags 0x14, Deprecated = \"VolumeSizeQVR\"]",
                             "as Int64  [flags 0x14, Deprecated = \"VolumeFreeSizeQVR\"]",
                             "ObscureCursorQVR  [flags 0x14, Deprecated]"}) {
        std::string wanted = line;
        // Record hosts lack the 0x10 module bit, so "[flags 0x14, …" becomes "[flags 0x4, …".
        if (!GetParam().modules) wanted.replace(wanted.find("0x14"), 4, "0x4");
        EXPECT_THAT(listing, ::testing::HasSubstr(wanted));
    }
}

// The console flags each member carries: 4 on every method but the two that
// have none, 6 on every property; a host that takes modules adds 0x10 to
// the methods moved into one.
TEST_P(Registration, MembersCarryTheirConsoleFlags) {
    const bool modules = GetParam().modules;
    auto methodFlags = [&](const TAVImethodDefinition& m, bool moved) {
        const std::string declaration = m.declaration;
        // Only declarations starting with "Style(" or "BacktraceQVR(" carry no console flag.
        const bool none = declaration.rfind("Style(", 0) == 0 || declaration.rfind("BacktraceQVR(", 0) == 0;
        // For example, ObscureCursorQVR inside MainGlobalsQVR on a 2013.04 host gives 4 | 0x10 =
        // 0x14.
        return (none ? 0u : 4u) | (moved && modules ? 0x10u : 0u);
    };
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        SCOPED_TRACE(Name(r));
        if (r.kind == tavhost::RecordKind::Method) {
            const auto& m = *static_cast<const TAVImethodDefinition*>(r.record);
            // Methods registered one by one on record hosts are never inside a module, so they
            // never get 0x10.
            EXPECT_EQ(m.flags, methodFlags(m, false)) << m.declaration;
        } else if (r.kind == tavhost::RecordKind::Module) {
            const auto& module = *static_cast<const TAVImoduleDefinition*>(r.record);
            for (uint32_t i = 0; i < module.methodCount; ++i) {
                // MethodAt is given the module's version along with the index.
                const TAVImethodDefinition& m = tavhost::MethodAt(module.methods, i, module.version);
                EXPECT_EQ(m.flags, methodFlags(m, true)) << m.declaration;
            }
        } else {
            // Class and extension records both land here. Their methods count as not moved, so
            // they get no 0x10 even on module hosts.
            const auto& c = *static_cast<const TAVIclassDefinition*>(r.record);
            for (uint32_t i = 0; i < c.methodCount; ++i) {
                const TAVImethodDefinition& m = tavhost::MethodAt(c.methods, i, c.version);
                EXPECT_EQ(m.flags, methodFlags(m, false)) << m.declaration;
            }
            for (uint32_t i = 0; i < c.sharedMethodCount; ++i) {
                const TAVImethodDefinition& m = tavhost::MethodAt(c.sharedMethods, i, c.version);
                EXPECT_EQ(m.flags, methodFlags(m, false)) << m.declaration;
            }
            for (uint32_t i = 0; i < c.propertyCount; ++i) {
                const TAVIproperty& p = tavhost::PropertyAt(c.properties, i, c.version);
                // Every property must carry exactly 6, whatever the host.
                EXPECT_EQ(p.flags, 6u) << p.name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, Registration, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

}  // namespace
