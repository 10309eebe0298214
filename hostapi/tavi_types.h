// Values and records that cross the boundary between the Tavora host and a plug-in.
//
// Handles are opaque to plug-ins except where a record is read directly on old
// hosts (the string record's buffer, length and encoding words). Declaration
// records are the host's word layout: on i386 every member is one 32-bit word.
#ifndef TAVORA_HOSTAPI_TAVI_TYPES_H
#define TAVORA_HOSTAPI_TAVI_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// An untyped host or plug-in function; every service and callback is cast from it.
typedef void (*TAVIfunction)(void);
// Maps a service name to its address, or null when the host has no such service.
typedef TAVIfunction (*TAVIresolver)(const char* serviceName);

// The host string record as far as plug-ins may read it: the text starts one
// byte into `buffer` and is followed by a NUL.
typedef struct TAVIstringStruct {
    uintptr_t hostWord0;
    char* buffer;
    uintptr_t hostWord2;
    uint32_t length;
    uint32_t encoding;  // read directly only for hosts before 2017.0
} TAVIstringStruct;

// Every object starts with these two words; what follows belongs to its class.
typedef struct TAVIobjectStruct {
    uintptr_t hostWord0;
    uintptr_t hostWord1;
} TAVIobjectStruct;

// Host objects seen through their class; all are TAVIobjectStruct underneath.
typedef TAVIobjectStruct TAVImemoryBlockStruct;
typedef TAVIobjectStruct TAVIfolderItemStruct;
typedef TAVIobjectStruct TAVIpictureStruct;
typedef TAVIobjectStruct TAVIgraphicsStruct;
typedef TAVIobjectStruct TAVIarrayStruct;
typedef TAVIobjectStruct TAVIcontrolInstance;
typedef TAVIobjectStruct TAVIwindowStruct;
typedef TAVIobjectStruct TAVIdbObject;

typedef struct TAVIclassStruct TAVIclassStruct;  // class reference, opaque
typedef struct RuntimeText RuntimeText;           // the host's Text value, opaque

// Host text-encoding codes.
static const uint32_t kTAVIEncodingMacRoman = 0x00000000u;
static const uint32_t kTAVIEncodingUTF16 = 0x00000100u;  // native byte order
static const uint32_t kTAVIEncodingLatin1 = 0x00000201u;
static const uint32_t kTAVIEncodingWindows1252 = 0x00000500u;
static const uint32_t kTAVIEncodingASCII = 0x00000600u;
static const uint32_t kTAVIEncodingUTF8 = 0x08000100u;
static const uint32_t kTAVIEncodingUTF32 = 0x0C000100u;  // native byte order
static const uint32_t kTAVIEncodingNone = 0x0000FFFFu;

// Element-type codes for creating arrays ("RuntimeArrayCreateSingleDimBoundedArray").
enum {
    kTAVIArrayOfInt32 = 0,  // also Integer
    kTAVIArrayOfSingle = 1,
    kTAVIArrayOfDouble = 2,
    kTAVIArrayOfString = 3,
    kTAVIArrayOfObject = 4,  // also Date, Dictionary, FolderItem, MemoryBlock and Variant
    kTAVIArrayOfUInt8 = 5,
    kTAVIArrayOfInt8 = 6,
    kTAVIArrayOfUInt16 = 7,
    kTAVIArrayOfInt16 = 8,
    kTAVIArrayOfUInt32 = 9,  // also UInteger
    kTAVIArrayOfUInt64 = 10,
    kTAVIArrayOfInt64 = 11,
    kTAVIArrayOfBoolean = 16,
    kTAVIArrayOfText = 17
};

// Words of host objects that hosts before 2017.0 let plug-ins read directly,
// as byte offsets into the object. The array words moved in 2008.0.
enum {
    kTAVIArrayStorageOffsetBefore2008 = 8,  // the address of element 0
    kTAVIArrayUBoundOffsetBefore2008 = 24,
    kTAVIArrayStorageOffsetFrom2008 = 28,
    kTAVIArrayUBoundOffsetFrom2008 = 44,
    kTAVIMemoryBlockSizeOffset = 24,
    kTAVIMemoryBlockDataOffset = 28
};

