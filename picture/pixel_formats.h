// Pixel formats of bound pictures, by code, and the channel rules every pixel
// algorithm reads and writes them with.
//
// The codes are fixed: the tables keep formats that no Linux binding produces
// so that the codes the bindings do produce stay where they are.
#ifndef TAVORA_PICTURE_PIXEL_FORMATS_H
#define TAVORA_PICTURE_PIXEL_FORMATS_H

#include <cstdint>
#include <cstring>

enum PixelFormatCode : int32_t {
    kFormatUnbound = 0,
    kFormatGD = 8,          // GD true-colour image: 0x7F alpha, red, green, blue in a word
    kFormatPackedRGB = 11,  // bytes red, green, blue: the GdkPixmap copy and a writer's own buffer
    kFormatCairoARGB = 14,  // cairo image surface of a picture with alpha channel
    kFormatCairoRGB = 15,   // cairo image surface of a picture without
    kHighestPixelFormat = 17
};

// Bytes per pixel and the byte offset of each colour inside a pixel.
struct PixelLayout {
    int32_t bytesPerPixel, red, green, blue;
};

inline constexpr PixelLayout kPixelLayouts[kHighestPixelFormat + 1] = {
    {0, 0, 0, 0}, {4, 0, 1, 2}, {4, 1, 2, 3}, {4, 0, 1, 2}, {4, 1, 2, 3}, {4, 0, 1, 2},
    {4, 1, 2, 3}, {0, 0, 0, 0}, {4, 2, 1, 0}, {4, 2, 1, 0}, {3, 2, 1, 0}, {3, 0, 1, 2},
    {3, 0, 1, 2}, {4, 1, 2, 3}, {4, 2, 1, 0}, {4, 2, 1, 0}, {4, 2, 1, 0}, {4, 2, 1, 0},
};

// Codes beyond the table have no layout: every accessor answers 0.
inline PixelLayout LayoutOf(int32_t code) {
    if (code < 0 || code > kHighestPixelFormat) return {0, 0, 0, 0};
    return kPixelLayouts[code];
}

// An unpacked pixel: four 8-bit channels in one word, alpha at the top, then
// red, green and blue, the layout of a host colour.
using Channels = uint32_t;

constexpr Channels MakeChannels(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}
constexpr uint8_t RedOf(Channels c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenOf(Channels c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(Channels c) { return uint8_t(c); }
constexpr uint8_t AlphaOf(Channels c) { return uint8_t(c >> 24); }

// A host colour's fourth byte is its alpha channel: it unpacks as it is.
constexpr Channels ColorChannels(uint32_t color) { return color; }

// 4-byte pixels are one native little-endian word.
inline uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}
inline void StoreWord(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

constexpr uint32_t kColourBits = 0x00FFFFFF;
constexpr uint32_t kOpaque = 0xFF000000;

// The unpack and pack rules of one format. Any format without rules of its
// own reads as all zeros and stores nothing, so it needs no bytes.
template <int32_t Code>
struct Pixel {
    static constexpr int32_t kCode = Code;
    static constexpr int32_t kBytes = 0;
    static Channels Unpack(const uint8_t*) { return 0; }
    static void Pack(uint8_t*, Channels) {}
};

template <>
struct Pixel<kFormatGD> {
    static constexpr int32_t kCode = kFormatGD;
    static constexpr int32_t kBytes = 4;
    // GD's alpha has 7 bits (bits 24-30); widening repeats the lowest bit so
    // that 0x7F becomes 0xFF and 0 stays 0. Packing halves it again.
    static Channels Unpack(const uint8_t* p) {
        uint32_t w = LoadWord(p);
        uint32_t a = (w >> 24) & 0x7F;
        return (w & kColourBits) | ((a << 1) | (a & 1)) << 24;
    }
    static void Pack(uint8_t* p, Channels c) { StoreWord(p, (c >> 25) << 24 | (c & kColourBits)); }
};

template <>
struct Pixel<kFormatPackedRGB> {
    static constexpr int32_t kCode = kFormatPackedRGB;
    static constexpr int32_t kBytes = 3;
    static Channels Unpack(const uint8_t* p) { return MakeChannels(p[0], p[1], p[2], 255); }
    static void Pack(uint8_t* p, Channels c) {
        p[0] = RedOf(c);
        p[1] = GreenOf(c);
        p[2] = BlueOf(c);
    }
};

// cairo's pixels are plain channels here: premultiplication is neither
// undone nor applied.
template <>
struct Pixel<kFormatCairoARGB> {
    static constexpr int32_t kCode = kFormatCairoARGB;
    static constexpr int32_t kBytes = 4;
    static Channels Unpack(const uint8_t* p) { return LoadWord(p); }
    static void Pack(uint8_t* p, Channels c) { StoreWord(p, c); }
};

template <>
struct Pixel<kFormatCairoRGB> {
    static constexpr int32_t kCode = kFormatCairoRGB;
    static constexpr int32_t kBytes = 4;
    static Channels Unpack(const uint8_t* p) { return LoadWord(p) | kOpaque; }
    static void Pack(uint8_t* p, Channels c) { StoreWord(p, c | kOpaque); }
};

// One source pixel into one destination pixel through both rules.
template <class In, class Out>
inline void ConvertPixel(const uint8_t* source, uint8_t* destination) {
    Out::Pack(destination, In::Unpack(source));
}

// Pairs of 4-byte formats whose unpack-and-pack is a mask on the word:
// out = (in & keep) | set. Loops that only move pixels use it to move
// several at once; other pairs go pixel by pixel.
struct WordMask {
    bool exists;
    uint32_t keep, set;
};

constexpr WordMask WordMaskOf(int32_t in, int32_t out) {
    if (in != out) return {false, 0, 0};
    switch (in) {
        case kFormatCairoARGB: return {true, 0xFFFFFFFF, 0};
        case kFormatCairoRGB: return {true, 0xFFFFFFFF, kOpaque};
        // GD's alpha is widened and halved again: only bit 31 is lost.
        case kFormatGD: return {true, 0x7FFFFFFF, 0};
        default: return {false, 0, 0};
    }
}

// Calls `visit` with the rules of the format, as a value of its Pixel type,
// so that a loop over pixels is compiled once per format instead of asking
// the format for every pixel.
template <class Visit>
decltype(auto) WithPixelFormat(int32_t code, Visit&& visit) {
    switch (code) {
        case kFormatGD: return visit(Pixel<kFormatGD>{});
        case kFormatPackedRGB: return visit(Pixel<kFormatPackedRGB>{});
        case kFormatCairoARGB: return visit(Pixel<kFormatCairoARGB>{});
        case kFormatCairoRGB: return visit(Pixel<kFormatCairoRGB>{});
        default: return visit(Pixel<kFormatUnbound>{});
    }
}

// The same for a pair: a reader's format and a writer's.
template <class Visit>
decltype(auto) WithPixelFormats(int32_t in, int32_t out, Visit&& visit) {
    return WithPixelFormat(in, [&](auto inRules) {
        return WithPixelFormat(out, [&](auto outRules) { return visit(inRules, outRules); });
    });
}

#endif
