#include "style_data.h"

#include <algorithm>
#include <tuple>

namespace styledata {
namespace {

// The face booleans by bit, low bit first. Windows data carries the first
// three only.
constexpr bool StyleRun::*kFaceBits[] = {
    &StyleRun::bold,   &StyleRun::italic,   &StyleRun::underline, &StyleRun::outline,
    &StyleRun::shadow, &StyleRun::condense, &StyleRun::extend,
};
constexpr int kMacFaceBits = 7;
constexpr int kWinFaceBits = 3;

void SetFace(StyleRun& run, unsigned face, int bits) {
    for (int bit = 0; bit < bits; ++bit) run.*kFaceBits[bit] = (face >> bit & 1) != 0;
}

// Multi-byte fields lie little-endian, as the data was written.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Mac style data: a signed 16-bit count, then the run records.
constexpr size_t kMacCountSize = 2;
constexpr size_t kMacRecordSize = 20;
struct MacField {
    enum : size_t {
        Start = 0,   // int32, byte offset of the run into the text
        Height = 4,  // line height
        // 6: ascent, unused
        Font = 8,
        Face = 11,  // high byte of the word at 10; the low byte is unused
        Size = 12,
        Red = 14,
        Green = 16,
        Blue = 18,
    };
};

// Windows style data: flags, [name length, name], [red, blue, green], size.
constexpr uint8_t kWinFontName = 0x08;
constexpr uint8_t kWinColour = 0x10;
constexpr uint8_t kWinFaceMask = 0x07;
constexpr size_t kWinColourSize = 3;
constexpr int32_t kByteToComponent = 257;  // 0xAB becomes 0xABAB

}  // namespace

bool operator==(const StyleRun& a, const StyleRun& b) {
    auto fields = [](const StyleRun& r) {
        return std::tie(r.bold, r.italic, r.underline, r.outline, r.shadow, r.condense, r.extend, r.colorAvailable,
                        r.fontAvailable, r.textOffset, r.textHeight, r.fontID, r.textSize, r.textColor, r.red,
                        r.green, r.blue, r.style, r.fontNameOffset, r.fontNameLength, r.hasText, r.textStart,
                        r.textLength);
    };
    return fields(a) == fields(b);
}

int32_t TextColorOf(int32_t red, int32_t green, int32_t blue) {
    // Shifted as unsigned: the red byte of a negative component would make a
    // signed left shift undefined.
    const uint32_t r = static_cast<uint32_t>(red >> 8) << 16;
    const uint32_t g = static_cast<uint32_t>(green) & ~0xFFu;
    const uint32_t b = static_cast<uint32_t>(blue >> 8);
    return static_cast<int32_t>(r | g | b);
}

std::vector<StyleRun> DecodeMacStyleData(const uint8_t* styles, size_t stylesLength, size_t textLength) {
    std::vector<StyleRun> runs;
    if (stylesLength < kMacCountSize + kMacRecordSize) return runs;
    const int16_t count = static_cast<int16_t>(U16(styles));
    if (count < 1) return runs;
    // The count is not trusted: only the records wholly inside the data are
    // read, and the last of them is the last run.
    const size_t whole = (stylesLength - kMacCountSize) / kMacRecordSize;
    const size_t n = std::min(static_cast<size_t>(count), whole);
    runs.resize(n);

    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = styles + kMacCountSize + i * kMacRecordSize;
        StyleRun& run = runs[i];
        run.textOffset = I32(r + MacField::Start);
        run.textHeight = U16(r + MacField::Height);
        run.fontID = U16(r + MacField::Font);
        run.style = r[MacField::Face];
        SetFace(run, r[MacField::Face], kMacFaceBits);
        run.textSize = U16(r + MacField::Size);
        run.red = U16(r + MacField::Red);
        run.green = U16(r + MacField::Green);
        run.blue = U16(r + MacField::Blue);
        run.textColor = TextColorOf(run.red, run.green, run.blue);

        if (textLength == 0) continue;
        // In 64 bits: offsets anywhere in the int32 range must neither wrap
        // nor overflow when subtracted or added.
        const int64_t start = run.textOffset;
        const int64_t end = i + 1 < n ? I32(r + kMacRecordSize + MacField::Start) : static_cast<int64_t>(textLength);
        const int64_t length = end - start;
        if (start >= 0 && length >= 0 && start + length <= static_cast<int64_t>(textLength)) {
            run.hasText = true;
            run.textStart = static_cast<size_t>(start);
            run.textLength = static_cast<size_t>(length);
        }
    }
    return runs;
}

std::vector<StyleRun> DecodeWinStyleData(const uint8_t* styles, size_t stylesLength, size_t textLength) {
    std::vector<StyleRun> runs;
    size_t at = 0;
    while (at < stylesLength) {
        const uint8_t flags = styles[at];
        size_t next = at + 1;
        StyleRun run;
        if (flags & kWinFontName) {
            if (next >= stylesLength) break;
            run.fontAvailable = true;
            run.fontNameLength = styles[next];
            run.fontNameOffset = next + 1;
            next += 1 + run.fontNameLength;
        }
        size_t colour = 0;
        if (flags & kWinColour) {
            colour = next;
            next += kWinColourSize;
        }
        // The size byte ends the record; when it lies past the data, so do
        // the name and colour before it, and the record is cut short.
        if (next >= stylesLength) break;
        if (flags & kWinColour) {
            run.colorAvailable = true;
            run.red = styles[colour] * kByteToComponent;
            run.blue = styles[colour + 1] * kByteToComponent;
            run.green = styles[colour + 2] * kByteToComponent;
        }
        run.style = flags & kWinFaceMask;
        SetFace(run, flags, kWinFaceBits);
        run.textSize = styles[next];

        const size_t k = runs.size();
        if (k < textLength) {
            run.hasText = true;
            run.textStart = k;
            run.textLength = 1;
        }
        runs.push_back(run);
        at = next + 1;
    }
    return runs;
}

}  // namespace styledata
