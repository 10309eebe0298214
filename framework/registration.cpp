// Registration of declarations: stamping, the version-9 conversion, the module
// forms of class extensions and global methods, and console flags.
#include "registration.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One word of a declaration record; records are arrays of these.
using Word = uintptr_t;

// Synthesized modules are written in the current layout, as the plug-ins'
// own tables are.
constexpr int32_t kSynthesizedModuleVersion = kTAVIRecordVersionCurrent;
// Instance data sizes handed to the host are multiples of this.
constexpr uint32_t kInstanceDataAlignment = 16;

// Zeroed memory for `count` items of `size` bytes; null when that is more
// than the address space holds or memory ran out.
void* AllocateZeroed(size_t count, size_t size) {
    if (count == 0 || size == 0 || count > SIZE_MAX / size) return nullptr;
    return std::calloc(count, size);
}

char* CopyText(const char* text) {
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// What the plug-in hands the host for good (synthesized modules, version-9
// copies) stays reachable from here for the life of the library: the host
// keeps pointing into it, and a leak checker then reports only real leaks.
void KeepForLife(void* block) {
    // Never destroyed: the blocks must stay reachable until the process ends.
    static auto* kept = new (std::nothrow) std::vector<void*>();
    if (!kept || !block) return;
    try {
        kept->push_back(block);
    } catch (const std::bad_alloc&) {
        // The block still lives; only the leak checker loses sight of it.
    }
}

bool HostReadsVersion9Records() { return AnnouncedRecordVersion() <= kTAVIRecordVersionOldest; }

// ---------------------------------------------------------------------------
// The version-9 layout
//
// A record in the version-9 layout is the leading words of its current layout
// with three differences: word 0 holds the announced record version, a few
// words are zero, and every sub-array is a copy whose records are cut to
// their own version-9 length. The tables below give those differences for
// each kind of record; Version9Form applies them.

// The records in a sub-array: their words in the current layout, and how many
// leading words of each the version-9 layout keeps.
struct ElementLayout {
    size_t currentWords;
    size_t version9Words;
};

constexpr ElementLayout kMethodRecords{kTAVIMethodWords, kTAVIMethodWordsV9};
constexpr ElementLayout kPropertyRecords{kTAVIPropertyWords, kTAVIPropertyWordsV9};
constexpr ElementLayout kEventRecords{kTAVIEventWords, kTAVIEventWordsV9};
constexpr ElementLayout kConstantRecords{kTAVIConstantWords, kTAVIConstantWordsV9};
constexpr ElementLayout kModuleFurtherRecords{kTAVIModuleFurtherRecordWords, kTAVIModuleFurtherRecordWordsV9};
constexpr ElementLayout kControlFurtherRecords{kTAVIControlFurtherRecordWords, kTAVIControlFurtherRecordWordsV9};
constexpr ElementLayout kInterfaceMembers{kTAVIInterfaceMemberWords, kTAVIInterfaceMemberWords};

// A sub-array of a record: the word that points to it, the word that counts
// its records, and what they are. An entry without records ends a list.
struct SubArray {
    size_t pointerWord;
    size_t countWord;
    const ElementLayout* records;
};

// Words the version-9 layout sets to zero.
struct WordRange {
    size_t first;
    size_t count;
    constexpr bool Holds(size_t word) const { return word >= first && word < first + count; }
};

constexpr size_t kMostSubArrays = 6;

struct RecordLayout {
    size_t currentWords;
    size_t version9Words;
    WordRange zeroed;
    SubArray subArrays[kMostSubArrays];
};

constexpr size_t WordAtOffset(size_t byteOffset) { return byteOffset / sizeof(Word); }

// The words from the one at `begin` up to the one that ends at `end`, in bytes.
constexpr WordRange WordsBetween(size_t begin, size_t end) {
    return {WordAtOffset(begin), WordAtOffset(end) - WordAtOffset(begin)};
}

#define SUB_ARRAY(Record, pointer, count, records) \
    SubArray { WordAtOffset(offsetof(Record, pointer)), WordAtOffset(offsetof(Record, count)), &records }
#define WORD_RANGE(Record, first, last) \
    WordsBetween(offsetof(Record, first), offsetof(Record, last) + sizeof(Record::last))

constexpr RecordLayout kClassLayout{
    kTAVIClassWords,
    kTAVIClassWordsV9,
    WORD_RANGE(TAVIclassDefinition, unusedArray, unusedCount),
    {SUB_ARRAY(TAVIclassDefinition, properties, propertyCount, kPropertyRecords),
     SUB_ARRAY(TAVIclassDefinition, methods, methodCount, kMethodRecords),
     SUB_ARRAY(TAVIclassDefinition, events, eventCount, kEventRecords),
     SUB_ARRAY(TAVIclassDefinition, constants, constantCount, kConstantRecords),
     SUB_ARRAY(TAVIclassDefinition, sharedProperties, sharedPropertyCount, kPropertyRecords),
     SUB_ARRAY(TAVIclassDefinition, sharedMethods, sharedMethodCount, kMethodRecords)},
};

constexpr RecordLayout kModuleLayout{
    kTAVIModuleWords,
    kTAVIModuleWords,
    {},
    {SUB_ARRAY(TAVImoduleDefinition, methods, methodCount, kMethodRecords),
     SUB_ARRAY(TAVImoduleDefinition, constants, constantCount, kConstantRecords),
     SUB_ARRAY(TAVImoduleDefinition, properties, propertyCount, kPropertyRecords),
     SUB_ARRAY(TAVImoduleDefinition, methodForms, methodFormCount, kMethodRecords),
     SUB_ARRAY(TAVImoduleDefinition, sevenWordRecords, sevenWordRecordCount, kModuleFurtherRecords)},
};

// The control's shared properties and methods lie beyond the version-9 layout.
constexpr RecordLayout kControlLayout{
    kTAVIControlWords,
    kTAVIControlWordsV9,
    WORD_RANGE(TAVIcontrol, unused18to20, unused18to20),
    {SUB_ARRAY(TAVIcontrol, properties, propertyCount, kPropertyRecords),
     SUB_ARRAY(TAVIcontrol, methods, methodCount, kMethodRecords),
     SUB_ARRAY(TAVIcontrol, events, eventCount, kEventRecords),
     SUB_ARRAY(TAVIcontrol, fiveWordRecords, fiveWordRecordCount, kControlFurtherRecords)},
};

constexpr RecordLayout kInterfaceLayout{
    kTAVIInterfaceWords,
    kTAVIInterfaceWords,
    {},
    {SUB_ARRAY(TAVIinterfaceDefinition, records, recordCount, kInterfaceMembers)},
};

#undef SUB_ARRAY
#undef WORD_RANGE

constexpr const RecordLayout& LayoutOf(const TAVIclassDefinition*) { return kClassLayout; }
constexpr const RecordLayout& LayoutOf(const TAVImoduleDefinition*) { return kModuleLayout; }
constexpr const RecordLayout& LayoutOf(const TAVIcontrol*) { return kControlLayout; }
constexpr const RecordLayout& LayoutOf(const TAVIinterfaceDefinition*) { return kInterfaceLayout; }

// Every word the tables name lies inside the version-9 layout, which lies
// inside the current one.
constexpr bool Consistent(const RecordLayout& layout) {
    if (layout.version9Words > layout.currentWords) return false;
    if (layout.zeroed.first + layout.zeroed.count > layout.version9Words) return false;
    for (const SubArray& array : layout.subArrays) {
        if (!array.records) break;
        if (array.pointerWord >= layout.version9Words || array.countWord >= layout.version9Words) return false;
        if (array.records->version9Words > array.records->currentWords) return false;
    }
    return true;
}
static_assert(Consistent(kClassLayout) && Consistent(kModuleLayout) && Consistent(kControlLayout) &&
                  Consistent(kInterfaceLayout),
              "version-9 layouts");

// Sub-arrays copied for one version-9 record. They are all made before any
// is published, so that running out of memory half-way leaves the plug-in's
// record untouched and frees what was made.
class Version9Copies {
public:
    Version9Copies() = default;
    Version9Copies(const Version9Copies&) = delete;
    Version9Copies& operator=(const Version9Copies&) = delete;
    ~Version9Copies() {
        if (!kept_)
            for (size_t i = 0; i < made_; ++i) std::free(copies_[i]);
    }

    // A new zeroed array of `count` records, each the leading words of the
    // plug-in's record at the same index. A null array or a zero count gives
    // null, as the host expects for an absent array; the count is passed on
    // unchanged by the caller.
    Word Shorten(Word records, uint32_t count, const ElementLayout& layout) {
        if (!records || count == 0) return 0;
        auto* copy = static_cast<Word*>(AllocateZeroed(count, layout.version9Words * sizeof(Word)));
        if (!copy || made_ == kMostSubArrays) {
            std::free(copy);
            failed_ = true;
            return 0;
        }
        copies_[made_++] = copy;
        const auto* source = reinterpret_cast<const Word*>(records);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(copy + i * layout.version9Words, source + i * layout.currentWords,
                        layout.version9Words * sizeof(Word));
        return reinterpret_cast<Word>(copy);
    }

    bool failed() const { return failed_; }
    // The copies now belong to the converted record, and through it to the host.
    void Keep() {
        kept_ = true;
        for (size_t i = 0; i < made_; ++i) KeepForLife(copies_[i]);
    }

private:
    void* copies_[kMostSubArrays] = {};
    size_t made_ = 0;
    bool failed_ = false;
    bool kept_ = false;
};

Word ReadWord(const void* record, size_t index) {
    Word word;
    std::memcpy(&word, static_cast<const char*>(record) + index * sizeof(Word), sizeof word);
    return word;
}

// The host fills word 1 of the event records it was given, which are the
// copies; the plug-in's own records point at them so that the event lookup
// can find that word later.
void PointEventsAtCopies(Word events, Word copies, uint32_t count) {
    if (!events || !copies) return;
    auto* own = reinterpret_cast<TAVIevent*>(events);
    const auto* copy = reinterpret_cast<const Word*>(copies);
    for (uint32_t i = 0; i < count; ++i)
        own[i].hostIdentifier = reinterpret_cast<uintptr_t>(copy + i * kEventRecords.version9Words);
}

// A new zeroed record of the current size (so that it can be read as a record
// of its kind) holding the plug-in's record in the version-9 layout, with
// every sub-array copied; null for no record, or when memory ran out, in
// which case nothing was changed and nothing is kept.
void* Version9Form(const void* own, const RecordLayout& layout) {
    if (!own) return nullptr;
    auto* converted = static_cast<Word*>(AllocateZeroed(layout.currentWords, sizeof(Word)));
    if (!converted) return nullptr;
    converted[0] = static_cast<Word>(AnnouncedRecordVersion());
    for (size_t word = 1; word < layout.version9Words; ++word)
        if (!layout.zeroed.Holds(word)) converted[word] = ReadWord(own, word);
    Version9Copies copies;
    for (const SubArray& array : layout.subArrays) {
        if (!array.records) break;
        auto count = static_cast<uint32_t>(converted[array.countWord]);
        converted[array.pointerWord] = copies.Shorten(converted[array.pointerWord], count, *array.records);
    }
    if (copies.failed()) {
        std::free(converted);
        return nullptr;
    }
    copies.Keep();
    for (const SubArray& array : layout.subArrays) {
        if (array.records == &kEventRecords)
            PointEventsAtCopies(ReadWord(own, array.pointerWord), converted[array.pointerWord],
                                static_cast<uint32_t>(converted[array.countWord]));
    }
    return converted;
}

template <class Record>
Record* Version9Form(Record* own) {
    static_assert(sizeof(Record) == LayoutOf(static_cast<Record*>(nullptr)).currentWords * sizeof(Word),
                  "layout table and record type agree");
    return static_cast<Record*>(Version9Form(own, LayoutOf(own)));
}

// ---------------------------------------------------------------------------
// Handing records to the host

// Stamps the record with the announced version, or for version-9 hosts
// replaces the start of the plug-in's record with its version-9 form, and
// registers the plug-in's record. Without memory for the conversion nothing is
// registered: the host would misread a record in the current layout.
template <class Record, class Registrar>
int32_t RegisterInHostLayout(Record* record, Registrar registrar) {
    if (!record) return 0;
    if (!HostReadsVersion9Records()) {
        record->version = AnnouncedRecordVersion();
        return registrar(record);
    }
    Record* converted = Version9Form(record);
    if (!converted) return 0;
    std::memcpy(static_cast<void*>(record), converted, LayoutOf(record).version9Words * sizeof(Word));
    std::free(converted);
    return registrar(record);
}

// A zeroed module record of the size the host reads for synthesized modules.
struct SynthesizedModule {
    TAVImoduleDefinition module;
    Word unused[kSynthesizedModuleWords - kTAVIModuleWords];
};
static_assert(sizeof(SynthesizedModule) == kSynthesizedModuleWords * sizeof(Word), "synthesized module size");

// The parts of a module being built; released together unless registered.
struct ModuleUnderConstruction {
    SynthesizedModule* record = nullptr;
    TAVImethodDefinition* methods = nullptr;
    char* name = nullptr;
    uint32_t declared = 0;  // rewritten declarations owned by `methods`
    bool owned = true;

    ModuleUnderConstruction(const char* moduleName, uint32_t count)
        : record(static_cast<SynthesizedModule*>(AllocateZeroed(1, sizeof(SynthesizedModule)))),
          methods(static_cast<TAVImethodDefinition*>(AllocateZeroed(count, sizeof(TAVImethodDefinition)))),
          name(CopyText(moduleName)) {}
    ModuleUnderConstruction(const ModuleUnderConstruction&) = delete;
    ModuleUnderConstruction& operator=(const ModuleUnderConstruction&) = delete;
    ~ModuleUnderConstruction() {
        if (!owned) return;
        for (uint32_t i = 0; methods && i < declared; ++i) std::free(const_cast<char*>(methods[i].declaration));
        std::free(methods);
        std::free(name);
        std::free(record);
    }

    bool complete() const { return record && methods && name; }

    // The module is the host's from here on, whatever it answers.
    int32_t Register(uint32_t count) {
        TAVImoduleDefinition& module = record->module;
        module.version = kSynthesizedModuleVersion;
        module.name = name;
        module.methods = methods;
        module.methodCount = count;
        owned = false;
        KeepForLife(record);
        KeepForLife(methods);
        KeepForLife(name);
        for (uint32_t i = 0; i < declared; ++i) KeepForLife(const_cast<char*>(methods[i].declaration));
        return MyTAVIRegisterModule(&module);
    }
};

// A module member made from an extension's method: one function, no setter.
TAVImethodDefinition MovedIntoModule(const TAVImethodDefinition& method, TAVIfunction function,
                                     const char* declaration) {
    TAVImethodDefinition member = method;
    member.function = function;
    member.setter = nullptr;
    member.declaration = declaration;
    member.flags |= kMovedIntoModuleFlag;
    return member;
}

// ---------------------------------------------------------------------------
// Console flags

uint32_t TranslatedConsoleFlags(uint32_t flags) {
    if (HostVersion() >= kFirstHostWithConsoleFlags) {
        if (flags & kConsoleBitSafe) flags |= kTAVIFlagConsoleSafe;
        if (flags & kConsoleBitOnly) flags |= kTAVIFlagConsoleOnly;
    }
    return flags & ~(kConsoleBitSafe | kConsoleBitOnly);
}

uint32_t WithoutConsoleFlags(uint32_t flags) {
    return flags & ~(kConsoleBitSafe | kConsoleBitOnly | kHostConsoleFlags);
}

template <class Change>
void ChangeMethods(TAVImethodDefinition* methods, uint32_t count, Change change) {
    for (uint32_t i = 0; methods && i < count; ++i) methods[i].flags = change(methods[i].flags);
}

template <class Change>
void ChangeProperties(TAVIproperty* properties, uint32_t count, Change change) {
    for (uint32_t i = 0; properties && i < count; ++i) properties[i].flags = change(properties[i].flags);
}

template <class Change>
void ChangeFlags(TAVIclassDefinition* record, Change change) {
    if (!record) return;
    record->flags = change(record->flags);
    ChangeMethods(record->methods, record->methodCount, change);
    ChangeMethods(record->sharedMethods, record->sharedMethodCount, change);
    ChangeProperties(record->properties, record->propertyCount, change);
    ChangeProperties(record->sharedProperties, record->sharedPropertyCount, change);
}

template <class Change>
void ChangeFlags(TAVImoduleDefinition* record, Change change) {
    if (!record) return;
    ChangeMethods(record->methods, record->methodCount, change);
    ChangeProperties(record->properties, record->propertyCount, change);
}

// A control's own word 3 is not a declaration's flags and is left alone.
template <class Change>
void ChangeFlags(TAVIcontrol* record, Change change) {
    if (!record) return;
    ChangeMethods(record->methods, record->methodCount, change);
    ChangeMethods(record->sharedMethods, record->sharedMethodCount, change);
    ChangeProperties(record->properties, record->propertyCount, change);
    ChangeProperties(record->sharedProperties, record->sharedPropertyCount, change);
}

}  // namespace

