// Captured rows in the one layout the host builds pictures from, packed red,
// green and blue bytes: the rows of a pixbuf, and those an X server writes
// into shared memory. Pure functions with no GDK or host calls, so that
// layouts only other displays hand out (a pixbuf with an alpha byte) are
// tested too.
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

constexpr int32_t kScreenPixelBytes = 4;

// Rows of a 24-bit TrueColor screen as an X server writes them in its
// least-significant-byte-first order: 32-bit pixels 0x00RRGGBB stored as
// blue, green, red and an unused byte.
struct ScreenRows {
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
};

// Pixels there, in rows long enough for them.
bool ScreenRowsValid(const ScreenRows& in);

// Red, green and blue of every pixel into rows of packed bytes `outRowBytes`
// apart (at least 3 x width); the unused byte and row padding stay behind.
void PackScreenRows(const ScreenRows& in, uint8_t* out, int32_t outRowBytes);

// A rectangle of screen pixels: its top left corner and its size.
struct ScreenArea {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// The part of `asked` (of a positive size) that lies on a screen of
// `screenWidth` x `screenHeight` pixels, in screen coordinates; false when
// none of it does. Edges are summed in 64 bits, where no 32-bit corner wraps.
bool OnScreenPart(const ScreenArea& asked, int32_t screenWidth, int32_t screenHeight, ScreenArea& part);

}  // namespace screenshot

#endif
