// The host interface: the C signature of every service a plug-in can look up
// through the resolver, as one typedef per binding (`<binding>_fn`).
#ifndef TAVORA_HOSTAPI_TAVI_HOST_H
#define TAVORA_HOSTAPI_TAVI_HOST_H

#include "tavi_types.h"

// Host global methods the plug-ins load by declaration (null module).
typedef int32_t (*TAVILenB_fn)(TAVIstringStruct* s);
typedef TAVIstringStruct* (*TAVIDefineEncoding_fn)(TAVIstringStruct* s, TAVIobjectStruct* encoding);
#define TAVI_LENB_DECLARATION "LenB( s as string ) as integer"
#define TAVI_DEFINE_ENCODING_DECLARATION "DefineEncoding( s as String, enc as TextEncoding ) as String"

#define TAVI_SERVICE(cache, binding, result, params, args, ...) typedef result(*binding##_fn) params;
#include "tavi_services.def"
#undef TAVI_SERVICE

// The host's variant-type query, a global method. A variant is an object: a
// boxed value, or the object or array it holds.
typedef int32_t (*TAVIVarType_fn)(TAVIobjectStruct* value);
#define TAVI_VARTYPE_DECLARATION "VarType(value As Variant) As Integer"

// Two-step array access: the looked-up service answers the accessor for one array.
typedef TAVIfunction (*TAVIArrayAccessorLookup_fn)(TAVIarrayStruct* array);
#define TAVI_ARRAY_TYPE(name, type, canInsert)                                               \
    typedef void (*TAVIArrayGet##name##_fn)(TAVIarrayStruct* array, int32_t index, type* out); \
    typedef void (*TAVIArraySet##name##_fn)(TAVIarrayStruct* array, int32_t index, type value);
#include "tavi_array_types.def"
#undef TAVI_ARRAY_TYPE

#ifdef __cplusplus
// The name each binding looks its service up under first:
// tavi::lookup::TAVIRegisterClass is "PluginRegisterClass". Everything that
// names a service (the bindings, the development host, the tests) takes the
// name from here; fallback names are always another binding's first name.
namespace tavi::lookup {
#define TAVI_SERVICE(cache, binding, result, params, args, name, ...) inline constexpr char binding[] = name;
#include "tavi_services.def"
#undef TAVI_SERVICE
#define TAVI_ARRAY_INSERT_0(name)
#define TAVI_ARRAY_INSERT_1(name) inline constexpr char TAVIInsertArrayValue##name[] = "Plugin" #name "ArrayInsertProc";
#define TAVI_ARRAY_TYPE(name, type, canInsert)                                       \
    inline constexpr char TAVIGetArrayValue##name[] = "Plugin" #name "ArrayGetProc"; \
    inline constexpr char TAVISetArrayValue##name[] = "Plugin" #name "ArraySetProc"; \
    TAVI_ARRAY_INSERT_##canInsert(name)
#include "tavi_array_types.def"
#undef TAVI_ARRAY_TYPE
#undef TAVI_ARRAY_INSERT_0
#undef TAVI_ARRAY_INSERT_1
}  // namespace tavi::lookup
#endif

#endif
