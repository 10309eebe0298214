// Host objects and classes: instances with typed properties, methods found by
// declaration, and the table of classes.
#include "classes/objects.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

// Class names are found without regard to letter case, as the language
// finds them; hashing them that way lets a lookup fold the name once.
struct NoCaseHash {
    // Folds each byte through LowerASCII before mixing it in with an xor and a multiply, so
    // "memoryblock" and "MemoryBlock" hash alike, as NoCaseEqual needs of any two keys it calls
    // equal.
    size_t operator()(std::string_view name) const {
        size_t hash = 2166136261u;
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(LowerASCII(c))) * 16777619u;
        return hash;
    }
};
// Must agree with NoCaseHash: keys equal here have to hash the same, or lookups that differ only
// in case would miss.
struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// Owns every class; the index and all HostClass pointers handed out point into these, so they stay
// valid until StartObjects clears the list.
std::vector<std::unique_ptr<HostClass>> gClasses;
// By name; the first class of a name is the one found.
std::unordered_map<std::string_view, HostClass*, NoCaseHash, NoCaseEqual> gClassIndex;

}  // namespace

// The name is matched without regard to case; an unknown name gives null, which callers such as
// NewObject and LiveObjectOf pass on or report.
HostClass* FindClass(std::string_view name) {
    const auto found = gClassIndex.find(name);
    return found == gClassIndex.end() ? nullptr : found->second;
}

// A class added under a name already indexed is still kept and returned, but emplace leaves the
// index on the first one, so FindClass never reaches the newer class.
HostClass* AddClass(std::string name, HostClass* parent) {
    gClasses.push_back(std::make_unique<HostClass>(std::move(name), parent));
    HostClass* cls = gClasses.back().get();
    gClassIndex.emplace(cls->name(), cls);
    return cls;
}

// Null either when no class has the name or when MakeObject refuses, as it does while the host
// disallows allocation.
TAVIobjectStruct* NewObject(std::string_view className) {
    HostClass* cls = FindClass(className);
    if (!cls) return nullptr;
    HostObject* object = MakeObject(cls);
    return object ? object->handle : nullptr;
}

// An empty string when the handle is null or not a live object.
std::string ClassName(TAVIobjectStruct* handle) {
    HostObject* object = LiveObject(handle, "ClassName");
    return object ? object->cls->name() : std::string();
}

