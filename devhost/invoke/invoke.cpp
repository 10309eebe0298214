/*
 * Turns command-line text into a call of a host function and reads back what it returns. Each text
 * is read as its parameter's declared type, and the arguments are laid out as libffi argument
 * types and addresses. The function is called between Host::Instance().CallBegins() and
 * CallEnds(), and its return word is read as the declared result type. Property reads and writes
 * follow the same path: the same type reading, the same bracketing, then TakeException() for
 * anything raised. Argument values are owned by an ArgumentValues set that is released after the
 * call, while byref variables hand their references to the Results kept in Invocation.byRef.
 */
#include "invoke/invoke.h"

#include <ffi.h>
#include <sys/resource.h>
#include <time.h>

#include <utility>

#include "classes/objects.h"
#include "classes/textencodings.h"
#include "core/host.h"
#include "invoke/arguments.h"
#include "language/names.h"

namespace tavhost {

namespace {

// Widths other than 8, 16 and 32 fall through to the 64-bit types. Strings, Text, objects and
// pointers all travel as one pointer word, taken after the switch.
ffi_type* FfiType(const CallType& type) {
    switch (type.category) {
        case TypeCategory::Void: return &ffi_type_void;
        case TypeCategory::Signed:
            switch (type.bits) {
                case 8: return &ffi_type_sint8;
                case 16: return &ffi_type_sint16;
                case 32: return &ffi_type_sint32;
                default: return &ffi_type_sint64;
            }
        case TypeCategory::Unsigned:
            switch (type.bits) {
                case 8: return &ffi_type_uint8;
                case 16: return &ffi_type_uint16;
                case 32: return &ffi_type_uint32;
                default: return &ffi_type_uint64;
            }
        case TypeCategory::Real: return type.bits == 32 ? &ffi_type_float : &ffi_type_double;
        case TypeCategory::Boolean: return &ffi_type_uint8;
        case TypeCategory::Colour: return &ffi_type_uint32;
        case TypeCategory::Currency: return &ffi_type_sint64;
        case TypeCategory::Pointer:
        case TypeCategory::String:
        case TypeCategory::Text:
        case TypeCategory::Object: break;
    }
    return &ffi_type_pointer;
}

// A scaled 64-bit number and the host's Text handle have no faithful reading
// here, so a call returning one is refused rather than guessed at.
bool Readable(const CallType& type) {
    return type.category != TypeCategory::Currency && type.category != TypeCategory::Text;
}

// The monotonic clock keeps elapsed times from jumping when the system clock is changed during a
// call.
double WallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// RUSAGE_SELF counts the whole process, so user time spent on other threads during the call is
// included.
double UserSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6;
}

// Everything that can refuse a call happens before the function is called,
// so a refusal never leaves a call half made. An instance, when there is
// one, goes before the arguments.
Invocation Call(TAVIfunction function, const Declaration& declaration, const std::string& text,
                const std::vector<std::string>& arguments, TAVIobjectStruct* const* instance = nullptr) {
    // The order of steps is what guarantees no refusal after the call. Counts, parameter fit and
    // result type are checked first, then every argument is converted, and only then is the
    // function called.
    Invocation invocation;
    const std::vector<Parameter>& parameters = declaration.parameters;
    // Example: three arguments to a two-parameter method are refused with "<text> takes 2
    // argument(s)" before anything is made.
    if (arguments.size() > parameters.size()) {
        invocation.refusal = text + " takes " + std::to_string(parameters.size()) + " argument(s)";
        return invocation;
    }
    // The argument each parameter takes, if any; a call that fits neither way
    // is read in order, and the first parameter left without a value refuses it.
    const bool byRefLeftOut = FitArguments(declaration, arguments.size()) == ArgumentFit::ByRefLeftOut;
    // Example with parameters (a, byref b, c) and two arguments under ByRefLeftOut: a gets
    // arguments[0], b is skipped and stays null, c gets arguments[1]. Under any other fit, b would
    // take arguments[1].
    std::vector<const std::string*> argumentOf(parameters.size(), nullptr);
    for (size_t i = 0, next = 0; i < parameters.size() && next < arguments.size(); ++i)
        if (!(byRefLeftOut && parameters[i].byRef)) argumentOf[i] = &arguments[next++];
    // The result type is checked before any argument is made, so an unreadable result costs no
    // host values.
    const CallType resultType = CallTypeOf(declaration.returnType, declaration.returnsArray);
    if (!Readable(resultType)) {
        invocation.refusal = "cannot read a result of type " + declaration.returnType;
        return invocation;
    }
    if (!function) {
        invocation.refusal = text + " has no function to call";
        return invocation;
    }

    // Released explicitly after the call, or by its destructor when a refusal returns early.
    ArgumentValues values;
    std::vector<Slot> slots(parameters.size());
    // A byref parameter is passed as the address of its variable's word.
    std::vector<Slot*> variables(parameters.size());
    // Kept parallel to `pointers`: entry k describes the argument whose address is pointers[k].
    // The instance, when given, is entry 0.
    std::vector<ffi_type*> types;
    std::vector<void*> pointers;
    if (instance) {
        types.push_back(&ffi_type_pointer);
        // libffi reads each argument through its address, so the instance is passed as the address
        // of the caller's pointer.
        pointers.push_back(const_cast<TAVIobjectStruct**>(instance));
    }
    // Pointers into it are taken as it fills, so it must not move.
    invocation.byRef.reserve(parameters.size());
    try {
        for (size_t i = 0; i < parameters.size(); ++i) {
            const Parameter& p = parameters[i];
            const CallType type = CallTypeOf(p.type, p.isArray);
            // ParamArray parameters are always refused, whatever argument is given.
            if (p.paramArray) throw ArgumentRefused{"cannot pass " + DescribeParameter(p) + " (ParamArray)"};
            if (p.byRef && !Readable(type))
                throw ArgumentRefused{"cannot pass " + DescribeParameter(p) + " (ByRef)"};
            // The initial value of a byref variable belongs to the variable.
            ArgumentValues initial;
            // A byref value's references go to a local set that is disowned below, so they pass to
            // the Result in invocation.byRef rather than being released with `values`.
            ArgumentValues& owner = p.byRef ? initial : values;
            if (argumentOf[i]) slots[i] = ArgumentFromText(p, type, *argumentOf[i], owner);
            else if (p.defaultValue || p.optional) slots[i] = DefaultArgument(p, type, owner);
            // A variable left out starts as a program's fresh one: zero, false or nil.
            else if (p.byRef) slots[i] = Slot{};
            else throw ArgumentRefused{"missing an argument for " + DescribeParameter(p)};
            // The callee receives variables[i], the address of the Result's slot, so whatever it
            // writes lands in invocation.byRef. This is why byRef must not reallocate after
            // reserve().
            if (p.byRef) {
                initial.Disown();
                invocation.byRef.push_back(ByRefValue{p.name, Result(type, slots[i])});
                variables[i] = invocation.byRef.back().value.variable();
                types.push_back(&ffi_type_pointer);
                pointers.push_back(&variables[i]);
            } else {
                types.push_back(FfiType(type));
                pointers.push_back(&slots[i]);
            }
        }
    } catch (ArgumentRefused& refused) {
        invocation.refusal = std::move(refused.message);
        // Clearing byRef drops the references of byref variables already made. `values` drops its
        // references in its destructor.
        invocation.byRef.clear();
        return invocation;
    }

    // The argument count includes the instance pointer when there is one.
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), FfiType(resultType),
                     types.data()) != FFI_OK) {
        invocation.refusal = "cannot prepare a call to " + text;
        invocation.byRef.clear();
        return invocation;
    }
    // libffi widens results narrower than a word to a whole ffi_arg.
    union {
        Slot slot;
        ffi_arg word;
    } returned{};
    // Only the call and its Host bracketing are timed. Argument conversion and result reading fall
    // outside the measured span.
    const double wallBefore = WallSeconds(), userBefore = UserSeconds();
    Host::Instance().CallBegins();
    ffi_call(&cif, FFI_FN(function), &returned, pointers.data());
    Host::Instance().CallEnds();
    invocation.userSeconds = UserSeconds() - userBefore;
    invocation.wallSeconds = WallSeconds() - wallBefore;

    Slot value = returned.slot;
    // The low bits are taken from the whole word rather than from the union's first bytes.
    // Example: an Int8 result of -1 comes back as a widened word, SetBits keeps 0xFF in u8, and i8
    // then reads -1.
    if (resultType.category != TypeCategory::Void && FfiType(resultType)->size < sizeof(ffi_arg))
        value.SetBits(returned.word, resultType.bits);
    invocation.result = Result(resultType, value);

    // The exception is collected after CallEnds, so a raise during the call is reported even
    // though a result word was read.
    invocation.raised = TakeException();
    // A program never sees the result of a call that raised, but a host value
    // in it still carries the caller's reference.
    if (invocation.raised) invocation.result.Release();
    // Argument values are released only after the call has returned and the result has been read.
    values.ReleaseAll();
    return invocation;
}

