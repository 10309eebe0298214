// qvrutil's arrays held in variants and its class-membership tests, through
// the registered global methods: every element type the methods take, read
// and written (set, append, one past that), on a host with accessor
// services, on one whose arrays are read directly, and on one without the
// variant readers, where the variants' properties answer.
#include <algorithm>
#include <cstring>
#include <optional>

#include "classes/arrays.h"
#include "qvrutil_fixture.h"

namespace {

using tavhost::NewArray;

using GetArrayFn = TAVIarrayStruct* (*)(TAVIobjectStruct*);
using UboundFn = int32_t (*)(TAVIobjectStruct*);
using GetValueFn = TAVIobjectStruct* (*)(TAVIobjectStruct*, int32_t);
using SetValueFn = void (*)(TAVIobjectStruct*, int32_t, TAVIobjectStruct*);
using IsAFn = bool (*)(TAVIobjectStruct*, TAVIstringStruct*);

const std::set<std::string> kVariantReaders = {"VariantToInt32",  "VariantToInt64",   "VariantToSingle",
                                               "VariantToDouble", "VariantToBoolean", "VariantToString"};

struct HostSetup {
    const char* what;
    double version;
    bool withoutReaders;  // no "VariantTo..." services and no "VarType"
};

const HostSetup kHosts[] = {
    {"host with array accessors", 2019.02, false},
    {"host whose arrays plug-ins read directly", 2016.0, false},
    {"host without the variant readers", 2019.02, true},
};

// Copies the object representation of `value` into a string of exactly `sizeof value` bytes, so
// expected element contents compare byte for byte with ElementBytes; for example,
// BytesOf<int32_t>(41) is four bytes in the machine's own byte order.
template <class T>
std::string BytesOf(T value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

class VariantsTest : public tavtest::UtilTest {
protected:
    // The configuration is moved into StartUtil, so everything hidden must be set before that
    // call. A setup without readers hides both the six conversion services and the VarType global,
    // leaving neither of those ways to learn a variant's type.
    void Start(const HostSetup& setup) {
        tavhost::HostConfig config;
        config.version = setup.version;
        if (setup.withoutReaders) {
            config.hiddenServices = kVariantReaders;
            config.hiddenGlobalMethods = {"VarType"};
        }
        StartUtil(std::move(config));
    }

    // Each wrapper fetches the plug-in's global method by its full declaration text and calls it
    // with the test's arguments.
    TAVIarrayStruct* GetArray(TAVIobjectStruct* v) {
        return Global<GetArrayFn>("GetVariantArrayQVR(VariantContainingArray as variant) as variant()")(v);
    }
    int32_t Ubound(TAVIobjectStruct* v) { return Global<UboundFn>("GetVariantArrayUboundQVR(v as variant) as integer")(v); }
    TAVIobjectStruct* Get(TAVIobjectStruct* v, int32_t index) {
        return Global<GetValueFn>("GetVariantArrayValueQVR(v as variant, index as integer) as variant")(v, index);
    }
    void Set(TAVIobjectStruct* v, int32_t index, TAVIobjectStruct* value) {
        Global<SetValueFn>("SetVariantArrayValueQVR(v as variant, index as integer, value as variant)")(v, index,
                                                                                                        value);
    }
    // The class name is built in the requested encoding and released after the call, so the test
    // keeps no reference to it once the answer is back.
    bool ArrayIsA(TAVIobjectStruct* v, const std::string& className, uint32_t encoding = kTAVIEncodingUTF8) {
        TAVIstringStruct* name = String(className, encoding);
        bool answer = Global<IsAFn>("ArrayIsAQVR(v as variant, ClassName as string) as boolean")(v, name);
        host().Release(name);
        return answer;
    }
    bool ObjectIsA(TAVIobjectStruct* o, const std::string& className) {
        TAVIstringStruct* name = String(className);
        bool answer = Global<IsAFn>("ObjectIsAQVR(o as object, ClassName as string) as boolean")(o, name);
        host().Release(name);
        return answer;
    }

    // Variants made and read as a program would, without the plug-in.
    TAVIobjectStruct* Int32Variant(int32_t value) {
        // These go straight to the host's variant constructors, so the inputs never pass through
        // the plug-in under test.
        return Service<TAVINewVariantInteger_fn>(tavi::lookup::TAVINewVariantInteger)(value);
    }
    TAVIobjectStruct* DoubleVariant(double value) {
        return Service<TAVINewVariantDouble_fn>(tavi::lookup::TAVINewVariantDouble)(value);
    }
    TAVIobjectStruct* StringVariant(const std::string& text) {
        TAVIstringStruct* string = String(text);
        TAVIobjectStruct* variant = Service<TAVINewVariantString_fn>(tavi::lookup::TAVINewVariantString)(string);
        host().Release(string);
        return variant;
    }
    // Starts at 0 so that a failed property read answers 0 rather than an uninitialised value.
    static int32_t TypeOf(TAVIobjectStruct* variant) {
        int32_t type = 0;
        tavhost::services::GetProperty<int32_t>(variant, "Type", &type);
        return type;
    }
    // The StringValue property hands back a string reference that is released here once its bytes
    // are copied; a null result is not released.
    std::string TextOf(TAVIobjectStruct* variant) {
        TAVIstringStruct* text = nullptr;
        tavhost::services::GetProperty<TAVIstringStruct*>(variant, "StringValue", &text);
        std::string bytes = tavhost::Bytes(text);
        if (text) host().Release(text);
        return bytes;
    }

    // Copies exactly one element's bytes, with the size taken from the array's element code. An
    // index for which no address exists gives the marker "(outside)", so a comparison fails
    // visibly instead of reading outside the array.
    static std::string ElementBytes(TAVIarrayStruct* array, int32_t index) {
        void* at = tavhost::ArrayElementAddress(array, index);
        if (!at) return "(outside)";
        return std::string(static_cast<const char*>(at), tavhost::ArrayElementSize(tavhost::ArrayElementCodeOf(array)));
    }
    // Reads the pointer stored in a reference-typed element with memcpy, so no alignment of the
    // element storage is assumed. The result is null both for a nil element and for an index
    // outside the array.
    static void* ElementPointer(TAVIarrayStruct* array, int32_t index) {
        void* element = nullptr;
        if (void* at = tavhost::ArrayElementAddress(array, index)) std::memcpy(&element, at, sizeof element);
        return element;
    }
    // Puts a reference-typed element in place, handing the array the caller's reference.
    static void PutElement(TAVIarrayStruct* array, int32_t index, const void* element) {
        // A raw overwrite: no reference is added for the new pointer and none is released for the
        // old one, so it belongs on slots that are still nil.
        std::memcpy(tavhost::ArrayElementAddress(array, index), &element, sizeof element);
    }
    // An array of object elements (an object array unless `varType` says
    // otherwise) holding its own reference on each of these objects.
    TAVIarrayStruct* ObjectArray(std::initializer_list<TAVIobjectStruct*> elements,
                                 int32_t varType = tavhost::kVarTypeObject) {
        // The upper bound is one less than the count, so an empty list gives -1, an empty array.
        // Each element is locked before it is stored, which gives the array its own reference on
        // top of the caller's.
        TAVIarrayStruct* array = NewArray(tavhost::kElementObject, static_cast<int32_t>(elements.size()) - 1, varType);
        int32_t index = 0;
        for (TAVIobjectStruct* element : elements) {
            tavhost::services::LockObject(element);
            PutElement(array, index++, element);
        }
        return array;
    }

    int32_t References(const void* handle, tavhost::ValueKind kind = tavhost::ValueKind::Object) {
        // Answers 0 when the host's ledger has no entry for the handle.
        tavhost::HostValue* value = host().ledger().Find(handle, kind, "test");
        return value ? value->references : 0;
    }

    void ExpectRaised(const char* className, const std::string& message) {
        // TakeException removes the pending exception, so each check sees only what was raised
        // since the last one. The ASSERT ends only this helper, not the test, when nothing was
        // raised.
        std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
        ASSERT_TRUE(raised) << "nothing raised, expected " << message;
        EXPECT_EQ(raised->className, className);
        EXPECT_EQ(raised->message, message);
        EXPECT_EQ(raised->errorNumber, 0);
    }
    void ExpectNothingRaised() {
        std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
        // gtest evaluates the streamed message only when the check fails, so `raised` is
        // dereferenced only when it holds an exception.
        EXPECT_FALSE(raised) << raised->className << ": " << raised->message;
    }
    void ExpectOutOfBounds(const char* method, int64_t last, int64_t value) {
        // For example, ("SetVariantArrayValueQVR", 2, 3) expects "Parameter index to method
        // SetVariantArrayValueQVR is too big. Range is 0 to 2, but value is 3." For writes, `last`
        // is the upper bound plus one, because one past the end appends.
        ExpectRaised("OutOfBoundsException", std::string("Parameter index to method ") + method + " is " +
                                                 (value < 0 ? "too small" : "too big") + ". Range is 0 to " +
                                                 std::to_string(last) + ", but value is " + std::to_string(value) +
                                                 ".");
    }
};

// --- Numbers and Booleans: 4098, 4099, 4100, 4101 and 4107 ----------------

// The variant a case writes: a string, a Double or an Int32.
struct Written {
    char kind;  // 's', 'd' or 'i'
    const char* text;
    double number;
};

// One element type, with the array's bytes and the values expected when it is read and when it is
// written.
struct NumberCase {
    const char* what;
    int32_t elementCode;
    int32_t arrayType;     // as VarType answers for the array
    int32_t elementType;   // as it answers for an element read
    std::string element;   // element 0 as the array holds it
    const char* reads;     // that element read as a variant, as text
    Written value;
    std::string written;   // what the write leaves in the array
};

// Lets gtest name a failing parameter by its description instead of dumping the struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class NumberArrays : public VariantsTest, public ::testing::WithParamInterface<NumberCase> {
protected:
    TAVIobjectStruct* Make(const Written& value) {
        if (value.kind == 's') return StringVariant(value.text);
        if (value.kind == 'd') return DoubleVariant(value.number);
        // For 'i', the number is truncated to int32, so the Boolean case's 3 becomes the Int32
        // variant 3.
        return Int32Variant(static_cast<int32_t>(value.number));
    }
};

TEST_P(NumberArrays, ReadSetAppendAndStopOnePastTheEnd) {
    const NumberCase& c = GetParam();
    for (const HostSetup& setup : kHosts) {
        SCOPED_TRACE(setup.what);
        // Each pass starts a fresh host with its own configuration, and SCOPED_TRACE tags every
        // failure in the pass with the setup's name.
        Start(setup);
        // An upper bound of 0 gives a single element, which is then filled from the case's bytes;
        // the case's `element` must therefore be exactly one element long.
        TAVIarrayStruct* array = NewArray(c.elementCode, 0);
        std::memcpy(tavhost::ArrayElementAddress(array, 0), c.element.data(), c.element.size());
        // A failed ASSERT here returns from the whole test body, so the remaining host setups are
        // skipped as well.
        ASSERT_EQ(tavhost::ArrayVarTypeOf(array), c.arrayType);
        EXPECT_EQ(Ubound(array), 0);

        TAVIobjectStruct* read = Get(array, 0);
        ExpectNothingRaised();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(TypeOf(read), c.elementType);
        EXPECT_EQ(TextOf(read), c.reads);
        host().Release(read);

        TAVIobjectStruct* value = Make(c.value);
        Set(array, 0, value);
        ExpectNothingRaised();
        EXPECT_EQ(ElementBytes(array, 0), c.written);
        EXPECT_EQ(Ubound(array), 0);

        // Index 1 is the upper bound plus one, so the write grows the array by one element.
        Set(array, 1, value);
        ExpectNothingRaised();
        EXPECT_EQ(Ubound(array), 1) << "one past the upper bound appends";
        EXPECT_EQ(ElementBytes(array, 1), c.written);

        // After the append the upper bound is 1, so writes may go to 0 through 2, and 3 is
        // reported against the range 0 to 2.
        Set(array, 3, value);
        ExpectOutOfBounds("SetVariantArrayValueQVR", 2, 3);
        Set(array, -1, value);
        ExpectOutOfBounds("SetVariantArrayValueQVR", 2, -1);
        EXPECT_EQ(Ubound(array), 1) << "a refused write leaves the array alone";

        // Reads have no append slot, so with an upper bound of 1 index 2 is already too big.
        EXPECT_EQ(Get(array, 2), nullptr);
        ExpectOutOfBounds("GetVariantArrayValueQVR", 1, 2);
        EXPECT_EQ(Get(array, -1), nullptr);
        ExpectOutOfBounds("GetVariantArrayValueQVR", 1, -1);

        host().Release(value);
        host().Release(array);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ElementTypes, NumberArrays,
    ::testing::Values(
        NumberCase{"Int32 array 4098, written from the string 41", tavhost::kElementInt32, 4098, 2,
                   BytesOf<int32_t>(-7), "-7", {'s', "41", 0}, BytesOf<int32_t>(41)},
        NumberCase{"Int64 array 4099, written beyond 32 bits", tavhost::kElementInt64, 4099, 3,
                   BytesOf<int64_t>(int64_t{1} << 40), "1099511627776", {'s', "-5000000000", 0},
                   BytesOf<int64_t>(-5000000000)},
        NumberCase{"Single array 4100, written from a Double", tavhost::kElementSingle, 4100, 4, BytesOf(1.5f),
                   "1.5", {'d', "", 0.25}, BytesOf(0.25f)},
        NumberCase{"Double array 4101, written from 2.5", tavhost::kElementDouble, 4101, 5, BytesOf(-0.125),
                   "-0.125", {'d', "", 2.5}, BytesOf(2.5)},
        NumberCase{"Boolean array 4107, written from the integer 3", tavhost::kElementBoolean, 4107, 11,
                   std::string(1, '\0'), "False", {'i', "", 3}, std::string(1, '\1')}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// --- Strings: 4104 ----------------------------------------------------------

TEST_F(VariantsTest, StringArraysReadAsStringVariantsAndTakeAnyVariantAsItsString) {
    for (const HostSetup& setup : kHosts) {
        SCOPED_TRACE(setup.what);
        Start(setup);
        // An upper bound of 1 gives two elements, and element 1 is left nil for the empty-string
        // read below.
        TAVIarrayStruct* array = NewArray(tavhost::kElementString, 1);
        ASSERT_EQ(tavhost::ArrayVarTypeOf(array), 4104);
        // PutElement hands the array this string reference without adding one of its own.
        PutElement(array, 0, String("abc"));

        TAVIobjectStruct* read = Get(array, 0);
        ExpectNothingRaised();
        EXPECT_EQ(TypeOf(read), tavhost::kVarTypeString);
        EXPECT_EQ(TextOf(read), "abc");
        host().Release(read);
        TAVIobjectStruct* empty = Get(array, 1);
        EXPECT_EQ(TextOf(empty), "") << "a nil element reads as the empty string";
        host().Release(empty);

        TAVIobjectStruct* twelve = Int32Variant(12);
        Set(array, 0, twelve);
        // Index 2 is one past the upper bound of 1, so this write appends; the Int32 12 is stored
        // as the string "12".
        Set(array, 2, twelve);
        ExpectNothingRaised();
        EXPECT_EQ(tavhost::Bytes(static_cast<TAVIstringStruct*>(ElementPointer(array, 0))), "12");
        EXPECT_EQ(tavhost::Bytes(static_cast<TAVIstringStruct*>(ElementPointer(array, 2))), "12");
        EXPECT_EQ(Ubound(array), 2);

        Set(array, 0, nullptr);
        ExpectNothingRaised();
        EXPECT_EQ(ElementPointer(array, 0), nullptr) << "a nil variant is a nil string";

        host().Release(twelve);
        host().Release(array);
    }
}

TEST_F(VariantsTest, AnEmptyArrayHasUpperBoundMinusOneAndTakesAnAppendAtZero) {
    // With an upper bound of -1, reads have the empty range 0 to -1, while index 0 is one past the
    // end and so is a valid append.
    TAVIarrayStruct* array = NewArray(tavhost::kElementString, -1);
    EXPECT_EQ(Ubound(array), -1);
    EXPECT_EQ(Get(array, 0), nullptr);
    ExpectOutOfBounds("GetVariantArrayValueQVR", -1, 0);
    TAVIobjectStruct* value = StringVariant("first");
    Set(array, 0, value);
    ExpectNothingRaised();
    EXPECT_EQ(Ubound(array), 0);
    EXPECT_EQ(tavhost::Bytes(static_cast<TAVIstringStruct*>(ElementPointer(array, 0))), "first");
    host().Release(value);
    host().Release(array);
}

// --- Objects: 4105 and Dates: 4103 -----------------------------------------

struct ObjectArrayCase {
    const char* what;
    int32_t varType;
    const char* elementClass;
};

void PrintTo(const ObjectArrayCase& c, std::ostream* os) { *os << c.what; }

class ObjectArrays : public VariantsTest, public ::testing::WithParamInterface<ObjectArrayCase> {};

TEST_P(ObjectArrays, HandBackTheElementsThemselvesAndTheArrayAsAVariantArray) {
    const ObjectArrayCase& c = GetParam();
    for (const HostSetup& setup : kHosts) {
        SCOPED_TRACE(setup.what);
        Start(setup);
        TAVIobjectStruct* first = tavhost::NewObject(c.elementClass);
        TAVIobjectStruct* second = tavhost::NewObject(c.elementClass);
        // Here `first` has two references: the test's, and the one ObjectArray locked for the
        // array.
        TAVIarrayStruct* array = ObjectArray({first}, c.varType);
        ASSERT_EQ(tavhost::ArrayVarTypeOf(array), tavhost::kVarTypeArray | c.varType);

        TAVIobjectStruct* read = Get(array, 0);
        ExpectNothingRaised();
        EXPECT_EQ(read, first);
        EXPECT_EQ(References(first), 3) << "the test's, the array's and the caller's";
        host().Release(read);

        // Overwriting element 0 and appending at 1 each take a reference on `second`; the
        // reference dropped on `first` is not checked.
        Set(array, 0, second);
        Set(array, 1, second);
        ExpectNothingRaised();
        EXPECT_EQ(ElementPointer(array, 0), second);
        EXPECT_EQ(ElementPointer(array, 1), second);
        EXPECT_EQ(Ubound(array), 1);
        EXPECT_EQ(References(second), 3) << "the test's and both elements'";

        // The array comes back as itself with one reference added, which is the second counted
        // below and released right after.
        TAVIarrayStruct* same = GetArray(array);
        ExpectNothingRaised();
        EXPECT_EQ(same, array);
        EXPECT_EQ(References(array), 2);
        host().Release(same);

        host().Release(array);
        host().Release(first);
        host().Release(second);
    }
}

INSTANTIATE_TEST_SUITE_P(ElementTypes, ObjectArrays,
                         ::testing::Values(ObjectArrayCase{"object array 4105", tavhost::kVarTypeObject, "Date"},
                                           ObjectArrayCase{"Date array 4103", tavhost::kVarTypeDate, "Date"}),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

TEST_F(VariantsTest, GetVariantArrayRefusesEverythingButObjectArrays) {
    TAVIarrayStruct* strings = NewArray(tavhost::kElementString, 0);
    TAVIobjectStruct* number = Int32Variant(5);
    // A String array and a plain Int32 variant both get the same refusal, while nil gets its own
    // message.
    for (TAVIobjectStruct* v : {static_cast<TAVIobjectStruct*>(strings), number}) {
        EXPECT_EQ(GetArray(v), nullptr);
        ExpectRaised("UnsupportedOperationException", "Unsupported array type.");
    }
    EXPECT_EQ(GetArray(nullptr), nullptr);
    ExpectRaised("NilObjectException", "array is nil");
    host().Release(number);
    host().Release(strings);
}

// --- Arrays the methods refuse ---------------------------------------------

struct RefusedCase {
    const char* what;
    int32_t elementCode;
    int32_t varType;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedArrays : public VariantsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArrays, AreAnUnsupportedTypeForReadingAndWritingButHaveAnUpperBound) {
    const RefusedCase& c = GetParam();
    // The var type is passed explicitly, so the element storage and the reported array type can
    // differ, as in the Currency case stored as Int64.
    TAVIarrayStruct* array = NewArray(c.elementCode, 1, c.varType);
    // This snapshot checks that the refused writes below leave element 0 exactly as it was.
    std::string before = ElementBytes(array, 0);
    EXPECT_EQ(Ubound(array), 1);
    EXPECT_EQ(Get(array, 0), nullptr);
    ExpectRaised("UnsupportedOperationException", "Unsupported array type.");
    TAVIobjectStruct* value = Int32Variant(-1);
    Set(array, 0, value);
    ExpectRaised("UnsupportedOperationException", "Unsupported array type.");
    // Index 2 is one past the upper bound, so it passes the bounds check and is then refused for
    // its type.
    Set(array, 2, value);
    ExpectRaised("UnsupportedOperationException", "Unsupported array type.");
    EXPECT_EQ(Ubound(array), 1);
    EXPECT_EQ(ElementBytes(array, 0), before);
    // The index is checked before the type.
    EXPECT_EQ(Get(array, 2), nullptr);
    ExpectOutOfBounds("GetVariantArrayValueQVR", 1, 2);
    Set(array, 3, value);
    ExpectOutOfBounds("SetVariantArrayValueQVR", 2, 3);
    host().Release(value);
    host().Release(array);
}

INSTANTIATE_TEST_SUITE_P(
    ArrayTypes, RefusedArrays,
    ::testing::Values(RefusedCase{"Currency array 0x1006", tavhost::kElementInt64, tavhost::kVarTypeCurrency},
                      RefusedCase{"array of type code 0x100A", tavhost::kElementInt32, 10},
                      RefusedCase{"Color array", tavhost::kElementUInt32, tavhost::kVarTypeColor},
                      RefusedCase{"UInt8 array", tavhost::kElementUInt8, -1},
                      RefusedCase{"Text array", tavhost::kElementText, -1}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// --- Variants without an array, and nil ------------------------------------

TEST_F(VariantsTest, AVariantHoldingNoArrayHasUpperBoundMinusTwoAndNoElements) {
    TAVIobjectStruct* date = tavhost::NewObject("Date");
    // The Date object made before the loop is released by the loop's own release, like the two
    // variants.
    for (TAVIobjectStruct* v : {Int32Variant(5), StringVariant("abc"), date}) {
        SCOPED_TRACE(TypeOf(v));
        // The value -2 with no exception tells a non-array variant apart from an empty array's -1.
        EXPECT_EQ(Ubound(v), -2);
        ExpectNothingRaised();
        EXPECT_EQ(Get(v, 0), nullptr);
        ExpectRaised("UnsupportedOperationException", "Variant does not contain an array.");
        TAVIobjectStruct* value = Int32Variant(1);
        Set(v, 0, value);
        ExpectRaised("UnsupportedOperationException", "Variant does not contain an array.");
        host().Release(value);
        host().Release(v);
    }
}

TEST_F(VariantsTest, ANilArrayIsReportedBeforeAnythingElse) {
    // Nil is reported before the index is looked at, so even -5 and 99 raise only the nil error;
    // Ubound answers 0 alongside that exception.
    EXPECT_EQ(Ubound(nullptr), 0);
    ExpectRaised("NilObjectException", "array is nil");
    EXPECT_EQ(Get(nullptr, -5), nullptr);
    ExpectRaised("NilObjectException", "array is nil");
    TAVIobjectStruct* value = Int32Variant(1);
    Set(nullptr, 99, value);
    ExpectRaised("NilObjectException", "array is nil");
    host().Release(value);
}

// --- The variant readers: kept once found, asked for again while missing ---

TEST_F(VariantsTest, AMissingReaderIsAskedForAgainAndAFoundOneIsKept) {
    // Hides two of the readers and the VarType global, then loads the plug-in, so the host can
    // show and hide them again partway through.
    StartHostWithout({"VariantToDouble", "VariantToString"}, {"VarType"});
    Load("qvrutil");
    TAVIarrayStruct* array = NewArray(tavhost::kElementDouble, 0);
    TAVIobjectStruct* half = DoubleVariant(0.5);
    TAVIobjectStruct* twoAndAHalf = DoubleVariant(2.5);
    auto varTypeCalls = [] {
        // Counts how many global calls recorded so far were VarType.
        return std::count(tavhost::GlobalCalls().begin(), tavhost::GlobalCalls().end(), "VarType");
    };
    // Lookups made while loading are cleared, so the counts below cover only these writes.
    host().ClearLookups();

    // The variants' properties answer meanwhile.
    Set(array, 0, half);
    EXPECT_EQ(ElementBytes(array, 0), BytesOf(0.5));
    Set(array, 0, twoAndAHalf);
    EXPECT_EQ(ElementBytes(array, 0), BytesOf(2.5));
    // Each of the two writes looked for the missing reader again: two lookups, with the values
    // still written correctly.
    EXPECT_EQ(host().LookupCount("VariantToDouble"), 2u);
    EXPECT_EQ(varTypeCalls(), 0);

    host().Unhide("VariantToDouble");
    host().UnhideGlobalMethod("VarType");
    Set(array, 0, half);
    EXPECT_EQ(ElementBytes(array, 0), BytesOf(0.5));
    // The third lookup finds the reader, and VarType is called once for this write.
    EXPECT_EQ(host().LookupCount("VariantToDouble"), 3u);
    EXPECT_EQ(varTypeCalls(), 1);

    // Hidden again, both are still at hand.
    host().Hide("VariantToDouble");
    host().HideGlobalMethod("VarType");
    Set(array, 0, twoAndAHalf);
    EXPECT_EQ(ElementBytes(array, 0), BytesOf(2.5));
    // With both hidden again, there is no new lookup, yet VarType is still called, a second time;
    // the reader found earlier stays in use.
    EXPECT_EQ(host().LookupCount("VariantToDouble"), 3u);
    EXPECT_EQ(varTypeCalls(), 2);

    // A nil variant is a nil string without asking for the reader.
    TAVIarrayStruct* strings = NewArray(tavhost::kElementString, 0);
    PutElement(strings, 0, String("x"));
    Set(strings, 0, nullptr);
    EXPECT_EQ(ElementPointer(strings, 0), nullptr);
    // The nil write clears the element without any lookup of VariantToString.
    EXPECT_EQ(host().LookupCount("VariantToString"), 0u);
    ExpectNothingRaised();

    host().Release(strings);
    host().Release(half);
    host().Release(twoAndAHalf);
    host().Release(array);
}

// --- Class membership -------------------------------------------------------

class MembershipTest : public VariantsTest {
protected:
    void SetUp() override {
        VariantsTest::SetUp();
        // Builds the chain Dog under Animal under Object, so the superclass and root cases below
        // have something to walk.
        tavhost::HostClass* animal = tavhost::AddClass("Animal", tavhost::FindClass("Object"));
        tavhost::AddClass("Dog", animal);
        dog_ = tavhost::NewObject("Dog");
        date_ = tavhost::NewObject("Date");
    }
    void TearDown() override {
        // The objects are released before the base TearDown runs.
        host().Release(dog_);
        host().Release(date_);
        VariantsTest::TearDown();
    }

    TAVIobjectStruct* dog_ = nullptr;
    TAVIobjectStruct* date_ = nullptr;
};

struct ArrayIsACase {
    const char* what;
    const char* className;
    bool expected;
};

TEST_F(MembershipTest, ArrayIsAAnswersForTheFirstElementOfAnObjectArray) {
    TAVIarrayStruct* dogFirst = ObjectArray({dog_, date_});
    const ArrayIsACase cases[] = {
        {"its own class", "Dog", true},
        {"a superclass", "Animal", true},
        {"the root class", "Object", true},
        {"the second element's class", "Date", false},
        {"a class the host does not know", "Cat", false},
    };
    // Only element 0 decides the answer: "Date" is false even though the second element is a Date.
    for (const ArrayIsACase& c : cases) EXPECT_EQ(ArrayIsA(dogFirst, c.className), c.expected) << c.what;
    // The six bytes are "Dog" in UTF-16 little-endian, so the name is matched whatever its
    // encoding.
    EXPECT_TRUE(ArrayIsA(dogFirst, std::string("D\0o\0g\0", 6), kTAVIEncodingUTF16)) << "any encoding of the name";
    host().Release(dogFirst);
    ExpectNothingRaised();
}

TEST_F(MembershipTest, ArrayIsAIsFalseForAnythingButAnObjectArrayWithAFirstElement) {
    TAVIarrayStruct* dogs = ObjectArray({dog_});
    TAVIarrayStruct* nilFirst = ObjectArray({nullptr, dog_});
    TAVIarrayStruct* empty = ObjectArray({});
    TAVIarrayStruct* dates = ObjectArray({date_}, tavhost::kVarTypeDate);
    TAVIarrayStruct* strings = NewArray(tavhost::kElementString, 0);
    TAVIobjectStruct* number = Int32Variant(1);
    EXPECT_TRUE(ArrayIsA(dogs, "Dog"));
    EXPECT_FALSE(ArrayIsA(nilFirst, "Object")) << "a nil first element";
    EXPECT_FALSE(ArrayIsA(empty, "Object")) << "an empty array";
    // A Date array holding a Date object still answers false; only an object array with a non-nil
    // first element can answer true.
    EXPECT_FALSE(ArrayIsA(dates, "Date")) << "a Date array";
    EXPECT_FALSE(ArrayIsA(strings, "Object")) << "a String array";
    EXPECT_FALSE(ArrayIsA(number, "Object")) << "no array";
    EXPECT_FALSE(ArrayIsA(nullptr, "Object")) << "nil";
    ExpectNothingRaised();
    // Each array is handed to Release through the same loop as the variant.
    for (TAVIobjectStruct* v : {dogs, nilFirst, empty, dates, strings, number}) host().Release(v);
}

TEST_F(MembershipTest, ObjectIsAIsTheHostsTestWithSubclasses) {
    TAVIobjectStruct* box = Int32Variant(3);
    TAVIobjectStruct* animal = tavhost::NewObject("Animal");
    struct Case {
        const char* what;
        TAVIobjectStruct* object;
        const char* className;
        bool expected;
    } const cases[] = {
        {"own class", dog_, "Dog", true},     {"superclass", dog_, "Animal", true},
        {"root", date_, "Object", true},      {"unrelated", date_, "Animal", false},
        {"of the superclass, not the subclass", animal, "Dog", false},
        {"unknown class", dog_, "Cat", false},
        {"a variant box", box, "Variant", true},
    };
    // Membership follows superclasses only upward: an Animal is not a Dog, while a Dog is an
    // Animal, and a variant box answers true for "Variant".
    for (const Case& c : cases) EXPECT_EQ(ObjectIsA(c.object, c.className), c.expected) << c.what;
    EXPECT_FALSE(ObjectIsA(nullptr, "Object")) << "nil";
    ExpectNothingRaised();
    host().Release(box);
    host().Release(animal);
}

}  // namespace
