// Variants of the host. A variant that holds an object or an array is that
// object itself; one that holds a number, a Boolean, a string, Text or a
// pointer is a box of the class "Variant", whose value never changes. The box
// answers the language's conversions through the "VariantTo..." readers and
// through its properties, which are filled when it is made.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classes/arrays.h"

#include "classes/exceptions.h"
#include "classes/globals.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "classes/text.h"
#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

constexpr const char kVariantClassName[] = "Variant";
constexpr const char kDateClassName[] = "Date";
// Set only after the fill step in NewBox, so BoxOf rejects a Variant object whose box was never
// finished.
constexpr uint32_t kVariantMarker = 0x56415249;  // set once the box is filled

// Laid over the object's memory: the header comes first so object->handle points at it, and
// StartVariants sizes the body as everything after the header.
struct VariantObject {
    TAVIobjectStruct header;
    int32_t type;  // a VarTypeCode
    uint32_t marker;
    int64_t integer;   // signed integers, Booleans as 0 or 1
    uint64_t unsignedInteger;
    double real;       // Single and Double
    void* pointer;     // Ptr
    TAVIstringStruct* string;  // String, one reference held
    RuntimeText* text;         // Text, one reference held
};

VariantObject* BoxOf(HostObject* object) {
    // The class name must match exactly, so subclasses of Variant are not boxes.
    if (!object || object->cls->name() != kVariantClassName) return nullptr;
    auto* box = reinterpret_cast<VariantObject*>(object->handle);
    return box->marker == kVariantMarker ? box : nullptr;
}

VariantObject* LiveBox(TAVIobjectStruct* handle, const char* service) {
    if (!handle) return nullptr;
    return BoxOf(LiveObject(handle, service));
}

// Releases the one reference the box holds on its String or Text; clearing the fields means a
// second call releases nothing.
void DestroyBox(HostObject& object) {
    VariantObject* box = BoxOf(&object);
    if (!box) return;
    if (box->string) services::UnlockString(box->string);
    if (box->text) Host::Instance().ledger().Release(box->text, ValueKind::Text, "variant destruction");
    box->string = nullptr;
    box->text = nullptr;
}

// Booleans count as signed because they are stored as 0 or 1 in integer, so numeric reads of True
// give 1.
bool IsSigned(int32_t type) {
    return type == kVarTypeInteger || type == kVarTypeInt64 || type == kVarTypeInt8 || type == kVarTypeInt16 ||
           type == kVarTypeBoolean;
}

bool IsUnsigned(int32_t type) {
    return type == kVarTypeUInt8 || type == kVarTypeUInt16 || type == kVarTypeUInt32 || type == kVarTypeUInt64;
}

bool IsReal(int32_t type) { return type == kVarTypeSingle || type == kVarTypeDouble; }
bool IsTextual(int32_t type) { return type == kVarTypeString || type == kVarTypeText; }

// The characters of a String or Text box, as UTF-8.
std::string Characters(const VariantObject& box) {
    if (box.type == kVarTypeText) return TextUTF8(box.text);
    HostString* string = LiveString(box.string, "variant conversion");
    if (!string) return {};
    std::string utf8;
    // A String that does not convert to UTF-8 gives its raw bytes instead; a dead String gives no
    // characters.
    if (!ConvertBytes(string->view(), string->record.encoding, kTAVIEncodingUTF8, utf8)) utf8.assign(string->view());
    return utf8;
}

// A number at the start of a string, as the language's Val reads it: leading
// blanks, then digits with an optional fraction and exponent; 0 when none.
struct ParsedNumber {
    bool integral = true;
    int64_t integer = 0;
    double real = 0.0;
};

// strtoll wins when it read something, stopped before '.', 'e' or 'E' and did not overflow:
// "42abc" gives 42. "3.5" stops at '.', so strtod gives real 3.5; "abc" reads nothing and gives
// real 0; an overflowing "99999999999999999999" sets errno and falls to strtod.
ParsedNumber ParseNumber(const std::string& text) {
    ParsedNumber number;
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long whole = std::strtoll(start, &end, 10);
    if (end != start && *end != '.' && *end != 'e' && *end != 'E' && errno == 0) {
        number.integer = whole;
        number.real = static_cast<double>(whole);
        return number;
    }
    double real = std::strtod(start, &end);
    number.integral = false;
    number.real = end == start ? 0.0 : real;
    return number;
}