// A property's value in the word a result of its type keeps it in.
Slot SlotOf(const PropertyValue& value, const CallType& type) {
    // Example: an Int16 property whose integer is 70000 keeps only its low 16 bits, 4464.
    Slot slot{};
    if (value.reference) slot.pointer = const_cast<void*>(value.reference->handle);
    else if (type.category == TypeCategory::Real && type.bits == 32) slot.f32 = static_cast<float>(value.real);
    else if (type.category == TypeCategory::Real) slot.f64 = value.real;
    else slot.SetBits(static_cast<uint64_t>(value.integer), type.bits);
    return slot;
}

// The live object behind an instance property's instance; null for a shared
// property. False, with the invocation told why, when there is none.
bool PropertyObject(TAVIobjectStruct* instance, bool shared, HostObject*& object, Invocation& invocation) {
    object = nullptr;
    // A shared property needs no object and always succeeds here.
    if (shared) return true;
    if (!instance) {
        // A nil instance is reported as a raised NilObjectException, not a refusal, matching what
        // the host does for a program.
        invocation.raised = RaisedException{"NilObjectException", "", 0};
        return false;
    }
    object = LiveObject(instance, "property");
    if (!object) invocation.refusal = "the instance is not a live object";
    return object != nullptr;
}

}  // namespace

