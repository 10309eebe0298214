// Raw screenshot strings of any sizes and bytes: the decoder fills rows
// exactly when the sizes are sound and the string holds every row, as
// worked out here in 64 bits on its own, and then every pixel is the
// string's, bottom row first, opaque; otherwise it touches no row at all.
//
// Input: byte 0 picks the format (low 7 bits) and how the sizes are read
// (top bit): as three little-endian 32-bit words from bytes 1 to 12, which
// reach the sizes whose products pass 32 bits, or from the low byte or two
// of each word as small signed numbers, which reach real pictures. The bytes
// after the 13th are the string, copied into a heap block of exactly their
// length so that AddressSanitizer catches a read past it.
#include <cstring>
#include <memory>
#include <vector>

#include "check.h"
#include "pixel_formats.h"
#include "screenshot_decoding.h"

namespace {

constexpr size_t kHeader = 13;
constexpr int32_t kFormats[] = {kFormatGD, kFormatPackedRGB, kFormatCairoARGB, kFormatCairoRGB, 0, 10, 18};

int32_t Word(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The stored pixel for raw bytes blue, green, red, as the format keeps it.
void CheckPixel(int32_t format, const uint8_t* raw, const uint8_t* stored) {
    if (format == kFormatPackedRGB) {
        FUZZ_CHECK(stored[0] == raw[2] && stored[1] == raw[1] && stored[2] == raw[0]);
        return;
    }
    const uint32_t top = format == kFormatGD ? 0x00 : 0xFF;
    FUZZ_CHECK(stored[0] == raw[0] && stored[1] == raw[1] && stored[2] == raw[2] && stored[3] == top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const int32_t format = kFormats[(data[0] & 0x7F) % (sizeof kFormats / sizeof kFormats[0])];
    screenshot::RawSizes sizes{Word(data + 1), Word(data + 5), Word(data + 9)};
    if (!(data[0] & 0x80)) sizes = {int8_t(data[1]), int8_t(data[5]), int16_t(data[9] | data[10] << 8)};
    const size_t length = size - kHeader;
    std::unique_ptr<uint8_t[]> string(new uint8_t[length ? length : 1]);
    std::memcpy(string.get(), data + kHeader, length);

    const bool known = format == kFormatGD || format == kFormatPackedRGB || format == kFormatCairoARGB ||
                       format == kFormatCairoRGB;
    const bool sound = sizes.width > 0 && sizes.height > 0 && int64_t(sizes.rowBytes) >= 4 * int64_t(sizes.width);
    const bool held = sound && uint64_t(sizes.height) * uint64_t(sizes.rowBytes) <= length;
    FUZZ_CHECK(screenshot::RawSizesValid(sizes) == sound);
    FUZZ_CHECK(screenshot::RawStringHolds(sizes, length) == held);
    FUZZ_CHECK(screenshot::RawDecodingFormat(format) == known);

    if (!known || !held) {
        // Null rows: any write would crash.
        FUZZ_CHECK(!screenshot::DecodeRawPicture(string.get(), length, sizes, format, nullptr));
        return 0;
    }
    // Each row a block of its own, exactly as long as its pixels.
    const size_t bytesPerPixel = format == kFormatPackedRGB ? 3 : 4;
    std::vector<std::unique_ptr<uint8_t[]>> blocks(size_t(sizes.height));
    std::vector<uint8_t*> rows(size_t(sizes.height));
    for (size_t r = 0; r < rows.size(); ++r) {
        blocks[r].reset(new uint8_t[size_t(sizes.width) * bytesPerPixel]);
        rows[r] = blocks[r].get();
    }
    FUZZ_CHECK(screenshot::DecodeRawPicture(string.get(), length, sizes, format, rows.data()));
    for (int32_t r = 0; r < sizes.height; ++r) {
        const uint8_t* raw = string.get() + size_t(sizes.height - 1 - r) * size_t(sizes.rowBytes);
        for (int32_t x = 0; x < sizes.width; ++x) CheckPixel(format, raw + 4 * x, rows[r] + bytesPerPixel * x);
    }
    return 0;
}
