// Registration: the host keeps every record a plug-in hands over, checks each
// declaration in it, fills the words it owns, makes its members callable and
// lists them as a program would see them.
#ifndef TAVORA_DEVHOST_REGISTRY_REGISTRY_H
#define TAVORA_DEVHOST_REGISTRY_REGISTRY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/declaration.h"
#include "tavi_host.h"

namespace tavhost {

enum class RecordKind { Method, Class, ClassExtension, Module, Interface, Control, DBEngine, DBCursor, DBTable };
const char* RecordKindName(RecordKind kind);

// One record a plug-in handed to a registration service.
struct Registration {
    RecordKind kind;
    std::string plugin;
    int32_t announcedVersion;  // what the plug-in told "RegisterPluginVersion"
    const void* record;
    bool accepted;
};

// Makes an accepted record live in the host (a plug-in's class becomes a host
// class); answers a problem that refuses the record, or an empty text.
using Activation = std::string (*)(const Registration& registration);

// The member at `index` of an array inside a record of `version`. Version-9
// members are shorter, so their arrays have another stride, and only the
// words that layout keeps may be read: the attribute words may not.
const TAVImethodDefinition& MethodAt(const TAVImethodDefinition* methods, uint32_t index, int32_t version);
const TAVIproperty& PropertyAt(const TAVIproperty* properties, uint32_t index, int32_t version);
const TAVIevent& EventAt(const TAVIevent* events, uint32_t index, int32_t version);
const TAVIconstant& ConstantAt(const TAVIconstant* constants, uint32_t index, int32_t version);

// A registered global method or module member that a program can call.
struct CallableMethod {
    Declaration declaration;
    std::string text;      // the declaration as registered
    std::string module;    // empty for a global method
    TAVIfunction function;
    uint32_t flags;
    std::string plugin;
};

class Registry {
public:
    static Registry& Instance();

    // Takes a record of the plug-in being started; 1 when accepted, 0 when refused.
    int32_t Register(RecordKind kind, const void* record);
    // Runs for every record that passes its checks. Activations stay across
    // hosts; adding one again keeps one.
    void AddActivation(Activation activation);

    const std::vector<Registration>& registrations() const { return registrations_; }
    const std::vector<std::string>& registrationErrors() const { return errors_; }
    const std::vector<CallableMethod>& methods() const { return methods_; }
    // A registered global method by name (or by full declaration) taking `argumentCount` arguments.
    const CallableMethod* FindMethod(std::string_view nameOrDeclaration, size_t argumentCount) const;

    // Everything registered, as a program's host would see it; one plug-in's
    // records when `plugin` names it.
    std::string Listing(std::string_view plugin = {}) const;

    void Clear();

private:
    Registry() = default;
    std::vector<Registration> registrations_;
    std::vector<std::string> errors_;
    std::vector<CallableMethod> methods_;
    std::vector<Activation> activations_;
};

}  // namespace tavhost

#endif