bool HostTakesModuleForms() {
    return HostVersion() >= kFirstHostWithModuleForms && HostVersion() < kFirstHostWithoutModuleForms;
}

uint32_t AlignedDataSize(uint32_t size) {
    uint32_t rest = size % kInstanceDataAlignment;
    // A size this close to the top cannot be rounded without wrapping to a
    // tiny allocation; the host is told the size as declared.
    if (rest == 0 || size > UINT32_MAX - (kInstanceDataAlignment - 1)) return size;
    return size + (kInstanceDataAlignment - rest);
}

// ---------------------------------------------------------------------------
// Conversion to the version-9 layout

TAVIclassDefinition* FixClass(TAVIclassDefinition* record) { return Version9Form(record); }
TAVImoduleDefinition* FixModule(TAVImoduleDefinition* record) { return Version9Form(record); }
TAVIcontrol* FixControl(TAVIcontrol* record) { return Version9Form(record); }
TAVIinterfaceDefinition* FixInterface(TAVIinterfaceDefinition* record) { return Version9Form(record); }

// ---------------------------------------------------------------------------
// Registration

extern "C" int32_t MyTAVIRegisterClass(TAVIclassDefinition* record) {
    if (record) record->dataSize = AlignedDataSize(record->dataSize);
    return RegisterInHostLayout(record, TAVIRegisterClass);
}

