// Base64, quoted-printable and URL-component codecs over byte buffers.
//
// A codec's measure pass and fill pass share one routine (a template on
// whether it writes), so the two cannot disagree on a length; only the URL
// encoder's length, the input length plus two per escaped byte, is counted
// apart. Base64 and the quoted-printable encoder also have SSSE3 and AVX2
// versions, chosen once at run time; they hand the last bytes, and any input
// they cannot take in whole vectors, to the same scalar steps.
//
// An escape cut short by the end of the input ("=" or "%" followed by fewer
// than two bytes, where for quoted-printable "=" LF and "=" CR are soft line
// breaks rather than escapes) is copied literally, the escape character and
// whatever follows it, so a truncated text loses nothing and no pass reads or
// writes out of bounds.
#include "codecs.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define NETCODECS_X86 1
#else
#define NETCODECS_X86 0
#endif

namespace netcodecs {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kPad = '=';
constexpr uint8_t kInvalid = 0xFF;  // decode table entry of a byte outside the alphabet

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";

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

// Value of a hexadecimal digit of either case; any other byte contributes zero.
constexpr ByteTable MakeHexValueTable() {
    ByteTable t{};
    for (int i = 0; i < 10; ++i) t.v['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        t.v['A' + i] = static_cast<uint8_t>(10 + i);
        t.v['a' + i] = static_cast<uint8_t>(10 + i);
    }
    return t;
}
constexpr ByteTable kHexValue = MakeHexValueTable();

inline uint8_t HexByte(uint8_t high, uint8_t low) {
    return static_cast<uint8_t>(kHexValue[high] << 4 | kHexValue[low]);
}

// Output of one input byte for the encoders that escape with a prefix and two
// hex digits: the characters in the low three bytes, their count in the top
// byte. Storing all four bytes and advancing by the count writes a copied
// byte or an escape without a branch; the spare bytes are overwritten by what
// follows, so the fill loops do this only while four bytes of room remain.
struct ExpansionTable {
    uint32_t v[256];
    uint32_t operator[](uint8_t b) const { return v[b]; }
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

// ---------------------------------------------------------------------------
// Base64, scalar steps.

inline void EncodeGroup(uint32_t bits, uint8_t* o) {
    o[0] = static_cast<uint8_t>(kAlphabet[bits >> 18]);
    o[1] = static_cast<uint8_t>(kAlphabet[bits >> 12 & 63]);
    o[2] = static_cast<uint8_t>(kAlphabet[bits >> 6 & 63]);
    o[3] = static_cast<uint8_t>(kAlphabet[bits & 63]);
}

inline void PutLineBreak(uint8_t* o) {
    o[0] = kCR;
    o[1] = kLF;
}

// Encodes [p, end) from column `col`; w is the wrap width, 0 for none. The
// vector paths call this for the bytes they leave.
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

inline void DecodeGroupScalar(const uint8_t*& p, uint8_t* o) {
    const uint32_t a = TakeSymbol(p), b = TakeSymbol(p), c = TakeSymbol(p), d = TakeSymbol(p);
    o[0] = static_cast<uint8_t>(a << 2 | b >> 4);
    o[1] = static_cast<uint8_t>(b << 4 | c >> 2);
    o[2] = static_cast<uint8_t>(c << 6 | d);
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

void Base64EncodeScalar(const uint8_t* in, size_t n, size_t w, uint8_t* out) {
    Base64EncodeScalarFrom(in, in + n, w, out, 0);
}

size_t Base64CountScalar(const uint8_t* in, size_t n) {
    return Base64CountScalarFrom(in, in + n);
}

void Base64DecodeScalar(const uint8_t* in, size_t, size_t symbols, uint8_t* out) {
    Base64DecodeScalarFrom(in, symbols, out);
}

// ---------------------------------------------------------------------------
// Quoted-printable.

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

inline bool IsLineBreakByte(uint8_t b) {
    return b == kCR || b == kLF;
}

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

// The shortcuts below serve bytes whose output does not depend on the next
// byte, far enough from the end: more input than a line takes and four bytes
// more remain, so they need no end checks, and as every byte gives at least
// one output byte, their four-byte stores fit.
inline bool QuotedPrintableShortcutFits(const uint8_t* p, const uint8_t* end) {
    return static_cast<size_t>(end - p) > kQPFastInput && ExpansionWidth(kQPEncode[*p]) != 0;
}

// Below column 68 neither limit can be reached by the next byte, even an
// escape, so a run of such bytes goes without the checks. Space and tab look
// at the next byte here; a CR ends the run.
template <bool Fill>
inline void QuotedPrintablePlainRun(const uint8_t*& p, uint8_t* out, QPLine& line) {
    size_t col = line.col;
    do {
        uint32_t e = kQPEncode[*p];
        if (ExpansionWidth(e) == 0) {
            if (*p == kCR) break;
            e = IsLineBreakByte(p[1]) ? EscapedByte('=', *p) : CopiedByte(*p);
        }
        if (Fill) std::memcpy(out + line.len + (col - line.col), &e, 4);
        col += ExpansionWidth(e);
        ++p;
    } while (col < kQPEscapeWrapColumn);
    line.len += col - line.col;
    line.col = col;
}

// At column 68 or beyond, an escape goes to a new line and a copy may fill
// the line. Decided without branches, as random text mixes copies and escapes
// unpredictably.
template <bool Fill>
inline void QuotedPrintableLateStep(const uint8_t*& p, uint8_t* out, QPLine& line) {
    const uint32_t e = kQPEncode[*p++];
    const size_t width = ExpansionWidth(e);
    const size_t before = width >> 1;
    if (Fill) {
        std::memcpy(out + line.len, &kSoftBreakWord, 4);
        std::memcpy(out + line.len + 3 * before, &e, 4);
    }
    line.len += 3 * before + width;
    line.col = (line.col & (before - 1)) + width;
    const size_t after = line.col > kQPLineLimit;
    if (Fill) std::memcpy(out + line.len, &kSoftBreakWord, 4);
    line.len += 3 * after;
    line.col &= after - 1;
}

// Runs the encoder and returns the output length; writes only when Fill.
// Measuring gives up with SIZE_MAX once the length passes kMaxResultLength;
// each turn of the loop adds less than a line, so the count cannot wrap.
template <bool Fill>
size_t QuotedPrintableEncodeScalar(const uint8_t* in, size_t n, uint8_t* out) {
    QPLine line;
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    while (p != end) {
        if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;
        if (!QuotedPrintableShortcutFits(p, end)) {
            QuotedPrintableStep<Fill>(p, end, out, line);
        } else if (line.col < kQPEscapeWrapColumn) {
            QuotedPrintablePlainRun<Fill>(p, out, line);
        } else {
            QuotedPrintableLateStep<Fill>(p, out, line);
        }
    }
    if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;
    return line.len;
}

size_t QuotedPrintableMeasureScalar(const uint8_t* in, size_t n) {
    return QuotedPrintableEncodeScalar<false>(in, n, nullptr);
}

void QuotedPrintableFillScalar(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableEncodeScalar<true>(in, n, out);
}

inline bool IsBlank(uint8_t b) {
    return b == ' ' || b == '\t';
}

template <bool Fill>
size_t QuotedPrintableDecodeRun(const uint8_t* in, size_t n, uint8_t* out) {
    size_t len = 0;
    const auto put = [&](uint8_t b) {
        if (Fill) out[len] = b;
        ++len;
    };
    size_t i = 0;
    while (i < n) {
        const uint8_t b = in[i];
        if (b == '=') {
            const size_t after = n - i - 1;
            if (after >= 1 && in[i + 1] == kLF) {
                i += 2;
            } else if (after >= 1 && in[i + 1] == kCR) {
                // "=" CR without its LF, also at the very end, still ends the line.
                i += after >= 2 && in[i + 2] == kLF ? 3 : 2;
            } else if (after >= 2) {
                put(HexByte(in[i + 1], in[i + 2]));
                i += 3;
            } else {
                for (; i < n; ++i) put(in[i]);
            }
        } else if (IsBlank(b)) {
            // Blanks at the end of a line or of the text were added in transit.
            size_t j = i + 1;
            while (j < n && IsBlank(in[j])) ++j;
            if (j < n && !IsLineBreakByte(in[j])) {
                for (; i < j; ++i) put(in[i]);
            }
            i = j;
        } else {
            put(b);
            ++i;
        }
    }
    return len;
}

// ---------------------------------------------------------------------------
// URL component.

constexpr bool IsURLSafe(uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '.' || b == '_';
}

constexpr ExpansionTable MakeURLEncodeTable() {
    ExpansionTable t{};
    for (int b = 0; b < 256; ++b) {
        const uint8_t c = static_cast<uint8_t>(b);
        t.v[b] = IsURLSafe(c) ? CopiedByte(c) : EscapedByte('%', c);
    }
    return t;
}
constexpr ExpansionTable kURLEncode = MakeURLEncodeTable();

template <bool Fill>
size_t URLComponentDecodeRun(const uint8_t* in, size_t n, uint8_t* out) {
    size_t len = 0;
    size_t i = 0;
    while (i < n) {
        if (in[i] == '%' && n - i > 2) {
            if (Fill) out[len] = HexByte(in[i + 1], in[i + 2]);
            i += 3;
        } else {
            if (Fill) out[len] = in[i];
            ++i;
        }
        ++len;
    }
    return len;
}

// ---------------------------------------------------------------------------
// Vector paths.
//
// Base64 encoding spreads each three input bytes over a 32-bit lane, cuts
// out the four 6-bit indices with two 16-bit multiplies, and turns indices
// into characters by adding an offset chosen per index range. Decoding
// classifies bytes by their two nibbles through two table lookups, turns
// symbols into values by adding an offset chosen by the high nibble, and
// packs four values into three bytes with two multiply-adds.
//
// A decoding vector is taken only up to its first non-symbol byte, in whole
// groups of four; that keeps the grouping of symbols the scalar step has, so
// the two can take turns anywhere. Vectors are stored whole, and only where
// the output has room for the whole store; the bytes past the taken groups
// are overwritten by what comes next.

#if NETCODECS_X86

#define NETCODECS_SSSE3 __attribute__((target("ssse3")))
#define NETCODECS_AVX2 __attribute__((target("avx2")))
#define NETCODECS_SSSE3_INLINE __attribute__((target("ssse3"), always_inline)) inline
#define NETCODECS_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

constexpr size_t kSsse3InputBytes = 12;  // bytes encoded per 16-byte vector
constexpr size_t kAvx2InputBytes = 24;   // per 32-byte vector

// Order of the input bytes in each 32-bit lane: b1 b0 b2 b1, so that each
// 16-bit half holds the two bytes one pair of indices is cut from.
#define NETCODECS_SPREAD(o) o + 1, o, o + 2, o + 1, o + 4, o + 3, o + 5, o + 4, o + 7, o + 6, o + 8, o + 7, \
                            o + 10, o + 9, o + 11, o + 10
// Offsets from index to character, by index range: 'a' - 26 for 26..51 (class
// 0), '0' - 52 for 52..61 (classes 1 to 10), '+' - 62, '/' - 63, 'A' for 0..25
// (class 13).
#define NETCODECS_ENCODE_OFFSETS 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, \
                                 '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0
// Validity by nibbles: a byte is a symbol when the bits of its low nibble's
// entry and its high nibble's entry do not meet. Bit 0x01 stands for high
// nibble 2 ("+" and "/"), 0x02 for 3 (digits), 0x04 for 4 and 6 (A-O, a-o),
// 0x08 for 5 and 7 (P-Z, p-z), 0x10 for the high nibbles without symbols;
// a low nibble's entry holds the bits of the high nibbles it makes no symbol
// with.
#define NETCODECS_HIGH_NIBBLE_CLASSES 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, \
                                      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10
#define NETCODECS_LOW_NIBBLE_MISSES 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, \
                                    0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A
// Symbol value minus byte, by high nibble; "/" looks up the entry before its
// nibble's, as it does not follow "+" in the alphabet.
#define NETCODECS_DECODE_OFFSETS 0, 63 - '/', 62 - '+', 52 - '0', 0 - 'A', 0 - 'A', 26 - 'a', 26 - 'a', \
                                 0, 0, 0, 0, 0, 0, 0, 0
// The three bytes of each 32-bit lane after packing, most significant first.
#define NETCODECS_PACKED_ORDER 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1

NETCODECS_SSSE3_INLINE __m128i EncodeVector(__m128i bytes) {
    const __m128i spread = _mm_shuffle_epi8(bytes, _mm_setr_epi8(NETCODECS_SPREAD(0)));
    const __m128i first3rd = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)),
                                             _mm_set1_epi32(0x04000040));
    const __m128i second4th = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)),
                                              _mm_set1_epi32(0x01000010));
    const __m128i indices = _mm_or_si128(first3rd, second4th);
    __m128i range = _mm_subs_epu8(indices, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), indices), _mm_set1_epi8(13)));
    return _mm_add_epi8(indices, _mm_shuffle_epi8(_mm_setr_epi8(NETCODECS_ENCODE_OFFSETS), range));
}

