// Arrays held in variants, reached whatever their element type: the upper
// bound, single elements read and written as variants, object arrays handed
// back as variant arrays, and class membership of objects and of the first
// element of object arrays.
#include <cstdint>

#include "arrays.h"
#include "errors.h"
#include "free_later.h"
#include "retry_binding.h"
#include "text.h"
#include "util_methods.h"

namespace {

// Variant type codes of arrays: the array bit and the element's own code.
constexpr int32_t kArrayBit = 0x1000;
constexpr int32_t kInt32Array = 0x1002;
constexpr int32_t kInt64Array = 0x1003;
constexpr int32_t kSingleArray = 0x1004;
constexpr int32_t kDoubleArray = 0x1005;
constexpr int32_t kDateArray = 0x1007;
constexpr int32_t kStringArray = 0x1008;
constexpr int32_t kObjectArray = 0x1009;
constexpr int32_t kBooleanArray = 0x100B;

// What GetVariantArrayUboundQVR answers for a variant that holds no array.
constexpr int32_t kNoArray = -2;

constexpr char kNilObjectException[] = "NilObjectException";
constexpr char kUnsupportedOperationException[] = "UnsupportedOperationException";
constexpr char kArrayIsNil[] = "array is nil";
constexpr char kUnsupportedArrayType[] = "Unsupported array type.";
constexpr char kNotAnArray[] = "Variant does not contain an array.";

void Raise(const char* className, const char* message) { RaiseException(className, message, kTAVIEncodingASCII); }

// ---- Variant readers. Each host entry point is kept once found; while the
// host has none, the variant's own property answers, and the next call asks
// the host again.

template <class Value>
struct VariantReader {
    tavi::RetryService<Value (*)(TAVIobjectStruct*)> entry;
    const char* property;
    bool (*readProperty)(TAVIobjectStruct* object, const char* property, Value* out);