// A real number cut to a whole one toward zero, held within the 64-bit range.
int64_t Truncate(double value) {
    // NaN gives 0; 9223372036854775807.0 rounds to 2^63, so values at or beyond either end are
    // clamped before a cast that could not hold them. 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

int64_t AsInt64(const VariantObject& box) {
    if (IsSigned(box.type)) return box.integer;
    // Values above INT64_MAX wrap: UInt64 18446744073709551615 reads as -1.
    if (IsUnsigned(box.type)) return static_cast<int64_t>(box.unsignedInteger);
    if (IsReal(box.type)) return Truncate(box.real);
    if (box.type == kVarTypePtr) return static_cast<int64_t>(reinterpret_cast<uintptr_t>(box.pointer));
    if (IsTextual(box.type)) {
        ParsedNumber number = ParseNumber(Characters(box));
        // Text "7.9" parses as a real and truncates to 7; "7" keeps its exact 64-bit value.
        return number.integral ? number.integer : Truncate(number.real);
    }
    return 0;
}

double AsDouble(const VariantObject& box) {
    if (IsSigned(box.type)) return static_cast<double>(box.integer);
    if (IsUnsigned(box.type)) return static_cast<double>(box.unsignedInteger);
    if (IsReal(box.type)) return box.real;
    if (box.type == kVarTypePtr) return static_cast<double>(reinterpret_cast<uintptr_t>(box.pointer));
    // ParseNumber fills real for an integral parse too.
    if (IsTextual(box.type)) return ParseNumber(Characters(box)).real;
    return 0.0;
}

bool AsBoolean(const VariantObject& box) {
    if (IsTextual(box.type)) {
        // Only "true" in any case or a nonzero number is true: "TRUE" and "2" are true, "yes" and
        // "False" are false.
        std::string text = Lower(Characters(box));
        if (text == "true") return true;
        return ParseNumber(text).real != 0.0;
    }
    if (IsReal(box.type)) return box.real != 0.0;
    if (box.type == kVarTypePtr) return box.pointer != nullptr;
    if (IsUnsigned(box.type)) return box.unsignedInteger != 0;
    // Signed types, Booleans and any other type read the integer field.
    return box.integer != 0;
}

std::string AsText(const VariantObject& box) {
    char text[64] = "";
    if (IsTextual(box.type)) return Characters(box);
    // Boolean is tested before IsSigned, which also accepts it and would print 1 or 0.
    if (box.type == kVarTypeBoolean) return box.integer ? "True" : "False";
    if (IsSigned(box.type)) std::snprintf(text, sizeof text, "%" PRId64, box.integer);
    else if (IsUnsigned(box.type)) std::snprintf(text, sizeof text, "%" PRIu64, box.unsignedInteger);
    else if (box.type == kVarTypeSingle) std::snprintf(text, sizeof text, "%.7g", box.real);
    else if (box.type == kVarTypeDouble) std::snprintf(text, sizeof text, "%.15g", box.real);
    else if (box.type == kVarTypePtr)
        std::snprintf(text, sizeof text, "%" PRIuPTR, reinterpret_cast<uintptr_t>(box.pointer));
    // Any other type leaves text empty.
    return text;
}

TAVIstringStruct* NewUTF8String(const std::string& text) {
    // The caller holds the returned string and must unlock it, as NewBox does once StringValue is
    // set.
    return services::BuildStringWithEncoding(text.data(), static_cast<uint32_t>(text.size()), kTAVIEncodingUTF8);
}

// Makes the box with its value set by `fill`, then its properties.
template <class Fill>
TAVIobjectStruct* NewBox(int32_t type, Fill fill) {
    // Gives null when no Variant class is registered or MakeObject makes no object.
    HostClass* cls = FindClass(kVariantClassName);
    HostObject* object = cls ? MakeObject(cls) : nullptr;
    if (!object) return nullptr;
    auto* box = reinterpret_cast<VariantObject*>(object->handle);
    box->type = type;
    fill(*box);
    box->marker = kVariantMarker;

    TAVIobjectStruct* handle = object->handle;
    // Every property is derived once through the same readers the VariantTo services use, so the
    // properties match what those services return.
    const int64_t whole = AsInt64(*box);
    const double real = AsDouble(*box);
    services::SetProperty<int32_t>(handle, "Type", type);
    // Int32Value keeps the low 32 bits: a LongValue of 5000000000 gives 705032704.
    services::SetProperty<int32_t>(handle, "Int32Value", static_cast<int32_t>(whole));
    services::SetProperty<int64_t>(handle, "LongValue", whole);
    services::SetProperty<float>(handle, "SingleValue", static_cast<float>(real));
    services::SetProperty<double>(handle, "DoubleValue", real);
    services::SetProperty<bool>(handle, "BooleanValue", AsBoolean(*box));
    // A String box shares its own string with StringValue; every other box gets a fresh UTF-8
    // rendering, whose own reference is dropped once the property is set.
    if (box->type == kVarTypeString && box->string) {
        services::SetProperty<TAVIstringStruct*>(handle, "StringValue", box->string);
    } else {
        TAVIstringStruct* text = NewUTF8String(AsText(*box));
        services::SetProperty<TAVIstringStruct*>(handle, "StringValue", text);
        services::UnlockString(text);
    }
    return handle;
}

TAVIobjectStruct* SignedBox(int32_t type, int64_t value) {
    // The lambdas capture by reference, which holds because NewBox calls fill before returning.
    return NewBox(type, [&](VariantObject& box) { box.integer = value; });
}

TAVIobjectStruct* UnsignedBox(int32_t type, uint64_t value) {
    return NewBox(type, [&](VariantObject& box) { box.unsignedInteger = value; });
}

TAVIobjectStruct* RealBox(int32_t type, double value) {
    return NewBox(type, [&](VariantObject& box) { box.real = value; });
}

}  // namespace

