// Registration: the host keeps every record a plug-in hands over, checks each
// declaration in it, fills the words it owns (event identifiers, a control's
// instance data offset), and lists them as a program would see them.
//
// A record is read in the layout its version word names: version-9 records
// have shorter sub-records, and a version-9 control ends before its shared
// members.
#include <cstdio>
#include <optional>
#include <sstream>

#include "host.h"
#include "service_table.h"
#include "services.h"
#include "values.h"

namespace tavhost {

// Gives the word used for a kind in problem messages and listings; a value outside the listed
// kinds falls through to the generic "record".
const char* RecordKindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Method: return "method";
        case RecordKind::Class: return "class";
        case RecordKind::ClassExtension: return "extension";
        case RecordKind::Module: return "module";
        case RecordKind::Interface: return "interface";
        case RecordKind::Control: return "control";
        case RecordKind::DBEngine: return "database engine";
        case RecordKind::DBCursor: return "database cursor";
        case RecordKind::DBTable: return "database table";
    }
    return "record";
}

namespace {

// Sub-records of version-9 declarations are shorter, so arrays of them have
// another stride; the words they keep are the leading ones.
template <class Record>
const Record& At(const Record* array, uint32_t index, int32_t version, unsigned currentWords, unsigned v9Words) {
    // Records of version kTAVIRecordVersionOldest or lower use the shorter stride, later ones the
    // current one. The stride is a count of pointer-sized words, so with, say, 6 words on a 64-bit
    // host, index 3 starts 3 * 6 * 8 = 144 bytes past the array start. Only leading fields of a
    // Record may be read from a short sub-record.
    unsigned words = version <= kTAVIRecordVersionOldest ? v9Words : currentWords;
    const auto* base = reinterpret_cast<const unsigned char*>(array);
    return *reinterpret_cast<const Record*>(base + static_cast<size_t>(index) * words * sizeof(uintptr_t));
}

// These wrappers pair each sub-record type with its two word counts, so callers never pick a
// stride by hand.
const TAVImethodDefinition& MethodAt(const TAVImethodDefinition* a, uint32_t i, int32_t v) {
    return At(a, i, v, kTAVIMethodWords, kTAVIMethodWordsV9);
}
const TAVIproperty& PropertyAt(const TAVIproperty* a, uint32_t i, int32_t v) {
    return At(a, i, v, kTAVIPropertyWords, kTAVIPropertyWordsV9);
}
const TAVIevent& EventAt(const TAVIevent* a, uint32_t i, int32_t v) { return At(a, i, v, kTAVIEventWords, kTAVIEventWordsV9); }
const TAVIconstant& ConstantAt(const TAVIconstant* a, uint32_t i, int32_t v) {
    return At(a, i, v, kTAVIConstantWords, kTAVIConstantWordsV9);
}

std::string Hex(uint32_t value) {
    // 16 bytes hold "0x", up to eight hex digits of a 32-bit value and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Collects the problems of one record; the record is refused when there are any.
class Checker {
public:
    // Every problem is prefixed with "plugin: kind name", so messages from different plug-ins and
    // records stay apart in the host's error list.
    Checker(std::string plugin, std::string what) : where_(std::move(plugin) + ": " + std::move(what)) {}

    // Returns the parsed declaration, or nothing for a null or unparsable one. A method with
    // neither function nor setter still yields its declaration, but the recorded problem makes the
    // record refused. Every path that returns nothing has also recorded a problem.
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
        return std::get<Declaration>(std::move(parsed));
    }

    void Property(const TAVIproperty& property, uint32_t dataSize) {
        if (!property.name || !property.type) {
            Fail("a property without a name or type");
            return;
        }
        // A property is checked by parsing "name as type" with the method declaration parser, so
        // its type must be acceptable there.
        std::string declaration = std::string(property.name) + " as " + property.type;
        auto parsed = ParseMethodDeclaration(declaration);
        if (auto* error = std::get_if<DeclarationError>(&parsed)) {
            Fail("property \"" + declaration + "\": " + error->message);
            return;
        }
        // Only direct-access properties use parameter as a byte offset into instance data. Its
        // size plus offset must fit dataSize: with 8 bytes of data and a 4-byte property, offset 4
        // passes (4 + 4 = 8) and offset 6 fails (10 > 8). A negative offset always fails.
        bool direct = property.getter == TAVI_DIRECT_ACCESS || property.setter == TAVI_DIRECT_ACCESS;
        unsigned size = MakePropertySpec(property.name, property.type).size;
        if (direct && (property.parameter < 0 || static_cast<uint32_t>(property.parameter) + size > dataSize))
            Fail("property \"" + declaration + "\" reads instance data at " + std::to_string(property.parameter) +
                 ", outside its " + std::to_string(dataSize) + " bytes");
    }

    void Event(const char* declaration) {
        // Returning the void result of Fail ends the check, so a null declaration is never handed
        // to the parser.
        if (!declaration) return Fail("an event without a declaration");
        auto parsed = ParseMethodDeclaration(declaration);
        if (auto* error = std::get_if<DeclarationError>(&parsed))
            Fail("event \"" + std::string(declaration) + "\": " + error->message);
    }

    void Constant(const char* declaration) {
        if (!declaration) return Fail("a constant without a declaration");
        auto parsed = ParseConstantDeclaration(declaration);
        if (auto* error = std::get_if<DeclarationError>(&parsed))
            Fail("constant \"" + std::string(declaration) + "\": " + error->message);
    }

    // Problems only accumulate; nothing clears them, so one Checker serves exactly one record.
    void Fail(const std::string& problem) { problems_.push_back(where_ + ": " + problem); }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::string where_;
    std::vector<std::string> problems_;
};


void CheckMethods(Checker& check, const TAVImethodDefinition* methods, uint32_t count, int32_t version) {
    // A null array is skipped whatever its count, so a count alone never leads to a read. Each
    // element is fetched with the stride of the record's version.
    for (uint32_t i = 0; methods && i < count; ++i) {
        const TAVImethodDefinition& m = MethodAt(methods, i, version);
        check.Method(m.declaration, m.function || m.setter);
    }
}

void CheckProperties(Checker& check, const TAVIproperty* properties, uint32_t count, int32_t version, uint32_t dataSize) {
    for (uint32_t i = 0; properties && i < count; ++i) check.Property(PropertyAt(properties, i, version), dataSize);
}

// Events and constants are only parsed. Shared properties are measured against the class's
// instance data size, just like instance properties.
void CheckClass(Checker& check, const TAVIclassDefinition& c) {
    if (!c.name) check.Fail("a class without a name");
    CheckProperties(check, c.properties, c.propertyCount, c.version, c.dataSize);
    CheckMethods(check, c.methods, c.methodCount, c.version);
    for (uint32_t i = 0; c.events && i < c.eventCount; ++i) check.Event(EventAt(c.events, i, c.version).declaration);
    for (uint32_t i = 0; c.constants && i < c.constantCount; ++i)
        check.Constant(ConstantAt(c.constants, i, c.version).declaration);
    CheckProperties(check, c.sharedProperties, c.sharedPropertyCount, c.version, c.dataSize);
    CheckMethods(check, c.sharedMethods, c.sharedMethodCount, c.version);
}

// Module properties get a data size of zero. A direct-access one therefore fails unless its offset
// and size are both zero.
void CheckModule(Checker& check, const TAVImoduleDefinition& m) {
    if (!m.name) check.Fail("a module without a name");
    CheckMethods(check, m.methods, m.methodCount, m.version);
    for (uint32_t i = 0; m.constants && i < m.constantCount; ++i)
        check.Constant(ConstantAt(m.constants, i, m.version).declaration);
    CheckProperties(check, m.properties, m.propertyCount, m.version, 0);
}

// Shared members of a control lie beyond the version-9 record and are read
// only from later layouts.
bool HasControlSharedMembers(const TAVIcontrol& c) { return c.version > kTAVIRecordVersionOldest; }

// Version-9 controls end before their shared members, so those fields are read only when
// HasControlSharedMembers allows it. Shared properties there are measured against zero bytes of
// data.
void CheckControl(Checker& check, const TAVIcontrol& c) {
    if (!c.name) check.Fail("a control without a name");
    CheckProperties(check, c.properties, c.propertyCount, c.version, c.dataSize);
    CheckMethods(check, c.methods, c.methodCount, c.version);
    for (uint32_t i = 0; c.events && i < c.eventCount; ++i) check.Event(EventAt(c.events, i, c.version).declaration);
    if (HasControlSharedMembers(c)) {
        CheckProperties(check, c.sharedProperties, c.sharedPropertyCount, c.version, 0);
        CheckMethods(check, c.sharedMethods, c.sharedMethodCount, c.version);
    }
}

// Only the name and the presence of the member array are checked; the members themselves are not
// parsed.
void CheckInterface(Checker& check, const TAVIinterfaceDefinition& i) {
    if (!i.name) check.Fail("an interface without a name");
    if (!i.records && i.recordCount != 0) check.Fail("an interface whose members are missing");
}

// The record version word of records that carry one.
std::optional<int32_t> RecordVersion(RecordKind kind, const void* record) {
    // Methods and the database kinds carry no version word, so CheckVersion skips them and they
    // are read in one fixed layout.
    switch (kind) {
        case RecordKind::Class:
        case RecordKind::ClassExtension: return static_cast<const TAVIclassDefinition*>(record)->version;
        case RecordKind::Module: return static_cast<const TAVImoduleDefinition*>(record)->version;
        case RecordKind::Interface: return static_cast<const TAVIinterfaceDefinition*>(record)->version;
        case RecordKind::Control: return static_cast<const TAVIcontrol*>(record)->version;
        default: return std::nullopt;
    }
}

// The layout of a record follows from its version word, so a record the
// plug-in did not stamp, or stamped with another version than it announced,
// would be misread.
void CheckVersion(Checker& check, RecordKind kind, const void* record, int32_t announced) {
    // An announced version of 0 means none was announced (BeginPlugin resets it to 0), and then
    // any known version passes. For example, with 10 announced, a record stamped 9 is refused. A
    // record stamped outside the known range is refused whatever was announced.
    std::optional<int32_t> version = RecordVersion(kind, record);
    if (!version) return;
    if (*version < kTAVIRecordVersionOldest || *version > kTAVIRecordVersionCurrent)
        check.Fail("record version " + std::to_string(*version) + " is unknown");
    else if (announced != 0 && *version != announced)
        check.Fail("record version " + std::to_string(*version) + " differs from the announced " +
                   std::to_string(announced));
}

// Words of an accepted record that the host owns: the identifier of each
// event, and where a control's instance data starts in an instance.
uintptr_t NextEventIdentifier() {
    // Never reused, not even across host resets, so a stale identifier
    // cannot name another plug-in's event.
    static uintptr_t next = 0x1000;
    // The first call yields 0x1000 and each later call one more. The counter is a function-local
    // static shared by every plug-in.
    return next++;
}

// EventAt hands back a const reference. The registration services receive non-const records, so
// writing the host's identifier through const_cast lands in the plug-in's own writable array.
void IdentifyEvents(TAVIevent* events, uint32_t count, int32_t version) {
    for (uint32_t i = 0; events && i < count; ++i)
        const_cast<TAVIevent&>(EventAt(events, i, version)).hostIdentifier = NextEventIdentifier();
}

// A control instance is the two object header words followed by its data.
constexpr uint32_t kControlInstanceDataOffset = sizeof(TAVIobjectStruct);

// Runs only for accepted records. Class and extension events get identifiers; controls also get
// the instance data offset. Modules, methods, interfaces and database records get nothing written.
void FillHostWords(RecordKind kind, const void* record) {
    switch (kind) {
        case RecordKind::Class:
        case RecordKind::ClassExtension: {
            auto* c = static_cast<TAVIclassDefinition*>(const_cast<void*>(record));
            IdentifyEvents(c->events, c->eventCount, c->version);
            break;
        }
        case RecordKind::Control: {
            auto* c = static_cast<TAVIcontrol*>(const_cast<void*>(record));
            IdentifyEvents(c->events, c->eventCount, c->version);
            c->instanceDataOffset = kControlInstanceDataOffset;
            break;
        }
        default: break;
    }
}

// A method record is named by its whole declaration. A null name, or a kind without one, gives an
// empty string, so the Checker prefix can always be built.
std::string RecordName(RecordKind kind, const void* record) {
    const char* name = nullptr;
    switch (kind) {
        case RecordKind::Method: name = static_cast<const TAVImethodDefinition*>(record)->declaration; break;
        case RecordKind::Class:
        case RecordKind::ClassExtension: name = static_cast<const TAVIclassDefinition*>(record)->name; break;
        case RecordKind::Module: name = static_cast<const TAVImoduleDefinition*>(record)->name; break;
        case RecordKind::Interface: name = static_cast<const TAVIinterfaceDefinition*>(record)->name; break;
        case RecordKind::Control: name = static_cast<const TAVIcontrol*>(record)->name; break;
        default: break;
    }
    return name ? name : "";
}

void ListMethods(std::ostream& out, const char* indent, const char* label, const TAVImethodDefinition* methods,
                 uint32_t count, int32_t version) {
    // Prints flags in hex and notes a missing function or a present setter, so refused methods can
    // be told apart in a listing.
    for (uint32_t i = 0; methods && i < count; ++i) {
        const TAVImethodDefinition& m = MethodAt(methods, i, version);
        out << indent << label << " " << (m.declaration ? m.declaration : "(none)") << "  [flags " << Hex(m.flags)
            << (m.function ? "" : ", no function") << (m.setter ? ", setter" : "") << "]\n";
    }
}

void ListProperties(std::ostream& out, const char* label, const TAVIproperty* properties, uint32_t count,
                    int32_t version) {
    for (uint32_t i = 0; properties && i < count; ++i) {
        const TAVIproperty& p = PropertyAt(properties, i, version);
        out << "    " << label << " " << (p.name ? p.name : "?") << " as " << (p.type ? p.type : "?") << "  [flags "
            << Hex(p.flags);
        // The offset is shown only when either accessor is direct access, matching the case
        // Checker::Property bounds. A null setter is shown as read-only.
        if (p.getter == TAVI_DIRECT_ACCESS || p.setter == TAVI_DIRECT_ACCESS)
            out << ", instance data +" << p.parameter;
        out << (p.getter ? "" : ", no getter") << (p.setter ? "" : ", read-only") << "]\n";
    }
}

}  // namespace