// Reads 16 bytes at p, encodes the first 12 into 16 characters.
NETCODECS_SSSE3_INLINE void Encode12(const uint8_t* p, uint8_t* o) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), EncodeVector(bytes));
}

// Reads exactly 24 bytes: the second half is loaded from p + 8 and spread
// from its fifth byte on.
NETCODECS_AVX2_INLINE void Encode24(const uint8_t* p, uint8_t* o) {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
    const __m256i spread = _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(NETCODECS_SPREAD(0), NETCODECS_SPREAD(4)));
    const __m256i first3rd = _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)),
                                                _mm256_set1_epi32(0x04000040));
    const __m256i second4th = _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)),
                                                 _mm256_set1_epi32(0x01000010));
    const __m256i indices = _mm256_or_si256(first3rd, second4th);
    __m256i range = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));
    range = _mm256_or_si256(range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), indices),
                                                    _mm256_set1_epi8(13)));
    const __m256i offsets = _mm256_setr_epi8(NETCODECS_ENCODE_OFFSETS, NETCODECS_ENCODE_OFFSETS);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                        _mm256_add_epi8(indices, _mm256_shuffle_epi8(offsets, range)));
}

// Whole lines go vector by vector, the last vector of a line ending with the
// line and overlapping the one before. What is left, less than a line, goes
// by whole vectors as far as they fit on the line, then by scalar steps.
NETCODECS_SSSE3 void Base64EncodeSsse3(const uint8_t* in, size_t n, size_t w, uint8_t* out) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    uint8_t* o = out;
    if (w >= 16) {
        // The overlapping vector reads four bytes past the line's input.
        const size_t lineInput = w / 4 * 3;
        for (; static_cast<size_t>(end - p) >= lineInput + 4; p += lineInput, o += w + 2) {
            size_t col = 0;
            for (; col + 16 <= w; col += 16) Encode12(p + col / 4 * 3, o + col);
            if (col < w) Encode12(p + (w - 16) / 4 * 3, o + w - 16);
            PutLineBreak(o + w);
        }
    }
    size_t col = 0;
    for (; static_cast<size_t>(end - p) >= 16 && (w == 0 || col + 16 <= w); col += 16) {
        Encode12(p, o);
        p += kSsse3InputBytes;
        o += 16;
    }
    Base64EncodeScalarFrom(p, end, w, o, col);
}

