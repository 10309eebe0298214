// Objects and classes of the host: instances with typed properties, methods
// found by declaration, and the class table every room adds its classes to.
#ifndef TAVORA_DEVHOST_CLASSES_OBJECTS_H
#define TAVORA_DEVHOST_CLASSES_OBJECTS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ledger.h"
#include "language/declaration.h"
#include "language/names.h"
#include "language/types.h"
#include "tavi_host.h"

namespace tavhost {

// Property types, by how their values are stored and converted.
enum class PropertyCategory { Signed, Unsigned, Real, Boolean, String, Object, Pointer };

struct PropertyValue {
    int64_t integer = 0;  // Signed, Unsigned, Boolean, Pointer
    double real = 0.0;
    HostValue* reference = nullptr;  // String or Object, one reference held
};

struct HostObject;

// Where a property's value lives when the object's own table does not keep
// it: in functions of a plug-in, or in its instance data.
class PropertyAccess {
public:
    virtual ~PropertyAccess() = default;
    // `object` is null for a shared property. A String or Object value comes
    // with one reference that passes to the caller.
    virtual bool Get(HostObject* object, PropertyValue& value) const = 0;
    // A String or Object value is borrowed. False when the property cannot be
    // written, read-only ones included.
    virtual bool Set(HostObject* object, const PropertyValue& value) const = 0;
};

struct PropertySpec {
    std::string name;
    std::string type;  // as declared: "Integer", "String", "TextEncoding", ...
    PropertyCategory category;
    unsigned size;     // bytes of a numeric value
    std::shared_ptr<const PropertyAccess> access;  // null: kept in the object's table
};

PropertySpec MakePropertySpec(std::string name, std::string type);

class HostClass {
public:
    HostClass(std::string name, HostClass* parent) : name_(std::move(name)), parent_(parent) {}

    const std::string& name() const { return name_; }
    HostClass* parent() const { return parent_; }
    bool IsA(const HostClass* other) const;

    void AddProperty(std::string name, std::string type, std::shared_ptr<const PropertyAccess> access = nullptr);
    const PropertySpec* FindProperty(std::string_view name) const;
    // Every instance property, the class's own before its ancestors'.
    std::vector<const PropertySpec*> AllProperties() const;
    void AddMethod(const char* declaration, TAVIfunction function);
    void AddMethod(Declaration declaration, TAVIfunction function);
    TAVIfunction FindMethod(const Declaration& wanted) const;
    // Every method of that name, the class's own before its ancestors'.
    std::vector<std::pair<const Declaration*, TAVIfunction>> MethodsNamed(std::string_view name) const;

    // Members a program reaches through the class, without an instance.
    void AddSharedProperty(std::string name, std::string type, std::shared_ptr<const PropertyAccess> access);
    const PropertySpec* FindSharedProperty(std::string_view name) const;
    void AddSharedMethod(Declaration declaration, TAVIfunction function);
    TAVIfunction FindSharedMethod(const Declaration& wanted) const;
    // Every shared method of that name, the class's own before its ancestors'.
    std::vector<std::pair<const Declaration*, TAVIfunction>> SharedMethodsNamed(std::string_view name) const;
    void AddConstant(ConstantDeclaration constant);
    const ConstantDeclaration* FindConstant(std::string_view name) const;

    // Bytes of the object body behind the two header words.
    size_t bodySize = 0;
    // Sets up what an object keeps in its body; called once when the object
    // is made, for the nearest class in the chain that has one.
    std::function<void(HostObject& object)> constructBody;
    // Frees what an object keeps in its body (an array's elements); called
    // once when the object dies, for the nearest class in the chain that has one.
    std::function<void(HostObject& object)> destroyBody;

