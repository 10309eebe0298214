// A line of n source pixels lands in a line of m destination pixels moved by
// k + f pixels (k whole, 0 <= f < 1). Destination k + i takes source i blended
// with its predecessor: each channel C becomes C - trunc(f C - f P), keeping
// the low 8 bits, where P is the predecessor's channel, the background's
// before the first pixel; the trailing destination k + n blends the
// background with the last pixel the same way. Everything else is
// background. The products are IEEE doubles, each formed once and carried to
// the next pixel.
#include "shear.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "picture_methods.h"
#include "pixel_rows.h"

namespace {

// The per-pixel arithmetic, in SSE2 (two doubles a lane pair) or, where the
// processor has it, AVX2 (all four channels at once). Both form the same
// IEEE products, differences and truncations, so both give the same pixels.
struct Sse2 {
    // The four channels of a pixel as 32-bit lanes: blue, green, red, alpha.
    static __m128i Lanes(Channels c) {
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero), zero);
    }
    // The low 8 bits of each lane, back into one word.
    static Channels Word(__m128i lanes) {
        lanes = _mm_and_si128(lanes, _mm_set1_epi32(0xFF));
        lanes = _mm_packs_epi32(lanes, lanes);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
    }
    // f times each channel: blue and green in `low`, red and alpha in `high`.
    struct Shares {
        __m128d low, high;
    };
    static Shares SharesOf(__m128i lanes, __m128d f) {
        return {_mm_mul_pd(_mm_cvtepi32_pd(lanes), f),
                _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(lanes, 0xEE)), f)};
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
};


// The kernels once per instruction set, each in a namespace of its own.
namespace sse2 {
using LineBlend = Sse2::LineBlend;
#include "shear_kernels.inc"
}  // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")
struct Avx2 {
    static __m128i Lanes(Channels c) { return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(c))); }
    static Channels Word(__m128i lanes) {
        const __m128i lowBytes = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        return uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi8(lanes, lowBytes)));
    }
    static __m256d SharesOf(__m128i lanes, __m256d f) { return _mm256_mul_pd(_mm256_cvtepi32_pd(lanes), f); }

    class LineBlend {
    public:
        LineBlend() = default;
        LineBlend(double fraction, Channels background)
            : f_(_mm256_set1_pd(fraction)), carried_(SharesOf(Lanes(background), f_)) {}
        Channels Next(Channels c) {
            const __m128i lanes = Lanes(c);
            const __m256d left = SharesOf(lanes, f_);
            const Channels out = Blend(lanes, left);
            carried_ = left;
            return out;
        }
        void Skip(Channels c) { carried_ = SharesOf(Lanes(c), f_); }
        Channels Trailing(Channels background) const {
            const __m128i lanes = Lanes(background);
            return Blend(lanes, SharesOf(lanes, f_));
        }

    private:
        Channels Blend(__m128i lanes, __m256d left) const {
            return Word(_mm_sub_epi32(lanes, _mm256_cvttpd_epi32(_mm256_sub_pd(left, carried_))));
        }

        __m256d f_;
        __m256d carried_;
    };
};

namespace avx2 {
using LineBlend = Avx2::LineBlend;
#include "shear_kernels.inc"
}  // namespace avx2
#pragma GCC pop_options

#ifdef QVRPICTURE_SSE2_ONLY
const bool kHaveAvx2 = false;  // a build for testing the SSE2 kernels
#else
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

void twShearLine(int32_t row, int32_t offset, double fraction, uint8_t red, uint8_t green, uint8_t blue,
                 uint8_t alpha, PictureReader& reader, PictureWriter& writer) {
    const Channels background = MakeChannels(red, green, blue, alpha);
    const uint8_t* source = reader.GetRow(row);
    uint8_t* dest = writer.GetRow(row);
    WithPixelFormats(reader.pixelFormat, writer.pixelFormat, [&](auto in, auto out) {
        using In = decltype(in);
        using Out = decltype(out);
        (kHaveAvx2 ? avx2::ShearRow<In, Out> : sse2::ShearRow<In, Out>)(source, reader.width, dest, writer.width,
                                                                       offset, fraction, background);
    });
}

void twShearColumns(PictureReader& reader, PictureWriter& writer, double firstOffset, double step,
                    Channels background) {
    WithPixelFormats(reader.pixelFormat, writer.pixelFormat, [&](auto in, auto out) {
        using In = decltype(in);
        using Out = decltype(out);
        (kHaveAvx2 ? avx2::ShearColumns<In, Out> : sse2::ShearColumns<In, Out>)(reader, writer, firstOffset, step,
                                                                               background);
    });
}
