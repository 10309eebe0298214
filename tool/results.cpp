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

// The escape of a byte, or of a code point below 0x80, that does not show as itself.
void EscapeByte(std::string& out, unsigned char c) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '"' || c == '\\') (out += '\\') += static_cast<char>(c);
    else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
    else {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
        out += escape;
    }
}

// Raw bytes: printable ASCII as is, every other byte escaped, so that a result
// of raw bytes stays one line.
std::string QuotedBytes(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) EscapeByte(out, c);
    return out + "\"";
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its
// code point; 0 when it is not one (overlong, a surrogate, past U+10FFFF, cut short).
size_t Utf8Sequence(std::string_view s, uint32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    size_t length;
    uint32_t least;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000, code = lead & 0x07u;
    else return 0;
    if (s.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Characters that would end the line on some terminals, or reorder what
// follows them: C1 controls, the line and paragraph separators, and the
// direction marks, embeddings, overrides and isolates.
bool HiddenControl(uint32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// UTF-8 text: its characters as they are, with the escapes above.
std::string QuotedText(std::string_view utf8) {
    std::string out = "\"";
    for (size_t at = 0; at < utf8.size();) {
        uint32_t code = 0;
        const size_t length = Utf8Sequence(utf8.substr(at), code);
        if (length <= 1) {
            EscapeByte(out, static_cast<unsigned char>(utf8[at]));
            ++at;
            continue;
        }
        if (HiddenControl(code)) {
            char escape[12];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
            out += escape;
        } else {
            out.append(utf8, at, length);
        }
        at += length;
    }
    return out + "\"";
}

// A host string as a person reads it: as characters when its encoding has
// them, else as bytes.
std::string QuotedString(std::string_view bytes, uint32_t encoding) {
    if (encoding == kTAVIEncodingUTF8) return QuotedText(bytes);
    std::string utf8;
    if (encoding != kTAVIEncodingNone && tavhost::ConvertBytes(bytes, encoding, kTAVIEncodingUTF8, utf8))
        return QuotedText(utf8);
    return QuotedBytes(bytes);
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
        // The reference the read handed over goes with the value, once shown.
        const tavhost::Invocation read = tavhost::ReadPropertyOf(*declared, object, false);
        if (!read.called() || read.raised) text += "(not readable)";
        else text += DescribeValue(read.result.type(), read.result.slot(), false);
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

std::string DescribeValue(const tavhost::CallType& type, const tavhost::Slot& slot, bool expand, bool bytesShown) {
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
            const tavhost::HostString* live = tavhost::LiveString(string, "tavtool");
            const std::string_view bytes = live ? live->view() : std::string_view();
            const uint32_t encoding = tavhost::Encoding(string);
            const std::string size =
                std::to_string(bytes.size()) + " bytes, encoding " + DescribeEncoding(encoding);
            return bytesShown ? QuotedString(bytes, encoding) + " (" + size + ")" : "string of " + size;
        }
        case TypeCategory::Object: {
            auto* object = static_cast<TAVIobjectStruct*>(slot.pointer);
            if (!object) return "nil";
            if (tavhost::IsPicture(object)) return DescribePicture(object);
            if (tavhost::ClassName(object) == tavhost::kMemoryBlockClassName)
                return bytesShown ? DescribeMemoryBlock(object)
                                  : "memoryblock of " + std::to_string(tavhost::MemoryBlockView(object).size()) +
                                        " bytes";
            if (!expand) return tavhost::ClassName(object);
            return tavhost::IsArray(object) ? DescribeArray(object) : DescribeObject(object);
        }
        case TypeCategory::Pointer: return slot.pointer ? Hex(reinterpret_cast<uintptr_t>(slot.pointer)) : "nil";
        case TypeCategory::Text: {
            auto* text = static_cast<RuntimeText*>(slot.pointer);
            if (!text) return "nil";
            const std::string utf8 = tavhost::TextUTF8(text);
            return QuotedText(utf8) + " (" + std::to_string(utf8.size()) + " bytes, Text)";
        }
        case TypeCategory::Currency: break;
    }
    return {};
}

void PrintResult(const tavhost::Result& result, std::FILE* to, bool bytesShown) {
    if (result.type().category == TypeCategory::Void) return;
    std::fprintf(to, "%s\n", DescribeValue(result.type(), result.slot(), true, bytesShown).c_str());
}

void PrintByRef(const std::vector<tavhost::ByRefValue>& byRef, std::FILE* to) {
    for (const tavhost::ByRefValue& variable : byRef)
        std::fprintf(to, "%s = %s\n", variable.name.c_str(),
                     DescribeValue(variable.value.type(), variable.value.slot()).c_str());
}

}  // namespace tavtool