extern "C" int32_t MyTAVIRegisterClassExtension(TAVIclassDefinition* record) {
    if (HostTakesModuleForms()) return BuildTavoraModule(record);
    return RegisterInHostLayout(record, TAVIRegisterClassExtension);
}

extern "C" int32_t MyTAVIRegisterModule(TAVImoduleDefinition* record) {
    return RegisterInHostLayout(record, TAVIRegisterModule);
}

extern "C" int32_t MyTAVIRegisterControl(TAVIcontrol* record) {
    if (record) record->dataSize = AlignedDataSize(record->dataSize);
    return RegisterInHostLayout(record, TAVIRegisterControl);
}

extern "C" int32_t MyTAVIRegisterInterface(TAVIinterfaceDefinition* record) {
    return RegisterInHostLayout(record, TAVIRegisterInterface);
}

extern "C" int32_t MyTAVIRegisterMethod(TAVImethodDefinition* record) {
    return record ? TAVIRegisterMethod(record) : 0;
}

extern "C" int32_t MyTAVIRegisterMethodArray(TAVImethodDefinition* methods, uint32_t count) {
    if (!methods || count == 0) return 0;
    if (!HostTakesModuleForms()) {
        int32_t result = 0;
        for (uint32_t i = 0; i < count; ++i) result = MyTAVIRegisterMethod(&methods[i]);
        return result;
    }
    char name[kModuleNameCapacity];
    std::snprintf(name, sizeof name, "%s%s", PartName(), "GlobalsQVR");
    ModuleUnderConstruction module(name, count);
    if (!module.complete()) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        module.methods[i] = methods[i];
        module.methods[i].flags |= kMovedIntoModuleFlag;
    }
    return module.Register(count);
}

