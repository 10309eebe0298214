// The SSSE3 code path: 16-byte vectors.
#include "codecs_simd.h"

namespace netcodecs {
namespace {

void Base64EncodeSsse3(const uint8_t* in, size_t n, size_t w, uint8_t* out) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    uint8_t* o = out;
    size_t col = 0;
    if (w >= Vec16::kBytes) EncodeWholeLines<Vec16>(p, end, w, o);
    EncodeOnLine<Vec16>(p, end, w, o, col);
    Base64EncodeScalarFrom(p, end, w, o, col);
}

size_t Base64CountSsse3(const uint8_t* in, size_t n) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    const size_t count = CountVectors<Vec16>(p, end);
    return count + Base64CountScalarFrom(p, end);
}

void Base64DecodeSsse3(const uint8_t* in, size_t n, size_t symbols, uint8_t* out) {
    const uint8_t* p = in;
    uint8_t* o = out;
    size_t left = symbols;
    DecodeVectors<Vec16>(p, in + n, o, left);
    Base64DecodeScalarFrom(p, left, o);
}

// Quoted-printable. As a line spans more than 22 bytes, a 16-byte block holds
// at most one soft break.

// Bytes copied as they are, given the nibbles of each byte and the byte after
// it: space and tab count unless a line break follows.
inline __m128i QuotedPrintableCopied(__m128i bytes, __m128i high, __m128i low, __m128i next) {
    const __m128i hits = _mm_and_si128(_mm_shuffle_epi8(Vec16::Table(kQPLowNibbleHits), low),
                                       _mm_shuffle_epi8(Vec16::Table(kQPHighNibbleClasses), high));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    const __m128i nextBreaks = _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(kCR)),
                                            _mm_cmpeq_epi8(next, _mm_set1_epi8(kLF)));
    return _mm_or_si128(_mm_cmpgt_epi8(hits, _mm_setzero_si128()), _mm_andnot_si128(nextBreaks, blank));
}

// Places the 16 bytes at p on their lines; false, with nothing done, when a
// CR LF pair straddles the block's end.
inline bool QuotedPrintablePlan16(const uint8_t* p, QPLine& line, QPBlockPlan& plan) {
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
inline void QuotedPrintableExpand16(const uint8_t* p, uint8_t* out, const QPBlockPlan& plan) {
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

struct QuotedPrintableBlocks16 {
    static constexpr size_t kBytes = 16;
    static bool Plan(const uint8_t* p, QPLine& line, QPBlockPlan& plan) { return QuotedPrintablePlan16(p, line, plan); }
    static void Expand(const uint8_t* p, uint8_t* out, const QPBlockPlan& plan) { QuotedPrintableExpand16(p, out, plan); }
};

size_t QuotedPrintableMeasureSsse3(const uint8_t* in, size_t n) {
    return QuotedPrintableEncodeBlocks<QuotedPrintableBlocks16, false>(in, n, nullptr);
}

void QuotedPrintableFillSsse3(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableEncodeBlocks<QuotedPrintableBlocks16, true>(in, n, out);
}

}  // namespace

const detail::Kernels detail::kSsse3Kernels = {Base64EncodeSsse3, Base64CountSsse3, Base64DecodeSsse3,
                                               QuotedPrintableMeasureSsse3, QuotedPrintableFillSsse3};

}  // namespace netcodecs
