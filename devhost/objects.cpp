// Host objects and classes: instances with typed properties, methods found by
// declaration, exceptions and the host's global methods.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "host.h"
#include "service_table.h"
#include "services.h"
#include "values.h"

namespace tavhost {

// Folds each byte through std::tolower. The cast to unsigned char keeps bytes above 0x7F in the
// range tolower accepts.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

namespace {
// The ledger tracks values by these pointers: a string's record address, or an object's handle.
const void* HandleOf(HostValue* value) {
    if (value->kind == ValueKind::String) return &static_cast<HostString*>(value)->record;
    return static_cast<HostObject*>(value)->handle;
}
}  // namespace

// Walks the parent chain starting from the class itself, so every class IsA itself and each of its
// ancestors.
bool HostClass::IsA(const HostClass* other) const {
    for (const HostClass* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

// Matches the type name without regard to letter case but keeps it as written in the spec. Any
// name not in the table becomes a 4-byte Object reference.
PropertySpec MakePropertySpec(std::string name, std::string type) {
    struct Known {
        const char* type;
        PropertyCategory category;
        unsigned size;
    };
    // Currency is stored as a signed 8-byte integer and color as an unsigned 4-byte integer, so
    // integer services reach both.
    static const Known kKnown[] = {
        {"integer", PropertyCategory::Signed, 4},   {"int32", PropertyCategory::Signed, 4},
        {"int64", PropertyCategory::Signed, 8},     {"int16", PropertyCategory::Signed, 2},
        {"int8", PropertyCategory::Signed, 1},      {"currency", PropertyCategory::Signed, 8},
        {"uinteger", PropertyCategory::Unsigned, 4}, {"uint32", PropertyCategory::Unsigned, 4},
        {"uint64", PropertyCategory::Unsigned, 8},  {"uint16", PropertyCategory::Unsigned, 2},
        {"uint8", PropertyCategory::Unsigned, 1},   {"byte", PropertyCategory::Unsigned, 1},
        {"color", PropertyCategory::Unsigned, 4},   {"double", PropertyCategory::Real, 8},
        {"single", PropertyCategory::Real, 4},      {"boolean", PropertyCategory::Boolean, 1},
        {"string", PropertyCategory::String, 4},    {"ptr", PropertyCategory::Pointer, 4},
    };
    std::string lower = Lower(type);
    for (const Known& known : kKnown)
        if (lower == known.type) return {std::move(name), std::move(type), known.category, known.size};
    return {std::move(name), std::move(type), PropertyCategory::Object, 4};
}

void HostClass::AddProperty(std::string name, std::string type) {
    properties_.push_back(MakePropertySpec(std::move(name), std::move(type)));
}

// Searches the class itself before its ancestors, so a subclass property hides a parent property
// of the same name. Names are compared in lower case.
const PropertySpec* HostClass::FindProperty(std::string_view name) const {
    std::string wanted = Lower(name);
    for (const HostClass* c = this; c; c = c->parent_)
        for (const PropertySpec& declared : c->properties_)
            if (Lower(declared.name) == wanted) return &declared;
    return nullptr;
}

// `std::get` throws std::bad_variant_access when the text does not parse, so `declaration` must be
// a valid method declaration.
void HostClass::AddMethod(const char* declaration, TAVIfunction function) {
    auto parsed = ParseMethodDeclaration(declaration);
    methods_.emplace_back(std::get<Declaration>(parsed), function);
}

// The class's own methods are tried before its ancestors', so a subclass entry with the same
// signature wins. Matching is by `SameSignature`, not by spelling.
TAVIfunction HostClass::FindMethod(const Declaration& wanted) const {
    for (const HostClass* c = this; c; c = c->parent_)
        for (const auto& [declaration, function] : c->methods_)
            if (SameSignature(declaration, wanted)) return function;
    return nullptr;
}

// Frees the handle block that `MakeObject` got from calloc.
HostObject::~HostObject() { std::free(handle); }

void HostObject::Destroy() {
    // Only the nearest class with a `destroyBody` runs it; ancestor bodies are not called.
    for (const HostClass* c = cls; c; c = c->parent()) {
        if (!c->destroyBody) continue;
        c->destroyBody(*this);
        break;
    }
    // Gives up the reference each object or string property holds, when the target is still alive,
    // and clears the slot.
    for (auto& [name, value] : properties) {
        if (value.reference && value.reference->alive)
            Host::Instance().ledger().Release(HandleOf(value.reference), value.reference->kind, "object destruction");
        value.reference = nullptr;
    }
}

std::string HostObject::Describe() const {
    return (cls ? cls->name() : std::string("object")) + " #" + std::to_string(serial);
}

// The caller does not own the result: ownership goes to the ledger, and the raw pointer is usable
// while the ledger keeps the object. Returns null when allocation fails.
HostObject* MakeObject(HostClass* cls) {
    // Two header words, then the class's own body (a memory block's size and
    // address, an array's storage), as old plug-ins read them directly.
    size_t size = sizeof(TAVIobjectStruct) + cls->bodySize;
    // calloc zeroes the header and the class body, so a new object starts with an all-zero body.
    auto* handle = static_cast<TAVIobjectStruct*>(std::calloc(size, 1));
    if (!handle) return nullptr;
    auto object = std::make_unique<HostObject>();
    object->handle = handle;
    object->cls = cls;
    // The class pointer is stored in the first header word.
    handle->hostWord0 = reinterpret_cast<uintptr_t>(cls);
    HostObject* raw = object.get();
    Host::Instance().ledger().Add(handle, std::move(object));
    return raw;
}

// Null for a null handle; otherwise the ledger's lookup with `service` named, which presumably
// reports a handle that is not a live object.
HostObject* LiveObject(TAVIobjectStruct* handle, const char* service) {
    if (!handle) return nullptr;
    return static_cast<HostObject*>(Host::Instance().ledger().Find(handle, ValueKind::Object, service));
}

namespace {


// The property slot a service may use, or null when the object has no such
// property or its type cannot be read or written as `category`.
PropertyValue* PropertySlot(TAVIobjectStruct* handle, const char* name, PropertyCategory wanted,
                            const char* service, const PropertySpec** declaredOut) {
    // Null when the handle is not a live object, the name is null, no class in the chain declares
    // the property, or the categories do not fit.
    HostObject* object = LiveObject(handle, service);
    if (!object || !name) return nullptr;
    const PropertySpec* declared = object->cls->FindProperty(name);
    if (!declared) return nullptr;
    auto integral = [](PropertyCategory c) { return c == PropertyCategory::Signed || c == PropertyCategory::Unsigned; };
    // Signed and unsigned services reach each other's properties, and a boolean service reaches
    // any 1-byte integer. For example, "integer" reads through the Int64 getter and "byte" through
    // the Bool getter, but "double" does not read through an integer getter.
    bool fits = declared->category == wanted || (integral(declared->category) && integral(wanted)) ||
                (wanted == PropertyCategory::Boolean && declared->size == 1 && integral(declared->category));
    if (!fits) return nullptr;
    *declaredOut = declared;
    // Slots are keyed by the declared name in lower case, so every spelling of the name reaches
    // the same value.
    return &object->properties[Lower(declared->name)];
}

// bool and the pointer types are tested first because they are neither floating point nor signed
// and would otherwise fall through to Unsigned.
template <class T>
constexpr PropertyCategory CategoryOf() {
    if constexpr (std::is_same_v<T, bool>) return PropertyCategory::Boolean;
    else if constexpr (std::is_same_v<T, TAVIstringStruct*>) return PropertyCategory::String;
    else if constexpr (std::is_same_v<T, TAVIobjectStruct*>) return PropertyCategory::Object;
    else if constexpr (std::is_same_v<T, void*>) return PropertyCategory::Pointer;
    else if constexpr (std::is_floating_point_v<T>) return PropertyCategory::Real;
    else if constexpr (std::is_signed_v<T>) return PropertyCategory::Signed;
    else return PropertyCategory::Unsigned;
}

// Integers are kept as the property's own width, so a value read back through
// a narrower or wider service is converted as the language would.
int64_t StoreInteger(const PropertySpec& declared, int64_t value) {
    // Cuts the value to the property's width and sign-extends signed types. An int8 given 200
    // keeps 0xC8, whose top bit is set, so it stores -56; a uint16 given -1 stores 65535.
    unsigned bits = declared.size * 8;
    if (bits >= 64) return value;
    uint64_t mask = (uint64_t{1} << bits) - 1;
    uint64_t cut = static_cast<uint64_t>(value) & mask;
    if (declared.category == PropertyCategory::Signed && (cut >> (bits - 1)))
        return static_cast<int64_t>(cut | ~mask);
    return static_cast<int64_t>(cut);
}

}  // namespace

namespace services {

template <class T>
bool GetProperty(TAVIobjectStruct* object, const char* property, T* out) {
    const PropertySpec* declared = nullptr;
    PropertyValue* slot = PropertySlot(object, property, CategoryOf<T>(), "TAVIGetPropValue", &declared);
    if (!slot || !out) return false;
    // A string or object read hands out its handle and increments the value's reference count,
    // balanced by the caller's unlock. An empty slot gives null and touches no count.
    if constexpr (std::is_same_v<T, TAVIstringStruct*> || std::is_same_v<T, TAVIobjectStruct*>) {
        // The caller owns the reference it is handed.
        T value = slot->reference ? static_cast<T>(const_cast<void*>(HandleOf(slot->reference))) : nullptr;
        if (slot->reference) ++slot->reference->references;
        *out = value;
    } else if constexpr (std::is_same_v<T, void*>) {
        *out = reinterpret_cast<void*>(static_cast<intptr_t>(slot->integer));
    } else if constexpr (std::is_floating_point_v<T>) {
        *out = static_cast<T>(slot->real);
    } else {
        *out = static_cast<T>(slot->integer);
    }
    return true;
}

// Returns false, changing nothing, when the slot does not fit or a non-null incoming reference is
// not live.
template <class T>
bool SetProperty(TAVIobjectStruct* object, const char* property, T value) {
    const PropertySpec* declared = nullptr;
    PropertyValue* slot = PropertySlot(object, property, CategoryOf<T>(), "TAVISetPropValue", &declared);
    if (!slot) return false;
    if constexpr (std::is_same_v<T, TAVIstringStruct*> || std::is_same_v<T, TAVIobjectStruct*>) {
        HostValue* incoming = nullptr;
        if (value) {
            incoming = std::is_same_v<T, TAVIstringStruct*>
                           ? static_cast<HostValue*>(LiveString(reinterpret_cast<TAVIstringStruct*>(value), "TAVISetPropValue"))
                           : static_cast<HostValue*>(LiveObject(reinterpret_cast<TAVIobjectStruct*>(value), "TAVISetPropValue"));
            if (!incoming) return false;
            ++incoming->references;  // before the old value goes, in case it is the same
        }
        // Releases the reference the slot held; setting null just clears it after this release.
        if (HostValue* old = slot->reference)
            Host::Instance().ledger().Release(HandleOf(old), old->kind, "TAVISetPropValue");
        slot->reference = incoming;
    } else if constexpr (std::is_same_v<T, void*>) {
        slot->integer = reinterpret_cast<intptr_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        // A 4-byte property goes through float, so the stored value keeps only single precision
        // even though the slot holds a double.
        slot->real = declared->size == 4 ? static_cast<float>(value) : static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        slot->integer = value ? 1 : 0;
    } else {
        // Booleans are stored as 1 or 0; other integers are stored cut to the property's width.
        slot->integer = StoreInteger(*declared, static_cast<int64_t>(value));
    }
    return true;
}

// Explicit instantiations, so other translation units can use these types without seeing the
// template bodies.
#define TAV_PROPERTY_TYPE(T)                                              \
    template bool GetProperty<T>(TAVIobjectStruct*, const char*, T*); \
    template bool SetProperty<T>(TAVIobjectStruct*, const char*, T);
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

TAVIobjectStruct* NewInstance(const char* className) {
    // A null name gives null, and an unknown class name gives null through `ObjectType`.
    if (!className) return nullptr;
    return NewInstanceOfClass(ObjectType(className));
}

TAVIobjectStruct* NewInstanceOfClass(TAVIclassStruct* classRef) {
    if (!classRef) return nullptr;
    // The class reference is read back as the HostClass pointer it stands for.
    HostObject* object = MakeObject(reinterpret_cast<HostClass*>(classRef));
    return object ? object->handle : nullptr;
}

TAVIclassStruct* ObjectType(const char* className) {
    if (!className) return nullptr;
    // Looks the class up by name without regard to letter case.
    HostClass* cls = Host::Instance().FindClass(className);
    return cls ? cls->ref() : nullptr;
}

// False when the handle is not live or `classRef` is null; otherwise walks the object's class
// chain looking for the given class.
bool ObjectIsa(TAVIobjectStruct* handle, TAVIclassStruct* classRef) {
    HostObject* object = LiveObject(handle, "RuntimeObjectIsa");
    return object && classRef && object->cls->IsA(reinterpret_cast<HostClass*>(classRef));
}

void LockObject(TAVIobjectStruct* object) {
    if (object) Host::Instance().ledger().Retain(object, ValueKind::Object, "TAVILockObject");
}

void UnlockObject(TAVIobjectStruct* object) {
    if (object) Host::Instance().ledger().Release(object, ValueKind::Object, "TAVIUnlockObject");
}

// Null when the object is not live, the declaration is null or does not parse, or no class in the
// chain has a method with that signature.
TAVIfunction LoadObjectMethod(TAVIobjectStruct* handle, const char* declaration) {
    HostObject* object = LiveObject(handle, "TAVILoadObjectMethod");
    if (!object || !declaration) return nullptr;
    auto parsed = ParseMethodDeclaration(declaration);
    if (!std::holds_alternative<Declaration>(parsed)) return nullptr;
    return object->cls->FindMethod(std::get<Declaration>(parsed));
}

// Any non-null module gives null; a null module looks the declaration up among the host's global
// methods.
TAVIfunction LoadGlobalMethod(const char* module, const char* declaration) {
    // Only the host's own global methods live outside a module.
    if (module || !declaration) return nullptr;
    return Host::Instance().GlobalMethod(declaration);
}

void RaiseException(TAVIobjectStruct* exception) {
    if (LiveObject(exception, "RuntimeRaiseException")) Host::Instance().Raise(exception);
}

// Calls the function directly and returns 0, and also returns 0 without calling anything when the
// function is null.
int32_t CallFunctionWithExceptionHandler(void (*function)(void*), void* userData) {
    if (!function) return 0;
    function(userData);
    return 0;
}

bool InDebugMode() { return Host::Instance().config().debugMode; }
bool InRuntime() { return Host::Instance().config().inRuntime; }
void YieldToTW() {}

void MessageBox(TAVIstringStruct* message) {
    if (HostString* string = LiveString(message, "RuntimeMsgBox")) {
        (void)string;  // a development host has no dialog to show
    }
}

int32_t Ticks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Counts sixtieths of a second on the monotonic clock. With 2 s and 500000000 ns: 2*60 +
    // 500000000/16666666 = 120 + 30 = 150. The result is cast to 32 bits.
    return static_cast<int32_t>(static_cast<int64_t>(now.tv_sec) * 60 + now.tv_nsec / (1000000000 / 60));
}

}  // namespace services

// Object is created first because the classes after it use it as their parent, and the exception
// classes all extend RuntimeException. Each global declaration must parse, because `std::get`
// throws otherwise.
void Host::InstallBuiltins() {
    HostClass* object = AddClass("Object", nullptr);
    HostClass* runtimeException = AddClass("RuntimeException", object);
    runtimeException->AddProperty("Message", "String");
    runtimeException->AddProperty("ErrorNumber", "Integer");
    for (const char* name : {"OutOfBoundsException", "OutOfMemoryException", "NilObjectException",
                             "UnsupportedOperationException", "IllegalCastException", "TypeMismatchException",
                             "InvalidArgumentException"})
        AddClass(name, runtimeException);
    AddClass("TextEncoding", object);

    auto global = [this](const char* declaration, TAVIfunction function) {
        globalMethods_.emplace_back(std::get<Declaration>(ParseMethodDeclaration(declaration)), function);
    };
    global(TAVI_LENB_DECLARATION, reinterpret_cast<TAVIfunction>(&services::LenB));
    global(TAVI_DEFINE_ENCODING_DECLARATION, reinterpret_cast<TAVIfunction>(&services::DefineEncoding));
    global("Ticks() as Integer", reinterpret_cast<TAVIfunction>(&services::Ticks));

    // Installed after Object, which those classes may look up as a parent.
    InstallArrayClasses(*this);
    InstallVariantClasses(*this);
    InstallMemoryBlockClasses(*this);
    InstallFolderItemClasses(*this);
}

// The declaration must parse, as with `AddMethod`.
void Host::AddGlobalMethod(const char* declaration, TAVIfunction function) {
    globalMethods_.emplace_back(std::get<Declaration>(ParseMethodDeclaration(declaration)), function);
}

// Compares in lower case and returns the first class added under that name.
HostClass* Host::FindClass(std::string_view name) const {
    std::string wanted = Lower(name);
    for (const auto& cls : classes_)
        if (Lower(cls->name()) == wanted) return cls.get();
    return nullptr;
}

// Each class lives in its own heap block, so the returned pointer stays valid as `classes_` grows.
HostClass* Host::AddClass(std::string name, HostClass* parent) {
    classes_.push_back(std::make_unique<HostClass>(std::move(name), parent));
    return classes_.back().get();
}

// Unparsable text gives null. The first entry with the same signature decides the result: if its
// registered name is in `hiddenGlobalMethods`, the result is null and later entries are not tried.
TAVIfunction Host::GlobalMethod(const char* declaration) const {
    auto parsed = ParseMethodDeclaration(declaration);
    if (!std::holds_alternative<Declaration>(parsed)) return nullptr;
    for (const auto& [known, function] : globalMethods_) {
        if (!SameSignature(known, std::get<Declaration>(parsed))) continue;
        if (config_.hiddenGlobalMethods.count(known.name)) return nullptr;
        return function;
    }
    return nullptr;
}

TAVIobjectStruct* Host::NewObject(std::string_view className) {
    HostClass* cls = FindClass(className);
    if (!cls) return nullptr;
    HostObject* object = MakeObject(cls);
    return object ? object->handle : nullptr;
}

// The code is set only when the object was created; the handle returned may be null.
TAVIobjectStruct* Host::NewTextEncoding(uint32_t code) {
    TAVIobjectStruct* handle = NewObject("TextEncoding");
    if (HostObject* object = LiveObject(handle, "NewTextEncoding")) object->encodingCode = code;
    return handle;
}

// Gives an empty string when the handle is not a live object.
std::string Host::ClassName(TAVIobjectStruct* handle) {
    HostObject* object = LiveObject(handle, "ClassName");
    return object ? object->cls->name() : std::string();
}

void Host::Raise(TAVIobjectStruct* exception) {
    // The host keeps the exception until the program's handler takes it; a
    // second raise in the same call replaces the first.
    if (pendingException_) {
        // The host count is lowered while the old exception is still looked up as live, before
        // `UnlockObject` gives up the host's lock on it.
        if (HostObject* old = LiveObject(pendingException_, "RuntimeRaiseException")) --old->hostReferences;
        services::UnlockObject(pendingException_);
    }
    // `TakeException` undoes this lock and the host-reference increment.
    services::LockObject(exception);
    if (HostObject* object = LiveObject(exception, "RuntimeRaiseException")) ++object->hostReferences;
    pendingException_ = exception;
}

std::optional<RaisedException> Host::TakeException() {
    if (!pendingException_) return std::nullopt;
    TAVIobjectStruct* exception = pendingException_;
    // Cleared first, so the exception is handed out at most once, even when it is no longer live.
    pendingException_ = nullptr;
    RaisedException raised;
    HostObject* object = LiveObject(exception, "TakeException");
    // An exception that is no longer live yields an empty RaisedException.
    if (!object) return raised;
    raised.className = object->cls->name();
    TAVIstringStruct* message = nullptr;
    // `GetProperty` hands over a counted reference, which `UnlockString` below gives back. The
    // message is converted from the string's own encoding to UTF-8.
    if (services::GetProperty<TAVIstringStruct*>(exception, "Message", &message) && message) {
        HostString* string = LiveString(message, "TakeException");
        if (string) ConvertBytes(string->view(), string->record.encoding, kTAVIEncodingUTF8, raised.message);
        services::UnlockString(message);
    }
    // When the property cannot be read, `errorNumber` keeps its default.
    services::GetProperty<int32_t>(exception, "ErrorNumber", &raised.errorNumber);
    // Balances the increment and lock taken in `Raise`.
    --object->hostReferences;
    services::UnlockObject(exception);
    return raised;
}


// Several service names reach one function: PluginNewInstanceOfClass and CreateInstance both
// create through `NewInstanceOfClass`.
void AddObjectServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_SERVICE("PluginNewInstance", TAVInewInstance, NewInstance),
        TAV_SERVICE("PluginNewInstanceOfClass", TAVInewInstanceOfClass, NewInstanceOfClass),
        TAV_SERVICE("CreateInstance", TAVInewInstanceWithClass, NewInstanceOfClass),
        TAV_SERVICE("pluginObjectType", TAVIGetClassRef, ObjectType),
        TAV_SERVICE("RuntimeObjectIsa", TAVIObjectIsA, ObjectIsa),
        TAV_SERVICE("TAVILockObject", TAVILockObject, LockObject),
        TAV_SERVICE("TAVIUnlockObject", TAVIUnlockObject, UnlockObject),
        TAV_SERVICE("TAVILoadObjectMethod", TAVILoadObjectMethod, LoadObjectMethod),
        TAV_SERVICE("TAVILoadGlobalMethod", TAVILoadFrameworkMethod, LoadGlobalMethod),
        TAV_SERVICE("RuntimeRaiseException", TAVIRaiseException, RaiseException),
        TAV_SERVICE("PluginCallFunctionWithExceptionHandler", TAVICallFunctionWithExceptionHandler,
                    CallFunctionWithExceptionHandler),
        TAV_SERVICE("TAVIInDebugMode", TAVIInDebugMode, InDebugMode),
        TAV_SERVICE("TAVIinRuntime", TAVIinRuntime, InRuntime),
        TAV_SERVICE("TAVIYieldToTW", TAVIYieldToTW, YieldToTW),
        TAV_SERVICE("RuntimeMsgBox", TAVIMessageBox, MessageBox),
    });
}

