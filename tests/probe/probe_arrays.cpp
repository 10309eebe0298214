// The test plug-in: typed arrays, properties and variants. Each operation is
// exported once with the element or value type named by a string, so that
// tests can drive every type from one table; values travel as pointers to
// the type's own C value.
#include <cstring>
#include <string>

#include "arrays.h"

namespace {

// One row of the dispatch table, holding the array operations for one element type. Every value
// passes through an untyped pointer, so all types fit the same signatures.
struct ArrayOps {
    const char* name;
    TAVIarrayStruct* (*create)(int32_t upperBound);  // null: the host has no element code
    int32_t (*ubound)(TAVIarrayStruct* array);
    // Writes the element into `out`, which must point at storage of the element's C type.
    void (*get)(TAVIarrayStruct* array, int32_t index, void* out);
    void (*set)(TAVIarrayStruct* array, int32_t index, const void* value);
    void (*insert)(TAVIarrayStruct* array, int32_t index, const void* value);  // null: no insert
    void (*append)(TAVIarrayStruct* array, const void* value);
};

// Adapts the typed framework calls to ArrayOps' untyped signatures: As narrows the generic array
// to the concrete array type, and From copies the C value out of the caller's pointer.
template <class Array, class Value>
struct Typed {
    static Array* As(TAVIarrayStruct* array) { return static_cast<Array*>(array); }
    // memcpy reads the value without assuming that the pointer is aligned for Value, which a plain
    // pointer cast would require.
    static Value From(const void* value) {
        Value v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    static int32_t UBound(TAVIarrayStruct* a) { return TAVIGetArrayUBound(As(a)); }
    // Picks the typed overload by casting `out` to Value*, so the caller's buffer must hold
    // sizeof(Value) bytes.
    static void Get(TAVIarrayStruct* a, int32_t i, void* out) { TAVIGetArrayValue(As(a), i, static_cast<Value*>(out)); }
    static void Set(TAVIarrayStruct* a, int32_t i, const void* v) { TAVISetArrayValue(As(a), i, From(v)); }
    static void Insert(TAVIarrayStruct* a, int32_t i, const void* v) { TAVIInsertArrayValue(As(a), i, From(v)); }
    static void Append(TAVIarrayStruct* a, const void* v) { TAVIAppendArrayValue(As(a), From(v)); }
};

// Wraps a typed create function so that its result converts to the base array pointer, giving
// every row the same create signature.
template <class Array, Array* (*create)(int32_t)>
TAVIarrayStruct* CreateAs(int32_t upperBound) {
    return create(upperBound);
}

// Builds a row by token pasting: ARRAY_OPS(Int8, int8_t) uses TAVIInt8Array and
// TAVICreateArrayInt8 with the name "Int8", and `value` is the C type the element travels as.
#define ARRAY_OPS(name, value)                                                                       \
    ArrayOps {                                                                                       \
        #name, &CreateAs<TAVI##name##Array, &TAVICreateArray##name>, &Typed<TAVI##name##Array, value>::UBound, \
            &Typed<TAVI##name##Array, value>::Get, &Typed<TAVI##name##Array, value>::Set,           \
            &Typed<TAVI##name##Array, value>::Insert, &Typed<TAVI##name##Array, value>::Append      \
    }
// Used for element types that the framework offers no create function for; append is left null
// here together with insert.
#define ARRAY_OPS_NO_CREATE_OR_INSERT(name, value)                                                  \
    ArrayOps {                                                                                       \
        #name, nullptr, &Typed<TAVI##name##Array, value>::UBound, &Typed<TAVI##name##Array, value>::Get, \
            &Typed<TAVI##name##Array, value>::Set, nullptr, nullptr                                  \
    }

// Integer and Int32 hold the same int32_t, and several rows share TAVIobjectStruct*, yet each
// keeps its own row because each goes through its own array type and create function.
const ArrayOps kArrays[] = {
    ARRAY_OPS(Integer, int32_t),
    ARRAY_OPS(UInteger, uint32_t),
    ARRAY_OPS(Boolean, bool),
    ARRAY_OPS(Int8, int8_t),
    ARRAY_OPS(UInt8, uint8_t),
    ARRAY_OPS(Int16, int16_t),
    ARRAY_OPS(UInt16, uint16_t),
    ARRAY_OPS(Int32, int32_t),
    ARRAY_OPS(UInt32, uint32_t),
    ARRAY_OPS(Int64, int64_t),
    ARRAY_OPS(UInt64, uint64_t),
    ARRAY_OPS(Single, float),
    ARRAY_OPS(Double, double),
    ARRAY_OPS_NO_CREATE_OR_INSERT(Color, uint32_t),
    ARRAY_OPS_NO_CREATE_OR_INSERT(Currency, int64_t),
    ARRAY_OPS(String, TAVIstringStruct*),
    ARRAY_OPS(Text, RuntimeText*),
    ARRAY_OPS(Object, TAVIobjectStruct*),
    ARRAY_OPS(Date, TAVIobjectStruct*),
    ARRAY_OPS(Dictionary, TAVIobjectStruct*),
    ARRAY_OPS(FolderItem, TAVIfolderItemStruct*),
    ARRAY_OPS(MemoryBlock, TAVImemoryBlockStruct*),
    ARRAY_OPS(Variant, TAVIobjectStruct*),
};

// A linear search by exact, case-sensitive name; an unknown type gives null.
const ArrayOps* FindArray(const char* type) {
    for (const ArrayOps& ops : kArrays)
        if (std::strcmp(ops.name, type) == 0) return &ops;
    return nullptr;
}

// The same alignment-free read as Typed::From, used by the variant and property calls below.
template <class T>
T ValueAt(const void* value) {
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

}  // namespace

extern "C" {

// Whether the test plug-in knows the type and what the framework offers for it.
bool probe_ArrayType(const char* type, bool* canCreate, bool* canInsert) {
    // canCreate and canInsert are written only when the type is known.
    const ArrayOps* ops = FindArray(type);
    if (!ops) return false;
    *canCreate = ops->create != nullptr;
    *canInsert = ops->insert != nullptr;
    return true;
}

TAVIarrayStruct* probe_ArrayCreate(const char* type, int32_t upperBound) {
    const ArrayOps* ops = FindArray(type);
    // Null both for an unknown type and for a type whose arrays the framework cannot create.
    return ops && ops->create ? ops->create(upperBound) : nullptr;
}

// The type must be one that probe_ArrayType accepts, because these entry points use the result of
// the lookup without checking it.
int32_t probe_ArrayUBound(const char* type, TAVIarrayStruct* array) { return FindArray(type)->ubound(array); }

void probe_ArrayGet(const char* type, TAVIarrayStruct* array, int32_t index, void* out) {
    FindArray(type)->get(array, index, out);
}

void probe_ArraySet(const char* type, TAVIarrayStruct* array, int32_t index, const void* value) {
    FindArray(type)->set(array, index, value);
}

// Besides a known type, the row must have insert, as canInsert reports; Color and Currency have
// none.
void probe_ArrayInsert(const char* type, TAVIarrayStruct* array, int32_t index, const void* value) {
    FindArray(type)->insert(array, index, value);
}

// The Color and Currency rows have no append either, though probe_ArrayType does not report that.
void probe_ArrayAppend(const char* type, TAVIarrayStruct* array, const void* value) {
    FindArray(type)->append(array, value);
}

// Takes the array without an element type and calls MyTAVIGetArrayUBound on it directly, outside
// the dispatch table.
int32_t probe_MyArrayUBound(TAVIarrayStruct* array) { return MyTAVIGetArrayUBound(array); }
void* probe_ArrayBasePointer(TAVIarrayStruct* array) { return GetArrayBasePointer(array); }

// These four read through getters that return the element, unlike the out-parameter form behind
// probe_ArrayGet; the array must hold that element type.
int32_t probe_GetArrayInt(TAVIarrayStruct* array, int32_t index) {
    return TAVIGetArrayInt(static_cast<TAVIIntegerArray*>(array), index);
}

TAVIstringStruct* probe_GetArrayString(TAVIarrayStruct* array, int32_t index) {
    return TAVIGetArrayString(static_cast<TAVIStringArray*>(array), index);
}

TAVIobjectStruct* probe_GetArrayObject(TAVIarrayStruct* array, int32_t index) {
    return TAVIGetArrayObject(static_cast<TAVIObjectArray*>(array), index);
}

TAVIobjectStruct* probe_GetArrayVariant(TAVIarrayStruct* array, int32_t index) {
    return TAVIGetArrayVariant(static_cast<TAVIVariantArray*>(array), index);
}

// "Integer" is the overload for int32_t; "Int32" the plain binding.
TAVIobjectStruct* probe_NewVariant(const char* type, const void* value) {
    // Each branch is an exact match on the name; an unknown name gives null.
    const std::string t = type;
    if (t == "Integer") return TAVINewVariant(ValueAt<int32_t>(value));
    if (t == "Int32") return TAVINewVariantInt32(ValueAt<int32_t>(value));
    if (t == "UInt32") return TAVINewVariant(ValueAt<uint32_t>(value));
    if (t == "Int64") return TAVINewVariant(ValueAt<int64_t>(value));
    if (t == "UInt64") return TAVINewVariant(ValueAt<uint64_t>(value));
    if (t == "Single") return TAVINewVariant(ValueAt<float>(value));
    if (t == "Double") return TAVINewVariant(ValueAt<double>(value));
    if (t == "Boolean") return TAVINewVariant(ValueAt<bool>(value));
    if (t == "String") return TAVINewVariant(ValueAt<TAVIstringStruct*>(value));
    if (t == "Text") return TAVINewVariant(ValueAt<RuntimeText*>(value));
    // "Ptr" exists only here and in the property calls, never as an array type.
    if (t == "Ptr") return TAVINewVariant(ValueAt<void*>(value));
    return nullptr;
}

// Types with a C type of their own go through the overloads; Color, Currency,
// Integer and UInteger share theirs and go through their named bindings.
bool probe_GetProp(const char* type, TAVIobjectStruct* object, const char* name, void* out) {
    // An unknown type name gives false and leaves `out` untouched.
    const std::string t = type;
    if (t == "Int32") return TAVIGetPropValue(object, name, static_cast<int32_t*>(out));
    if (t == "UInt32") return TAVIGetPropValue(object, name, static_cast<uint32_t*>(out));
    if (t == "Int64") return TAVIGetPropValue(object, name, static_cast<int64_t*>(out));
    if (t == "UInt64") return TAVIGetPropValue(object, name, static_cast<uint64_t*>(out));
    if (t == "Int16") return TAVIGetPropValue(object, name, static_cast<int16_t*>(out));
    if (t == "UInt16") return TAVIGetPropValue(object, name, static_cast<uint16_t*>(out));
    if (t == "Int8") return TAVIGetPropValue(object, name, static_cast<int8_t*>(out));
    if (t == "UInt8") return TAVIGetPropValue(object, name, static_cast<uint8_t*>(out));
    if (t == "Boolean") return TAVIGetPropValue(object, name, static_cast<bool*>(out));
    if (t == "Single") return TAVIGetPropValue(object, name, static_cast<float*>(out));
    if (t == "Double") return TAVIGetPropValue(object, name, static_cast<double*>(out));
    if (t == "Ptr") return TAVIGetPropValue(object, name, static_cast<void**>(out));
    if (t == "String") return TAVIGetPropValue(object, name, static_cast<TAVIstringStruct**>(out));
    if (t == "Object") return TAVIGetPropValue(object, name, static_cast<TAVIobjectStruct**>(out));
    if (t == "Color") return TAVIGetPropValueColor(object, name, static_cast<uint32_t*>(out));
    if (t == "Currency") return TAVIGetPropValueCurrency(object, name, static_cast<int64_t*>(out));
    if (t == "Integer") return TAVIGetPropValueInteger(object, name, static_cast<int32_t*>(out));
    if (t == "UInteger") return TAVIGetPropValueUInteger(object, name, static_cast<uint32_t*>(out));
    return false;
}

// Mirrors probe_GetProp, except that it has no "Single" or "Ptr" branch, so those names give false
// here.
bool probe_SetProp(const char* type, TAVIobjectStruct* object, const char* name, const void* value) {
    const std::string t = type;
    if (t == "Int32") return TAVISetPropValue(object, name, ValueAt<int32_t>(value));
    if (t == "UInt32") return TAVISetPropValue(object, name, ValueAt<uint32_t>(value));
    if (t == "Int64") return TAVISetPropValue(object, name, ValueAt<int64_t>(value));
    if (t == "UInt64") return TAVISetPropValue(object, name, ValueAt<uint64_t>(value));
    if (t == "Int16") return TAVISetPropValue(object, name, ValueAt<int16_t>(value));
    if (t == "UInt16") return TAVISetPropValue(object, name, ValueAt<uint16_t>(value));
    if (t == "Int8") return TAVISetPropValue(object, name, ValueAt<int8_t>(value));
    if (t == "UInt8") return TAVISetPropValue(object, name, ValueAt<uint8_t>(value));
    if (t == "Boolean") return TAVISetPropValue(object, name, ValueAt<bool>(value));
    if (t == "Double") return TAVISetPropValue(object, name, ValueAt<double>(value));
    if (t == "String") return TAVISetPropValue(object, name, ValueAt<TAVIstringStruct*>(value));
    if (t == "Object") return TAVISetPropValue(object, name, ValueAt<TAVIobjectStruct*>(value));
    if (t == "Color") return TAVISetPropValueColor(object, name, ValueAt<uint32_t>(value));
    if (t == "Currency") return TAVISetPropValueCurrency(object, name, ValueAt<int64_t>(value));
    if (t == "Integer") return TAVISetPropValueInteger(object, name, ValueAt<int32_t>(value));
    if (t == "UInteger") return TAVISetPropValueUInteger(object, name, ValueAt<uint32_t>(value));
    return false;
}

}  // extern "C"
