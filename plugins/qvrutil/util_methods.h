// Everything qvrutil registers: the instance data of its classes and the
// functions behind each declaration, grouped as the files that define them.
// Methods of class extensions take the extended object first; strings,
// objects and arrays come back with one reference for the caller.
#ifndef TAVORA_QVRUTIL_UTIL_METHODS_H
#define TAVORA_QVRUTIL_UTIL_METHODS_H

#include <cstddef>
#include <cstdint>

#include "binding.h"

// Instance data of "StyleDataQVR", in the order the host program sees the
// fields. Strings are owned by the instance; nil when empty.
struct StyleData {
    bool bold;
    int32_t textOffset;
    bool italic;
    int32_t textHeight;
    bool underline;
    int32_t fontID;
    bool outline;
    TAVIstringStruct* fontName;
    bool shadow;
    int32_t textSize;
    bool condense;
    uint32_t textColor;
    bool extend;
    int32_t red;
    bool colorAvailable;
    int32_t green;
    bool fontAvailable;
    int32_t blue;
    TAVIstringStruct* text;
    int32_t textLength;
    int32_t style;
};

// Instance data of "StyleDataListQVR": the list owns one reference on each
// item. Count is what the decoder created, a plain stored value.
struct StyleDataList {
    int32_t count;
    struct StyleItems* items;
};

// Instance data of "TimeZoneQVR"; nothing fills it on this system.
struct TimeZoneData {
    int32_t gmtDeltaTotalSeconds;
    int32_t gmtDeltaSeconds;
    int32_t gmtDeltaMinutes;
    int32_t gmtDeltaHours;
    double latitude;
    double longitude;
    TAVIstringStruct* standardName;
    TAVIstringStruct* daylightName;
};

// style_objects.cpp: the style-data classes and decoders.
TAVIobjectStruct* DecompileMacStyleDataQVR(TAVIstringStruct* text, TAVIstringStruct* styles);
TAVIobjectStruct* DecompileWinStyleDataQVR(TAVIstringStruct* text, TAVIstringStruct* styles);
void StyleDataDestructor(TAVIobjectStruct* instance);
void StyleDataSetFontID(TAVIobjectStruct* instance, intptr_t, int32_t value);
void StyleDataSetFontName(TAVIobjectStruct* instance, intptr_t, TAVIstringStruct* value);
void StyleDataSetTextColor(TAVIobjectStruct* instance, intptr_t, uint32_t value);
void StyleDataSetRed(TAVIobjectStruct* instance, intptr_t, int32_t value);
void StyleDataSetGreen(TAVIobjectStruct* instance, intptr_t, int32_t value);
void StyleDataSetBlue(TAVIobjectStruct* instance, intptr_t, int32_t value);
void StyleDataSetText(TAVIobjectStruct* instance, intptr_t, TAVIstringStruct* value);
void StyleDataListDestructor(TAVIobjectStruct* instance);
TAVIobjectStruct* StyleDataListStyle(TAVIobjectStruct* instance, int32_t index);

// console.cpp: standard output and input, the console callbacks, the fork checks.
void StdoutDestructor(TAVIobjectStruct* instance);
void StdoutFlush();
void StdoutWrite(TAVIstringStruct* data);
int32_t ConsoleAttach(int32_t processID);
int32_t ConsoleFree();
void StdinFlush();
bool StdinIsReady();
TAVIstringStruct* StdinRead(int32_t count);
int32_t StdinGetCharacter();
int32_t StdinReadInteger(int32_t* value);
int32_t StdinReadDouble(double* value);
int32_t StdinReadString(TAVIstringStruct** value);
int32_t ReturnErrPtrQVR();
int32_t ReturnOutPtrQVR();
int32_t ReturnInPtrQVR();
bool IsFileDataForkOpenReadWriteQVR(TAVIfolderItemStruct* item);
bool IsFileResourceForkOpenReadWriteQVR(TAVIfolderItemStruct* item);

// variant_arrays.cpp: arrays held in variants, and class membership.
TAVIarrayStruct* GetVariantArrayQVR(TAVIobjectStruct* variant);
int32_t GetVariantArrayUboundQVR(TAVIobjectStruct* variant);
TAVIobjectStruct* GetVariantArrayValueQVR(TAVIobjectStruct* variant, int32_t index);
void SetVariantArrayValueQVR(TAVIobjectStruct* variant, int32_t index, TAVIobjectStruct* value);
bool ArrayIsAQVR(TAVIobjectStruct* variant, TAVIstringStruct* className);
bool ObjectIsAQVR(TAVIobjectStruct* object, TAVIstringStruct* className);

