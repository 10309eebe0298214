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

// Every typed array: X(name, value type, element code for creation (-1: the
// host has none), the host accessors it uses, whether the host inserts into
// it, how its elements are referenced).
#define TAVI_TYPED_ARRAYS(X)                                     \
    X(Integer, int32_t, 0, Integer, 1, Value)                    \
    X(UInteger, uint32_t, 9, UInteger, 1, Value)                 \
    X(Boolean, bool, 16, Boolean, 1, Value)                      \
    X(Int8, int8_t, 6, Int8, 1, Value)                           \
    X(UInt8, uint8_t, 5, UInt8, 1, Value)                        \
    X(Int16, int16_t, 8, Int16, 1, Value)                        \
    X(UInt16, uint16_t, 7, UInt16, 1, Value)                     \
    X(Int32, int32_t, 0, Int32, 1, Value)                        \
    X(UInt32, uint32_t, 9, UInt32, 1, Value)                     \
    X(Int64, int64_t, 11, Int64, 1, Value)                       \
    X(UInt64, uint64_t, 10, UInt64, 1, Value)                    \
    X(Single, float, 1, Single, 1, Value)                        \
    X(Double, double, 2, Double, 1, Value)                       \
    X(Color, uint32_t, -1, Color, 0, Value)                      \
    X(Currency, int64_t, -1, Currency, 0, Value)                 \
    X(String, TAVIstringStruct*, 3, String, 1, String)           \
    X(Text, RuntimeText*, 17, Text, 1, Text)                     \
    X(Object, TAVIobjectStruct*, 4, Object, 1, Object)           \
    X(Date, TAVIobjectStruct*, 4, Object, 1, Object)             \
    X(Dictionary, TAVIobjectStruct*, 4, Object, 1, Object)       \
    X(FolderItem, TAVIfolderItemStruct*, 4, Object, 1, Object)   \
    X(MemoryBlock, TAVImemoryBlockStruct*, 4, Object, 1, Object) \
    X(Variant, TAVIobjectStruct*, 4, Object, 1, Object)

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
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, int32_t* out) { return TAVIGetPropValueInt32(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, uint32_t* out) { return TAVIGetPropValueUInt32(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, int64_t* out) { return TAVIGetPropValueInt64(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, uint64_t* out) { return TAVIGetPropValueUInt64(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, int16_t* out) { return TAVIGetPropValueInt16(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, uint16_t* out) { return TAVIGetPropValueUInt16(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, int8_t* out) { return TAVIGetPropValueInt8(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, uint8_t* out) { return TAVIGetPropValueUInt8(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, bool* out) { return TAVIGetPropValueBoolean(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, float* out) { return TAVIGetPropValueSingle(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, double* out) { return TAVIGetPropValueDouble(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, void** out) { return TAVIGetPropValuePtr(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, TAVIstringStruct** out) { return TAVIGetPropValueString(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, TAVIobjectStruct** out) { return TAVIGetPropValueObject(o, name, out); }
inline bool TAVIGetPropValue(TAVIobjectStruct* o, const char* name, RuntimeText** out) { return TAVIGetPropValueText(o, name, out); }

inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, int32_t value) { return TAVISetPropValueInt32(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, uint32_t value) { return TAVISetPropValueUInt32(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, int64_t value) { return TAVISetPropValueInt64(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, uint64_t value) { return TAVISetPropValueUInt64(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, int16_t value) { return TAVISetPropValueInt16(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, uint16_t value) { return TAVISetPropValueUInt16(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, int8_t value) { return TAVISetPropValueInt8(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, uint8_t value) { return TAVISetPropValueUInt8(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, bool value) { return TAVISetPropValueBoolean(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, double value) { return TAVISetPropValueDouble(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, TAVIstringStruct* value) { return TAVISetPropValueString(o, name, value); }
inline bool TAVISetPropValue(TAVIobjectStruct* o, const char* name, TAVIobjectStruct* value) { return TAVISetPropValueObject(o, name, value); }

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
