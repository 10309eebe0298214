// The development host's implementation of each service, by the name the
// service is looked up under. The resolver's table checks every one of them
// against the signature the plug-ins bind it with.
#ifndef TAVORA_DEVHOST_SERVICES_H
#define TAVORA_DEVHOST_SERVICES_H

#include "tavi_host.h"

namespace tavhost::services {

// Start-up and registration
double GetTWVersion();
void RegisterPluginVersion(int32_t recordVersion);
int32_t RegisterClass(TAVIclassDefinition* record);
int32_t RegisterClassExtension(TAVIclassDefinition* record);
int32_t RegisterMethod(TAVImethodDefinition* record);
int32_t RegisterModule(TAVImoduleDefinition* record);
int32_t RegisterInterface(TAVIinterfaceDefinition* record);
int32_t RegisterControl(TAVIcontrol* record);
int32_t RegisterDBEngine(void* record);
int32_t RegisterDBCursor(void* record);
int32_t RegisterDBTable(void* record);

// Objects and classes
TAVIobjectStruct* NewInstance(const char* className);
TAVIobjectStruct* NewInstanceOfClass(TAVIclassStruct* classRef);
TAVIclassStruct* ObjectType(const char* className);
bool ObjectIsa(TAVIobjectStruct* object, TAVIclassStruct* classRef);
void LockObject(TAVIobjectStruct* object);
void UnlockObject(TAVIobjectStruct* object);
TAVIfunction LoadObjectMethod(TAVIobjectStruct* object, const char* declaration);
TAVIfunction LoadGlobalMethod(const char* module, const char* declaration);
void RaiseException(TAVIobjectStruct* exception);
int32_t CallFunctionWithExceptionHandler(void (*function)(void*), void* userData);
bool InDebugMode();
bool InRuntime();
void YieldToTW();
void MessageBox(TAVIstringStruct* message);

// Strings
TAVIstringStruct* BuildString(const void* bytes, uint32_t length);
TAVIstringStruct* BuildStringWithEncoding(const void* bytes, uint32_t length, uint32_t encoding);
void LockString(TAVIstringStruct* string);
void UnlockString(TAVIstringStruct* string);
const char* StringGetCString(TAVIstringStruct* string);
void SetStringEncoding(TAVIstringStruct* string, uint32_t encoding);
uint32_t GetStringEncoding(TAVIstringStruct* string);
TAVIstringStruct* ConvertString(TAVIstringStruct* string, uint32_t encoding);
TAVIstringStruct* AddStrings(TAVIstringStruct* a, TAVIstringStruct* b);
int32_t StringCompare(TAVIstringStruct* a, TAVIstringStruct* b);
bool GetStringData(TAVIstringStruct* string, uint32_t encoding, TAVIstringData* out);
void DisposeStringData(TAVIstringData* data);

// Host global methods
int32_t LenB(TAVIstringStruct* string);
TAVIstringStruct* DefineEncoding(TAVIstringStruct* string, TAVIobjectStruct* encoding);
int32_t Ticks();

// Typed properties: one getter and one setter per storage type.
template <class T>
bool GetProperty(TAVIobjectStruct* object, const char* property, T* out);
template <class T>
bool SetProperty(TAVIobjectStruct* object, const char* property, T value);

}  // namespace tavhost::services

#endif
