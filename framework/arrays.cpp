/*
 * Gives plug-ins typed array access on top of the host's array services. The TAVI_TYPED_ARRAYS
 * list is expanded twice: once into ArrayTraits specializations (element type, type code,
 * reference kind, host accessors) and once into the public overloads that forward to the Get, Set,
 * Insert and Append templates. When the host lets records be read directly, elements are read and
 * written in the array's storage, found at an offset that depends on the host version. In that
 * case locking and unlocking string, text and object elements happens here. Otherwise the host's
 * own accessors do the work. Every read and write checks the index first.
 */
#include "arrays.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "data.h"
#include "errors.h"

namespace {

// Says whether an element holds a counted reference that direct storage access must lock and
// unlock; Value elements are plain data.
enum class Reference { Value, String, Text, Object };

template <class Array>
struct ArrayTraits;

// Only types whose list entry has canInsert 1 get an Insert member, and only they get public
// Insert and Append, so the Insert template is never instantiated for the others.
#define TAVI_ARRAY_INSERT_1(accessor, type)                                            \
    static void Insert(TAVIarrayStruct* array, int32_t index, type value) {            \
        TAVIInsertArrayValue##accessor(array, index, value);                           \
    }
#define TAVI_ARRAY_INSERT_0(accessor, type)
#define TAVI_ARRAY_TRAITS(name, type, code, accessor, canInsert, reference)            \
    template <>                                                                        \
    struct ArrayTraits<TAVI##name##Array> {                                            \
        using Value = type;                                                            \
        static constexpr int32_t kCode = code;                                         \
        static constexpr Reference kReference = Reference::reference;                  \
        static void Get(TAVIarrayStruct* array, int32_t index, type* out) {            \
            TAVIGetArrayValue##accessor(array, index, out);                            \
        }                                                                              \
        static void Set(TAVIarrayStruct* array, int32_t index, type value) {           \
            TAVISetArrayValue##accessor(array, index, value);                          \
        }                                                                              \
        TAVI_ARRAY_INSERT_##canInsert(accessor, type)                                  \
    };
// One ArrayTraits specialization per entry of the typed-array list.
TAVI_TYPED_ARRAYS(TAVI_ARRAY_TRAITS)
#undef TAVI_ARRAY_TRAITS
#undef TAVI_ARRAY_INSERT_0
#undef TAVI_ARRAY_INSERT_1

// Hosts that let plug-ins read their records directly (HostRecordsReadDirectly)
// also let them reach an array's element storage.
size_t StorageOffset() {
    // The layout switches at kFirstHostWithMovedArrayWords; hosts below it use the earlier
    // offsets.
    return HostVersion() < kFirstHostWithMovedArrayWords ? kTAVIArrayStorageOffsetBefore2008
                                                         : kTAVIArrayStorageOffsetFrom2008;
}

// Same version test as StorageOffset, so the bound and the storage pointer always come from one
// layout.
size_t UBoundOffset() {
    return HostVersion() < kFirstHostWithMovedArrayWords ? kTAVIArrayUBoundOffsetBefore2008
                                                         : kTAVIArrayUBoundOffsetFrom2008;
}

// Copies the word out with memcpy, so an offset that is not aligned for Word still reads
// correctly.
template <class Word>
Word ReadWord(const TAVIarrayStruct* array, size_t offset) {
    Word word;
    std::memcpy(&word, reinterpret_cast<const char*>(array) + offset, sizeof word);
    return word;
}

