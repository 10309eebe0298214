#include "screenshot_decoding.h"

#include "pixel_formats.h"

namespace screenshot {

namespace {

using RowDecoder = void (*)(const uint8_t* source, int32_t width, uint8_t* destination);

// A raw pixel read as a little-endian word is 0x??RRGGBB, which is where the
// 4-byte formats keep their colours; only the top byte is theirs to set.
template <uint32_t kTopByte>
void WordRow(const uint8_t* __restrict source, int32_t width, uint8_t* __restrict destination) {
    for (int32_t x = 0; x < width; ++x)
        StoreWord(destination + 4 * x, (LoadWord(source + 4 * x) & kColourBits) | kTopByte);
}

// The raw word 0x??RRGGBB byte-swapped and shifted is 0x00BBGGRR, whose
// bytes in memory are red, green, blue: four such pixels pack into three
// words. The last pixels of a row go one by one.
inline uint32_t RGBBytes(const uint8_t* pixel) { return __builtin_bswap32(LoadWord(pixel)) >> 8; }

void PackedRGBRow(const uint8_t* __restrict source, int32_t width, uint8_t* __restrict destination) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4, source += 4 * kRawBytesPerPixel, destination += 12) {
        const uint32_t p0 = RGBBytes(source), p1 = RGBBytes(source + 4), p2 = RGBBytes(source + 8),
                       p3 = RGBBytes(source + 12);
        StoreWord(destination, p0 | p1 << 24);
        StoreWord(destination + 4, p1 >> 8 | p2 << 16);
        StoreWord(destination + 8, p2 >> 16 | p3 << 8);
    }
    for (; x < width; ++x, source += kRawBytesPerPixel, destination += 3) {
        destination[0] = source[2];
        destination[1] = source[1];
        destination[2] = source[0];
    }
}

struct FormatDecoder {
    int32_t format;
    RowDecoder row;
};

// GD's 7-bit alpha counts transparency, so its opaque is 0; cairo's is 0xFF,
// with or without an alpha channel.
constexpr FormatDecoder kDecoders[] = {
    {kFormatGD, &WordRow<0>},
    {kFormatPackedRGB, &PackedRGBRow},
    {kFormatCairoARGB, &WordRow<kOpaque>},
    {kFormatCairoRGB, &WordRow<kOpaque>},
};

RowDecoder DecoderFor(int32_t format) {
    for (const FormatDecoder& decoder : kDecoders)
        if (decoder.format == format) return decoder.row;
    return nullptr;
}

}  // namespace

bool RawSizesValid(const RawSizes& sizes) {
    return sizes.width > 0 && sizes.height > 0 &&
           int64_t(sizes.rowBytes) >= int64_t(kRawBytesPerPixel) * sizes.width;
}

bool RawStringHolds(const RawSizes& sizes, uint64_t length) {
    return RawSizesValid(sizes) && uint64_t(sizes.height) * uint64_t(sizes.rowBytes) <= length;
}

bool RawDecodingFormat(int32_t format) { return DecoderFor(format) != nullptr; }

bool DecodeRawPicture(const uint8_t* data, size_t length, const RawSizes& sizes, int32_t format,
                      uint8_t* const* rows) {
    const RowDecoder decode = DecoderFor(format);
    if (!decode || !data || !RawStringHolds(sizes, length)) return false;
    // Every byte read lies below height x rowBytes, which the check above
    // keeps within `length`, so no offset here wraps either.
    const size_t stride = size_t(sizes.rowBytes);
    for (int32_t row = 0; row < sizes.height; ++row)
        decode(data + size_t(sizes.height - 1 - row) * stride, sizes.width, rows[row]);
    return true;
}

}  // namespace screenshot
