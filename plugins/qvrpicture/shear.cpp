// A line of n source pixels lands in a line of m destination pixels moved by
// k + f pixels (k whole, 0 <= f < 1). Destination k + i takes source i blended
// with its predecessor: each channel C keeps C - trunc(f C - f P), where P is
// the predecessor's channel, the background's before the first pixel; the
// trailing destination k + n blends the background with the last pixel the
// same way. Everything else is background. The products are doubles and are
// kept from one pixel to the next, so each is formed exactly once.
#include "shear.h"

#include <algorithm>
#include <cmath>

#include "picture_methods.h"
#include "pixel_rows.h"

namespace {

class LineBlend {
public:
    LineBlend(double fraction, Channels background) : f_(fraction) { Carry(background); }

    // The pixel that lands for source pixel `c`; it becomes the predecessor.
    Channels Next(Channels c) {
        double left[4];
        Products(c, left);
        Channels out{Blend(c.r, left[0], carried_[0]), Blend(c.g, left[1], carried_[1]),
                     Blend(c.b, left[2], carried_[2]), Blend(c.a, left[3], carried_[3])};
        std::copy(left, left + 4, carried_);
        return out;
    }
    // A source pixel that lands outside the line still passes its share on.
    void Skip(Channels c) { Carry(c); }
    // The background with the last pixel's share: the pixel after the line.
    Channels Trailing(Channels background) const {
        double left[4];
        Products(background, left);
        return {Blend(background.r, left[0], carried_[0]), Blend(background.g, left[1], carried_[1]),
                Blend(background.b, left[2], carried_[2]), Blend(background.a, left[3], carried_[3])};
    }

private:
    void Products(Channels c, double* out) const {
        out[0] = f_ * c.r;
        out[1] = f_ * c.g;
        out[2] = f_ * c.b;
        out[3] = f_ * c.a;
    }
    void Carry(Channels c) { Products(c, carried_); }
    // The low 8 bits of the channel less the truncated difference of shares.
    static uint8_t Blend(uint8_t channel, double left, double carried) {
        return uint8_t(channel - static_cast<int32_t>(left - carried));
    }

    double f_;
    double carried_[4];
};

// One line, source pixels `sourceStep` bytes apart, destination pixels found
// by `destAt(j)`.
template <class In, class Out, class DestAt>
void ShearLine(const uint8_t* source, int32_t n, DestAt destAt, int32_t m, int32_t k, double f, Channels background) {
    LineBlend blend(f, background);
    // Source pixels that land before the line only pass their share on.
    const int32_t first = std::clamp(-k, 0, n);
    if (first > 0) blend.Skip(In::Unpack(source + (first - 1) * In::kBytes));
    const int32_t end = std::clamp(m - k, 0, n);
    for (int32_t i = first; i < end; ++i) Out::Pack(destAt(k + i), blend.Next(In::Unpack(source + i * In::kBytes)));
    if (k + n >= 0 && k + n < m) {
        // With n = 0 there is no predecessor but the background itself.
        Out::Pack(destAt(k + n), blend.Trailing(background));
    }
}

template <class In, class Out>
void ShearRow(const uint8_t* source, int32_t n, uint8_t* dest, int32_t m, int32_t k, double f, Channels background) {
    // Background where no source pixel lands: before k and after k + n.
    FillPixels<Out>(dest, std::clamp(k, 0, m), background);
    const int32_t after = std::clamp(k + n + 1, 0, m);
    FillPixels<Out>(dest + after * Out::kBytes, m - after, background);
    ShearLine<In, Out>(source, n, [dest](int32_t j) { return dest + j * Out::kBytes; }, m, k, f, background);
}

template <class In, class Out>
void ShearColumns(const PictureEditor& reader, PictureEditor& writer, double offset, double step,
                  Channels background) {
    RowAddresses out(writer);
    for (int32_t j = 0; j < writer.height; ++j) FillPixels<Out>(out[j], writer.width, background);
    RowAddresses in(reader);
    const int32_t n = reader.height, m = writer.height;
    for (int32_t x = 0; x < reader.width; ++x) {
        const double whole = std::floor(offset);
        const int32_t k = static_cast<int32_t>(whole);
        const double f = offset - whole;
        LineBlend blend(f, background);
        const int32_t destOffset = x * Out::kBytes, sourceOffset = x * In::kBytes;
        const int32_t first = std::clamp(-k, 0, n);
        if (first > 0) blend.Skip(In::Unpack(in[first - 1] + sourceOffset));
        const int32_t end = std::clamp(m - k, 0, n);
        for (int32_t i = first; i < end; ++i)
            Out::Pack(out[k + i] + destOffset, blend.Next(In::Unpack(in[i] + sourceOffset)));
        if (k + n >= 0 && k + n < m) Out::Pack(out[k + n] + destOffset, blend.Trailing(background));
        offset -= step;
    }
}

}  // namespace

void twShearLine(int32_t row, int32_t offset, double fraction, uint8_t red, uint8_t green, uint8_t blue,
                 uint8_t alpha, PictureReader& reader, PictureWriter& writer) {
    const Channels background{red, green, blue, alpha};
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
