// Typed arrays of the host: one-dimensional, zero-based, their elements in one
// block of storage. Plug-ins reach the elements through accessor services, and
// plug-ins written for older hosts straight through words of the array object.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "classes/arrays.h"

#include "classes/exceptions.h"
#include "classes/globals.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "core/layout.h"
#include "core/room.h"

namespace tavhost {

namespace {

// The array object as the host lays it out. The storage and bound words at
// 8/24 and 28/44 repeat the host's own fields for plug-ins that read them;
// the host itself never trusts them.
struct ArrayObject {
    TAVIobjectStruct header;   // 0
    void* storageBefore2008;   // 8
    int32_t elementCode;       // 12
    void* storage;             // 16
    int32_t count;             // 20
    int32_t uboundBefore2008;  // 24
    void* storageFrom2008;     // 28
    int32_t capacity;          // 32
    int32_t varType;           // 36
    uint32_t marker;           // 40
    int32_t uboundFrom2008;    // 44
};
#if defined(__i386__)
static_assert(offsetof(ArrayObject, storageBefore2008) == 8 && offsetof(ArrayObject, uboundBefore2008) == 24 &&
                  offsetof(ArrayObject, storageFrom2008) == 28 && offsetof(ArrayObject, uboundFrom2008) == 44,
              "the words old plug-ins read");
#endif

// Set once the host has filled the body: an object of the array class made
// some other way (a plug-in asking for a new "Array") is no array.
constexpr uint32_t kArrayMarker = 0x41525259;
// No array holds more bytes than a 32-bit plug-in could address.
constexpr uint64_t kMaxStorageBytes = 0x7FFFFFF0u;

enum class Storage { Integer, Boolean, Real, String, Object, Text };

struct ElementInfo {
    const char* name;
    int32_t code;
    size_t size;
    Storage storage;
    int32_t varType;
};

constexpr ElementInfo kElements[] = {
    {"Int32", kElementInt32, 4, Storage::Integer, kVarTypeInteger},
    {"Single", kElementSingle, 4, Storage::Real, kVarTypeSingle},
    {"Double", kElementDouble, 8, Storage::Real, kVarTypeDouble},
    {"String", kElementString, sizeof(void*), Storage::String, kVarTypeString},
    {"Object", kElementObject, sizeof(void*), Storage::Object, kVarTypeObject},
    {"UInt8", kElementUInt8, 1, Storage::Integer, kVarTypeUInt8},
    {"Int8", kElementInt8, 1, Storage::Integer, kVarTypeInt8},
    {"UInt16", kElementUInt16, 2, Storage::Integer, kVarTypeUInt16},
    {"Int16", kElementInt16, 2, Storage::Integer, kVarTypeInt16},
    {"UInt32", kElementUInt32, 4, Storage::Integer, kVarTypeUInt32},
    {"UInt64", kElementUInt64, 8, Storage::Integer, kVarTypeUInt64},
    {"Int64", kElementInt64, 8, Storage::Integer, kVarTypeInt64},
    {"Boolean", kElementBoolean, 1, Storage::Boolean, kVarTypeBoolean},
    {"Text", kElementText, sizeof(void*), Storage::Text, kVarTypeText},
};

const ElementInfo* FindElement(int32_t code) {
    for (const ElementInfo& info : kElements)
        if (info.code == code) return &info;
    return nullptr;
}

bool IsReference(Storage storage) {
    return storage == Storage::String || storage == Storage::Object || storage == Storage::Text;
}

ValueKind KindOf(Storage storage) {
    if (storage == Storage::String) return ValueKind::String;
    if (storage == Storage::Text) return ValueKind::Text;
    return ValueKind::Object;
}

ArrayObject* Body(TAVIobjectStruct* handle) { return reinterpret_cast<ArrayObject*>(handle); }

ArrayObject* ArrayOf(HostObject* object) {
    if (!object || object->cls->name() != kArrayClassName) return nullptr;
    ArrayObject* array = Body(object->handle);
    return array->marker == kArrayMarker ? array : nullptr;
}

// The array behind a handle, or null for null, for a dead or unknown handle
// (which the ledger records) and for an object that is not an array.
ArrayObject* LiveArray(TAVIarrayStruct* handle, const char* service) {
    if (!handle) return nullptr;
    return ArrayOf(LiveObject(handle, service));
}

const ElementInfo& InfoOf(const ArrayObject& array) { return *FindElement(array.elementCode); }

char* ElementAt(const ArrayObject& array, int32_t index) {
    return static_cast<char*>(array.storage) + static_cast<size_t>(index) * InfoOf(array).size;
}

constexpr double kFirstHostWithLaterArrayLayout = 2008.0;
constexpr double kFirstHostWithoutDirectArrays = 2017.0;

// The storage and bound words of the layout the host's version has; the
// words of the other layout, and both from 2017.0, hold nothing.
void SyncLayout(ArrayObject& array) {
    double version = HostVersion();
    bool early = version < kFirstHostWithLaterArrayLayout;
    bool later = !early && version < kFirstHostWithoutDirectArrays;
    if (early) {
        KeepWord(array.storageBefore2008, array.storage);
        KeepWord(array.uboundBefore2008, array.count - 1);
    } else {
        RetireWord(array.storageBefore2008);
        RetireWord(array.uboundBefore2008);
    }
    if (later) {
        KeepWord(array.storageFrom2008, array.storage);
        KeepWord(array.uboundFrom2008, array.count - 1);
    } else {
        RetireWord(array.storageFrom2008);
        RetireWord(array.uboundFrom2008);
    }
}

// Raises a host exception, as the runtime does when a program misuses an array.
bool InBounds(int32_t index, int32_t last) {
    if (index >= 0 && index <= last) return true;
    RaiseNew("OutOfBoundsException", "Index " + std::to_string(index) + " is outside the array's range 0 to " +
                                          std::to_string(last) + ".");
    return false;
}

bool Reserve(ArrayObject& array, int32_t wanted) {
    if (wanted <= array.capacity) return true;
    const size_t size = InfoOf(array).size;
    uint64_t capacity = static_cast<uint64_t>(array.capacity) * 2;
    if (capacity < static_cast<uint64_t>(wanted)) capacity = static_cast<uint64_t>(wanted);
    if (capacity < 4) capacity = 4;
    if (capacity * size > kMaxStorageBytes) capacity = kMaxStorageBytes / size;
    if (capacity < static_cast<uint64_t>(wanted)) return false;
    // Fresh storage on every growth: a plug-in that kept the old address
    // instead of reading the words again reads freed memory, visibly.
    void* storage = std::calloc(static_cast<size_t>(capacity), size);
    if (!storage) return false;
    if (array.count > 0) std::memcpy(storage, array.storage, static_cast<size_t>(array.count) * size);
    std::free(array.storage);
    array.storage = storage;
    array.capacity = static_cast<int32_t>(capacity);
    SyncLayout(array);
    return true;
}

void DestroyArray(HostObject& object) {
    ArrayObject* array = ArrayOf(&object);
    if (!array) return;
    const ElementInfo& info = InfoOf(*array);
    if (IsReference(info.storage)) {
        for (int32_t i = 0; i < array->count; ++i) {
            void* element = nullptr;
            std::memcpy(&element, ElementAt(*array, i), sizeof element);
            if (element) Host::Instance().ledger().Release(element, KindOf(info.storage), "array destruction");
        }
    }
    std::free(array->storage);
    array->storage = nullptr;
    array->count = array->capacity = 0;
    UnpoisonWords(array, sizeof *array);
}

// Element values. Storage is read and written with memcpy; a Boolean element
// is one byte holding 0 or 1, whatever an integer accessor hands in.
template <class N>
N Load(const char* at) {
    if constexpr (std::is_same_v<N, bool>) {
        uint8_t byte = 0;
        std::memcpy(&byte, at, 1);
        return byte != 0;
    } else {
        N value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
}

template <class N>
void Store(char* at, N value) {
    if constexpr (std::is_same_v<N, bool>) {
        const uint8_t byte = value ? 1 : 0;
        std::memcpy(at, &byte, 1);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
}

template <class To, class From>
To Convert(From value) {
    if constexpr (std::is_same_v<To, bool>) return value != 0;
    else return static_cast<To>(value);
}

// Calls `visit` with a value of the element's own numeric type.
template <class Visit>
void WithNumericType(int32_t code, Visit visit) {
    switch (code) {
        case kElementInt32: visit(int32_t{}); break;
        case kElementSingle: visit(float{}); break;
        case kElementDouble: visit(double{}); break;
        case kElementUInt8: visit(uint8_t{}); break;
        case kElementInt8: visit(int8_t{}); break;
        case kElementUInt16: visit(uint16_t{}); break;
        case kElementInt16: visit(int16_t{}); break;
        case kElementUInt32: visit(uint32_t{}); break;
        case kElementUInt64: visit(uint64_t{}); break;
        case kElementInt64: visit(int64_t{}); break;
        case kElementBoolean: visit(bool{}); break;
        default: break;
    }
}

template <class T>
T LoadNumber(const ArrayObject& array, int32_t index) {
    T result{};
    WithNumericType(array.elementCode, [&](auto native) {
        result = Convert<T>(Load<decltype(native)>(ElementAt(array, index)));
    });
    return result;
}

template <class T>
void StoreNumber(ArrayObject& array, int32_t index, T value) {
    WithNumericType(array.elementCode, [&](auto native) {
        using N = decltype(native);
        Store<N>(ElementAt(array, index), Convert<N>(value));
    });
}

void* LoadReference(const ArrayObject& array, int32_t index) { return Load<void*>(ElementAt(array, index)); }

// The host's reference for an element it is about to hold; false for a handle
// that is not a live value of the element's kind.
bool RetainElement(Storage storage, const void* handle, const char* service) {
    if (!handle) return true;
    HostValue* value = Host::Instance().ledger().Find(handle, KindOf(storage), service);
    if (!value) return false;
    ++value->references;
    return true;
}

void ReleaseElement(Storage storage, const void* handle, const char* service) {
    if (handle) Host::Instance().ledger().Release(handle, KindOf(storage), service);
}

// How an accessor's value type sees storage: references of their own kind,
// numbers of the same width, integers and Booleans interchangeably.
template <class T>
constexpr Storage StorageOf() {
    if constexpr (std::is_same_v<T, TAVIstringStruct*>) return Storage::String;
    else if constexpr (std::is_same_v<T, RuntimeText*>) return Storage::Text;
    else if constexpr (std::is_same_v<T, TAVIobjectStruct*>) return Storage::Object;
    else if constexpr (std::is_same_v<T, bool>) return Storage::Boolean;
    else if constexpr (std::is_floating_point_v<T>) return Storage::Real;
    else return Storage::Integer;
}

template <class T>
bool Fits(const ArrayObject& array) {
    const ElementInfo& info = InfoOf(array);
    constexpr Storage wanted = StorageOf<T>();
    if constexpr (std::is_pointer_v<T>) {
        return info.storage == wanted;
    } else {
        if (info.size != sizeof(T)) return false;
        if (wanted == Storage::Real || info.storage == Storage::Real) return info.storage == wanted;
        return !IsReference(info.storage);
    }
}

// An array the accessor for T may work on. The accessor was handed out for
// one array; a plug-in that calls it with another of a different type gets
// nothing done.
template <class T>
ArrayObject* AccessibleArray(TAVIarrayStruct* handle, const char* service) {
    ArrayObject* array = LiveArray(handle, service);
    return array && Fits<T>(*array) ? array : nullptr;
}

// The accessors. A get hands the caller its own reference on a String, Text
// or Object element.
template <class T>
void GetElement(TAVIarrayStruct* handle, int32_t index, T* out) {
    ArrayObject* array = AccessibleArray<T>(handle, "array get accessor");
    if (!array || !InBounds(index, array->count - 1) || !out) return;
    if constexpr (std::is_pointer_v<T>) {
        void* element = LoadReference(*array, index);
        RetainElement(StorageOf<T>(), element, "array get accessor");
        *out = static_cast<T>(element);
    } else {
        *out = LoadNumber<T>(*array, index);
    }
}

template <class T>
void SetElement(TAVIarrayStruct* handle, int32_t index, T value) {
    ArrayObject* array = AccessibleArray<T>(handle, "array set accessor");
    if (!array || !InBounds(index, array->count - 1)) return;
    if constexpr (std::is_pointer_v<T>) {
        // The new reference first: the value may be the element itself.
        if (!RetainElement(StorageOf<T>(), value, "array set accessor")) return;
        void* old = LoadReference(*array, index);
        Store<void*>(ElementAt(*array, index), static_cast<void*>(value));
        ReleaseElement(StorageOf<T>(), old, "array set accessor");
    } else {
        StoreNumber<T>(*array, index, value);
    }
}

template <class T>
void InsertElement(TAVIarrayStruct* handle, int32_t index, T value) {
    ArrayObject* array = AccessibleArray<T>(handle, "array insert accessor");
    if (!array || !InBounds(index, array->count)) return;
    if constexpr (std::is_pointer_v<T>) {
        if (!RetainElement(StorageOf<T>(), value, "array insert accessor")) return;
    }
    if (!Reserve(*array, array->count + 1)) {
        if constexpr (std::is_pointer_v<T>) ReleaseElement(StorageOf<T>(), value, "array insert accessor");
        RaiseNew("OutOfMemoryException", "The array cannot grow.");
        return;
    }
    const size_t size = InfoOf(*array).size;
    char* at = ElementAt(*array, index);
    std::memmove(at + size, at, static_cast<size_t>(array->count - index) * size);
    ++array->count;
    if constexpr (std::is_pointer_v<T>) {
        Store<void*>(at, static_cast<void*>(value));
    } else {
        std::memset(at, 0, size);
        StoreNumber<T>(*array, index, value);
    }
    SyncLayout(*array);
}

template <class T>
TAVIfunction GetProcFor(TAVIarrayStruct* handle) {
    return AccessibleArray<T>(handle, "array get lookup") ? reinterpret_cast<TAVIfunction>(&GetElement<T>) : nullptr;
}

template <class T>
TAVIfunction SetProcFor(TAVIarrayStruct* handle) {
    return AccessibleArray<T>(handle, "array set lookup") ? reinterpret_cast<TAVIfunction>(&SetElement<T>) : nullptr;
}

template <class T>
TAVIfunction InsertProcFor(TAVIarrayStruct* handle) {
    return AccessibleArray<T>(handle, "array insert lookup") ? reinterpret_cast<TAVIfunction>(&InsertElement<T>)
                                                                : nullptr;
}

// Calls `visit` with a value of the type of the array's elements, references included.
template <class Visit>
void WithElementType(int32_t code, Visit visit) {
    switch (code) {
        case kElementString: visit(static_cast<TAVIstringStruct*>(nullptr)); break;
        case kElementObject: visit(static_cast<TAVIobjectStruct*>(nullptr)); break;
        case kElementText: visit(static_cast<RuntimeText*>(nullptr)); break;
        default: WithNumericType(code, visit); break;
    }
}

// The generic lookups answer the accessor of the array's own element type.
template <template <class> class Accessor>
TAVIfunction GenericProc(TAVIarrayStruct* handle, const char* service) {
    ArrayObject* array = LiveArray(handle, service);
    TAVIfunction found = nullptr;
    if (array) WithElementType(array->elementCode, [&](auto value) { found = Accessor<decltype(value)>::Get(); });
    return found;
}

template <class T>
struct GetAccessor {
    static TAVIfunction Get() { return reinterpret_cast<TAVIfunction>(&GetElement<T>); }
};
template <class T>
struct SetAccessor {
    static TAVIfunction Get() { return reinterpret_cast<TAVIfunction>(&SetElement<T>); }
};
template <class T>
struct InsertAccessor {
    static TAVIfunction Get() { return reinterpret_cast<TAVIfunction>(&InsertElement<T>); }
};

}  // namespace

const char* ArrayElementName(int32_t elementCode) {
    const ElementInfo* info = FindElement(elementCode);
    return info ? info->name : nullptr;
}

int32_t ArrayElementCodeNamed(std::string_view name) {
    for (const ElementInfo& info : kElements)
        if (EqualsNoCase(info.name, name)) return info.code;
    return -1;
}

size_t ArrayElementSize(int32_t elementCode) {
    const ElementInfo* info = FindElement(elementCode);
    return info ? info->size : 0;
}

int32_t ElementVarType(int32_t elementCode) {
    const ElementInfo* info = FindElement(elementCode);
    return info ? info->varType : kVarTypeNil;
}

TAVIarrayStruct* NewArray(int32_t elementCode, int32_t upperBound, int32_t varType) {
    const ElementInfo* info = FindElement(elementCode);
    HostClass* cls = FindClass(kArrayClassName);
    if (!info || !cls || upperBound < -1) return nullptr;
    const uint64_t count = static_cast<uint64_t>(static_cast<int64_t>(upperBound) + 1);
    if (count * info->size > kMaxStorageBytes) return nullptr;
    void* storage = std::calloc(count ? static_cast<size_t>(count) : 1, info->size);
    if (!storage) return nullptr;
    HostObject* object = MakeObject(cls);
    if (!object) {
        std::free(storage);
        return nullptr;
    }
    ArrayObject* array = Body(object->handle);
    array->elementCode = elementCode;
    array->storage = storage;
    array->count = static_cast<int32_t>(count);
    array->capacity = static_cast<int32_t>(count);
    array->varType = kVarTypeArray | (varType >= 0 ? varType : info->varType);
    array->marker = kArrayMarker;
    SyncLayout(*array);
    // The variant type as a property too, for programs that ask a variant
    // holding an array for its Type.
    services::SetProperty<int32_t>(object->handle, "Type", array->varType);
    return object->handle;
}

bool IsArray(TAVIobjectStruct* object) { return LiveArray(object, "IsArray") != nullptr; }

int32_t ArrayElementCodeOf(TAVIarrayStruct* handle) {
    ArrayObject* array = LiveArray(handle, "ArrayElementCodeOf");
    return array ? array->elementCode : -1;
}

int32_t ArrayUBoundOf(TAVIarrayStruct* handle) {
    ArrayObject* array = LiveArray(handle, "ArrayUBoundOf");
    return array ? array->count - 1 : -1;
}

int32_t ArrayVarTypeOf(TAVIarrayStruct* handle) {
    ArrayObject* array = LiveArray(handle, "ArrayVarTypeOf");
    return array ? array->varType : kVarTypeNil;
}

void* ArrayElementAddress(TAVIarrayStruct* handle, int32_t index) {
    ArrayObject* array = LiveArray(handle, "ArrayElementAddress");
    if (!array || index < 0 || index >= array->count) return nullptr;
    return ElementAt(*array, index);
}

void RestoreArrayLayout(TAVIarrayStruct* handle) {
    if (ArrayObject* array = LiveArray(handle, "RestoreArrayLayout")) SyncLayout(*array);
}

namespace services {

TAVIarrayStruct* CreateArray(int32_t elementCode, int32_t upperBound) { return NewArray(elementCode, upperBound); }

// Anything that is not an array has no elements.
int32_t UBound(TAVIarrayStruct* array) { return ArrayUBoundOf(array); }

int32_t DirectReadIntArray(TAVIarrayStruct* handle, int32_t index) {
    ArrayObject* array = LiveArray(handle, "RuntimeDirectReadIntArray");
    if (!array || !InBounds(index, array->count - 1)) return 0;
    const Storage storage = InfoOf(*array).storage;
    if (storage != Storage::Integer && storage != Storage::Boolean) return 0;
    return LoadNumber<int32_t>(*array, index);
}

// The string and object reads hand the caller its own reference, like the
// get accessors.
template <class T>
T DirectReadReference(TAVIarrayStruct* handle, int32_t index, const char* service) {
    ArrayObject* array = LiveArray(handle, service);
    if (!array || !InBounds(index, array->count - 1)) return nullptr;
    if (InfoOf(*array).storage != StorageOf<T>()) return nullptr;
    void* element = LoadReference(*array, index);
    RetainElement(StorageOf<T>(), element, service);
    return static_cast<T>(element);
}

TAVIstringStruct* DirectReadStringArray(TAVIarrayStruct* array, int32_t index) {
    return DirectReadReference<TAVIstringStruct*>(array, index, "RuntimeDirectReadStringArray");
}

TAVIobjectStruct* DirectReadObjectArray(TAVIarrayStruct* array, int32_t index) {
    return DirectReadReference<TAVIobjectStruct*>(array, index, "RuntimeDirectReadObjectArray");
}

TAVIfunction DirectGetGetProc(TAVIarrayStruct* array) {
    return GenericProc<GetAccessor>(array, "RuntimeArrayDirectGetGetProc");
}

TAVIfunction DirectGetSetProc(TAVIarrayStruct* array) {
    return GenericProc<SetAccessor>(array, "RuntimeArrayDirectGetSetProc");
}

TAVIfunction DirectGetInsertProc(TAVIarrayStruct* array) {
    return GenericProc<InsertAccessor>(array, "RuntimeArrayDirectGetInsertProc");
}

}  // namespace services

namespace {

void StartArrays() {
    HostClass* array = AddClass(kArrayClassName, FindClass("Object"));
    array->bodySize = sizeof(ArrayObject) - sizeof(TAVIobjectStruct);
    array->destroyBody = &DestroyArray;
    array->AddProperty("Type", "Integer");
}

void AddArrayServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_PROVIDE(TAVICreateArray, CreateArray),
        TAV_PROVIDE(TAVIGetArrayUBound, UBound),
        TAV_PROVIDE(TAVIGetArrayInt, DirectReadIntArray),
        TAV_PROVIDE(TAVIGetArrayString, DirectReadStringArray),
        TAV_PROVIDE(TAVIGetArrayObject, DirectReadObjectArray),
        TAV_PROVIDE(TAVIArrayDirectGetGetProc, DirectGetGetProc),
        TAV_PROVIDE(TAVIArrayDirectGetSetProc, DirectGetSetProc),
        TAV_PROVIDE(TAVIArrayDirectGetInsertProc, DirectGetInsertProc),
    });
#define TAV_PROVIDE_INSERT_0(name, type)
#define TAV_PROVIDE_INSERT_1(name, type) \
    table.insert({tavi::lookup::TAVIInsertArrayValue##name, Provided<TAVIArrayAccessorLookup_fn, &InsertProcFor<type>>()});
    // One lookup per element type and operation; each answers the accessor
    // only for arrays whose elements it can read and write.
#define TAVI_ARRAY_TYPE(name, type, canInsert)                                                                \
    static_assert(std::is_same_v<TAVIArrayGet##name##_fn, decltype(&GetElement<type>)> &&                     \
                      std::is_same_v<TAVIArraySet##name##_fn, decltype(&SetElement<type>)>,                   \
                  "accessor signatures");                                                                     \
    table.insert({tavi::lookup::TAVIGetArrayValue##name, Provided<TAVIArrayAccessorLookup_fn, &GetProcFor<type>>()}); \
    table.insert({tavi::lookup::TAVISetArrayValue##name, Provided<TAVIArrayAccessorLookup_fn, &SetProcFor<type>>()}); \
    TAV_PROVIDE_INSERT_##canInsert(name, type)
#include "tavi_array_types.def"
#undef TAVI_ARRAY_TYPE
#undef TAV_PROVIDE_INSERT_0
#undef TAV_PROVIDE_INSERT_1
}

}  // namespace

const Room arraysRoom{"arrays", &AddArrayServices, &StartArrays};

}  // namespace tavhost