NETCODECS_AVX2 void Base64EncodeAvx2(const uint8_t* in, size_t n, size_t w, uint8_t* out) {
    if (w != 0 && w < 32) return Base64EncodeSsse3(in, n, w, out);
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    uint8_t* o = out;
    if (w != 0) {
        // Here the overlapping vector stays inside the line's input.
        const size_t lineInput = w / 4 * 3;
        for (; static_cast<size_t>(end - p) >= lineInput; p += lineInput, o += w + 2) {
            size_t col = 0;
            for (; col + 32 <= w; col += 32) Encode24(p + col / 4 * 3, o + col);
            if (col < w) Encode24(p + (w - 32) / 4 * 3, o + w - 32);
            PutLineBreak(o + w);
        }
    }
    size_t col = 0;
    for (; static_cast<size_t>(end - p) >= kAvx2InputBytes && (w == 0 || col + 32 <= w); col += 32) {
        Encode24(p, o);
        p += kAvx2InputBytes;
        o += 32;
    }
    for (; static_cast<size_t>(end - p) >= 16 && (w == 0 || col + 16 <= w); col += 16) {
        Encode12(p, o);
        p += kSsse3InputBytes;
        o += 16;
    }
    Base64EncodeScalarFrom(p, end, w, o, col);
}

// Values of the 16 bytes at p, and a mask of those that are not symbols.
NETCODECS_SSSE3_INLINE uint32_t Classify16(const uint8_t* p, __m128i& values) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(bytes, 4), nibble);
    const __m128i low = _mm_and_si128(bytes, nibble);
    const __m128i misses = _mm_and_si128(_mm_shuffle_epi8(_mm_setr_epi8(NETCODECS_LOW_NIBBLE_MISSES), low),
                                         _mm_shuffle_epi8(_mm_setr_epi8(NETCODECS_HIGH_NIBBLE_CLASSES), high));
    const __m128i slash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'));
    const __m128i offsets = _mm_shuffle_epi8(_mm_setr_epi8(NETCODECS_DECODE_OFFSETS), _mm_add_epi8(high, slash));
    values = _mm_add_epi8(bytes, offsets);
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(misses, _mm_setzero_si128()))) & 0xFFFF;
}

NETCODECS_AVX2_INLINE uint32_t Classify32(const uint8_t* p, __m256i& values) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(bytes, 4), nibble);
    const __m256i low = _mm256_and_si256(bytes, nibble);
    const __m256i lowMisses = _mm256_setr_epi8(NETCODECS_LOW_NIBBLE_MISSES, NETCODECS_LOW_NIBBLE_MISSES);
    const __m256i highClasses = _mm256_setr_epi8(NETCODECS_HIGH_NIBBLE_CLASSES, NETCODECS_HIGH_NIBBLE_CLASSES);
    const __m256i misses = _mm256_and_si256(_mm256_shuffle_epi8(lowMisses, low), _mm256_shuffle_epi8(highClasses, high));
    const __m256i slash = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('/'));
    const __m256i offsetTable = _mm256_setr_epi8(NETCODECS_DECODE_OFFSETS, NETCODECS_DECODE_OFFSETS);
    values = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(offsetTable, _mm256_add_epi8(high, slash)));
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(misses, _mm256_setzero_si256())));
}

// Stores 16 bytes, the 12 decoded from 16 values first.
NETCODECS_SSSE3_INLINE void Pack16(__m128i values, uint8_t* o) {
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i lanes = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_shuffle_epi8(lanes, _mm_setr_epi8(NETCODECS_PACKED_ORDER)));
}

// Stores 32 bytes, the 24 decoded from 32 values first.
NETCODECS_AVX2_INLINE void Pack32(__m256i values, uint8_t* o) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i lanes = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i packed = _mm256_shuffle_epi8(lanes, _mm256_setr_epi8(NETCODECS_PACKED_ORDER, NETCODECS_PACKED_ORDER));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7)));
}

