// The declarations qvrutil registers, in the order the host lists them: five
// classes, the extensions of "TextEncoding" and "folderitem", and one array of
// global methods whose last two exist only on hosts with Text and Auto.
#include <initializer_list>

#include "described.h"
#include "host_versions.h"
#include "registration.h"
#include "util_methods.h"

namespace {

// Each TAV_DESCRIBING names the class whose TAV_DESCRIBED entries follow it and gives that class
// its description. This one has an empty class name and describes the plug-in as a whole. The
// empty name comes back again before the global methods, which belong to no class.
TAV_DESCRIBING("", "Console streams, style-data decoding, arrays in variants, text encodings, strings and memory blocks as bytes, folder items and volumes, timing and system helpers.")

constexpr uint32_t kConsoleSafe = kTAVIFlagConsoleSafe;
// Every property in this file passes these same flags. That includes the two TimeZoneQVR entries,
// Latitude and Longitude, which are written out by hand rather than built by Stored.
constexpr uint32_t kPropertyFlags = 6;

// A property the host reads from the instance data at `offset`, and stores
// there too unless a setter is named.
TAVIproperty Stored(const char* name, const char* type, size_t offset, TAVIfunction setter = TAVI_DIRECT_ACCESS) {
    // The getter slot is always direct access, so the host reads the value straight from the
    // instance data at `offset`. Only the setter slot varies: direct access by default, a named
    // setter function, or null from ReadOnly. The offset is cast to intptr_t to fit its slot. Its
    // value comes from offsetof on the instance struct, so it is only right for the class whose
    // struct that is.
    return {nullptr, name, type, kPropertyFlags, TAVI_DIRECT_ACCESS, setter, static_cast<intptr_t>(offset), {}, 0, nullptr};
}
// ReadOnly passes a null setter instead of TAVI_DIRECT_ACCESS, which takes away write access.
// TextLength uses it, so a program can change TextLength only through the Text setter, which
// derives it from the string's bytes. The TimeZoneQVR strings and numbers use it too.
TAVIproperty ReadOnly(const char* name, const char* type, size_t offset) {
    return Stored(name, type, offset, nullptr);
}

// ---- "StdoutQVR" and "StdinQVR": shared methods only.

TAV_DESCRIBING("StdoutQVR", "The program's standard output, written through its shared methods.")

TAVImethodDefinition gStdoutMethods[] = {
    {Fn<StdoutFlush>(), nullptr, TAV_DESCRIBED("Flush",
        "Flushes the program's buffered standard output.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdoutWrite>(), nullptr, TAV_DESCRIBED("Write(data as string)",
        "Writes the string's bytes to standard output as they are, with no conversion and no line end added.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<ConsoleAttach>(), nullptr, TAV_DESCRIBED("AttachConsole(ProcessID as integer = -1) as integer",
        "Would attach a console; Linux programs have theirs already, so it answers -1.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<ConsoleFree>(), nullptr, TAV_DESCRIBED("FreeConsole as integer",
        "Would let the console go; on Linux it answers -1.",
        ""), kConsoleSafe, 0, nullptr},
};

// StdinQVR reuses the same ConsoleFree and ConsoleAttach functions that StdoutQVR lists, here in
// the opposite order. Every entry is marked console safe.
TAV_DESCRIBING("StdinQVR", "The program's standard input, read through its shared methods.")
TAVImethodDefinition gStdinMethods[] = {
    {Fn<ConsoleFree>(), nullptr, TAV_DESCRIBED("FreeConsole as integer",
        "Would let the console go; on Linux it answers -1.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<ConsoleAttach>(), nullptr, TAV_DESCRIBED("AttachConsole(ProcessID as integer = -1) as integer",
        "Would attach a console; Linux programs have theirs already, so it answers -1.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdinFlush>(), nullptr, TAV_DESCRIBED("Flush",
        "Drops whatever input is waiting on standard input, reading it while some is ready.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdinIsReady>(), nullptr, TAV_DESCRIBED("IsReady as boolean",
        "Whether standard input has bytes to read now, asked of the descriptor with select and no wait.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdinRead>(), nullptr, TAV_DESCRIBED("Read(count as integer) as string",
        "Up to count bytes read from standard input, fewer only at its end, as a string without encoding; nil when nothing was read.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdinGetCharacter>(), nullptr, TAV_DESCRIBED("GetCharacter as integer",
        "The next byte of standard input as 0 to 255, or -1 at its end.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdinReadInteger>(), nullptr, TAV_DESCRIBED("ReadInteger(byref value as integer) as integer",
        "Reads one decimal integer from standard input into value and answers 1, or 0 when the input is no number, or -1 at its end.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdinReadDouble>(), nullptr, TAV_DESCRIBED("ReadDouble(byref value as double) as integer",
        "Reads one floating-point number from standard input into value and answers 1, or 0 when the input is no number, or -1 at its end.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StdinReadString>(), nullptr, TAV_DESCRIBED("ReadString(byref value as string) as integer",
        "Reads one whitespace-delimited word of up to 4095 bytes from standard input into value and answers 1, or -1 at its end.",
        ""), kConsoleSafe, 0, nullptr},
};

// The instance data size is 0 and there are no properties, so the class exists for its methods.
// Its destructor slot still runs StdoutDestructor through Guard, while StdinQVR leaves that slot
// null. The method count comes from the array's size, so adding an entry to gStdoutMethods needs
// no second edit.
TAVIclassDefinition gStdoutClass = {
    kTAVIRecordVersionCurrent, "StdoutQVR", nullptr, 0, 0, nullptr, Guard<StdoutDestructor>,
    nullptr, 0, nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0,
    gStdoutMethods, sizeof gStdoutMethods / sizeof gStdoutMethods[0], {},
};

// Like StdoutQVR, this class has no instance data and no properties. Unlike it, this class has
// neither a constructor nor a destructor.
TAVIclassDefinition gStdinClass = {
    kTAVIRecordVersionCurrent, "StdinQVR", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0,
    gStdinMethods, sizeof gStdinMethods / sizeof gStdinMethods[0], {},
};

// ---- "StyleDataQVR" and "StyleDataListQVR".

TAV_DESCRIBING("StyleDataQVR", "One run of decoded style data: its piece of the text with font, size, colour and style.")

TAVIproperty gStyleDataProperties[] = {
    Stored(TAV_DESCRIBED("FontAvailable",
        "Whether the run names a font.",
        ""), "Boolean", offsetof(StyleData, fontAvailable)),
    Stored(TAV_DESCRIBED("ColorAvailable",
        "Whether the run names a colour; set when a colour is assigned.",
        ""), "Boolean", offsetof(StyleData, colorAvailable)),
    Stored(TAV_DESCRIBED("Bold",
        "Whether the run is bold.",
        ""), "Boolean", offsetof(StyleData, bold)),
    Stored(TAV_DESCRIBED("Italic",
        "Whether the run is italic.",
        ""), "Boolean", offsetof(StyleData, italic)),
    Stored(TAV_DESCRIBED("Underline",
        "Whether the run is underlined.",
        ""), "Boolean", offsetof(StyleData, underline)),
    Stored(TAV_DESCRIBED("Outline",
        "Whether the run is outlined.",
        ""), "Boolean", offsetof(StyleData, outline)),
    Stored(TAV_DESCRIBED("Shadow",
        "Whether the run is shadowed.",
        ""), "Boolean", offsetof(StyleData, shadow)),
    Stored(TAV_DESCRIBED("Condense",
        "Whether the run is condensed.",
        ""), "Boolean", offsetof(StyleData, condense)),
    Stored(TAV_DESCRIBED("Extend",
        "Whether the run is extended.",
        ""), "Boolean", offsetof(StyleData, extend)),
    Stored(TAV_DESCRIBED("TextOffset",
        "The byte offset in the text at which the run starts.",
        ""), "Integer", offsetof(StyleData, textOffset)),
    Stored(TAV_DESCRIBED("TextHeight",
        "The run's line height from the style data.",
        ""), "Integer", offsetof(StyleData, textHeight)),
    Stored(TAV_DESCRIBED("FontID",
        "The run's font number; assigning one empties FontName.",
        ""), "Integer", offsetof(StyleData, fontID), Fn<StyleDataSetFontID>()),
    Stored(TAV_DESCRIBED("FontName",
        "The run's font name; assigning one lets the stored name go.",
        ""), "String", offsetof(StyleData, fontName), Fn<StyleDataSetFontName>()),
    Stored(TAV_DESCRIBED("TextSize",
        "The run's font size in points.",
        ""), "Integer", offsetof(StyleData, textSize)),
    Stored(TAV_DESCRIBED("TextColor",
        "The run's colour; assigning one sets Red, Green and Blue from its bytes and ColorAvailable.",
        ""), "Color", offsetof(StyleData, textColor), Fn<StyleDataSetTextColor>()),
    Stored(TAV_DESCRIBED("Red",
        "The red part of the run's colour, 0 to 65535; assigning one recomputes TextColor.",
        ""), "Integer", offsetof(StyleData, red), Fn<StyleDataSetRed>()),
    Stored(TAV_DESCRIBED("Green",
        "The green part of the run's colour, 0 to 65535; assigning one recomputes TextColor.",
        ""), "Integer", offsetof(StyleData, green), Fn<StyleDataSetGreen>()),
    Stored(TAV_DESCRIBED("Blue",
        "The blue part of the run's colour, 0 to 65535; assigning one recomputes TextColor.",
        ""), "Integer", offsetof(StyleData, blue), Fn<StyleDataSetBlue>()),
    Stored(TAV_DESCRIBED("Text",
        "The run's piece of the text; assigning one keeps it and sets TextLength to its byte length.",
        ""), "String", offsetof(StyleData, text), Fn<StyleDataSetText>()),
    Stored(TAV_DESCRIBED("Style",
        "The run's style bits as the style data gives them.",
        ""), "Integer", offsetof(StyleData, style)),
    ReadOnly(TAV_DESCRIBED("TextLength",
        "The byte length of the run's text.",
        ""), "Integer", offsetof(StyleData, textLength)),
};

// The host sets aside sizeof(StyleData) of instance data for each object, and DataOf in
// style_objects.cpp reads it back. There is no constructor. NewStyleObject fills every field right
// after TAVInewInstance, and objects it drops are released through TAVIUnlockObject. The
// destructor lets go of the Text and FontName strings the object holds locked. The setters named
// in the property table keep colour and text fields consistent with each other.
TAVIclassDefinition gStyleDataClass = {
    kTAVIRecordVersionCurrent, "StyleDataQVR", nullptr, sizeof(StyleData), 0, nullptr, Guard<StyleDataDestructor>,
    gStyleDataProperties, sizeof gStyleDataProperties / sizeof gStyleDataProperties[0],
    nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

TAV_DESCRIBING("StyleDataListQVR", "The runs decoded from style data, in the order of the text.")
TAVIproperty gStyleDataListProperties[] = {
    Stored(TAV_DESCRIBED("Count",
        "The number of style runs in the list.",
        ""), "Integer", offsetof(StyleDataList, count)),
};

// This entry passes flags 0 rather than kConsoleSafe, unlike nearly every other method here, and
// it declares OutOfBoundsException. StyleDataListStyle raises that for any index below 1 or above
// the number of items held, and then answers nil. For example, with three items, index 4 raises
// the exception and index 3 answers a new reference to the third object.
TAVImethodDefinition gStyleDataListMethods[] = {
    {Fn<StyleDataListStyle>(), nullptr, TAV_DESCRIBED("Style(index as integer) as StyleDataQVR",
        "The style run at index, counted from 1.",
        "OutOfBoundsException"), 0, 0, nullptr},
};

// The instance data is a StyleDataList. Its items pointer owns a StyleItems that holds one
// reference to each object. The destructor gives back each reference, deletes the StyleItems and
// zeroes Count. A list made by TAVInewInstance but never filled has a null items pointer; the
// destructor and the Style method both allow for that.
TAVIclassDefinition gStyleDataListClass = {
    kTAVIRecordVersionCurrent, "StyleDataListQVR", nullptr, sizeof(StyleDataList), 0, nullptr,
    Guard<StyleDataListDestructor>,
    gStyleDataListProperties, sizeof gStyleDataListProperties / sizeof gStyleDataListProperties[0],
    gStyleDataListMethods, sizeof gStyleDataListMethods / sizeof gStyleDataListMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// ---- "TimeZoneQVR": read-only properties, all empty on this system.

TAV_DESCRIBING("TimeZoneQVR", "A time zone, whose properties are all zero or empty on Linux.")

TAVIproperty gTimeZoneProperties[] = {
    ReadOnly(TAV_DESCRIBED("GmtDeltaTotalseconds",
        "The zone's offset from GMT in seconds, 0 on Linux.",
        ""), "Integer", offsetof(TimeZoneData, gmtDeltaTotalSeconds)),
    ReadOnly(TAV_DESCRIBED("GmtDeltaSeconds",
        "The seconds part of the zone's offset from GMT, 0 on Linux.",
        ""), "Integer", offsetof(TimeZoneData, gmtDeltaSeconds)),
    ReadOnly(TAV_DESCRIBED("GmtDeltaMinutes",
        "The minutes part of the zone's offset from GMT, 0 on Linux.",
        ""), "Integer", offsetof(TimeZoneData, gmtDeltaMinutes)),
    ReadOnly(TAV_DESCRIBED("GmtDeltaHours",
        "The hours part of the zone's offset from GMT, 0 on Linux.",
        ""), "Integer", offsetof(TimeZoneData, gmtDeltaHours)),
    {nullptr, TAV_DESCRIBED("Latitude",
        "The zone's latitude, 0.0 on Linux.",
        ""), "Double", kPropertyFlags, Fn<TimeZoneLatitude>(), nullptr, 0, {}, 0, nullptr},
    {nullptr, TAV_DESCRIBED("Longitude",
        "The zone's longitude, 0.0 on Linux.",
        ""), "Double", kPropertyFlags, Fn<TimeZoneLongitude>(), nullptr, 0, {}, 0, nullptr},
    ReadOnly(TAV_DESCRIBED("StandardName",
        "The zone's standard-time name, empty on Linux.",
        ""), "String", offsetof(TimeZoneData, standardName)),
    ReadOnly(TAV_DESCRIBED("DaylightName",
        "The zone's daylight-saving name, empty on Linux.",
        ""), "String", offsetof(TimeZoneData, daylightName)),
};

// The constructor does nothing, because the host hands over zeroed instance data. Every stored
// property therefore reads 0 or an empty string. Latitude and Longitude have no stored field read
// by offset; their getters read the zone data and answer 0.0 when the instance has none. The
// destructor unlocks both name strings and nulls them.
TAVIclassDefinition gTimeZoneClass = {
    kTAVIRecordVersionCurrent, "TimeZoneQVR", nullptr, sizeof(TimeZoneData), 0, Guard<TimeZoneConstructor>,
    Guard<TimeZoneDestructor>,
    gTimeZoneProperties, sizeof gTimeZoneProperties / sizeof gTimeZoneProperties[0],
    nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// ---- Class extensions.

TAV_DESCRIBING("TextEncoding", "The host's text-encoding class, given the encoding's internet name.")
TAVImethodDefinition gTextEncodingMethods[] = {
    {Fn<InternetNameQVR>(), nullptr, TAV_DESCRIBED("InternetNameQVR as string",
        "The encoding's internet name from its Code (\"UTF-8\"), \"No Encoding\" for none, \"Unknown Encoding\" for a code not in the table.",
        ""), kConsoleSafe, 0, nullptr},
};

// An extension adds methods to a class the host already has, so the instance data size is 0 and
// the constructor, destructor and property slots are empty. The only method answers a name from
// the encoding's code, with fixed answers for no encoding and for a code not in its table.
TAVIclassDefinition gTextEncodingExtension = {
    kTAVIRecordVersionCurrent, "TextEncoding", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gTextEncodingMethods, sizeof gTextEncodingMethods / sizeof gTextEncodingMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// The kilobyte forms name the method to use instead.
TAVIattribute gVolumeSizeKBAttributes[] = {{"Deprecated", "\"VolumeSizeQVR\""}};
// The Deprecated attribute's value is the quoted name of the method to use instead. Each
// deprecated method entry passes 1 as its attribute count along with its array.
TAVIattribute gVolumeFreeSizeKBAttributes[] = {{"Deprecated", "\"VolumeFreeSizeQVR\""}};
// An empty Deprecated value marks ObscureCursorQVR as deprecated without naming any replacement
// method.
TAVIattribute gObscureCursorAttributes[] = {{"Deprecated", ""}};

// The folderitem extension mixes two kinds of methods. Path and volume helpers read the file
// system through the item. The Mac file forms raise UnsupportedOperationException and answer nil.
// Several entries declare NilObjectException.
TAV_DESCRIBING("folderitem", "The host's folder-item class, given path, name and volume helpers and the Mac file forms, which Linux refuses.")
TAVImethodDefinition gFolderItemMethods[] = {
    {Fn<VolumeUUIDQVR>(), nullptr, TAV_DESCRIBED("VolumeUUIDQVR as string",
        "The volume's identifier, empty on Linux.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<DisplayPathQVR>(), nullptr, TAV_DESCRIBED("DisplayPathQVR(delimiter as string = \"/\") as string",
        "The display names of the item and its parents, outermost first, joined by delimiter.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<NameExtensionQVR>(), nullptr, TAV_DESCRIBED("NameExtensionQVR as string",
        "The part of the item's name after its last dot, empty when it has none.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<NameWithoutExtensionQVR>(), nullptr, TAV_DESCRIBED("NameWithoutExtensionQVR as string",
        "The item's name without the part from its last dot on.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<VolumeSizeKBQVR>(), nullptr, TAV_DESCRIBED("VolumeSizeKBQVR as Int64",
        "The size of the item's file system in units of 1024 bytes; deprecated for VolumeSizeQVR.",
        "NilObjectException"), kConsoleSafe, 1, gVolumeSizeKBAttributes},
    {Fn<VolumeSizeQVR>(), nullptr, TAV_DESCRIBED("VolumeSizeQVR as Int64",
        "The size in bytes of the file system that holds the item, from statvfs.",
        "NilObjectException"), kConsoleSafe, 0, nullptr},
    {Fn<VolumeFreeSizeKBQVR>(), nullptr, TAV_DESCRIBED("VolumeFreeSizeKBQVR as Int64",
        "The bytes unprivileged users may still use on the item's file system, in units of 1024; deprecated for VolumeFreeSizeQVR.",
        "NilObjectException"), kConsoleSafe, 1, gVolumeFreeSizeKBAttributes},
    {Fn<VolumeFreeSizeQVR>(), nullptr, TAV_DESCRIBED("VolumeFreeSizeQVR as Int64",
        "The bytes unprivileged users may still use on the file system that holds the item.",
        "NilObjectException"), kConsoleSafe, 0, nullptr},
    {Fn<FSSpecQVR>(), nullptr, TAV_DESCRIBED("FSSpecQVR as memoryblock",
        "The Mac file specification, which Linux lacks: raises \"Only for Mac OS with 32 bit.\" and answers nil.",
        "UnsupportedOperationException"), kConsoleSafe, 0, nullptr},
    {Fn<FSRefQVR>(), nullptr, TAV_DESCRIBED("FSRefQVR as memoryblock",
        "The Mac file reference, which Linux lacks: raises \"Only for Mac OS.\" and answers nil.",
        "UnsupportedOperationException"), kConsoleSafe, 0, nullptr},
    {Fn<FSRefNameQVR>(), nullptr, TAV_DESCRIBED("FSRefNameQVR(byref name as string) as memoryblock",
        "The Mac file reference and name, which Linux lacks: raises \"Only for Mac OS.\" and answers nil.",
        "UnsupportedOperationException"), kConsoleSafe, 0, nullptr},
    {Fn<IsFileDataForkOpenReadWriteQVR>(), nullptr, TAV_DESCRIBED("IsFileDataForkOpenReadWriteQVR as boolean",
        "Whether the file is held by someone: true when it cannot be opened for writing or another holds an exclusive lock on it.",
        "NilObjectException"), kConsoleSafe, 0,
     nullptr},
    {Fn<IsFileResourceForkOpenReadWriteQVR>(), nullptr, TAV_DESCRIBED("IsFileResourceForkOpenReadWriteQVR as boolean",
        "Whether the resource fork is open, always false as Linux files have none.",
        ""), kConsoleSafe,
     0, nullptr},
};

// Like the TextEncoding extension, this adds methods only. The method count comes from the array's
// size, so it follows any entry added to gFolderItemMethods.
TAVIclassDefinition gFolderItemExtension = {
    kTAVIRecordVersionCurrent, "folderitem", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gFolderItemMethods, sizeof gFolderItemMethods / sizeof gFolderItemMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// ---- Global methods; the last two take Text and Auto.

TAV_DESCRIBING("")

TAVImethodDefinition gGlobalMethods[] = {
    {Fn<ModBusCalculateRTUMessageCRCQVR>(), nullptr, TAV_DESCRIBED("ModBusCalculateRTUMessageCRCQVR(data as string) as UInt16",
        "The CRC-16 of the string's bytes as ModBus RTU messages carry it.",
        ""),
     kConsoleSafe, 0, nullptr},
    {Fn<GetVariantArrayQVR>(), nullptr, TAV_DESCRIBED("GetVariantArrayQVR(VariantContainingArray as variant) as variant()",
        "The array a variant holds, as a variant array (the same array, a new reference).",
        "NilObjectException, UnsupportedOperationException"),
     kConsoleSafe, 0, nullptr},
    {Fn<EncodingNameQVR>(), nullptr, TAV_DESCRIBED("EncodingNameQVR(extends Text as string) as string",
        "The name of the encoding the string is tagged with (\"UTF-8\", \"MacRoman\").",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<GetVariantArrayUboundQVR>(), nullptr, TAV_DESCRIBED("GetVariantArrayUboundQVR(v as variant) as integer",
        "The upper bound of the array a variant holds, or -2 when it holds no array.",
        "NilObjectException"), kConsoleSafe, 0,
     nullptr},
    {Fn<GetVariantArrayValueQVR>(), nullptr, TAV_DESCRIBED("GetVariantArrayValueQVR(v as variant, index as integer) as variant",
        "The element at index of the array a variant holds, as a variant.",
        "NilObjectException, OutOfBoundsException, UnsupportedOperationException"),
     kConsoleSafe, 0, nullptr},
    {Fn<SetVariantArrayValueQVR>(), nullptr,
     TAV_DESCRIBED("SetVariantArrayValueQVR(v as variant, index as integer, value as variant)",
         "Sets the element at index of the array a variant holds, appending when index is one past its end.",
         "NilObjectException, OutOfBoundsException, UnsupportedOperationException"), kConsoleSafe, 0, nullptr},
    {Fn<ArrayIsAQVR>(), nullptr, TAV_DESCRIBED("ArrayIsAQVR(v as variant, ClassName as string) as boolean",
        "Whether a variant holds an object array whose first element is of the class ClassName.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<ObjectIsAQVR>(), nullptr, TAV_DESCRIBED("ObjectIsAQVR(o as object, ClassName as string) as boolean",
        "Whether o is of the class ClassName, as the host tells it; false for nil or an unknown class.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<SetCurrentWorkingDirectoryQVR>(), nullptr, TAV_DESCRIBED("SetCurrentWorkingDirectoryQVR(path as folderitem) as boolean",
        "Changes the program's working directory to the item's path and answers whether that worked.",
        "NilObjectException"),
     kConsoleSafe, 0, nullptr},
    {Fn<DecompileMacStyleDataQVR>(), nullptr,
     TAV_DESCRIBED("DecompileMacStyleDataQVR(text as string, styles as string) as StyleDataListQVR",
         "The runs of Mac style data over text, as a list of style objects; nil when nothing could be read.",
         ""), kConsoleSafe, 0, nullptr},
    {Fn<DecompileWinStyleDataQVR>(), nullptr,
     TAV_DESCRIBED("DecompileWinStyleDataQVR(text as string, styles as string) as StyleDataListQVR",
         "The runs of Windows rich-text style data over text, as a list of style objects; nil when nothing could be read.",
         ""), kConsoleSafe, 0, nullptr},
    {Fn<GetHash32QVR>(), nullptr, TAV_DESCRIBED("GetHash32QVR(s as string) as UInt32",
        "A 32-bit hash of the string's first 255 bytes that ignores letter case.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<GetEncodingOfStringQVR>(), nullptr, TAV_DESCRIBED("GetEncodingOfStringQVR(s as string) as UInt32",
        "The host's encoding code of the string.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<SetEncodingOfStringQVR>(), nullptr, TAV_DESCRIBED("SetEncodingOfStringQVR(s as string, encoding as UInt32)",
        "Tags the string with another encoding code in place, without converting its bytes.",
        ""), kConsoleSafe,
     0, nullptr},
    {Fn<StringFromOSTypeQVR>(), nullptr, TAV_DESCRIBED("StringFromOSTypeQVR(value as integer) as string",
        "The four characters of a four-character code.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<OSTypeFromStringQVR>(), nullptr, TAV_DESCRIBED("OSTypeFromStringQVR(str as string) as integer",
        "The four-character code of the string's first four bytes.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<StringToMemoryBlockQVR>(), nullptr, TAV_DESCRIBED("StringToMemoryBlockQVR(s as string) as memoryblock",
        "A new memory block holding a copy of the string's bytes; nil for nil.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<MemoryBlockToStringQVR>(), nullptr, TAV_DESCRIBED("MemoryBlockToStringQVR(s as memoryblock) as string",
        "A new string, without encoding, of all the block's bytes; nil for nil.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<MemoryBlockToStringWithLengthQVR>(), nullptr,
     TAV_DESCRIBED("MemoryBlockToStringWithLengthQVR(s as memoryblock,len as integer) as string",
         "A new string, without encoding, of the block's first len bytes; nil for nil.",
         ""), kConsoleSafe, 0, nullptr},
    {Fn<CloneStringQVR>(), nullptr, TAV_DESCRIBED("CloneStringQVR(s as string) as string",
        "A new string with the same bytes and encoding; nil for nil.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<CloneMemoryBlockQVR>(), nullptr, TAV_DESCRIBED("CloneMemoryBlockQVR(s as memoryblock) as memoryblock",
        "A new memory block with a copy of the block's bytes; nil for nil.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<CloneMemoryBlockWithLengthQVR>(), nullptr,
     TAV_DESCRIBED("CloneMemoryBlockWithLengthQVR(s as memoryblock,len as integer) as memoryblock",
         "A new memory block of len bytes holding a copy of the block's first len bytes.",
         ""), kConsoleSafe, 0, nullptr},
    {Fn<ReturnErrPtrQVR>(), nullptr, TAV_DESCRIBED("ReturnErrPtrQVR as Integer",
        "The address of the plug-in's error-stream callback, which accepts and drops what it is given.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<ReturnOutPtrQVR>(), nullptr, TAV_DESCRIBED("ReturnOutPtrQVR as Integer",
        "The address of the plug-in's output-stream callback, which accepts and drops what it is given.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<ReturnInPtrQVR>(), nullptr, TAV_DESCRIBED("ReturnInPtrQVR as Integer",
        "The address of the plug-in's input-stream callback, which gives no input.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<BitwiseXORStringBytesQVR>(), nullptr, TAV_DESCRIBED("BitwiseXORStringBytesQVR(s as string, v as integer) as string",
        "A new string of the string's bytes each XORed with the low byte of v.",
        ""),
     kConsoleSafe, 0, nullptr},
    {Fn<SleepQVR>(), nullptr, TAV_DESCRIBED("SleepQVR(time as double)",
        "Sleeps time seconds.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<DelayQVR>(), nullptr, TAV_DESCRIBED("DelayQVR(time as double)",
        "Sleeps time seconds, as SleepQVR does.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<DelayWithModeQVR>(), nullptr, TAV_DESCRIBED("DelayQVR(time as double, mode as integer)",
        "Sleeps time seconds, as SleepQVR does; mode has no meaning on Linux.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<ShowCursorQVR>(), nullptr, TAV_DESCRIBED("ShowCursorQVR",
        "Would show the mouse cursor; on Linux it does nothing.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<HideCursorQVR>(), nullptr, TAV_DESCRIBED("HideCursorQVR",
        "Would hide the mouse cursor; on Linux it does nothing.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<ObscureCursorQVR>(), nullptr, TAV_DESCRIBED("ObscureCursorQVR",
        "Would hide the cursor until the mouse moves; on Linux it does nothing.",
        ""), kConsoleSafe, 1, gObscureCursorAttributes},
    {Fn<GetDoubleClickIntervalQVR>(), nullptr, TAV_DESCRIBED("GetDoubleClickIntervalQVR as integer",
        "The desktop's double-click interval from the GTK settings, in ticks of 1/60 second.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<NewFolderItemFSSpecQVR>(), nullptr, TAV_DESCRIBED("NewFolderItemFSSpecQVR(fsspec as memoryblock) as FolderItem",
        "A folder item from a Mac file specification, which Linux lacks: raises \"Only for Mac OS with 32 bit.\" and answers nil.",
        "NilObjectException, UnsupportedOperationException"),
     kConsoleSafe, 0, nullptr},
    {Fn<NewFolderItemFSRefQVR>(), nullptr, TAV_DESCRIBED("NewFolderItemFSRefQVR(fsref as memoryblock) as FolderItem",
        "A folder item from a Mac file reference, which Linux lacks: raises \"Only for Mac OS.\" and answers nil.",
        "NilObjectException, UnsupportedOperationException"), kConsoleSafe,
     0, nullptr},
    {Fn<NewFolderItemFSRefNameQVR>(), nullptr,
     TAV_DESCRIBED("NewFolderItemFSRefNameQVR(fsref as memoryblock,name as string) as FolderItem",
         "A folder item from a Mac file reference and name, which Linux lacks: raises \"Only for Mac OS.\" and answers nil.",
         "NilObjectException, UnsupportedOperationException"), kConsoleSafe, 0, nullptr},
    {Fn<BacktraceQVR>(), nullptr, TAV_DESCRIBED("BacktraceQVR(MaxFrames as integer = 0, skip as integer = 2) as string()",
        "The calling thread's stack as symbolic frames, skip of them left out and at most MaxFrames kept (0 for all).",
        "OutOfMemoryException"), 0, 0,
     nullptr},
    {Fn<MillisecondsQVR>(), nullptr, TAV_DESCRIBED("MillisecondsQVR as double",
        "Milliseconds of a monotonic clock, for measuring time between calls.",
        ""), kConsoleSafe, 0, nullptr},
    {Fn<GetObjectMemoryAddressQVR>(), nullptr, TAV_DESCRIBED("GetObjectMemoryAddressQVR(o as object) as integer",
        "The address of the object's handle as an integer, 0 for nil.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<GetStringMemoryAddressQVR>(), nullptr, TAV_DESCRIBED("GetStringMemoryAddressQVR(s as string) as integer",
        "The address of the string's handle as an integer.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<GetTextMemoryAddressQVR>(), nullptr, TAV_DESCRIBED("GetTextMemoryAddressQVR(s as text) as integer",
        "The address of the Text value's handle as an integer.",
        ""), kConsoleSafe, 0,
     nullptr},
    {Fn<GetAutoMemoryAddressQVR>(), nullptr, TAV_DESCRIBED("GetAutoMemoryAddressQVR(o as auto) as integer",
        "The address of the Auto value's handle as an integer.",
        ""), kConsoleSafe, 0,
     nullptr},
};

// This count is derived from the array. The assertion below pins it, so any entry added or removed
// fails to compile until the host's expected total and this check agree.
constexpr uint32_t kGlobalMethodCount = sizeof gGlobalMethods / sizeof gGlobalMethods[0];
// The Text and Auto address methods close the array.
constexpr uint32_t kMethodsNeedingTextAndAuto = 2;
// Registration trims methods only from the end of the array. So this check, together with
// kMethodsNeedingTextAndAuto, also relies on GetTextMemoryAddressQVR and GetAutoMemoryAddressQVR
// being the last two entries. Inserting a method after them would drop the wrong ones on older
// hosts.
static_assert(kGlobalMethodCount == 42, "the host lists 42 global methods of qvrutil");

}  // namespace

// Registers everything, answering the last host answer.
int32_t RegisterUtilDeclarations() {
    // The five classes are registered in the order the host lists them, and their answers are
    // discarded. Only the answer from the method array reaches the caller.
    for (TAVIclassDefinition* cls : {&gStdoutClass, &gStdinClass, &gStyleDataClass, &gStyleDataListClass,
                                     &gTimeZoneClass})
        MyTAVIRegisterClass(cls);
    // The TextEncoding extension comes after the plug-in's own classes, and its answer is not
    // kept.
    MyTAVIRegisterClassExtension(&gTextEncodingExtension);
    // The folderitem extension comes after TextEncoding, and like it, its answer is discarded.
    MyTAVIRegisterClassExtension(&gFolderItemExtension);
    // On a host older than kFirstHostWithTextAndAuto, the count drops from 42 to 40. The host is
    // then given the same array but reads only its first 40 entries, leaving out the Text and Auto
    // address methods. Newer hosts get all 42.
    const uint32_t count =
        HostVersion() >= kFirstHostWithTextAndAuto ? kGlobalMethodCount : kGlobalMethodCount - kMethodsNeedingTextAndAuto;
    // This is the last host answer, and the function returns it. A class or extension whose
    // registration failed earlier does not show in the result.
    return MyTAVIRegisterMethodArray(gGlobalMethods, count);
}