int32_t Host::Register(RecordKind kind, const void* record) {
    // A null record is reported but never added to registrations_, so it does not show in Listing.
    if (!record) {
        registrationErrors_.push_back(currentPlugin_ + ": a null " + RecordKindName(kind) + " record");
        return 0;
    }
    Checker check(currentPlugin_, std::string(RecordKindName(kind)) + " " + RecordName(kind, record));
    // Set only for method records. Once the record is accepted it always holds a value, because
    // every path in Checker::Method that leaves it empty also records a problem.
    std::optional<Declaration> method;
    switch (kind) {
        case RecordKind::Method: {
            const auto* m = static_cast<const TAVImethodDefinition*>(record);
            method = check.Method(m->declaration, m->function || m->setter);
            break;
        }
        case RecordKind::Class:
        case RecordKind::ClassExtension: CheckClass(check, *static_cast<const TAVIclassDefinition*>(record)); break;
        case RecordKind::Module: CheckModule(check, *static_cast<const TAVImoduleDefinition*>(record)); break;
        case RecordKind::Control: CheckControl(check, *static_cast<const TAVIcontrol*>(record)); break;
        case RecordKind::Interface: CheckInterface(check, *static_cast<const TAVIinterfaceDefinition*>(record)); break;
        default: break;
    }
    // The version check runs after the content checks. Content is walked with the record's own
    // version, so problems of both kinds can be reported for one record.
    CheckVersion(check, kind, record, announcedVersion_);
    bool accepted = check.problems().empty();
    // All problems are kept host-wide. The registration is recorded even when refused, so Listing
    // can mark it [refused]. A refused record returns 0 and gets no host words.
    registrationErrors_.insert(registrationErrors_.end(), check.problems().begin(), check.problems().end());
    registrations_.push_back({kind, currentPlugin_, announcedVersion_, record, accepted});
    if (!accepted) return 0;
    FillHostWords(kind, record);

    // Global methods and module members become callable by programs.
    if (kind == RecordKind::Method) {
        const auto* m = static_cast<const TAVImethodDefinition*>(record);
        // Global methods carry an empty module name where module members carry their module's
        // name.
        methods_.push_back({*method, m->declaration, "", m->function, m->flags, currentPlugin_});
    } else if (kind == RecordKind::Module) {
        const auto* module = static_cast<const TAVImoduleDefinition*>(record);
        for (uint32_t i = 0; module->methods && i < module->methodCount; ++i) {
            const TAVImethodDefinition& m = MethodAt(module->methods, i, module->version);
            // Parsing again cannot give an error here: CheckModule already refused any module
            // whose method declaration was null or failed to parse.
            auto parsed = ParseMethodDeclaration(m.declaration);
            methods_.push_back({std::get<Declaration>(parsed), m.declaration, module->name, m.function, m.flags,
                                currentPlugin_});
        }
    }
    return 1;
}

