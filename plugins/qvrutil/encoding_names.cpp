// The internet names of the host's encoding codes. Programs compare these
// names, so they stay as the host has always answered them; a code listed
// twice answers its later entry.
#include "util_methods.h"

namespace {

struct EncodingName {
    uint32_t code;
    const char* name;
};

constexpr EncodingName kEncodingNames[] = {
    // The Mac script codes; 8 and 32 have no name.
    {0, "macintosh"}, {1, "Shift_JIS"}, {2, "Big5"}, {3, "EUC-KR"}, {4, "X-MAC-ARABIC"}, {5, "X-MAC-HEBREW"},
    {6, "X-MAC-GREEK"}, {7, "X-MAC-CYRILLIC"}, {9, "X-MAC-DEVANAGARI"}, {10, "X-MAC-GURMUKHI"},
    {11, "X-MAC-GUJARATI"}, {12, "X-MAC-ORIYA"}, {13, "X-MAC-BENGALI"}, {14, "X-MAC-TAMIL"},
    {15, "X-MAC-TELUGU"}, {16, "X-MAC-KANNADA"}, {17, "X-MAC-MALAYALAM"}, {18, "X-MAC-SINHALESE"},
    {19, "X-MAC-BURMESE"}, {20, "X-MAC-KHMER"}, {21, "TIS-620"}, {22, "X-MAC-LAOTIAN"}, {23, "X-MAC-GEORGIAN"},
    {24, "X-MAC-ARMENIAN"}, {25, "GB2312"}, {26, "X-MAC-TIBETAN"}, {27, "X-MAC-MONGOLIAN"},
    {28, "X-MAC-ETHIOPIC"}, {29, "X-MAC-CE"}, {30, "X-MAC-VIETNAMESE"}, {31, "X-MAC-EXTARABIC"},
    {33, "Adobe-Symbol-Encoding"}, {34, "X-MAC-DINGBATS"}, {35, "X-MAC-TURKISH"}, {36, "X-MAC-CROATIAN"},
    {37, "X-MAC-ICELANDIC"}, {38, "X-MAC-ROMANIAN"}, {39, "MacCeltic"}, {40, "MacGaelic"},
    // Unicode.
    {0x100, "UTF-16"}, {0x8000100, "UTF-8"}, {0xC000100, "UTF-32"}, {0x10000100, "UTF-16BE"},
    {0x14000100, "UTF-16LE"}, {0x18000100, "UTF-32BE"}, {0x1C000100, "UTF-32LE"},
    // ISO 8859.
    {513, "ISO-8859-1"}, {514, "ISO-8859-2"}, {515, "ISO-8859-3"}, {516, "ISO-8859-4"}, {517, "ISO-8859-5"},
    {518, "ISO-8859-6-I"}, {519, "ISO-8859-7"}, {520, "ISO-8859-8-I"}, {521, "ISO-8859-9"}, {522, "ISO-8859-10"},
    {525, "ISO-8859-13"}, {526, "ISO-8859-14"}, {527, "ISO-8859-15"},
    // DOS code pages.
    {1024, "cp437"}, {1029, "cp737"}, {1030, "cp775"}, {1040, "cp850"}, {1041, "IBM851"}, {1042, "cp852"},
    {1043, "cp855"}, {1044, "cp857"}, {1045, "cp860"}, {1046, "cp861"}, {1047, "DOS-862"}, {1048, "cp863"},
    {1049, "cp864"}, {1050, "cp865"}, {1051, "cp866"}, {1052, "IBM869"}, {1053, "TIS-620"}, {1056, "Shift_JIS"},
    {1057, "GBK"}, {1058, "EUC-KR"}, {1059, "Big5"},
    // Windows code pages.
    {1280, "windows-1252"}, {1281, "windows-1250"}, {1282, "windows-1251"}, {1283, "windows-1253"},
    {1284, "windows-1254"}, {1285, "windows-1255"}, {1286, "windows-1256"}, {1287, "windows-1257"},
    {1288, "windows-1258"}, {1296, "Johab"},
    // Others.
    {1536, "US-ASCII"}, {2561, "Shift_JIS"}, {2562, "KOI8-R"}, {2564, "ISO-8859-1"},
};

}  // namespace

// Searched from the end, so that the later entry of a code listed twice wins.
const char* EncodingNameFor(uint32_t code) {
    for (size_t i = sizeof kEncodingNames / sizeof kEncodingNames[0]; i-- > 0;)
        if (kEncodingNames[i].code == code) return kEncodingNames[i].name;
    return nullptr;
}