// Filled by "PluginGetStringData"; handed back to "PluginDisposeStringData".
typedef struct TAVIstringData {
    const void* data;
    uint32_t length;  // in bytes
    uintptr_t hostPrivate[3];
} TAVIstringData;

// Bits of the flags word of methods, properties and classes: the host's
// console flags.
static const uint32_t kTAVIFlagConsoleSafe = 0x4u;
static const uint32_t kTAVIFlagConsoleOnly = 0x8u;

// Declaration records. The comments give the word index in the current layout.

// An attribute of a declaration, as the language writes it before the member:
// a name and its value text ("Deprecated" = "\"VolumeSizeQVR\""). Records of the
// current layout point at an array of them and give its count.
typedef struct TAVIattribute {
    const char* name;
    const char* value;
} TAVIattribute;

typedef struct TAVImethodDefinition {
    TAVIfunction function;     // 0: function, or the getter of a property-like method
    TAVIfunction setter;       // 1
    const char* declaration;   // 2
    uint32_t flags;            // 3
    uint32_t attributeCount;   // 4  (version 9 ends before this word)
    const void* attributes;    // 5
} TAVImethodDefinition;

// A getter or setter of all bits set makes the host read or write the
// instance data itself at byte offset `parameter`.
#define TAVI_DIRECT_ACCESS ((TAVIfunction)(intptr_t)-1)

// How the IDE's inspector offers a control property: its editor (0), and the
// labels it shows for the values 0, 1, 2...
typedef struct TAVIinspection {
    uintptr_t editor;
    uint32_t labelCount;
    const char* const* labels;
} TAVIinspection;

typedef struct TAVIproperty {
    const char* group;         // 0
    const char* name;          // 1
    const char* type;          // 2
    uint32_t flags;            // 3
    TAVIfunction getter;       // 4
    TAVIfunction setter;       // 5
    intptr_t parameter;        // 6
    TAVIinspection inspection; // 7-9: 0 but in a control's properties
    uint32_t attributeCount;   // 10 (version 9 ends before this word)
    const void* attributes;    // 11
} TAVIproperty;

typedef struct TAVIevent {
    const char* declaration;   // 0
    uintptr_t hostIdentifier;  // 1: filled by the host; with version 9 it points at the copy
    uint32_t attributeCount;   // 2 (version 9 ends before this word)
    const void* attributes;    // 3
} TAVIevent;

typedef struct TAVIconstant {
    const char* declaration;   // 0: "kName = 1"
    uintptr_t reserved[2];     // 1-2
    uint32_t attributeCount;   // 3 (version 9 ends before this word)
    const void* attributes;    // 4
} TAVIconstant;

typedef void (*TAVIinstanceFunction)(TAVIobjectStruct* instance);

typedef struct TAVIclassDefinition {
    int32_t version;                          // 0
    const char* name;                         // 1
    const char* secondName;                   // 2
    uint32_t dataSize;                        // 3
    uintptr_t reserved4;                      // 4
    TAVIinstanceFunction constructor;         // 5
    TAVIinstanceFunction destructor;          // 6
    TAVIproperty* properties;                 // 7
    uint32_t propertyCount;                   // 8
    TAVImethodDefinition* methods;            // 9
    uint32_t methodCount;                     // 10
    TAVIevent* events;                        // 11
    uint32_t eventCount;                      // 12
    uintptr_t passedOn[3];                    // 13-15
    const void* unusedArray;                  // 16 (0 in the version-9 layout)
    uint32_t unusedCount;                     // 17
    TAVIconstant* constants;                  // 18
    uint32_t constantCount;                   // 19
    uint32_t flags;                           // 20
    TAVIproperty* sharedProperties;           // 21
    uint32_t sharedPropertyCount;             // 22
    TAVImethodDefinition* sharedMethods;      // 23
    uint32_t sharedMethodCount;               // 24 (version 9 ends after this word)
    uintptr_t extra[4];                       // 25-28
} TAVIclassDefinition;