const CallableMethod* Host::FindMethod(std::string_view nameOrDeclaration, size_t argumentCount) const {
    // A full declaration names one member exactly; a bare name picks the
    // member whose parameters can take that many arguments.
    auto parsed = ParseMethodDeclaration(nameOrDeclaration);
    // If the text does not parse, it is used whole as a bare name.
    const Declaration* wanted = std::get_if<Declaration>(&parsed);
    // A parameter list or a return type makes the lookup exact, so "Foo(x As Integer)" must match
    // a full signature while "Foo" matches by name and argument count.
    bool exact = wanted && (wanted->hasParameterList || !wanted->returnType.empty());
    std::string name = Lower(wanted ? wanted->name : std::string(nameOrDeclaration));
    // Registration order decides: the first method that fits is returned, even if a later one fits
    // as well.
    for (const CallableMethod& method : methods_) {
        if (exact) {
            if (SameSignature(method.declaration, *wanted)) return &method;
            continue;
        }
        if (Lower(method.declaration.name) != name) continue;
        // Parameters with a default, marked optional, or flagged extends may be left out. For
        // Foo(a, b = 2), required is 1 and accepted is 2, so 1 or 2 arguments match and 0 or 3 do
        // not.
        size_t required = 0;
        for (const Parameter& p : method.declaration.parameters)
            if (!p.defaultValue && !p.extends && !p.optional) ++required;
        size_t accepted = method.declaration.parameters.size();
        if (argumentCount >= required && argumentCount <= accepted) return &method;
    }
    return nullptr;
}

