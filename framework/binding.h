// The framework's side of the host interface: one binding per host service,
// exported unmangled under the host SDK's name, and the start-up state.
//
// Each binding looks its service up by name on first use and forwards the
// call; a missing service answers 0, null or false (or does nothing).
//
// The names the framework exports, here and in its other headers, are spelled
// as the host SDK and the plug-ins that call them spell them: the TAVI...
// bindings, the My... wrappers, twversion_twversion, CurrentTAVIControlVersion,
// gpartname, MyPluginEnde, RecylceData, fmFreeMemoryLater, CString2TWmax,
// TAVIBuildMemoryblock and the like. Their spelling is fixed, odd or not;
// code inside the framework uses the descriptive names declared beside them.
#ifndef TAVORA_FRAMEWORK_BINDING_H
#define TAVORA_FRAMEWORK_BINDING_H

#include "host_versions.h"
#include "tavi_host.h"

extern "C" {

extern TAVIresolver gResolver;
extern double twversion_twversion;        // host version, 0.0 when the host does not tell
extern int32_t CurrentTAVIControlVersion; // record version stamped into registered records
extern const char* gpartname;
extern const char* gversion;

#define TAVI_SERVICE(cache, binding, result, params, args, ...) result binding params;
#define TAVI_SERVICE_CUSTOM(cache, binding, result, params, args, ...)
#include "tavi_services.def"
#undef TAVI_SERVICE

// Bindings that do more than forward.
const char* TAVIGetStringContents(TAVIstringStruct* string, uint32_t* lengthOut);
TAVIfunction TAVIGetEventInstance(TAVIcontrolInstance* instance, TAVIevent* event);
int32_t TAVICallFunctionWithExceptionHandler(void (*function)(void*), void* userData);

#define TAVI_ARRAY_INSERT_0(name, type)
#define TAVI_ARRAY_INSERT_1(name, type) \
    bool TAVIInsertArrayValue##name(TAVIarrayStruct* array, int32_t index, type value);
#define TAVI_ARRAY_TYPE(name, type, canInsert)                                     \
    type TAVIGetArrayValue##name(TAVIarrayStruct* array, int32_t index, type* out); \
    bool TAVISetArrayValue##name(TAVIarrayStruct* array, int32_t index, type value); \
    TAVI_ARRAY_INSERT_##canInsert(name, type)
#include "tavi_array_types.def"
#undef TAVI_ARRAY_TYPE
#undef TAVI_ARRAY_INSERT_0
#undef TAVI_ARRAY_INSERT_1

// Start-up. PluginEntry is supplied by each plug-in.
int32_t TAVIPluginMain(TAVIresolver resolver);
int32_t PluginEntry(void);
void MyPluginStart(const char* partName);
int32_t MyPluginEnde(int32_t result);

}  // extern "C"

// The start-up state under descriptive names.
inline double HostVersion() { return twversion_twversion; }
inline int32_t AnnouncedRecordVersion() { return CurrentTAVIControlVersion; }
inline const char* PartName() { return gpartname ? gpartname : ""; }

// A new host string of the bytes, tagged with an encoding code: the plain
// builder followed by the encoding service, as every framework builder does it.
TAVIstringStruct* BuildTaggedString(const void* bytes, uint32_t length, uint32_t encoding);

// The record version a host of the given version reads.
int32_t RecordVersionForHost(double hostVersion);

// The host's is-a test by class name: false for a null object or a class
// name the host does not know.
inline bool TAVIObjectIsA(TAVIobjectStruct* object, const char* className) {
    if (!object || !className) return false;
    TAVIclassStruct* classRef = TAVIGetClassRef(className);
    return classRef && TAVIObjectIsA(object, classRef);
}

#endif