namespace services {

TAVIobjectStruct* IntegerToVariant(int32_t value) { return SignedBox(kVarTypeInteger, value); }
TAVIobjectStruct* Int64ToVariant(int64_t value) { return SignedBox(kVarTypeInt64, value); }
TAVIobjectStruct* UInt32ToVariant(uint32_t value) { return UnsignedBox(kVarTypeUInt32, value); }
TAVIobjectStruct* UInt64ToVariant(uint64_t value) { return UnsignedBox(kVarTypeUInt64, value); }
TAVIobjectStruct* SingleToVariant(float value) { return RealBox(kVarTypeSingle, value); }
TAVIobjectStruct* DoubleToVariant(double value) { return RealBox(kVarTypeDouble, value); }
TAVIobjectStruct* BooleanToVariant(bool value) { return SignedBox(kVarTypeBoolean, value ? 1 : 0); }

TAVIobjectStruct* PtrToVariant(void* value) {
    return NewBox(kVarTypePtr, [&](VariantObject& box) { box.pointer = value; });
}

// A nil string is the empty string, as everywhere in the language.
TAVIobjectStruct* StringToVariant(TAVIstringStruct* value) {
    // A non-nil String that is not live gives null before any object is made; a live one is locked
    // so the box owns a reference that DestroyBox gives back, and nil becomes a new empty UTF-8
    // string.
    if (value && !LiveString(value, "StringToVariant")) return nullptr;
    return NewBox(kVarTypeString, [&](VariantObject& box) {
        if (value) LockString(value);
        box.string = value ? value : NewUTF8String("");
    });
}

// Nil Text is empty Text.
TAVIobjectStruct* NewVariantText(RuntimeText* value) {
    Ledger& ledger = Host::Instance().ledger();
    // Same rule as StringToVariant, with the Text reference kept through the ledger.
    if (value && !ledger.Find(value, ValueKind::Text, "PluginNewVariantText")) return nullptr;
    return NewBox(kVarTypeText, [&](VariantObject& box) {
        if (value) ledger.Retain(value, ValueKind::Text, "PluginNewVariantText");
        box.text = value ? value : NewText("");
    });
}

int32_t VarType(TAVIobjectStruct* value) {
    // Logged before any check, so nil calls appear too. Order matters: arrays before boxes, boxes
    // before Date, and Date, matched with IsA so its subclasses count, before plain objects.
    LogGlobalCall("VarType");
    if (!value) return kVarTypeNil;
    HostObject* object = LiveObject(value, "VarType");
    if (!object) return kVarTypeNil;
    if (IsArray(value)) return ArrayVarTypeOf(value);
    if (VariantObject* box = BoxOf(object)) return box->type;
    HostClass* date = FindClass(kDateClassName);
    if (date && object->cls->IsA(date)) return kVarTypeDate;
    return kVarTypeObject;
}

// Anything but a box (nil, an object, an array) reads as the neutral value.
int32_t VariantToInt32(TAVIobjectStruct* variant) {
    // Nil, dead, non-Variant and unfinished objects read as 0; the 64-bit value is narrowed as for
    // Int32Value.
    VariantObject* box = LiveBox(variant, "VariantToInt32");
    return box ? static_cast<int32_t>(AsInt64(*box)) : 0;
}

int64_t VariantToInt64(TAVIobjectStruct* variant) {
    VariantObject* box = LiveBox(variant, "VariantToInt64");
    return box ? AsInt64(*box) : 0;
}

float VariantToSingle(TAVIobjectStruct* variant) {
    VariantObject* box = LiveBox(variant, "VariantToSingle");
    return box ? static_cast<float>(AsDouble(*box)) : 0.0f;
}

double VariantToDouble(TAVIobjectStruct* variant) {
    VariantObject* box = LiveBox(variant, "VariantToDouble");
    return box ? AsDouble(*box) : 0.0;
}

bool VariantToBoolean(TAVIobjectStruct* variant) {
    VariantObject* box = LiveBox(variant, "VariantToBoolean");
    return box && AsBoolean(*box);
}

TAVIstringStruct* VariantToString(TAVIobjectStruct* variant) {
    VariantObject* box = LiveBox(variant, "VariantToString");
    if (!box) return nullptr;
    // A String box hands back its own string with one more lock, which the caller must release;
    // other boxes give a new UTF-8 string, and anything but a box gives nil rather than an empty
    // string.
    if (box->type == kVarTypeString) {
        LockString(box->string);
        return box->string;
    }
    return NewUTF8String(AsText(*box));
}

}  // namespace services

