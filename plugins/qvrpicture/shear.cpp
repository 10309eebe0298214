// A line of n source pixels lands in a line of m destination pixels moved by
// k + f pixels (k whole, 0 <= f < 1). Destination k + i takes source i blended
// with its predecessor: each channel C becomes C - trunc(f C - f P), keeping
// the low 8 bits, where P is the predecessor's channel, the background's
// before the first pixel; the trailing destination k + n blends the
// background with the last pixel the same way. Everything else is
// background. The products are IEEE doubles, each formed once and carried to
// the next pixel: two lanes of SSE2 compute exactly what scalar code would.
#include "shear.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "picture_methods.h"
#include "pixel_rows.h"

namespace {

// The four channels of a pixel as 32-bit lanes: blue, green, red, alpha.
inline __m128i Lanes(Channels c) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero), zero);
}

// The low 8 bits of each lane, back into one word.
inline Channels Word(__m128i lanes) {
    lanes = _mm_and_si128(lanes, _mm_set1_epi32(0xFF));
    lanes = _mm_packs_epi32(lanes, lanes);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}

// f times each channel: blue and green in `low`, red and alpha in `high`.
struct Shares {
    __m128d low, high;
};

inline Shares SharesOf(__m128i lanes, __m128d f) {
    return {_mm_mul_pd(_mm_cvtepi32_pd(lanes), f), _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(lanes, 0xEE)), f)};
}

class LineBlend {
public:
    LineBlend() = default;
    LineBlend(double fraction, Channels background)
        : f_(_mm_set1_pd(fraction)), carried_(SharesOf(Lanes(background), f_)) {}

    // The pixel that lands for source pixel `c`; `c` becomes the predecessor.
    Channels Next(Channels c) {
        const __m128i lanes = Lanes(c);
        const Shares left = SharesOf(lanes, f_);
        const Channels out = Blend(lanes, left);
        carried_ = left;
        return out;
    }
    // A source pixel that lands outside the line still passes its share on.
    void Skip(Channels c) { carried_ = SharesOf(Lanes(c), f_); }
    // The pixel after the line: the background with the last pixel's share.
    Channels Trailing(Channels background) const {
        const __m128i lanes = Lanes(background);
        return Blend(lanes, SharesOf(lanes, f_));
    }

private:
    Channels Blend(__m128i lanes, const Shares& left) const {
        const __m128i low = _mm_cvttpd_epi32(_mm_sub_pd(left.low, carried_.low));
        const __m128i high = _mm_cvttpd_epi32(_mm_sub_pd(left.high, carried_.high));
        return Word(_mm_sub_epi32(lanes, _mm_unpacklo_epi64(low, high)));
    }

    __m128d f_;
    Shares carried_;
};

template <class In, class Out>
void ShearRow(const uint8_t* source, int32_t n, uint8_t* dest, int32_t m, int32_t k, double f, Channels background) {
    // Background where no source pixel lands: before k and after k + n.
    FillPixels<Out>(dest, std::clamp(k, 0, m), background);
    const int32_t after = std::clamp(k + n + 1, 0, m);
    FillPixels<Out>(dest + after * Out::kBytes, m - after, background);

    LineBlend blend(f, background);
    // Source pixels that land before the line only pass their share on.
    const int32_t first = std::clamp(-k, 0, n);
    if (first > 0) blend.Skip(In::Unpack(source + (first - 1) * In::kBytes));
    const int32_t end = std::clamp(m - k, 0, n);
    for (int32_t i = first; i < end; ++i)
        Out::Pack(dest + (k + i) * Out::kBytes, blend.Next(In::Unpack(source + i * In::kBytes)));
    if (k + n >= 0 && k + n < m) Out::Pack(dest + (k + n) * Out::kBytes, blend.Trailing(background));
}

