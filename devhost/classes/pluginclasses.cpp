// Classes that plug-ins register, made live (controls' classes too, whose
// members cross the same way). An accepted class record becomes
// a host class whose objects carry the plug-in's instance data behind their
// two header words and are set up and ended by the plug-in's constructor and
// destructor. Its properties, methods, shared members and constants become
// members of that class; a class extension, or a module member whose first
// parameter extends a class, adds its members to the class it names.
//
// How the host calls into the plug-in:
//   constructor, destructor           f(instance)
//   method                            f(instance, arguments...)
//   method's setter                   f(instance, arguments..., value)
//   property getter                   T f(instance, parameter)
//   property setter                   f(instance, parameter, T value)
//   shared method                     f(arguments...)
//   shared property getter, setter    T f(parameter), f(parameter, T value)
// where `parameter` is the property record's word 6, handed back unchanged,
// and T is the C type of the property's declared type (a Single is a float, a
// Boolean a bool, a Color a 32-bit unsigned, a String or object a handle).
// A shared property has no instance: its accessors get the same words less
// the instance, in the same order.
//
// A getter hands over one reference on the String or object it returns,
// which passes to whoever asked; a setter borrows the value it is given.
#include <cstring>
#include <set>
#include <type_traits>

#include "classes/application.h"
#include "classes/objects.h"
#include "core/host.h"
#include "core/room.h"
#include "registry/registry.h"

namespace tavhost {

namespace {

std::set<const HostClass*> gPluginClasses;
// Methods that class extensions added, which a program may call on nil.
std::set<TAVIfunction> gExtensionMethods;

void NoteExtensionMethod(const TAVImethodDefinition& method) {
    for (TAVIfunction function : {method.function, method.setter})
        if (function) gExtensionMethods.insert(function);
}

bool IsPluginClass(const HostClass* cls) {
    for (const HostClass* c = cls; c; c = c->parent())
        if (gPluginClasses.count(c)) return true;
    return false;
}

// The instance data lies right behind the object's two header words; the
// class's body is exactly that data, of the registered (rounded) size.
unsigned char* InstanceData(const HostObject& object) {
    return reinterpret_cast<unsigned char*>(object.handle) + sizeof(TAVIobjectStruct);
}

// ---------------------------------------------------------------------------
// Property values as they cross into the plug-in.

// Calls `visit` with a value of the C type the property crosses as; false
// for a type that has none here (Text).
template <class Visit>
bool WithCType(const PropertySpec& declared, Visit visit) {
    bool wide = declared.size == 8;
    switch (declared.category) {
        case PropertyCategory::Signed:
            if (declared.size == 1) return visit(int8_t{});
            if (declared.size == 2) return visit(int16_t{});
            return wide ? visit(int64_t{}) : visit(int32_t{});
        case PropertyCategory::Unsigned:
            if (declared.size == 1) return visit(uint8_t{});
            if (declared.size == 2) return visit(uint16_t{});
            return wide ? visit(uint64_t{}) : visit(uint32_t{});
        case PropertyCategory::Real: return declared.size == 4 ? visit(float{}) : visit(double{});
        case PropertyCategory::Boolean: return visit(bool{});
        case PropertyCategory::Pointer: return visit(static_cast<void*>(nullptr));
        case PropertyCategory::String: return visit(static_cast<TAVIstringStruct*>(nullptr));
        case PropertyCategory::Object:
            if (TypeNamed(declared.type).category == TypeCategory::Text) return false;
            return visit(static_cast<TAVIobjectStruct*>(nullptr));
    }
    return false;
}

template <class T>
constexpr bool kIsHandle = std::is_same_v<T, TAVIstringStruct*> || std::is_same_v<T, TAVIobjectStruct*>;

// A value that came from the plug-in. A handle must be one the host knows;
// `owned` says whether a reference on it comes along or must be taken.
template <class T>
bool FromPlugin(T raw, bool owned, PropertyValue& value, const char* service) {
    if constexpr (kIsHandle<T>) {
        if (!raw) return true;
        ValueKind kind = std::is_same_v<T, TAVIstringStruct*> ? ValueKind::String : ValueKind::Object;
        value.reference = Host::Instance().ledger().Find(raw, kind, service);
        if (!value.reference) return false;
        if (!owned) ++value.reference->references;
    } else if constexpr (std::is_same_v<T, void*>) {
        value.integer = reinterpret_cast<intptr_t>(raw);
    } else if constexpr (std::is_floating_point_v<T>) {
        value.real = raw;
    } else {
        value.integer = static_cast<int64_t>(raw);
    }
    return true;
}

template <class T>
T ToPlugin(const PropertyValue& value) {
    if constexpr (kIsHandle<T>) {
        return value.reference ? static_cast<T>(const_cast<void*>(value.reference->handle)) : nullptr;
    } else if constexpr (std::is_same_v<T, void*>) {
        return reinterpret_cast<void*>(static_cast<intptr_t>(value.integer));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value.integer != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value.real);
    } else {
        return static_cast<T>(value.integer);
    }
}

// A property of a plug-in's class: each side is served by a function of the
// plug-in, by the host in the instance data, or not at all (read-only or
// write-only).
class PluginPropertyAccess final : public PropertyAccess {
public:
    PluginPropertyAccess(const TAVIproperty& property, PropertySpec declared)
        : declared_(std::move(declared)),
          getter_(property.getter),
          setter_(property.setter),
          parameter_(property.parameter) {}