typedef struct TAVImoduleDefinition {
    int32_t version;                          // 0
    const char* name;                         // 1
    TAVImethodDefinition* methods;            // 2
    uint32_t methodCount;                     // 3
    TAVIconstant* constants;                  // 4
    uint32_t constantCount;                   // 5
    TAVIproperty* properties;                 // 6
    uint32_t propertyCount;                   // 7
    const void* methodForms;                  // 8: 6-word records (4 in version 9)
    uint32_t methodFormCount;                 // 9
    const void* sevenWordRecords;             // 10: 7-word records (5 in version 9)
    uint32_t sevenWordRecordCount;            // 11
} TAVImoduleDefinition;

typedef struct TAVIinterfaceDefinition {
    int32_t version;                          // 0
    const char* name;                         // 1
    const void* records;                      // 2: 4-word records
    uint32_t recordCount;                     // 3
} TAVIinterfaceDefinition;

// What a control does when the host calls on it: 32 slots, zero where the
// control does nothing. Coordinates are those of the control's bounds, the
// window's; a key is its character code.
typedef struct TAVIcontrolBehaviour {
    void (*constructor)(TAVIcontrolInstance* control);                              // 0
    void (*destructor)(TAVIcontrolInstance* control);                               // 1
    void (*redraw)(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics);     // 2: null graphics: its own
    bool (*mouseDown)(TAVIcontrolInstance* control, int32_t x, int32_t y);          // 3: true claims the mouse
    void (*mouseDrag)(TAVIcontrolInstance* control, int32_t x, int32_t y);          // 4
    void (*mouseUp)(TAVIcontrolInstance* control, int32_t x, int32_t y);            // 5
    void (*gotFocus)(TAVIcontrolInstance* control);                                 // 6
    void (*lostFocus)(TAVIcontrolInstance* control);                                // 7
    bool (*keyDown)(TAVIcontrolInstance* control, int32_t character);               // 8: true when handled
    void (*notification9)(TAVIcontrolInstance* control);                            // 9
    void (*notification10)(TAVIcontrolInstance* control);                           // 10
    void (*idle)(TAVIcontrolInstance* control);                                     // 11
    void (*drawOffscreen)(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics);  // 12: into another graphics
    void (*notification13)(TAVIcontrolInstance* control);                           // 13
    void (*captionRefresh)(TAVIcontrolInstance* control);                           // 14
    void (*newInstanceDefaults)(TAVIcontrolInstance* control);                      // 15
    void (*mouseEnter)(TAVIcontrolInstance* control);                               // 16
    void (*mouseExit)(TAVIcontrolInstance* control);                                // 17
    void (*mouseMove)(TAVIcontrolInstance* control, int32_t x, int32_t y);          // 18
    void (*notification19)(TAVIcontrolInstance* control);                           // 19
    void (*actionRequest)(TAVIcontrolInstance* control);                            // 20
    void* (*nativeHandle)(TAVIcontrolInstance* control);                            // 21: its own GtkWidget, or null
    TAVIfunction unused22to24[3];                                                   // 22-24
    bool (*acceptsFocus)(TAVIcontrolInstance* control);                             // 25
    TAVIfunction unused26to31[6];                                                   // 26-31
} TAVIcontrolBehaviour;

typedef struct TAVIcontrol {
    int32_t version;                          // 0
    const char* name;                         // 1
    uint32_t dataSize;                        // 2
    uint32_t flags;                           // 3
    uint32_t toolbarPicture;                  // 4
    uint32_t toolbarDownPicture;              // 5
    uint32_t defaultWidth;                    // 6
    uint32_t defaultHeight;                   // 7
    TAVIproperty* properties;                 // 8
    uint32_t propertyCount;                   // 9
    TAVImethodDefinition* methods;            // 10
    uint32_t methodCount;                     // 11
    TAVIevent* events;                        // 12
    uint32_t eventCount;                      // 13
    const TAVIcontrolBehaviour* behaviour;    // 14
    uint32_t instanceDataOffset;              // 15: filled by the host
    uintptr_t passedOn[2];                    // 16-17
    uintptr_t unused18to20[3];                // 18-20 (0 in the version-9 layout)
    const void* fiveWordRecords;              // 21: 5-word records (3 in version 9)
    uint32_t fiveWordRecordCount;             // 22 (version 9 ends after this word)
    TAVIproperty* sharedProperties;           // 23
    uint32_t sharedPropertyCount;             // 24
    TAVImethodDefinition* sharedMethods;      // 25
    uint32_t sharedMethodCount;               // 26
    uintptr_t extra[4];                       // 27-30
} TAVIcontrol;