void Host::BeginPlugin(std::string name) {
    currentPlugin_ = std::move(name);
    // Resetting to 0 keeps one plug-in's announcement from applying to the next plug-in's records.
    announcedVersion_ = 0;
}

// Only the name is cleared; the announced version stays until the next BeginPlugin.
void Host::EndPlugin() { currentPlugin_.clear(); }

void Host::AnnounceVersion(int32_t recordVersion) { announcedVersion_ = recordVersion; }

// An empty filter lists every plug-in. A header is printed whenever the plug-in differs from the
// previous registration, so interleaved registrations repeat headers. Each header shows the
// version announced when that record arrived.
std::string Host::Listing(std::string_view plugin) const {
    std::ostringstream out;
    std::string last;
    for (const Registration& r : registrations_) {
        if (!plugin.empty() && r.plugin != plugin) continue;
        if (r.plugin != last) {
            out << "plugin " << r.plugin << " (record version " << r.announcedVersion << ")\n";
            last = r.plugin;
        }
        const char* refused = r.accepted ? "" : "  [refused]";
        switch (r.kind) {
            case RecordKind::Method: {
                const auto* m = static_cast<const TAVImethodDefinition*>(r.record);
                out << "  method " << (m->declaration ? m->declaration : "(none)") << "  [flags " << Hex(m->flags) << "]"
                    << refused << "\n";
                break;
            }
            case RecordKind::Class:
            case RecordKind::ClassExtension: {
                const auto* c = static_cast<const TAVIclassDefinition*>(r.record);
                out << "  " << RecordKindName(r.kind) << " " << (c->name ? c->name : "?") << "  [version " << c->version
                    << ", data " << c->dataSize << " bytes, flags " << Hex(c->flags) << "]" << refused << "\n";
                ListProperties(out, "property", c->properties, c->propertyCount, c->version);
                ListMethods(out, "    ", "method", c->methods, c->methodCount, c->version);
                for (uint32_t i = 0; c->events && i < c->eventCount; ++i)
                    out << "    event " << EventAt(c->events, i, c->version).declaration << "\n";
                for (uint32_t i = 0; c->constants && i < c->constantCount; ++i)
                    out << "    constant " << ConstantAt(c->constants, i, c->version).declaration << "\n";
                ListProperties(out, "shared property", c->sharedProperties, c->sharedPropertyCount, c->version);
                ListMethods(out, "    ", "shared method", c->sharedMethods, c->sharedMethodCount, c->version);
                break;
            }
            case RecordKind::Module: {
                const auto* m = static_cast<const TAVImoduleDefinition*>(r.record);
                out << "  module " << (m->name ? m->name : "?") << "  [version " << m->version;
                // These counts are printed only when the array pointer is non-null and the count
                // is nonzero.
                if (m->methodForms && m->methodFormCount) out << ", " << m->methodFormCount << " method forms";
                if (m->sevenWordRecords && m->sevenWordRecordCount)
                    out << ", " << m->sevenWordRecordCount << " further records";
                out << "]" << refused << "\n";
                ListMethods(out, "    ", "method", m->methods, m->methodCount, m->version);
                for (uint32_t i = 0; m->constants && i < m->constantCount; ++i)
                    out << "    constant " << ConstantAt(m->constants, i, m->version).declaration << "\n";
                ListProperties(out, "property", m->properties, m->propertyCount, m->version);
                break;
            }
            case RecordKind::Control: {
                const auto* c = static_cast<const TAVIcontrol*>(r.record);
                out << "  control " << (c->name ? c->name : "?") << "  [version " << c->version << ", data "
                    << c->dataSize << " bytes, flags " << Hex(c->flags) << ", " << c->defaultWidth << "x"
                    << c->defaultHeight << (c->behaviour ? "" : ", no behaviour") << "]" << refused << "\n";
                ListProperties(out, "property", c->properties, c->propertyCount, c->version);
                ListMethods(out, "    ", "method", c->methods, c->methodCount, c->version);
                for (uint32_t i = 0; c->events && i < c->eventCount; ++i)
                    out << "    event " << EventAt(c->events, i, c->version).declaration << "\n";
                // Same rule as CheckControl: a version-9 control's shared member fields lie past
                // its record and are not read.
                if (HasControlSharedMembers(*c)) {
                    ListProperties(out, "shared property", c->sharedProperties, c->sharedPropertyCount, c->version);
                    ListMethods(out, "    ", "shared method", c->sharedMethods, c->sharedMethodCount, c->version);
                }
                break;
            }
            case RecordKind::Interface: {
                const auto* i = static_cast<const TAVIinterfaceDefinition*>(r.record);
                out << "  interface " << (i->name ? i->name : "?") << "  [version " << i->version << ", "
                    << i->recordCount << " members]" << refused << "\n";
                break;
            }
            // Database records are listed by kind only, since their layout is not read here.
            default: out << "  " << RecordKindName(r.kind) << refused << "\n"; break;
        }
    }
    return out.str();
}