    TAVIclassStruct* ref() { return reinterpret_cast<TAVIclassStruct*>(this); }

private:
    using MethodList = std::vector<std::pair<Declaration, TAVIfunction>>;
    const PropertySpec* FindNamedProperty(std::vector<PropertySpec> HostClass::*list, std::string_view name) const;
    TAVIfunction FindMethodIn(MethodList HostClass::*list, const Declaration& wanted) const;
    std::vector<std::pair<const Declaration*, TAVIfunction>> NamedIn(MethodList HostClass::*list,
                                                                     std::string_view name) const;
    template <class Entry, class Matches>
    static const Entry* FindInChain(const HostClass* cls, std::vector<Entry> HostClass::*list, Matches matches);

    std::string name_;
    HostClass* parent_;
    std::vector<PropertySpec> properties_;
    MethodList methods_;
    std::vector<PropertySpec> sharedProperties_;
    MethodList sharedMethods_;
    std::vector<ConstantDeclaration> constants_;
};

struct HostObject final : HostValue {
    HostObject() : HostValue(ValueKind::Object) {}
    ~HostObject() override;
    void Destroy() override;
    std::string Describe() const override;

    // The object's own words: the two header words, then its class's body.
    template <class Body>
    Body* body() { return reinterpret_cast<Body*>(handle); }

    TAVIobjectStruct* handle = nullptr;
    HostClass* cls = nullptr;
    std::map<std::string, PropertyValue> properties;  // by lower-case name
    bool dying = false;  // its class is ending it
};

// The classes of the running host, built in and registered.
HostClass* FindClass(std::string_view name);
HostClass* AddClass(std::string name, HostClass* parent);

HostObject* MakeObject(HostClass* cls);
HostObject* LiveObject(TAVIobjectStruct* handle, const char* service);
// The live object behind a handle when it is of `className` or a subclass;
// anything else is recorded as a problem of `service` and answers null.
HostObject* LiveObjectOf(TAVIobjectStruct* handle, std::string_view className, const char* service);

// A new object of a class by name, with one reference for the caller; null
// when the host has no such class.
TAVIobjectStruct* NewObject(std::string_view className);
std::string ClassName(TAVIobjectStruct* object);
// A property's value as the host reads it for a program; a String or Object
// in it carries one reference for the caller. False when it cannot be read.
bool ReadProperty(TAVIobjectStruct* object, const PropertySpec& declared, PropertyValue& value);

// The object's own table, where a property without an access of its own
// keeps its value; an access that only watches its property keeps it there
// too. A read hands one reference on a String or Object in the value to the
// caller; a write borrows it, and gives back the reference the table held on
// the value it replaces.
void ReadTableValue(HostObject& object, std::string_view name, PropertyValue& value);
void WriteTableValue(HostObject& object, std::string_view name, const PropertyValue& value);

// Shared members and constants of a class by name, as a program reaches them
// without an instance: null (or false) when the class or member is missing.
TAVIfunction SharedMethod(std::string_view className, const char* declaration);
const ConstantDeclaration* ClassConstant(std::string_view className, std::string_view constantName);
template <class T>
bool GetSharedProperty(std::string_view className, const char* property, T* out);
template <class T>
bool SetSharedProperty(std::string_view className, const char* property, T value);

// Whether a plug-in's class extension added the function to a class: such a
// method takes a nil instance, where a class's own methods never see one.
bool IsExtensionMethod(TAVIfunction function);

namespace services {

TAVIobjectStruct* NewInstance(const char* className);
TAVIobjectStruct* NewInstanceOfClass(TAVIclassStruct* classRef);
TAVIclassStruct* ObjectType(const char* className);
bool ObjectIsa(TAVIobjectStruct* object, TAVIclassStruct* classRef);
void LockObject(TAVIobjectStruct* object);
void UnlockObject(TAVIobjectStruct* object);
TAVIfunction LoadObjectMethod(TAVIobjectStruct* object, const char* declaration);

// Typed properties: one getter and one setter per storage type.
template <class T>
bool GetProperty(TAVIobjectStruct* object, const char* property, T* out);
template <class T>
bool SetProperty(TAVIobjectStruct* object, const char* property, T value);

}  // namespace services

}  // namespace tavhost

#endif