// Counts the class itself, so a class IsA itself; the walk follows parents up to the root, and a
// null `other` gives false.
bool HostClass::IsA(const HostClass* other) const {
    for (const HostClass* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

// Maps the declared type's category onto the smaller set a property can hold: Currency stores as
// Signed and Colour as Unsigned, so the integer services reach them. A type of size 0 is given 4
// bytes, which also keeps StoreInteger from shifting by a negative width. The access is left null
// for the caller to fill.
PropertySpec MakePropertySpec(std::string name, std::string type) {
    const HostType& declared = TypeNamed(type);
    PropertyCategory category = PropertyCategory::Object;
    switch (declared.category) {
        case TypeCategory::Signed:
        case TypeCategory::Currency: category = PropertyCategory::Signed; break;
        case TypeCategory::Unsigned:
        case TypeCategory::Colour: category = PropertyCategory::Unsigned; break;
        case TypeCategory::Real: category = PropertyCategory::Real; break;
        case TypeCategory::Boolean: category = PropertyCategory::Boolean; break;
        case TypeCategory::String: category = PropertyCategory::String; break;
        case TypeCategory::Pointer: category = PropertyCategory::Pointer; break;
        // Text and class-typed properties hold object references.
        case TypeCategory::Void:
        case TypeCategory::Text:
        case TypeCategory::Object: break;
    }
    // A type whose size is 0 is given 4 bytes here.
    return {std::move(name), std::move(type), category, declared.size ? declared.size : 4, nullptr};
}

// Members are found in the class and then in its ancestors; instance and
// shared members, and constants, are each one list walked the same way.
template <class Entry, class Matches>
const Entry* HostClass::FindInChain(const HostClass* cls, std::vector<Entry> HostClass::*list, Matches matches) {
    // A match in the class wins over any in its ancestors, and within one class the earliest added
    // wins, so a subclass member shadows an inherited one of the same name.
    for (const HostClass* c = cls; c; c = c->parent_)
        for (const Entry& entry : c->*list)
            if (matches(entry)) return &entry;
    return nullptr;
}

const PropertySpec* HostClass::FindNamedProperty(std::vector<PropertySpec> HostClass::*list,
                                                 std::string_view name) const {
    // Names match without regard to case, as class names do.
    return FindInChain(this, list, [&](const PropertySpec& declared) { return EqualsNoCase(declared.name, name); });
}

// Methods match by signature rather than by name alone, so overloads of one name are kept apart.
TAVIfunction HostClass::FindMethodIn(MethodList HostClass::*list, const Declaration& wanted) const {
    auto found = FindInChain(this, list, [&](const MethodList::value_type& method) {
        return SameSignature(method.first, wanted);
    });
    return found ? found->second : nullptr;
}

// Properties added here are instance properties; the access, when given, overrides storage in the
// object's own property table.
void HostClass::AddProperty(std::string name, std::string type, std::shared_ptr<const PropertyAccess> access) {
    PropertySpec declared = MakePropertySpec(std::move(name), std::move(type));
    declared.access = std::move(access);
    properties_.push_back(std::move(declared));
}

const PropertySpec* HostClass::FindProperty(std::string_view name) const {
    return FindNamedProperty(&HostClass::properties_, name);
}

// Lists the class's own properties first and then each ancestor's, keeping same-named entries from
// every level; a shadowed one still appears.
std::vector<const PropertySpec*> HostClass::AllProperties() const {
    std::vector<const PropertySpec*> all;
    for (const HostClass* c = this; c; c = c->parent_)
        for (const PropertySpec& declared : c->properties_) all.push_back(&declared);
    return all;
}

// The declaration must parse, as std::get throws std::bad_variant_access when
// ParseMethodDeclaration returns anything but a Declaration.
void HostClass::AddMethod(const char* declaration, TAVIfunction function) {
    AddMethod(std::get<Declaration>(ParseMethodDeclaration(declaration)), function);
}

void HostClass::AddMethod(Declaration declaration, TAVIfunction function) {
    methods_.emplace_back(std::move(declaration), function);
}

TAVIfunction HostClass::FindMethod(const Declaration& wanted) const {
    return FindMethodIn(&HostClass::methods_, wanted);
}

// Unlike FindMethodIn, gathers every overload of the name down the whole chain, the class's own
// first, including those a subclass shadows.
std::vector<std::pair<const Declaration*, TAVIfunction>> HostClass::NamedIn(MethodList HostClass::*list,
                                                                             std::string_view name) const {
    std::vector<std::pair<const Declaration*, TAVIfunction>> named;
    for (const HostClass* c = this; c; c = c->parent_)
        for (const auto& [declaration, function] : c->*list)
            if (EqualsNoCase(declaration.name, name)) named.emplace_back(&declaration, function);
    return named;
}

std::vector<std::pair<const Declaration*, TAVIfunction>> HostClass::MethodsNamed(std::string_view name) const {
    return NamedIn(&HostClass::methods_, name);
}

void HostClass::AddSharedProperty(std::string name, std::string type, std::shared_ptr<const PropertyAccess> access) {
    PropertySpec declared = MakePropertySpec(std::move(name), std::move(type));
    declared.access = std::move(access);
    sharedProperties_.push_back(std::move(declared));
}

// Found with a null object, shared properties can be read or written only through their access;
// Read and Write fail for one that has none.
const PropertySpec* HostClass::FindSharedProperty(std::string_view name) const {
    return FindNamedProperty(&HostClass::sharedProperties_, name);
}

void HostClass::AddSharedMethod(Declaration declaration, TAVIfunction function) {
    sharedMethods_.emplace_back(std::move(declaration), function);
}

TAVIfunction HostClass::FindSharedMethod(const Declaration& wanted) const {
    return FindMethodIn(&HostClass::sharedMethods_, wanted);
}

std::vector<std::pair<const Declaration*, TAVIfunction>> HostClass::SharedMethodsNamed(std::string_view name) const {
    return NamedIn(&HostClass::sharedMethods_, name);
}

void HostClass::AddConstant(ConstantDeclaration constant) { constants_.push_back(std::move(constant)); }

const ConstantDeclaration* HostClass::FindConstant(std::string_view name) const {
    return FindInChain(this, &HostClass::constants_,
                       [&](const ConstantDeclaration& constant) { return EqualsNoCase(constant.name, name); });
}

// An unknown class, null or unparsable declaration gives null rather than throwing, unlike
// AddMethod.
TAVIfunction SharedMethod(std::string_view className, const char* declaration) {
    HostClass* cls = FindClass(className);
    if (!cls || !declaration) return nullptr;
    auto parsed = ParseMethodDeclaration(declaration);
    if (!std::holds_alternative<Declaration>(parsed)) return nullptr;
    return cls->FindSharedMethod(std::get<Declaration>(parsed));
}

const ConstantDeclaration* ClassConstant(std::string_view className, std::string_view constantName) {
    HostClass* cls = FindClass(className);
    return cls ? cls->FindConstant(constantName) : nullptr;
}

// The handle came from calloc in MakeObject, so it is released with free.
HostObject::~HostObject() { std::free(handle); }

// Runs the teardown of the nearest class in the chain that has one; an ancestor's destroyBody is
// skipped, so a class that needs it must call it itself.
void HostObject::Destroy() {
    // The body's owner may call back into the host with the dying object (a
    // plug-in's destructor asks for its instance data), so the object stays
    // reachable until its class is done with it. A release of itself it
    // makes meanwhile must not destroy it a second time.
    if (dying) return;
    // Raised before the class runs, so a nested Destroy through a self-release returns at the
    // check above.
    dying = true;
    // Compared after teardown to catch a class that retains or releases the dying object; the
    // count is reported, not corrected, and destruction goes on.
    int32_t referencesBefore = references;
    for (const HostClass* c = cls; c; c = c->parent()) {
        if (!c->destroyBody) continue;
        // Alive only for the duration of the class's teardown, so services it calls with this
        // object still find it.
        alive = true;
        c->destroyBody(*this);
        alive = false;
        break;
    }
    if (references != referencesBefore)
        Host::Instance().ledger().Problem(Describe() + " took or dropped references to itself while dying");
    // Drops each reference the property table holds, releasing only targets still alive, and then
    // clears the slot so the object keeps no dangling pointers.
    for (auto& [name, value] : properties) {
        if (value.reference && value.reference->alive)
            Host::Instance().ledger().Release(value.reference->handle, value.reference->kind, "object destruction");
        value.reference = nullptr;
    }
}

// For example "MemoryBlock #3"; an object with no class reads as "object #serial".
std::string HostObject::Describe() const {
    return (cls ? cls->name() : std::string("object")) + " #" + std::to_string(serial);
}

// The ledger owns the new object; the returned pointer stays valid only while the ledger keeps it.
HostObject* MakeObject(HostClass* cls) {
    if (!Host::Instance().AllocationAllowed()) return nullptr;
    // Two header words, then the class's own body (a memory block's size and
    // address, an array's storage), as old plug-ins read them directly.
    size_t size = sizeof(TAVIobjectStruct) + cls->bodySize;
    // calloc zeroes the header and the body, so a class's fields, such as a memory block's
    // ownsData and size, start at 0 before any constructBody runs.
    auto* handle = static_cast<TAVIobjectStruct*>(std::calloc(size, 1));
    if (!handle) return nullptr;
    auto object = std::make_unique<HostObject>();
    object->handle = handle;
    object->cls = cls;
    // The first header word holds the class pointer.
    handle->hostWord0 = reinterpret_cast<uintptr_t>(cls);
    HostObject* raw = object.get();
    Host::Instance().ledger().Add(handle, std::move(object));
    // The object is in the ledger first, so that its class may already hand
    // it to services while setting it up.
    for (const HostClass* c = cls; c; c = c->parent()) {
        // As in Destroy, only the nearest class with a constructBody runs.
        if (!c->constructBody) continue;
        c->constructBody(*raw);
        break;
    }
    return raw;
}

// A null handle returns null without reaching the ledger, so nothing is recorded; any other handle
// is checked by the ledger, which names `service` in a problem it records.
HostObject* LiveObject(TAVIobjectStruct* handle, const char* service) {
    if (!handle) return nullptr;
    return static_cast<HostObject*>(Host::Instance().ledger().Find(handle, ValueKind::Object, service));
}

HostObject* LiveObjectOf(TAVIobjectStruct* handle, std::string_view className, const char* service) {
    HostObject* object = LiveObject(handle, service);
    if (!object) return nullptr;
    HostClass* cls = FindClass(className);
    // An unknown class name counts as a mismatch too, and both cases are recorded as a problem of
    // `service`.
    if (!cls || !object->cls->IsA(cls)) {
        Host::Instance().ledger().Problem(std::string(service) + ": " + object->Describe() + " is not a " +
                                          std::string(className));
        return nullptr;
    }
    return object;
}

namespace {

// The declared property when a service of `wanted` type may read or write it:
// integers of any width meet, and a one-byte integer reads as a boolean.
const PropertySpec* Fitting(const PropertySpec* declared, PropertyCategory wanted) {
    // Examples: a Signed property of size 1 serves the Boolean service; a Colour property, stored
    // Unsigned, serves an int64 service; a Boolean property does not serve an integer service, as
    // Boolean is not integral.
    if (!declared) return nullptr;
    // Signed and Unsigned count as one family here, so any integer service may meet any integer
    // property.
    auto integral = [](PropertyCategory c) { return c == PropertyCategory::Signed || c == PropertyCategory::Unsigned; };
    bool fits = declared->category == wanted || (integral(declared->category) && integral(wanted)) ||
                (wanted == PropertyCategory::Boolean && declared->size == 1 && integral(declared->category));
    return fits ? declared : nullptr;
}

template <class T>
constexpr PropertyCategory CategoryOf() {
    // The order matters: bool is an unsigned integral type and would otherwise fall to Unsigned,
    // and void* is neither signed nor floating, so it needs its own test before the fallback.
    if constexpr (std::is_same_v<T, bool>) return PropertyCategory::Boolean;
    else if constexpr (std::is_same_v<T, TAVIstringStruct*>) return PropertyCategory::String;
    else if constexpr (std::is_same_v<T, TAVIobjectStruct*>) return PropertyCategory::Object;
    else if constexpr (std::is_same_v<T, void*>) return PropertyCategory::Pointer;
    else if constexpr (std::is_floating_point_v<T>) return PropertyCategory::Real;
    else if constexpr (std::is_signed_v<T>) return PropertyCategory::Signed;
    else return PropertyCategory::Unsigned;
}

// Only strings and objects carry a counted reference; every other type is copied as a number.
template <class T>
constexpr bool kIsReference = std::is_same_v<T, TAVIstringStruct*> || std::is_same_v<T, TAVIobjectStruct*>;

// Integers are kept as the property's own width, so a value read back through
// a narrower or wider service is converted as the language would.
int64_t StoreInteger(const PropertySpec& declared, int64_t value) {
    // Example: a Signed property of size 1 given 200 keeps 0xC8, whose top bit is set, so the sign
    // is extended and -56 is stored; an Unsigned size-2 property given -1 stores 65535. A size of
    // 8 or more keeps the value as it is.
    unsigned bits = declared.size * 8;
    if (bits >= 64) return value;
    uint64_t mask = (uint64_t{1} << bits) - 1;
    uint64_t cut = static_cast<uint64_t>(value) & mask;
    if (declared.category == PropertyCategory::Signed && (cut >> (bits - 1)))
        return static_cast<int64_t>(cut | ~mask);
    return static_cast<int64_t>(cut);
}

// The property's value with one reference for the caller when it is a
// String or Object.
bool Read(HostObject* object, const PropertySpec& declared, PropertyValue& value) {
    // An access object takes precedence over the table, and is the only path for a null object, as
    // shared properties pass one.
    if (declared.access) return declared.access->Get(object, value);
    if (!object) return false;
    ReadTableValue(*object, declared.name, value);
    return true;
}

// Stores a value whose String or Object is borrowed.
bool Write(HostObject* object, const PropertySpec& declared, const PropertyValue& value) {
    // As in Read, the access decides alone when present; a null object without one fails.
    if (declared.access) return declared.access->Set(object, value);
    if (!object) return false;
    WriteTableValue(*object, declared.name, value);
    return true;
}

// Hands a value read to the caller, who owns the reference it carries.
template <class T>
void Deliver(const PropertyValue& value, T* out) {
    // A null reference delivers a null handle; pointers travel as integers through intptr_t.
    if constexpr (kIsReference<T>) {
        *out = value.reference ? static_cast<T>(const_cast<void*>(value.reference->handle)) : nullptr;
    } else if constexpr (std::is_same_v<T, void*>) {
        *out = reinterpret_cast<void*>(static_cast<intptr_t>(value.integer));
    } else if constexpr (std::is_floating_point_v<T>) {
        *out = static_cast<T>(value.real);
    } else {
        *out = static_cast<T>(value.integer);
    }
}

// A value to store, converted to the property's own type; false for a
// string or object the host does not know.
template <class T>
bool Accept(const PropertySpec& declared, T incoming, PropertyValue& value) {
    // A null string or object is accepted with no reference, which clears the property when
    // written.
    if constexpr (kIsReference<T>) {
        if (!incoming) return true;
        ValueKind kind = std::is_same_v<T, TAVIstringStruct*> ? ValueKind::String : ValueKind::Object;
        // The ledger must know the handle as the matching kind; when it does not, the set fails
        // before anything is written.
        value.reference = Host::Instance().ledger().Find(incoming, kind, "TAVISetPropValue");
        return value.reference != nullptr;
    } else if constexpr (std::is_same_v<T, void*>) {
        value.integer = reinterpret_cast<intptr_t>(incoming);
    } else if constexpr (std::is_floating_point_v<T>) {
        // A 4-byte Real passes through float first, so a double stored there loses precision just
        // as the property would.
        value.real = declared.size == 4 ? static_cast<float>(incoming) : static_cast<double>(incoming);
    } else if constexpr (std::is_same_v<T, bool>) {
        // Any nonzero bool is stored as 1.
        value.integer = incoming ? 1 : 0;
    } else {
        value.integer = StoreInteger(declared, static_cast<int64_t>(incoming));
    }
    return true;
}

template <class T>
bool Get(HostObject* object, const PropertySpec* declared, T* out) {
    // A property missing or of the wrong category leaves `out` untouched and gives false; so does
    // a null `out`.
    declared = Fitting(declared, CategoryOf<T>());
    PropertyValue value;
    if (!declared || !out || !Read(object, *declared, value)) return false;
    Deliver(value, out);
    return true;
}

template <class T>
bool Set(HostObject* object, const PropertySpec* declared, T incoming) {
    // The steps run in order: Fitting, then Accept, which may look the incoming handle up in the
    // ledger, then Write; a failure at any step stops the later ones.
    declared = Fitting(declared, CategoryOf<T>());
    PropertyValue value;
    return declared && Accept(*declared, incoming, value) && Write(object, *declared, value);
}

}  // namespace

// The name is lowered, so the table is case-blind; operator[] inserts a default value for a
// property never written, so a first read yields zero or null and leaves an entry.
void ReadTableValue(HostObject& object, std::string_view name, PropertyValue& value) {
    value = object.properties[Lower(name)];
    // The caller owns the reference counted here and must release it.
    if (value.reference) ++value.reference->references;
}

void WriteTableValue(HostObject& object, std::string_view name, const PropertyValue& value) {
    PropertyValue& slot = object.properties[Lower(name)];
    // Example: writing an object back over itself with one reference would otherwise release it to
    // 0 and destroy it before the slot takes it again.
    if (value.reference) ++value.reference->references;  // before the old value goes, in case it is the same
    if (HostValue* old = slot.reference) Host::Instance().ledger().Release(old->handle, old->kind, "TAVISetPropValue");
    slot = value;
}

// Unlike Get, skips Fitting, so the caller gets the stored value whatever its category.
bool ReadProperty(TAVIobjectStruct* handle, const PropertySpec& declared, PropertyValue& value) {
    HostObject* object = LiveObject(handle, "ReadProperty");
    return object && Read(object, declared, value);
}

// Goes through Get with a null object, so only a shared property with an access can be read.
template <class T>
bool GetSharedProperty(std::string_view className, const char* property, T* out) {
    HostClass* cls = FindClass(className);
    return cls && property && Get(nullptr, cls->FindSharedProperty(property), out);
}

template <class T>
bool SetSharedProperty(std::string_view className, const char* property, T value) {
    HostClass* cls = FindClass(className);
    return cls && property && Set(nullptr, cls->FindSharedProperty(property), value);
}

namespace services {

// The property is found by name in the object's class and its ancestors, without regard to case.
template <class T>
bool GetProperty(TAVIobjectStruct* handle, const char* property, T* out) {
    HostObject* object = LiveObject(handle, "TAVIGetPropValue");
    return object && property && Get(object, object->cls->FindProperty(property), out);
}

template <class T>
bool SetProperty(TAVIobjectStruct* handle, const char* property, T value) {
    HostObject* object = LiveObject(handle, "TAVISetPropValue");
    return object && property && Set(object, object->cls->FindProperty(property), value);
}

}  // namespace services

// The templates are defined in this file, so each type the services and other files use is
// instantiated here explicitly.
#define TAV_PROPERTY_TYPE(T)                                                            \
    template bool services::GetProperty<T>(TAVIobjectStruct*, const char*, T*);       \
    template bool services::SetProperty<T>(TAVIobjectStruct*, const char*, T);        \
    template bool GetSharedProperty<T>(std::string_view, const char*, T*);            \
    template bool SetSharedProperty<T>(std::string_view, const char*, T);
TAV_PROPERTY_TYPE(bool)
TAV_PROPERTY_TYPE(int8_t)
TAV_PROPERTY_TYPE(uint8_t)
TAV_PROPERTY_TYPE(int16_t)
TAV_PROPERTY_TYPE(uint16_t)
TAV_PROPERTY_TYPE(int32_t)
TAV_PROPERTY_TYPE(uint32_t)
TAV_PROPERTY_TYPE(int64_t)
TAV_PROPERTY_TYPE(uint64_t)
TAV_PROPERTY_TYPE(float)
TAV_PROPERTY_TYPE(double)
TAV_PROPERTY_TYPE(void*)
TAV_PROPERTY_TYPE(TAVIstringStruct*)
TAV_PROPERTY_TYPE(TAVIobjectStruct*)
#undef TAV_PROPERTY_TYPE

namespace services {

// The name goes through ObjectType, so it is matched without regard to case.
TAVIobjectStruct* NewInstance(const char* className) {
    if (!className) return nullptr;
    return NewInstanceOfClass(ObjectType(className));
}

// The class reference is taken as a HostClass pointer, so it must be one that ObjectType handed
// out.
TAVIobjectStruct* NewInstanceOfClass(TAVIclassStruct* classRef) {
    if (!classRef) return nullptr;
    HostObject* object = MakeObject(reinterpret_cast<HostClass*>(classRef));
    return object ? object->handle : nullptr;
}

TAVIclassStruct* ObjectType(const char* className) {
    if (!className) return nullptr;
    HostClass* cls = FindClass(className);
    return cls ? cls->ref() : nullptr;
}

// A null class reference, or a handle that is not a live object, gives false.
bool ObjectIsa(TAVIobjectStruct* handle, TAVIclassStruct* classRef) {
    HostObject* object = LiveObject(handle, "RuntimeObjectIsa");
    return object && classRef && object->cls->IsA(reinterpret_cast<HostClass*>(classRef));
}

// A null object is ignored; any other is retained through the ledger, which names TAVILockObject
// in any problem.
void LockObject(TAVIobjectStruct* object) {
    if (object) Host::Instance().ledger().Retain(object, ValueKind::Object, "TAVILockObject");
}

void UnlockObject(TAVIobjectStruct* object) {
    if (object) Host::Instance().ledger().Release(object, ValueKind::Object, "TAVIUnlockObject");
}

// An unparsable declaration gives null; only instance methods are searched, not shared ones.
TAVIfunction LoadObjectMethod(TAVIobjectStruct* handle, const char* declaration) {
    HostObject* object = LiveObject(handle, "TAVILoadObjectMethod");
    if (!object || !declaration) return nullptr;
    auto parsed = ParseMethodDeclaration(declaration);
    if (!std::holds_alternative<Declaration>(parsed)) return nullptr;
    return object->cls->FindMethod(std::get<Declaration>(parsed));
}

}  // namespace services

namespace {

void AddObjectServices(ServiceTable& table) {
    using namespace services;
    // TAVInewInstanceWithClass shares NewInstanceOfClass with TAVInewInstanceOfClass.
    table.insert({
        TAV_PROVIDE(TAVInewInstance, NewInstance),
        TAV_PROVIDE(TAVInewInstanceOfClass, NewInstanceOfClass),
        TAV_PROVIDE(TAVInewInstanceWithClass, NewInstanceOfClass),
        TAV_PROVIDE(TAVIGetClassRef, ObjectType),
        TAV_PROVIDE(TAVIObjectIsA, ObjectIsa),
        TAV_PROVIDE(TAVILockObject, LockObject),
        TAV_PROVIDE(TAVIUnlockObject, UnlockObject),
        TAV_PROVIDE(TAVILoadObjectMethod, LoadObjectMethod),
    });
    // Several services share one template: Color and UInteger read and write uint32_t, Currency
    // int64_t, and Integer int32_t, so Fitting accepts any integer property for them.
    table.insert({
        TAV_PROVIDE(TAVIGetPropValueInt64, GetProperty<int64_t>),
        TAV_PROVIDE(TAVIGetPropValueUInt64, GetProperty<uint64_t>),
        TAV_PROVIDE(TAVIGetPropValueUInt32, GetProperty<uint32_t>),
        TAV_PROVIDE(TAVIGetPropValueUInt16, GetProperty<uint16_t>),
        TAV_PROVIDE(TAVIGetPropValueInt16, GetProperty<int16_t>),
        TAV_PROVIDE(TAVIGetPropValueInt8, GetProperty<int8_t>),
        TAV_PROVIDE(TAVIGetPropValueSingle, GetProperty<float>),
        TAV_PROVIDE(TAVIGetPropValuePtr, GetProperty<void*>),
        TAV_PROVIDE(TAVIGetPropValueInt32, GetProperty<int32_t>),
        TAV_PROVIDE(TAVIGetPropValueBoolean, GetProperty<bool>),
        TAV_PROVIDE(TAVIGetPropValueDouble, GetProperty<double>),
        TAV_PROVIDE(TAVIGetPropValueString, GetProperty<TAVIstringStruct*>),
        TAV_PROVIDE(TAVIGetPropValueObject, GetProperty<TAVIobjectStruct*>),
        TAV_PROVIDE(TAVIGetPropValueColor, GetProperty<uint32_t>),
        TAV_PROVIDE(TAVIGetPropValueCurrency, GetProperty<int64_t>),
        TAV_PROVIDE(TAVIGetPropValueInteger, GetProperty<int32_t>),
        TAV_PROVIDE(TAVIGetPropValueUInteger, GetProperty<uint32_t>),
        TAV_PROVIDE(TAVISetPropValueInt64, SetProperty<int64_t>),
        TAV_PROVIDE(TAVISetPropValueUInt64, SetProperty<uint64_t>),
        TAV_PROVIDE(TAVISetPropValueUInt32, SetProperty<uint32_t>),
        TAV_PROVIDE(TAVISetPropValueInt16, SetProperty<int16_t>),
        TAV_PROVIDE(TAVISetPropValueUInt16, SetProperty<uint16_t>),
        TAV_PROVIDE(TAVISetPropValueInt8, SetProperty<int8_t>),
        TAV_PROVIDE(TAVISetPropValueString, SetProperty<TAVIstringStruct*>),
        TAV_PROVIDE(TAVISetPropValueDouble, SetProperty<double>),
        TAV_PROVIDE(TAVISetPropValueObject, SetProperty<TAVIobjectStruct*>),
        TAV_PROVIDE(TAVISetPropValueInt32, SetProperty<int32_t>),
        TAV_PROVIDE(TAVISetPropValueBoolean, SetProperty<bool>),
        TAV_PROVIDE(TAVISetPropValueColor, SetProperty<uint32_t>),
        TAV_PROVIDE(TAVISetPropValueCurrency, SetProperty<int64_t>),
        TAV_PROVIDE(TAVISetPropValueInteger, SetProperty<int32_t>),
        TAV_PROVIDE(TAVISetPropValueUInteger, SetProperty<uint32_t>),
    });
}

// The index is cleared before the classes it points into, then the root class "Object" is added
// with no parent; any room whose start looks up "Object", as the memory blocks' does, needs this
// to have run first.
void StartObjects() {
    gClassIndex.clear();
    gClasses.clear();
    AddClass("Object", nullptr);
}

}  // namespace

// Supplies the object services and this room's start step.
const Room objectsRoom{"objects", &AddObjectServices, &StartObjects};

}  // namespace tavhost
