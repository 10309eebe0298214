// Stubs, replaced as the members are built.
#include "util_methods.h"

TAVIobjectStruct* DecompileMacStyleDataQVR(TAVIstringStruct*, TAVIstringStruct*) { return nullptr; }
TAVIobjectStruct* DecompileWinStyleDataQVR(TAVIstringStruct*, TAVIstringStruct*) { return nullptr; }
void StyleDataDestructor(TAVIobjectStruct*) {}
void StyleDataSetFontID(TAVIobjectStruct*, intptr_t, int32_t) {}
void StyleDataSetFontName(TAVIobjectStruct*, intptr_t, TAVIstringStruct*) {}
void StyleDataSetTextColor(TAVIobjectStruct*, intptr_t, uint32_t) {}
void StyleDataSetRed(TAVIobjectStruct*, intptr_t, int32_t) {}
void StyleDataSetGreen(TAVIobjectStruct*, intptr_t, int32_t) {}
void StyleDataSetBlue(TAVIobjectStruct*, intptr_t, int32_t) {}
void StyleDataSetText(TAVIobjectStruct*, intptr_t, TAVIstringStruct*) {}
void StyleDataListDestructor(TAVIobjectStruct*) {}
TAVIobjectStruct* StyleDataListStyle(TAVIobjectStruct*, int32_t) { return nullptr; }
