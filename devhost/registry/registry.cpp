// Registration, with each kind of record described once, as data: where its
// name, version and data size are, which arrays of members it carries, and
// what the host fills in or makes callable when it accepts it.
//
// A record is read in the layout its version word names: version-9 records
// have shorter sub-records, and a version-9 control ends before its shared
// members.
#include "registry/registry.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "classes/objects.h"
#include "core/host.h"
#include "core/room.h"
#include "language/names.h"

namespace tavhost {

namespace {

// Plug-ins register their records here through the services added by AddRegistrationServices, and
// each one becomes a call to Registry::Register. Register looks up the record's descriptor, and a
// Checker collects every problem that CheckRecord and CheckMembers find in the record's words and
// member arrays. The registry's activations then run until one of them fails. Any problem refuses
// the record, but it is still kept as a registration. An accepted record gets its host-owned words
// filled in, and its global or module methods become callable through FindMethod. Listing later
// walks the kept registrations in order, using the same descriptors and strides to print each
// record and its members.
constexpr size_t kNone = ~size_t{0};

// Which kind of sub-record an array holds; it picks the stride in Stride and the checks and
// listing format used for each element.
enum class Member { Method, Property, Event, Constant };

// One array of members inside a record: its pointer and count words.
struct MemberArray {
    const char* label;  // as listed: "property", "shared method"
    Member member;
    // Both offsets are byte offsets into the record, taken with offsetof by TAV_MEMBERS; the count
    // word is read as a uint32_t.
    size_t pointerOffset;
    size_t countOffset;
    bool readsInstanceData;   // properties that may read the instance data directly
    bool absentFromVersion9;  // lies beyond the end of the version-9 record
};

using HeaderFn = void (*)(std::ostream& out, const void* record);

// Everything the generic code needs to know about one RecordKind. Register, CheckRecord and
// Listing work only through these offsets and hooks, so a kind whose offsets are kNone and whose
// lists are empty gets no checks beyond the null-record test, its activations and, for an
// interface, its member words.
struct RecordDescriptor {
    RecordKind kind;
    const char* name;
    size_t nameOffset;      // the record's name word, kNone when it has none
    size_t dataSizeOffset;  // instance data size in bytes, kNone when it has none
    std::vector<MemberArray> members;
    // Null for kinds that show nothing in brackets; Listing then prints only the kind and name.
    HeaderFn header;        // what the listing shows in brackets after the name
    std::vector<size_t> zeroInVersion9;  // words the version-9 layout sets to 0
    // Null when the host owns no words of this kind; it is called only after a record is accepted,
    // and it writes into the plug-in's own record.
    void (*fillHostWords)(void* record);
};

// ---------------------------------------------------------------------------
// Reading records.

template <class T>
T Word(const void* record, size_t offset) {
    // Copying through memcpy reads a word at any byte offset without alignment or aliasing
    // trouble, whatever the record's declared type.
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

// Only records with a name word also begin with a version word at offset 0; global methods and the
// database kinds have none, so their layout is not versioned here.
bool HasVersionWord(const RecordDescriptor& kind) {
    return kind.kind != RecordKind::Method && kind.nameOffset != kNone;
}

// Sub-records of version-9 declarations are shorter, so arrays of them have
// another stride; the words they keep are the leading ones.
unsigned Stride(Member member, int32_t version) {
    // Any version at or below the oldest is read with the short strides, including versions below
    // it that CheckRecord later reports as unknown.
    bool v9 = version <= kTAVIRecordVersionOldest;
    switch (member) {
        case Member::Method: return v9 ? kTAVIMethodWordsV9 : kTAVIMethodWords;
        case Member::Property: return v9 ? kTAVIPropertyWordsV9 : kTAVIPropertyWords;
        case Member::Event: return v9 ? kTAVIEventWordsV9 : kTAVIEventWords;
        case Member::Constant: return v9 ? kTAVIConstantWordsV9 : kTAVIConstantWords;
    }
    // Only reached for a value outside the four enumerators.
    return 0;
}

// Indexes an array of sub-records by the layout's stride rather than by sizeof(Sub). With a 5-word
// stride on a 64-bit build, index 2 starts 2 × 5 × 8 = 80 bytes in. Only the leading words of a
// version-9 element exist, so fields past them must not be touched.
template <class Sub>
Sub& At(const void* array, uint32_t index, Member member, int32_t version) {
    // The const is removed so that IdentifyEvents can write each event's hostIdentifier through
    // the same accessor.
    auto* base = static_cast<unsigned char*>(const_cast<void*>(array));
    return *reinterpret_cast<Sub*>(base + static_cast<size_t>(index) * Stride(member, version) * sizeof(uintptr_t));
}

// Calls `visit(index)` for each member of an array the record carries in its layout.
template <class Visit>
void ForEachMember(const MemberArray& array, const void* record, int32_t version, Visit visit) {
    // Such an array is not part of a version-9 record at all, so even its pointer and count words
    // are not read.
    if (array.absentFromVersion9 && version <= kTAVIRecordVersionOldest) return;
    const void* members = Word<const void*>(record, array.pointerOffset);
    uint32_t count = Word<uint32_t>(record, array.countOffset);
    // The visitor receives the array base and an index and fetches the element itself with At. A
    // null pointer yields no visits, whatever the count says.
    for (uint32_t i = 0; members && i < count; ++i) visit(members, i);
}

std::string Hex(uint32_t value) {
    char text[16];
    // For example, 255 gives "0xFF"; the buffer holds any 32-bit value.
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string NameOf(const RecordDescriptor& kind, const void* record) {
    const char* name = nullptr;
    // A global method is named by its declaration; kinds with no name word get "", so their
    // Checker prefix ends with the kind alone.
    if (kind.kind == RecordKind::Method) name = static_cast<const TAVImethodDefinition*>(record)->declaration;
    else if (kind.nameOffset != kNone) name = Word<const char*>(record, kind.nameOffset);
    return name ? name : "";
}

// ---------------------------------------------------------------------------
// Checking: collects the problems of one record; the record is refused when there are any.

class Checker {
public:
    // Every problem is prefixed with this text, e.g. "myplugin: class Foo: a property without a
    // name or type".
    Checker(std::string plugin, std::string what) : where_(std::move(plugin) + ": " + std::move(what)) {}

    // On a missing or unparsable declaration the method returns nothing and records the problem. A
    // missing function only adds a problem, and the parsed declaration is still type-checked and
    // returned.
    std::optional<Declaration> Method(const char* declaration, bool hasFunction) {
        if (!declaration) {
            Fail("a method without a declaration");
            return std::nullopt;
        }
        auto parsed = ParseMethodDeclaration(declaration);
        if (auto* error = std::get_if<DeclarationError>(&parsed)) {
            Fail("\"" + std::string(declaration) + "\": " + error->message);
            return std::nullopt;
        }
        if (!hasFunction) Fail("\"" + std::string(declaration) + "\" has neither function nor setter");
        const Declaration& method = std::get<Declaration>(parsed);
        for (const Parameter& parameter : method.parameters) KnownType(declaration, parameter.type);
        KnownType(declaration, method.returnType);
        return std::get<Declaration>(std::move(parsed));
    }

    // Text and Auto came with the 2014.03 host; an older host's compiler
    // would not know the declaration.
    void KnownType(const char* declaration, std::string_view type) {
        // The host version is compared as a number, so 2013.04 is older and 2014.03 or 2015.01 is
        // not.
        constexpr double kFirstHostWithTextAndAuto = 2014.03;
        const std::optional<double>& version = Host::Instance().config().version;
        // A host with no configured version is treated like an older one, so Text and Auto are
        // then refused.
        if (version && *version >= kFirstHostWithTextAndAuto) return;
        if (EqualsNoCase(type, "text") || EqualsNoCase(type, "auto"))
            Fail("\"" + std::string(declaration) + "\": the type " + std::string(type) +
                 " is unknown to hosts before 2014.03");
    }

    void Property(const TAVIproperty& property, uint32_t dataSize) {
        // Returning Fail's void result records the problem and stops the checks of this property
        // in one statement.
        if (!property.name || !property.type) return Fail("a property without a name or type");
        // A property is checked by parsing "name as type" with the method parser, so its name and
        // type obey the same rules as a method's.
        std::string declaration = std::string(property.name) + " as " + property.type;
        auto parsed = ParseMethodDeclaration(declaration);
        if (auto* error = std::get_if<DeclarationError>(&parsed))
            return Fail("property \"" + declaration + "\": " + error->message);
        // Either accessor marked TAVI_DIRECT_ACCESS means the parameter word is a byte offset into
        // the instance data.
        bool direct = property.getter == TAVI_DIRECT_ACCESS || property.setter == TAVI_DIRECT_ACCESS;
        unsigned size = MakePropertySpec(property.name, property.type).size;
        // The whole value must fit: with 16 data bytes, a 4-byte value at offset 12 ends at 16 and
        // passes, while one at offset 14 ends at 18 and fails. The negative test comes first so
        // the cast to unsigned cannot wrap.
        if (direct && (property.parameter < 0 || static_cast<uint32_t>(property.parameter) + size > dataSize))
            Fail("property \"" + declaration + "\" reads instance data at " + std::to_string(property.parameter) +
                 ", outside its " + std::to_string(dataSize) + " bytes");
    }

    void Event(const char* declaration) {
        if (!declaration) return Fail("an event without a declaration");
        auto parsed = ParseMethodDeclaration(declaration);
        if (auto* error = std::get_if<DeclarationError>(&parsed))
            Fail("event \"" + std::string(declaration) + "\": " + error->message);
    }

    void Constant(const char* declaration) {
        if (!declaration) return Fail("a constant without a declaration");
        // Constants have their own declaration syntax, unlike events, which parse as method
        // declarations.
        auto parsed = ParseConstantDeclaration(declaration);
        if (auto* error = std::get_if<DeclarationError>(&parsed))
            Fail("constant \"" + std::string(declaration) + "\": " + error->message);
    }

    // A runtime reads as many attributes as the member announces, from
    // wherever its attribute word points.
    void Attributes(uint32_t count, const void* attributes, const char* member) {
        // A count of zero is fine with a null pointer; the attributes' own contents are not
        // checked here.
        if (count != 0 && !attributes)
            Fail(std::string(member ? member : "a member") + " announces " + std::to_string(count) +
                 " attribute(s) but gives none");
    }

    // Problems only accumulate; nothing stops at the first one, so a single registration can
    // report several.
    void Fail(const std::string& problem) { problems_.push_back(where_ + ": " + problem); }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::string where_;
    std::vector<std::string> problems_;
};

void CheckMembers(Checker& check, const RecordDescriptor& kind, const void* record, int32_t version) {
    // Kinds without a data size word, such as modules, check properties against 0 bytes.
    uint32_t dataSize = kind.dataSizeOffset == kNone ? 0 : Word<uint32_t>(record, kind.dataSizeOffset);
    for (const MemberArray& array : kind.members) {
        // A runtime reads as many members as the count says.
        if (!(array.absentFromVersion9 && version <= kTAVIRecordVersionOldest) &&
            !Word<const void*>(record, array.pointerOffset) && Word<uint32_t>(record, array.countOffset) != 0)
            check.Fail(std::to_string(Word<uint32_t>(record, array.countOffset)) + " " + array.label +
                       "(s) announced but none given");
        // Version-9 members end before their attribute words.
        const bool attributed = version > kTAVIRecordVersionOldest;
        ForEachMember(array, record, version, [&](const void* members, uint32_t i) {
            switch (array.member) {
                case Member::Method: {
                    const auto& m = At<TAVImethodDefinition>(members, i, Member::Method, version);
                    // A setter alone counts as a function, as it does for global methods in
                    // CheckRecord.
                    check.Method(m.declaration, m.function || m.setter);
                    if (attributed) check.Attributes(m.attributeCount, m.attributes, m.declaration);
                    break;
                }
                case Member::Property: {
                    const auto& p = At<TAVIproperty>(members, i, Member::Property, version);
                    // Arrays not marked as reading instance data pass 0 bytes, so a direct-access
                    // property there passes only if its offset plus its size is 0.
                    check.Property(p, array.readsInstanceData ? dataSize : 0);
                    if (attributed) check.Attributes(p.attributeCount, p.attributes, p.name);
                    break;
                }
                case Member::Event: {
                    const auto& e = At<TAVIevent>(members, i, Member::Event, version);
                    check.Event(e.declaration);
                    if (attributed) check.Attributes(e.attributeCount, e.attributes, e.declaration);
                    break;
                }
                case Member::Constant: {
                    const auto& c = At<TAVIconstant>(members, i, Member::Constant, version);
                    check.Constant(c.declaration);
                    if (attributed) check.Attributes(c.attributeCount, c.attributes, c.declaration);
                    break;
                }
            }
        });
    }
}

// What the record's own words promise, beyond its members.
void CheckRecord(Checker& check, const RecordDescriptor& kind, const void* record, int32_t announced) {
    // A global method has no version word, so its attribute words are trusted to exist only when
    // the plug-in announced a version newer than 9.
    if (kind.kind == RecordKind::Method) {
        const auto* m = static_cast<const TAVImethodDefinition*>(record);
        check.Method(m->declaration, m->function || m->setter);
        if (announced > kTAVIRecordVersionOldest) check.Attributes(m->attributeCount, m->attributes, m->declaration);
        return;
    }
    // "an" is used only for interfaces; every other kind's name begins with a consonant.
    if (kind.nameOffset != kNone && !Word<const char*>(record, kind.nameOffset))
        check.Fail(std::string(kind.kind == RecordKind::Interface ? "an " : "a ") + kind.name + " without a name");
    if (kind.kind == RecordKind::Interface) {
        const auto* i = static_cast<const TAVIinterfaceDefinition*>(record);
        // An interface has no member arrays in its descriptor, so this is its only check on the
        // member words, besides its name and version.
        if (!i->records && i->recordCount != 0) check.Fail("an interface whose members are missing");
    }
    // Classes reach the host with their instance data rounded up to whole
    // 16-byte units; the host lays instances out on that promise.
    if ((kind.kind == RecordKind::Class || kind.kind == RecordKind::ClassExtension) &&
        Word<uint32_t>(record, kind.dataSizeOffset) % 16 != 0)
        check.Fail("instance data of " + std::to_string(Word<uint32_t>(record, kind.dataSizeOffset)) +
                   " bytes is not a whole number of 16-byte units");
    // Kinds without a version word stop here; the database kinds get no check at all.
    if (!HasVersionWord(kind)) return;
    // Every versioned kind keeps its version word first, so one read serves them all.
    int32_t version = Word<int32_t>(record, 0);
    // Members are read with the strides of the record's own version word, and that happens before
    // the word itself is judged below.
    CheckMembers(check, kind, record, version);

    // The layout of a record follows from its version word, so a record the
    // plug-in did not stamp, or stamped with another version than it
    // announced, would be misread.
    if (version < kTAVIRecordVersionOldest || version > kTAVIRecordVersionCurrent)
        check.Fail("record version " + std::to_string(version) + " is unknown");
    else if (announced != 0 && version != announced)
        check.Fail("record version " + std::to_string(version) + " differs from the announced " +
                   std::to_string(announced));
    // An announced version of 0 skips the comparison above, while the zero-word rule still applies
    // to any version-9 record.
    if (version == kTAVIRecordVersionOldest) {
        for (size_t offset : kind.zeroInVersion9)
            if (Word<uintptr_t>(record, offset) != 0)
                check.Fail("word " + std::to_string(offset / sizeof(uintptr_t)) +
                           " must be 0 in the version-9 layout");
    }
}

// ---------------------------------------------------------------------------
// Words of an accepted record that the host owns.

uintptr_t NextEventIdentifier() {
    // Never reused, not even across host resets, so a stale identifier
    // cannot name another plug-in's event.
    static uintptr_t next = 0x1000;
    // The first event ever identified gets 0x1000 and the next 0x1001. Clear does not reset the
    // counter, because it is a function-local static.
    return next++;
}

void IdentifyEvents(void* record, size_t pointerOffset, size_t countOffset) {
    // The record's own version word sets the stride, so that each hostIdentifier is written into
    // the right element of a version-9 array.
    int32_t version = Word<int32_t>(record, 0);
    auto* events = Word<TAVIevent*>(record, pointerOffset);
    uint32_t count = Word<uint32_t>(record, countOffset);
    for (uint32_t i = 0; events && i < count; ++i)
        At<TAVIevent>(events, i, Member::Event, version).hostIdentifier = NextEventIdentifier();
}

// Class extensions share this hook, so their events are numbered too.
void FillClassWords(void* record) {
    IdentifyEvents(record, offsetof(TAVIclassDefinition, events), offsetof(TAVIclassDefinition, eventCount));
}

// A control instance is the two object header words followed by its data.
constexpr uint32_t kControlInstanceDataOffset = sizeof(TAVIobjectStruct);

void FillControlWords(void* record) {
    IdentifyEvents(record, offsetof(TAVIcontrol, events), offsetof(TAVIcontrol, eventCount));
    // Instance data starts after the object header, so the record learns the offset its properties
    // are measured from.
    static_cast<TAVIcontrol*>(record)->instanceDataOffset = kControlInstanceDataOffset;
}

// ---------------------------------------------------------------------------
// Listing.

void ClassHeader(std::ostream& out, const void* record) {
    const auto* c = static_cast<const TAVIclassDefinition*>(record);
    // Flags print in hex through Hex, e.g. "flags 0x10".
    out << "version " << c->version << ", data " << c->dataSize << " bytes, flags " << Hex(c->flags);
}

void ModuleHeader(std::ostream& out, const void* record) {
    const auto* m = static_cast<const TAVImoduleDefinition*>(record);
    out << "version " << m->version;
    // A count is shown only when its array pointer is set and the count is non-zero.
    if (m->methodForms && m->methodFormCount) out << ", " << m->methodFormCount << " method forms";
    if (m->sevenWordRecords && m->sevenWordRecordCount) out << ", " << m->sevenWordRecordCount << " further records";
}

void ControlHeader(std::ostream& out, const void* record) {
    const auto* c = static_cast<const TAVIcontrol*>(record);
    // "no behaviour" is added only when the behaviour word is null; the two picture words are
    // printed as they are.
    out << "version " << c->version << ", data " << c->dataSize << " bytes, flags " << Hex(c->flags) << ", "
        << c->defaultWidth << "x" << c->defaultHeight << ", toolbar pictures " << c->toolbarPicture << " and "
        << c->toolbarDownPicture << (c->behaviour ? "" : ", no behaviour");
}

void InterfaceHeader(std::ostream& out, const void* record) {
    const auto* i = static_cast<const TAVIinterfaceDefinition*>(record);
    out << "version " << i->version << ", " << i->recordCount << " members";
}

// Attributes as the language writes them: Deprecated = "VolumeSizeQVR", or
// the name alone for an empty value. A version-9 method ends before its
// attribute words, which may not be read.
void ListAttributes(std::ostream& out, const TAVImethodDefinition& method, int32_t version) {
    // A method without an attribute array lists nothing more, and the count is then not read.
    if (version <= kTAVIRecordVersionOldest || !method.attributes) return;
    const auto* attribute = static_cast<const TAVIattribute*>(method.attributes);
    for (uint32_t i = 0; i < method.attributeCount; ++i) {
        out << ", " << (attribute[i].name ? attribute[i].name : "?");
        // A null or empty value prints the name alone, e.g. ", Hidden".
        if (attribute[i].value && *attribute[i].value) out << " = " << attribute[i].value;
    }
}

void ListMembers(std::ostream& out, const RecordDescriptor& kind, const void* record, int32_t version) {
    for (const MemberArray& array : kind.members) {
        ForEachMember(array, record, version, [&](const void* members, uint32_t i) {
            // Each member takes one line, indented under its record, e.g. "    shared method Foo()
            // As Integer  [flags 0x0]".
            out << "    " << array.label << " ";
            switch (array.member) {
                case Member::Method: {
                    const auto& m = At<TAVImethodDefinition>(members, i, Member::Method, version);
                    out << (m.declaration ? m.declaration : "(none)") << "  [flags " << Hex(m.flags)
                        << (m.function ? "" : ", no function") << (m.setter ? ", setter" : "");
                    ListAttributes(out, m, version);
                    out << "]";
                    break;
                }
                case Member::Property: {
                    const auto& p = At<TAVIproperty>(members, i, Member::Property, version);
                    out << (p.name ? p.name : "?") << " as " << (p.type ? p.type : "?") << "  [";
                    if (p.group) out << p.group << ", ";
                    out << "flags " << Hex(p.flags);
                    // The instance data offset is shown only for direct-access properties, where
                    // the parameter word means an offset.
                    if (p.getter == TAVI_DIRECT_ACCESS || p.setter == TAVI_DIRECT_ACCESS)
                        out << ", instance data +" << p.parameter;
                    out << (p.getter ? "" : ", no getter") << (p.setter ? "" : ", read-only");
                    // What the inspector offers for 0, 1, 2...
                    for (uint32_t l = 0; p.inspection.labels && l < p.inspection.labelCount; ++l)
                        out << (l ? " " : ", labels ") << (p.inspection.labels[l] ? p.inspection.labels[l] : "?");
                    out << "]";
                    break;
                }
                // Events and constants print only their declaration, without a bracketed part.
                case Member::Event: out << At<TAVIevent>(members, i, Member::Event, version).declaration; break;
                case Member::Constant:
                    out << At<TAVIconstant>(members, i, Member::Constant, version).declaration;
                    break;
            }
            out << "\n";
        });
    }
}

// ---------------------------------------------------------------------------
// The kinds of records.

#define TAV_MEMBERS(Record, pointer, count) offsetof(Record, pointer), offsetof(Record, count)

// Shared by classes and class extensions. Both property arrays may read instance data, and no
// class array is missing from the version-9 layout.
const std::vector<MemberArray> kClassMembers = {
    {"property", Member::Property, TAV_MEMBERS(TAVIclassDefinition, properties, propertyCount), true, false},
    {"method", Member::Method, TAV_MEMBERS(TAVIclassDefinition, methods, methodCount), false, false},
    {"event", Member::Event, TAV_MEMBERS(TAVIclassDefinition, events, eventCount), false, false},
    {"constant", Member::Constant, TAV_MEMBERS(TAVIclassDefinition, constants, constantCount), false, false},
    {"shared property", Member::Property,
     TAV_MEMBERS(TAVIclassDefinition, sharedProperties, sharedPropertyCount), true, false},
    {"shared method", Member::Method, TAV_MEMBERS(TAVIclassDefinition, sharedMethods, sharedMethodCount), false,
     false},
};

// These two words exist in both class layouts but must be zero when the version is 9.
const std::vector<size_t> kClassZeroInVersion9 = {offsetof(TAVIclassDefinition, unusedArray),
                                                  offsetof(TAVIclassDefinition, unusedCount)};

// Looked up by kind through DescriptorOf, so the order of entries only matters for the fallback to
// the first one.
const RecordDescriptor kRecordKinds[] = {
    {RecordKind::Method, "method", kNone, kNone, {}, nullptr, {}, nullptr},
    {RecordKind::Class, "class", offsetof(TAVIclassDefinition, name), offsetof(TAVIclassDefinition, dataSize),
     kClassMembers, &ClassHeader, kClassZeroInVersion9, &FillClassWords},
    {RecordKind::ClassExtension, "extension", offsetof(TAVIclassDefinition, name),
     offsetof(TAVIclassDefinition, dataSize), kClassMembers, &ClassHeader, kClassZeroInVersion9, &FillClassWords},
    {RecordKind::Module,
     "module",
     offsetof(TAVImoduleDefinition, name),
     kNone,
     {
         {"method", Member::Method, TAV_MEMBERS(TAVImoduleDefinition, methods, methodCount), false, false},
         {"constant", Member::Constant, TAV_MEMBERS(TAVImoduleDefinition, constants, constantCount), false, false},
         {"property", Member::Property, TAV_MEMBERS(TAVImoduleDefinition, properties, propertyCount), false, false},
     },
     &ModuleHeader,
     {},
     nullptr},
    {RecordKind::Interface, "interface", offsetof(TAVIinterfaceDefinition, name), kNone, {}, &InterfaceHeader, {},
     nullptr},
    {RecordKind::Control,
     "control",
     offsetof(TAVIcontrol, name),
     offsetof(TAVIcontrol, dataSize),
     {
         {"property", Member::Property, TAV_MEMBERS(TAVIcontrol, properties, propertyCount), true, false},
         {"method", Member::Method, TAV_MEMBERS(TAVIcontrol, methods, methodCount), false, false},
         {"event", Member::Event, TAV_MEMBERS(TAVIcontrol, events, eventCount), false, false},
         // Shared members of a control lie beyond the version-9 record.
         {"shared property", Member::Property, TAV_MEMBERS(TAVIcontrol, sharedProperties, sharedPropertyCount),
          false, true},
         {"shared method", Member::Method, TAV_MEMBERS(TAVIcontrol, sharedMethods, sharedMethodCount), false, true},
     },
     &ControlHeader,
     {offsetof(TAVIcontrol, unused18to20), offsetof(TAVIcontrol, unused18to20) + sizeof(uintptr_t),
      offsetof(TAVIcontrol, unused18to20) + 2 * sizeof(uintptr_t)},
     &FillControlWords},
    {RecordKind::DBEngine, "database engine", kNone, kNone, {}, nullptr, {}, nullptr},
    {RecordKind::DBCursor, "database cursor", kNone, kNone, {}, nullptr, {}, nullptr},
    {RecordKind::DBTable, "database table", kNone, kNone, {}, nullptr, {}, nullptr},
};

#undef TAV_MEMBERS

// A kind not in the table falls back to the method descriptor, so RecordKindName then returns
// "method".
const RecordDescriptor& DescriptorOf(RecordKind kind) {
    for (const RecordDescriptor& d : kRecordKinds)
        if (d.kind == kind) return d;
    return kRecordKinds[0];
}

}  // namespace

// The same names head the Checker prefix and the listing lines.
const char* RecordKindName(RecordKind kind) { return DescriptorOf(kind).name; }

// These public accessors let other code walk member arrays with the version-dependent stride,
// rather than by plain pointer arithmetic.
const TAVImethodDefinition& MethodAt(const TAVImethodDefinition* methods, uint32_t index, int32_t version) {
    return At<TAVImethodDefinition>(methods, index, Member::Method, version);
}

const TAVIproperty& PropertyAt(const TAVIproperty* properties, uint32_t index, int32_t version) {
    return At<TAVIproperty>(properties, index, Member::Property, version);
}

const TAVIevent& EventAt(const TAVIevent* events, uint32_t index, int32_t version) {
    return At<TAVIevent>(events, index, Member::Event, version);
}

const TAVIconstant& ConstantAt(const TAVIconstant* constants, uint32_t index, int32_t version) {
    return At<TAVIconstant>(constants, index, Member::Constant, version);
}

Registry& Registry::Instance() {
    // One registry per process, built on first use.
    static Registry registry;
    return registry;
}

// Activations are kept, so they apply again to records registered after a clear.
void Registry::Clear() {
    registrations_.clear();
    errors_.clear();
    methods_.clear();
}

int32_t Registry::Register(RecordKind kind, const void* record) {
    const Host& host = Host::Instance();
    const std::string& plugin = host.currentPlugin();
    const RecordDescriptor& descriptor = DescriptorOf(kind);
    // A null record is reported but not kept as a registration, so it never shows in Listing.
    if (!record) {
        errors_.push_back(plugin + ": a null " + descriptor.name + " record");
        return 0;
    }
    // The name is read before any check, so a record with a null name word is labelled by its kind
    // alone.
    Checker check(plugin, std::string(descriptor.name) + " " + NameOf(descriptor, record));
    CheckRecord(check, descriptor, record, host.announcedVersion());
    // The announced version comes from the host for each call. The record pointer is kept, not
    // copied, so Listing later reads the plug-in's memory.
    Registration registration{kind, plugin, host.announcedVersion(), record, false};
    // Activations run in the order they were added, and only while no problem has been found, so
    // one failing activation stops the rest.
    for (Activation activate : activations_) {
        if (!check.problems().empty()) break;
        if (std::string problem = activate(registration); !problem.empty()) check.Fail(problem);
    }
    // Refused records are still kept, so Listing can mark them "[refused]".
    registration.accepted = check.problems().empty();
    errors_.insert(errors_.end(), check.problems().begin(), check.problems().end());
    registrations_.push_back(registration);
    if (!registration.accepted) return 0;
    // Host words are filled only after acceptance and before the methods are exposed.
    if (descriptor.fillHostWords) descriptor.fillHostWords(const_cast<void*>(record));

    // Global methods and module members become callable by programs.
    auto callable = [&](const TAVImethodDefinition& m, const char* module) {
        // Parsing cannot fail here, since an accepted record passed the same parse in
        // Checker::Method.
        methods_.push_back({std::get<Declaration>(ParseMethodDeclaration(m.declaration)), m.declaration,
                            module ? module : "", m.function, m.flags, plugin});
    };
    if (kind == RecordKind::Method) {
        callable(*static_cast<const TAVImethodDefinition*>(record), nullptr);
    } else if (kind == RecordKind::Module) {
        const auto* module = static_cast<const TAVImoduleDefinition*>(record);
        // Module methods are read with the module's own version word, the same one used in the
        // checks, and each is filed under the module's name.
        for (uint32_t i = 0; module->methods && i < module->methodCount; ++i)
            callable(At<TAVImethodDefinition>(module->methods, i, Member::Method, module->version), module->name);
    }
    return 1;
}

void Registry::AddActivation(Activation activation) {
    // An activation already present is ignored, so each one runs at most once per record.
    if (std::find(activations_.begin(), activations_.end(), activation) == activations_.end())
        activations_.push_back(activation);
}

const CallableMethod* Registry::FindMethod(std::string_view nameOrDeclaration, size_t argumentCount) const {
    // A full declaration names one member exactly; a bare name picks the
    // member whose parameters can take that many arguments.
    auto parsed = ParseMethodDeclaration(nameOrDeclaration);
    // Text that does not parse as a declaration is taken as a bare name, as it stands.
    const Declaration* wanted = std::get_if<Declaration>(&parsed);
    // Parentheses or a return type make the lookup exact; a plain identifier such as "Foo" parses
    // without either and falls through to the name and argument-count match.
    bool exact = wanted && (wanted->hasParameterList || !wanted->returnType.empty());
    std::string_view name = wanted ? std::string_view(wanted->name) : nameOrDeclaration;
    for (const CallableMethod& method : methods_) {
        if (exact) {
            if (SameSignature(method.declaration, *wanted)) return &method;
            continue;
        }
        if (!EqualsNoCase(method.declaration.name, name)) continue;
        // Only parameters without a default, extends or optional mark are required. For Foo(a As
        // Integer, b As Integer = 2), 1 is required and 2 accepted, so 1 or 2 arguments match and
        // 3 does not.
        size_t required = 0;
        for (const Parameter& p : method.declaration.parameters)
            if (!p.defaultValue && !p.extends && !p.optional) ++required;
        size_t accepted = method.declaration.parameters.size();
        // The first match in registration order wins, so an earlier plug-in's overload hides a
        // later one that takes the same count.
        if (argumentCount >= required && argumentCount <= accepted) return &method;
    }
    return nullptr;
}

std::string Registry::Listing(std::string_view plugin) const {
    std::ostringstream out;
    std::string last;
    for (const Registration& r : registrations_) {
        // An empty plug-in name lists every registration.
        if (!plugin.empty() && r.plugin != plugin) continue;
        // A heading is printed whenever the plug-in changes from the previous entry, so a plug-in
        // whose registrations are interleaved with others' gets more than one heading.
        if (r.plugin != last) {
            out << "plugin " << r.plugin << " (record version " << r.announcedVersion << ")\n";
            last = r.plugin;
        }
        const RecordDescriptor& kind = DescriptorOf(r.kind);
        const char* refused = r.accepted ? "" : "  [refused]";
        // Global methods have no descriptor header or member arrays, so they are printed here on
        // one line.
        if (r.kind == RecordKind::Method) {
            const auto* m = static_cast<const TAVImethodDefinition*>(r.record);
            out << "  method " << (m->declaration ? m->declaration : "(none)") << "  [flags " << Hex(m->flags);
            // A method has no version word, so the plug-in's announced version decides whether its
            // attribute words exist.
            ListAttributes(out, *m, r.announcedVersion);
            out << "]" << refused << "\n";
            continue;
        }
        out << "  " << kind.name;
        if (kind.nameOffset != kNone) {
            const char* name = Word<const char*>(r.record, kind.nameOffset);
            out << " " << (name ? name : "?");
        }
        if (kind.header) {
            out << "  [";
            kind.header(out, r.record);
            out << "]";
        }
        out << refused << "\n";
        // Members are listed with the record's own version word, as in the checks, so refused
        // records are walked the same way.
        if (HasVersionWord(kind)) ListMembers(out, kind, r.record, Word<int32_t>(r.record, 0));
    }
    return out.str();
}

namespace {

// The Record type only gives each service its parameter type; every kind ends in the same Register
// call.
template <RecordKind kind, class Record>
int32_t RegisterRecord(Record* record) {
    return Registry::Instance().Register(kind, record);
}

void AddRegistrationServices(ServiceTable& table) {
    // Each entry pairs a registration service with the RegisterRecord instantiation for its kind;
    // the database kinds take untyped records.
    table.insert({
        TAV_PROVIDE(TAVIRegisterClass, (RegisterRecord<RecordKind::Class, TAVIclassDefinition>)),
        TAV_PROVIDE(TAVIRegisterClassExtension, (RegisterRecord<RecordKind::ClassExtension, TAVIclassDefinition>)),
        TAV_PROVIDE(TAVIRegisterMethod, (RegisterRecord<RecordKind::Method, TAVImethodDefinition>)),
        TAV_PROVIDE(TAVIRegisterModule, (RegisterRecord<RecordKind::Module, TAVImoduleDefinition>)),
        TAV_PROVIDE(TAVIRegisterInterface, (RegisterRecord<RecordKind::Interface, TAVIinterfaceDefinition>)),
        TAV_PROVIDE(TAVIRegisterControl, (RegisterRecord<RecordKind::Control, TAVIcontrol>)),
        TAV_PROVIDE(TAVIRegisterDBEngine, (RegisterRecord<RecordKind::DBEngine, void>)),
        TAV_PROVIDE(TAVIRegisterDBCursor, (RegisterRecord<RecordKind::DBCursor, void>)),
        TAV_PROVIDE(TAVIRegisterDBTable, (RegisterRecord<RecordKind::DBTable, void>)),
    });
}

}  // namespace

// The room pairs these services with a reset that empties the registry through Clear.
const Room registryRoom{"registration", &AddRegistrationServices, [] { Registry::Instance().Clear(); }};

}  // namespace tavhost
