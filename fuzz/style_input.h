// What the style-data fuzz targets share: the input split into the text's
// length (two bytes, little-endian) and the style bytes after it, which are
// copied into a heap block of exactly their length so that AddressSanitizer
// catches a read past them or before them.
#ifndef TAVORA_FUZZ_STYLE_INPUT_H
#define TAVORA_FUZZ_STYLE_INPUT_H

#include <algorithm>
#include <cstring>
#include <memory>

#include "check.h"
#include "style_data.h"

namespace fuzz {

struct StyleInput {
    StyleInput(const uint8_t* data, size_t size) {
        const size_t header = size < 2 ? size : 2;
        textLength = header == 2 ? static_cast<size_t>(data[0] | data[1] << 8) : 0;
        length = size - header;
        if (length != 0) {
            block.reset(new uint8_t[length]);
            std::memcpy(block.get(), data + header, length);
        }
    }
    const uint8_t* styles() const { return block.get(); }

    size_t textLength;
    size_t length;
    std::unique_ptr<uint8_t[]> block;
};

inline void CheckComponent(int32_t c) {
    FUZZ_CHECK(c >= 0 && c <= 0xFFFF);
}

// The booleans stand for the style's bits, as many as the format carries;
// the rest stay false.
inline void CheckFace(const styledata::StyleRun& run, int bits) {
    const bool face[] = {run.bold, run.italic, run.underline, run.outline, run.shadow, run.condense, run.extend};
    for (int bit = 0; bit < 7; ++bit) FUZZ_CHECK(face[bit] == (bit < bits && (run.style >> bit & 1) != 0));
}

}  // namespace fuzz

#endif
