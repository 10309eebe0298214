#include "results.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "classes/encodings.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "graphics/pictures.h"

namespace tavtool {

namespace {

using tavhost::TypeCategory;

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

}  // namespace

std::string DescribePicture(TAVIpictureStruct* picture) {
    std::string text = "picture " + std::to_string(tavhost::PictureWidth(picture)) + "x" +
                       std::to_string(tavhost::PictureHeight(picture));
    if (tavhost::PictureHasAlpha(picture)) text += " with alpha channel";
    if (tavhost::PictureMask(picture)) text += " with mask";
    return text;
}

std::string DescribeValue(const tavhost::CallType& type, const tavhost::Slot& slot) {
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
            return tavhost::ClassName(object);
        }
        case TypeCategory::Pointer: return slot.pointer ? Hex(reinterpret_cast<uintptr_t>(slot.pointer)) : "nil";
        case TypeCategory::Currency:
        case TypeCategory::Text: break;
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
