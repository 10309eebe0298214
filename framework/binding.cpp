// Generated bindings for every host service, and the few written by hand.
#include "binding.h"

#include <initializer_list>
#include <type_traits>

extern "C" {
TAVIresolver gResolver = nullptr;
double twversion_twversion = kHostVersionUntold;
int32_t CurrentTAVIControlVersion = kTAVIRecordVersionCurrent;
}

namespace {

// Asks for each name in turn until one is found; the answer may be null.
TAVIfunction ResolveFirst(std::initializer_list<const char*> names) {
    if (!gResolver) return nullptr;
    for (const char* name : names) {
        if (TAVIfunction found = gResolver(name)) return found;
    }
    return nullptr;
}

// One slot per service, keyed by a tag type local to its binding. A function
// static gives the once-only guard: an exception during the lookup leaves the
// slot unmarked, so a later call tries again.
template <class Tag>
TAVIfunction OnceSlot(std::initializer_list<const char*> names) {
    static const TAVIfunction slot = ResolveFirst(names);
    return slot;
}

// A missing service is looked up again on every call. Concurrent first calls
// can only store the same address twice, so no lock.
template <class Tag>
TAVIfunction RetrySlot(std::initializer_list<const char*> names) {
    static TAVIfunction slot = nullptr;
    if (!slot) slot = ResolveFirst(names);
    return slot;
}

template <class Result>
Result Missing() {
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace

#define TAVI_SERVICE(cache, binding, result, params, args, ...)                    \
    extern "C" result binding params {                                             \
        struct Tag;                                                                \
        auto service = reinterpret_cast<binding##_fn>(cache##Slot<Tag>({__VA_ARGS__})); \
        if (!service) return Missing<result>();                                    \
        return service args;                                                       \
    }
#define TAVI_SERVICE_CUSTOM(cache, binding, result, params, args, ...)
#include "tavi_services.def"
#undef TAVI_SERVICE

extern "C" const char* TAVIGetStringContents(TAVIstringStruct* string, uint32_t* lengthOut) {
    struct Tag;
    auto contents = reinterpret_cast<TAVIGetStringContents_fn>(OnceSlot<Tag>({tavi::lookup::TAVIGetStringContents}));
    if (!string || !contents) return nullptr;
    if (lengthOut) {
        // The byte length comes from the host's own LenB, looked up once.
        static const auto lenB =
            reinterpret_cast<TAVILenB_fn>(TAVILoadFrameworkMethod(nullptr, TAVI_LENB_DECLARATION));
        if (lenB) *lengthOut = static_cast<uint32_t>(lenB(string));
    }
    return contents(string);
}

extern "C" TAVIfunction TAVIGetEventInstance(TAVIcontrolInstance* instance, TAVIevent* event) {
    struct Tag;
    auto lookup = reinterpret_cast<TAVIGetEventInstance_fn>(RetrySlot<Tag>({tavi::lookup::TAVIGetEventInstance}));
    if (!lookup || !event) return nullptr;
    uintptr_t identifier = event->hostIdentifier;
    // With version-9 records the host filled the word in the converted copy,
    // which the plug-in's own record points at.
    if (CurrentTAVIControlVersion <= kTAVIRecordVersionOldest) {
        const auto* copy = reinterpret_cast<const TAVIevent*>(identifier);
        if (!copy) return nullptr;
        identifier = copy->hostIdentifier;
    }
    return lookup(instance, identifier);
}

extern "C" int32_t TAVICallFunctionWithExceptionHandler(void (*function)(void*), void* userData) {
    struct Tag;
    auto call = reinterpret_cast<TAVICallFunctionWithExceptionHandler_fn>(
        OnceSlot<Tag>({tavi::lookup::TAVICallFunctionWithExceptionHandler}));
    if (call) return call(function, userData);
    if (function) function(userData);
    return 0;
}

// Typed array access in two steps: the service answers the accessor for this
// array, then the accessor does the work.
namespace {
template <class Accessor, class Tag>
Accessor ArrayAccessor(TAVIarrayStruct* array, std::initializer_list<const char*> names) {
    auto lookup = reinterpret_cast<TAVIArrayAccessorLookup_fn>(RetrySlot<Tag>(names));
    if (!lookup) return nullptr;
    return reinterpret_cast<Accessor>(lookup(array));
}
}  // namespace

#define TAVI_ARRAY_INSERT_0(name, type)
#define TAVI_ARRAY_INSERT_1(name, type)                                                         \
    extern "C" bool TAVIInsertArrayValue##name(TAVIarrayStruct* array, int32_t index, type value) { \
        struct Tag;                                                                             \
        auto insert = ArrayAccessor<TAVIArraySet##name##_fn, Tag>(                              \
            array, {tavi::lookup::TAVIInsertArrayValue##name, tavi::lookup::TAVIArrayDirectGetInsertProc});\
        if (!insert) return false;                                                              \
        insert(array, index, value);                                                            \
        return true;                                                                            \
    }
#define TAVI_ARRAY_TYPE(name, type, canInsert)                                                  \
    extern "C" type TAVIGetArrayValue##name(TAVIarrayStruct* array, int32_t index, type* out) {  \
        struct Tag;                                                                             \
        auto get = ArrayAccessor<TAVIArrayGet##name##_fn, Tag>(                                 \
            array, {tavi::lookup::TAVIGetArrayValue##name, tavi::lookup::TAVIArrayDirectGetGetProc});\
        type value{};                                                                           \
        if (!get) return value;                                                                 \
        get(array, index, &value);                                                              \
        if (out) *out = value;                                                                  \
        return value;                                                                           \
    }                                                                                           \
    extern "C" bool TAVISetArrayValue##name(TAVIarrayStruct* array, int32_t index, type value) { \
        struct Tag;                                                                             \
        auto set = ArrayAccessor<TAVIArraySet##name##_fn, Tag>(                                 \
            array, {tavi::lookup::TAVISetArrayValue##name, tavi::lookup::TAVIArrayDirectGetSetProc});\
        if (!set) return false;                                                                 \
        set(array, index, value);                                                               \
        return true;                                                                            \
    }                                                                                           \
    TAVI_ARRAY_INSERT_##canInsert(name, type)
#include "tavi_array_types.def"
#undef TAVI_ARRAY_TYPE

TAVIstringStruct* BuildTaggedString(const void* bytes, uint32_t length, uint32_t encoding) {
    TAVIstringStruct* string = originalTAVIBuildString(bytes, length);
    if (string) TAVISetStringEncoding(string, encoding);
    return string;
}