// Where a vector cannot take a whole group: past a run of non-symbols at p,
// or one group across the non-symbols inside it. `left` is 4 or more.
inline void StepOverNonSymbols(const uint8_t*& p, uint8_t*& o, size_t& left) {
    if (kBase64Decode[*p] == kInvalid) {
        do ++p;
        while (kBase64Decode[*p] == kInvalid);
    } else {
        DecodeGroupScalar(p, o);
        o += 3;
        left -= 4;
    }
}

NETCODECS_SSSE3_INLINE void DecodeVectors16(const uint8_t*& p, const uint8_t* end, uint8_t*& o, const uint8_t* oEnd,
                                            size_t& left) {
    while (left >= 4 && static_cast<size_t>(end - p) >= 16 && oEnd - o >= 16) {
        __m128i values;
        const uint32_t nonSymbols = Classify16(p, values);
        size_t take = nonSymbols != 0 ? static_cast<size_t>(__builtin_ctz(nonSymbols)) : 16;
        if (take > left) take = left;
        if (take >= 4) {
            Pack16(values, o);
            const size_t groups = take / 4;
            p += 4 * groups;
            o += 3 * groups;
            left -= 4 * groups;
        } else {
            StepOverNonSymbols(p, o, left);
        }
    }
}

NETCODECS_SSSE3 void Base64DecodeSsse3(const uint8_t* in, size_t n, size_t symbols, uint8_t* out) {
    const uint8_t* p = in;
    uint8_t* o = out;
    size_t left = symbols;
    DecodeVectors16(p, in + n, o, out + Base64DecodedLength(symbols), left);
    Base64DecodeScalarFrom(p, left, o);
}

NETCODECS_AVX2 void Base64DecodeAvx2(const uint8_t* in, size_t n, size_t symbols, uint8_t* out) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    uint8_t* o = out;
    const uint8_t* const oEnd = out + Base64DecodedLength(symbols);
    size_t left = symbols;
    while (left >= 4 && static_cast<size_t>(end - p) >= 32 && oEnd - o >= 32) {
        __m256i values;
        const uint32_t nonSymbols = Classify32(p, values);
        size_t take = nonSymbols != 0 ? static_cast<size_t>(__builtin_ctz(nonSymbols)) : 32;
        if (take > left) take = left;
        if (take >= 4) {
            Pack32(values, o);
            const size_t groups = take / 4;
            p += 4 * groups;
            o += 3 * groups;
            left -= 4 * groups;
        } else {
            StepOverNonSymbols(p, o, left);
        }
    }
    DecodeVectors16(p, end, o, oEnd, left);
    Base64DecodeScalarFrom(p, left, o);
}

// Symbols are counted in bytes of a vector and summed every 255 vectors, before
// a byte could overflow; a vector holding "=" is left to the scalar count.
NETCODECS_SSSE3 size_t Base64CountSsse3(const uint8_t* in, size_t n) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    size_t count = 0;
    const __m128i pad = _mm_set1_epi8(kPad);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i lowMisses = _mm_setr_epi8(NETCODECS_LOW_NIBBLE_MISSES);
    const __m128i highClasses = _mm_setr_epi8(NETCODECS_HIGH_NIBBLE_CLASSES);
    bool padSeen = false;
    while (!padSeen && static_cast<size_t>(end - p) >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (int i = 0; i < 255 && static_cast<size_t>(end - p) >= 16; ++i, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pad)) != 0) {
                padSeen = true;
                break;
            }
            const __m128i misses =
                _mm_and_si128(_mm_shuffle_epi8(lowMisses, _mm_and_si128(bytes, nibble)),
                              _mm_shuffle_epi8(highClasses, _mm_and_si128(_mm_srli_epi32(bytes, 4), nibble)));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(misses, _mm_setzero_si128()));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    return count + Base64CountScalarFrom(p, end);
}

NETCODECS_AVX2 size_t Base64CountAvx2(const uint8_t* in, size_t n) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    size_t count = 0;
    const __m256i pad = _mm256_set1_epi8(kPad);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lowMisses = _mm256_setr_epi8(NETCODECS_LOW_NIBBLE_MISSES, NETCODECS_LOW_NIBBLE_MISSES);
    const __m256i highClasses = _mm256_setr_epi8(NETCODECS_HIGH_NIBBLE_CLASSES, NETCODECS_HIGH_NIBBLE_CLASSES);
    bool padSeen = false;
    while (!padSeen && static_cast<size_t>(end - p) >= 32) {
        __m256i counts = _mm256_setzero_si256();
        for (int i = 0; i < 255 && static_cast<size_t>(end - p) >= 32; ++i, p += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, pad)) != 0) {
                padSeen = true;
                break;
            }
            const __m256i misses =
                _mm256_and_si256(_mm256_shuffle_epi8(lowMisses, _mm256_and_si256(bytes, nibble)),
                                 _mm256_shuffle_epi8(highClasses, _mm256_and_si256(_mm256_srli_epi32(bytes, 4), nibble)));
            counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(misses, _mm256_setzero_si256()));
        }
        const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
        const __m128i pairs = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        count += static_cast<size_t>(_mm_cvtsi128_si32(pairs)) + static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(pairs, 8)));
    }
    return count + Base64CountScalarFrom(p, end);
}

// Quoted-printable, 16 bytes at a time.
//
// A block's bytes are classified at once (copied or escaped, CR LF pairs,
// space and tab by the byte after them), and the column each byte starts at
// is a running sum of the widths. Columns only matter near a line end: a
// block whose bytes all start below column 68 just adds its width, and one
// that reaches 68 finds its line end in closed form, from the first escape or
// CR LF pair and the number of copies that would fill the line. As a line
// spans more than 22 bytes, a block holds at most one soft break. Output is
// built per four bytes by a shuffle of their slots, chosen by which of them
// are escaped and where the soft break goes, if any. The line end is found
// with branches: they let the column of the next block be guessed, where a
// computed choice would make every block wait for the one before.

// Each input byte gets a four-byte slot: the byte itself or "=", then its two
// hex digits, then one byte of the soft break "=" CR LF, which the first three
// slots of a group of four hold between them, so one shuffle can place it.
constexpr int kQPSlotBytes = 4;
constexpr int kQPSoftBreakInSlot = 3;

// Shuffles of a group's slots, by an index that holds the four bytes' escape
// bits in its low nibble and their break bits (at most one) in its high one.
struct QPExpansionTable {
    alignas(16) uint8_t shuffle[256][16];
    uint8_t length[256];
};

