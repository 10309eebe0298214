// Exact quarter turns: every pixel moves, none is blended. The result has an
// alpha channel exactly when the source has one; masks are not carried over.
#include <emmintrin.h>

#include <algorithm>

#include "picture_editor.h"
#include "picture_methods.h"
#include "pixel_rows.h"

namespace {

enum class Turn { Quarter, Half, ThreeQuarters };

// Quarter turns read the source across its rows: a strip of this many source
// rows is worked through at a time, so that the cache lines it reads stay
// cached until every pixel on them has moved.
constexpr int32_t kStripRows = 64;
constexpr int32_t kWordsPerLine = 16;
constexpr int32_t kSourceAhead = 16, kDestinationAhead = 8;

// Destination (X, Y) of a w x h source takes source (w - 1 - Y, X) for a
// quarter turn and (Y, h - 1 - X) for three quarters.
template <class In, class Out>
void TurnPixel(const uint8_t* const* strip, int32_t w, bool three, int32_t first, int32_t t, int32_t Y,
               RowAddresses& out) {
    ConvertPixel<In, Out>(strip[t] + (three ? Y : w - 1 - Y) * In::kBytes, out[Y] + (first + t) * Out::kBytes);
}

// Pairs whose conversion is a mask on the word move 4 x 4 blocks at a time:
// four words from each of four source rows, transposed into four words of
// four destination rows.
template <class In, class Out>
void TurnBlocks(const uint8_t* const* strip, int32_t count, int32_t w, bool three, int32_t first, RowAddresses& out,
                int32_t& blockRows, int32_t& blockColumns) {
    constexpr WordMask mask = WordMaskOf(In::kCode, Out::kCode);
    blockRows = blockColumns = 0;
    if constexpr (mask.exists) {
        const __m128i keep = _mm_set1_epi32(int(mask.keep)), set = _mm_set1_epi32(int(mask.set));
        blockRows = w & ~3;
        blockColumns = count & ~3;
        for (int32_t Y = 0; Y < blockRows; Y += 4) {
            // The four source columns of destination rows Y .. Y + 3.
            const int32_t column = three ? Y : w - 4 - Y;
            // Rows lie far apart in memory: each source row's next cache
            // line (one every 16 destination rows) and the destination rows
            // two blocks on are fetched while this block moves.
            if (Y % kWordsPerLine == 0 && Y + kSourceAhead < w) {
                const int32_t ahead = three ? Y + kSourceAhead : w - 1 - Y - kSourceAhead;
                for (int32_t t = 0; t < count; ++t) Prefetch(strip[t] + ahead * 4, 4);
            }
            for (int32_t row = Y + kDestinationAhead; row < std::min(Y + kDestinationAhead + 4, w); ++row)
                Prefetch(out[row] + first * 4, count * 4);
            for (int32_t t = 0; t < blockColumns; t += 4) {
                __m128i r[4];
                for (int k = 0; k < 4; ++k) {
                    const __m128i words =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip[t + k] + column * 4));
                    r[k] = _mm_or_si128(_mm_and_si128(words, keep), set);
                }
                const __m128i low01 = _mm_unpacklo_epi32(r[0], r[1]), high01 = _mm_unpackhi_epi32(r[0], r[1]);
                const __m128i low23 = _mm_unpacklo_epi32(r[2], r[3]), high23 = _mm_unpackhi_epi32(r[2], r[3]);
                // Column c of the block, top to bottom of the strip.
                const __m128i columns[4] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
                                            _mm_unpacklo_epi64(high01, high23), _mm_unpackhi_epi64(high01, high23)};
                for (int c = 0; c < 4; ++c) {
                    const int32_t row = three ? Y + c : Y + 3 - c;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[row] + (first + t) * 4), columns[c]);
                }
            }
        }
    }
}

template <class In, class Out>
void TurnByQuarters(const PictureEditor& reader, PictureEditor& writer, Turn turn) {
    const int32_t w = reader.width, h = reader.height;
    const bool three = turn == Turn::ThreeQuarters;
    RowAddresses in(reader), out(writer);
    const uint8_t* strip[kStripRows];
    for (int32_t first = 0; first < h; first += kStripRows) {
        const int32_t count = std::min(kStripRows, h - first);
        for (int32_t t = 0; t < count; ++t) strip[t] = in[three ? h - 1 - (first + t) : first + t];
        int32_t blockRows, blockColumns;
        TurnBlocks<In, Out>(strip, count, w, three, first, out, blockRows, blockColumns);
        // What the blocks left: the last columns of the strip, the last rows.
        for (int32_t Y = 0; Y < blockRows; ++Y)
            for (int32_t t = blockColumns; t < count; ++t) TurnPixel<In, Out>(strip, w, three, first, t, Y, out);
        for (int32_t Y = blockRows; Y < w; ++Y)
            for (int32_t t = 0; t < count; ++t) TurnPixel<In, Out>(strip, w, three, first, t, Y, out);
    }
}

template <class In, class Out>
void TurnByHalf(const PictureEditor& reader, PictureEditor& writer) {
    RowAddresses in(reader), out(writer);
    for (int32_t y = 0; y < reader.height; ++y)
        ReversePixels<In, Out>(in[y], out[reader.height - 1 - y], reader.width);
}

TAVIpictureStruct* TurnPicture(TAVIpictureStruct* picture, Turn turn) {
    PictureReader reader;
    if (!reader.GetPictureReader(picture)) return nullptr;
    const bool half = turn == Turn::Half;
    PictureWriter writer;
    if (!writer.NewPictureWriter(reader, half ? reader.width : reader.height, half ? reader.height : reader.width))
        return nullptr;
    WithPixelFormats(reader.pixelFormat, writer.pixelFormat, [&](auto in, auto out) {
        using In = decltype(in);
        using Out = decltype(out);
        if (half)
            TurnByHalf<In, Out>(reader, writer);
        else
            TurnByQuarters<In, Out>(reader, writer, turn);
    });
    return writer.RenderPictureWriter();
}

}  // namespace

TAVIpictureStruct* twRotate90(TAVIpictureStruct* picture) { return TurnPicture(picture, Turn::Quarter); }
TAVIpictureStruct* twRotate180(TAVIpictureStruct* picture) { return TurnPicture(picture, Turn::Half); }
TAVIpictureStruct* twRotate270(TAVIpictureStruct* picture) { return TurnPicture(picture, Turn::ThreeQuarters); }
