// The declarations qvrutil registers, in the order the host lists them: five
// classes, the extensions of "TextEncoding" and "folderitem", and one array of
// global methods whose last two exist only on hosts with Text and Auto.
#include <initializer_list>

#include "host_versions.h"
#include "registration.h"
#include "util_methods.h"

namespace {


constexpr uint32_t kConsoleSafe = kTAVIFlagConsoleSafe;
constexpr uint32_t kPropertyFlags = 6;

// A property the host reads from the instance data at `offset`, and stores
// there too unless a setter is named.
TAVIproperty Stored(const char* name, const char* type, size_t offset, TAVIfunction setter = TAVI_DIRECT_ACCESS) {
    return {nullptr, name, type, kPropertyFlags, TAVI_DIRECT_ACCESS, setter, static_cast<intptr_t>(offset), {}, 0, nullptr};
}
TAVIproperty ReadOnly(const char* name, const char* type, size_t offset) {
    return Stored(name, type, offset, nullptr);
}

// ---- "StdoutQVR" and "StdinQVR": shared methods only.

TAVImethodDefinition gStdoutMethods[] = {
    {Fn<StdoutFlush>(), nullptr, "Flush", kConsoleSafe, 0, nullptr},
    {Fn<StdoutWrite>(), nullptr, "Write(data as string)", kConsoleSafe, 0, nullptr},
    {Fn<ConsoleAttach>(), nullptr, "AttachConsole(ProcessID as integer = -1) as integer", kConsoleSafe, 0, nullptr},
    {Fn<ConsoleFree>(), nullptr, "FreeConsole as integer", kConsoleSafe, 0, nullptr},
};

TAVImethodDefinition gStdinMethods[] = {
    {Fn<ConsoleFree>(), nullptr, "FreeConsole as integer", kConsoleSafe, 0, nullptr},
    {Fn<ConsoleAttach>(), nullptr, "AttachConsole(ProcessID as integer = -1) as integer", kConsoleSafe, 0, nullptr},
    {Fn<StdinFlush>(), nullptr, "Flush", kConsoleSafe, 0, nullptr},
    {Fn<StdinIsReady>(), nullptr, "IsReady as boolean", kConsoleSafe, 0, nullptr},
    {Fn<StdinRead>(), nullptr, "Read(count as integer) as string", kConsoleSafe, 0, nullptr},
    {Fn<StdinGetCharacter>(), nullptr, "GetCharacter as integer", kConsoleSafe, 0, nullptr},
    {Fn<StdinReadInteger>(), nullptr, "ReadInteger(byref value as integer) as integer", kConsoleSafe, 0, nullptr},
    {Fn<StdinReadDouble>(), nullptr, "ReadDouble(byref value as double) as integer", kConsoleSafe, 0, nullptr},
    {Fn<StdinReadString>(), nullptr, "ReadString(byref value as string) as integer", kConsoleSafe, 0, nullptr},
};

TAVIclassDefinition gStdoutClass = {
    kTAVIRecordVersionCurrent, "StdoutQVR", nullptr, 0, 0, nullptr, Guard<StdoutDestructor>,
    nullptr, 0, nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0,
    gStdoutMethods, sizeof gStdoutMethods / sizeof gStdoutMethods[0], {},
};

TAVIclassDefinition gStdinClass = {
    kTAVIRecordVersionCurrent, "StdinQVR", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0,
    gStdinMethods, sizeof gStdinMethods / sizeof gStdinMethods[0], {},
};

// ---- "StyleDataQVR" and "StyleDataListQVR".

TAVIproperty gStyleDataProperties[] = {
    Stored("FontAvailable", "Boolean", offsetof(StyleData, fontAvailable)),
    Stored("ColorAvailable", "Boolean", offsetof(StyleData, colorAvailable)),
    Stored("Bold", "Boolean", offsetof(StyleData, bold)),
    Stored("Italic", "Boolean", offsetof(StyleData, italic)),
    Stored("Underline", "Boolean", offsetof(StyleData, underline)),
    Stored("Outline", "Boolean", offsetof(StyleData, outline)),
    Stored("Shadow", "Boolean", offsetof(StyleData, shadow)),
    Stored("Condense", "Boolean", offsetof(StyleData, condense)),
    Stored("Extend", "Boolean", offsetof(StyleData, extend)),
    Stored("TextOffset", "Integer", offsetof(StyleData, textOffset)),
    Stored("TextHeight", "Integer", offsetof(StyleData, textHeight)),
    Stored("FontID", "Integer", offsetof(StyleData, fontID), Fn<StyleDataSetFontID>()),
    Stored("FontName", "String", offsetof(StyleData, fontName), Fn<StyleDataSetFontName>()),
    Stored("TextSize", "Integer", offsetof(StyleData, textSize)),
    Stored("TextColor", "Color", offsetof(StyleData, textColor), Fn<StyleDataSetTextColor>()),
    Stored("Red", "Integer", offsetof(StyleData, red), Fn<StyleDataSetRed>()),
    Stored("Green", "Integer", offsetof(StyleData, green), Fn<StyleDataSetGreen>()),
    Stored("Blue", "Integer", offsetof(StyleData, blue), Fn<StyleDataSetBlue>()),
    Stored("Text", "String", offsetof(StyleData, text), Fn<StyleDataSetText>()),
    Stored("Style", "Integer", offsetof(StyleData, style)),
    ReadOnly("TextLength", "Integer", offsetof(StyleData, textLength)),
};

TAVIclassDefinition gStyleDataClass = {
    kTAVIRecordVersionCurrent, "StyleDataQVR", nullptr, sizeof(StyleData), 0, nullptr, Guard<StyleDataDestructor>,
    gStyleDataProperties, sizeof gStyleDataProperties / sizeof gStyleDataProperties[0],
    nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

TAVIproperty gStyleDataListProperties[] = {
    Stored("Count", "Integer", offsetof(StyleDataList, count)),
};

TAVImethodDefinition gStyleDataListMethods[] = {
    {Fn<StyleDataListStyle>(), nullptr, "Style(index as integer) as StyleDataQVR", 0, 0, nullptr},
};

TAVIclassDefinition gStyleDataListClass = {
    kTAVIRecordVersionCurrent, "StyleDataListQVR", nullptr, sizeof(StyleDataList), 0, nullptr,
    Guard<StyleDataListDestructor>,
    gStyleDataListProperties, sizeof gStyleDataListProperties / sizeof gStyleDataListProperties[0],
    gStyleDataListMethods, sizeof gStyleDataListMethods / sizeof gStyleDataListMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// ---- "TimeZoneQVR": read-only properties, all empty on this system.

TAVIproperty gTimeZoneProperties[] = {
    ReadOnly("GmtDeltaTotalseconds", "Integer", offsetof(TimeZoneData, gmtDeltaTotalSeconds)),
    ReadOnly("GmtDeltaSeconds", "Integer", offsetof(TimeZoneData, gmtDeltaSeconds)),
    ReadOnly("GmtDeltaMinutes", "Integer", offsetof(TimeZoneData, gmtDeltaMinutes)),
    ReadOnly("GmtDeltaHours", "Integer", offsetof(TimeZoneData, gmtDeltaHours)),
    {nullptr, "Latitude", "Double", kPropertyFlags, Fn<TimeZoneLatitude>(), nullptr, 0, {}, 0, nullptr},
    {nullptr, "Longitude", "Double", kPropertyFlags, Fn<TimeZoneLongitude>(), nullptr, 0, {}, 0, nullptr},
    ReadOnly("StandardName", "String", offsetof(TimeZoneData, standardName)),
    ReadOnly("DaylightName", "String", offsetof(TimeZoneData, daylightName)),
};

TAVIclassDefinition gTimeZoneClass = {
    kTAVIRecordVersionCurrent, "TimeZoneQVR", nullptr, sizeof(TimeZoneData), 0, Guard<TimeZoneConstructor>,
    Guard<TimeZoneDestructor>,
    gTimeZoneProperties, sizeof gTimeZoneProperties / sizeof gTimeZoneProperties[0],
    nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// ---- Class extensions.

TAVImethodDefinition gTextEncodingMethods[] = {
    {Fn<InternetNameQVR>(), nullptr, "InternetNameQVR as string", kConsoleSafe, 0, nullptr},
};

TAVIclassDefinition gTextEncodingExtension = {
    kTAVIRecordVersionCurrent, "TextEncoding", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gTextEncodingMethods, sizeof gTextEncodingMethods / sizeof gTextEncodingMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// The kilobyte forms name the method to use instead.
TAVIattribute gVolumeSizeKBAttributes[] = {{"Deprecated", "\"VolumeSizeQVR\""}};
TAVIattribute gVolumeFreeSizeKBAttributes[] = {{"Deprecated", "\"VolumeFreeSizeQVR\""}};
TAVIattribute gObscureCursorAttributes[] = {{"Deprecated", ""}};

TAVImethodDefinition gFolderItemMethods[] = {
    {Fn<VolumeUUIDQVR>(), nullptr, "VolumeUUIDQVR as string", kConsoleSafe, 0, nullptr},
    {Fn<DisplayPathQVR>(), nullptr, "DisplayPathQVR(delimiter as string = \"/\") as string", kConsoleSafe, 0, nullptr},
    {Fn<NameExtensionQVR>(), nullptr, "NameExtensionQVR as string", kConsoleSafe, 0, nullptr},
    {Fn<NameWithoutExtensionQVR>(), nullptr, "NameWithoutExtensionQVR as string", kConsoleSafe, 0, nullptr},
    {Fn<VolumeSizeKBQVR>(), nullptr, "VolumeSizeKBQVR as Int64", kConsoleSafe, 1, gVolumeSizeKBAttributes},
    {Fn<VolumeSizeQVR>(), nullptr, "VolumeSizeQVR as Int64", kConsoleSafe, 0, nullptr},
    {Fn<VolumeFreeSizeKBQVR>(), nullptr, "VolumeFreeSizeKBQVR as Int64", kConsoleSafe, 1, gVolumeFreeSizeKBAttributes},
    {Fn<VolumeFreeSizeQVR>(), nullptr, "VolumeFreeSizeQVR as Int64", kConsoleSafe, 0, nullptr},
    {Fn<FSSpecQVR>(), nullptr, "FSSpecQVR as memoryblock", kConsoleSafe, 0, nullptr},
    {Fn<FSRefQVR>(), nullptr, "FSRefQVR as memoryblock", kConsoleSafe, 0, nullptr},
    {Fn<FSRefNameQVR>(), nullptr, "FSRefNameQVR(byref name as string) as memoryblock", kConsoleSafe, 0, nullptr},
    {Fn<IsFileDataForkOpenReadWriteQVR>(), nullptr, "IsFileDataForkOpenReadWriteQVR as boolean", kConsoleSafe, 0,
     nullptr},
    {Fn<IsFileResourceForkOpenReadWriteQVR>(), nullptr, "IsFileResourceForkOpenReadWriteQVR as boolean", kConsoleSafe,
     0, nullptr},
};

TAVIclassDefinition gFolderItemExtension = {
    kTAVIRecordVersionCurrent, "folderitem", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gFolderItemMethods, sizeof gFolderItemMethods / sizeof gFolderItemMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// ---- Global methods; the last two take Text and Auto.

TAVImethodDefinition gGlobalMethods[] = {
    {Fn<ModBusCalculateRTUMessageCRCQVR>(), nullptr, "ModBusCalculateRTUMessageCRCQVR(data as string) as UInt16",
     kConsoleSafe, 0, nullptr},
    {Fn<GetVariantArrayQVR>(), nullptr, "GetVariantArrayQVR(VariantContainingArray as variant) as variant()",
     kConsoleSafe, 0, nullptr},
    {Fn<EncodingNameQVR>(), nullptr, "EncodingNameQVR(extends Text as string) as string", kConsoleSafe, 0, nullptr},
    {Fn<GetVariantArrayUboundQVR>(), nullptr, "GetVariantArrayUboundQVR(v as variant) as integer", kConsoleSafe, 0,
     nullptr},
    {Fn<GetVariantArrayValueQVR>(), nullptr, "GetVariantArrayValueQVR(v as variant, index as integer) as variant",
     kConsoleSafe, 0, nullptr},
    {Fn<SetVariantArrayValueQVR>(), nullptr,
     "SetVariantArrayValueQVR(v as variant, index as integer, value as variant)", kConsoleSafe, 0, nullptr},
    {Fn<ArrayIsAQVR>(), nullptr, "ArrayIsAQVR(v as variant, ClassName as string) as boolean", kConsoleSafe, 0,
     nullptr},
    {Fn<ObjectIsAQVR>(), nullptr, "ObjectIsAQVR(o as object, ClassName as string) as boolean", kConsoleSafe, 0,
     nullptr},
    {Fn<SetCurrentWorkingDirectoryQVR>(), nullptr, "SetCurrentWorkingDirectoryQVR(path as folderitem) as boolean",
     kConsoleSafe, 0, nullptr},
    {Fn<DecompileMacStyleDataQVR>(), nullptr,
     "DecompileMacStyleDataQVR(text as string, styles as string) as StyleDataListQVR", kConsoleSafe, 0, nullptr},
    {Fn<DecompileWinStyleDataQVR>(), nullptr,
     "DecompileWinStyleDataQVR(text as string, styles as string) as StyleDataListQVR", kConsoleSafe, 0, nullptr},
    {Fn<GetHash32QVR>(), nullptr, "GetHash32QVR(s as string) as UInt32", kConsoleSafe, 0, nullptr},
    {Fn<GetEncodingOfStringQVR>(), nullptr, "GetEncodingOfStringQVR(s as string) as UInt32", kConsoleSafe, 0, nullptr},
    {Fn<SetEncodingOfStringQVR>(), nullptr, "SetEncodingOfStringQVR(s as string, encoding as UInt32)", kConsoleSafe,
     0, nullptr},
    {Fn<StringFromOSTypeQVR>(), nullptr, "StringFromOSTypeQVR(value as integer) as string", kConsoleSafe, 0, nullptr},
    {Fn<OSTypeFromStringQVR>(), nullptr, "OSTypeFromStringQVR(str as string) as integer", kConsoleSafe, 0, nullptr},
    {Fn<StringToMemoryBlockQVR>(), nullptr, "StringToMemoryBlockQVR(s as string) as memoryblock", kConsoleSafe, 0,
     nullptr},
    {Fn<MemoryBlockToStringQVR>(), nullptr, "MemoryBlockToStringQVR(s as memoryblock) as string", kConsoleSafe, 0,
     nullptr},
    {Fn<MemoryBlockToStringWithLengthQVR>(), nullptr,
     "MemoryBlockToStringWithLengthQVR(s as memoryblock,len as integer) as string", kConsoleSafe, 0, nullptr},
    {Fn<CloneStringQVR>(), nullptr, "CloneStringQVR(s as string) as string", kConsoleSafe, 0, nullptr},
    {Fn<CloneMemoryBlockQVR>(), nullptr, "CloneMemoryBlockQVR(s as memoryblock) as memoryblock", kConsoleSafe, 0,
     nullptr},
    {Fn<CloneMemoryBlockWithLengthQVR>(), nullptr,
     "CloneMemoryBlockWithLengthQVR(s as memoryblock,len as integer) as memoryblock", kConsoleSafe, 0, nullptr},
    {Fn<ReturnErrPtrQVR>(), nullptr, "ReturnErrPtrQVR as Integer", kConsoleSafe, 0, nullptr},
    {Fn<ReturnOutPtrQVR>(), nullptr, "ReturnOutPtrQVR as Integer", kConsoleSafe, 0, nullptr},
    {Fn<ReturnInPtrQVR>(), nullptr, "ReturnInPtrQVR as Integer", kConsoleSafe, 0, nullptr},
    {Fn<BitwiseXORStringBytesQVR>(), nullptr, "BitwiseXORStringBytesQVR(s as string, v as integer) as string",
     kConsoleSafe, 0, nullptr},
    {Fn<SleepQVR>(), nullptr, "SleepQVR(time as double)", kConsoleSafe, 0, nullptr},
    {Fn<DelayQVR>(), nullptr, "DelayQVR(time as double)", kConsoleSafe, 0, nullptr},
    {Fn<DelayWithModeQVR>(), nullptr, "DelayQVR(time as double, mode as integer)", kConsoleSafe, 0, nullptr},
    {Fn<ShowCursorQVR>(), nullptr, "ShowCursorQVR", kConsoleSafe, 0, nullptr},
    {Fn<HideCursorQVR>(), nullptr, "HideCursorQVR", kConsoleSafe, 0, nullptr},
    {Fn<ObscureCursorQVR>(), nullptr, "ObscureCursorQVR", kConsoleSafe, 1, gObscureCursorAttributes},
    {Fn<GetDoubleClickIntervalQVR>(), nullptr, "GetDoubleClickIntervalQVR as integer", kConsoleSafe, 0, nullptr},
    {Fn<NewFolderItemFSSpecQVR>(), nullptr, "NewFolderItemFSSpecQVR(fsspec as memoryblock) as FolderItem",
     kConsoleSafe, 0, nullptr},
    {Fn<NewFolderItemFSRefQVR>(), nullptr, "NewFolderItemFSRefQVR(fsref as memoryblock) as FolderItem", kConsoleSafe,
     0, nullptr},
    {Fn<NewFolderItemFSRefNameQVR>(), nullptr,
     "NewFolderItemFSRefNameQVR(fsref as memoryblock,name as string) as FolderItem", kConsoleSafe, 0, nullptr},
    {Fn<BacktraceQVR>(), nullptr, "BacktraceQVR(MaxFrames as integer = 0, skip as integer = 2) as string()", 0, 0,
     nullptr},
    {Fn<MillisecondsQVR>(), nullptr, "MillisecondsQVR as double", kConsoleSafe, 0, nullptr},
    {Fn<GetObjectMemoryAddressQVR>(), nullptr, "GetObjectMemoryAddressQVR(o as object) as integer", kConsoleSafe, 0,
     nullptr},
    {Fn<GetStringMemoryAddressQVR>(), nullptr, "GetStringMemoryAddressQVR(s as string) as integer", kConsoleSafe, 0,
     nullptr},
    {Fn<GetTextMemoryAddressQVR>(), nullptr, "GetTextMemoryAddressQVR(s as text) as integer", kConsoleSafe, 0,
     nullptr},
    {Fn<GetAutoMemoryAddressQVR>(), nullptr, "GetAutoMemoryAddressQVR(o as auto) as integer", kConsoleSafe, 0,
     nullptr},
};

constexpr uint32_t kGlobalMethodCount = sizeof gGlobalMethods / sizeof gGlobalMethods[0];
// The Text and Auto address methods close the array.
constexpr uint32_t kMethodsNeedingTextAndAuto = 2;
static_assert(kGlobalMethodCount == 42, "the host lists 42 global methods of qvrutil");

}  // namespace

// Registers everything, answering the last host answer.
int32_t RegisterUtilDeclarations() {
    for (TAVIclassDefinition* cls : {&gStdoutClass, &gStdinClass, &gStyleDataClass, &gStyleDataListClass,
                                     &gTimeZoneClass})
        MyTAVIRegisterClass(cls);
    MyTAVIRegisterClassExtension(&gTextEncodingExtension);
    MyTAVIRegisterClassExtension(&gFolderItemExtension);
    const uint32_t count =
        HostVersion() >= kFirstHostWithTextAndAuto ? kGlobalMethodCount : kGlobalMethodCount - kMethodsNeedingTextAndAuto;
    return MyTAVIRegisterMethodArray(gGlobalMethods, count);
}
