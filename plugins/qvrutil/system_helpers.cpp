// Stubs, replaced as the members are built.
#include "util_methods.h"

uint16_t ModBusCalculateRTUMessageCRCQVR(TAVIstringStruct*) { return 0; }
void SleepQVR(double) {}
void DelayQVR(double) {}
void DelayWithModeQVR(double, int32_t) {}
void ShowCursorQVR() {}
void HideCursorQVR() {}
void ObscureCursorQVR() {}
int32_t GetDoubleClickIntervalQVR() { return 0; }
TAVIarrayStruct* BacktraceQVR(int32_t, int32_t) { return nullptr; }
double MillisecondsQVR() { return 0; }
void TimeZoneConstructor(TAVIobjectStruct*) {}
void TimeZoneDestructor(TAVIobjectStruct*) {}
double TimeZoneLatitude(TAVIobjectStruct*, intptr_t) { return 0; }
double TimeZoneLongitude(TAVIobjectStruct*, intptr_t) { return 0; }
