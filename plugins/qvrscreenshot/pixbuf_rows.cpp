/*
 * Turns captured rows into packed RGB rows and checks their sizes first, with no GDK or host
 * calls. The pixbuf path and the screen path both go through one loop, PackRows, which differ only
 * in the channel order fixed when compiled and in the pixel step. PackRows trusts width, height
 * and stride, so callers run the matching Valid check before packing. OnScreenPart clips a
 * requested rectangle to the screen, and capture.cpp uses it to choose between a plain capture and
 * a framed one.
 */
#include "pixbuf_rows.h"

#include <algorithm>
#include <cstddef>

namespace screenshot {

namespace {

// Where red, green and blue lie within a source pixel; fixed when compiled,
// so the copy of a full screen reads constant offsets.
struct ChannelOrder {
    // Byte offsets of each channel within one source pixel.
    int red, green, blue;
};
constexpr ChannelOrder kRedFirst{0, 1, 2};
// Screen pixels are stored blue first: 0x00112233 sits in memory as 33 22 11 00 and is packed as
// 11 22 33.
constexpr ChannelOrder kBlueFirst{2, 1, 0};

// Rows of `pixelBytes`-byte pixels `stride` apart into packed RGB rows.
template <const ChannelOrder& order>
void PackRows(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t pixelBytes,
              uint8_t* out, int32_t outRowBytes) {
    for (int32_t y = 0; y < height; ++y) {
        // Offsets are multiplied in size_t, so a large stride times the row number never wraps 32
        // bits.
        const uint8_t* source = pixels + size_t(y) * size_t(stride);
        uint8_t* destination = out + size_t(y) * size_t(outRowBytes);
        // The source moves by the pixel size and the destination by 3, so an alpha or unused byte
        // is skipped; padding at the end of a row is skipped by starting each row from its stride.
        for (int32_t x = 0; x < width; ++x, source += pixelBytes, destination += kPackedRGBBytes) {
            destination[0] = source[order.red];
            destination[1] = source[order.green];
            destination[2] = source[order.blue];
        }
    }
}

}  // namespace

bool PixbufRowsValid(const PixbufRows& in) {
    // The stride check is done in 64 bits: a width of 1920 with 4 channels needs a rowstride of at
    // least 7680.
    return in.pixels && in.width > 0 && in.height > 0 &&
           (in.channels == kPackedRGBBytes || in.channels == kRGBABytes) &&
           int64_t(in.rowstride) >= int64_t(in.width) * in.channels;
}

void PackRGBRows(const PixbufRows& in, uint8_t* out, int32_t outRowBytes) {
    PackRows<kRedFirst>(in.pixels, in.width, in.height, in.rowstride, in.channels, out, outRowBytes);
}

bool ScreenRowsValid(const ScreenRows& in) {
    return in.pixels && in.width > 0 && in.height > 0 &&
           int64_t(in.bytesPerLine) >= int64_t(in.width) * kScreenPixelBytes;
}

void PackScreenRows(const ScreenRows& in, uint8_t* out, int32_t outRowBytes) {
    PackRows<kBlueFirst>(in.pixels, in.width, in.height, in.bytesPerLine, kScreenPixelBytes, out, outRowBytes);
}

bool OnScreenPart(const ScreenArea& asked, int32_t screenWidth, int32_t screenHeight, ScreenArea& part) {
    // An empty or negative size has no on-screen part.
    if (asked.width <= 0 || asked.height <= 0) return false;
    const int64_t left = std::max<int64_t>(asked.left, 0), top = std::max<int64_t>(asked.top, 0);
    const int64_t right = std::min<int64_t>(int64_t(asked.left) + asked.width, screenWidth);
    const int64_t bottom = std::min<int64_t>(int64_t(asked.top) + asked.height, screenHeight);
    // An area of {-10, 5, 100, 50} on a 1920 x 1080 screen gives left 0, top 5, right 90 and
    // bottom 55, so the part is {0, 5, 90, 50}.
    if (left >= right || top >= bottom) return false;
    part = ScreenArea{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
    return true;
}

}  // namespace screenshot
