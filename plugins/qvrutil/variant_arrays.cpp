// Stubs, replaced as the members are built.
#include "util_methods.h"

TAVIarrayStruct* GetVariantArrayQVR(TAVIobjectStruct*) { return nullptr; }
int32_t GetVariantArrayUboundQVR(TAVIobjectStruct*) { return 0; }
TAVIobjectStruct* GetVariantArrayValueQVR(TAVIobjectStruct*, int32_t) { return nullptr; }
void SetVariantArrayValueQVR(TAVIobjectStruct*, int32_t, TAVIobjectStruct*) {}
bool ArrayIsAQVR(TAVIobjectStruct*, TAVIstringStruct*) { return 0; }
bool ObjectIsAQVR(TAVIobjectStruct*, TAVIstringStruct*) { return 0; }
