// Typed host arrays, properties and variants, as a plug-in sees them on hosts
// with direct element storage (before 2017.0, in two layouts) and on hosts
// that hand out accessors only.
#include <cstring>
#include <optional>

#include "classes/arrays.h"
#include "probe_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#include "classes/objects.h"

namespace {

using tavtest::CaseName;
using tavtest::ProbeTest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

struct HostVersion {
    const char* what;
    std::optional<double> version;  // nullopt: the host does not tell
};

// Position in this array matters: ArrayLayout picks hosts by index, so that indices 0 and 1 use
// the first direct layout, 2 and 3 the second, and 4 and 5 have none. Combined suites run every
// case against all six hosts.
const HostVersion kHostVersions[] = {
    {"host without a version", std::nullopt}, {"host 2007.5", 2007.5},   {"host 2008.0", 2008.0},
    {"host 2013.04", 2013.04},                {"host 2017.0", 2017.0}, {"host 2999.0", 2999.0},
};

// GoogleTest prints a HostVersion parameter by its label instead of dumping its bytes.
void PrintTo(const HostVersion& host, std::ostream* os) { *os << host.what; }

// A host that reports no version counts as 0.0, so it gets direct storage. The cut is strict:
// 2013.04 gives true, while 2017.0 and 2999.0 give false.
bool HasDirectStorage(const HostVersion& host) { return host.version.value_or(0.0) < 2017.0; }

// Words of the array object that plug-ins for older hosts read.
template <class Word>
Word& ObjectWord(TAVIarrayStruct* array, size_t offset) {
    // Returns a reference rather than a copy, so a test can both check a layout word and overwrite
    // it in place. The offset is a byte count from the start of the array object, taken from
    // kLayoutWords.
    return *reinterpret_cast<Word*>(reinterpret_cast<char*>(array) + offset);
}

// Each wrapper resolves a probe_ entry point by name and calls it, so the plug-in does the work.
// The tavhost helpers read and write the host's storage directly, which gives the expected values
// the plug-in is checked against.
class ArraysTest : public ProbeTest {
protected:
    // Lookups are cleared after start-up, so AskedForAccessors and the lookup checks see only the
    // services that the test's own calls made the plug-in ask for.
    void Start(const HostVersion& version) {
        tavhost::HostConfig config;
        config.version = version.version;
        StartProbe(std::move(config));
        host().ClearLookups();
    }

    // An upper bound of -1 asks for an empty array, as AnEmptyArrayHasUpperBoundMinusOne shows; 9
    // gives ten elements.
    TAVIarrayStruct* Create(const char* type, int32_t upperBound) {
        return Probe<TAVIarrayStruct* (*)(const char*, int32_t)>("probe_ArrayCreate")(type, upperBound);
    }
    int32_t UBound(const char* type, TAVIarrayStruct* array) {
        return Probe<int32_t (*)(const char*, TAVIarrayStruct*)>("probe_ArrayUBound")(type, array);
    }
    // The buffer behind out must be at least as wide as the element type. ArrayNumbers checks that
    // only that many bytes are written.
    void GetInto(const char* type, TAVIarrayStruct* array, int32_t index, void* out) {
        Probe<void (*)(const char*, TAVIarrayStruct*, int32_t, void*)>("probe_ArrayGet")(type, array, index, out);
    }
    // The initial value shows when the probe left the out-value alone. Out-of-range and nil-array
    // reads pass 77 and expect 77 back, and a read of false passes true so that an untouched
    // out-value cannot pass.
    template <class T>
    T Get(const char* type, TAVIarrayStruct* array, int32_t index, T initial = T{}) {
        T out = initial;
        GetInto(type, array, index, &out);
        return out;
    }
    // The probe gets the address of a local copy and takes the element's width from it. A uint64_t
    // holding NumberCase bits therefore hands over its low bytes first on a little-endian machine,
    // which is what c.size counts.
    template <class T>
    void Set(const char* type, TAVIarrayStruct* array, int32_t index, T value) {
        Probe<void (*)(const char*, TAVIarrayStruct*, int32_t, const void*)>("probe_ArraySet")(type, array, index,
                                                                                              &value);
    }
    // Inserts before index, so later elements move up one. With {10, 20, 30} plus an appended 40,
    // inserting 5 at 0 and then 15 at 2 gives {5, 10, 15, 20, 30, 40}.
    template <class T>
    void Insert(const char* type, TAVIarrayStruct* array, int32_t index, T value) {
        Probe<void (*)(const char*, TAVIarrayStruct*, int32_t, const void*)>("probe_ArrayInsert")(type, array,
                                                                                                 index, &value);
    }
    // Adds the value after the last element and raises the upper bound by one; on an empty array
    // it becomes element 0.
    template <class T>
    void Append(const char* type, TAVIarrayStruct* array, T value) {
        Probe<void (*)(const char*, TAVIarrayStruct*, const void*)>("probe_ArrayAppend")(type, array, &value);
    }

    // Whether the plug-in asked the host for any element accessor.
    bool AskedForAccessors() const {
        // Matches by substring, so every typed accessor name counts, such as
        // PluginInt32ArrayGetProc or RuntimeArrayDirectGetInsertProc, and so does any direct-get
        // service.
        for (const std::string& name : host().lookups())
            if (name.find("ArrayGetProc") != std::string::npos || name.find("ArraySetProc") != std::string::npos ||
                name.find("ArrayDirectGet") != std::string::npos)
                return true;
        return false;
    }

    // An array of Int32 elements made by the host, with these values.
    TAVIarrayStruct* Int32Array(std::initializer_list<int32_t> values) {
        // The host takes an upper bound, not a count: three values give bound 2, and an empty list
        // gives -1.
        TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementInt32, static_cast<int32_t>(values.size()) - 1);
        int32_t index = 0;
        for (int32_t value : values)
            std::memcpy(tavhost::ArrayElementAddress(array, index++), &value, sizeof value);
        return array;
    }

    // Reads every element from 0 to the host's current bound. An empty array with bound -1 gives
    // an empty vector, and after an insert the new bound is read fresh.
    std::vector<int32_t> Int32Elements(TAVIarrayStruct* array) {
        std::vector<int32_t> values;
        for (int32_t i = 0; i <= tavhost::ArrayUBoundOf(array); ++i) {
            int32_t value;
            std::memcpy(&value, tavhost::ArrayElementAddress(array, i), sizeof value);
            values.push_back(value);
        }
        return values;
    }

    template <class T>
    T ElementOf(TAVIarrayStruct* array, int32_t index) {
        // T{} is returned, zero or nil, when the host gives no address for the index, so a
        // reference test reads nil instead of touching memory.
        T value{};
        if (void* at = tavhost::ArrayElementAddress(array, index)) std::memcpy(&value, at, sizeof value);
        return value;
    }

    // Whether a host value is still alive; asking about a dead one is not a
    // bad reference.
    bool Alive(const void* handle, tavhost::ValueKind kind) {
        // Find on a dead handle records a problem in the ledger. Copying the earlier problems
        // first, then clearing and replaying them, leaves the ledger as it was, so a later IsEmpty
        // check on problems is not tripped by this query.
        std::vector<std::string> earlier = host().ledger().problems();
        tavhost::HostValue* value = host().ledger().Find(handle, kind, "test");
        host().ledger().ClearProblems();
        for (std::string& problem : earlier) host().ledger().Problem(std::move(problem));
        return value != nullptr;
    }

    // Takes the pending exception away, so a second call returns nullopt until something raises
    // again. ExpectRaised depends on this to check each call on its own.
    std::optional<tavhost::RaisedException> Raised() { return tavhost::TakeException(); }
};

// --- Creation ------------------------------------------------------------

struct CreateCase {
    // The name the plug-in is asked to create an array of; several names share one element code.
    const char* type;
    // The element code and var type the host should record for arrays made under this name.
    int32_t elementCode;
    int32_t varType;
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.type; }