namespace services {

// A host configuration without a version reports 0.0.
double GetTWVersion() { return Host::Instance().config().version.value_or(0.0); }
// Applies to every record the current plug-in registers until the next BeginPlugin.
void RegisterPluginVersion(int32_t recordVersion) { Host::Instance().AnnounceVersion(recordVersion); }
int32_t RegisterClass(TAVIclassDefinition* record) { return Host::Instance().Register(RecordKind::Class, record); }
int32_t RegisterClassExtension(TAVIclassDefinition* record) {
    return Host::Instance().Register(RecordKind::ClassExtension, record);
}
int32_t RegisterMethod(TAVImethodDefinition* record) { return Host::Instance().Register(RecordKind::Method, record); }
int32_t RegisterModule(TAVImoduleDefinition* record) { return Host::Instance().Register(RecordKind::Module, record); }
int32_t RegisterInterface(TAVIinterfaceDefinition* record) {
    return Host::Instance().Register(RecordKind::Interface, record);
}
int32_t RegisterControl(TAVIcontrol* record) { return Host::Instance().Register(RecordKind::Control, record); }
// Database records pass no checks and carry no version, so any non-null one is accepted and
// returns 1.
int32_t RegisterDBEngine(void* record) { return Host::Instance().Register(RecordKind::DBEngine, record); }
int32_t RegisterDBCursor(void* record) { return Host::Instance().Register(RecordKind::DBCursor, record); }
int32_t RegisterDBTable(void* record) { return Host::Instance().Register(RecordKind::DBTable, record); }

}  // namespace services

