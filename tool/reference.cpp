// tavtool reference: the plug-ins registered in hosts of several versions,
// read back from the host's registry, and written as one HTML page per
// library and an index. What a member does comes from beside its declaration
// in the plug-in's table (descriptions.h); what the host registered is the
// only source of which members there are.
#include "reference.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/host.h"
#include "descriptions.h"
#include "gallery.h"
#include "language/declaration.h"
#include "language/names.h"
#include "registry/registry.h"

namespace tavtool {
namespace {

using tavhost::RecordKind;

// The libraries DefaultPlugins looks for beside the tool, each as NAME.so in the plugins folder;
// their order is the order of the paths handed to LoadPlugins.
const char* const kLibraries[] = {"qvrpicture", "qvrscreenshot", "qvrtext", "qvrutil",
                                  "qvrprocess", "libTWFacetKit", "libTWNetCodecs"};

// What the plug-ins register changes at these host versions: the RotateQVR
// default below 2011.04, modules in place of class extensions and global
// methods from 2013.0 up to 3000.0, Text and Auto from 2014.03. Each period
// is registered once, at a version inside it.
struct HostPeriod {
    // Shown in the version notes as "Hosts <label>:" for each period where a member is registered
    // otherwise.
    const char* label;
    // The version put into the host configuration when this period's plug-ins are registered.
    double sample;
};
// Reference registers one snapshot per entry, in this order, so an index into the periods vector
// is also an index into this array; VersionNotes and LibraryPage look labels up that way. Each
// sample is its range's lower bound, except the first, 2011.03, which lies just below 2011.04.
const HostPeriod kHostPeriods[] = {
    {"below 2011.04", 2011.03},
    {"2011.04 up to 2013.0", 2011.04},
    {"2013.0 up to 2014.03", 2013.0},
    {"2014.03 up to 3000.0", 2014.03},
    {"3000.0 and later", 3000.0},
};

// ---------------------------------------------------------------------------
// What one host registered, copied out of the records.

struct Member {
    // Compared by substring: Access treats any kind containing "method", "shared method" too, as a
    // method.
    std::string kind;         // as the host lists it: "property", "shared method", "event"
    // The text FormOf puts in a form and the page shows in bold.
    std::string declaration;  // as registered; a property as "Name as Type"
    // Together with the library, this is the key Descriptions::Find is given; for a property the
    // key is its name, otherwise the whole declaration. A member of a module made from an
    // extension carries the extended class as scope and its unsynthesized declaration as key, so
    // it finds the extension member's description.
    std::string scope, key;   // where its description is kept: (scope, table declaration)
    // A property's access comes from its type and getter/setter; a constant's page shows its
    // parsed value instead of a parameter table.
    bool isProperty = false, isConstant = false;
    std::string type, group;                 // properties
    // For a method, readable means it has a function and writable that it has a setter; events and
    // constants keep the defaults.
    bool readable = true, writable = false;  // properties; methods with a setter are assignable
    // The position of a label is the value it stands for; Access prints them numbered from 0.
    std::vector<std::string> labels;         // what the inspector offers for 0, 1, 2...
    // Attribute names, each with " = value" when the value is non-empty, joined by ", ".
    std::string attributes;
};

// One registration of the host, or for global methods a run of consecutive ones merged by
// Register.
struct Entity {
    RecordKind kind;
    std::string name;     // empty for the global methods
    // Printed as a note under the entity's heading when non-empty.
    std::string details;  // record words worth a reader's notice
    // Set when the host did not accept the record; FormOf adds " (refused)", so a refusal shows as
    // a different form in the version notes.
    bool refused = false;
    // Non-empty only for a module; it also makes EntityScope take the scope of the module's first
    // member.
    std::string synthesizedFrom;  // a module made from an extension or global methods
    std::vector<Member> members;
};

using Snapshot = std::map<std::string, std::vector<Entity>>;  // by library

// For example 255 gives "0xFF" and 0 gives "0x0".
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The declaration a synthesized module member was made from: the "extends"
// parameter and the "assigns" form taken back out.
std::string Unsynthesized(const std::string& declaration, std::string* className) {
    const std::string extends = "(extends ref as ";
    size_t at = declaration.find(extends);
    if (at == std::string::npos) return declaration;
    // The class name ends at the next comma, when more parameters follow, or at the closing
    // parenthesis.
    size_t nameEnd = declaration.find_first_of(",)", at + extends.size());
    if (nameEnd == std::string::npos) return declaration;
    *className = declaration.substr(at + extends.size(), nameEnd - at - extends.size());
    std::string text = declaration;
    std::string result;
    const std::string assigns = ", assigns value";
    size_t assign = text.find(assigns);
    if (assign != std::string::npos) {
        // The last ")" closes the parameter list; the text between the assigns name and it, " as
        // Integer" in the example, becomes the type appended to the rebuilt declaration.
        size_t close = text.rfind(')');
        result = text.substr(assign + assigns.size(), close == std::string::npos || close < assign
                                                          ? std::string::npos
                                                          : close - assign - assigns.size());
        // The assigns parameter is cut off and the list closed again, so the second search sees
        // only the extends parameter and those before the cut.
        text = text.substr(0, assign) + ")";
    }
    // Positions are taken again on the shortened text.
    at = text.find(extends);
    nameEnd = text.find_first_of(",)", at + extends.size());
    // With another parameter following, the "(" is kept and "extends ref as Bar, " plus any spaces
    // after the comma is removed; with none, the whole "(extends ref as Bar)" goes, leaving the
    // name bare.
    if (text[nameEnd] == ',') {
        size_t next = nameEnd + 1;
        while (next < text.size() && text[next] == ' ') ++next;
        text = text.substr(0, at + 1) + text.substr(next);
    } else {
        text = text.substr(0, at) + text.substr(nameEnd + 1);
    }
    return text + result;
}

// The key is the whole declaration, so two forms of one method with different declarations are two
// origins.
Member MethodMember(const char* kind, const TAVImethodDefinition& m, int32_t version, const std::string& scope) {
    Member member;
    member.kind = kind;
    member.declaration = m.declaration ? m.declaration : "";
    member.scope = scope;
    member.key = member.declaration;
    member.writable = m.setter != nullptr;
    member.readable = m.function != nullptr;
    // Attributes are read only from records newer than the oldest record version.
    if (version > kTAVIRecordVersionOldest && m.attributes) {
        const auto* attribute = static_cast<const TAVIattribute*>(m.attributes);
        for (uint32_t i = 0; i < m.attributeCount; ++i) {
            if (!member.attributes.empty()) member.attributes += ", ";
            // A missing name prints as "?", and an empty value leaves only the name: {"Hidden",
            // ""} gives "Hidden".
            member.attributes += attribute[i].name ? attribute[i].name : "?";
            if (attribute[i].value && *attribute[i].value) member.attributes += std::string(" = ") + attribute[i].value;
        }
    }
    return member;
}

// The declaration is built as "Name as Type", but the key is the name alone, so a property keeps
// its description when its type changes between hosts.
Member PropertyMember(const char* kind, const TAVIproperty& p, const std::string& scope) {
    Member member;
    member.kind = kind;
    member.isProperty = true;
    member.type = p.type ? p.type : "";
    member.declaration = std::string(p.name ? p.name : "") + " as " + member.type;
    member.scope = scope;
    member.key = p.name ? p.name : "";
    member.group = p.group ? p.group : "";
    member.readable = p.getter != nullptr;
    member.writable = p.setter != nullptr;
    // A null entry shows as "?" so that later labels keep their numbers.
    for (uint32_t l = 0; p.inspection.labels && l < p.inspection.labelCount; ++l)
        member.labels.push_back(p.inspection.labels[l] ? p.inspection.labels[l] : "?");
    return member;
}

// Used for events and constants: they have no getter or setter, so readable stays true and
// writable false, and Access prints nothing for them.
Member TextMember(const char* kind, const char* declaration, const std::string& scope, bool constant) {
    Member member;
    member.kind = kind;
    member.declaration = declaration ? declaration : "";
    member.scope = scope;
    member.key = member.declaration;
    member.isConstant = constant;
    return member;
}

// Properties, then methods, then events: the order the members appear in on the page. Each element
// is reached through tavhost's accessors, which are given the record version.
template <class Record>
void AddClassMembers(Entity& entity, const Record& c, int32_t version, const std::string& scope) {
    for (uint32_t i = 0; c.properties && i < c.propertyCount; ++i)
        entity.members.push_back(PropertyMember("property", tavhost::PropertyAt(c.properties, i, version), scope));
    for (uint32_t i = 0; c.methods && i < c.methodCount; ++i)
        entity.members.push_back(MethodMember("method", tavhost::MethodAt(c.methods, i, version), version, scope));
    for (uint32_t i = 0; c.events && i < c.eventCount; ++i)
        entity.members.push_back(TextMember("event", tavhost::EventAt(c.events, i, version).declaration, scope, false));
}

// Appended after the instance members and, for a class, after its constants.
template <class Record>
void AddSharedMembers(Entity& entity, const Record& c, int32_t version, const std::string& scope) {
    for (uint32_t i = 0; c.sharedProperties && i < c.sharedPropertyCount; ++i)
        entity.members.push_back(
            PropertyMember("shared property", tavhost::PropertyAt(c.sharedProperties, i, version), scope));
    for (uint32_t i = 0; c.sharedMethods && i < c.sharedMethodCount; ++i)
        entity.members.push_back(
            MethodMember("shared method", tavhost::MethodAt(c.sharedMethods, i, version), version, scope));
}

// refused is the negation of the host's acceptance; the name and details are filled in per kind
// below.
Entity EntityOf(const tavhost::Registration& r) {
    Entity entity{r.kind, "", "", !r.accepted, "", {}};
    switch (r.kind) {
        // A lone global method: no name and an empty scope, which is the scope its description is
        // kept under.
        case RecordKind::Method: {
            const auto& m = *static_cast<const TAVImethodDefinition*>(r.record);
            entity.members.push_back(MethodMember("method", m, r.announcedVersion, ""));
            break;
        }
        case RecordKind::Class:
        case RecordKind::ClassExtension: {
            const auto& c = *static_cast<const TAVIclassDefinition*>(r.record);
            entity.name = c.name ? c.name : "";
            entity.details = "record version " + std::to_string(c.version) + ", instance data " +
                             std::to_string(c.dataSize) + " bytes, flags " + Hex(c.flags);
            // A class record is read with its own version field, not the version the plug-in
            // announced.
            AddClassMembers(entity, c, c.version, entity.name);
            for (uint32_t i = 0; c.constants && i < c.constantCount; ++i)
                entity.members.push_back(TextMember(
                    "constant", tavhost::ConstantAt(c.constants, i, c.version).declaration, entity.name, true));
            AddSharedMembers(entity, c, c.version, entity.name);
            break;
        }
        case RecordKind::Module: {
            const auto& m = *static_cast<const TAVImoduleDefinition*>(r.record);
            entity.name = m.name ? m.name : "";
            entity.details = "record version " + std::to_string(m.version);
            // A module whose name ends in "GlobalsQVR" and is longer than that suffix holds the
            // global methods made into a module.
            const bool globals =
                entity.name.size() > 10 && entity.name.compare(entity.name.size() - 10, 10, "GlobalsQVR") == 0;
            for (uint32_t i = 0; m.methods && i < m.methodCount; ++i) {
                Member member =
                    MethodMember("method", tavhost::MethodAt(m.methods, i, m.version), m.version, entity.name);
                std::string extended;
                std::string original = Unsynthesized(member.declaration, &extended);
                // An extension parameter wins over the module name. synthesizedFrom is rewritten
                // for each member, so the last synthesized member's source is the one shown.
                if (!extended.empty()) {
                    member.scope = extended;
                    member.key = original;
                    entity.synthesizedFrom = "the extension of " + extended;
                } else if (globals) {
                    // The empty scope is that of the global methods, so the member finds the same
                    // description as the global method it was made from.
                    member.scope = "";
                    entity.synthesizedFrom = "the global methods";
                }
                entity.members.push_back(member);
            }
            for (uint32_t i = 0; m.constants && i < m.constantCount; ++i)
                entity.members.push_back(TextMember(
                    "constant", tavhost::ConstantAt(m.constants, i, m.version).declaration, entity.name, true));
            for (uint32_t i = 0; m.properties && i < m.propertyCount; ++i)
                entity.members.push_back(
                    PropertyMember("property", tavhost::PropertyAt(m.properties, i, m.version), entity.name));
            break;
        }
        case RecordKind::Control: {
            const auto& c = *static_cast<const TAVIcontrol*>(r.record);
            entity.name = c.name ? c.name : "";
            entity.details = "record version " + std::to_string(c.version) + ", default size " +
                             std::to_string(c.defaultWidth) + " x " + std::to_string(c.defaultHeight) +
                             ", instance data " + std::to_string(c.dataSize) + " bytes, flags " + Hex(c.flags);
            AddClassMembers(entity, c, c.version, entity.name);
            // Shared members of a control lie beyond the version-9 record.
            if (c.version > kTAVIRecordVersionOldest) AddSharedMembers(entity, c, c.version, entity.name);
            break;
        }
        // Only an interface gets a name here; other kinds keep an empty name and no members.
        default: {
            const auto* named = static_cast<const TAVIinterfaceDefinition*>(r.record);
            if (r.kind == RecordKind::Interface && named->name) entity.name = named->name;
            break;
        }
    }
    return entity;
}

// Starts a fresh host of `config`, loads the plug-ins in it and copies out
// what each registered; registration problems are kept in `errors`.
Snapshot Register(const Options& options, const tavhost::HostConfig& config, const std::vector<std::string>& plugins,
                  std::vector<std::string>* errors) {
    tavhost::Host::Instance().Reset(config);
    // The options are copied so that LoadPlugins sees this period's configuration, not the chosen
    // host's.
    Options loading = options;
    loading.config = config;
    if (!LoadPlugins(loading, plugins)) Fail("the plug-ins could not all be loaded");
    Snapshot snapshot;
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        // Entities are grouped by the plug-in that registered them, in registration order.
        std::vector<Entity>& entities = snapshot[r.plugin];
        Entity entity = EntityOf(r);
        // Global methods registered one by one read as one group.
        if (r.kind == RecordKind::Method && !entities.empty() && entities.back().kind == RecordKind::Method) {
            entities.back().members.push_back(entity.members.front());
            entities.back().refused = entities.back().refused || entity.refused;
            continue;
        }
        entities.push_back(std::move(entity));
    }
    // Errors are copied out only when asked for; Reference asks only for the chosen host.
    if (errors) *errors = tavhost::Registry::Instance().registrationErrors();
    return snapshot;
}

// ---------------------------------------------------------------------------
// Descriptions.

class Descriptions {
public:
    // Indexed by (library, scope, declaration); if two entries share a key, the later one wins.
    Descriptions() {
        for (size_t i = 0; i < kDescriptionCount; ++i) {
            const Description& d = kDescriptions[i];
            byKey_[{d.library, d.scope, d.declaration}] = &d;
        }
    }
    // Answers null when nothing is kept; a library's own description is under scope "" and key "",
    // an entity's under its scope and key "".
    const Description* Find(const std::string& library, const std::string& scope, const std::string& key) const {
        auto found = byKey_.find({library, scope, key});
        return found == byKey_.end() ? nullptr : found->second;
    }

private:
    std::map<std::tuple<std::string, std::string, std::string>, const Description*> byKey_;
};

// ---------------------------------------------------------------------------
// Versions: where each member is registered, and in what form, in each period.

using Origin = std::tuple<std::string, std::string>;  // (scope, table declaration)

// The text compared across periods, e.g. "method of module FooQVR: Rotate(x as Integer)"; a change
// of kind, of the holding entity or of acceptance therefore reads as a different form.
std::string FormOf(const Entity& entity, const Member& member) {
    std::string where;
    switch (entity.kind) {
        case RecordKind::Method:
            where = "global method";
            break;
        case RecordKind::Module:
            where = member.kind + " of module " + entity.name;
            break;
        case RecordKind::ClassExtension:
            where = member.kind + " of the extension of " + entity.name;
            break;
        case RecordKind::Control:
            where = member.kind + " of control " + entity.name;
            break;
        default:
            where = member.kind + " of class " + entity.name;
            break;
    }
    return where + ": " + member.declaration + (entity.refused ? " (refused)" : "");
}

using Forms = std::map<Origin, std::set<std::string>>;

// A set per origin, because several entities can register the same (scope, key), as an extension
// and the module made from it do.
Forms FormsOf(const std::vector<Entity>& entities) {
    Forms forms;
    for (const Entity& entity : entities)
        for (const Member& member : entity.members) forms[{member.scope, member.key}].insert(FormOf(entity, member));
    return forms;
}

// ---------------------------------------------------------------------------
// HTML.

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// ".missing" colours the empty description paragraphs, and gallery images are scaled without
// smoothing so their pixels stay sharp.
const char kStyle[] =
    "body{font-family:sans-serif;margin:2em auto;max-width:60em;padding:0 1em;color:#222;line-height:1.4}"
    "code{font-family:monospace;background:#f3f3f3;padding:0 .2em}"
    "h2{border-bottom:1px solid #ccc;margin-top:2em}"
    ".member{margin:1em 0 1em 1em;padding-left:.8em;border-left:3px solid #ddd}"
    ".decl{font-weight:bold}.kind{color:#666;font-size:90%}"
    ".what{margin:.3em 0}.raises,.access,.versions,.note{font-size:90%;margin:.2em 0}"
    "table{border-collapse:collapse;font-size:90%}td,th{border:1px solid #ccc;padding:.1em .5em;text-align:left}"
    ".missing{color:#a00}.gallery figure{display:inline-block;margin:.5em;text-align:center}"
    ".gallery img{border:1px solid #ccc;image-rendering:pixelated}"
    "#filter{width:100%;font-size:110%;padding:.3em}ul.index li{margin:.15em 0}";

// The title is escaped; the style sheet is included as is.
std::string PageStart(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(title) +
           "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

// Two decimals, so 2013.0 reads "host version 2013.00"; no version gives the fixed phrase.
std::string VersionText(const std::optional<double>& version) {
    if (!version) return "a host that does not tell its version";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *version);
    return std::string("host version ") + text;
}

// Also the "where" text in the index and in the list of missing descriptions.
std::string EntityHeading(const Entity& entity) {
    switch (entity.kind) {
        case RecordKind::Method:
            return "Global methods";
        case RecordKind::Class:
            return "Class " + entity.name;
        case RecordKind::ClassExtension:
            return "Extension of " + entity.name;
        case RecordKind::Module:
            return "Module " + entity.name;
        case RecordKind::Control:
            return "Control " + entity.name;
        default:
            return std::string(tavhost::RecordKindName(entity.kind)) + " " + entity.name;
    }
}

// The scope whose description introduces an entity.
std::string EntityScope(const Entity& entity) {
    if (entity.kind == RecordKind::Method) return "";
    if (entity.kind == RecordKind::Module && !entity.members.empty() && !entity.synthesizedFrom.empty())
        return entity.members.front().scope;
    return entity.name;
}

// Nothing for properties; a constant gives its value, a method its parameters and return type. A
// declaration that does not parse gives no HTML.
std::string Parameters(const Member& member) {
    if (member.isProperty) return "";
    if (member.isConstant) {
        auto parsed = tavhost::ParseConstantDeclaration(member.declaration);
        if (auto* c = std::get_if<tavhost::ConstantDeclaration>(&parsed))
            return "<p class=\"note\">Value: <code>" + Escape(c->value.spelling) + "</code></p>\n";
        return "";
    }
    auto parsed = tavhost::ParseMethodDeclaration(member.declaration);
    const auto* d = std::get_if<tavhost::Declaration>(&parsed);
    if (!d) return "";
    std::string html;
    if (!d->parameters.empty()) {
        html += "<table><tr><th>parameter</th><th>type</th><th>passed</th><th>default</th></tr>\n";
        for (const tavhost::Parameter& p : d->parameters) {
            // The first flag that is set decides: byref, then extends, then assigns.
            std::string passed = p.byRef ? "byref" : p.extends ? "extends" : p.assigns ? "assigns" : "by value";
            if (p.paramArray) passed += ", paramarray";
            if (p.optional) passed += ", optional";
            html += "<tr><td><code>" + Escape(p.name) + "</code></td><td><code>" + Escape(p.type) +
                    (p.isArray ? "()" : "") + "</code></td><td>" + passed + "</td><td>" +
                    (p.defaultValue ? "<code>" + Escape(p.defaultValue->spelling) + "</code>" : std::string("none")) +
                    "</td></tr>\n";
        }
        html += "</table>\n";
    }
    if (!d->returnType.empty())
        html += "<p class=\"note\">Returns <code>" + Escape(d->returnType) + (d->returnsArray ? "()" : "") +
                "</code>.</p>\n";
    return html;
}

// A property with neither getter nor setter reads as "read only".
std::string Access(const Member& member) {
    if (member.isProperty) {
        std::string access = member.readable && member.writable ? "read and write"
                             : member.writable                  ? "write only"
                                                                : "read only";
        std::string html = "<p class=\"access\">Type <code>" + Escape(member.type) + "</code>, " + access;
        if (!member.group.empty()) html += ", inspector section " + Escape(member.group);
        html += ".";
        if (!member.labels.empty()) {
            html += " Values offered:";
            // Labels {"Left", "Right"} give " Values offered: 0 <code>Left</code>, 1
            // <code>Right</code>.".
            for (size_t i = 0; i < member.labels.size(); ++i)
                html += (i ? ", " : " ") + std::to_string(i) + " <code>" + Escape(member.labels[i]) + "</code>";
            html += ".";
        }
        return html + "</p>\n";
    }
    std::string html;
    // A method with a setter and a function can also be assigned; with only a setter it is
    // assigned only.
    if (member.kind.find("method") != std::string::npos && member.writable)
        html += std::string("<p class=\"access\">") + (member.readable ? "Can also be assigned." : "Assigned only.") +
                "</p>\n";
    if (!member.attributes.empty())
        html += "<p class=\"note\">Attributes: <code>" + Escape(member.attributes) + "</code></p>\n";
    return html;
}

// members counts the MemberHtml calls for this page, other-version members included; the index
// page prints it.
struct Page {
    std::string library, file;
    std::string html;
    size_t members = 0;
    std::vector<std::string> missingDescriptions;
};

// One line of the index's member list; description is empty where none is kept.
struct IndexEntry {
    std::string library, file, anchor, declaration, where, description;
};

// The index accumulates over every LibraryPage call, so one writer serves all pages before index()
// is read.
class Writer {
public:
    Writer(const Descriptions& descriptions, const std::vector<GalleryPicture>* gallery)
        : descriptions_(descriptions), gallery_(gallery) {}