// Filled by the picture-description lock.
typedef struct TAVIpictureDescription {
    uint32_t pictureType;
    void* handle;
    int32_t width;
    int32_t height;
    uint32_t unused;
    uint32_t flagWord;  // its first byte is a flag
} TAVIpictureDescription;

// A control's bounds, and where a picture is drawn: four signed 16-bit values.
typedef struct TAVIrect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} TAVIrect;

// Record versions stamped into declaration records.
enum { kTAVIRecordVersionOldest = 9, kTAVIRecordVersionCurrent = 13 };

// Record sizes in words, current and version-9 layouts.
enum {
    kTAVIMethodWords = 6, kTAVIMethodWordsV9 = 4,
    kTAVIPropertyWords = 12, kTAVIPropertyWordsV9 = 10,
    kTAVIEventWords = 4, kTAVIEventWordsV9 = 2,
    kTAVIConstantWords = 5, kTAVIConstantWordsV9 = 3,
    kTAVIClassWords = 29, kTAVIClassWordsV9 = 25,
    kTAVIModuleWords = 12,
    kTAVIModuleFurtherRecordWords = 7, kTAVIModuleFurtherRecordWordsV9 = 5,    // module words 10-11
    kTAVIControlWords = 31, kTAVIControlWordsV9 = 23,
    kTAVIControlFurtherRecordWords = 5, kTAVIControlFurtherRecordWordsV9 = 3,  // control words 21-22
    kTAVIInterfaceWords = 4,
    kTAVIInterfaceMemberWords = 4                                              // the same in both layouts
};

#ifdef __cplusplus
}  // extern "C"
#endif

#if defined(__i386__) && defined(__cplusplus)
#define TAVI_WORDS(type, n) static_assert(sizeof(type) == (n) * 4, #type " must be " #n " words")
TAVI_WORDS(TAVIstringStruct, 5);
TAVI_WORDS(TAVIstringData, 5);
TAVI_WORDS(TAVImethodDefinition, kTAVIMethodWords);
TAVI_WORDS(TAVIproperty, kTAVIPropertyWords);
TAVI_WORDS(TAVIevent, kTAVIEventWords);
TAVI_WORDS(TAVIconstant, kTAVIConstantWords);
TAVI_WORDS(TAVIclassDefinition, kTAVIClassWords);
TAVI_WORDS(TAVImoduleDefinition, kTAVIModuleWords);
TAVI_WORDS(TAVIinterfaceDefinition, kTAVIInterfaceWords);
TAVI_WORDS(TAVIcontrol, kTAVIControlWords);
TAVI_WORDS(TAVIpictureDescription, 6);
TAVI_WORDS(TAVIcontrolBehaviour, 32);
static_assert(sizeof(TAVIrect) == 8, "bounds are four 16-bit values");
static_assert(offsetof(TAVIstringStruct, buffer) == 4 && offsetof(TAVIstringStruct, length) == 12 &&
                  offsetof(TAVIstringStruct, encoding) == 16,
              "string record words 1, 3 and 4");
static_assert(offsetof(TAVIclassDefinition, flags) == 20 * 4, "class flags are word 20");
static_assert(offsetof(TAVIclassDefinition, sharedMethodCount) == 24 * 4, "version-9 class ends at word 24");
static_assert(offsetof(TAVIcontrol, instanceDataOffset) == 15 * 4, "control word 15");
static_assert(offsetof(TAVIcontrol, fiveWordRecordCount) == 22 * 4, "version-9 control ends at word 22");
#undef TAVI_WORDS
#endif

#endif