constexpr QPExpansionTable MakeQPExpansionTable() {
    QPExpansionTable t{};
    for (int index = 0; index < 256; ++index) {
        uint8_t* const x = t.shuffle[index];
        for (int i = 0; i < 16; ++i) x[i] = 0x80;
        int at = 0;
        for (int byte = 0; byte < 4; ++byte) {
            if (index >> (4 + byte) & 1) {
                for (int k = 0; k < 3 && at < 16; ++k) x[at++] = static_cast<uint8_t>(k * kQPSlotBytes + kQPSoftBreakInSlot);
            }
            const int count = index >> byte & 1 ? 3 : 1;
            for (int k = 0; k < count && at < 16; ++k) x[at++] = static_cast<uint8_t>(byte * kQPSlotBytes + k);
        }
        t.length[index] = static_cast<uint8_t>(at);
    }
    return t;
}
constexpr QPExpansionTable kQPExpansion = MakeQPExpansionTable();

// The four nibbles of a 16-bit mask, one to a byte.
inline uint32_t NibblesToBytes(uint32_t mask) {
    const uint32_t pairs = (mask | mask << 8) & 0x00FF00FF;
    return (pairs | pairs << 4) & 0x0F0F0F0F;
}

// Printable bytes other than space, "." and "=" by their nibbles, as for
// Base64: bit 0x01 stands for high nibble 2, 0x02 for 3, 0x04 for 4 to 6,
// 0x08 for 7; a low nibble's entry holds the bits of the high nibbles it
// makes a copied byte with.
#define NETCODECS_QP_HIGH_NIBBLE_CLASSES 0, 0, 0x01, 0x02, 0x04, 0x04, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0
#define NETCODECS_QP_LOW_NIBBLE_HITS 0x0E, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, \
                                     0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0D, 0x0E, 0x07

// Bytes copied as they are, given the nibbles of each byte and the byte after
// it: space and tab count unless a line break follows.
NETCODECS_SSSE3_INLINE __m128i QuotedPrintableCopied(__m128i bytes, __m128i high, __m128i low, __m128i next) {
    const __m128i hits = _mm_and_si128(_mm_shuffle_epi8(_mm_setr_epi8(NETCODECS_QP_LOW_NIBBLE_HITS), low),
                                       _mm_shuffle_epi8(_mm_setr_epi8(NETCODECS_QP_HIGH_NIBBLE_CLASSES), high));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    const __m128i nextBreaks = _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(kCR)),
                                            _mm_cmpeq_epi8(next, _mm_set1_epi8(kLF)));
    return _mm_or_si128(_mm_cmpgt_epi8(hits, _mm_setzero_si128()), _mm_andnot_si128(nextBreaks, blank));
}

// What planning leaves for expanding a block.
struct QPBlockPlan {
    uint32_t escaped;   // bit k: byte k is escaped
    uint32_t breaks;    // bit k: a soft break before byte k
    size_t outStart;    // where the block's output starts
};

// Places the 16 bytes at p on their lines; false, with nothing done, when a
// CR LF pair straddles the block's end.
NETCODECS_SSSE3_INLINE bool QuotedPrintablePlan16(const uint8_t* p, QPLine& line, QPBlockPlan& plan) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i pairStarts = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCR)),
                                             _mm_cmpeq_epi8(next, _mm_set1_epi8(kLF)));
    const uint32_t pairs = static_cast<uint32_t>(_mm_movemask_epi8(pairStarts));
    if (pairs & 0x8000) return false;
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i low = _mm_and_si128(bytes, nibble);
    const __m128i copied = _mm_or_si128(QuotedPrintableCopied(bytes, high, low, next),
                                        _mm_or_si128(pairStarts, _mm_slli_si128(pairStarts, 1)));
    const uint32_t escaped = ~static_cast<uint32_t>(_mm_movemask_epi8(copied)) & 0xFFFF;

    __m128i ends = _mm_add_epi8(_mm_set1_epi8(3), _mm_add_epi8(copied, copied));
    ends = _mm_add_epi8(ends, _mm_slli_si128(ends, 1));
    ends = _mm_add_epi8(ends, _mm_slli_si128(ends, 2));
    ends = _mm_add_epi8(ends, _mm_slli_si128(ends, 4));
    ends = _mm_add_epi8(ends, _mm_slli_si128(ends, 8));
    const __m128i starts = _mm_slli_si128(ends, 1);
    const uint32_t lastTwo = static_cast<uint32_t>(_mm_extract_epi16(ends, 7));
    const uint32_t lastStart = lastTwo & 0xFF;  // where byte 15 starts
    const uint32_t total = lastTwo >> 8;

    size_t col = line.col;
    uint32_t breaks = 0;  // bit 16: after the last byte
    uint32_t i = 0;       // first byte not yet placed on a line
    uint32_t at = 0;      // where byte i starts
    for (;;) {
        // The rest of the block starts below column 68: no line end in it.
        if ((pairs >> i) == 0 && col + (lastStart - at) < kQPEscapeWrapColumn) {
            col += total - at;
            break;
        }
        // Bytes from i on that start below 68 go on the line; r is the first
        // that does not, or a CR LF pair.
        const int room = static_cast<int>(kQPEscapeWrapColumn + at) - static_cast<int>(col);
        const uint32_t below = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(room)), starts)));
        const uint32_t r = static_cast<uint32_t>(__builtin_ctz((~below | pairs) & (~0u << i)));
        // Where byte r starts: the end of byte r - 1, none before byte 0.
        const uint32_t startR = static_cast<uint32_t>(_mm_cvtsi128_si32(
                                    _mm_shuffle_epi8(ends, _mm_set1_epi8(static_cast<char>(r - 1))))) & 0xFF;
        const uint32_t c = static_cast<uint32_t>(col) + startR - at;  // column of byte r
        // From r, copies run on until an escape or a pair (d bytes on, or the
        // block's end), or until they fill the line (fill bytes).
        const uint32_t d = static_cast<uint32_t>(__builtin_ctz(((escaped | pairs) >> r) | 1u << (16 - r)));
        const uint32_t fill = kQPLineLimit + 1 - c;
        if (d < fill) {
            const uint32_t j = r + d;
            if (j == 16) {
                col = c + d;
                i = 16;
            } else if (pairs >> j & 1) {
                col = 0;
                i = j + 2;
                at = startR + d + 2;
            } else {
                // An escape at 68 or beyond goes to a new line.
                breaks |= 1u << j;
                col = 3;
                i = j + 1;
                at = startR + d + 3;
            }
        } else {
            breaks |= 1u << (r + fill);
            col = 0;
            i = r + fill;
            at = startR + fill;
        }
        if (i >= 16) break;
    }

    plan.escaped = escaped;
    plan.breaks = breaks;
    plan.outStart = line.len;
    line.len += total + 3 * (breaks != 0);
    line.col = col;
    return true;
}