    Page LibraryPage(const std::string& library, const std::vector<Entity>& entities,
                     const std::vector<Snapshot>& periods, const std::string& hostText, int32_t recordVersion);
    const std::vector<IndexEntry>& index() const { return index_; }

private:
    std::string MemberHtml(Page& page, const Member& member, const std::string& anchor, const std::string& where,
                           const std::string& versions);
    const Descriptions& descriptions_;
    // Null leaves controls without pictures; Reference always passes a list, perhaps empty.
    const std::vector<GalleryPicture>* gallery_;  // files relative to DIR
    std::vector<IndexEntry> index_;
};

// Records the member in the page's count and missing list and in the index, then answers its HTML.
std::string Writer::MemberHtml(Page& page, const Member& member, const std::string& anchor, const std::string& where,
                               const std::string& versions) {
    const Description* d = descriptions_.Find(page.library, member.scope, member.key);
    std::string what = d ? d->description : "";
    std::string html = "<div class=\"member\" id=\"" + anchor + "\">\n<p><span class=\"kind\">" + Escape(member.kind) +
                       "</span> <code class=\"decl\">" + Escape(member.declaration) + "</code></p>\n";
    // An empty paragraph keeps the place, and the member is listed for the tool's final report.
    if (what.empty()) {
        page.missingDescriptions.push_back(where + ": " + member.declaration);
        html += "<p class=\"what missing\"></p>\n";
    } else {
        html += "<p class=\"what\">" + Escape(what) + "</p>\n";
    }
    html += Access(member) + Parameters(member);
    std::string raises = d ? d->raises : "";
    html += "<p class=\"raises\">Raises: " + (raises.empty() ? std::string("nothing") : Escape(raises)) + ".</p>\n";
    html += versions + "</div>\n";
    ++page.members;
    // The anchor is page-local, e.g. "e2m5" or "other0"; the index links to file#anchor.
    index_.push_back({page.library, page.file, anchor, member.declaration, where, what});
    return html;
}

// Whether two declarations of one scope are forms of one member: the same
// name and number of parameters ("RotateQVR" with its two defaults).
bool SameMember(const std::string& a, const std::string& b) {
    if (a == b) return false;
    auto first = tavhost::ParseMethodDeclaration(a), second = tavhost::ParseMethodDeclaration(b);
    const auto* x = std::get_if<tavhost::Declaration>(&first);
    const auto* y = std::get_if<tavhost::Declaration>(&second);
    return x && y && tavhost::EqualsNoCase(x->name, y->name) && x->parameters.size() == y->parameters.size();
}

// Lists the periods in which `origin` is registered otherwise than `chosen`.
std::string VersionNotes(const std::string& library, const Origin& origin, const std::set<std::string>& chosen,
                         const std::vector<Snapshot>& periods) {
    // One item per period whose set of forms differs from the chosen host's; empty when every
    // period agrees.
    std::string html;
    for (size_t p = 0; p < periods.size(); ++p) {
        auto entities = periods[p].find(library);
        // A library that registered nothing in this period has no forms, so every member of it
        // reads "not registered".
        Forms forms = entities == periods[p].end() ? Forms{} : FormsOf(entities->second);
        auto found = forms.find(origin);
        std::set<std::string> there = found == forms.end() ? std::set<std::string>{} : found->second;
        if (there == chosen) continue;
        html += "<li>Hosts " + std::string(kHostPeriods[p].label) + ": ";
        if (there.empty()) {
            html += "not registered.";
            // Any origin of the same scope that SameMember pairs with this one is offered as its
            // replacement in that period.
            for (const auto& [other, otherForms] : forms)
                if (std::get<0>(other) == std::get<0>(origin) && SameMember(std::get<1>(other), std::get<1>(origin)))
                    for (const std::string& form : otherForms)
                        html += " In its place: <code>" + Escape(form) + "</code>.";
        } else {
            bool first = true;
            for (const std::string& form : there) {
                html += (first ? "" : "; ") + std::string("<code>") + Escape(form) + "</code>";
                first = false;
            }
        }
        html += "</li>\n";
    }
    return html.empty() ? "" : "<ul class=\"versions\">\n" + html + "</ul>\n";
}

Page Writer::LibraryPage(const std::string& library, const std::vector<Entity>& entities,
                         const std::vector<Snapshot>& periods, const std::string& hostText, int32_t recordVersion) {
    Page page{library, library + ".html", "", 0, {}};
    // The library's own description, kept under an empty scope and key.
    const Description* about = descriptions_.Find(library, "", "");
    std::string body = "<p><a href=\"index.html\">All libraries</a></p>\n<h1>" + Escape(library) + "</h1>\n";
    if (about) body += "<p class=\"what\">" + Escape(about->description) + "</p>\n";
    body += "<p class=\"note\">As " + Escape(hostText) + " sees it (record version " + std::to_string(recordVersion) +
            "). Lists under a member name the hosts that register it otherwise.</p>\n";

    std::string contents = "<ul>\n", sections;
    // Origins that get a section; those only other periods register are gathered after the loop.
    std::set<Origin> shown;
    Forms chosenForms = FormsOf(entities);
    for (size_t e = 0; e < entities.size(); ++e) {
        const Entity& entity = entities[e];
        // Section ids are "e" plus the entity's position; member anchors add "m" and the member's
        // position.
        const std::string id = "e" + std::to_string(e);
        const std::string heading = EntityHeading(entity);
        contents += "<li><a href=\"#" + id + "\">" + Escape(heading) + "</a></li>\n";
        sections += "<section class=\"entity\" id=\"" + id + "\" data-name=\"" + Escape(entity.name) + "\">\n<h2>" +
                    Escape(heading) + "</h2>\n";
        // Global methods get no introduction and are never counted as missing one.
        const Description* scope = descriptions_.Find(library, EntityScope(entity), "");
        if (entity.kind != RecordKind::Method) {
            // An entry with an empty description counts as missing.
            if (scope && *scope->description) {
                sections += "<p class=\"what\">" + Escape(scope->description) + "</p>\n";
            } else {
                page.missingDescriptions.push_back(heading);
                sections += "<p class=\"what missing\"></p>\n";
            }
        }
        if (!entity.synthesizedFrom.empty())
            sections += "<p class=\"note\">Made by the plug-in from " + Escape(entity.synthesizedFrom) +
                        ", for hosts from 2013.0 up to 3000.0, which take these as module members; each member takes "
                        "the instance as its first parameter, and an assignable one comes twice, its assigning form "
                        "first.</p>\n";
        if (!entity.details.empty()) sections += "<p class=\"note\">" + Escape(entity.details) + ".</p>\n";
        if (entity.refused) sections += "<p class=\"note missing\">This host refused the record.</p>\n";
        // Pictures are matched by control name and shown in gallery order.
        if (entity.kind == RecordKind::Control && gallery_) {
            std::string figures;
            for (const GalleryPicture& picture : *gallery_) {
                if (picture.control != entity.name) continue;
                std::string values;
                for (const std::string& value : picture.properties) values += (values.empty() ? "" : ", ") + value;
                figures += "<figure><img src=\"" + Escape(picture.file) + "\" width=\"" +
                           std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
                           "\" alt=\"" + Escape(picture.control + ", " + picture.state) + "\"><figcaption>" +
                           Escape(picture.state) + (values.empty() ? "" : "<br>" + Escape(values)) +
                           "</figcaption></figure>\n";
            }
            if (!figures.empty()) sections += "<div class=\"gallery\">\n" + figures + "</div>\n";
        }
        for (size_t m = 0; m < entity.members.size(); ++m) {
            const Member& member = entity.members[m];
            Origin origin{member.scope, member.key};
            shown.insert(origin);
            sections += MemberHtml(page, member, id + "m" + std::to_string(m), heading,
                                   VersionNotes(library, origin, chosenForms[origin], periods));
        }
        sections += "</section>\n";
    }

    // Members this host does not register that hosts of other versions do.
    std::string others;
    // For each origin this host does not show: period index to the forms registered then.
    std::map<Origin, std::map<size_t, std::set<std::string>>> elsewhere;  // by period
    std::map<Origin, Member> example;
    for (size_t p = 0; p < periods.size(); ++p) {
        auto found = periods[p].find(library);
        if (found == periods[p].end()) continue;
        for (const Entity& entity : found->second)
            for (const Member& member : entity.members) {
                Origin origin{member.scope, member.key};
                if (shown.count(origin)) continue;
                elsewhere[origin][p].insert(FormOf(entity, member));
                // insert keeps the first member seen, from the earliest period, as the one whose
                // declaration and description are printed.
                example.insert({origin, member});
            }
    }
    size_t other = 0;
    for (const auto& [origin, where] : elsewhere) {
        std::string notes = "<ul class=\"versions\">\n";
        for (const auto& [period, forms] : where) {
            notes += "<li>Hosts " + std::string(kHostPeriods[period].label) + ":";
            for (const std::string& form : forms) notes += " <code>" + Escape(form) + "</code>";
            notes += "</li>\n";
        }
        notes += "</ul>\n";
        // The "where" text is the scope, or "Global methods" for the empty scope.
        others += MemberHtml(page, example[origin], "other" + std::to_string(other++),
                             std::get<0>(origin).empty() ? "Global methods" : std::get<0>(origin), notes);
    }
    if (!others.empty()) {
        contents += "<li><a href=\"#other-versions\">Registered by hosts of other versions</a></li>\n";
        sections +=
            "<section id=\"other-versions\">\n<h2>Registered by hosts of other versions</h2>\n"
            "<p class=\"note\">Members this host does not register, with the hosts that do.</p>\n" +
            others + "</section>\n";
    }
    contents += "</ul>\n";
    page.html = PageStart(library + " reference") + body + contents + sections + "</body>\n</html>\n";
    return page;
}

// Libraries with member counts, then every member of every page in writing order, with a filter
// box.
std::string IndexPage(const std::vector<Page>& pages, const std::vector<IndexEntry>& entries,
                      const Descriptions& descriptions, const std::string& hostText) {
    std::string html = PageStart("Plug-in reference");
    html += "<h1>Plug-in reference</h1>\n<p class=\"note\">What the " + std::to_string(pages.size()) +
            " libraries register as " + Escape(hostText) + " sees it.</p>\n<ul>\n";
    for (const Page& page : pages) {
        const Description* about = descriptions.Find(page.library, "", "");
        html += "<li><a href=\"" + Escape(page.file) + "\">" + Escape(page.library) +
                "</a>: " + std::to_string(page.members) + " members." +
                (about ? " " + Escape(about->description) : "") + "</li>\n";
    }
    html +=
        "</ul>\n<h2>All members</h2>\n"
        "<p><input id=\"filter\" type=\"search\" placeholder=\"Filter members\" aria-label=\"Filter members\" "
        "hidden></p>\n<ul class=\"index\" id=\"members\">\n";
    for (const IndexEntry& e : entries) {
        // Lowercased so the script's lowercased words match without regard to case; each word must
        // occur somewhere in this text.
        std::string text = e.declaration + " " + e.where + " " + e.library + " " + e.description;
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        html += "<li data-text=\"" + Escape(text) + "\"><a href=\"" + Escape(e.file) + "#" + e.anchor + "\"><code>" +
                Escape(e.declaration) + "</code></a> <span class=\"kind\">" + Escape(e.where) + ", " +
                Escape(e.library) + "</span></li>\n";
    }
    // The box shows only where a script runs; without one every member is listed.
    html +=
        "</ul>\n<script>\n"
        "var box = document.getElementById('filter');\n"
        "box.hidden = false;\n"
        "box.addEventListener('input', function () {\n"
        "  var words = box.value.toLowerCase().split(/\\s+/).filter(Boolean);\n"
        "  document.querySelectorAll('#members li').forEach(function (item) {\n"
        "    var text = item.getAttribute('data-text');\n"
        "    item.hidden = !words.every(function (w) { return text.indexOf(w) >= 0; });\n"
        "  });\n"
        "});\n"
        "</script>\n</body>\n</html>\n";
    return html;
}

// The seven libraries beside the tool: DIR/tool/tavtool finds DIR/plugins.
std::vector<std::string> DefaultPlugins() {
    char self[4096];
    // readlink does not add a terminator, so the length it answers bounds the string; the buffer
    // keeps one byte spare.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) Fail("cannot tell where the tool is; name the plug-ins");
    std::filesystem::path folder =
        std::filesystem::path(std::string(self, size_t(length))).parent_path().parent_path() / "plugins";
    std::vector<std::string> plugins;
    for (const char* library : kLibraries) plugins.push_back((folder / (std::string(library) + ".so")).string());
    return plugins;
}

// The stream is checked after close, so an error while flushing counts as a failed write too.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) Fail("cannot write " + path.string(), kBadUsage);
}

