// Stubs, replaced as the members are built.
#include "util_methods.h"

TAVIstringStruct* InternetNameQVR(TAVIobjectStruct*) { return nullptr; }
TAVIstringStruct* EncodingNameQVR(TAVIstringStruct*) { return nullptr; }
uint32_t GetHash32QVR(TAVIstringStruct*) { return 0; }
uint32_t GetEncodingOfStringQVR(TAVIstringStruct*) { return 0; }
void SetEncodingOfStringQVR(TAVIstringStruct*, uint32_t) {}
TAVIstringStruct* StringFromOSTypeQVR(int32_t) { return nullptr; }
int32_t OSTypeFromStringQVR(TAVIstringStruct*) { return 0; }
TAVImemoryBlockStruct* StringToMemoryBlockQVR(TAVIstringStruct*) { return nullptr; }
TAVIstringStruct* MemoryBlockToStringQVR(TAVImemoryBlockStruct*) { return nullptr; }
TAVIstringStruct* MemoryBlockToStringWithLengthQVR(TAVImemoryBlockStruct*, int32_t) { return nullptr; }
TAVIstringStruct* CloneStringQVR(TAVIstringStruct*) { return nullptr; }
TAVImemoryBlockStruct* CloneMemoryBlockQVR(TAVImemoryBlockStruct*) { return nullptr; }
TAVImemoryBlockStruct* CloneMemoryBlockWithLengthQVR(TAVImemoryBlockStruct*, int32_t) { return nullptr; }
TAVIstringStruct* BitwiseXORStringBytesQVR(TAVIstringStruct*, int32_t) { return nullptr; }
int32_t GetObjectMemoryAddressQVR(TAVIobjectStruct*) { return 0; }
int32_t GetStringMemoryAddressQVR(TAVIstringStruct*) { return 0; }
int32_t GetTextMemoryAddressQVR(RuntimeText*) { return 0; }
int32_t GetAutoMemoryAddressQVR(TAVIobjectStruct*) { return 0; }