// Named variants share instantiations by width: Color, UInt32 and UInteger use uint32_t; Int,
// Integer and Int32 use int32_t; Currency and Int64 use int64_t.
void AddPropertyServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_SERVICE("TAVIGetPropValueInt64", TAVIGetPropValueInt64, GetProperty<int64_t>),
        TAV_SERVICE("TAVIGetPropValueUInt64", TAVIGetPropValueUInt64, GetProperty<uint64_t>),
        TAV_SERVICE("TAVIGetPropValueUInt32", TAVIGetPropValueUInt32, GetProperty<uint32_t>),
        TAV_SERVICE("TAVIGetPropValueUInt16", TAVIGetPropValueUInt16, GetProperty<uint16_t>),
        TAV_SERVICE("TAVIGetPropValueInt16", TAVIGetPropValueInt16, GetProperty<int16_t>),
        TAV_SERVICE("TAVIGetPropValueInt8", TAVIGetPropValueInt8, GetProperty<int8_t>),
        TAV_SERVICE("TAVIGetPropValueSingle", TAVIGetPropValueSingle, GetProperty<float>),
        TAV_SERVICE("TAVIGetPropValuePtr", TAVIGetPropValuePtr, GetProperty<void*>),
        TAV_SERVICE("TAVIGetPropValueInt", TAVIGetPropValueInt32, GetProperty<int32_t>),
        TAV_SERVICE("TAVIGetPropValueBool", TAVIGetPropValueBoolean, GetProperty<bool>),
        TAV_SERVICE("TAVIGetPropValueDouble", TAVIGetPropValueDouble, GetProperty<double>),
        TAV_SERVICE("TAVIGetPropValueString", TAVIGetPropValueString, GetProperty<TAVIstringStruct*>),
        TAV_SERVICE("TAVIGetPropValueObject", TAVIGetPropValueObject, GetProperty<TAVIobjectStruct*>),
        TAV_SERVICE("TAVIGetPropValueColor", TAVIGetPropValueColor, GetProperty<uint32_t>),
        TAV_SERVICE("TAVIGetPropValueCurrency", TAVIGetPropValueCurrency, GetProperty<int64_t>),
        TAV_SERVICE("TAVIGetPropValueInteger", TAVIGetPropValueInteger, GetProperty<int32_t>),
        TAV_SERVICE("TAVIGetPropValueUInteger", TAVIGetPropValueUInteger, GetProperty<uint32_t>),
        TAV_SERVICE("TAVISetPropValueInt64", TAVISetPropValueInt64, SetProperty<int64_t>),
        TAV_SERVICE("TAVISetPropValueUInt64", TAVISetPropValueUInt64, SetProperty<uint64_t>),
        TAV_SERVICE("TAVISetPropValueUInt32", TAVISetPropValueUInt32, SetProperty<uint32_t>),
        TAV_SERVICE("TAVISetPropValueInt16", TAVISetPropValueInt16, SetProperty<int16_t>),
        TAV_SERVICE("TAVISetPropValueUInt16", TAVISetPropValueUInt16, SetProperty<uint16_t>),
        TAV_SERVICE("TAVISetPropValueInt8", TAVISetPropValueInt8, SetProperty<int8_t>),
        TAV_SERVICE("TAVISetPropValueString", TAVISetPropValueString, SetProperty<TAVIstringStruct*>),
        TAV_SERVICE("TAVISetPropValueDouble", TAVISetPropValueDouble, SetProperty<double>),
        TAV_SERVICE("TAVISetPropValueObject", TAVISetPropValueObject, SetProperty<TAVIobjectStruct*>),
        TAV_SERVICE("TAVISetPropValueInt", TAVISetPropValueInt32, SetProperty<int32_t>),
        TAV_SERVICE("TAVISetPropValueBoolean", TAVISetPropValueBoolean, SetProperty<bool>),
        TAV_SERVICE("TAVISetPropValueColor", TAVISetPropValueColor, SetProperty<uint32_t>),
        TAV_SERVICE("TAVISetPropValueCurrency", TAVISetPropValueCurrency, SetProperty<int64_t>),
        TAV_SERVICE("TAVISetPropValueInteger", TAVISetPropValueInteger, SetProperty<int32_t>),
        TAV_SERVICE("TAVISetPropValueUInteger", TAVISetPropValueUInteger, SetProperty<uint32_t>),
    });
}

}  // namespace tavhost
