#include "pixbuf_rows.h"

#include <cstddef>

namespace screenshot {

bool PixbufRowsValid(const PixbufRows& in) {
    return in.pixels && in.width > 0 && in.height > 0 &&
           (in.channels == kPackedRGBBytes || in.channels == kRGBABytes) &&
           int64_t(in.rowstride) >= int64_t(in.width) * in.channels;
}

void PackRGBRows(const PixbufRows& in, uint8_t* out, int32_t outRowBytes) {
    for (int32_t y = 0; y < in.height; ++y) {
        const uint8_t* source = in.pixels + size_t(y) * size_t(in.rowstride);
        uint8_t* destination = out + size_t(y) * size_t(outRowBytes);
        for (int32_t x = 0; x < in.width; ++x, source += in.channels, destination += kPackedRGBBytes) {
            destination[0] = source[0];
            destination[1] = source[1];
            destination[2] = source[2];
        }
    }
}

bool ScreenRowsValid(const ScreenRows& in) {
    return in.pixels && in.width > 0 && in.height > 0 &&
           int64_t(in.bytesPerLine) >= int64_t(in.width) * kScreenPixelBytes;
}

void PackScreenRows(const ScreenRows& in, uint8_t* out, int32_t outRowBytes) {
    for (int32_t y = 0; y < in.height; ++y) {
        const uint8_t* source = in.pixels + size_t(y) * size_t(in.bytesPerLine);
        uint8_t* destination = out + size_t(y) * size_t(outRowBytes);
        for (int32_t x = 0; x < in.width; ++x, source += kScreenPixelBytes, destination += kPackedRGBBytes) {
            destination[0] = source[2];
            destination[1] = source[1];
            destination[2] = source[0];
        }
    }
}

}  // namespace screenshot