// Writes the planned block's output, and a soft break after it that stays
// only where the plan put one.
NETCODECS_SSSE3_INLINE void QuotedPrintableExpand16(const uint8_t* p, uint8_t* out, const QPBlockPlan& plan) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i low = _mm_and_si128(bytes, nibble);
    // Each byte picks its bit of the escape mask.
    const __m128i maskBytes = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(plan.escaped)),
                                               _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m128i escapedBytes = _mm_cmpeq_epi8(_mm_and_si128(maskBytes, bit), bit);
    const __m128i hexDigits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHexDigits));
    const __m128i highDigit = _mm_shuffle_epi8(hexDigits, high);
    const __m128i lowDigit = _mm_shuffle_epi8(hexDigits, low);
    const __m128i first = _mm_or_si128(_mm_andnot_si128(escapedBytes, bytes),
                                       _mm_and_si128(escapedBytes, _mm_set1_epi8('=')));
    const __m128i breakBytes = _mm_set1_epi32(static_cast<int>(kSoftBreakWord));
    const __m128i firstHigh0 = _mm_unpacklo_epi8(first, highDigit);
    const __m128i firstHigh1 = _mm_unpackhi_epi8(first, highDigit);
    const __m128i low0 = _mm_unpacklo_epi8(lowDigit, breakBytes);
    const __m128i low1 = _mm_unpackhi_epi8(lowDigit, breakBytes);
    const __m128i slots[4] = {_mm_unpacklo_epi16(firstHigh0, low0), _mm_unpackhi_epi16(firstHigh0, low0),
                              _mm_unpacklo_epi16(firstHigh1, low1), _mm_unpackhi_epi16(firstHigh1, low1)};
    const uint32_t indices = NibblesToBytes(plan.escaped) | NibblesToBytes(plan.breaks & 0xFFFF) << 4;
    uint8_t* o = out + plan.outStart;
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
        const uint32_t index = indices >> 8 * g & 0xFF;
        const __m128i chars = _mm_shuffle_epi8(
            slots[g], _mm_load_si128(reinterpret_cast<const __m128i*>(kQPExpansion.shuffle[index])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), chars);
        o += kQPExpansion.length[index];
    }
    std::memcpy(o, &kSoftBreakWord, 4);
}

// The same for 32 bytes, for AVX2. Lines of random bytes are about as long,
// so most such blocks hold a line end, which keeps the branch on it
// predictable. Two soft breaks fit in a block here, still at most one in a
// group of four; one after the block's last byte is only counted, as the
// output of the block ends with it anyway.


NETCODECS_AVX2_INLINE __m256i ShiftUpOneByte(__m256i v) {
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// Places the 32 bytes at p on their lines; false, with nothing done, when a
// CR LF pair straddles the block's end.
NETCODECS_AVX2_INLINE bool QuotedPrintablePlan32(const uint8_t* p, QPLine& line, QPBlockPlan& plan) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i nextLF = _mm256_cmpeq_epi8(next, _mm256_set1_epi8(kLF));
    const __m256i pairStarts = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kCR)), nextLF);
    const uint32_t pairs = static_cast<uint32_t>(_mm256_movemask_epi8(pairStarts));
    if (pairs >> 31) return false;
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i low = _mm256_and_si256(bytes, nibble);
    const __m256i hits = _mm256_and_si256(
        _mm256_shuffle_epi8(_mm256_setr_epi8(NETCODECS_QP_LOW_NIBBLE_HITS, NETCODECS_QP_LOW_NIBBLE_HITS), low),
        _mm256_shuffle_epi8(_mm256_setr_epi8(NETCODECS_QP_HIGH_NIBBLE_CLASSES, NETCODECS_QP_HIGH_NIBBLE_CLASSES),
                            high));
    const __m256i blank = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
                                          _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t')));
    const __m256i nextBreaks = _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(kCR)), nextLF);
    const __m256i copied = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpgt_epi8(hits, _mm256_setzero_si256()), _mm256_andnot_si256(nextBreaks, blank)),
        _mm256_or_si256(pairStarts, ShiftUpOneByte(pairStarts)));
    const uint32_t escaped = ~static_cast<uint32_t>(_mm256_movemask_epi8(copied));

    __m256i ends = _mm256_add_epi8(_mm256_set1_epi8(3), _mm256_add_epi8(copied, copied));
    ends = _mm256_add_epi8(ends, _mm256_slli_si256(ends, 1));
    ends = _mm256_add_epi8(ends, _mm256_slli_si256(ends, 2));
    ends = _mm256_add_epi8(ends, _mm256_slli_si256(ends, 4));
    ends = _mm256_add_epi8(ends, _mm256_slli_si256(ends, 8));
    const __m256i lowHalfTotal =
        _mm256_shuffle_epi8(_mm256_permute2x128_si256(ends, ends, 0x08), _mm256_set1_epi8(15));
    ends = _mm256_add_epi8(ends, lowHalfTotal);
    const __m256i starts = ShiftUpOneByte(ends);
    const uint32_t lastTwo = static_cast<uint32_t>(_mm_extract_epi16(_mm256_extracti128_si256(ends, 1), 7));
    const uint32_t lastStart = lastTwo & 0xFF;  // where byte 31 starts
    const uint32_t total = lastTwo >> 8;

    size_t col = line.col;
    uint32_t breaks = 0;
    uint32_t breakCount = 0;
    uint32_t i = 0;   // first byte not yet placed on a line
    uint32_t at = 0;  // where byte i starts
    uint8_t start[40];  // start[k]: where byte k starts, k up to 32 (the end)
    bool startKnown = false;
    for (;;) {
        if ((pairs >> i) == 0 && col + (lastStart - at) < kQPEscapeWrapColumn) {
            col += total - at;
            break;
        }
        if (!startKnown) {
            start[0] = 0;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(start + 1), ends);
            startKnown = true;
        }
        // Starts reach 96, past the signed byte range, so the comparison is
        // unsigned: the first byte from i that starts at 68 or beyond, or a
        // pair.
        const int room = static_cast<int>(kQPEscapeWrapColumn + at) - static_cast<int>(col);
        const __m256i roomVector = _mm256_set1_epi8(static_cast<char>(room > 0 ? room : 0));
        const uint32_t late = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(starts, roomVector), starts)));
        const uint32_t stops = (late | pairs) & (~0u << i);
        const uint32_t r = stops != 0 ? static_cast<uint32_t>(__builtin_ctz(stops)) : 32;
        const uint32_t startR = start[r];
        const uint32_t c = static_cast<uint32_t>(col) + startR - at;
        const uint32_t ahead = r < 32 ? (escaped | pairs) >> r : 0;
        const uint32_t d = ahead != 0 ? static_cast<uint32_t>(__builtin_ctz(ahead)) : 32 - r;
        const uint32_t fill = kQPLineLimit + 1 - c;
        if (d < fill) {
            const uint32_t j = r + d;
            if (j == 32) {
                col = c + d;
                i = 32;
            } else if (pairs >> j & 1) {
                col = 0;
                i = j + 2;
                at = startR + d + 2;
            } else {
                breaks |= 1u << j;
                ++breakCount;
                col = 3;
                i = j + 1;
                at = startR + d + 3;
            }
        } else {
            const uint32_t j = r + fill;
            if (j < 32) breaks |= 1u << j;
            ++breakCount;
            col = 0;
            i = j;
            at = startR + fill;
        }
        if (i >= 32) break;
    }
    plan.escaped = escaped;
    plan.breaks = breaks;
    plan.outStart = line.len;
    line.len += total + 3 * breakCount;
    line.col = col;
    return true;
}