extern "C" int32_t MyTAVIRegisterDBEngine(void* record) { return record ? TAVIRegisterDBEngine(record) : 0; }

extern "C" int32_t MyTAVIRegisterDBCursor(void*) { return 0; }

int32_t BuildTavoraModule(TAVIclassDefinition* extension) {
    // Only methods can become module members; an extension of properties,
    // events or constants alone has no form here.
    if (!extension || !extension->methods || extension->methodCount == 0) return 0;
    const TAVImethodDefinition* methods = extension->methods;
    uint32_t entries = 0;
    for (uint32_t i = 0; i < extension->methodCount; ++i)
        entries += (methods[i].setter ? 1u : 0u) + (methods[i].function ? 1u : 0u);
    if (entries == 0) return 0;

    const char* className = extension->name ? extension->name : "";
    char name[kModuleNameCapacity];
    std::snprintf(name, sizeof name, "%s%s%s", className, PartName(), "ExtensionQVR");
    ModuleUnderConstruction module(name, entries);
    if (!module.complete()) return 0;

    // A property-like method becomes two members: the setter first, taking
    // the value as its "assigns" parameter, then the getter.
    for (uint32_t i = 0; i < extension->methodCount; ++i) {
        const TAVImethodDefinition& method = methods[i];
        if (method.setter) {
            char* declaration = AddClassParameterAssign(method.declaration, extension->name);
            if (!declaration) return 0;
            module.methods[module.declared++] = MovedIntoModule(method, method.setter, declaration);
        }
        if (method.function) {
            char* declaration = AddClassParameter(method.declaration, extension->name);
            if (!declaration) return 0;
            module.methods[module.declared++] = MovedIntoModule(method, method.function, declaration);
        }
    }
    return module.Register(entries);
}

