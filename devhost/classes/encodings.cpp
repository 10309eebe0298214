/*
 * Finds entries of the encoding table by numeric code, by internet name ignoring case, or by any
 * of its three names after folding. Each lookup scans the table in order and returns the first
 * match, so an earlier entry wins when two share a name: "ISO-8859-1" finds Latin-1, not "none".
 */
#include "classes/encodings.h"

#include <string>

#include "language/names.h"
#include "tavi_types.h"

namespace tavhost {

namespace {
// Wide encodings take the converter name of the machine's byte order, e.g. "UTF-16LE" on a
// little-endian machine.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
}  // namespace

const EncodingInfo kEncodings[] = {
    {kTAVIEncodingUTF8, "utf-8", "UTF-8", "UTF-8"},
    {kTAVIEncodingUTF16, "utf-16", "UTF-16", kLittleEndian ? "UTF-16LE" : "UTF-16BE"},
    {kTAVIEncodingUTF32, "utf-32", "UTF-32", kLittleEndian ? "UTF-32LE" : "UTF-32BE"},
    {kTAVIEncodingASCII, "us-ascii", "ASCII", "ASCII"},
    {kTAVIEncodingLatin1, "iso-8859-1", "Latin-1", "ISO-8859-1"},
    {kTAVIEncodingWindows1252, "windows-1252", "Windows-1252", "WINDOWS-1252"},
    {kTAVIEncodingMacRoman, "macintosh", "MacRoman", "MACINTOSH"},
    // Bytes without an encoding read as ISO-8859-1, so every byte converts.
    {kTAVIEncodingNone, nullptr, "none", "ISO-8859-1"},
};
const size_t kEncodingCount = sizeof kEncodings / sizeof kEncodings[0];

const EncodingInfo* EncodingByCode(uint32_t code) {
    for (const EncodingInfo& e : kEncodings)
        if (e.code == code) return &e;
    return nullptr;
}

const EncodingInfo* EncodingByInternetName(std::string_view name) {
    for (const EncodingInfo& e : kEncodings)
        if (e.internetName && EqualsNoCase(e.internetName, name)) return &e;
    return nullptr;
}

const EncodingInfo* EncodingByAnyName(std::string_view name) {
    // Drops '-', '_' and spaces and lowers ASCII letters, so "ISO-8859-1" and "iso_88591" both
    // fold to "iso88591".
    auto key = [](std::string_view text) {
        std::string folded;
        for (char c : text)
            if (c != '-' && c != '_' && c != ' ') folded += LowerASCII(c);
        return folded;
    };
    const std::string wanted = key(name);
    for (const EncodingInfo& e : kEncodings) {
        // The null internet name of "none" is skipped here.
        for (const char* candidate : {e.internetName, e.shownName, e.iconvName})
            if (candidate && key(candidate) == wanted) return &e;
    }
    return nullptr;
}

}  // namespace tavhost