// Writes the planned block's output, and a soft break after it that stays
// only where the plan put one.
NETCODECS_AVX2_INLINE void QuotedPrintableExpand32(const uint8_t* p, uint8_t* out, const QPBlockPlan& plan) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i low = _mm256_and_si256(bytes, nibble);
    // Each byte picks its bit of the escape mask.
    const __m256i maskBytes = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(plan.escaped)),
                                                  _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                   2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m256i escapedBytes = _mm256_cmpeq_epi8(_mm256_and_si256(maskBytes, bit), bit);
    const __m256i hexDigits = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kHexDigits)));
    const __m256i highDigit = _mm256_shuffle_epi8(hexDigits, high);
    const __m256i lowDigit = _mm256_shuffle_epi8(hexDigits, low);
    const __m256i first = _mm256_blendv_epi8(bytes, _mm256_set1_epi8('='), escapedBytes);
    const __m256i breakBytes = _mm256_set1_epi32(static_cast<int>(kSoftBreakWord));
    const __m256i firstHigh0 = _mm256_unpacklo_epi8(first, highDigit);
    const __m256i firstHigh1 = _mm256_unpackhi_epi8(first, highDigit);
    const __m256i low0 = _mm256_unpacklo_epi8(lowDigit, breakBytes);
    const __m256i low1 = _mm256_unpackhi_epi8(lowDigit, breakBytes);
    // Groups g and g + 4 share a vector, one in each half.
    const __m256i slots[4] = {_mm256_unpacklo_epi16(firstHigh0, low0), _mm256_unpackhi_epi16(firstHigh0, low0),
                              _mm256_unpacklo_epi16(firstHigh1, low1), _mm256_unpackhi_epi16(firstHigh1, low1)};
    const uint32_t lowIndices = NibblesToBytes(plan.escaped & 0xFFFF) | NibblesToBytes(plan.breaks & 0xFFFF) << 4;
    const uint32_t highIndices = NibblesToBytes(plan.escaped >> 16) | NibblesToBytes(plan.breaks >> 16) << 4;
    __m256i chars[4];
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
        const __m256i shuffle = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(
                reinterpret_cast<const __m128i*>(kQPExpansion.shuffle[lowIndices >> 8 * g & 0xFF]))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(kQPExpansion.shuffle[highIndices >> 8 * g & 0xFF])), 1);
        chars[g] = _mm256_shuffle_epi8(slots[g], shuffle);
    }
    uint8_t* o = out + plan.outStart;
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(chars[g]));
        o += kQPExpansion.length[lowIndices >> 8 * g & 0xFF];
    }
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_extracti128_si256(chars[g], 1));
        o += kQPExpansion.length[highIndices >> 8 * g & 0xFF];
    }
    std::memcpy(o, &kSoftBreakWord, 4);
}

// Filling plans several blocks (their line ends, where their output starts)
// before it expands them: the line ends form one chain from block to block,
// and the expansions, which hang on it, would otherwise crowd it out of the
// processor's window. The driver is written once for both block sizes.
constexpr int kQPPlannedBlocks = 8;

#define NETCODECS_QP_DRIVER(target, name, plan, expand, blockBytes)                                  \
    template <bool Fill>                                                                            \
    target size_t name(const uint8_t* in, size_t n, uint8_t* out) {                                \
        QPLine line;                                                                                \
        const uint8_t* p = in;                                                                      \
        const uint8_t* const end = in + n;                                                          \
        QPBlockPlan plans[kQPPlannedBlocks];                                                        \
        while (p != end) {                                                                          \
            /* Each turn adds some hundred bytes, so the count cannot wrap. */                     \
            if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;                              \
            int planned = 0;                                                                        \
            const uint8_t* q = p;                                                                   \
            while (planned < kQPPlannedBlocks && static_cast<size_t>(end - q) > kQPFastInput &&     \
                   plan(q, line, plans[planned])) {                                                 \
                q += (blockBytes);                                                                  \
                ++planned;                                                                          \
            }                                                                                       \
            if (Fill) {                                                                             \
                for (int k = 0; k < planned; ++k) expand(p + (blockBytes) * k, out, plans[k]);      \
            }                                                                                       \
            p = q;                                                                                  \
            if (planned == kQPPlannedBlocks) continue;                                              \
            /* Near the end, one byte at a time; else past a CR LF pair across the block's end. */ \
            const uint8_t* const stop =                                                             \
                static_cast<size_t>(end - p) > kQPFastInput ? p + (blockBytes) : p + 1;             \
            while (p < stop) QuotedPrintableStep<Fill>(p, end, out, line);                          \
        }                                                                                           \
        if (!Fill && line.len > kMaxResultLength) return SIZE_MAX;                                  \
        return line.len;                                                                            \
    }