    bool Get(HostObject* object, PropertyValue& value) const override {
        if (!getter_) return false;
        return WithCType(declared_, [&](auto type) {
            using T = decltype(type);
            if (getter_ == TAVI_DIRECT_ACCESS) {
                if (!object) return false;  // a shared property has no instance data
                return FromPlugin(ReadData<T>(*object), false, value, "instance data");
            }
            T raw = object ? reinterpret_cast<T (*)(TAVIobjectStruct*, intptr_t)>(getter_)(object->handle, parameter_)
                           : reinterpret_cast<T (*)(intptr_t)>(getter_)(parameter_);
            return FromPlugin(raw, true, value, "property getter");
        });
    }

    bool Set(HostObject* object, const PropertyValue& value) const override {
        if (!setter_) return false;
        return WithCType(declared_, [&](auto type) {
            using T = decltype(type);
            T raw = ToPlugin<T>(value);
            if (setter_ == TAVI_DIRECT_ACCESS) {
                if (!object) return false;
                WriteData(*object, raw, value.reference);
            } else if (object) {
                reinterpret_cast<void (*)(TAVIobjectStruct*, intptr_t, T)>(setter_)(object->handle, parameter_, raw);
            } else {
                reinterpret_cast<void (*)(intptr_t, T)>(setter_)(parameter_, raw);
            }
            return true;
        });
    }

private:
    // A Boolean takes one byte, read as true when it is not 0, whatever the
    // plug-in left there.
    template <class T>
    T ReadData(const HostObject& object) const {
        if constexpr (std::is_same_v<T, bool>) {
            return InstanceData(object)[parameter_] != 0;
        } else {
            T raw;
            std::memcpy(&raw, InstanceData(object) + parameter_, sizeof raw);
            return raw;
        }
    }

    // A String or object stored in the instance data holds one reference:
    // the new one's is taken before the old one's is given back, in case
    // they are the same.
    template <class T>
    void WriteData(const HostObject& object, T raw, HostValue* incoming) const {
        unsigned char* field = InstanceData(object) + parameter_;
        if constexpr (kIsHandle<T>) {
            if (incoming) ++incoming->references;
            T old;
            std::memcpy(&old, field, sizeof old);
            std::memcpy(field, &raw, sizeof raw);
            if (old)
                Host::Instance().ledger().Release(
                    old, std::is_same_v<T, TAVIstringStruct*> ? ValueKind::String : ValueKind::Object,
                    "instance data");
        } else if constexpr (std::is_same_v<T, bool>) {
            *field = raw ? 1 : 0;
        } else {
            std::memcpy(field, &raw, sizeof raw);
        }
    }