namespace {

void StartVariants() {
    HostClass* variant = AddClass(kVariantClassName, FindClass("Object"));
    // The body is what follows the header in VariantObject; destroyBody lets the box give back its
    // String and Text references.
    variant->bodySize = sizeof(VariantObject) - sizeof(TAVIobjectStruct);
    variant->destroyBody = &DestroyBox;
    variant->AddProperty("Type", "Integer");
    variant->AddProperty("Int32Value", "Int32");
    variant->AddProperty("LongValue", "Int64");
    variant->AddProperty("SingleValue", "Single");
    variant->AddProperty("DoubleValue", "Double");
    variant->AddProperty("BooleanValue", "Boolean");
    // These names and types must match the SetProperty calls in NewBox.
    variant->AddProperty("StringValue", "String");
    // Dates are objects with a variant type of their own, and so are their
    // arrays (kElementObject made with kVarTypeDate).
    AddClass(kDateClassName, FindClass("Object"))->AddProperty("TotalSeconds", "Double");
    AddGlobalMethod(TAVI_VARTYPE_DECLARATION,
                         Provided<TAVIVarType_fn, &services::VarType>());
}

void AddVariantServices(ServiceTable& table) {
    using namespace services;
    // TAVINewVariantInteger and TAVINewVariantInt32 both make an Integer box.
    table.insert({
        TAV_PROVIDE(TAVINewVariantInteger, IntegerToVariant),
        TAV_PROVIDE(TAVINewVariantInt32, IntegerToVariant),
        TAV_PROVIDE(TAVINewVariantInt64, Int64ToVariant),
        TAV_PROVIDE(TAVINewVariantUInt32, UInt32ToVariant),
        TAV_PROVIDE(TAVINewVariantUInt64, UInt64ToVariant),
        TAV_PROVIDE(TAVINewVariantSingle, SingleToVariant),
        TAV_PROVIDE(TAVINewVariantDouble, DoubleToVariant),
        TAV_PROVIDE(TAVINewVariantBoolean, BooleanToVariant),
        TAV_PROVIDE(TAVINewVariantPtr, PtrToVariant),
        TAV_PROVIDE(TAVINewVariantString, StringToVariant),
        TAV_PROVIDE(TAVINewVariantText, NewVariantText),
        TAV_PROVIDE(TAVIVariantToInt32, VariantToInt32),
        TAV_PROVIDE(TAVIVariantToInt64, VariantToInt64),
        TAV_PROVIDE(TAVIVariantToSingle, VariantToSingle),
        TAV_PROVIDE(TAVIVariantToDouble, VariantToDouble),
        TAV_PROVIDE(TAVIVariantToBoolean, VariantToBoolean),
        TAV_PROVIDE(TAVIVariantToString, VariantToString),
    });
}

}  // namespace

// Unlike the text room, this one also has a start step, which registers the Variant and Date
// classes.
const Room variantsRoom{"variants", &AddVariantServices, &StartVariants};

}  // namespace tavhost