// Columns are sheared a block at a time, every column of the block taking
// one source row per step. Source rows lie far apart in memory, beyond what
// the processor prefetches by itself, so the rows a few steps ahead are
// fetched early.
constexpr int32_t kColumnBlock = 16;
constexpr int32_t kPrefetchRows = 8;
constexpr int32_t kCacheLine = 64;

template <class In, class Out>
void ShearColumns(const PictureEditor& reader, PictureEditor& writer, double offset, double step,
                  Channels background) {
    RowAddresses in(reader), out(writer);
    const int32_t n = reader.height, m = writer.height;
    LineBlend blends[kColumnBlock];
    int32_t shifts[kColumnBlock];
    for (int32_t x0 = 0; x0 < reader.width; x0 += kColumnBlock) {
        const int32_t count = std::min(kColumnBlock, reader.width - x0);
        int32_t lowest = INT32_MAX, highest = INT32_MIN;
        for (int32_t b = 0; b < count; ++b) {
            const Offset o = Split(offset);
            shifts[b] = o.whole;
            lowest = std::min(lowest, o.whole);
            highest = std::max(highest, o.whole);
            blends[b] = LineBlend(o.fraction, background);
            // A column whose top is cut off starts with the share of the last
            // source pixel above the destination.
            const int32_t above = std::min(-o.whole, n);
            if (above > 0) blends[b].Skip(In::Unpack(in[above - 1] + (x0 + b) * In::kBytes));
            offset -= step;
        }
        auto pixelAt = [&](int32_t j, int32_t b) { return out[j] + (x0 + b) * Out::kBytes; };
        // Background above each column's first pixel and below its trailing one.
        for (int32_t j = 0; j < std::min(highest, m); ++j)
            for (int32_t b = 0; b < count; ++b)
                if (j < shifts[b]) Out::Pack(pixelAt(j, b), background);
        for (int32_t j = std::max(lowest + n + 1, 0); j < m; ++j)
            for (int32_t b = 0; b < count; ++b)
                if (j > shifts[b] + n) Out::Pack(pixelAt(j, b), background);

        const int32_t runBytes = count * In::kBytes;
        for (int32_t i = 0; i < n; ++i) {
            if (i + kPrefetchRows < n) {
                const uint8_t* ahead = in[i + kPrefetchRows] + x0 * In::kBytes;
                for (int32_t byte = 0; byte < runBytes; byte += kCacheLine)
                    _mm_prefetch(reinterpret_cast<const char*>(ahead + byte), _MM_HINT_T0);
            }
            const uint8_t* source = in[i] + x0 * In::kBytes;
            for (int32_t b = 0; b < count; ++b) {
                const Channels blended = blends[b].Next(In::Unpack(source + b * In::kBytes));
                const int32_t j = shifts[b] + i;
                if (j >= 0 && j < m) Out::Pack(pixelAt(j, b), blended);
            }
        }
        for (int32_t b = 0; b < count; ++b) {
            const int32_t j = shifts[b] + n;
            if (j >= 0 && j < m) Out::Pack(pixelAt(j, b), blends[b].Trailing(background));
        }
    }
}

}  // namespace

void twShearLine(int32_t row, int32_t offset, double fraction, uint8_t red, uint8_t green, uint8_t blue,
                 uint8_t alpha, PictureReader& reader, PictureWriter& writer) {
    const Channels background = MakeChannels(red, green, blue, alpha);
    const uint8_t* source = reader.GetRow(row);
    uint8_t* dest = writer.GetRow(row);
    WithPixelFormats(reader.pixelFormat, writer.pixelFormat, [&](auto in, auto out) {
        ShearRow<decltype(in), decltype(out)>(source, reader.width, dest, writer.width, offset, fraction, background);
    });
}

void twShearColumns(PictureReader& reader, PictureWriter& writer, double firstOffset, double step,
                    Channels background) {
    WithPixelFormats(reader.pixelFormat, writer.pixelFormat, [&](auto in, auto out) {
        ShearColumns<decltype(in), decltype(out)>(reader, writer, firstOffset, step, background);
    });
}
