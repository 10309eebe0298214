// Calling a registered method the way a program's call reaches it: each
// argument, given as text, becomes a value of its declared parameter type
// (arguments.h), the function is called with the host's calling convention,
// and what it hands back is read as a value of the declared result type.
//
// The host values made for the arguments belong to this layer and are
// released once the function has returned; the caller then holds only the
// result, which drops its reference when it goes. The reference ledger thus
// tells whether the callee kept or dropped a reference it should not have.
#ifndef TAVORA_DEVHOST_INVOKE_INVOKE_H
#define TAVORA_DEVHOST_INVOKE_INVOKE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/exceptions.h"
#include "classes/objects.h"
#include "language/declaration.h"
#include "language/types.h"
#include "registry/registry.h"
#include "tavi_host.h"

namespace tavhost {

// How a value of a declared type crosses a call.
struct CallType {
    TypeCategory category = TypeCategory::Void;  // Object for arrays and for every class
    unsigned bits = 0;                           // width of the value
    bool textEncoding = false;                   // a TextEncoding, which an argument may name
    bool picture = false;                        // a Picture, which an argument may read from a PNG file
    bool folderItem = false;                     // a FolderItem, which an argument may name by path
    bool variant = false;                        // a Variant, which an argument may fill with an array
    bool memoryBlock = false;                    // a MemoryBlock, which an argument may fill with bytes
    bool graphics = false;                       // a Graphics, which an argument may make with its picture
};

// The call type of a declared type name; `isArray` for "name() as T" and "as T()".
CallType CallTypeOf(std::string_view typeName, bool isArray);

// One argument or result word, whatever its width. The widest member comes
// first, so that `Slot{}` is all zero bits: nil, false and 0 at every width.
union Slot {
    uint64_t u64;
    int64_t i64;
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    float f32;
    double f64;
    void* pointer;

    // Stores the low `width` bits of a bit pattern, as a number that wide.
    void SetBits(uint64_t bits, unsigned width);
    // The number of `width` bits, sign- or zero-extended.
    int64_t Signed(unsigned width) const;
    uint64_t Unsigned(unsigned width) const;
};

// What a call handed back, read as its declared type. A host string or object
// in it carries the reference the callee gave its caller, dropped with the
// result.
class Result {
public:
    Result() = default;
    Result(CallType type, Slot slot) : type_(type), slot_(slot) {}
    ~Result() { Release(); }
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    const CallType& type() const { return type_; }
    const Slot& slot() const { return slot_; }
    // Signed results sign-extended; Unsigned, Colour and Boolean zero-extended.
    int64_t integer() const;
    double real() const;
    // Null when the result is not of that kind or is nil.
    TAVIstringStruct* string() const;
    TAVIobjectStruct* object() const;
    void* pointer() const;

    // Drops the result's host reference now; the result is empty afterwards.
    void Release();

    // The word a byref parameter's callee reads and writes through: a String
    // or object in it holds the variable's one reference, which a callee that
    // stores another value gives back first.
    Slot* variable() { return &slot_; }

private:
    CallType type_;
    Slot slot_{};
};

// A byref parameter's variable as the call left it.
struct ByRefValue {
    std::string name;
    Result value;
};

struct Invocation {
    // Why no call was made (an argument that does not read as its type, a
    // parameter or result that cannot cross, a method without a function);
    // empty when the function was called.
    std::string refusal;
    // Empty when the call was refused or raised: a program never sees the
    // result of a call that raised.
    Result result;
    std::optional<RaisedException> raised;
    // The byref parameters in declared order, each starting from its argument
    // (or default) and holding what the callee left in it; empty when the
    // call was refused.
    std::vector<ByRefValue> byRef;
    // Wall-clock and user processor time of the call itself, in seconds:
    // converting the arguments and reading the result are not in it.
    double wallSeconds = 0.0;
    double userSeconds = 0.0;

    bool called() const { return refusal.empty(); }
};

// How a number of arguments meets a declaration's parameters. In order, the
// parameters left out at the end taking their defaults (byref ones without a
// default starting empty); or, when that leaves a parameter without a value,
// only the parameters that are not byref, in order, every byref variable
// starting empty, as a program that has no use for them passes fresh ones.
enum class ArgumentFit { None, InOrder, ByRefLeftOut };
ArgumentFit FitArguments(const Declaration& declaration, size_t count);

// Calls `method` with one text per parameter as FitArguments places them; the
// parameters left out take their declared defaults, and byref ones without a
// default start empty.
Invocation Invoke(const CallableMethod& method, const std::vector<std::string>& arguments);
// Calls any function of the host's calling convention that `declaration` describes.
Invocation Invoke(TAVIfunction function, const Declaration& declaration, const std::vector<std::string>& arguments);
// Calls a method of a class with `instance` (borrowed) before the arguments,
// as the host calls instance methods and class extensions.
Invocation InvokeOn(TAVIobjectStruct* instance, TAVIfunction function, const Declaration& declaration,
                    const std::vector<std::string>& arguments);

// A property as a program reads it, `instance.Name`, or `Class.Name` for a
// shared one (`instance` null): the value as a result of the property's type,
// carrying the reference the read handed over. A nil instance of an instance
// property raises NilObjectException, as the host does.
Invocation ReadPropertyOf(const PropertySpec& property, TAVIobjectStruct* instance, bool shared);
// Stores `text`, read as the property's type as an argument is, the way
// `instance.Name = value` does; refused for a property without a setter.
Invocation WritePropertyOf(const PropertySpec& property, TAVIobjectStruct* instance, bool shared,
                           const std::string& text);

}  // namespace tavhost

#endif