// Runs the creation checks once for each element type name, on the default host.
class ArrayCreation : public ArraysTest, public ::testing::WithParamInterface<CreateCase> {};

// The plug-in's UBound is checked against the host's stored bound, so the plug-in and the host
// must agree.
TEST_P(ArrayCreation, AsksTheHostForTheElementCodeAndUpperBound) {
    const CreateCase& c = GetParam();
    StartProbe();
    TAVIarrayStruct* array = Create(c.type, 9);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(tavhost::ArrayElementCodeOf(array), c.elementCode);
    EXPECT_EQ(tavhost::ArrayUBoundOf(array), 9);
    EXPECT_EQ(UBound(c.type, array), 9);
    // The array's var type is the array flag combined with the element's var type. For "Single"
    // that is the flag combined with 4.
    EXPECT_EQ(tavhost::ArrayVarTypeOf(array), tavhost::kVarTypeArray | c.varType);
    host().Release(array);
}

// The type names are plain identifiers, so they serve directly as test names without CaseName.
INSTANTIATE_TEST_SUITE_P(
    ElementTypes, ArrayCreation,
    ::testing::Values(CreateCase{"Integer", 0, 2}, CreateCase{"Int32", 0, 2}, CreateCase{"Single", 1, 4},
                      CreateCase{"Double", 2, 5}, CreateCase{"String", 3, 8}, CreateCase{"Object", 4, 9},
                      CreateCase{"Date", 4, 9}, CreateCase{"Dictionary", 4, 9}, CreateCase{"FolderItem", 4, 9},
                      CreateCase{"MemoryBlock", 4, 9}, CreateCase{"Variant", 4, 9}, CreateCase{"UInt8", 5, 42},
                      CreateCase{"Int8", 6, 40}, CreateCase{"UInt16", 7, 43}, CreateCase{"Int16", 8, 41},
                      CreateCase{"UInt32", 9, 44}, CreateCase{"UInteger", 9, 44}, CreateCase{"UInt64", 10, 45},
                      CreateCase{"Int64", 11, 3}, CreateCase{"Boolean", 16, 11}, CreateCase{"Text", 17, 37}),
    [](const auto& info) { return std::string(info.param.type); });

// probe_ArrayType returns true for a name it knows and reports through two out-flags whether
// arrays of it can be created or inserted into. The flags start true, so a probe that did not
// clear them fails.
TEST_F(ArraysTest, ColorAndCurrencyArraysCannotBeCreated) {
    StartProbe();
    bool canCreate = true, canInsert = true;
    auto type = Probe<bool (*)(const char*, bool*, bool*)>("probe_ArrayType");
    for (const char* name : {"Color", "Currency"}) {
        ASSERT_TRUE(type(name, &canCreate, &canInsert)) << name;
        EXPECT_FALSE(canCreate) << name;
        EXPECT_FALSE(canInsert) << name;
    }
}

// A bound of -1 is a valid empty array, not an error: both creation and UBound accept it.
TEST_F(ArraysTest, AnEmptyArrayHasUpperBoundMinusOne) {
    StartProbe();
    TAVIarrayStruct* array = Create("String", -1);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(UBound("String", array), -1);
    host().Release(array);
}

// --- Reading and writing numbers on every host -----------------------------

struct NumberCase {
    // The element type name the plug-in reads and writes with.
    const char* type;
    // Color and Currency are made from UInt32 and Int64 element storage with their own var type
    // passed in hostVarType. Every other case passes -1.
    int32_t hostCode;  // how the host makes the array
    int32_t hostVarType;
    // Bytes the element occupies; only this many bytes of bits are written and compared.
    size_t size;
    uint64_t bits;  // the value's bytes, little-endian
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.type; }

// The float's raw bits are zero-extended into 64 bits, so a Single case keeps its value in the low
// four bytes that size 4 compares.
uint64_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
}

// Values are negative or have the high bit set so that a wrong width or a sign extension shows.
// For example, Int16 -300 is stored as the two bytes of 0xFED4.
const NumberCase kNumbers[] = {
    {"Integer", tavhost::kElementInt32, -1, 4, static_cast<uint32_t>(-7)},
    {"UInteger", tavhost::kElementUInt32, -1, 4, 0xFFFFFFFEu},
    {"Boolean", tavhost::kElementBoolean, -1, 1, 1},
    {"Int8", tavhost::kElementInt8, -1, 1, static_cast<uint8_t>(-5)},
    {"UInt8", tavhost::kElementUInt8, -1, 1, 0xFE},
    {"Int16", tavhost::kElementInt16, -1, 2, static_cast<uint16_t>(-300)},
    {"UInt16", tavhost::kElementUInt16, -1, 2, 65000},
    {"Int32", tavhost::kElementInt32, -1, 4, 123456789},
    {"UInt32", tavhost::kElementUInt32, -1, 4, 4000000000u},
    {"Int64", tavhost::kElementInt64, -1, 8, static_cast<uint64_t>(-1234567890123)},
    {"UInt64", tavhost::kElementUInt64, -1, 8, 0xFEDCBA9876543210u},
    {"Single", tavhost::kElementSingle, -1, 4, Bits(2.5f)},
    {"Double", tavhost::kElementDouble, -1, 8, Bits(-1.25)},
    {"Color", tavhost::kElementUInt32, tavhost::kVarTypeColor, 4, 0x00FF8000u},
    {"Currency", tavhost::kElementInt64, tavhost::kVarTypeCurrency, 8, 123456789012345},
};

// Every host is crossed with every number case, which makes 6 × 15 = 90 tests.
class ArrayNumbers : public ArraysTest, public ::testing::WithParamInterface<std::tuple<HostVersion, NumberCase>> {};

TEST_P(ArrayNumbers, ElementWrittenIsReadBackAndLeavesItsNeighboursAlone) {
    const auto& [version, c] = GetParam();
    Start(version);
    // Bound 2 gives three elements. The checks below rely on a fresh array's elements reading as
    // zero.
    TAVIarrayStruct* array = tavhost::NewArray(c.hostCode, 2, c.hostVarType);
    ASSERT_NE(array, nullptr);

    // The middle element is written, so a write of the wrong width or at the wrong offset would
    // spill into element 0 or element 2 and fail the neighbour checks.
    Set(c.type, array, 1, c.bits);
    EXPECT_EQ(std::memcmp(tavhost::ArrayElementAddress(array, 1), &c.bits, c.size), 0) << "what the host holds";
    const uint64_t zero = 0;
    EXPECT_EQ(std::memcmp(tavhost::ArrayElementAddress(array, 0), &zero, c.size), 0);
    EXPECT_EQ(std::memcmp(tavhost::ArrayElementAddress(array, 2), &zero, c.size), 0);

    // Only the value's own bytes of the out-value are written.
    uint64_t out = 0xAAAAAAAAAAAAAAAAu;
    GetInto(c.type, array, 1, &out);
    EXPECT_EQ(std::memcmp(&out, &c.bits, c.size), 0);
    // The bytes past c.size must still hold the 0xAA fill. For an Int16 case, two bytes come back
    // and the other six stay 0xAA.
    uint64_t untouched = 0xAAAAAAAAAAAAAAAAu;
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&out) + c.size, reinterpret_cast<char*>(&untouched) + c.size,
                          sizeof out - c.size),
              0);

    // Accessors must be requested exactly on hosts without direct storage, and never on the
    // others.
    EXPECT_EQ(AskedForAccessors(), !HasDirectStorage(version))
        << "direct storage before 2017.0, the host's accessors from then on";
    // An empty optional means nothing was raised during the round trip.
    EXPECT_FALSE(Raised());
    host().Release(array);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ArrayNumbers,
                         ::testing::Combine(::testing::ValuesIn(kHostVersions), ::testing::ValuesIn(kNumbers)),
                         [](const auto& info) {
                             // The host label and type name are joined and passed through CaseName
                             // to form a test name.
                             return CaseName(std::string(std::get<0>(info.param).what) + " " +
                                             std::get<1>(info.param).type);
                         });