// The controls' pictures, drawn into DIR/gallery by the host as it stands,
// with their files named relative to DIR. They need the display a desktop
// host opens; without one the controls are shown without pictures.
std::vector<GalleryPicture> ControlGallery(const Options& options, const Snapshot& chosen,
                                           const std::filesystem::path& folder) {
    bool controls = false;
    for (const auto& [library, entities] : chosen)
        for (const Entity& entity : entities) controls = controls || entity.kind == RecordKind::Control;
    if (!controls) return {};
    const char* display = std::getenv("DISPLAY");
    if (options.config.app != tavhost::AppKind::Desktop || !display || !*display) {
        std::fprintf(stderr, "tavtool: no display: the controls are shown without their pictures\n");
        return {};
    }
    std::vector<GalleryPicture> pictures = RenderGallery((folder / "gallery").string());
    // RenderGallery names files relative to DIR/gallery; the prefix makes them relative to DIR,
    // where the pages are.
    for (GalleryPicture& picture : pictures) picture.file = "gallery/" + picture.file;
    return pictures;
}

}  // namespace

int Reference(const Options& options) {
    // operands[1] is the folder; any further operands are plug-in paths.
    if (options.operands.size() < 2) return Usage("reference needs a folder to write into");
    const std::filesystem::path folder = options.operands[1];
    std::vector<std::string> plugins(options.operands.begin() + 2, options.operands.end());
    if (plugins.empty()) plugins = DefaultPlugins();

    std::vector<Snapshot> periods;
    // Each period gets a host of the caller's configuration with only the version changed.
    for (const HostPeriod& period : kHostPeriods) {
        tavhost::HostConfig config = options.config;
        config.version = period.sample;
        periods.push_back(Register(options, config, plugins, nullptr));
    }
    // The chosen host last, so that what the tool does after sees it.
    std::vector<std::string> errors;
    Snapshot chosen = Register(options, options.config, plugins, &errors);
    for (const std::string& error : errors) std::fprintf(stderr, "registration error: %s\n", error.c_str());

    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) Fail("cannot make " + folder.string() + ": " + failed.message());
    // Drawn after the chosen host's registration, so the gallery draws with the chosen host's
    // plug-ins loaded.
    const std::vector<GalleryPicture> gallery = ControlGallery(options, chosen, folder);

    const std::string hostText = VersionText(options.config.version);
    Descriptions descriptions;
    Writer writer(descriptions, &gallery);
    std::vector<Page> pages;
    std::vector<std::string> libraries;
    // One page per plug-in name, in loading order; a name loaded twice gets one page.
    for (const auto& plugin : LoadedPlugins())
        if (std::find(libraries.begin(), libraries.end(), plugin->name()) == libraries.end())
            libraries.push_back(plugin->name());
    for (const std::string& library : libraries) {
        int32_t recordVersion = 0;
        // The version the library's last registration announced; 0 when it registered nothing.
        for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations())
            if (r.plugin == library) recordVersion = r.announcedVersion;
        // A library with no registrations gets an empty entity list, so its page has only the
        // other-version section.
        pages.push_back(writer.LibraryPage(library, chosen[library], periods, hostText, recordVersion));
        WriteFile(folder / pages.back().file, pages.back().html);
    }
    WriteFile(folder / "index.html", IndexPage(pages, writer.index(), descriptions, hostText));

    bool described = true;
    for (const Page& page : pages)
        for (const std::string& missing : page.missingDescriptions) {
            std::fprintf(stderr, "tavtool: no description for %s (%s)\n", missing.c_str(), page.library.c_str());
            described = false;
        }
    std::printf("reference of %zu libraries in %s\n", pages.size(), folder.string().c_str());
    // The pages are written either way; any registration error or missing description makes the
    // answer kFailed.
    return errors.empty() && described ? kDone : kFailed;
}

}  // namespace tavtool
