// Raw pixel strings, the form a program hands ScreenshotFromStringQVR, as pure
// functions over sizes and bytes with no host calls: the plug-in's wrapper,
// the tests and the fuzz target drive them.
//
// A raw string holds `height` rows of `rowBytes` bytes, the bottom row of the
// picture first. A pixel is 4 bytes, blue, green, red and one unused byte;
// the bytes of a row past 4 x width, and of the string past height x
// rowBytes, are ignored.
#ifndef TAVORA_QVRSCREENSHOT_SCREENSHOT_DECODING_H
#define TAVORA_QVRSCREENSHOT_SCREENSHOT_DECODING_H

#include <cstddef>
#include <cstdint>

namespace screenshot {

constexpr int32_t kRawBytesPerPixel = 4;

struct RawSizes {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
};

// Width and height above 0, and rows long enough for their pixels.
bool RawSizesValid(const RawSizes& sizes);

// Whether `length` bytes hold every row of a picture of valid sizes. The
// sizes are multiplied in 64 bits, where no product of 32-bit sizes wraps.
bool RawStringHolds(const RawSizes& sizes, uint64_t length);

// Whether rows of this pixel format can be filled: a GD image's, a packed
// RGB buffer's and both of cairo's.
bool RawDecodingFormat(int32_t format);

// Fills rows[0] to rows[height - 1], the picture's rows from the top, each
// `width` pixels of `format`, opaque throughout. False, with nothing written,
// when the sizes are not valid, the string does not hold them or the format
// has no rows to fill.
bool DecodeRawPicture(const uint8_t* data, size_t length, const RawSizes& sizes, int32_t format,
                      uint8_t* const* rows);

}  // namespace screenshot

#endif