// Runs on all six hosts; its instantiation comes after the layout suite.
class ArraysOnEveryHost : public ArraysTest, public ::testing::WithParamInterface<HostVersion> {};

// Reading index 1 with initial true proves that a false element is written into the out-value, not
// merely left at its initial value.
TEST_P(ArraysOnEveryHost, BooleansAreWrittenAsOneAndZero) {
    Start(GetParam());
    TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementBoolean, 1);
    Set("Boolean", array, 0, true);
    Set("Boolean", array, 1, false);
    EXPECT_EQ(ElementOf<uint8_t>(array, 0), 1);
    EXPECT_EQ(ElementOf<uint8_t>(array, 1), 0);
    EXPECT_TRUE(Get<bool>("Boolean", array, 0));
    EXPECT_FALSE(Get<bool>("Boolean", array, 1, true));
    // On accessor hosts, Booleans go through the one-byte Int8 set accessor, and the Boolean set
    // accessor is never looked up.
    if (!HasDirectStorage(GetParam())) {
        EXPECT_THAT(host().lookups(), Contains("PluginInt8ArraySetProc")) << "written through the Int8 accessor";
        EXPECT_THAT(host().lookups(), Not(Contains("PluginBooleanArraySetProc")));
    }
    host().Release(array);
}

// {4, 5, 6} has bound 2, so index 2 must return 6 through the plug-in's int reader.
TEST_P(ArraysOnEveryHost, IntReadsReturnTheElement) {
    Start(GetParam());
    TAVIarrayStruct* array = Int32Array({4, 5, 6});
    EXPECT_EQ(Probe<int32_t (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayInt")(array, 2), 6);
    host().Release(array);
}

// --- References --------------------------------------------------------------

// Element types whose elements are references the array holds.
struct ReferenceCase {
    // FolderItem shares the Object element code and kind, so only the type name given to the
    // plug-in differs.
    const char* type;
    int32_t elementCode;
    tavhost::ValueKind kind;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.type; }

const ReferenceCase kReferences[] = {
    {"String", tavhost::kElementString, tavhost::ValueKind::String},
    {"Text", tavhost::kElementText, tavhost::ValueKind::Text},
    {"Object", tavhost::kElementObject, tavhost::ValueKind::Object},
    {"FolderItem", tavhost::kElementObject, tavhost::ValueKind::Object},
};

class ArrayReferences : public ArraysTest,
                        public ::testing::WithParamInterface<std::tuple<HostVersion, ReferenceCase>> {
protected:
    // The text is ignored for objects. Each value starts with one reference owned by the test; a
    // kind not in the switch gives nullptr.
    void* NewValue(tavhost::ValueKind kind, const char* text) {
        switch (kind) {
            case tavhost::ValueKind::String: return String(text);
            case tavhost::ValueKind::Text: return tavhost::NewText(text);
            case tavhost::ValueKind::Object: return tavhost::NewObject("Object");
        }
        return nullptr;
    }

    // Casts to the pointer type whose Release overload matches the kind.
    void ReleaseValue(tavhost::ValueKind kind, void* value) {
        switch (kind) {
            case tavhost::ValueKind::String: host().Release(static_cast<TAVIstringStruct*>(value)); break;
            case tavhost::ValueKind::Text: host().Release(static_cast<RuntimeText*>(value)); break;
            case tavhost::ValueKind::Object: host().Release(static_cast<TAVIobjectStruct*>(value)); break;
        }
    }
};

// The reference count is traced step by step. After Set, the array holds a reference, so releasing
// the test's own leaves the value alive. Get returns the same pointer with a fresh reference, and
// releasing it still leaves the value alive. Setting element 0 again drops the array's reference
// to first.
TEST_P(ArrayReferences, ElementsAreHeldByTheArrayAndEachReaderGetsItsOwnReference) {
    const auto& [version, c] = GetParam();
    Start(version);
    TAVIarrayStruct* array = tavhost::NewArray(c.elementCode, 1);
    void* first = NewValue(c.kind, "first");
    void* second = NewValue(c.kind, "second");

    Set(c.type, array, 0, first);
    ReleaseValue(c.kind, first);  // the array's reference keeps it
    void* read = Get<void*>(c.type, array, 0);
    ASSERT_EQ(read, first);
    ReleaseValue(c.kind, read);  // the reader's own reference
    EXPECT_TRUE(Alive(first, c.kind));

    Set(c.type, array, 0, second);
    EXPECT_FALSE(Alive(first, c.kind)) << "the replaced element was released";
    EXPECT_TRUE(Alive(second, c.kind));
    ReleaseValue(c.kind, second);
    // Element 1 was never set. The nullptr initial value and the nil result must match, so a probe
    // that wrote nothing still passes only because nil is the expected answer here.
    EXPECT_EQ(Get<void*>(c.type, array, 1, nullptr), nullptr) << "an element never set is nil";
    host().Release(array);
    // Releasing the array drops the reference it held for second, which was the last one.
    EXPECT_FALSE(Alive(second, c.kind)) << "the array's reference went with it";
}

// After the test's release, the array holds the only reference. Setting the same value again
// passes only if the new reference is taken before the old one is dropped, or if the two are seen
// to be the same; otherwise the value would be freed with its last reference. The empty problem
// list also rules out a bad reference along the way.
TEST_P(ArrayReferences, SettingAnElementToTheValueItHoldsKeepsTheValueAlive) {
    const auto& [version, c] = GetParam();
    Start(version);
    TAVIarrayStruct* array = tavhost::NewArray(c.elementCode, 0);
    void* value = NewValue(c.kind, "held");
    Set(c.type, array, 0, value);
    ReleaseValue(c.kind, value);
    // Now the array holds the only reference.

    Set(c.type, array, 0, value);
    EXPECT_TRUE(Alive(value, c.kind));
    EXPECT_EQ(ElementOf<void*>(array, 0), value);
    EXPECT_THAT(host().ledger().problems(), IsEmpty());
    host().Release(array);
    EXPECT_FALSE(Alive(value, c.kind));
}

// The same value is appended twice, so the array holds two references, one per element. The value
// survives the test's release and dies only when the array is released.
TEST_P(ArrayReferences, AppendedValuesAreHeldByTheArray) {
    const auto& [version, c] = GetParam();
    Start(version);
    TAVIarrayStruct* array = Create(c.type, -1);
    void* value = NewValue(c.kind, "kept");
    Append(c.type, array, value);
    Append(c.type, array, value);
    ReleaseValue(c.kind, value);
    EXPECT_EQ(tavhost::ArrayUBoundOf(array), 1);
    EXPECT_EQ(ElementOf<void*>(array, 1), value);
    EXPECT_TRUE(Alive(value, c.kind));
    host().Release(array);
    EXPECT_FALSE(Alive(value, c.kind));
}

// Crosses the six hosts with the four reference kinds, which makes 24 tests for each of the three
// reference tests.
INSTANTIATE_TEST_SUITE_P(Hosts, ArrayReferences,
                         ::testing::Combine(::testing::ValuesIn(kHostVersions), ::testing::ValuesIn(kReferences)),
                         [](const auto& info) {
                             return CaseName(std::string(std::get<0>(info.param).what) + " " +
                                             std::get<1>(info.param).type);
                         });

// probe_GetArrayString hands back the stored string with a new reference. The caller releases it,
// and the array's own reference keeps the string until the array goes.
TEST_P(ArraysOnEveryHost, StringReadsReturnTheElementWithAReference) {
    Start(GetParam());
    TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementString, 0);
    TAVIstringStruct* text = String("text");
    Set("String", array, 0, text);
    host().Release(text);
    TAVIstringStruct* read = Probe<TAVIstringStruct* (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayString")(array, 0);
    EXPECT_EQ(read, text);
    EXPECT_EQ(tavhost::Bytes(read), "text");
    host().Release(read);
    host().Release(array);
}

// One object is shared by every array. Each Set adds a reference and each array release drops it,
// so the final Alive check shows that only the test's own reference is left before it is released.
TEST_P(ArraysOnEveryHost, ObjectLikeElementsReadAsTheObjectWithAReference) {
    Start(GetParam());
    TAVIobjectStruct* object = tavhost::NewObject("Object");
    // Each object-like type name reads and writes an Object-element array through the object path.
    for (const char* type : {"Object", "Date", "Dictionary", "FolderItem", "MemoryBlock", "Variant"}) {
        SCOPED_TRACE(type);
        TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementObject, 0);
        Set(type, array, 0, object);
        TAVIobjectStruct* read = Get<TAVIobjectStruct*>(type, array, 0);
        EXPECT_EQ(read, object);
        host().Release(read);
        host().Release(array);
    }
    TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementObject, 0);
    Set("Object", array, 0, object);
    auto readObject = Probe<TAVIobjectStruct* (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayObject");
    auto readVariant = Probe<TAVIobjectStruct* (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayVariant");
    // Both reads run before the loop starts. Each returns the object with its own reference, and
    // the loop releases both.
    for (TAVIobjectStruct* read : {readObject(array, 0), readVariant(array, 0)}) {
        EXPECT_EQ(read, object);
        host().Release(read);
    }
    host().Release(array);
    EXPECT_TRUE(Alive(object, tavhost::ValueKind::Object));
    host().Release(object);
}

// --- Range tests -------------------------------------------------------------

struct RangeCase {
    // Used as the test name, and together with the bound and index it forms the case.
    const char* what;
    int32_t upperBound;
    int32_t index;
    // The exact message expected, spacing included; the bound and index appear in it as numbers.
    const char* message;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.what; }

class ArrayRange : public ArraysTest, public ::testing::WithParamInterface<std::tuple<HostVersion, RangeCase>> {
protected:
    // Consumes the pending exception. A failed ASSERT returns only from this helper, so the test
    // keeps running.
    void ExpectRaised(const char* message) {
        std::optional<tavhost::RaisedException> raised = Raised();
        ASSERT_TRUE(raised) << "nothing was raised";
        EXPECT_EQ(raised->className, "OutOfBoundsException");
        EXPECT_EQ(raised->message, message);
        EXPECT_EQ(raised->errorNumber, 0);
    }
};

TEST_P(ArrayRange, ReadsAndWritesOutsideTheArrayRaiseAndChangeNothing) {
    const auto& [version, c] = GetParam();
    Start(version);
    std::vector<int32_t> values;
    // The values 10, 20 and 30 for bound 2 make any stray write visible. Bound -1 makes no values
    // and an empty array.
    for (int32_t i = 0; i <= c.upperBound; ++i) values.push_back(10 * (i + 1));
    TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementInt32, c.upperBound);
    for (int32_t i = 0; i <= c.upperBound; ++i)
        std::memcpy(tavhost::ArrayElementAddress(array, i), &values[i], 4);

    // Every kind of access, read, write, int read and string read, must raise the same exception
    // and change nothing. A write of 99 that reached the storage would fail the Int32Elements
    // comparison.
    EXPECT_EQ(Get<int32_t>("Int32", array, c.index, 77), 77) << "the out-value is left alone";
    ExpectRaised(c.message);
    Set("Int32", array, c.index, 99);
    ExpectRaised(c.message);
    EXPECT_EQ(Int32Elements(array), values);
    EXPECT_EQ(Probe<int32_t (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayInt")(array, c.index), 0);
    ExpectRaised(c.message);
    host().Release(array);

    TAVIarrayStruct* strings = tavhost::NewArray(tavhost::kElementString, c.upperBound);
    EXPECT_EQ(Probe<TAVIstringStruct* (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayString")(strings, c.index),
              nullptr);
    ExpectRaised(c.message);
    host().Release(strings);
}

// Covers one past the end, far past, below zero and an empty array. For bound 2 and index 3 the
// message says too big with range 0 to 2; for index -1 it says too small.
INSTANTIATE_TEST_SUITE_P(
    Hosts, ArrayRange,
    ::testing::Combine(
        ::testing::ValuesIn(kHostVersions),
        ::testing::Values(
            RangeCase{"one past the end", 2, 3, "Parameter index  is too big. Range is 0 to 2, but value is 3."},
            RangeCase{"far past the end", 2, 1000, "Parameter index  is too big. Range is 0 to 2, but value is 1000."},
            RangeCase{"below zero", 2, -1, "Parameter index  is too small. Range is 0 to 2, but value is -1."},
            RangeCase{"any index of an empty array", -1, 0,
                      "Parameter index  is too big. Range is 0 to -1, but value is 0."})),
    [](const auto& info) {
        return CaseName(std::string(std::get<0>(info.param).what) + " " + std::get<1>(info.param).what);
    });

// A 2008.0 host that hides RuntimeUBound still yields the out-of-range exception, so the bound
// comes from the array object's stored bound word.
TEST_F(ArraysTest, WithoutTheHostsBoundTheStoredBoundStillGuardsTheStorage) {
    tavhost::HostConfig config;
    config.version = 2008.0;
    config.hiddenServices = {"RuntimeUBound"};
    StartProbe(std::move(config));
    TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementInt32, -1);
    EXPECT_EQ(Get<int32_t>("Int32", array, 0, 77), 77);
    std::optional<tavhost::RaisedException> raised = Raised();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, "Parameter index  is too big. Range is 0 to -1, but value is 0.");
    host().Release(array);
}

// --- Null arrays ---------------------------------------------------------------

TEST_P(ArraysOnEveryHost, NullArraysAreLeftAloneSilently) {
    // Every entry point given a nil array returns its neutral answer: the untouched 77, a bound of
    // -1, nullptr or 0. Nothing is raised, and no accessor or insert service is looked up, so the
    // check happens before any host lookup.
    Start(GetParam());
    EXPECT_EQ(Get<int32_t>("Int32", nullptr, 0, 77), 77);
    Set("Int32", nullptr, 0, 5);
    Append("Int32", nullptr, 5);
    Insert("String", nullptr, 0, static_cast<TAVIstringStruct*>(nullptr));
    EXPECT_EQ(UBound("Int32", nullptr), -1);
    EXPECT_EQ(Probe<int32_t (*)(TAVIarrayStruct*)>("probe_MyArrayUBound")(nullptr), -1);
    EXPECT_EQ(Probe<void* (*)(TAVIarrayStruct*)>("probe_ArrayBasePointer")(nullptr), nullptr);
    EXPECT_EQ(Probe<int32_t (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayInt")(nullptr, 0), 0);
    EXPECT_EQ(Probe<TAVIobjectStruct* (*)(TAVIarrayStruct*, int32_t)>("probe_GetArrayVariant")(nullptr, 0), nullptr);
    EXPECT_FALSE(Raised());
    EXPECT_FALSE(AskedForAccessors());
    EXPECT_THAT(host().lookups(), Not(Contains("PluginInt32ArrayInsertProc")));
}

// --- Insert and append -----------------------------------------------------------

TEST_P(ArraysOnEveryHost, AppendAndInsertGrowTheArrayAndReadsSeeTheNewStorage) {
    // The append and the two inserts trace to {5, 10, 15, 20, 30, 40}. The later Get and Set at
    // index 5 show that the plug-in reads the grown storage, not a stale address.
    Start(GetParam());
    TAVIarrayStruct* array = Int32Array({10, 20, 30});
    Append("Int32", array, 40);
    Insert("Int32", array, 0, 5);
    Insert("Int32", array, 2, 15);
    EXPECT_EQ(Int32Elements(array), (std::vector<int32_t>{5, 10, 15, 20, 30, 40}));
    EXPECT_EQ(UBound("Int32", array), 5);
    EXPECT_EQ(Probe<int32_t (*)(TAVIarrayStruct*)>("probe_MyArrayUBound")(array), 5);
    EXPECT_EQ(Get<int32_t>("Int32", array, 5), 40);
    Set("Int32", array, 5, 45);
    EXPECT_EQ(Int32Elements(array).back(), 45);
    EXPECT_FALSE(Raised());
    host().Release(array);
}

// All five type names append through the object insert proc. The lookup log holds it once, so the
// first lookup is kept and reused for later arrays.
TEST_F(ArraysTest, FolderItemDictionaryAndDateArraysInsertAsObjects) {
    StartProbe();
    TAVIobjectStruct* object = tavhost::NewObject("Object");
    for (const char* type : {"FolderItem", "Dictionary", "Date", "MemoryBlock", "Variant"}) {
        SCOPED_TRACE(type);
        TAVIarrayStruct* array = Create(type, -1);
        Append(type, array, object);
        EXPECT_EQ(ElementOf<TAVIobjectStruct*>(array, 0), object);
        host().Release(array);
    }
    host().Release(object);
    std::vector<std::string> inserts;
    for (const std::string& name : host().lookups())
        if (name.find("InsertProc") != std::string::npos) inserts.push_back(name);
    EXPECT_THAT(inserts, ElementsAre("PluginObjectArrayInsertProc")) << "found once, then kept";
}

// The host is started without the typed Double insert proc, and the probe gets the same config.
// Append must fall back to the generic direct-get insert proc.
TEST_F(ArraysTest, InsertWithoutTheTypedServiceUsesTheGenericOne) {
    StartHostWithout({"PluginDoubleArrayInsertProc"});
    StartProbe(host().config());
    TAVIarrayStruct* array = tavhost::NewArray(tavhost::kElementDouble, -1);
    Append("Double", array, 2.5);
    EXPECT_EQ(ElementOf<double>(array, 0), 2.5);
    EXPECT_THAT(host().lookups(), Contains("RuntimeArrayDirectGetInsertProc"));
    host().Release(array);
}

// On a 2017.0 host, a Double accessor for Int32 elements is refused without an exception. The read
// leaves 7.5 in place and the write leaves {1, 2} unchanged.
TEST_F(ArraysTest, AccessorsOfAnotherElementTypeAreRefused) {
    StartProbe(2017.0);
    TAVIarrayStruct* array = Int32Array({1, 2});
    EXPECT_EQ(Get<double>("Double", array, 0, 7.5), 7.5) << "no Double accessor for Int32 elements";
    Set("Double", array, 0, 9.0);
    EXPECT_EQ(Int32Elements(array), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(Raised());
    host().Release(array);
}

// --- The direct layouts -------------------------------------------------------

struct LayoutCase {
    // The host version and the layout its arrays keep.
    HostVersion host;
    int layout;  // 0: bytes 8 and 24, 1: bytes 28 and 44, 2: none
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.host.what; }

// Offsets of the storage and bound words of each direct layout.
constexpr size_t kLayoutWords[2][2] = {{8, 24}, {28, 44}};

// A word of a layout the host does not have: empty, and not to be read at all
// where AddressSanitizer can mark a word alone (the second word of each
// eight-byte granule).
bool Retired(TAVIarrayStruct* array, size_t offset) {
    // Under AddressSanitizer, a poisoned word counts as retired without being read, since reading
    // it would be reported. Otherwise a retired word must hold null.
    void* word = reinterpret_cast<char*>(array) + offset;
#if defined(__SANITIZE_ADDRESS__)
    if (__asan_region_is_poisoned(word, sizeof(void*))) return true;
#endif
    return *static_cast<void**>(word) == nullptr;
}

class ArrayLayout : public ArraysTest, public ::testing::WithParamInterface<LayoutCase> {};

// Only the layout matching the host version holds the element-0 address and the current bound. The
// other layout, or both on accessor hosts, stay retired. After two appends the bound must read 4
// and the storage word must follow the grown storage.
TEST_P(ArrayLayout, HostKeepsOnlyTheLayoutOfItsVersionInStep) {
    const LayoutCase& c = GetParam();
    Start(c.host);
    TAVIarrayStruct* array = Int32Array({1, 2, 3});
    auto expectLayouts = [&](int32_t upperBound) {
        for (int layout = 0; layout < 2; ++layout) {
            // kLayoutWords holds the storage and bound offsets for layouts 0 and 1; layout 2 never
            // matches either.
            const auto [storageWord, boundWord] = kLayoutWords[layout];
            if (layout == c.layout) {
                EXPECT_EQ(ObjectWord<void*>(array, storageWord), tavhost::ArrayElementAddress(array, 0));
                EXPECT_EQ(ObjectWord<int32_t>(array, boundWord), upperBound);
            } else {
                EXPECT_TRUE(Retired(array, storageWord)) << "byte " << storageWord;
                EXPECT_TRUE(Retired(array, boundWord)) << "byte " << boundWord;
            }
        }
    };
    expectLayouts(2);
    Append("Int32", array, 4);
    Append("Int32", array, 5);
    expectLayouts(4);
    host().Release(array);
}

// A decoy pointer and a bound of 17 are written over the version's layout words. The probe must
// report exactly those, which proves it reads the words rather than asking the host. Hosts without
// direct storage give nullptr and the host's bound of 2.
TEST_P(ArrayLayout, StorageAndBoundAreReadFromTheWordsOfTheHostVersion) {
    const LayoutCase& c = GetParam();
    Start(c.host);
    TAVIarrayStruct* array = Int32Array({1, 2, 3});
    int32_t decoy[4] = {};
    if (c.layout < 2) {
        ObjectWord<void*>(array, kLayoutWords[c.layout][0]) = decoy;
        ObjectWord<int32_t>(array, kLayoutWords[c.layout][1]) = 17;
    }
    void* base = Probe<void* (*)(TAVIarrayStruct*)>("probe_ArrayBasePointer")(array);
    int32_t upperBound = Probe<int32_t (*)(TAVIarrayStruct*)>("probe_MyArrayUBound")(array);
    if (c.layout < 2) {
        EXPECT_EQ(base, decoy);
        EXPECT_EQ(upperBound, 17);
    } else {
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(upperBound, 2) << "the host's own answer";
    }
    // Puts the real layout words back before release, so the host frees its actual storage and not
    // the decoy.
    tavhost::RestoreArrayLayout(array);
    host().Release(array);
}

// Uses the index order of kHostVersions: hosts 0 and 1 get layout 0, hosts 2 and 3 get layout 1,
// and hosts 4 and 5 get none.
INSTANTIATE_TEST_SUITE_P(Hosts, ArrayLayout,
                         ::testing::Values(LayoutCase{kHostVersions[0], 0}, LayoutCase{kHostVersions[1], 0},
                                           LayoutCase{kHostVersions[2], 1}, LayoutCase{kHostVersions[3], 1},
                                           LayoutCase{kHostVersions[4], 2}, LayoutCase{kHostVersions[5], 2}),
                         [](const auto& info) { return CaseName(info.param.host.what); });

INSTANTIATE_TEST_SUITE_P(Hosts, ArraysOnEveryHost, ::testing::ValuesIn(kHostVersions),
                         [](const auto& info) { return CaseName(info.param.what); });

// --- The host's own array services ------------------------------------------------

class ArrayHostServices : public ArraysTest {
protected:
    // Resolves a host service by name and casts it to the given function type, so these tests call
    // the host directly with no plug-in in between.
    template <class Fn>
    static Fn Service(const char* name) {
        return reinterpret_cast<Fn>(tavhost::Host::Resolve(name));
    }
};

// Refuses element code 12, a bound of -2, and a Double array of 0x7FFFFFF0 elements. The last
// would need about 17 billion bytes, beyond any 32-bit address space.
TEST_F(ArrayHostServices, CreationRefusesUnknownCodesAndBoundsBelowMinusOne) {
    auto create = Service<TAVICreateArray_fn>("RuntimeArrayCreateSingleDimBoundedArray");
    EXPECT_EQ(create(12, 3), nullptr);
    EXPECT_EQ(create(tavhost::kElementInt32, -2), nullptr);
    EXPECT_EQ(create(tavhost::kElementDouble, 0x7FFFFFF0), nullptr) << "more than a 32-bit process could hold";
}

// Anything that is not an array, whether nil or a plain object, reports a bound of -1.
TEST_F(ArrayHostServices, UpperBoundOfAnythingButAnArrayIsMinusOne) {
    auto ubound = Service<TAVIGetArrayUBound_fn>("RuntimeUBound");
    TAVIobjectStruct* object = tavhost::NewObject("Object");
    EXPECT_EQ(ubound(nullptr), -1);
    EXPECT_EQ(ubound(object), -1);
    host().Release(object);
}

// Lookups answer for the same kind at the same width. The four-byte Int32, Integer and UInt32
// getters accept Int32 elements, and the one-byte Int8 and Boolean accessors accept each other's
// elements. Single on Int32 and Double on Int64 are refused as another kind, Int16 on Int32 as
// another width.
TEST_F(ArrayHostServices, TypedLookupsAnswerOnlyForElementsOfTheirWidthAndKind) {
    struct Case {
        const char* service;
        int32_t elementCode;
        bool answers;
    };
    const Case cases[] = {
        {"PluginInt32ArrayGetProc", tavhost::kElementInt32, true},
        {"PluginIntegerArrayGetProc", tavhost::kElementInt32, true},
        {"PluginUInt32ArrayGetProc", tavhost::kElementInt32, true},
        {"PluginColorArraySetProc", tavhost::kElementUInt32, true},
        {"PluginCurrencyArrayGetProc", tavhost::kElementInt64, true},
        {"PluginInt8ArraySetProc", tavhost::kElementBoolean, true},
        {"PluginBooleanArrayGetProc", tavhost::kElementUInt8, true},
        {"PluginSingleArrayGetProc", tavhost::kElementInt32, false},
        {"PluginDoubleArrayGetProc", tavhost::kElementInt64, false},
        {"PluginInt16ArrayGetProc", tavhost::kElementInt32, false},
        {"PluginStringArrayGetProc", tavhost::kElementObject, false},
        {"PluginObjectArrayInsertProc", tavhost::kElementObject, true},
        {"PluginObjectArrayInsertProc", tavhost::kElementString, false},
        {"PluginTextArraySetProc", tavhost::kElementText, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " on element code " + std::to_string(c.elementCode));
        TAVIarrayStruct* array = tavhost::NewArray(c.elementCode, 0);
        auto lookup = Service<TAVIArrayAccessorLookup_fn>(c.service);
        ASSERT_NE(lookup, nullptr);
        // Lookups are called with the array. Each must answer on its own case and give nullptr for
        // a nil array.
        EXPECT_EQ(lookup(array) != nullptr, c.answers);
        EXPECT_EQ(lookup(nullptr), nullptr);
        host().Release(array);
    }
}

// The generic direct-get set proc is cast to an object setter before use. A direct read then hands
// back the object with a fresh reference. Index 1 of this one-element array raises
// OutOfBoundsException and returns nullptr, and a String reader on Object elements returns
// nullptr.
TEST_F(ArrayHostServices, DirectReadsHandTheCallerAReferenceAndGuardTheirRange) {
    TAVIarrayStruct* objects = tavhost::NewArray(tavhost::kElementObject, 0);
    TAVIobjectStruct* object = tavhost::NewObject("Object");
    auto set = reinterpret_cast<TAVIArraySetObject_fn>(
        Service<TAVIArrayAccessorLookup_fn>("RuntimeArrayDirectGetSetProc")(objects));
    ASSERT_NE(set, nullptr);
    set(objects, 0, object);
    host().Release(object);
    TAVIobjectStruct* read = Service<TAVIGetArrayObject_fn>("RuntimeDirectReadObjectArray")(objects, 0);
    EXPECT_EQ(read, object);
    host().Release(read);
    EXPECT_TRUE(Alive(object, tavhost::ValueKind::Object));
    EXPECT_EQ(Service<TAVIGetArrayObject_fn>("RuntimeDirectReadObjectArray")(objects, 1), nullptr);
    std::optional<tavhost::RaisedException> raised = Raised();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "OutOfBoundsException");
    EXPECT_EQ(Service<TAVIGetArrayString_fn>("RuntimeDirectReadStringArray")(objects, 0), nullptr)
        << "not a String array";
    host().Release(objects);

    TAVIarrayStruct* bytes = tavhost::NewArray(tavhost::kElementInt8, 0);
    *static_cast<int8_t*>(tavhost::ArrayElementAddress(bytes, 0)) = -3;
    // The int reader sign-extends an Int8 element, so -3 stays -3.
    EXPECT_EQ(Service<TAVIGetArrayInt_fn>("RuntimeDirectReadIntArray")(bytes, 0), -3);
    host().Release(bytes);
}

// --- Variants ----------------------------------------------------------------------

struct VariantCase {
    // The test name; a Double or Boolean type appears twice under different labels.
    const char* what;
    const char* type;  // as the test plug-in names the maker
    // The value's raw bits for numeric makers; for String and Text makers it is unused.
    uint64_t bits;
    const char* text;  // for String and Text variants: their characters
    // The var type and each conversion the host's readers and the variant's properties must
    // return.
    int32_t varType;
    int32_t int32Value;
    int64_t longValue;
    double doubleValue;
    bool booleanValue;
    const char* stringValue;
};

void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.what; }

// UInt32 4000000000 reads as Int32 -294967296, that is, minus 2^32. Double -1.75 reads as -1, a
// truncation. "12.5abc" converts through its leading number 12.5. "True" and "abc" read as 0, but
// only "True" is a true Boolean.
const VariantCase kVariants[] = {
    {"Integer", "Integer", 42, nullptr, 2, 42, 42, 42.0, true, "42"},
    {"Int32", "Int32", static_cast<uint32_t>(-7), nullptr, 2, -7, -7, -7.0, true, "-7"},
    {"UInt32 above Int32", "UInt32", 4000000000u, nullptr, 44, -294967296, 4000000000, 4e9, true, "4000000000"},
    {"Int64", "Int64", static_cast<uint64_t>(-1234567890123), nullptr, 3, static_cast<int32_t>(-1234567890123),
     -1234567890123, -1234567890123.0, true, "-1234567890123"},
    {"UInt64", "UInt64", 10000000000000000000u, nullptr, 45, static_cast<int32_t>(10000000000000000000u),
     static_cast<int64_t>(10000000000000000000u), 1e19, true, "10000000000000000000"},
    {"Single", "Single", Bits(2.5f), nullptr, 4, 2, 2, 2.5, true, "2.5"},
    {"Double", "Double", Bits(-1.75), nullptr, 5, -1, -1, -1.75, true, "-1.75"},
    {"Double zero", "Double", Bits(0.0), nullptr, 5, 0, 0, 0.0, false, "0"},
    {"Boolean true", "Boolean", 1, nullptr, 11, 1, 1, 1.0, true, "True"},
    {"Boolean false", "Boolean", 0, nullptr, 11, 0, 0, 0.0, false, "False"},
    {"String with a number", "String", 0, "12.5abc", 8, 12, 12, 12.5, true, "12.5abc"},
    {"String True", "String", 0, "True", 8, 0, 0, 0.0, true, "True"},
    {"String without a number", "String", 0, "abc", 8, 0, 0, 0.0, false, "abc"},
    {"Ptr", "Ptr", 0x1234, nullptr, 26, 0x1234, 0x1234, 4660.0, true, "4660"},
    {"Text with a number", "Text", 0, "7.25", 37, 7, 7, 7.25, true, "7.25"},
    {"Text with an accent", "Text", 0, "h\xC3\xA9", 37, 0, 0, 0.0, false, "h\xC3\xA9"},
};

class NewVariants : public ArraysTest {
protected:
    // Numeric makers get the address of the bits. String and Text makers get the address of a new
    // host value, which the test then releases, so the variant must hold its own reference.
    TAVIobjectStruct* Make(const VariantCase& c) {
        auto make = Probe<TAVIobjectStruct* (*)(const char*, const void*)>("probe_NewVariant");
        if (!c.text) return make(c.type, &c.bits);
        if (std::string(c.type) == "Text") {
            RuntimeText* text = tavhost::NewText(c.text);
            TAVIobjectStruct* variant = make(c.type, &text);
            host().Release(text);
            return variant;
        }
        TAVIstringStruct* text = String(c.text);
        TAVIobjectStruct* variant = make(c.type, &text);
        host().Release(text);
        return variant;
    }

    // Probes a property through the framework helper for the given type. found reports whether the
    // helper found it, and the value starts at T{}.
    template <class T>
    T Property(const char* type, TAVIobjectStruct* object, const char* name, bool* found) {
        T value{};
        *found = Probe<bool (*)(const char*, TAVIobjectStruct*, const char*, void*)>("probe_GetProp")(type, object,
                                                                                                        name, &value);
        return value;
    }

    // Calls host services by name without going through the plug-in.
    template <class Fn>
    static Fn Service(const char* name) {
        return reinterpret_cast<Fn>(tavhost::Host::Resolve(name));
    }

    int32_t VarType(TAVIobjectStruct* value) {
        // -99 stands in when the global var type method cannot be resolved, so the comparison
        // fails instead of calling through null.
        auto varType = reinterpret_cast<TAVIVarType_fn>(tavhost::GlobalMethod(TAVI_VARTYPE_DECLARATION));
        return varType ? varType(value) : -99;
    }
};

class VariantValues : public NewVariants, public ::testing::WithParamInterface<VariantCase> {};

// Every conversion is checked twice, once through the host's reader services and once through the
// variant's properties. Both must match the table.
TEST_P(VariantValues, HoldTheValueAndAnswerTheLanguagesConversions) {
    const VariantCase& c = GetParam();
    StartProbe();
    TAVIobjectStruct* variant = Make(c);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(VarType(variant), c.varType);

    // Through the host's readers.
    EXPECT_EQ(Service<TAVIVariantToInt32_fn>("VariantToInt32")(variant), c.int32Value);
    EXPECT_EQ(Service<TAVIVariantToInt64_fn>("VariantToInt64")(variant), c.longValue);
    // The Single expectation is the double value narrowed to float; 2.5 and -1.75 narrow exactly.
    EXPECT_EQ(Service<TAVIVariantToSingle_fn>("VariantToSingle")(variant), static_cast<float>(c.doubleValue));
    EXPECT_EQ(Service<TAVIVariantToDouble_fn>("VariantToDouble")(variant), c.doubleValue);
    EXPECT_EQ(Service<TAVIVariantToBoolean_fn>("VariantToBoolean")(variant), c.booleanValue);
    TAVIstringStruct* text = Service<TAVIVariantToString_fn>("VariantToString")(variant);
    EXPECT_EQ(tavhost::Bytes(text), c.stringValue);
    host().Release(text);

    // Through the variant's properties, read with the framework's helpers.
    bool found = false;
    EXPECT_EQ(Property<int32_t>("Integer", variant, "Type", &found), c.varType);
    EXPECT_TRUE(found);
    EXPECT_EQ(Property<int32_t>("Int32", variant, "Int32Value", &found), c.int32Value);
    EXPECT_TRUE(found);
    EXPECT_EQ(Property<int64_t>("Int64", variant, "LongValue", &found), c.longValue);
    EXPECT_TRUE(found);
    EXPECT_EQ(Property<float>("Single", variant, "SingleValue", &found), static_cast<float>(c.doubleValue));
    EXPECT_TRUE(found);
    EXPECT_EQ(Property<double>("Double", variant, "DoubleValue", &found), c.doubleValue);
    EXPECT_TRUE(found);
    EXPECT_EQ(Property<bool>("Boolean", variant, "BooleanValue", &found), c.booleanValue);
    EXPECT_TRUE(found);
    TAVIstringStruct* property = Property<TAVIstringStruct*>("String", variant, "StringValue", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(tavhost::Bytes(property), c.stringValue);
    host().Release(property);
    host().Release(variant);
}

INSTANTIATE_TEST_SUITE_P(Values, VariantValues, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return CaseName(info.param.what); });

// Without IntegerToVariant, the probe builds the variant with Int32ToVariant. The variant still
// reports the Integer var type and the value 5.
TEST_F(NewVariants, IntegerVariantsComeFromInt32ToVariantOnHostsWithoutIntegerToVariant) {
    StartHostWithout({"IntegerToVariant"});
    StartProbe(host().config());
    int32_t value = 5;
    auto make = Probe<TAVIobjectStruct* (*)(const char*, const void*)>("probe_NewVariant");
    TAVIobjectStruct* variant = make("Integer", &value);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(VarType(variant), tavhost::kVarTypeInteger);
    EXPECT_EQ(Service<TAVIVariantToInt32_fn>("VariantToInt32")(variant), 5);
    EXPECT_THAT(host().lookups(), Contains("Int32ToVariant"));
    host().Release(variant);
}

// With the Double and String makers hidden, creating either kind returns nullptr rather than
// another kind of variant.
TEST_F(NewVariants, MissingServiceGivesNoVariant) {
    StartHostWithout({"DoubleToVariant", "StringToVariant"});
    StartProbe(host().config());
    auto make = Probe<TAVIobjectStruct* (*)(const char*, const void*)>("probe_NewVariant");
    double value = 1.5;
    EXPECT_EQ(make("Double", &value), nullptr);
    TAVIstringStruct* text = String("x");
    EXPECT_EQ(make("String", &text), nullptr);
    host().Release(text);
}

// A nil String or Text becomes a variant of that var type whose string conversion is empty.
TEST_F(NewVariants, NilStringsAndNilTextAreEmpty) {
    StartProbe();
    auto make = Probe<TAVIobjectStruct* (*)(const char*, const void*)>("probe_NewVariant");
    const void* nil = nullptr;
    for (const char* type : {"String", "Text"}) {
        SCOPED_TRACE(type);
        TAVIobjectStruct* variant = make(type, &nil);
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(VarType(variant), std::string(type) == "Text" ? tavhost::kVarTypeText : tavhost::kVarTypeString);
        TAVIstringStruct* text = Service<TAVIVariantToString_fn>("VariantToString")(variant);
        EXPECT_EQ(tavhost::Bytes(text), "");
        host().Release(text);
        host().Release(variant);
    }
}

// An object passed where a variant is expected reports the Object var type, converts to Int32 0
// and to a nil string. Nil reports the Nil var type and converts to Double 0.0.
TEST_F(NewVariants, ObjectsAndArraysAreTheirOwnVariants) {
    StartProbe();
    TAVIobjectStruct* object = tavhost::NewObject("Object");
    EXPECT_EQ(VarType(nullptr), tavhost::kVarTypeNil);
    EXPECT_EQ(VarType(object), tavhost::kVarTypeObject);
    EXPECT_EQ(Service<TAVIVariantToInt32_fn>("VariantToInt32")(object), 0);
    EXPECT_EQ(Service<TAVIVariantToString_fn>("VariantToString")(object), nullptr);
    EXPECT_EQ(Service<TAVIVariantToDouble_fn>("VariantToDouble")(nullptr), 0.0);
    host().Release(object);
}

struct ArrayVarTypeCase {
    // The element code the host builds the array with.
    int32_t elementCode;
    // A var type passed instead of the element's own, as Date and Currency use; -1 elsewhere.
    int32_t varTypeOverride;
    // The var type the array must report.
    int32_t varType;
};

void PrintTo(const ArrayVarTypeCase& c, std::ostream* os) { *os << "element code " << c.elementCode; }

class ArrayVarTypes : public NewVariants, public ::testing::WithParamInterface<ArrayVarTypeCase> {};

// The global var type method and the array's Type property must agree on the expected value.
TEST_P(ArrayVarTypes, AreTheArrayBitWithTheElementsCode) {
    const ArrayVarTypeCase& c = GetParam();
    StartProbe();
    TAVIarrayStruct* array = tavhost::NewArray(c.elementCode, 0, c.varTypeOverride);
    EXPECT_EQ(VarType(array), c.varType);
    bool found = false;
    EXPECT_EQ(Property<int32_t>("Integer", array, "Type", &found), c.varType) << "the array's Type property";
    EXPECT_TRUE(found);
    host().Release(array);
}

// Date arrays are Object-element arrays with the Date var type, and Currency arrays are Int64
// arrays with the Currency var type. Each expected var type differs, so the names built from it do
// not clash.
INSTANTIATE_TEST_SUITE_P(
    Elements, ArrayVarTypes,
    ::testing::Values(ArrayVarTypeCase{tavhost::kElementInt32, -1, 0x1002},
                      ArrayVarTypeCase{tavhost::kElementInt64, -1, 0x1003},
                      ArrayVarTypeCase{tavhost::kElementSingle, -1, 0x1004},
                      ArrayVarTypeCase{tavhost::kElementDouble, -1, 0x1005},
                      ArrayVarTypeCase{tavhost::kElementObject, tavhost::kVarTypeDate, 0x1007},
                      ArrayVarTypeCase{tavhost::kElementString, -1, 0x1008},
                      ArrayVarTypeCase{tavhost::kElementObject, -1, 0x1009},
                      ArrayVarTypeCase{tavhost::kElementBoolean, -1, 0x100B},
                      ArrayVarTypeCase{tavhost::kElementInt64, tavhost::kVarTypeCurrency, 0x1006},
                      ArrayVarTypeCase{tavhost::kElementUInt8, -1, 0x1000 | tavhost::kVarTypeUInt8},
                      ArrayVarTypeCase{tavhost::kElementText, -1, 0x1000 | tavhost::kVarTypeText}),
    [](const auto& info) { return "code_" + std::to_string(info.param.varType); });

// --- Properties ------------------------------------------------------------------------

struct PropertyCase {
    // The test name, which also states which fallback services a case exercises.
    const char* what;
    const char* declaredType;  // of the property, as the class declares it
    const char* helper;        // the framework's helper, as the test plug-in names it
    // The value's raw bits and the byte count compared after the round trip.
    uint64_t bits;
    size_t size;
    // Services removed from the host before the probe starts, so the helper must fall back to the
    // ones named in the label.
    std::set<std::string> hidden;  // services the host lacks
};

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.what; }

class PropertyHelpers : public ArraysTest, public ::testing::WithParamInterface<PropertyCase> {};

// Defines a class with one property of the declared type, writes the bits through the helper and
// reads them back. A missing property returns false and leaves the 0x5555 out-value untouched.
TEST_P(PropertyHelpers, WrittenValueIsReadBack) {
    const PropertyCase& c = GetParam();
    StartHostWithout(c.hidden);
    StartProbe(host().config());
    tavhost::HostClass* cls = tavhost::AddClass("Gauge", tavhost::FindClass("Object"));
    cls->AddProperty("Reading", c.declaredType);
    TAVIobjectStruct* gauge = tavhost::NewObject("Gauge");

    auto set = Probe<bool (*)(const char*, TAVIobjectStruct*, const char*, const void*)>("probe_SetProp");
    auto get = Probe<bool (*)(const char*, TAVIobjectStruct*, const char*, void*)>("probe_GetProp");
    EXPECT_TRUE(set(c.helper, gauge, "Reading", &c.bits));
    uint64_t out = 0;
    EXPECT_TRUE(get(c.helper, gauge, "Reading", &out));
    EXPECT_EQ(std::memcmp(&out, &c.bits, c.size), 0);

    uint64_t untouched = 0x5555;
    EXPECT_FALSE(get(c.helper, gauge, "NoSuchProperty", &untouched));
    EXPECT_EQ(untouched, 0x5555u);
    host().Release(gauge);
}

// The last four cases hide the typed services. For example, Color must then go through the Int
// services and still read back 0x00654321.
INSTANTIATE_TEST_SUITE_P(
    Helpers, PropertyHelpers,
    ::testing::Values(
        PropertyCase{"Int32", "Int32", "Int32", static_cast<uint32_t>(-9), 4, {}},
        PropertyCase{"UInt32", "UInt32", "UInt32", 4000000000u, 4, {}},
        PropertyCase{"Int64", "Int64", "Int64", static_cast<uint64_t>(-9876543210), 8, {}},
        PropertyCase{"UInt64", "UInt64", "UInt64", 0xF000000000000001u, 8, {}},
        PropertyCase{"Int16", "Int16", "Int16", static_cast<uint16_t>(-2), 2, {}},
        PropertyCase{"UInt16", "UInt16", "UInt16", 60000, 2, {}},
        PropertyCase{"Int8", "Int8", "Int8", static_cast<uint8_t>(-100), 1, {}},
        PropertyCase{"UInt8 through the Boolean services", "UInt8", "UInt8", 1, 1, {}},
        PropertyCase{"Boolean", "Boolean", "Boolean", 1, 1, {}},
        PropertyCase{"Double", "Double", "Double", Bits(3.25), 8, {}},
        PropertyCase{"Color", "Color", "Color", 0x00123456, 4, {}},
        PropertyCase{"Color through the Int services", "Color", "Color", 0x00654321, 4,
                     {"TAVIGetPropValueColor", "TAVISetPropValueColor"}},
        PropertyCase{"Currency through the Int64 services", "Currency", "Currency", 123456789, 8,
                     {"TAVIGetPropValueCurrency", "TAVISetPropValueCurrency"}},
        PropertyCase{"Integer through the Int services", "Integer", "Integer", static_cast<uint32_t>(-3), 4,
                     {"TAVIGetPropValueInteger", "TAVISetPropValueInteger"}},
        PropertyCase{"UInteger through the UInt32 services", "UInteger", "UInteger", 3000000000u, 4,
                     {"TAVIGetPropValueUInteger", "TAVISetPropValueUInteger"}}),
    [](const auto& info) { return CaseName(info.param.what); });

// Releasing the test's references right after the sets shows that the holder keeps its own. Each
// get then returns the stored value with a new reference, which the test releases before releasing
// the holder.
TEST_F(ArraysTest, StringAndObjectPropertiesHandTheReaderAReference) {
    StartProbe();
    tavhost::HostClass* cls = tavhost::AddClass("Holder", tavhost::FindClass("Object"));
    cls->AddProperty("Label", "String");
    cls->AddProperty("Item", "Object");
    TAVIobjectStruct* holder = tavhost::NewObject("Holder");
    TAVIobjectStruct* item = tavhost::NewObject("Object");
    TAVIstringStruct* label = String("label");
    auto set = Probe<bool (*)(const char*, TAVIobjectStruct*, const char*, const void*)>("probe_SetProp");
    auto get = Probe<bool (*)(const char*, TAVIobjectStruct*, const char*, void*)>("probe_GetProp");
    EXPECT_TRUE(set("String", holder, "Label", &label));
    EXPECT_TRUE(set("Object", holder, "Item", &item));
    host().Release(label);
    host().Release(item);
    TAVIstringStruct* readLabel = nullptr;
    TAVIobjectStruct* readItem = nullptr;
    EXPECT_TRUE(get("String", holder, "Label", &readLabel));
    EXPECT_TRUE(get("Object", holder, "Item", &readItem));
    EXPECT_EQ(tavhost::Bytes(readLabel), "label");
    EXPECT_EQ(readItem, item);
    host().Release(readLabel);
    host().Release(readItem);
    host().Release(holder);
}

}  // namespace
