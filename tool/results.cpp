#include "results.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "classes/arrays.h"
#include "classes/encodings.h"
#include "classes/memoryblocks.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "classes/text.h"
#include "core/host.h"
#include "graphics/pictures.h"
#include "invoke/arguments.h"

namespace tavtool {

namespace {

using tavhost::TypeCategory;

std::string DescribeObject(TAVIobjectStruct* object);
std::string DescribeArray(TAVIarrayStruct* array);
std::string DescribeMemoryBlock(TAVImemoryBlockStruct* block);

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// "UTF-8 0x8000100": the name people know it by, and the code itself.
std::string DescribeEncoding(uint32_t code) {
    if (const tavhost::EncodingInfo* e = tavhost::EncodingByCode(code))
        return std::string(e->shownName) + " " + Hex(code);
    return Hex(code);
}

// Printable ASCII as is, line ends and other bytes escaped, so that a result
// of raw bytes stays one line.
std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') (out += '\\') += static_cast<char>(c);
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out + "\"";
}

template <class Number>
std::string Shortest(Number value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// "ProbeCounterQVR", then each property as "  Name = value"; an object in a
// property shows as its class name alone, so that no cycle of objects runs on.
std::string DescribeObject(TAVIobjectStruct* object) {
    std::string text = tavhost::ClassName(object);
    const tavhost::HostClass* cls = tavhost::FindClass(text);
    if (!cls) return text;
    for (const tavhost::PropertySpec* declared : cls->AllProperties()) {
        text += "\n  " + declared->name + " = ";
        tavhost::PropertyValue value;
        if (!tavhost::ReadProperty(object, *declared, value)) {
            text += "(not readable)";
            continue;
        }
        const tavhost::CallType type = tavhost::CallTypeOf(declared->type, false);
        tavhost::Slot slot{};
        if (value.reference) slot.pointer = const_cast<void*>(value.reference->handle);
        else if (type.category == TypeCategory::Real && type.bits == 32) slot.f32 = static_cast<float>(value.real);
        else if (type.category == TypeCategory::Real) slot.f64 = value.real;
        else slot.SetBits(static_cast<uint64_t>(value.integer), type.bits);
        text += DescribeValue(type, slot, false);
        // The reference the read handed over goes once the value is shown.
        if (value.reference)
            tavhost::Host::Instance().ledger().Release(value.reference->handle, value.reference->kind, "tavtool");
    }
    return text;
}

// "memoryblock of 3 bytes: 616263", every byte in hex.
std::string DescribeMemoryBlock(TAVImemoryBlockStruct* block) {
    static const char kDigits[] = "0123456789ABCDEF";
    const std::string bytes = tavhost::MemoryBlockBytes(block);
    std::string text = "memoryblock of " + std::to_string(bytes.size()) + " bytes: ";
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// "array of Int32, upper bound 2", then each element as "  (0) = 1".
std::string DescribeArray(TAVIarrayStruct* array) {
    const int32_t code = tavhost::ArrayElementCodeOf(array);
    const int32_t last = tavhost::ArrayUBoundOf(array);
    const char* name = tavhost::ArrayElementName(code);
    std::string text = std::string("array of ") + name + ", upper bound " + std::to_string(last);
    const tavhost::CallType type = tavhost::CallTypeOf(name, false);
    for (int32_t i = 0; i <= last; ++i) {
        tavhost::Slot slot{};
        std::memcpy(&slot, tavhost::ArrayElementAddress(array, i), tavhost::ArrayElementSize(code));
        text += "\n  (" + std::to_string(i) + ") = ";
        // Text has no reading here; the others are borrowed from the array.
        text += type.category == TypeCategory::Text ? "(Text)" : DescribeValue(type, slot, false);
    }
    return text;
}

}  // namespace

std::string DescribePicture(TAVIpictureStruct* picture) {
    std::string text = "picture " + std::to_string(tavhost::PictureWidth(picture)) + "x" +
                       std::to_string(tavhost::PictureHeight(picture));
    if (tavhost::PictureHasAlpha(picture)) text += " with alpha channel";
    if (tavhost::PictureMask(picture)) text += " with mask";
    return text;
}

std::string DescribeValue(const tavhost::CallType& type, const tavhost::Slot& slot, bool expand) {
    switch (type.category) {
        case TypeCategory::Void: return {};
        case TypeCategory::Signed: return std::to_string(slot.Signed(type.bits));
        case TypeCategory::Unsigned: return std::to_string(slot.Unsigned(type.bits));
        case TypeCategory::Colour: {
            char text[16];
            std::snprintf(text, sizeof text, slot.u32 > 0xFFFFFF ? "&c%08lX" : "&c%06lX",
                          static_cast<unsigned long>(slot.u32));
            return text;
        }
        case TypeCategory::Real: return type.bits == 32 ? Shortest(slot.f32) : Shortest(slot.f64);
        case TypeCategory::Boolean: return slot.u8 ? "true" : "false";
        case TypeCategory::String: {
            auto* string = static_cast<TAVIstringStruct*>(slot.pointer);
            if (!string) return "nil";
            const std::string bytes = tavhost::Bytes(string);
            return Quoted(bytes) + " (" + std::to_string(bytes.size()) + " bytes, encoding " +
                   DescribeEncoding(tavhost::Encoding(string)) + ")";
        }
        case TypeCategory::Object: {
            auto* object = static_cast<TAVIobjectStruct*>(slot.pointer);
            if (!object) return "nil";
            if (tavhost::IsPicture(object)) return DescribePicture(object);
            if (tavhost::ClassName(object) == tavhost::kMemoryBlockClassName) return DescribeMemoryBlock(object);
            if (!expand) return tavhost::ClassName(object);
            return tavhost::IsArray(object) ? DescribeArray(object) : DescribeObject(object);
        }
        case TypeCategory::Pointer: return slot.pointer ? Hex(reinterpret_cast<uintptr_t>(slot.pointer)) : "nil";
        case TypeCategory::Text: {
            auto* text = static_cast<RuntimeText*>(slot.pointer);
            if (!text) return "nil";
            const std::string utf8 = tavhost::TextUTF8(text);
            return Quoted(utf8) + " (" + std::to_string(utf8.size()) + " bytes, Text)";
        }
        case TypeCategory::Currency: break;
    }
    return {};
}

void PrintResult(const tavhost::Result& result) {
    if (result.type().category == TypeCategory::Void) return;
    std::printf("%s\n", DescribeValue(result.type(), result.slot()).c_str());
}

void PrintByRef(const std::vector<tavhost::ByRefValue>& byRef) {
    for (const tavhost::ByRefValue& variable : byRef)
        std::printf("%s = %s\n", variable.name.c_str(),
                    DescribeValue(variable.value.type(), variable.value.slot()).c_str());
}

}  // namespace tavtool
