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

void PrintResult(const tavhost::Result& result) {
    const tavhost::CallType& type = result.type();
    const tavhost::Slot& slot = result.slot();
    switch (type.category) {
        case TypeCategory::Void: return;
        case TypeCategory::Signed: std::printf("%lld\n", static_cast<long long>(result.integer())); return;
        case TypeCategory::Unsigned:
            std::printf("%llu\n", static_cast<unsigned long long>(slot.Unsigned(type.bits)));
            return;
        case TypeCategory::Colour:
            std::printf(slot.u32 > 0xFFFFFF ? "&c%08lX\n" : "&c%06lX\n", static_cast<unsigned long>(slot.u32));
            return;
        case TypeCategory::Real:
            std::printf("%s\n", type.bits == 32 ? Shortest(slot.f32).c_str() : Shortest(slot.f64).c_str());
            return;
        case TypeCategory::Boolean: std::printf("%s\n", slot.u8 ? "true" : "false"); return;
        case TypeCategory::String: {
            TAVIstringStruct* string = result.string();
            if (!string) {
                std::printf("nil\n");
                return;
            }
            const std::string bytes = tavhost::Bytes(string);
            std::printf("%s (%zu bytes, encoding %s)\n", Quoted(bytes).c_str(), bytes.size(),
                        DescribeEncoding(tavhost::Encoding(string)).c_str());
            return;
        }
        case TypeCategory::Object: {
            TAVIobjectStruct* object = result.object();
            if (object && tavhost::IsPicture(object)) {
                std::printf("%s\n", DescribePicture(object).c_str());
                return;
            }
            std::printf("%s\n", object ? tavhost::ClassName(object).c_str() : "nil");
            return;
        }
        case TypeCategory::Pointer:
            std::printf("%s\n", result.pointer() ? Hex(reinterpret_cast<uintptr_t>(result.pointer())).c_str() : "nil");
            return;
        case TypeCategory::Currency:
        case TypeCategory::Text: return;
    }
}

}  // namespace tavtool
