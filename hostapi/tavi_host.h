// The host interface: the C signature of every service a plug-in can look up
// through the resolver, as one typedef per binding (`<binding>_fn`).
#ifndef TAVORA_HOSTAPI_TAVI_HOST_H
#define TAVORA_HOSTAPI_TAVI_HOST_H

#include "tavi_types.h"

// Services asked for directly at start-up and not kept.
typedef double (*TAVIGetTWVersion_fn)(void);
typedef void (*RegisterPluginVersion_fn)(int32_t recordVersion);
#define TAVI_VERSION_SERVICE "TAVIGetTWVersion"
#define TAVI_REGISTER_VERSION_SERVICE "RegisterPluginVersion"

// Host global methods the plug-ins load by declaration (null module).
typedef int32_t (*TAVILenB_fn)(TAVIstringStruct* s);
typedef TAVIstringStruct* (*TAVIDefineEncoding_fn)(TAVIstringStruct* s, TAVIobjectStruct* encoding);
#define TAVI_LENB_DECLARATION "LenB( s as string ) as integer"
#define TAVI_DEFINE_ENCODING_DECLARATION "DefineEncoding( s as String, enc as TextEncoding ) as String"

#define TAVI_SERVICE(cache, binding, result, params, args, ...) typedef result(*binding##_fn) params;
#include "tavi_services.def"
#undef TAVI_SERVICE

// The host's variant readers and its variant-type query. A variant is an
// object: a boxed value, or the object or array it holds. The string reader
// hands the caller one reference.
typedef int32_t (*TAVIVariantToInt32_fn)(TAVIobjectStruct* variant);
typedef int64_t (*TAVIVariantToInt64_fn)(TAVIobjectStruct* variant);
typedef float (*TAVIVariantToSingle_fn)(TAVIobjectStruct* variant);
typedef double (*TAVIVariantToDouble_fn)(TAVIobjectStruct* variant);
typedef bool (*TAVIVariantToBoolean_fn)(TAVIobjectStruct* variant);
typedef TAVIstringStruct* (*TAVIVariantToString_fn)(TAVIobjectStruct* variant);
typedef int32_t (*TAVIVarType_fn)(TAVIobjectStruct* value);
#define TAVI_VARTYPE_DECLARATION "VarType(value As Variant) As Integer"

// Two-step array access: the looked-up service answers the accessor for one array.
typedef TAVIfunction (*TAVIArrayAccessorLookup_fn)(TAVIarrayStruct* array);
#define TAVI_ARRAY_TYPE(name, type, canInsert)                                               \
    typedef void (*TAVIArrayGet##name##_fn)(TAVIarrayStruct* array, int32_t index, type* out); \
    typedef void (*TAVIArraySet##name##_fn)(TAVIarrayStruct* array, int32_t index, type value);
#include "tavi_array_types.def"
#undef TAVI_ARRAY_TYPE

#endif