    PropertySpec declared_;
    TAVIfunction getter_;
    TAVIfunction setter_;
    intptr_t parameter_;
};

std::shared_ptr<const PropertyAccess> AccessTo(const TAVIproperty& property) {
    return std::make_shared<PluginPropertyAccess>(property, MakePropertySpec(property.name, property.type));
}

// ---------------------------------------------------------------------------
// Members.

// The declaration under which a program assigns through a method's setter:
// "Name(index as Integer) as String" is assigned as
// "Name(index as Integer, assigns value as String)", the same form a module
// member takes once its extended object is set aside.
Declaration AssigningForm(Declaration getter) {
    Parameter value;
    value.name = "value";
    value.type = getter.returnType;
    value.isArray = getter.returnsArray;
    value.assigns = true;
    getter.parameters.push_back(std::move(value));
    getter.hasParameterList = true;
    getter.returnType.clear();
    getter.returnsArray = false;
    return getter;
}

// A method with a setter is two members: the getter under its declaration
// and the setter under its assigning form.
template <class Add>
void AddMethodForms(const TAVImethodDefinition& method, Add add) {
    Declaration declaration = std::get<Declaration>(ParseMethodDeclaration(method.declaration));
    if (method.setter) add(AssigningForm(declaration), method.setter);
    if (method.function) add(std::move(declaration), method.function);
}

// The member arrays of a record, wherever its kind keeps them.
struct MemberTables {
    int32_t version;
    const TAVIproperty* properties;
    uint32_t propertyCount;
    const TAVImethodDefinition* methods;
    uint32_t methodCount;
    const TAVIconstant* constants;
    uint32_t constantCount;
    const TAVIproperty* sharedProperties;
    uint32_t sharedPropertyCount;
    const TAVImethodDefinition* sharedMethods;
    uint32_t sharedMethodCount;
};

MemberTables TablesOf(const TAVIclassDefinition& r) {
    return {r.version,       r.properties,       r.propertyCount,       r.methods,       r.methodCount,
            r.constants,     r.constantCount,    r.sharedProperties,    r.sharedPropertyCount,
            r.sharedMethods, r.sharedMethodCount};
}

// A version-9 control ends before its shared members, which may not be read.
MemberTables TablesOf(const TAVIcontrol& r) {
    bool shared = r.version > kTAVIRecordVersionOldest;
    return {r.version,
            r.properties,
            r.propertyCount,
            r.methods,
            r.methodCount,
            nullptr,
            0,
            shared ? r.sharedProperties : nullptr,
            shared ? r.sharedPropertyCount : 0,
            shared ? r.sharedMethods : nullptr,
            shared ? r.sharedMethodCount : 0};
}

// Everything a record declares, added to `cls`. The registry checked every
// declaration before the record got here.
void AddMembers(HostClass& cls, const MemberTables& record) {
    int32_t version = record.version;
    for (uint32_t i = 0; record.properties && i < record.propertyCount; ++i) {
        const TAVIproperty& property = PropertyAt(record.properties, i, version);
        cls.AddProperty(property.name, property.type, AccessTo(property));
    }
    for (uint32_t i = 0; record.methods && i < record.methodCount; ++i)
        AddMethodForms(MethodAt(record.methods, i, version),
                       [&](Declaration d, TAVIfunction f) { cls.AddMethod(std::move(d), f); });
    for (uint32_t i = 0; record.constants && i < record.constantCount; ++i)
        cls.AddConstant(std::get<ConstantDeclaration>(
            ParseConstantDeclaration(ConstantAt(record.constants, i, version).declaration)));
    for (uint32_t i = 0; record.sharedProperties && i < record.sharedPropertyCount; ++i) {
        const TAVIproperty& property = PropertyAt(record.sharedProperties, i, version);
        cls.AddSharedProperty(property.name, property.type, AccessTo(property));
    }
    for (uint32_t i = 0; record.sharedMethods && i < record.sharedMethodCount; ++i)
        AddMethodForms(MethodAt(record.sharedMethods, i, version),
                       [&](Declaration d, TAVIfunction f) { cls.AddSharedMethod(std::move(d), f); });
}

// A class of a plug-in whose instances carry `dataSize` bytes of instance
// data; null when a program could not tell it from a class of that name
// the host has already.
HostClass* AddPluginClass(const char* name, uint32_t dataSize) {
    if (FindClass(name)) return nullptr;
    HostClass* cls = AddClass(name, FindClass("Object"));
    gPluginClasses.insert(cls);
    cls->bodySize = dataSize;
    return cls;
}

std::string AlreadyNamed(const char* name) { return std::string("the host has a class named ") + name + " already"; }

std::string MakeClass(const TAVIclassDefinition& record) {
    HostClass* cls = AddPluginClass(record.name, record.dataSize);
    if (!cls) return AlreadyNamed(record.name);
    if (TAVIinstanceFunction constructor = record.constructor)
        cls->constructBody = [constructor](HostObject& object) { constructor(object.handle); };
    if (TAVIinstanceFunction destructor = record.destructor) {
        cls->destroyBody = [destructor](HostObject& object) {
            if (!Host::Instance().stopping()) destructor(object.handle);
        };
    }
    AddMembers(*cls, TablesOf(record));
    return {};
}

// A control's class carries its members; the controls room gives its
// instances their life (behaviour slots, bounds, widgets).
std::string MakeControlClass(const TAVIcontrol& record) {
    HostClass* cls = AddPluginClass(record.name, record.dataSize);
    if (!cls) return AlreadyNamed(record.name);
    AddMembers(*cls, TablesOf(record));
    return {};
}

// An extension of a class this host does not have is kept and listed, with
// nothing to add its members to. "Application" names the application class
// of every kind of program.
void Extend(const TAVIclassDefinition& record) {
    if (HostClass* cls = ExtendedClass(record.name)) AddMembers(*cls, TablesOf(record));
    for (uint32_t i = 0; record.methods && i < record.methodCount; ++i) {
        const TAVImethodDefinition& method = MethodAt(record.methods, i, record.version);
        NoteExtensionMethod(method);
    }
}

// Hosts that take modules see a class extension as module members whose
// first parameter extends the class; set aside, that parameter leaves the
// member a method of the class, as the direct form of the extension gives it.
void AttachExtendingMembers(const TAVImoduleDefinition& module) {
    for (uint32_t i = 0; module.methods && i < module.methodCount; ++i) {
        const TAVImethodDefinition& method = MethodAt(module.methods, i, module.version);
        Declaration declaration = std::get<Declaration>(ParseMethodDeclaration(method.declaration));
        if (declaration.parameters.empty() || !declaration.parameters.front().extends) continue;
        HostClass* cls = ExtendedClass(declaration.parameters.front().type);
        if (!cls) continue;
        declaration.parameters.erase(declaration.parameters.begin());
        if (method.setter) cls->AddMethod(AssigningForm(declaration), method.setter);
        if (method.function) cls->AddMethod(std::move(declaration), method.function);
        NoteExtensionMethod(method);
    }
}

std::string Activate(const Registration& registration) {
    switch (registration.kind) {
        case RecordKind::Class: return MakeClass(*static_cast<const TAVIclassDefinition*>(registration.record));
        case RecordKind::Control: return MakeControlClass(*static_cast<const TAVIcontrol*>(registration.record));
        case RecordKind::ClassExtension: Extend(*static_cast<const TAVIclassDefinition*>(registration.record)); break;
        case RecordKind::Module:
            AttachExtendingMembers(*static_cast<const TAVImoduleDefinition*>(registration.record));
            break;
        default: break;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Services.

void* GetPluginData(TAVIobjectStruct* handle) {
    HostObject* object = LiveObject(handle, "PluginGetPluginData");
    if (!object) return nullptr;
    if (!IsPluginClass(object->cls)) {
        Host::Instance().ledger().Problem("PluginGetPluginData: " + object->Describe() +
                                          " is not of a plug-in's class");
        return nullptr;
    }
    return InstanceData(*object);
}

void AddPluginClassServices(ServiceTable& table) {
    table.insert({
        TAV_PROVIDE(TAVIGetPluginData, GetPluginData),
    });
}

void StartPluginClasses() {
    gPluginClasses.clear();
    gExtensionMethods.clear();
    Registry::Instance().AddActivation(&Activate);
}

}  // namespace

bool IsExtensionMethod(TAVIfunction function) { return function && gExtensionMethods.count(function) != 0; }

const Room pluginClassesRoom{"plug-in classes", &AddPluginClassServices, &StartPluginClasses};

}  // namespace tavhost