// Example with parameters (a, byref b, c) and none optional. Count 2 is not InOrder because c
// would be left out, but it fits ByRefLeftOut since a and c take the two values. Count 1 is None,
// because c has no value either way.
ArgumentFit FitArguments(const Declaration& declaration, size_t count) {
    const std::vector<Parameter>& parameters = declaration.parameters;
    if (count > parameters.size()) return ArgumentFit::None;
    auto leftOutFine = [](const Parameter& p) { return p.defaultValue || p.optional || p.extends || p.byRef; };
    bool inOrder = true;
    // Only the trailing parameters are checked; each must have a default, be optional, be an
    // extension or be byref.
    for (size_t i = count; i < parameters.size(); ++i) inOrder = inOrder && leftOutFine(parameters[i]);
    if (inOrder) return ArgumentFit::InOrder;
    size_t values = 0;
    bool valuesFit = true;
    for (const Parameter& p : parameters) {
        if (p.byRef) continue;
        // Counts the non-byref parameters, and checks only those beyond the given count.
        if (values++ >= count) valuesFit = valuesFit && leftOutFine(p);
    }
    // Also requires no more arguments than non-byref parameters.
    return valuesFit && count <= values ? ArgumentFit::ByRefLeftOut : ArgumentFit::None;
}

Invocation ReadPropertyOf(const PropertySpec& property, TAVIobjectStruct* instance, bool shared) {
    Invocation invocation;
    const CallType type = CallTypeOf(property.type, false);
    if (!Readable(type)) {
        invocation.refusal = "a value of type " + property.type + " cannot be read here";
        return invocation;
    }
    HostObject* object = nullptr;
    if (!PropertyObject(instance, shared, object, invocation)) return invocation;
    PropertyValue value;
    Host::Instance().CallBegins();
    // A shared property reads only through its accessor, with no instance; without an accessor,
    // `read` stays false and the read is refused.
    const bool read = shared ? property.access && property.access->Get(nullptr, value)
                             : ReadProperty(instance, property, value);
    Host::Instance().CallEnds();
    invocation.raised = TakeException();
    invocation.result = Result(type, SlotOf(value, type));
    // The result is built even when the getter raised, so that any reference it carries is dropped
    // here.
    if (invocation.raised) invocation.result.Release();
    else if (!read) invocation.refusal = "it has no getter (write-only)";
    return invocation;
}

