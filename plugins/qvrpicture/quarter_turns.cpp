// Exact quarter turns: every pixel moves, none is blended. The result has an
// alpha channel exactly when the source has one; masks are not carried over.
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

// Destination (X, Y) of a w x h source takes source (w - 1 - Y, X) for a
// quarter turn and (Y, h - 1 - X) for three quarters.
template <class In, class Out>
void TurnByQuarters(const PictureEditor& reader, PictureEditor& writer, Turn turn) {
    const int32_t w = reader.width, h = reader.height;
    const bool three = turn == Turn::ThreeQuarters;
    RowAddresses in(reader), out(writer);
    const uint8_t* strip[kStripRows];
    for (int32_t first = 0; first < h; first += kStripRows) {
        const int32_t count = std::min(kStripRows, h - first);
        for (int32_t t = 0; t < count; ++t) strip[t] = in[three ? h - 1 - (first + t) : first + t];
        for (int32_t Y = 0; Y < w; ++Y) {
            const int32_t sourceOffset = (three ? Y : w - 1 - Y) * In::kBytes;
            uint8_t* dest = out[Y] + first * Out::kBytes;
            for (int32_t t = 0; t < count; ++t) ConvertPixel<In, Out>(strip[t] + sourceOffset, dest + t * Out::kBytes);
        }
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
