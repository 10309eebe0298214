// Registration of declarations: stamping, the version-9 conversion, the module
// forms of class extensions and global methods, and console flags.
#include "registration.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One word of a declaration record; records are arrays of these.
using Word = uintptr_t;

constexpr double kFirstHostWithModuleForms = 2013.0;
constexpr double kFirstHostWithoutModuleForms = 3000.0;
constexpr double kFirstHostWithConsoleFlags = 2010.029;
constexpr int32_t kSynthesizedModuleVersion = 13;

template <class Record>
constexpr size_t WordsOf() {
    static_assert(sizeof(Record) % sizeof(Word) == 0, "declaration records are whole words");
    return sizeof(Record) / sizeof(Word);
}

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

const char* PartName() { return gpartname ? gpartname : ""; }

bool HostReadsVersion9Records() { return CurrentTAVIControlVersion <= kTAVIRecordVersionOldest; }

// ---------------------------------------------------------------------------
// The version-9 layout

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

    // A new zeroed array of `count` records of `keptWords` words, each the
    // leading words of the `fullWords`-word record at the same index. A null
    // array or a zero count gives null, as the host expects for an absent
    // array; the count is passed on unchanged by the caller.
    template <class Pointer>
    Pointer Shorten(Pointer records, uint32_t count, size_t fullWords, size_t keptWords) {
        if (!records || count == 0) return nullptr;
        auto* copy = static_cast<Word*>(AllocateZeroed(count, keptWords * sizeof(Word)));
        if (!copy || made_ == kMaxCopies) {
            std::free(copy);
            failed_ = true;
            return nullptr;
        }
        copies_[made_++] = copy;
        const auto* source = reinterpret_cast<const Word*>(records);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(copy + i * keptWords, source + i * fullWords, keptWords * sizeof(Word));
        return reinterpret_cast<Pointer>(copy);
    }

    template <class Record>
    Record* Shorten(Record* records, uint32_t count, size_t keptWords) {
        return Shorten(records, count, WordsOf<Record>(), keptWords);
    }

    bool failed() const { return failed_; }
    // The copies now belong to the converted record, and through it to the host.
    void Keep() { kept_ = true; }

private:
    static constexpr size_t kMaxCopies = 8;
    void* copies_[kMaxCopies] = {};
    size_t made_ = 0;
    bool failed_ = false;
    bool kept_ = false;
};

// The host fills word 1 of the event records it was given, which are the
// copies; the plug-in's own records point at them so that the event lookup
// can find that word later.
void PointEventsAtCopies(TAVIevent* events, const TAVIevent* copies, uint32_t count) {
    if (!events || !copies) return;
    const auto* copy = reinterpret_cast<const Word*>(copies);
    for (uint32_t i = 0; i < count; ++i)
        events[i].hostIdentifier = reinterpret_cast<uintptr_t>(copy + i * kTAVIEventWordsV9);
}

template <class Record>
Record* NewRecord() {
    return static_cast<Record*>(AllocateZeroed(1, sizeof(Record)));
}

// Gives the converted record to its caller, or frees it when a copy failed.
template <class Record>
Record* Finish(Record* converted, Version9Copies& copies) {
    if (copies.failed()) {
        std::free(converted);
        return nullptr;
    }
    copies.Keep();
    return converted;
}

// ---------------------------------------------------------------------------
// Handing records to the host

// Stamps the record with the announced version, or for version-9 hosts
// replaces the start of the plug-in's record with its version-9 form, and
// registers the plug-in's record. Without memory for the conversion nothing is
// registered: the host would misread a record in the current layout.
template <class Record, class Registrar>
int32_t RegisterInHostLayout(Record* record, Record* (*fix)(Record*), size_t version9Words, Registrar registrar) {
    if (!record) return 0;
    if (!HostReadsVersion9Records()) {
        record->version = CurrentTAVIControlVersion;
        return registrar(record);
    }
    Record* converted = fix(record);
    if (!converted) return 0;
    std::memcpy(static_cast<void*>(record), converted, version9Words * sizeof(Word));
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
    if (twversion_twversion >= kFirstHostWithConsoleFlags) {
        if (flags & kConsoleBitSafe) flags |= 0x4;
        if (flags & kConsoleBitOnly) flags |= 0x8;
    }
    return flags & ~(kConsoleBitSafe | kConsoleBitOnly);
}

uint32_t WithoutConsoleFlags(uint32_t flags) { return flags & ~(kConsoleBitSafe | kConsoleBitOnly | kHostConsoleFlags); }