Invocation WritePropertyOf(const PropertySpec& property, TAVIobjectStruct* instance, bool shared,
                           const std::string& text) {
    Invocation invocation;
    const CallType type = CallTypeOf(property.type, false);
    if (!Readable(type)) {
        invocation.refusal = "a value of type " + property.type + " cannot be written here";
        return invocation;
    }
    HostObject* object = nullptr;
    if (!PropertyObject(instance, shared, object, invocation)) return invocation;
    Parameter parameter;
    parameter.name = property.name;
    parameter.type = property.type;
    ArgumentValues values;
    PropertyValue value;
    try {
        const Slot slot = ArgumentFromText(parameter, type, text, values);
        switch (type.category) {
            case TypeCategory::String:
            case TypeCategory::Object:
                // The store borrows the value, which the argument set keeps until then.
                if (slot.pointer)
                    value.reference = Host::Instance().ledger().Find(
                        slot.pointer, type.category == TypeCategory::String ? ValueKind::String : ValueKind::Object,
                        "property");
                break;
            case TypeCategory::Real: value.real = type.bits == 32 ? slot.f32 : slot.f64; break;
            // Signed properties are sign-extended; the default branch zero-extends Unsigned,
            // Boolean, Colour and Currency.
            case TypeCategory::Signed: value.integer = slot.Signed(type.bits); break;
            // A Pointer property stores its address as an integer.
            case TypeCategory::Pointer: value.integer = static_cast<int64_t>(reinterpret_cast<intptr_t>(slot.pointer)); break;
            default: value.integer = static_cast<int64_t>(slot.Unsigned(type.bits)); break;
        }
    } catch (ArgumentRefused& refused) {
        invocation.refusal = std::move(refused.message);
        return invocation;
    }
    Host::Instance().CallBegins();
    bool written = false;
    // The accessor is tried first. Without one, only an instance object's table value can be
    // written, so a shared property without an accessor is refused as read-only.
    if (property.access) written = property.access->Set(object, value);
    else if (object) written = (WriteTableValue(*object, property.name, value), true);
    Host::Instance().CallEnds();
    invocation.raised = TakeException();
    if (!written && !invocation.raised) invocation.refusal = "it has no setter (read-only)";
    return invocation;
}

CallType CallTypeOf(std::string_view typeName, bool isArray) {
    // An array of any element type crosses as one 32-bit object reference.
    if (isArray) return {TypeCategory::Object, 32, false};
    const HostType& type = TypeNamed(typeName);
    // The classes an argument may name by text; every other class is passed as nil.
    const bool object = type.category == TypeCategory::Object;
    // Example: "picture" sets `picture`, since names compare without case. The same name for a
    // non-object type sets no flag.
    return {type.category,
            type.size * 8,
            object && EqualsNoCase(typeName, kTextEncodingClassName),
            object && EqualsNoCase(typeName, kPictureClassName),
            object && EqualsNoCase(typeName, kFolderItemClassName),
            object && EqualsNoCase(typeName, kVariantClassName),
            object && EqualsNoCase(typeName, kMemoryBlockClassName),
            object && EqualsNoCase(typeName, kGraphicsClassName)};
}

