// The host's own values behind the handles plug-ins see: strings, objects and
// classes with typed properties and methods found by declaration.
#ifndef TAVORA_DEVHOST_VALUES_H
#define TAVORA_DEVHOST_VALUES_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "declaration.h"
#include "ledger.h"
#include "tavi_host.h"

namespace tavhost {

// A string record whose text lives at buffer + 1, followed by a NUL, as old
// plug-ins read it directly. The first buffer byte is the length, cut to 255.
struct HostString final : HostValue {
    HostString() : HostValue(ValueKind::String) {}
    ~HostString() override;
    void Destroy() override;
    std::string Describe() const override;

    const char* bytes() const { return record.buffer + 1; }
    char* mutableBytes() { return record.buffer + 1; }
    std::string_view view() const { return {bytes(), record.length}; }

    TAVIstringStruct record{};
};

// Builds the string's storage; `bytes` null gives zeroed bytes.
HostString* MakeString(const void* bytes, uint32_t length, uint32_t encoding);
HostString* LiveString(TAVIstringStruct* handle, const char* service);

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

    TAVIobjectStruct* handle = nullptr;  // header words, then the class's body
    HostClass* cls = nullptr;
    std::map<std::string, PropertyValue> properties;  // by lower-case name
    uint32_t encodingCode = kTAVIEncodingNone;        // TextEncoding objects
};

HostObject* MakeObject(HostClass* cls);
HostObject* LiveObject(TAVIobjectStruct* handle, const char* service);

std::string Lower(std::string_view text);

// A string-data record holding a copy of `bytes`, marked as filled by the
// service that `mark` names; the ledger counts it until it is disposed.
bool FillDataRecord(std::string_view bytes, uintptr_t mark, TAVIstringData* out);
void DisposeDataRecord(TAVIstringData* data, uintptr_t mark, const char* service);

// iconv names of host encoding codes; null for a code the host cannot convert.
const char* IconvName(uint32_t encoding);
// Converts bytes between host encodings; false when a byte cannot be converted.
bool ConvertBytes(std::string_view bytes, uint32_t from, uint32_t to, std::string& out);

}  // namespace tavhost

#endif
