// The AVX2 code path: 32-byte vectors, and 16-byte ones for what is left.
#include "codecs_simd.h"

namespace netcodecs {
namespace {

void Base64EncodeAvx2(const uint8_t* in, size_t n, size_t w, uint8_t* out) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    uint8_t* o = out;
    size_t col = 0;
    if (w >= Vec32::kBytes) {
        EncodeWholeLines<Vec32>(p, end, w, o);
    } else if (w >= Vec16::kBytes) {
        EncodeWholeLines<Vec16>(p, end, w, o);
    }
    EncodeOnLine<Vec32>(p, end, w, o, col);
    EncodeOnLine<Vec16>(p, end, w, o, col);
    Base64EncodeScalarFrom(p, end, w, o, col);
}

size_t Base64CountAvx2(const uint8_t* in, size_t n) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    size_t count = CountVectors<Vec32>(p, end);
    count += CountVectors<Vec16>(p, end);
    return count + Base64CountScalarFrom(p, end);
}

void Base64DecodeAvx2(const uint8_t* in, size_t n, size_t symbols, uint8_t* out) {
    const uint8_t* p = in;
    const uint8_t* const end = in + n;
    uint8_t* o = out;
    size_t left = symbols;
    DecodeVectors<Vec32>(p, end, o, left);
    DecodeVectors<Vec16>(p, end, o, left);
    Base64DecodeScalarFrom(p, left, o);
}

// Quoted-printable, 32 bytes at a time. Lines of random bytes are about as
// long, so most such blocks hold a line end, which keeps the branch on it
// predictable. Two soft breaks fit in a block here, still at most one in a
// group of four; one after the block's last byte is only counted, as the
// output of the block ends with it anyway.

inline __m256i ShiftUpOneByte(__m256i v) {
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// Places the 32 bytes at p on their lines; false, with nothing done, when a
// CR LF pair straddles the block's end.
inline bool QuotedPrintablePlan32(const uint8_t* p, QPLine& line, QPBlockPlan& plan) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i nextLF = _mm256_cmpeq_epi8(next, _mm256_set1_epi8(kLF));
    const __m256i pairStarts = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kCR)), nextLF);
    const uint32_t pairs = static_cast<uint32_t>(_mm256_movemask_epi8(pairStarts));
    if (pairs >> 31) return false;
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i low = _mm256_and_si256(bytes, nibble);
    const __m256i hits = _mm256_and_si256(_mm256_shuffle_epi8(Vec32::Table(kQPLowNibbleHits), low),
                                          _mm256_shuffle_epi8(Vec32::Table(kQPHighNibbleClasses), high));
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
inline void QuotedPrintableExpand32(const uint8_t* p, uint8_t* out, const QPBlockPlan& plan) {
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

struct QuotedPrintableBlocks32 {
    static constexpr size_t kBytes = 32;
    static bool Plan(const uint8_t* p, QPLine& line, QPBlockPlan& plan) { return QuotedPrintablePlan32(p, line, plan); }
    static void Expand(const uint8_t* p, uint8_t* out, const QPBlockPlan& plan) { QuotedPrintableExpand32(p, out, plan); }
};

size_t QuotedPrintableMeasureAvx2(const uint8_t* in, size_t n) {
    return QuotedPrintableEncodeBlocks<QuotedPrintableBlocks32, false>(in, n, nullptr);
}

void QuotedPrintableFillAvx2(const uint8_t* in, size_t n, uint8_t* out) {
    QuotedPrintableEncodeBlocks<QuotedPrintableBlocks32, true>(in, n, out);
}

}  // namespace

const detail::Kernels detail::kAvx2Kernels = {Base64EncodeAvx2, Base64CountAvx2, Base64DecodeAvx2,
                                              QuotedPrintableMeasureAvx2, QuotedPrintableFillAvx2};

}  // namespace netcodecs