// Any width other than 8, 16 or 32 stores all 64 bits.
void Slot::SetBits(uint64_t bits, unsigned width) {
    switch (width) {
        case 8: u8 = static_cast<uint8_t>(bits); break;
        case 16: u16 = static_cast<uint16_t>(bits); break;
        case 32: u32 = static_cast<uint32_t>(bits); break;
        default: u64 = bits; break;
    }
}

// Sign extension comes from reading the narrow signed member: u8 0xFF read as i8 returns -1.
int64_t Slot::Signed(unsigned width) const {
    switch (width) {
        case 8: return i8;
        case 16: return i16;
        case 32: return i32;
        default: return i64;
    }
}

uint64_t Slot::Unsigned(unsigned width) const {
    switch (width) {
        case 8: return u8;
        case 16: return u16;
        case 32: return u32;
        default: return u64;
    }
}

// The moved-from Result is left with a Void type, so its destructor drops nothing. The reference
// moves with the slot.
Result::Result(Result&& other) noexcept : type_(std::exchange(other.type_, CallType{})), slot_(other.slot_) {}

Result& Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        // The target's own reference is dropped before the other's value is taken over.
        Release();
        type_ = std::exchange(other.type_, CallType{});
        slot_ = other.slot_;
    }
    return *this;
}

// Categories without an integer reading, such as Real, String or Object, give 0.
int64_t Result::integer() const {
    switch (type_.category) {
        case TypeCategory::Signed: return slot_.Signed(type_.bits);
        case TypeCategory::Unsigned:
        case TypeCategory::Colour:
        case TypeCategory::Boolean: return static_cast<int64_t>(slot_.Unsigned(type_.bits));
        default: return 0;
    }
}

double Result::real() const {
    if (type_.category != TypeCategory::Real) return 0.0;
    return type_.bits == 32 ? slot_.f32 : slot_.f64;
}

TAVIstringStruct* Result::string() const {
    return type_.category == TypeCategory::String ? static_cast<TAVIstringStruct*>(slot_.pointer) : nullptr;
}

TAVIobjectStruct* Result::object() const {
    return type_.category == TypeCategory::Object ? static_cast<TAVIobjectStruct*>(slot_.pointer) : nullptr;
}

void* Result::pointer() const { return type_.category == TypeCategory::Pointer ? slot_.pointer : nullptr; }

// Resetting to Void makes a second Release, such as the one in the destructor, drop nothing.
void Result::Release() {
    if (TAVIstringStruct* s = string()) Host::Instance().Release(s);
    else if (TAVIobjectStruct* o = object()) Host::Instance().Release(o);
    type_ = CallType{};
    slot_ = Slot{};
}

Invocation Invoke(const CallableMethod& method, const std::vector<std::string>& arguments) {
    return Call(method.function, method.declaration, method.text, arguments);
}

Invocation Invoke(TAVIfunction function, const Declaration& declaration, const std::vector<std::string>& arguments) {
    // The declaration's canonical text names the method in refusal messages.
    return Call(function, declaration, CanonicalText(declaration), arguments);
}

Invocation InvokeOn(TAVIobjectStruct* instance, TAVIfunction function, const Declaration& declaration,
                    const std::vector<std::string>& arguments) {
    // A program's call of a class's own method on nil never reaches the
    // method: the host raises instead.
    if (!instance && !IsExtensionMethod(function)) {
        Invocation invocation;
        invocation.raised = RaisedException{"NilObjectException", "", 0};
        return invocation;
    }
    // The address of this function's own parameter stays valid for the whole of Call.
    return Call(function, declaration, CanonicalText(declaration), arguments, &instance);
}

}  // namespace tavhost