template <class Change>
void ChangeMethods(TAVImethodDefinition* methods, uint32_t count, Change change) {
    for (uint32_t i = 0; methods && i < count; ++i) methods[i].flags = change(methods[i].flags);
}

template <class Change>
void ChangeProperties(TAVIproperty* properties, uint32_t count, Change change) {
    for (uint32_t i = 0; properties && i < count; ++i) properties[i].flags = change(properties[i].flags);
}

template <class Change>
void ChangeFlags(TAVIclassDefinition* c, Change change) {
    if (!c) return;
    c->flags = change(c->flags);
    ChangeMethods(c->methods, c->methodCount, change);
    ChangeMethods(c->sharedMethods, c->sharedMethodCount, change);
    ChangeProperties(c->properties, c->propertyCount, change);
    ChangeProperties(c->sharedProperties, c->sharedPropertyCount, change);
}

template <class Change>
void ChangeFlags(TAVImoduleDefinition* m, Change change) {
    if (!m) return;
    ChangeMethods(m->methods, m->methodCount, change);
    ChangeProperties(m->properties, m->propertyCount, change);
}

// A control's own word 3 is not a declaration's flags and is left alone.
template <class Change>
void ChangeFlags(TAVIcontrol* c, Change change) {
    if (!c) return;
    ChangeMethods(c->methods, c->methodCount, change);
    ChangeMethods(c->sharedMethods, c->sharedMethodCount, change);
    ChangeProperties(c->properties, c->propertyCount, change);
    ChangeProperties(c->sharedProperties, c->sharedPropertyCount, change);
}

}  // namespace

bool HostTakesModuleForms() {
    return twversion_twversion >= kFirstHostWithModuleForms && twversion_twversion < kFirstHostWithoutModuleForms;
}

uint32_t AlignedDataSize(uint32_t size) {
    uint32_t rest = size % 16;
    // A size this close to the top cannot be rounded without wrapping to a
    // tiny allocation; the host is told the size as declared.
    if (rest == 0 || size > UINT32_MAX - 15) return size;
    return size + (16 - rest);
}

// ---------------------------------------------------------------------------
// Conversion to the version-9 layout

TAVIclassDefinition* FixClass(TAVIclassDefinition* c) {
    if (!c) return nullptr;
    // Allocated at full size so it can be read as a class record; only the
    // version-9 words are filled and copied.
    auto* v9 = NewRecord<TAVIclassDefinition>();
    if (!v9) return nullptr;
    Version9Copies copies;
    v9->version = CurrentTAVIControlVersion;
    v9->name = c->name;
    v9->secondName = c->secondName;
    v9->dataSize = c->dataSize;
    v9->reserved4 = c->reserved4;
    v9->constructor = c->constructor;
    v9->destructor = c->destructor;
    v9->properties = copies.Shorten(c->properties, c->propertyCount, kTAVIPropertyWordsV9);
    v9->propertyCount = c->propertyCount;
    v9->methods = copies.Shorten(c->methods, c->methodCount, kTAVIMethodWordsV9);
    v9->methodCount = c->methodCount;
    v9->events = copies.Shorten(c->events, c->eventCount, kTAVIEventWordsV9);
    v9->eventCount = c->eventCount;
    std::memcpy(v9->passedOn, c->passedOn, sizeof v9->passedOn);
    v9->unusedArray = nullptr;
    v9->unusedCount = 0;
    v9->constants = copies.Shorten(c->constants, c->constantCount, kTAVIConstantWordsV9);
    v9->constantCount = c->constantCount;
    v9->flags = c->flags;
    v9->sharedProperties = copies.Shorten(c->sharedProperties, c->sharedPropertyCount, kTAVIPropertyWordsV9);
    v9->sharedPropertyCount = c->sharedPropertyCount;
    v9->sharedMethods = copies.Shorten(c->sharedMethods, c->sharedMethodCount, kTAVIMethodWordsV9);
    v9->sharedMethodCount = c->sharedMethodCount;
    if (!Finish(v9, copies)) return nullptr;
    PointEventsAtCopies(c->events, v9->events, c->eventCount);
    return v9;
}

