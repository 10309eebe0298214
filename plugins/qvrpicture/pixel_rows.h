// Whole rows of pixels from one format into another, compiled once per pair
// of formats (see WithPixelFormats).
#ifndef TAVORA_QVRPICTURE_PIXEL_ROWS_H
#define TAVORA_QVRPICTURE_PIXEL_ROWS_H

#include <cstring>

#include "pixel_formats.h"

template <class In, class Out>
inline void CopyPixels(const uint8_t* source, uint8_t* dest, int32_t count) {
    for (int32_t x = 0; x < count; ++x) ConvertPixel<In, Out>(source + x * In::kBytes, dest + x * Out::kBytes);
}

// Source pixel x lands at count - 1 - x.
template <class In, class Out>
inline void ReversePixels(const uint8_t* source, uint8_t* dest, int32_t count) {
    uint8_t* last = dest + (count - 1) * Out::kBytes;
    for (int32_t x = 0; x < count; ++x) ConvertPixel<In, Out>(source + x * In::kBytes, last - x * Out::kBytes);
}

// `count` pixels of one colour, packed once.
template <class Out>
inline void FillPixels(uint8_t* dest, int32_t count, Channels colour) {
    uint8_t packed[4] = {};
    Out::Pack(packed, colour);
    if constexpr (Out::kBytes == 4) {
        uint32_t word = LoadWord(packed);
        for (int32_t x = 0; x < count; ++x) StoreWord(dest + 4 * x, word);
    } else {
        for (int32_t x = 0; x < count; ++x) std::memcpy(dest + x * Out::kBytes, packed, Out::kBytes);
    }
}

#endif
