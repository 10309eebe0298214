// Objects and classes of the host: instances with typed properties, methods
// found by declaration, and the class table every room adds its classes to.
#ifndef TAVORA_DEVHOST_CLASSES_OBJECTS_H
#define TAVORA_DEVHOST_CLASSES_OBJECTS_H

#include <cstdint>
#include <map>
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

struct PropertySpec {
    std::string name;
    std::string type;  // as declared: "Integer", "String", "TextEncoding", ...
    PropertyCategory category;
    unsigned size;     // bytes of a numeric value
};

PropertySpec MakePropertySpec(std::string name, std::string type);

struct PropertyValue {
    int64_t integer = 0;  // Signed, Unsigned, Boolean, Pointer
    double real = 0.0;
    HostValue* reference = nullptr;  // String or Object, one reference held
};

struct HostObject;

class HostClass {
public:
    HostClass(std::string name, HostClass* parent) : name_(std::move(name)), parent_(parent) {}

    const std::string& name() const { return name_; }
    HostClass* parent() const { return parent_; }
    bool IsA(const HostClass* other) const;

    void AddProperty(std::string name, std::string type);
    const PropertySpec* FindProperty(std::string_view name) const;
    void AddMethod(const char* declaration, TAVIfunction function);
    TAVIfunction FindMethod(const Declaration& wanted) const;

    // Bytes of the object body behind the two header words.
    size_t bodySize = 0;
    // Frees what an object keeps in its body (an array's elements); called
    // once when the object dies, for the nearest class in the chain that has one.
    void (*destroyBody)(HostObject& object) = nullptr;

    TAVIclassStruct* ref() { return reinterpret_cast<TAVIclassStruct*>(this); }

private:
    std::string name_;
    HostClass* parent_;
    std::vector<PropertySpec> properties_;
    std::vector<std::pair<Declaration, TAVIfunction>> methods_;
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