TAVImoduleDefinition* FixModule(TAVImoduleDefinition* m) {
    if (!m) return nullptr;
    auto* v9 = NewRecord<TAVImoduleDefinition>();
    if (!v9) return nullptr;
    Version9Copies copies;
    v9->version = CurrentTAVIControlVersion;
    v9->name = m->name;
    v9->methods = copies.Shorten(m->methods, m->methodCount, kTAVIMethodWordsV9);
    v9->methodCount = m->methodCount;
    v9->constants = copies.Shorten(m->constants, m->constantCount, kTAVIConstantWordsV9);
    v9->constantCount = m->constantCount;
    v9->properties = copies.Shorten(m->properties, m->propertyCount, kTAVIPropertyWordsV9);
    v9->propertyCount = m->propertyCount;
    v9->methodForms = copies.Shorten(m->methodForms, m->methodFormCount, kTAVIMethodWords, kTAVIMethodWordsV9);
    v9->methodFormCount = m->methodFormCount;
    v9->sevenWordRecords = copies.Shorten(m->sevenWordRecords, m->sevenWordRecordCount, 7, 5);
    v9->sevenWordRecordCount = m->sevenWordRecordCount;
    return Finish(v9, copies);
}

TAVIcontrol* FixControl(TAVIcontrol* c) {
    if (!c) return nullptr;
    auto* v9 = NewRecord<TAVIcontrol>();
    if (!v9) return nullptr;
    Version9Copies copies;
    v9->version = CurrentTAVIControlVersion;
    v9->name = c->name;
    v9->dataSize = c->dataSize;
    v9->flags = c->flags;
    v9->toolbarPicture = c->toolbarPicture;
    v9->toolbarDownPicture = c->toolbarDownPicture;
    v9->defaultWidth = c->defaultWidth;
    v9->defaultHeight = c->defaultHeight;
    v9->properties = copies.Shorten(c->properties, c->propertyCount, kTAVIPropertyWordsV9);
    v9->propertyCount = c->propertyCount;
    v9->methods = copies.Shorten(c->methods, c->methodCount, kTAVIMethodWordsV9);
    v9->methodCount = c->methodCount;
    v9->events = copies.Shorten(c->events, c->eventCount, kTAVIEventWordsV9);
    v9->eventCount = c->eventCount;
    v9->behaviour = c->behaviour;
    v9->instanceDataOffset = c->instanceDataOffset;
    std::memcpy(v9->passedOn, c->passedOn, sizeof v9->passedOn);
    // Words 18 to 20 stay zero in this layout.
    v9->fiveWordRecords = copies.Shorten(c->fiveWordRecords, c->fiveWordRecordCount, 5, 3);
    v9->fiveWordRecordCount = c->fiveWordRecordCount;
    if (!Finish(v9, copies)) return nullptr;
    PointEventsAtCopies(c->events, v9->events, c->eventCount);
    return v9;
}

TAVIinterfaceDefinition* FixInterface(TAVIinterfaceDefinition* i) {
    if (!i) return nullptr;
    auto* v9 = NewRecord<TAVIinterfaceDefinition>();
    if (!v9) return nullptr;
    Version9Copies copies;
    v9->version = CurrentTAVIControlVersion;
    v9->name = i->name;
    v9->records = copies.Shorten(i->records, i->recordCount, 4, 4);
    v9->recordCount = i->recordCount;
    return Finish(v9, copies);
}

// ---------------------------------------------------------------------------
// Registration

extern "C" int32_t MyTAVIRegisterClass(TAVIclassDefinition* record) {
    if (record) record->dataSize = AlignedDataSize(record->dataSize);
    return RegisterInHostLayout(record, FixClass, kTAVIClassWordsV9, TAVIRegisterClass);
}

extern "C" int32_t MyTAVIRegisterClassExtension(TAVIclassDefinition* record) {
    if (HostTakesModuleForms()) return BuildTavoraModule(record);
    return RegisterInHostLayout(record, FixClass, kTAVIClassWordsV9, TAVIRegisterClassExtension);
}

extern "C" int32_t MyTAVIRegisterModule(TAVImoduleDefinition* record) {
    return RegisterInHostLayout(record, FixModule, kTAVIModuleWords, TAVIRegisterModule);
}

extern "C" int32_t MyTAVIRegisterControl(TAVIcontrol* record) {
    if (record) record->dataSize = AlignedDataSize(record->dataSize);
    return RegisterInHostLayout(record, FixControl, kTAVIControlWordsV9, TAVIRegisterControl);
}

extern "C" int32_t MyTAVIRegisterInterface(TAVIinterfaceDefinition* record) {
    return RegisterInHostLayout(record, FixInterface, kTAVIInterfaceWords, TAVIRegisterInterface);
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