// strings_and_blocks.cpp: encodings, strings and memory blocks as bytes.
TAVIstringStruct* InternetNameQVR(TAVIobjectStruct* encoding);
TAVIstringStruct* EncodingNameQVR(TAVIstringStruct* text);
uint32_t GetHash32QVR(TAVIstringStruct* text);
uint32_t GetEncodingOfStringQVR(TAVIstringStruct* text);
void SetEncodingOfStringQVR(TAVIstringStruct* text, uint32_t encoding);
TAVIstringStruct* StringFromOSTypeQVR(int32_t value);
int32_t OSTypeFromStringQVR(TAVIstringStruct* text);
TAVImemoryBlockStruct* StringToMemoryBlockQVR(TAVIstringStruct* text);
TAVIstringStruct* MemoryBlockToStringQVR(TAVImemoryBlockStruct* block);
TAVIstringStruct* MemoryBlockToStringWithLengthQVR(TAVImemoryBlockStruct* block, int32_t length);
TAVIstringStruct* CloneStringQVR(TAVIstringStruct* text);
TAVImemoryBlockStruct* CloneMemoryBlockQVR(TAVImemoryBlockStruct* block);
TAVImemoryBlockStruct* CloneMemoryBlockWithLengthQVR(TAVImemoryBlockStruct* block, int32_t length);
TAVIstringStruct* BitwiseXORStringBytesQVR(TAVIstringStruct* text, int32_t key);
int32_t GetObjectMemoryAddressQVR(TAVIobjectStruct* object);
int32_t GetStringMemoryAddressQVR(TAVIstringStruct* text);
int32_t GetTextMemoryAddressQVR(RuntimeText* text);
int32_t GetAutoMemoryAddressQVR(TAVIobjectStruct* value);

// folder_items.cpp: name parts, display paths, volumes and Mac-only members.
TAVIstringStruct* VolumeUUIDQVR(TAVIfolderItemStruct* item);
TAVIstringStruct* DisplayPathQVR(TAVIfolderItemStruct* item, TAVIstringStruct* delimiter);
TAVIstringStruct* NameExtensionQVR(TAVIfolderItemStruct* item);
TAVIstringStruct* NameWithoutExtensionQVR(TAVIfolderItemStruct* item);
int64_t VolumeSizeKBQVR(TAVIfolderItemStruct* item);
int64_t VolumeSizeQVR(TAVIfolderItemStruct* item);
int64_t VolumeFreeSizeKBQVR(TAVIfolderItemStruct* item);
int64_t VolumeFreeSizeQVR(TAVIfolderItemStruct* item);
TAVImemoryBlockStruct* FSSpecQVR(TAVIfolderItemStruct* item);
TAVImemoryBlockStruct* FSRefQVR(TAVIfolderItemStruct* item);
TAVImemoryBlockStruct* FSRefNameQVR(TAVIfolderItemStruct* item, TAVIstringStruct** name);
bool SetCurrentWorkingDirectoryQVR(TAVIfolderItemStruct* path);
TAVIfolderItemStruct* NewFolderItemFSSpecQVR(TAVImemoryBlockStruct* fsspec);
TAVIfolderItemStruct* NewFolderItemFSRefQVR(TAVImemoryBlockStruct* fsref);
TAVIfolderItemStruct* NewFolderItemFSRefNameQVR(TAVImemoryBlockStruct* fsref, TAVIstringStruct* name);

// system_helpers.cpp: time, cursors, the double-click interval, backtraces,
// the ModBus CRC and the time zone class.
uint16_t ModBusCalculateRTUMessageCRCQVR(TAVIstringStruct* data);
void SleepQVR(double seconds);
void DelayQVR(double seconds);
void DelayWithModeQVR(double seconds, int32_t mode);
void ShowCursorQVR();
void HideCursorQVR();
void ObscureCursorQVR();
int32_t GetDoubleClickIntervalQVR();
// Registered as it is, without a guard's frame between it and its callers,
// which it reports: it throws nothing (host services and malloc only).
TAVIarrayStruct* BacktraceQVR(int32_t maxFrames, int32_t skip) noexcept;
double MillisecondsQVR();
void TimeZoneConstructor(TAVIobjectStruct* instance);
void TimeZoneDestructor(TAVIobjectStruct* instance);
double TimeZoneLatitude(TAVIobjectStruct* instance, intptr_t);
double TimeZoneLongitude(TAVIobjectStruct* instance, intptr_t);

// encoding_names.cpp: the internet name of an encoding code, or null.
const char* EncodingNameFor(uint32_t code);

// util_declarations.cpp: the records, in the order they are registered.
int32_t RegisterUtilDeclarations();

#endif