// Elements in direct storage. A Boolean element is one byte, 0 or 1.
template <class Value>
Value LoadElement(const void* base, int32_t index) {
    // The byte offset is computed in size_t, so index times element size cannot overflow int32_t;
    // for example, index 3 of a 2-byte element is byte 6. Callers pass only indexes already
    // checked to be non-negative. For Boolean elements, any nonzero byte reads as true.
    const char* at = static_cast<const char*>(base) + static_cast<size_t>(index) * sizeof(Value);
    if constexpr (std::is_same_v<Value, bool>) {
        uint8_t byte;
        std::memcpy(&byte, at, 1);
        return byte != 0;
    } else {
        Value value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
}

template <class Value>
void StoreElement(void* base, int32_t index, Value value) {
    char* at = static_cast<char*>(base) + static_cast<size_t>(index) * sizeof(Value);
    if constexpr (std::is_same_v<Value, bool>) {
        const uint8_t byte = value ? 1 : 0;
        std::memcpy(at, &byte, 1);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
}

template <Reference kind, class Value>
void Retain(Value value) {
    // Null references are skipped; for Value elements nothing else happens.
    if (!value) return;
    if constexpr (kind == Reference::String) TAVILockString(value);
    else if constexpr (kind == Reference::Text) TAVILockText(value);
    else if constexpr (kind == Reference::Object) TAVILockObject(value);
}

template <Reference kind, class Value>
void Release(Value value) {
    if (!value) return;
    if constexpr (kind == Reference::String) TAVIUnlockString(value);
    else if constexpr (kind == Reference::Text) TAVIUnlockText(value);
    else if constexpr (kind == Reference::Object) TAVIUnlockObject(value);
}

// The range test of every read and write. With direct storage the bound the
// object holds limits it too: a host that could not answer the bound must
// not lead a read past the end of the storage.
bool IndexInRange(TAVIarrayStruct* array, int32_t index, const void* base) {
    // The count is computed in 64 bits, so a bound of INT32_MAX does not overflow when 1 is added,
    // and an empty array (bound -1) gives a count of 0 that rejects every index. Example: the host
    // answers a bound of 9 but the stored word says 4, so the count is 5 and index 7 raises with
    // range 0 to 5.
    int64_t count = static_cast<int64_t>(TAVIGetArrayUBound(array)) + 1;
    if (base) count = std::min(count, static_cast<int64_t>(MyTAVIGetArrayUBound(array)) + 1);
    if (index >= 0 && index < count) return true;
    RaiseOutOfBoundsException(index, 0, count, "index", "");
    return false;
}

template <class Array>
Array* Create(int32_t upperBound) {
    // The trait's type code lets one host call make an array of any element type.
    return static_cast<Array*>(TAVICreateArray(ArrayTraits<Array>::kCode, upperBound));
}

template <class Array>
int32_t UBound(Array* array) {
    // A null array reports -1, the same as an empty one.
    return array ? TAVIGetArrayUBound(static_cast<TAVIarrayStruct*>(array)) : -1;
}

template <class Array>
void Get(Array* array, int32_t index, typename ArrayTraits<Array>::Value* out) {
    using Traits = ArrayTraits<Array>;
    using Value = typename Traits::Value;
    // A null array or an out-of-range index leaves *out untouched, which is why the scalar getters
    // below start their result at zero or null.
    if (!array) return;
    void* base = GetArrayBasePointer(array);
    if (!IndexInRange(array, index, base)) return;
    // A reference read for nobody would never be released.
    if (!out) return;
    // Direct reads lock the element before handing it out, so the caller gets a locked reference
    // and must release it.
    if (base) {
        Value value = LoadElement<Value>(base, index);
        Retain<Traits::kReference>(value);
        *out = value;
    } else {
        // Without direct storage, the host accessor fills *out.
        Traits::Get(array, index, out);
    }
}

template <class Array>
void Set(Array* array, int32_t index, typename ArrayTraits<Array>::Value value) {
    using Traits = ArrayTraits<Array>;
    using Value = typename Traits::Value;
    if (!array) return;
    void* base = GetArrayBasePointer(array);
    if (!IndexInRange(array, index, base)) return;
    if (base) {
        // The new reference before the old one goes: the value may be the
        // element itself, held by nothing but this array.
        Retain<Traits::kReference>(value);
        // The old element is released only after the new value is stored, so the array never holds
        // a reference that has already been unlocked.
        Value old = LoadElement<Value>(base, index);
        StoreElement<Value>(base, index, value);
        Release<Traits::kReference>(old);
    } else if constexpr (std::is_same_v<Value, bool>) {
        // Hosts write Boolean elements through their one-byte integer accessor.
        TAVISetArrayValueInt8(array, index, value ? 1 : 0);
    } else {
        Traits::Set(array, index, value);
    }
}

template <class Array>
void Insert(Array* array, int32_t index, typename ArrayTraits<Array>::Value value) {
    // No range check here: the index goes to the host unchanged.
    if (array) ArrayTraits<Array>::Insert(array, index, value);
}

template <class Array>
void Append(Array* array, typename ArrayTraits<Array>::Value value) {
    // Inserts just past the last element: a bound of 4 inserts at 5, and an empty array (bound -1)
    // inserts at 0.
    if (array) ArrayTraits<Array>::Insert(array, UBound(array) + 1, value);
}

}  // namespace

#define TAVI_ARRAY_INSERT_1(name, type)                                                  \
    void TAVIInsertArrayValue(TAVI##name##Array* array, int32_t index, type value) {     \
        Insert(array, index, value);                                                     \
    }                                                                                    \
    void TAVIAppendArrayValue(TAVI##name##Array* array, type value) { Append(array, value); }
#define TAVI_ARRAY_INSERT_0(name, type)
// The public overload set for each array type; all of them go through the templates above, so
// every type gets the same null and range rules.
#define TAVI_ARRAY_OPERATIONS(name, type, code, accessor, canInsert, reference)          \
    int32_t TAVIGetArrayUBound(TAVI##name##Array* array) { return UBound(array); }       \
    void TAVIGetArrayValue(TAVI##name##Array* array, int32_t index, type* out) {         \
        Get(array, index, out);                                                          \
    }                                                                                    \
    void TAVISetArrayValue(TAVI##name##Array* array, int32_t index, type value) {        \
        Set(array, index, value);                                                        \
    }                                                                                    \
    TAVI_ARRAY_INSERT_##canInsert(name, type)
TAVI_TYPED_ARRAYS(TAVI_ARRAY_OPERATIONS)
#undef TAVI_ARRAY_OPERATIONS
#undef TAVI_ARRAY_INSERT_0
#undef TAVI_ARRAY_INSERT_1

#define TAVI_ARRAY_CREATE(name) \
    TAVI##name##Array* TAVICreateArray##name(int32_t upperBound) { return Create<TAVI##name##Array>(upperBound); }
TAVI_ARRAY_CREATE(Integer)
TAVI_ARRAY_CREATE(UInteger)
TAVI_ARRAY_CREATE(Boolean)
TAVI_ARRAY_CREATE(Int8)
TAVI_ARRAY_CREATE(UInt8)
TAVI_ARRAY_CREATE(Int16)
TAVI_ARRAY_CREATE(UInt16)
TAVI_ARRAY_CREATE(Int32)
TAVI_ARRAY_CREATE(UInt32)
TAVI_ARRAY_CREATE(Int64)
TAVI_ARRAY_CREATE(UInt64)
TAVI_ARRAY_CREATE(Single)
TAVI_ARRAY_CREATE(Double)
TAVI_ARRAY_CREATE(String)
TAVI_ARRAY_CREATE(Text)
TAVI_ARRAY_CREATE(Object)
TAVI_ARRAY_CREATE(Date)
TAVI_ARRAY_CREATE(Dictionary)
TAVI_ARRAY_CREATE(FolderItem)
TAVI_ARRAY_CREATE(MemoryBlock)
TAVI_ARRAY_CREATE(Variant)
#undef TAVI_ARRAY_CREATE

int32_t MyTAVIGetArrayUBound(TAVIarrayStruct* array) {
    // A null array gives -1. Hosts that allow direct reads answer from the stored bound word;
    // other hosts are asked through their service.
    if (!array) return -1;
    if (!HostRecordsReadDirectly()) return TAVIGetArrayUBound(array);
    return ReadWord<int32_t>(array, UBoundOffset());
}

void* GetArrayBasePointer(TAVIarrayStruct* array) {
    // Null tells Get and Set to use the host's accessors instead of storage.
    if (!array || !HostRecordsReadDirectly()) return nullptr;
    return ReadWord<void*>(array, StorageOffset());
}

// Answers 0 for a null array, or for an out-of-range index after the exception has been raised.
int32_t TAVIGetArrayInt(TAVIIntegerArray* array, int32_t index) {
    int32_t value = 0;
    Get(array, index, &value);
    return value;
}

int32_t TAVIGetArrayInt(TAVIInt32Array* array, int32_t index) {
    int32_t value = 0;
    Get(array, index, &value);
    return value;
}

// Null when nothing could be read; a string read from direct storage comes back locked.
TAVIstringStruct* TAVIGetArrayString(TAVIStringArray* array, int32_t index) {
    TAVIstringStruct* value = nullptr;
    Get(array, index, &value);
    return value;
}

TAVIobjectStruct* TAVIGetArrayObject(TAVIObjectArray* array, int32_t index) {
    TAVIobjectStruct* value = nullptr;
    Get(array, index, &value);
    return value;
}

TAVIobjectStruct* TAVIGetArrayVariant(TAVIVariantArray* array, int32_t index) {
    if (!array) return nullptr;
    // Reads the variant array through the object accessor, so its elements are handled as object
    // references and locked the same way.
    return TAVIGetArrayObject(static_cast<TAVIObjectArray*>(static_cast<TAVIarrayStruct*>(array)), index);
}
