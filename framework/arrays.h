// Typed host arrays, properties and variants.
//
// A host array is one object whatever its elements; the typed handles below
// are views of it that let the element type choose the overload. Hosts before
// 2017.0 let a plug-in reach the element storage directly, later hosts only
// through their accessor services; every operation here picks its way from
// the host version at run time.
#ifndef TAVORA_FRAMEWORK_ARRAYS_H
#define TAVORA_FRAMEWORK_ARRAYS_H

#include "binding.h"

// Color and Currency arrays cannot be created: the host has no element code
// of their own.
constexpr int32_t kNoElementCode = -1;

// Every typed array: X(name, value type, element code for creation, the host
// accessors it uses, whether the host inserts into it, how its elements are
// referenced).
#define TAVI_TYPED_ARRAYS(X)                                                       \
    X(Integer, int32_t, kTAVIArrayOfInt32, Integer, 1, Value)                      \
    X(UInteger, uint32_t, kTAVIArrayOfUInt32, UInteger, 1, Value)                  \
    X(Boolean, bool, kTAVIArrayOfBoolean, Boolean, 1, Value)                       \
    X(Int8, int8_t, kTAVIArrayOfInt8, Int8, 1, Value)                              \
    X(UInt8, uint8_t, kTAVIArrayOfUInt8, UInt8, 1, Value)                          \
    X(Int16, int16_t, kTAVIArrayOfInt16, Int16, 1, Value)                          \
    X(UInt16, uint16_t, kTAVIArrayOfUInt16, UInt16, 1, Value)                      \
    X(Int32, int32_t, kTAVIArrayOfInt32, Int32, 1, Value)                          \
    X(UInt32, uint32_t, kTAVIArrayOfUInt32, UInt32, 1, Value)                      \
    X(Int64, int64_t, kTAVIArrayOfInt64, Int64, 1, Value)                          \
    X(UInt64, uint64_t, kTAVIArrayOfUInt64, UInt64, 1, Value)                      \
    X(Single, float, kTAVIArrayOfSingle, Single, 1, Value)                         \
    X(Double, double, kTAVIArrayOfDouble, Double, 1, Value)                        \
    X(Color, uint32_t, kNoElementCode, Color, 0, Value)                            \
    X(Currency, int64_t, kNoElementCode, Currency, 0, Value)                       \
    X(String, TAVIstringStruct*, kTAVIArrayOfString, String, 1, String)            \
    X(Text, RuntimeText*, kTAVIArrayOfText, Text, 1, Text)                         \
    X(Object, TAVIobjectStruct*, kTAVIArrayOfObject, Object, 1, Object)            \
    X(Date, TAVIobjectStruct*, kTAVIArrayOfObject, Object, 1, Object)              \
    X(Dictionary, TAVIobjectStruct*, kTAVIArrayOfObject, Object, 1, Object)        \
    X(FolderItem, TAVIfolderItemStruct*, kTAVIArrayOfObject, Object, 1, Object)    \
    X(MemoryBlock, TAVImemoryBlockStruct*, kTAVIArrayOfObject, Object, 1, Object)  \
    X(Variant, TAVIobjectStruct*, kTAVIArrayOfObject, Object, 1, Object)

// The typed handles: TAVIIntegerArray, TAVIStringArray, ...
#define TAVI_ARRAY_HANDLE(name, ...)               \
    struct TAVI##name##Array : TAVIarrayStruct {};
TAVI_TYPED_ARRAYS(TAVI_ARRAY_HANDLE)
#undef TAVI_ARRAY_HANDLE

