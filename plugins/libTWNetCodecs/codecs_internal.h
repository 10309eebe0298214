// What the files of the codec core share: the byte tables, the scalar steps
// that every code path ends with, and the set of functions each code path
// provides.
//
// The vector paths live in files compiled for their instruction sets. A
// function defined in a header and used by several files exists once per file
// that does not inline it, and with external linkage the linker would keep one
// of those copies for all callers, possibly one compiled for AVX2 and called
// from the scalar path. So everything defined here has internal linkage (an
// unnamed namespace), and the vector files use no standard library templates.
#ifndef TAVORA_NETCODECS_CODECS_INTERNAL_H
#define TAVORA_NETCODECS_CODECS_INTERNAL_H

#include "codecs.h"

#include <cstring>

namespace netcodecs {
namespace detail {

// One code path's version of each dispatched function.
struct Kernels {
    void (*encode)(const uint8_t* in, size_t n, size_t w, uint8_t* out);
    size_t (*count)(const uint8_t* in, size_t n);
    void (*decode)(const uint8_t* in, size_t n, size_t symbols, uint8_t* out);
    size_t (*qpMeasure)(const uint8_t* in, size_t n);
    void (*qpFill)(const uint8_t* in, size_t n, uint8_t* out);
};

extern const Kernels kScalarKernels;  // codecs_scalar.cpp
extern const Kernels kSsse3Kernels;   // codecs_ssse3.cpp
extern const Kernels kAvx2Kernels;    // codecs_avx2.cpp

}  // namespace detail

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kPad = '=';
constexpr uint8_t kInvalid = 0xFF;  // decode table entry of a byte outside the alphabet

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
alignas(16) constexpr char kHexDigits[] = "0123456789ABCDEF";

struct ByteTable {
    uint8_t v[256];
    constexpr uint8_t operator[](uint8_t b) const { return v[b]; }
};

constexpr ByteTable MakeBase64DecodeTable() {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) t.v[b] = kInvalid;
    for (int i = 0; i < 64; ++i) t.v[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return t;
}
constexpr ByteTable kBase64Decode = MakeBase64DecodeTable();

// Output of one input byte for the encoders that escape with a prefix and two
// hex digits: the characters in the low three bytes, their count in the top
// byte. Storing all four bytes and advancing by the count writes a copied
// byte or an escape without a branch; the spare bytes are overwritten by what
// follows, so the fill loops do this only while four bytes of room remain.
struct ExpansionTable {
    uint32_t v[256];
    constexpr uint32_t operator[](uint8_t b) const { return v[b]; }
};

constexpr uint32_t CopiedByte(uint8_t b) { return 1u << 24 | b; }
constexpr uint32_t EscapedByte(uint8_t prefix, uint8_t b) {
    return 3u << 24 | static_cast<uint32_t>(static_cast<uint8_t>(kHexDigits[b & 15])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(kHexDigits[b >> 4])) << 8 | prefix;
}
inline size_t ExpansionWidth(uint32_t e) { return e >> 24; }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "expansions are stored as little-endian words");

// Every input byte gives at least one output byte, so with three more input
// bytes after this one, four bytes of room are certain.
inline void PutExpansion(uint32_t e, uint8_t* o, bool roomForFour) {
    if (roomForFour) {
        std::memcpy(o, &e, 4);
    } else {
        for (size_t i = 0; i < ExpansionWidth(e); ++i) o[i] = static_cast<uint8_t>(e >> 8 * i);
    }
}

inline void PutLineBreak(uint8_t* o) {
    o[0] = kCR;
    o[1] = kLF;
}

inline bool IsLineBreakByte(uint8_t b) {
    return b == kCR || b == kLF;
}

// ---------------------------------------------------------------------------
// Base64, scalar steps. The vector paths hand them the bytes they leave.

inline void EncodeGroup(uint32_t bits, uint8_t* o) {
    o[0] = static_cast<uint8_t>(kAlphabet[bits >> 18]);
    o[1] = static_cast<uint8_t>(kAlphabet[bits >> 12 & 63]);
    o[2] = static_cast<uint8_t>(kAlphabet[bits >> 6 & 63]);
    o[3] = static_cast<uint8_t>(kAlphabet[bits & 63]);
}

// Encodes [p, end) from column `col`; w is the wrap width, 0 for none.
inline void Base64EncodeScalarFrom(const uint8_t* p, const uint8_t* end, size_t w, uint8_t* o, size_t col) {
    for (; end - p >= 3; p += 3) {
        EncodeGroup(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2], o);
        o += 4;
        if (w != 0 && (col += 4) == w) {
            PutLineBreak(o);
            o += 2;
            col = 0;
        }
    }
    if (p != end) {
        const bool two = end - p == 2;
        EncodeGroup(uint32_t{p[0]} << 16 | (two ? uint32_t{p[1]} << 8 : 0), o);
        if (!two) o[2] = kPad;
        o[3] = kPad;
        // The last line gets its CR LF too when it comes out exactly w long.
        if (w != 0 && col + 4 == w) PutLineBreak(o + 4);
    }
}