NETCODECS_QP_DRIVER(NETCODECS_SSSE3, QuotedPrintableEncodeSsse3, QuotedPrintablePlan16, QuotedPrintableExpand16, 16)
NETCODECS_QP_DRIVER(NETCODECS_AVX2, QuotedPrintableEncodeAvx2, QuotedPrintablePlan32, QuotedPrintableExpand32, 32)

NETCODECS_SSSE3 size_t QuotedPrintableMeasureSsse3(const uint8_t* in, size_t n) {
    return QuotedPrintableEncodeSsse3<false>(in, n, nullptr);
}

NETCODECS_SSSE3 void QuotedPrintableFillSsse3(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableEncodeSsse3<true>(in, n, out);
}

NETCODECS_AVX2 size_t QuotedPrintableMeasureAvx2(const uint8_t* in, size_t n) {
    return QuotedPrintableEncodeAvx2<false>(in, n, nullptr);
}

NETCODECS_AVX2 void QuotedPrintableFillAvx2(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableEncodeAvx2<true>(in, n, out);
}

#endif  // NETCODECS_X86

// ---------------------------------------------------------------------------
// Code paths and their choice.

struct Kernels {
    void (*encode)(const uint8_t* in, size_t n, size_t w, uint8_t* out);
    size_t (*count)(const uint8_t* in, size_t n);
    void (*decode)(const uint8_t* in, size_t n, size_t symbols, uint8_t* out);
    size_t (*qpMeasure)(const uint8_t* in, size_t n);
    void (*qpFill)(const uint8_t* in, size_t n, uint8_t* out);
};

constexpr Kernels kScalarKernels = {Base64EncodeScalar, Base64CountScalar, Base64DecodeScalar,
                                    QuotedPrintableMeasureScalar, QuotedPrintableFillScalar};
#if NETCODECS_X86
constexpr Kernels kSsse3Kernels = {Base64EncodeSsse3, Base64CountSsse3, Base64DecodeSsse3,
                                   QuotedPrintableMeasureSsse3, QuotedPrintableFillSsse3};
constexpr Kernels kAvx2Kernels = {Base64EncodeAvx2, Base64CountAvx2, Base64DecodeAvx2,
                                  QuotedPrintableMeasureAvx2, QuotedPrintableFillAvx2};
#endif

detail::CodePath DetectFastestPath() {
#if NETCODECS_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return detail::CodePath::AVX2;
    if (__builtin_cpu_supports("ssse3")) return detail::CodePath::SSSE3;
#endif
    return detail::CodePath::Scalar;
}

const Kernels& KernelsFor(detail::CodePath path) {
    switch (path) {
        case detail::CodePath::Scalar: break;
#if NETCODECS_X86
        case detail::CodePath::SSSE3: return kSsse3Kernels;
        case detail::CodePath::AVX2: return kAvx2Kernels;
#else
        default: break;
#endif
    }
    return kScalarKernels;
}

// Chosen on first use; the host calls from its main thread, and a test that
// pins a path does so before it calls.
detail::CodePath& ActivePath() {
    static detail::CodePath path = detail::FastestCodePath();
    return path;
}

const Kernels& ActiveKernels() {
    return KernelsFor(ActivePath());
}

}  // namespace

// ---------------------------------------------------------------------------
// Public entry points.

size_t Base64EncodedLength(size_t n, int32_t lineWrap) {
    const size_t groups = n / 3 + (n % 3 != 0);
    if (groups > kMaxResultLength / 4) return SIZE_MAX;
    const size_t length = 4 * groups;
    const int32_t w = lineWrap & ~3;
    if (w <= 0) return length;
    const size_t breaks = length / static_cast<size_t>(w);
    if (breaks > (kMaxResultLength - length) / 2) return SIZE_MAX;
    return length + 2 * breaks;
}

void Base64Encode(const uint8_t* in, size_t n, int32_t lineWrap, uint8_t* out) {
    if (n == 0) return;
    const int32_t w = lineWrap & ~3;
    ActiveKernels().encode(in, n, w > 0 ? static_cast<size_t>(w) : 0, out);
}

size_t Base64CountSymbols(const uint8_t* in, size_t n) {
    if (n == 0) return 0;
    return ActiveKernels().count(in, n);
}

void Base64Decode(const uint8_t* in, size_t n, size_t symbols, uint8_t* out) {
    if (symbols < 2) return;
    ActiveKernels().decode(in, n, symbols, out);
}

size_t QuotedPrintableEncodedLength(const uint8_t* in, size_t n) {
    if (n > kMaxResultLength) return SIZE_MAX;
    return ActiveKernels().qpMeasure(in, n);
}

void QuotedPrintableEncode(const uint8_t* in, size_t n, uint8_t* out) {
    ActiveKernels().qpFill(in, n, out);
}

size_t QuotedPrintableDecodedLength(const uint8_t* in, size_t n) {
    return QuotedPrintableDecodeRun<false>(in, n, nullptr);
}

void QuotedPrintableDecode(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableDecodeRun<true>(in, n, out);
}

size_t URLComponentEncodedLength(const uint8_t* in, size_t n) {
    if (n > kMaxResultLength) return SIZE_MAX;
    size_t escaped = 0;
    for (size_t i = 0; i < n; ++i) escaped += ExpansionWidth(kURLEncode[in[i]]) == 3;
    if (escaped > (kMaxResultLength - n) / 2) return SIZE_MAX;
    return n + 2 * escaped;
}

void URLComponentEncode(const uint8_t* in, size_t n, uint8_t* out) {
    // Four-byte stores while three more input bytes follow, as they leave
    // room for them; exact writes for the last three.
    size_t i = 0;
    for (; n - i > 3; ++i) {
        const uint32_t e = kURLEncode[in[i]];
        std::memcpy(out, &e, 4);
        out += ExpansionWidth(e);
    }
    for (; i < n; ++i) {
        const uint32_t e = kURLEncode[in[i]];
        PutExpansion(e, out, false);
        out += ExpansionWidth(e);
    }
}

size_t URLComponentDecodedLength(const uint8_t* in, size_t n) {
    return URLComponentDecodeRun<false>(in, n, nullptr);
}

void URLComponentDecode(const uint8_t* in, size_t n, uint8_t* out) {
    URLComponentDecodeRun<true>(in, n, out);
}

namespace detail {

CodePath FastestCodePath() {
    static const CodePath fastest = DetectFastestPath();
    return fastest;
}

CodePath CurrentCodePath() {
    return ActivePath();
}

void UseCodePath(CodePath path) {
    ActivePath() = path > FastestCodePath() ? FastestCodePath() : path;
}

}  // namespace detail
}  // namespace netcodecs
