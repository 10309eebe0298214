// The host's typed arrays and the type codes of its variants, as the tests and
// the variant services see them.
#ifndef TAVORA_DEVHOST_CLASSES_ARRAYS_H
#define TAVORA_DEVHOST_CLASSES_ARRAYS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavi_host.h"

namespace tavhost {

// Element codes, as "RuntimeArrayCreateSingleDimBoundedArray" takes them.
enum ArrayElementCode : int32_t {
    kElementInt32 = 0,
    kElementSingle = 1,
    kElementDouble = 2,
    kElementString = 3,
    kElementObject = 4,  // objects of any class, and variants
    kElementUInt8 = 5,
    kElementInt8 = 6,
    kElementUInt16 = 7,
    kElementInt16 = 8,
    kElementUInt32 = 9,
    kElementUInt64 = 10,
    kElementInt64 = 11,
    kElementBoolean = 16,
    kElementText = 17,
};

// Variant type codes, as "VarType(value As Variant) As Integer" answers them.
// An array answers kVarTypeArray plus the code of its elements.
enum VarTypeCode : int32_t {
    kVarTypeNil = 0,
    kVarTypeInteger = 2,  // Int32 and Integer
    kVarTypeInt64 = 3,
    kVarTypeSingle = 4,
    kVarTypeDouble = 5,
    kVarTypeCurrency = 6,
    kVarTypeDate = 7,
    kVarTypeString = 8,
    kVarTypeObject = 9,
    kVarTypeBoolean = 11,
    kVarTypeColor = 16,
    kVarTypePtr = 26,
    kVarTypeText = 37,
    // The narrow and unsigned integers, which the language's older codes do
    // not tell apart; their own codes keep a program from reading them with
    // the width of another type.
    kVarTypeInt8 = 40,
    kVarTypeInt16 = 41,
    kVarTypeUInt8 = 42,
    kVarTypeUInt16 = 43,
    kVarTypeUInt32 = 44,
    kVarTypeUInt64 = 45,
    kVarTypeArray = 0x1000,
};

// The name of the host class of arrays.
inline constexpr const char kArrayClassName[] = "Array";

// Bytes of one element; 0 for a code the host does not know.
size_t ArrayElementSize(int32_t elementCode);
// The variant type code of the elements of a code.
int32_t ElementVarType(int32_t elementCode);

// The element type's name as declarations write it ("Int32", "String"), and
// the code of a name (any letter case); null and -1 for none.
const char* ArrayElementName(int32_t elementCode);
int32_t ArrayElementCodeNamed(std::string_view name);

// A new array of `upperBound + 1` zeroed elements (nil for references), with
// one reference for the caller; null for an unknown code or a bound below -1.
// `varType` replaces the element's variant type code, for arrays of types
// that cannot be created by code (Currency, Color, Date).
TAVIarrayStruct* NewArray(int32_t elementCode, int32_t upperBound, int32_t varType = -1);

// Whether a live object is an array made by the host.
bool IsArray(TAVIobjectStruct* object);
int32_t ArrayElementCodeOf(TAVIarrayStruct* array);  // -1 for anything else
int32_t ArrayUBoundOf(TAVIarrayStruct* array);       // -1 for anything else
int32_t ArrayVarTypeOf(TAVIarrayStruct* array);      // 0 for anything else

// The element's storage, for tests that check what a plug-in wrote; null
// outside the array.
void* ArrayElementAddress(TAVIarrayStruct* array, int32_t index);

// Plug-ins for hosts before 2017.0 read the storage address and upper bound
// straight from the object: at bytes 8 and 24 before 2008.0, at bytes 28 and
// 44 from then on. The host keeps the words of its own version's layout in
// step with its state, and no other; this writes them again after a test has
// overwritten them.
void RestoreArrayLayout(TAVIarrayStruct* array);

}  // namespace tavhost

#endif