inline size_t Base64CountScalarFrom(const uint8_t* p, const uint8_t* end) {
    size_t count = 0;
    for (; p != end && *p != kPad; ++p) count += kBase64Decode[*p] != kInvalid;
    return count;
}

// Value of the next symbol. The caller knows that one lies ahead, before the
// first '=', so the skip of other bytes stays inside the input.
inline uint32_t TakeSymbol(const uint8_t*& p) {
    while (kBase64Decode[*p] == kInvalid) ++p;
    return kBase64Decode[*p++];
}

inline void PutGroup(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint8_t* o) {
    o[0] = static_cast<uint8_t>(a << 2 | b >> 4);
    o[1] = static_cast<uint8_t>(b << 4 | c >> 2);
    o[2] = static_cast<uint8_t>(c << 6 | d);
}

// Four symbols lie ahead, so four bytes do: mostly they are the group itself.
inline void DecodeGroupScalar(const uint8_t*& p, uint8_t* o) {
    const uint32_t a = kBase64Decode[p[0]], b = kBase64Decode[p[1]], c = kBase64Decode[p[2]], d = kBase64Decode[p[3]];
    if ((a | b | c | d) < 64) {
        PutGroup(a, b, c, d, o);
        p += 4;
        return;
    }
    const uint32_t e = TakeSymbol(p), f = TakeSymbol(p), g = TakeSymbol(p), h = TakeSymbol(p);
    PutGroup(e, f, g, h, o);
}

// Decodes the `left` symbols ahead of p: whole groups of four, then a short
// final group of two or three symbols; a single leftover symbol gives nothing.
inline void Base64DecodeScalarFrom(const uint8_t* p, size_t left, uint8_t* o) {
    for (; left >= 4; left -= 4, o += 3) DecodeGroupScalar(p, o);
    if (left >= 2) {
        const uint32_t a = TakeSymbol(p), b = TakeSymbol(p);
        o[0] = static_cast<uint8_t>(a << 2 | b >> 4);
        if (left == 3) o[1] = static_cast<uint8_t>(b << 4 | TakeSymbol(p) >> 2);
    }
}

// ---------------------------------------------------------------------------
// Quoted-printable encoding, the rules byte by byte. The vector paths take
// whole blocks far from the end and use this step for the rest.

constexpr uint8_t kSoftBreak[3] = {'=', kCR, kLF};
constexpr uint32_t kSoftBreakWord = '=' | kCR << 8 | kLF << 16;
constexpr size_t kQPEscapeWrapColumn = 68;  // an escape starting here would pass column 71
constexpr size_t kQPLineLimit = 74;         // past this a soft break ends the line
constexpr size_t kQPFastInput = 80;         // more than a line's input

// Width 0 marks the bytes whose output depends on the next byte: space and tab
// (escaped before a line break or at the end) and CR (copied before LF).
constexpr uint32_t QPEntry(uint8_t b) {
    if (b == ' ' || b == '\t' || b == kCR) return 0;
    if (b >= 0x21 && b <= 0x7E && b != '.' && b != '=') return CopiedByte(b);
    return EscapedByte('=', b);
}

constexpr ExpansionTable MakeQPEncodeTable() {
    ExpansionTable t{};
    for (int b = 0; b < 256; ++b) t.v[b] = QPEntry(static_cast<uint8_t>(b));
    return t;
}
constexpr ExpansionTable kQPEncode = MakeQPEncodeTable();

// The encoder's state between steps: output length and column.
struct QPLine {
    size_t len = 0;
    size_t col = 0;
};

// The byte at p under every rule, or a CR LF pair; advances p.
template <bool Fill>
inline void QuotedPrintableStep(const uint8_t*& p, const uint8_t* end, uint8_t* out, QPLine& line) {
    const auto softBreak = [&] {
        if (Fill) std::memcpy(out + line.len, kSoftBreak, 3);
        line.len += 3;
        line.col = 0;
    };
    const uint8_t b = *p;
    const bool hasNext = end - p > 1;
    uint32_t e = kQPEncode[b];
    if (ExpansionWidth(e) == 0) {
        if (b == kCR && hasNext && p[1] == kLF) {
            if (Fill) PutLineBreak(out + line.len);
            line.len += 2;
            line.col = 0;
            p += 2;
            return;
        }
        const bool copy = b != kCR && hasNext && !IsLineBreakByte(p[1]);
        e = copy ? CopiedByte(b) : EscapedByte('=', b);
    }
    const size_t width = ExpansionWidth(e);
    if (width == 3 && line.col >= kQPEscapeWrapColumn) softBreak();
    if (Fill) PutExpansion(e, out + line.len, end - p > 3);
    line.len += width;
    line.col += width;
    ++p;
    if (line.col > kQPLineLimit && p != end) softBreak();
}

}  // namespace
}  // namespace netcodecs

#endif
