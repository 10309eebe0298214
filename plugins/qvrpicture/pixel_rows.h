// Whole rows of pixels from one format into another, compiled once per pair
// of formats (see WithPixelFormats).
#ifndef TAVORA_QVRPICTURE_PIXEL_ROWS_H
#define TAVORA_QVRPICTURE_PIXEL_ROWS_H

#include <emmintrin.h>

#include <cstring>

#include "pixel_formats.h"

template <class In, class Out>
inline void CopyPixels(const uint8_t* source, uint8_t* dest, int32_t count) {
    for (int32_t x = 0; x < count; ++x) ConvertPixel<In, Out>(source + x * In::kBytes, dest + x * Out::kBytes);
}

// Source pixel x lands at count - 1 - x; pairs whose conversion is a mask on
// the word move four at a time.
template <class In, class Out>
inline void ReversePixels(const uint8_t* source, uint8_t* dest, int32_t count) {
    int32_t x = 0;
    constexpr WordMask mask = WordMaskOf(In::kCode, Out::kCode);
    if constexpr (mask.exists) {
        const __m128i keep = _mm_set1_epi32(int(mask.keep)), set = _mm_set1_epi32(int(mask.set));
        for (; x + 4 <= count; x += 4) {
            __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
            words = _mm_shuffle_epi32(_mm_or_si128(_mm_and_si128(words, keep), set), 0x1B);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 4 * (count - 4 - x)), words);
        }
    }
    uint8_t* last = dest + (count - 1) * Out::kBytes;
    for (; x < count; ++x) ConvertPixel<In, Out>(source + x * In::kBytes, last - x * Out::kBytes);
}

// Asks for the cache lines of `bytes` bytes from `start` ahead of their use.
inline void Prefetch(const uint8_t* start, int32_t bytes) {
    constexpr uintptr_t kCacheLine = 64;
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(kCacheLine - 1);
    for (uintptr_t line = first; line < reinterpret_cast<uintptr_t>(start) + bytes; line += kCacheLine)
        _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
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