// ---------------------------------------------------------------------------
// Declaration rewrites

char* AddClassParameter(const char* declaration, const char* className) {
    if (!declaration || !className) return nullptr;
    char text[kDeclarationCapacity];
    size_t at = std::strcspn(declaration, "( ");
    int head = at > INT_MAX ? INT_MAX : static_cast<int>(at);
    int written;
    if (declaration[at] == '(') {
        // "F()" must become "F(extends ref as C)": a comma before the closing
        // parenthesis would make a declaration the host refuses.
        const char* rest = declaration + at + 1;
        const char* separator = rest[std::strspn(rest, " ")] == ')' ? "" : ", ";
        written = std::snprintf(text, sizeof text, "%.*s(extends ref as %s%s%s", head, declaration, className,
                                separator, rest);
    } else if (declaration[at] == ' ') {
        written = std::snprintf(text, sizeof text, "%.*s(extends ref as %s)%s", head, declaration, className,
                                declaration + at);
    } else {
        written = std::snprintf(text, sizeof text, "%s(extends ref as %s)", declaration, className);
    }
    return written < 0 ? nullptr : CopyText(text);
}

char* AddClassParameterAssign(const char* declaration, const char* className) {
    char* extended = AddClassParameter(declaration, className);
    if (!extended || !*extended) {
        std::free(extended);
        return nullptr;
    }
    char text[kDeclarationCapacity];
    int written = -1;
    if (const char* close = std::strchr(extended, ')')) {
        written = std::snprintf(text, sizeof text, "%.*s, assigns value%s)", static_cast<int>(close - extended),
                                extended, close + 1);
    } else if (const char* space = std::strchr(extended, ' ')) {
        // Only a declaration cut at the buffer's end has no ")" left.
        written = std::snprintf(text, sizeof text, "%.*s(assigns value%s)", static_cast<int>(space - extended),
                                extended, space);
    }
    std::free(extended);
    return written < 0 ? nullptr : CopyText(text);
}

// ---------------------------------------------------------------------------
// Console flags

void FixConsoleFlags(TAVIclassDefinition* record) { ChangeFlags(record, TranslatedConsoleFlags); }
void FixConsoleFlags(TAVImoduleDefinition* record) { ChangeFlags(record, TranslatedConsoleFlags); }
void FixConsoleFlags(TAVIcontrol* record) { ChangeFlags(record, TranslatedConsoleFlags); }
void FixConsoleFlags(TAVImethodDefinition* methods, uint32_t count) {
    ChangeMethods(methods, count, TranslatedConsoleFlags);
}

void RemoveConsoleFlags(TAVIclassDefinition* record) { ChangeFlags(record, WithoutConsoleFlags); }
void RemoveConsoleFlags(TAVImoduleDefinition* record) { ChangeFlags(record, WithoutConsoleFlags); }
void RemoveConsoleFlags(TAVIcontrol* record) { ChangeFlags(record, WithoutConsoleFlags); }
void RemoveConsoleFlags(TAVImethodDefinition* methods, uint32_t count) {
    ChangeMethods(methods, count, WithoutConsoleFlags);
}
