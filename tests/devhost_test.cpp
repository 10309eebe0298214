// The development host itself: the instrument every plug-in test relies on.
// Its services are called here through the resolver, as a plug-in calls them.
#include "host_fixture.h"
#include "classes/application.h"
#include "classes/objects.h"

#include <unistd.h>

#include <cstdlib>
#include <set>

namespace {

using tavtest::HostTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Adds nothing to HostTest, so String, Service, host, Load and StartHost below all come from that
// fixture. The parameterised suites further down derive from it too.
class DevHostTest : public HostTest {};

// Services that no room of the development host provides yet. Each room that
// arrives takes its services off this list.
const std::set<std::string> kNotProvidedYet = {
    // background tasks and delegates
    "TAVIRegisterBackgroundTask", "TAVIUnregisterBackgroundTask", "TAVIGetDelegateInvoker",
    // graphics beyond drawing pictures
    "TAVIGraphicsDC", "TAVIGraphicsDrawString", "GraphicsDrawLine", "TAVIGetFontEncoding",
    // controls
    "TAVIGetControlWindow",
    // databases: no plug-in registers a database engine
    "TAVIConstructDBDatabase", "TAVIGetDBFromTAVIdbDatabase", "TAVIGetDBUserName", "TAVIGetDBPassword",
    "TAVIGetDBDatabaseName", "TAVIdbDatabaseFromDBDatabase", "TAVIdbCursorFromDBCursor",
    "TAVIGetCursorFromTAVIdbCursor",
};

// The list of services is the host interface: every binding in it resolves in
// the development host under its own lookup name, or is named above.
TEST(ServiceList, EveryServiceIsProvidedOrNotYet) {
    // This is a plain TEST with no fixture, so it takes the process-wide host directly instead of
    // through host().
    tavhost::Host& host = tavhost::Host::Instance();
    std::vector<std::string> missing, providedButListed;
    // Sorts each binding into one of two failure lists: absent yet not excused, or present yet
    // still excused. A binding that is absent and listed, or present and unlisted, passes without
    // comment.
    auto check = [&](const char* binding, const char* lookupName) {
        bool provided = host.Provides(lookupName);
        bool notYet = kNotProvidedYet.count(binding) != 0;
        // The report names both the binding and the lookup name, since the host is asked by lookup
        // name and that need not match the binding.
        if (!provided && !notYet) missing.push_back(std::string(binding) + " (\"" + lookupName + "\")");
        if (provided && notYet) providedButListed.push_back(binding);
    };
// Each TAVI_SERVICE entry in the .def file becomes one check call. The cache argument and any
// further arguments are dropped here.
#define TAVI_SERVICE(cache, binding, ...) check(#binding, tavi::lookup::binding);
#include "tavi_services.def"
#undef TAVI_SERVICE
// An array type whose canInsert is 0 adds no insert check. One whose canInsert is 1 adds a check
// for TAVIInsertArrayValue followed by its name.
#define TAVI_ARRAY_INSERT_0(name)
#define TAVI_ARRAY_INSERT_1(name) check("TAVIInsertArrayValue" #name, tavi::lookup::TAVIInsertArrayValue##name);
// Each array type yields a getter check and a setter check, and TAVI_ARRAY_INSERT_##canInsert
// pastes the flag to pick one of the two macros above, so canInsert must be the literal 0 or 1. A
// type named Foo with canInsert 1 gives three checks: TAVIGetArrayValueFoo, TAVISetArrayValueFoo
// and TAVIInsertArrayValueFoo.
#define TAVI_ARRAY_TYPE(name, type, canInsert)                                  \
    check("TAVIGetArrayValue" #name, tavi::lookup::TAVIGetArrayValue##name); \
    check("TAVISetArrayValue" #name, tavi::lookup::TAVISetArrayValue##name); \
    TAVI_ARRAY_INSERT_##canInsert(name)
#include "tavi_array_types.def"
#undef TAVI_ARRAY_TYPE
#undef TAVI_ARRAY_INSERT_0
#undef TAVI_ARRAY_INSERT_1
    // Both lists are checked only after every binding has been sorted, so one run names every
    // mismatch instead of stopping at the first.
    EXPECT_THAT(missing, IsEmpty()) << "services the host lacks without saying so";
    EXPECT_THAT(providedButListed, IsEmpty()) << "services provided now: take them off the list";
}

TEST_F(DevHostTest, OverReleaseIsReportedNotFatal) {
    TAVIstringStruct* text = String("once");
    // The unlock is resolved by lookup name, as a plug-in would resolve it, so the over-release
    // goes through the service rather than host().Release.
    auto unlock = Service<TAVIUnlockString_fn>("TAVIUnlockString");
    unlock(text);
    // The second unlock must be recorded as exactly one problem and must not end the process.
    unlock(text);
    ASSERT_THAT(host().ledger().problems(), SizeIs(1));
    EXPECT_THAT(host().ledger().problems()[0], HasSubstr("already released"));
    // Cleared once asserted, because the ledger's problem list outlives a host restart (see
    // ARestartKeepsTheProblemsFoundBeforeIt).
    host().ledger().ClearProblems();
}

TEST_F(DevHostTest, LeakedValuesAreListed) {
    // LiveSince(mark) lists only values made after the mark that are still alive, so values that
    // existed before this test do not appear.
    uint64_t mark = host().ledger().Mark();
    TAVIstringStruct* kept = String("kept");
    // String hands the test one reference, and the ledger entry shows the value's text and its
    // reference count.
    EXPECT_THAT(host().ledger().LiveSince(mark), ElementsAre(HasSubstr("\"kept\" with 1 reference(s)")));
    host().Release(kept);
    EXPECT_THAT(host().ledger().LiveSince(mark), IsEmpty());
}

// Each load maps a private copy of the library, whose file goes as soon as it
// is mapped: a process that crashes or is killed leaves nothing behind. The
// copies stay distinct objects to the loader all the same.
TEST_F(DevHostTest, LoadedPlugInsLeaveNoFileBehind) {
    // mkdtemp replaces the XXXXXX in place, so after the call folder holds the real path of the
    // new, empty directory.
    char folder[] = "/tmp/tavcopies-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // TMPDIR is pointed at the empty folder so that the copies Load makes land where rmdir below
    // can check them.
    const char* before = std::getenv("TMPDIR");
    // The old value is copied into a std::string, because a later setenv may invalidate the
    // pointer that getenv returned.
    const std::string kept = before ? before : "";
    setenv("TMPDIR", folder, 1);
    tavhost::Plugin& first = Load("libTWNetCodecs");
    tavhost::Plugin& second = Load("libTWNetCodecs");
    // TMPDIR is restored right after the loads, or unset if it was unset before, so later code
    // sees the environment as it was.
    if (before) setenv("TMPDIR", kept.c_str(), 1);
    else unsetenv("TMPDIR");
    // The same symbol answers different addresses only if the loader kept the two copies as
    // separate objects.
    EXPECT_NE(first.Symbol("TAVIPluginMain"), second.Symbol("TAVIPluginMain")) << "two loads, two libraries";
    // rmdir succeeds only on an empty directory, so a result of 0 shows that each copy's file was
    // already gone.
    EXPECT_EQ(rmdir(folder), 0) << folder << " still holds a copy";
}

// Short of memory the host answers nil, as a runtime does, counting the
// values it makes from the moment it is told; a new host stops failing.
TEST_F(DevHostTest, RefusedAllocationsAnswerNil) {
    // Resolved once. The same pointer is called again after the host restart at the end of this
    // test.
    auto build = Service<originalTAVIBuildString_fn>("TAVIBuildString");
    const struct {
        const char* what;
        bool andAfter;
        std::vector<bool> made;  // of five strings in a row
    } cases[] = {{"the third and every one after", true, {true, true, false, false, false}},
                 {"the third alone", false, {true, true, false, true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // FailAllocations(3, andAfter) makes the third allocation counted from this call fail.
        // With andAfter true, every later allocation fails as well. Over five builds that gives
        // T,T,F,F,F in the first case and T,T,F,T,T in the second.
        host().FailAllocations(3, c.andAfter);
        std::vector<bool> made;
        for (int i = 0; i < 5; ++i) {
            TAVIstringStruct* text = build("x", 1);
            made.push_back(text != nullptr);
            // Only strings that were made are released; a nil answer holds nothing to release.
            if (text) host().Release(text);
        }
        EXPECT_EQ(made, c.made);
        // Refused allocations are counted too. Both cases expect 5 after their own five builds, so
        // the count restarts with each FailAllocations call.
        EXPECT_EQ(host().allocationsCounted(), 5u);
    }
    // A fresh host from an empty config no longer fails allocations, so the same build succeeds.
    StartHost({});
    TAVIstringStruct* text = build("x", 1);
    EXPECT_NE(text, nullptr) << "a new host makes values again";
    host().Release(text);
}

TEST_F(DevHostTest, StringRecordKeepsTextAfterItsFirstByte) {
    // Three bytes of UTF-8 text.
    TAVIstringStruct* text = String("h\xC3\xA9", kTAVIEncodingUTF8);
    // length counts bytes, not characters.
    EXPECT_EQ(text->length, 3u);
    EXPECT_EQ(text->encoding, kTAVIEncodingUTF8);
    // The text begins at buffer[1] and ends with a zero byte. Four bytes read from buffer + 1 are
    // therefore the three text bytes plus the terminator.
    EXPECT_EQ(std::string(text->buffer + 1, 4), std::string("h\xC3\xA9\0", 4));
    // The C-string service answers a pointer into the record itself, at buffer + 1.
    EXPECT_EQ(Service<TAVIGetStringContents_fn>("StringGetCString")(text), text->buffer + 1);
    host().Release(text);
}

// One conversion case: the bytes in the encoding from, and the exact byte sequence expected in the
// encoding to.
struct ConversionCase {
    const char* what;
    std::string bytes;
    uint32_t from;
    uint32_t to;
    std::string expected;
};

class Conversions : public DevHostTest, public ::testing::WithParamInterface<ConversionCase> {};

// The two conversion paths, a new string and a string-data record, must give the same bytes and
// encoding for each case.
TEST_P(Conversions, ConvertStringAndStringDataAgree) {
    const ConversionCase& c = GetParam();
    TAVIstringStruct* source = String(c.bytes, c.from);
    // The converted string is a separate value that this test releases along with source.
    TAVIstringStruct* converted = Service<TAVIConvertString_fn>("TAVIConvertString")(source, c.to);
    ASSERT_NE(converted, nullptr);
    // Both the content bytes and the encoding tag must match.
    EXPECT_EQ(tavhost::Bytes(converted), c.expected);
    EXPECT_EQ(tavhost::Encoding(converted), c.to);

    TAVIstringData data{};
    // The record must be handed back through PluginDisposeStringData. Until then the ledger counts
    // it as live, as UndisposedStringDataIsALeak shows.
    ASSERT_TRUE(Service<TAVIGetStringData_fn>("PluginGetStringData")(source, c.to, &data));
    EXPECT_EQ(std::string(static_cast<const char*>(data.data), data.length), c.expected);
    Service<TAVIDisposeStringData_fn>("PluginDisposeStringData")(&data);
    host().Release(converted);
    host().Release(source);
}

// The final lambda names each generated test after its what field, so those names may use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Conversions,
    ::testing::Values(
        ConversionCase{"utf8_to_utf16_native", "h\xC3\xA9", kTAVIEncodingUTF8, kTAVIEncodingUTF16,
                       std::string("h\0\xE9\0", 4)},
        ConversionCase{"utf8_to_utf32_native", "\xF0\x9F\x98\x80", kTAVIEncodingUTF8, kTAVIEncodingUTF32,
                       std::string("\x00\xF6\x01\x00", 4)},
        ConversionCase{"latin1_to_utf8", "\xE9", kTAVIEncodingLatin1, kTAVIEncodingUTF8, "\xC3\xA9"},
        ConversionCase{"windows1252_euro_to_utf8", "\x80", kTAVIEncodingWindows1252, kTAVIEncodingUTF8,
                       "\xE2\x82\xAC"},
        ConversionCase{"macroman_to_utf8", "\x8E", kTAVIEncodingMacRoman, kTAVIEncodingUTF8, "\xC3\xA9"},
        // Bytes without an encoding read as ISO-8859-1, so what arrives is valid UTF-8.
        ConversionCase{"no_encoding_reads_as_latin1", "\xE9", kTAVIEncodingNone, kTAVIEncodingUTF8, "\xC3\xA9"},
        ConversionCase{"utf8_to_no_encoding_gives_latin1_bytes", "\xC3\xA9", kTAVIEncodingUTF8, kTAVIEncodingNone,
                       "\xE9"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DevHostTest, UndisposedStringDataIsALeak) {
    uint64_t mark = host().ledger().Mark();
    TAVIstringStruct* text = String("abc");
    TAVIstringData data{};
    // Asking for the data creates a string-data record that the ledger tracks separately from its
    // string.
    ASSERT_TRUE(Service<TAVIGetStringData_fn>("PluginGetStringData")(text, kTAVIEncodingUTF8, &data));
    // Releasing the source string does not end the record, which stays live after its source is
    // gone.
    host().Release(text);
    EXPECT_THAT(host().ledger().LiveSince(mark), ElementsAre(HasSubstr("string-data record")));
    Service<TAVIDisposeStringData_fn>("PluginDisposeStringData")(&data);
    // Disposing the same record again is reported as a problem instead of failing the process.
    Service<TAVIDisposeStringData_fn>("PluginDisposeStringData")(&data);
    EXPECT_THAT(host().ledger().problems(), ElementsAre(HasSubstr("disposed twice")));
    host().ledger().ClearProblems();
}

TEST_F(DevHostTest, AddingStringsOfTwoEncodingsMeetsInUTF8) {
    TAVIstringStruct* a = String("caf", kTAVIEncodingASCII);
    TAVIstringStruct* b = String("\xE9", kTAVIEncodingLatin1);
    // The inputs differ in encoding, so the result is re-encoded. Three ASCII bytes plus one
    // Latin-1 byte join into five bytes of UTF-8.
    TAVIstringStruct* joined = Service<TAVIAddStrings_fn>("RuntimeAddString")(a, b);
    EXPECT_EQ(tavhost::Bytes(joined), "caf\xC3\xA9");
    EXPECT_EQ(tavhost::Encoding(joined), kTAVIEncodingUTF8);
    TAVIstringStruct* upper = String("CAF", kTAVIEncodingASCII);
    // The comparison answers 0 for strings that differ only in letter case.
    EXPECT_EQ(Service<TAVICompareStrings_fn>("RuntimeStringCompare")(a, upper), 0) << "the language ignores case";
    // Each of the four strings is released once.
    for (TAVIstringStruct* s : {a, b, joined, upper}) host().Release(s);
}

TEST_F(DevHostTest, ExceptionsCarryClassMessageAndNumber) {
    // PluginNewInstance makes an object from a class name and answers nil for an unknown name (see
    // ObjectTypesFollowTheClassHierarchy).
    TAVIobjectStruct* exception = Service<TAVInewInstance_fn>("PluginNewInstance")("OutOfBoundsException");
    ASSERT_NE(exception, nullptr);
    // The doubled space is part of the message, which is compared verbatim after the raise.
    TAVIstringStruct* message = String("Parameter index  is too big.", kTAVIEncodingASCII);
    EXPECT_TRUE(Service<TAVISetPropValueString_fn>("TAVISetPropValueString")(exception, "Message", message));
    EXPECT_TRUE(Service<TAVISetPropValueInteger_fn>("TAVISetPropValueInteger")(exception, "ErrorNumber", 12));
    host().Release(message);  // the exception holds its own reference
    // After the raise the test drops its own reference to the exception, yet the exception's
    // fields are still read below through TakeException.
    Service<TAVIRaiseException_fn>("RuntimeRaiseException")(exception);
    host().Release(exception);

    // TakeException removes the pending exception, so a second take answers nothing.
    std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "OutOfBoundsException");
    EXPECT_EQ(raised->message, "Parameter index  is too big.");
    EXPECT_EQ(raised->errorNumber, 12);
    EXPECT_FALSE(tavhost::TakeException());
}

TEST_F(DevHostTest, ObjectTypesFollowTheClassHierarchy) {
    auto type = Service<TAVIGetClassRef_fn>("pluginObjectType");
    auto isa = Service<TAVIObjectIsA_fn>("RuntimeObjectIsa");
    TAVIobjectStruct* nil = tavhost::NewObject("NilObjectException");
    // NilObjectException counts as a RuntimeException, so the IsA check follows superclasses.
    EXPECT_TRUE(isa(nil, type("RuntimeException")));
    // Class lookup ignores letter case.
    EXPECT_TRUE(isa(nil, type("nilobjectexception")));
    EXPECT_FALSE(isa(nil, type("TextEncoding")));
    // An unknown name gives nil both as a type and as a new instance.
    EXPECT_EQ(type("NoSuchClass"), nullptr);
    EXPECT_EQ(Service<TAVInewInstance_fn>("PluginNewInstance")("NoSuchClass"), nullptr);
    host().Release(nil);
}

TEST_F(DevHostTest, PropertiesAreTypedAndNarrowedToTheirWidth) {
    // The Gauge class is built at test time on top of Object, with no plug-in registration.
    tavhost::HostClass* gauge = tavhost::AddClass("Gauge", tavhost::FindClass("Object"));
    gauge->AddProperty("Level", "Int8");
    gauge->AddProperty("Label", "String");
    TAVIobjectStruct* object = tavhost::NewObject("Gauge");
    int32_t level = 0;
    // The property name matches regardless of case. The value 200 is kept in eight signed bits:
    // 200 - 256 = -56.
    EXPECT_TRUE(Service<TAVISetPropValueInt32_fn>("TAVISetPropValueInt")(object, "level", 200));
    EXPECT_TRUE(Service<TAVIGetPropValueInt32_fn>("TAVIGetPropValueInt")(object, "Level", &level));
    EXPECT_EQ(level, -56) << "an Int8 keeps eight bits";
    double real = 0;
    // An Int8 property read as a Double is refused rather than converted, and so is a property
    // that does not exist.
    EXPECT_FALSE(Service<TAVIGetPropValueDouble_fn>("TAVIGetPropValueDouble")(object, "Level", &real));
    EXPECT_FALSE(Service<TAVIGetPropValueInt32_fn>("TAVIGetPropValueInt")(object, "Missing", &level));

    // Setting the string a property already holds keeps it alive.
    TAVIstringStruct* label = String("full");
    auto setString = Service<TAVISetPropValueString_fn>("TAVISetPropValueString");
    EXPECT_TRUE(setString(object, "Label", label));
    host().Release(label);
    TAVIstringStruct* held = nullptr;
    ASSERT_TRUE(Service<TAVIGetPropValueString_fn>("TAVIGetPropValueString")(object, "Label", &held));
    // held is the very string the property already holds. If the property dropped its reference
    // before taking the new one, held would be freed here.
    EXPECT_TRUE(setString(object, "Label", held));
    EXPECT_EQ(tavhost::Bytes(held), "full");
    // The getter gave the test a reference to held, released here.
    host().Release(held);
    host().Release(object);
}

TEST_F(DevHostTest, GlobalMethodsAreFoundBySignatureNotSpelling) {
    auto load = Service<TAVILoadFrameworkMethod_fn>("TAVILoadGlobalMethod");
    // The declaration is matched without regard to letter case, so lenb finds the method.
    auto lenB = reinterpret_cast<TAVILenB_fn>(load(nullptr, "lenb(S As String) As Integer"));
    ASSERT_NE(lenB, nullptr);
    TAVIstringStruct* text = String("h\xC3\xA9");
    // LenB counts bytes, so a three-byte UTF-8 string gives 3.
    EXPECT_EQ(lenB(text), 3);
    // A different return type is a different signature and finds nothing.
    EXPECT_EQ(load(nullptr, "LenB(s as string) as double"), nullptr);
    // Naming a module finds nothing for a global method.
    EXPECT_EQ(load("SomeModule", TAVI_LENB_DECLARATION), nullptr);
    host().Release(text);
}

TEST_F(DevHostTest, DefineEncodingCopiesASharedString) {
    auto define = reinterpret_cast<TAVIDefineEncoding_fn>(tavhost::GlobalMethod(TAVI_DEFINE_ENCODING_DECLARATION));
    TAVIobjectStruct* utf8 = tavhost::NewTextEncoding(kTAVIEncodingUTF8);
    TAVIstringStruct* shared = String("abc", kTAVIEncodingNone);
    // Locking adds a reference, so shared now has two holders.
    Service<TAVILockString_fn>("TAVILockString")(shared);
    // Because shared has more than one holder, defining its encoding yields a new string instead
    // of retagging shared in place.
    TAVIstringStruct* defined = define(shared, utf8);
    EXPECT_NE(defined, shared);
    EXPECT_EQ(tavhost::Encoding(shared), kTAVIEncodingNone) << "the other holder's string is unchanged";
    EXPECT_EQ(tavhost::Encoding(defined), kTAVIEncodingUTF8);
    // shared is released twice, once for the original reference and once for the lock.
    for (TAVIstringStruct* s : {shared, shared, defined}) host().Release(s);
    host().Release(utf8);
}

// Registration refuses what a program could not call.
struct BadRecordCase {
    const char* what;
    const char* declaration;
};

class MalformedDeclarations : public DevHostTest, public ::testing::WithParamInterface<BadRecordCase> {};

// Only its address is used, as the function pointer in the method record.
void Nothing() {}

TEST_P(MalformedDeclarations, AreRefusedAndReported) {
    // Only the declaration varies between cases; every other field of the record is the same.
    TAVImethodDefinition record{reinterpret_cast<TAVIfunction>(&Nothing), nullptr, GetParam().declaration, 4, 0,
                                nullptr};
    // BeginPlugin and EndPlugin bracket the registration so that the error is reported under the
    // plug-in name probe.
    host().BeginPlugin("probe");
    // A result of 0 means the method was refused.
    EXPECT_EQ(Service<TAVIRegisterMethod_fn>("PluginRegisterMethod")(&record), 0);
    host().EndPlugin();
    ASSERT_THAT(tavhost::Registry::Instance().registrationErrors(), SizeIs(1));
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors()[0], HasSubstr("probe: method"));
    // A refused method leaves the registry's method list empty.
    EXPECT_THAT(tavhost::Registry::Instance().methods(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Registration, MalformedDeclarations,
                         ::testing::Values(BadRecordCase{"unbalanced", "Encode(data As String As String"},
                                           BadRecordCase{"parameter_without_type", "Encode(data) As String"},
                                           BadRecordCase{"empty", ""},
                                           BadRecordCase{"trailing_words", "Encode As String please"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(DevHostTest, DirectPropertyOutsideTheInstanceDataIsRefused) {
    TAVIproperty properties[] = {
        {nullptr, "Count", "Integer", 6, TAVI_DIRECT_ACCESS, nullptr, 16, {}, 0, nullptr}};
    TAVIclassDefinition record{};
    // Version 13 is the layout that the RecordPromises cases accept.
    record.version = 13;
    record.name = "TallyQVR";
    record.dataSize = 16;
    record.properties = properties;
    record.propertyCount = 1;
    // Registration answers 0 when it refuses a record and 1 when it accepts one, and it records
    // why it refused.
    EXPECT_EQ(Service<TAVIRegisterClass_fn>("PluginRegisterClass")(&record), 0);
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), ElementsAre(HasSubstr("outside its 16 bytes")));
    // After the correction the same record is accepted, so an earlier refusal of that class name
    // does not block a later try.
    properties[0].parameter = 12;
    EXPECT_EQ(Service<TAVIRegisterClass_fn>("PluginRegisterClass")(&record), 1);
}

// What a class or control record promises beyond its declarations.
struct RecordPromiseCase {
    const char* what;
    int32_t version;
    uint32_t dataSize;
    uintptr_t unusedArrayWord;  // class word 16
    const char* problem;        // null when the record is accepted
};

class RecordPromises : public DevHostTest, public ::testing::WithParamInterface<RecordPromiseCase> {};

TEST_P(RecordPromises, AreChecked) {
    const RecordPromiseCase& c = GetParam();
    TAVIclassDefinition record{};
    record.version = c.version;
    record.name = "TallyQVR";
    record.dataSize = c.dataSize;
    record.unusedArray = reinterpret_cast<const void*>(c.unusedArrayWord);
    host().BeginPlugin("probe");
    // The announced version decides which layout rules apply to the record, here whether word 16
    // must be zero.
    host().AnnounceVersion(c.version);
    int32_t accepted = Service<TAVIRegisterClass_fn>("PluginRegisterClass")(&record);
    host().EndPlugin();
    if (!c.problem) {
        EXPECT_EQ(accepted, 1);
        EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    } else {
        EXPECT_EQ(accepted, 0);
        EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), ElementsAre(HasSubstr(c.problem)));
    }
}

// 48 bytes is three 16-byte units and 0 is none, so both are accepted, while 20 is not a multiple
// of 16. Word 16 must be 0 under version 9 but may hold a value under 13.
INSTANTIATE_TEST_SUITE_P(
    Registration, RecordPromises,
    ::testing::Values(RecordPromiseCase{"rounded_data_is_accepted", 13, 48, 0, nullptr},
                      RecordPromiseCase{"no_data_is_accepted", 13, 0, 0, nullptr},
                      RecordPromiseCase{"data_not_rounded_to_16_is_refused", 13, 20, 0, "16-byte units"},
                      RecordPromiseCase{"version_9_word_16_must_be_zero", 9, 16, 0x1234, "word 16 must be 0"},
                      RecordPromiseCase{"current_layout_may_use_word_16", 13, 16, 0x1234, nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// Raises an InvalidArgumentException carrying the callback's argument as its message and 7 as its
// error number.
void RaiseFromCallback(void* message) {
    tavhost::RaiseNew("InvalidArgumentException", static_cast<const char*>(message), 7);
}

TEST_F(DevHostTest, TheExceptionHandlerCatchesWhatTheFunctionRaises) {
    auto call = Service<TAVICallFunctionWithExceptionHandler_fn>("PluginCallFunctionWithExceptionHandler");
    int calls = 0;
    // A callback that raises nothing makes the call answer 0 and runs exactly once.
    EXPECT_EQ(call([](void* count) { ++*static_cast<int*>(count); }, &calls), 0);
    EXPECT_EQ(calls, 1);

    char message[] = "caught";
    EXPECT_EQ(call(&RaiseFromCallback, message), 1) << "a raise inside the call is reported";
    EXPECT_FALSE(tavhost::TakeException()) << "and stops at the handler";

    // An exception raised before the call still reaches the program.
    tavhost::RaiseNew("NilObjectException", "earlier");
    // The call still answers 1, and the exception raised before it remains the pending one.
    EXPECT_EQ(call(&RaiseFromCallback, message), 1);
    auto raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, "earlier");
}

TEST_F(DevHostTest, ARestartKeepsTheProblemsFoundBeforeIt) {
    TAVIstringStruct* text = String("once");
    host().Release(text);
    // The double release here goes straight through the host, not through the unlock service.
    host().Release(text);
    // Restarting the host keeps the ledger's problem list.
    StartHost({});
    EXPECT_THAT(host().ledger().problems(), ElementsAre(HasSubstr("already released")));
    host().ledger().ClearProblems();
}

TEST_F(DevHostTest, ReleasedValuesStayCaughtUntilTheQuarantineIsFull) {
    TAVIstringStruct* first = String("first");
    // The second release is caught because the released record is held in quarantine instead of
    // being forgotten at once.
    host().Release(first);
    host().Release(first);
    EXPECT_THAT(host().ledger().problems(), ElementsAre(HasSubstr("already released")));
    host().ledger().ClearProblems();

    // The ledger's size stays bounded however many values come and go.
    for (size_t i = 0; i < tavhost::Ledger::kQuarantineSize + 10; ++i) host().Release(String("passing"));
    EXPECT_EQ(host().ledger().QuarantineCount(), tavhost::Ledger::kQuarantineSize);
    EXPECT_EQ(host().ledger().LiveCount(), 0u);
}

// A plug-in learns the kind of program from the application class the host has.
TEST_F(DevHostTest, TheApplicationClassNamesTheKindOfProgram) {
    const struct {
        tavhost::AppKind app;
        const char* className;
    } kinds[] = {{tavhost::AppKind::Desktop, "Application"},
                 {tavhost::AppKind::Console, "ConsoleApplication"},
                 {tavhost::AppKind::Web, "WebApplication"}};
    for (const auto& kind : kinds) {
        tavhost::HostConfig config;
        config.app = kind.app;
        // Each kind starts a fresh host, so the application class of the previous kind does not
        // remain.
        StartHost(config);
        auto type = Service<TAVIGetClassRef_fn>("pluginObjectType");
        // For each kind exactly one of the three class names resolves, the one for that kind of
        // program.
        for (const char* name : {"Application", "ConsoleApplication", "WebApplication"})
            EXPECT_EQ(type(name) != nullptr, std::string(name) == kind.className) << kind.className << ": " << name;
    }
}

// A program reaches its one application object through "App() As
// Application", with a reference of its own, whatever the kind of program.
TEST_F(DevHostTest, AppAnswersTheOneApplicationObject) {
    for (tavhost::AppKind kind : {tavhost::AppKind::Desktop, tavhost::AppKind::Console, tavhost::AppKind::Web}) {
        tavhost::HostConfig config;
        config.app = kind;
        StartHost(config);
        // App is found by its declaration, as a plug-in would find it.
        auto app = reinterpret_cast<TAVIobjectStruct* (*)()>(tavhost::GlobalMethod("App() As Application"));
        ASSERT_NE(app, nullptr);
        TAVIobjectStruct* first = app();
        TAVIobjectStruct* second = app();
        EXPECT_EQ(first, second);
        EXPECT_EQ(first, tavhost::TheApplication());
        // The object's class is the host's application class. ExtendedClass also finds that class
        // from the lowercase name application.
        EXPECT_EQ(tavhost::FindClass(tavhost::ClassName(first)), tavhost::ApplicationClass());
        EXPECT_EQ(tavhost::ExtendedClass("application"), tavhost::ApplicationClass());
        // Each call to App gave a reference of its own, so both are released.
        host().Release(first);
        host().Release(second);
        // LiveObject answers the object while it is still alive. A non-null result after both
        // releases shows that the host still holds a reference.
        EXPECT_NE(tavhost::LiveObject(first, "test"), nullptr) << "the host keeps its own reference";
    }
}

TEST_F(DevHostTest, HiddenServicesAreLoggedAndAnsweredWithNull) {
    tavhost::HostConfig config;
    // With no version configured, the version service is unresolvable, just as the hidden service
    // is.
    config.version = std::nullopt;
    config.hiddenServices = {"TAVIBuildString"};
    StartHost(config);
    // Hidden, unversioned and unknown names all resolve to null.
    EXPECT_EQ(tavhost::Host::Resolve("TAVIBuildString"), nullptr);
    EXPECT_EQ(tavhost::Host::Resolve("TAVIGetTWVersion"), nullptr);
    EXPECT_EQ(tavhost::Host::Resolve("NoSuchService"), nullptr);
    // Hiding goes by exact name, so a longer name that shares the prefix still resolves.
    EXPECT_NE(tavhost::Host::Resolve("TAVIBuildStringWithEncoding"), nullptr);
    // Every lookup is logged in order, whether or not it resolved.
    EXPECT_THAT(host().lookups(), ElementsAre("TAVIBuildString", "TAVIGetTWVersion", "NoSuchService",
                                              "TAVIBuildStringWithEncoding"));
}

}  // namespace