    Value Read(TAVIobjectStruct* variant) {
        if (auto toValue = entry.Get(gResolver)) return toValue(variant);
        Value value{};
        readProperty(variant, property, &value);
        return value;
    }
};

VariantReader<int32_t> gInt32Reader{TAVI_RETRY_SERVICE(TAVIVariantToInt32), "Int32Value", &TAVIGetPropValueInt32};
VariantReader<int64_t> gInt64Reader{TAVI_RETRY_SERVICE(TAVIVariantToInt64), "LongValue", &TAVIGetPropValueInt64};
VariantReader<float> gSingleReader{TAVI_RETRY_SERVICE(TAVIVariantToSingle), "SingleValue", &TAVIGetPropValueSingle};
VariantReader<double> gDoubleReader{TAVI_RETRY_SERVICE(TAVIVariantToDouble), "DoubleValue", &TAVIGetPropValueDouble};
VariantReader<bool> gBooleanReader{TAVI_RETRY_SERVICE(TAVIVariantToBoolean), "BooleanValue",
                                   &TAVIGetPropValueBoolean};
VariantReader<TAVIstringStruct*> gStringReader{TAVI_RETRY_SERVICE(TAVIVariantToString), "StringValue",
                                               &TAVIGetPropValueString};

int32_t VariantInt32(TAVIobjectStruct* variant) { return gInt32Reader.Read(variant); }
int64_t VariantInt64(TAVIobjectStruct* variant) { return gInt64Reader.Read(variant); }
float VariantSingle(TAVIobjectStruct* variant) { return gSingleReader.Read(variant); }
double VariantDouble(TAVIobjectStruct* variant) { return gDoubleReader.Read(variant); }
bool VariantBoolean(TAVIobjectStruct* variant) { return gBooleanReader.Read(variant); }
// One reference for the caller; a nil variant is a nil string, without asking.
TAVIstringStruct* VariantString(TAVIobjectStruct* variant) {
    return variant ? gStringReader.Read(variant) : nullptr;
}

// The host's type query is a global method of the language, not a service.
int32_t VariantType(TAVIobjectStruct* variant) {
    static TAVIVarType_fn varType = nullptr;
    if (!varType)
        varType = reinterpret_cast<TAVIVarType_fn>(TAVILoadFrameworkMethod(nullptr, TAVI_VARTYPE_DECLARATION));
    if (varType) return varType(variant);
    int32_t type = 0;
    TAVIGetPropValueInteger(variant, "Type", &type);
    return type;
}

bool HoldsArray(int32_t type) { return (type & kArrayBit) != 0; }

// ---- Elements as variants, by the array's type code.

template <class Array>
Array* As(TAVIarrayStruct* array) {
    return static_cast<Array*>(array);
}

template <class Array, class Value, TAVIobjectStruct* (*wrap)(Value)>
TAVIobjectStruct* GetNumber(TAVIarrayStruct* array, int32_t index) {
    Value value{};
    TAVIGetArrayValue(As<Array>(array), index, &value);
    return wrap(value);
}

template <class Array, class Value, Value (*convert)(TAVIobjectStruct*)>
void SetNumber(TAVIarrayStruct* array, int32_t index, bool append, TAVIobjectStruct* variant) {
    const Value value = convert(variant);
    if (append) TAVIAppendArrayValue(As<Array>(array), value);
    else TAVISetArrayValue(As<Array>(array), index, value);
}

TAVIobjectStruct* GetString(TAVIarrayStruct* array, int32_t index) {
    TAVIstringStruct* element = nullptr;
    TAVIGetArrayValue(As<TAVIStringArray>(array), index, &element);
    // The variant takes a reference of its own.
    twFreeLater release(nullptr, element);
    return TAVINewVariantString(element);
}

void SetString(TAVIarrayStruct* array, int32_t index, bool append, TAVIobjectStruct* variant) {
    TAVIstringStruct* value = VariantString(variant);
    // The array takes a reference of its own.
    twFreeLater release(nullptr, value);
    if (append) TAVIAppendArrayValue(As<TAVIStringArray>(array), value);
    else TAVISetArrayValue(As<TAVIStringArray>(array), index, value);
}

// An object element is its own variant: it goes back with the reference the
// read took.
TAVIobjectStruct* GetObject(TAVIarrayStruct* array, int32_t index) {
    TAVIobjectStruct* element = nullptr;
    TAVIGetArrayValue(As<TAVIObjectArray>(array), index, &element);
    return element;
}

void SetObject(TAVIarrayStruct* array, int32_t index, bool append, TAVIobjectStruct* variant) {
    if (append) TAVIAppendArrayValue(As<TAVIObjectArray>(array), variant);
    else TAVISetArrayValue(As<TAVIObjectArray>(array), index, variant);
}

struct ArrayKind {
    int32_t type;
    TAVIobjectStruct* (*get)(TAVIarrayStruct* array, int32_t index);
    void (*set)(TAVIarrayStruct* array, int32_t index, bool append, TAVIobjectStruct* value);
};

// Every other array type is refused: reading it with one of these widths
// would misread its elements.
constexpr ArrayKind kArrayKinds[] = {
    {kInt32Array, &GetNumber<TAVIInt32Array, int32_t, &TAVINewVariantInteger>,
     &SetNumber<TAVIInt32Array, int32_t, &VariantInt32>},
    {kInt64Array, &GetNumber<TAVIInt64Array, int64_t, &TAVINewVariantInt64>,
     &SetNumber<TAVIInt64Array, int64_t, &VariantInt64>},
    {kSingleArray, &GetNumber<TAVISingleArray, float, &TAVINewVariantSingle>,
     &SetNumber<TAVISingleArray, float, &VariantSingle>},
    {kDoubleArray, &GetNumber<TAVIDoubleArray, double, &TAVINewVariantDouble>,
     &SetNumber<TAVIDoubleArray, double, &VariantDouble>},
    {kDateArray, &GetObject, &SetObject},
    {kStringArray, &GetString, &SetString},
    {kObjectArray, &GetObject, &SetObject},
    {kBooleanArray, &GetNumber<TAVIBooleanArray, bool, &TAVINewVariantBoolean>,
     &SetNumber<TAVIBooleanArray, bool, &VariantBoolean>},
};

const ArrayKind* KindOf(int32_t type) {
    for (const ArrayKind& kind : kArrayKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

// The checks of the element methods, in the order a program sees their
// errors: a nil array, the index (up to the upper bound, plus `extra`), the
// array type. The array bit is tested before the bound is asked for, as a
// host need not answer a bound for what is no array. Null after raising;
// otherwise `upperBound` holds the array's.
const ArrayKind* CheckedKind(TAVIobjectStruct* variant, int32_t index, int32_t extra, const char* method,
                             int32_t* upperBound) {
    if (!variant) {
        Raise(kNilObjectException, kArrayIsNil);
        return nullptr;
    }
    const int32_t type = VariantType(variant);
    if (!HoldsArray(type)) {
        Raise(kUnsupportedOperationException, kNotAnArray);
        return nullptr;
    }
    *upperBound = TAVIGetArrayUBound(variant);
    const int64_t limit = static_cast<int64_t>(*upperBound) + 1 + extra;
    if (index < 0 || index >= limit) {
        RaiseOutOfBoundsException(index, 0, limit, "index", method);
        return nullptr;
    }
    const ArrayKind* kind = KindOf(type);
    if (!kind) Raise(kUnsupportedOperationException, kUnsupportedArrayType);
    return kind;
}

}  // namespace

TAVIarrayStruct* GetVariantArrayQVR(TAVIobjectStruct* variant) {
    if (!variant) {
        Raise(kNilObjectException, kArrayIsNil);
        return nullptr;
    }
    const int32_t type = VariantType(variant);
    if (type != kDateArray && type != kObjectArray) {
        Raise(kUnsupportedOperationException, kUnsupportedArrayType);
        return nullptr;
    }
    TAVILockObject(variant);
    return variant;
}

int32_t GetVariantArrayUboundQVR(TAVIobjectStruct* variant) {
    if (!variant) {
        Raise(kNilObjectException, kArrayIsNil);
        return 0;
    }
    if (!HoldsArray(VariantType(variant))) return kNoArray;
    return TAVIGetArrayUBound(variant);
}

TAVIobjectStruct* GetVariantArrayValueQVR(TAVIobjectStruct* variant, int32_t index) {
    int32_t upperBound = -1;
    const ArrayKind* kind = CheckedKind(variant, index, 0, "GetVariantArrayValueQVR", &upperBound);
    return kind ? kind->get(variant, index) : nullptr;
}

void SetVariantArrayValueQVR(TAVIobjectStruct* variant, int32_t index, TAVIobjectStruct* value) {
    // One past the upper bound appends.
    int32_t upperBound = -1;
    const ArrayKind* kind = CheckedKind(variant, index, 1, "SetVariantArrayValueQVR", &upperBound);
    if (kind) kind->set(variant, index, static_cast<int64_t>(index) == static_cast<int64_t>(upperBound) + 1, value);
}

bool ArrayIsAQVR(TAVIobjectStruct* variant, TAVIstringStruct* className) {
    if (!variant || VariantType(variant) != kObjectArray) return false;
    if (TAVIGetArrayUBound(variant) < 0) return false;
    // The first element stands for the array.
    twFreeLater first(GetObject(variant, 0));
    twText name(className);
    return TAVIObjectIsA(first.Object(), name.GetUTF8());
}

bool ObjectIsAQVR(TAVIobjectStruct* object, TAVIstringStruct* className) {
    twText name(className);
    return TAVIObjectIsA(object, name.GetUTF8());
}
