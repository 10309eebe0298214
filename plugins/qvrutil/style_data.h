// The byte-level core of the utility plug-in's style-data decoding: the Mac
// style data (a count, then fixed 20-byte run records) and the Windows style
// data (variable-length records, one per byte of the text), each decoded by
// one pure function over the style bytes, with no host calls. The runs refer
// to the text by offset and length, so the decoders need only its length; the
// plug-in builds its host strings from those pieces.
//
// Style bytes come from files and the clipboard, so nothing in them is
// trusted. The decoders read nothing outside [styles, styles + stylesLength)
// (`styles` may be null only when the length is 0), and every piece of text
// or font name they return lies inside the text or the style bytes. A record
// that the style bytes hold only in part yields nothing: a Mac count larger
// than the records that follow it decodes the whole records there are, and a
// Windows record cut short by the end of the bytes is dropped.
#ifndef TAVORA_QVRUTIL_STYLE_DATA_H
#define TAVORA_QVRUTIL_STYLE_DATA_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace styledata {

// One decoded record, with the fields of a "StyleDataQVR" object; whatever
// the record's format does not carry stays 0 or false.
struct StyleRun {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool outline = false;
    bool shadow = false;
    bool condense = false;
    bool extend = false;
    bool colorAvailable = false;
    bool fontAvailable = false;

    int32_t textOffset = 0;
    int32_t textHeight = 0;
    int32_t fontID = 0;
    int32_t textSize = 0;
    int32_t textColor = 0;  // red in bits 16-23, green 8-15, blue 0-7
    int32_t red = 0;        // components 0 to 65535
    int32_t green = 0;
    int32_t blue = 0;
    int32_t style = 0;  // the raw face bits

    // The font name's bytes in the style data, when fontAvailable.
    size_t fontNameOffset = 0;
    size_t fontNameLength = 0;

    // The bytes of the text that the run covers. Without hasText the object's
    // Text stays nil and its TextLength 0; a run may cover zero bytes.
    bool hasText = false;
    size_t textStart = 0;
    size_t textLength = 0;
};

// Every field alike.
bool operator==(const StyleRun& a, const StyleRun& b);
inline bool operator!=(const StyleRun& a, const StyleRun& b) {
    return !(a == b);
}

// TextColor from 16-bit components: the high byte of each into its colour
// byte. Any int32 components are accepted (the object's setters pass what the
// program assigned); the shifts are arithmetic, as for signed values.
int32_t TextColorOf(int32_t red, int32_t green, int32_t blue);

// Empty when the style data is shorter than one record with its count, or
// its signed 16-bit count is below 1.
std::vector<StyleRun> DecodeMacStyleData(const uint8_t* styles, size_t stylesLength, size_t textLength);

// Empty when the style data holds no whole record. Record k covers byte k of
// the text; a record past the end of the text covers nothing (no hasText).
std::vector<StyleRun> DecodeWinStyleData(const uint8_t* styles, size_t stylesLength, size_t textLength);

}  // namespace styledata

#endif