// Each entry pairs a service name with one of the functions above, through which plug-ins reach
// Host::Register.
void AddRegistrationServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_SERVICE(TAVI_VERSION_SERVICE, TAVIGetTWVersion, GetTWVersion),
        TAV_SERVICE(TAVI_REGISTER_VERSION_SERVICE, RegisterPluginVersion, RegisterPluginVersion),
        TAV_SERVICE("PluginRegisterClass", TAVIRegisterClass, RegisterClass),
        TAV_SERVICE("PluginRegisterClassExtension", TAVIRegisterClassExtension, RegisterClassExtension),
        TAV_SERVICE("PluginRegisterMethod", TAVIRegisterMethod, RegisterMethod),
        TAV_SERVICE("PluginRegisterModule", TAVIRegisterModule, RegisterModule),
        TAV_SERVICE("PluginRegisterInterface", TAVIRegisterInterface, RegisterInterface),
        TAV_SERVICE("PluginRegisterControl", TAVIRegisterControl, RegisterControl),
        TAV_SERVICE("PluginRegisterDBEngine", TAVIRegisterDBEngine, RegisterDBEngine),
        TAV_SERVICE("PluginRegisterDBCursor", TAVIRegisterDBCursor, RegisterDBCursor),
        TAV_SERVICE("PluginRegisterDBTable", TAVIRegisterDBTable, RegisterDBTable),
    });
}

}  // namespace tavhost