// Element access, once per element type. Reads and writes are range-tested:
// an index outside 0..upper bound raises "OutOfBoundsException" naming the
// parameter "index" and has no other effect. A null array is silently left
// alone. String, Text and Object-like values read out carry a reference
// that the caller releases.
#define TAVI_ARRAY_INSERT_1(name, type)                                             \
    void TAVIInsertArrayValue(TAVI##name##Array* array, int32_t index, type value); \
    void TAVIAppendArrayValue(TAVI##name##Array* array, type value);
#define TAVI_ARRAY_INSERT_0(name, type)
#define TAVI_ARRAY_OPERATIONS(name, type, code, accessor, canInsert, reference)  \
    int32_t TAVIGetArrayUBound(TAVI##name##Array* array);                        \
    void TAVIGetArrayValue(TAVI##name##Array* array, int32_t index, type* out);  \
    void TAVISetArrayValue(TAVI##name##Array* array, int32_t index, type value); \
    TAVI_ARRAY_INSERT_##canInsert(name, type)
TAVI_TYPED_ARRAYS(TAVI_ARRAY_OPERATIONS)
#undef TAVI_ARRAY_OPERATIONS
#undef TAVI_ARRAY_INSERT_0
#undef TAVI_ARRAY_INSERT_1

// Creation with the host's element code; null when the host cannot make it.
// Color and Currency arrays have no element code of their own.
TAVIIntegerArray* TAVICreateArrayInteger(int32_t upperBound);
TAVIUIntegerArray* TAVICreateArrayUInteger(int32_t upperBound);
TAVIBooleanArray* TAVICreateArrayBoolean(int32_t upperBound);
TAVIInt8Array* TAVICreateArrayInt8(int32_t upperBound);
TAVIUInt8Array* TAVICreateArrayUInt8(int32_t upperBound);
TAVIInt16Array* TAVICreateArrayInt16(int32_t upperBound);
TAVIUInt16Array* TAVICreateArrayUInt16(int32_t upperBound);
TAVIInt32Array* TAVICreateArrayInt32(int32_t upperBound);
TAVIUInt32Array* TAVICreateArrayUInt32(int32_t upperBound);
TAVIInt64Array* TAVICreateArrayInt64(int32_t upperBound);
TAVIUInt64Array* TAVICreateArrayUInt64(int32_t upperBound);
TAVISingleArray* TAVICreateArraySingle(int32_t upperBound);
TAVIDoubleArray* TAVICreateArrayDouble(int32_t upperBound);
TAVIStringArray* TAVICreateArrayString(int32_t upperBound);
TAVITextArray* TAVICreateArrayText(int32_t upperBound);
TAVIObjectArray* TAVICreateArrayObject(int32_t upperBound);
TAVIDateArray* TAVICreateArrayDate(int32_t upperBound);
TAVIDictionaryArray* TAVICreateArrayDictionary(int32_t upperBound);
TAVIFolderItemArray* TAVICreateArrayFolderItem(int32_t upperBound);
TAVIMemoryBlockArray* TAVICreateArrayMemoryBlock(int32_t upperBound);
TAVIVariantArray* TAVICreateArrayVariant(int32_t upperBound);

// The upper bound as the array object holds it (hosts before 2017.0) or as
// the host answers it; -1 for a null array.
int32_t MyTAVIGetArrayUBound(TAVIarrayStruct* array);
// The address of element 0 where the host lets plug-ins reach the storage,
// else null.
void* GetArrayBasePointer(TAVIarrayStruct* array);

// Range-tested reads that return the element: 0 or null on failure.
int32_t TAVIGetArrayInt(TAVIIntegerArray* array, int32_t index);
int32_t TAVIGetArrayInt(TAVIInt32Array* array, int32_t index);
TAVIstringStruct* TAVIGetArrayString(TAVIStringArray* array, int32_t index);
TAVIobjectStruct* TAVIGetArrayObject(TAVIObjectArray* array, int32_t index);
TAVIobjectStruct* TAVIGetArrayVariant(TAVIVariantArray* array, int32_t index);

// Properties by the C type of the value; the named bindings remain for the
// types that share a C type (Color, Currency, Integer, UInteger). Each answers
// whether the host read or wrote the property.
#define TAVI_GET_PROPERTY(type, name)                                                      \
    inline bool TAVIGetPropValue(TAVIobjectStruct* object, const char* property, type* out) { \
        return TAVIGetPropValue##name(object, property, out);                               \
    }
#define TAVI_SET_PROPERTY(type, name)                                                      \
    inline bool TAVISetPropValue(TAVIobjectStruct* object, const char* property, type value) { \
        return TAVISetPropValue##name(object, property, value);                             \
    }
TAVI_GET_PROPERTY(int32_t, Int32)
TAVI_GET_PROPERTY(uint32_t, UInt32)
TAVI_GET_PROPERTY(int64_t, Int64)
TAVI_GET_PROPERTY(uint64_t, UInt64)
TAVI_GET_PROPERTY(int16_t, Int16)
TAVI_GET_PROPERTY(uint16_t, UInt16)
TAVI_GET_PROPERTY(int8_t, Int8)
TAVI_GET_PROPERTY(uint8_t, UInt8)
TAVI_GET_PROPERTY(bool, Boolean)
TAVI_GET_PROPERTY(float, Single)
TAVI_GET_PROPERTY(double, Double)
TAVI_GET_PROPERTY(void*, Ptr)
TAVI_GET_PROPERTY(TAVIstringStruct*, String)
TAVI_GET_PROPERTY(TAVIobjectStruct*, Object)
TAVI_GET_PROPERTY(RuntimeText*, Text)
// The host has no setters for Single, Ptr and Text properties.
TAVI_SET_PROPERTY(int32_t, Int32)
TAVI_SET_PROPERTY(uint32_t, UInt32)
TAVI_SET_PROPERTY(int64_t, Int64)
TAVI_SET_PROPERTY(uint64_t, UInt64)
TAVI_SET_PROPERTY(int16_t, Int16)
TAVI_SET_PROPERTY(uint16_t, UInt16)
TAVI_SET_PROPERTY(int8_t, Int8)
TAVI_SET_PROPERTY(uint8_t, UInt8)
TAVI_SET_PROPERTY(bool, Boolean)
TAVI_SET_PROPERTY(double, Double)
TAVI_SET_PROPERTY(TAVIstringStruct*, String)
TAVI_SET_PROPERTY(TAVIobjectStruct*, Object)
#undef TAVI_GET_PROPERTY
#undef TAVI_SET_PROPERTY

// New variants by the C type of the value, one reference for the caller; null
// when the host cannot make one. An object needs no variant of its own: it
// is its own variant, so it is not taken for a pointer here.
inline TAVIobjectStruct* TAVINewVariant(int32_t value) { return TAVINewVariantInteger(value); }
inline TAVIobjectStruct* TAVINewVariant(uint32_t value) { return TAVINewVariantUInt32(value); }
inline TAVIobjectStruct* TAVINewVariant(int64_t value) { return TAVINewVariantInt64(value); }
inline TAVIobjectStruct* TAVINewVariant(uint64_t value) { return TAVINewVariantUInt64(value); }
inline TAVIobjectStruct* TAVINewVariant(float value) { return TAVINewVariantSingle(value); }
inline TAVIobjectStruct* TAVINewVariant(double value) { return TAVINewVariantDouble(value); }
inline TAVIobjectStruct* TAVINewVariant(bool value) { return TAVINewVariantBoolean(value); }
inline TAVIobjectStruct* TAVINewVariant(TAVIstringStruct* value) { return TAVINewVariantString(value); }
inline TAVIobjectStruct* TAVINewVariant(RuntimeText* value) { return TAVINewVariantText(value); }
inline TAVIobjectStruct* TAVINewVariant(void* value) { return TAVINewVariantPtr(value); }
TAVIobjectStruct* TAVINewVariant(TAVIobjectStruct* value) = delete;

#endif
