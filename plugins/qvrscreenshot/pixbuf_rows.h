// The rows of a captured pixbuf in the one layout the host builds pictures
// from, packed red, green and blue bytes; pure functions with no GDK or host
// calls, so that pixbufs GDK only hands out on other displays (with an alpha
// byte) are tested too.
#ifndef TAVORA_QVRSCREENSHOT_PIXBUF_ROWS_H
#define TAVORA_QVRSCREENSHOT_PIXBUF_ROWS_H

#include <cstdint>

namespace screenshot {

constexpr int32_t kPackedRGBBytes = 3;
constexpr int32_t kRGBABytes = 4;

// Rows of 8-bit pixels, red, green and blue first, as a pixbuf keeps them.
struct PixbufRows {
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t rowstride;
    int32_t channels;
};

// Pixels there, of 3 bytes (packed RGB) or 4 (RGB and alpha), in rows long
// enough for them.
bool PixbufRowsValid(const PixbufRows& in);

// Whether the host can take the rows as they are.
inline bool IsPackedRGB(const PixbufRows& in) { return in.channels == kPackedRGBBytes; }

// Copies red, green and blue of every pixel into rows of packed bytes
// `outRowBytes` apart (at least 3 x width); a fourth byte is left behind.
void PackRGBRows(const PixbufRows& in, uint8_t* out, int32_t outRowBytes);

}  // namespace screenshot

#endif
