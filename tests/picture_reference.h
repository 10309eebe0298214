// What the picture plug-in should produce, worked out here in the plainest
// terms: pixels as the plug-in's channels (alpha, red, green, blue from the
// top of a word), each pass of a rotation written out step by step in
// scalar doubles, a quarter turn or a mirror as a permutation. Nothing here
// shares code with the plug-in.
#ifndef TAVORA_TESTS_PICTURE_REFERENCE_H
#define TAVORA_TESTS_PICTURE_REFERENCE_H

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace picref {

// Pixel formats the plug-in binds, as it names them.
enum Format { kGD = 8, kPackedRGB = 11, kCairoARGB = 14, kCairoRGB = 15 };

inline uint32_t Channel(uint32_t word, int index) { return (word >> (8 * index)) & 0xFF; }  // 0 blue .. 3 alpha
inline uint32_t Word(const uint32_t c[4]) { return c[3] << 24 | c[2] << 16 | c[1] << 8 | c[0]; }

// The host keeps GD alpha as 0 opaque .. 127 transparent and reads it out as
// A = o << 1 | o >> 6 with o = 127 - a; the plug-in takes GD's bits as they are.
inline uint32_t GDAlphaFromHost(uint32_t hostAlpha) { return 127 - (hostAlpha >> 1); }
inline uint32_t HostAlphaFromGD(uint32_t gdAlpha) {
    uint32_t o = 127 - gdAlpha;
    return o << 1 | o >> 6;
}

// The channels the plug-in reads from a host pixel of a picture in `format`.
inline uint32_t Unpacked(Format format, uint32_t host) {
    switch (format) {
        case kCairoARGB: return host;
        case kGD: {
            uint32_t a = GDAlphaFromHost(host >> 24);
            return (a << 1 | (a & 1)) << 24 | (host & 0xFFFFFF);
        }
        default: return host | 0xFF000000;
    }
}

// The host pixel once the plug-in stored `channels` in `format`.
inline uint32_t Stored(Format format, uint32_t channels) {
    switch (format) {
        case kCairoARGB: return channels;
        case kGD: return HostAlphaFromGD(channels >> 25) << 24 | (channels & 0xFFFFFF);
        default: return channels | 0xFF000000;
    }
}

// Channels after a picture of `format` kept them.
inline uint32_t Kept(Format format, uint32_t channels) { return Unpacked(format, Stored(format, channels)); }

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    Image() = default;
    Image(int width, int height, uint32_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
    uint32_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Destination of source (x, y) for a w x h source.
using Move = std::function<void(int w, int h, int x, int y, int& dx, int& dy)>;

inline Image Permuted(const Image& source, int outW, int outH, Format writer, const Move& move) {
    Image out(outW, outH);
    for (int y = 0; y < source.h; ++y)
        for (int x = 0; x < source.w; ++x) {
            int dx, dy;
            move(source.w, source.h, x, y, dx, dy);
            out.at(dx, dy) = Kept(writer, source.at(x, y));
        }
    return out;
}

inline Image Turn90(const Image& s, Format f) {
    return Permuted(s, s.h, s.w, f, [](int w, int, int x, int y, int& dx, int& dy) { dx = y, dy = w - 1 - x; });
}
inline Image Turn180(const Image& s, Format f) {
    return Permuted(s, s.w, s.h, f, [](int w, int h, int x, int y, int& dx, int& dy) { dx = w - 1 - x, dy = h - 1 - y; });
}
inline Image Turn270(const Image& s, Format f) {
    return Permuted(s, s.h, s.w, f, [](int, int h, int x, int y, int& dx, int& dy) { dx = h - 1 - y, dy = x; });
}
inline Image FlipRows(const Image& s, Format f) {
    return Permuted(s, s.w, s.h, f, [](int, int h, int x, int y, int& dx, int& dy) { dx = x, dy = h - 1 - y; });
}
inline Image FlipColumns(const Image& s, Format f) {
    return Permuted(s, s.w, s.h, f, [](int w, int, int x, int y, int& dx, int& dy) { dx = w - 1 - x, dy = y; });
}

// One line of n pixels sheared into m pixels by k + f over `background`,
// step by step: fill, carry f times the background, blend each pixel with
// the carried share, then the trailing pixel.
inline std::vector<uint32_t> ShearLine(const std::vector<uint32_t>& source, int m, int k, double f,
                                       uint32_t background) {
    const int n = int(source.size());
    std::vector<uint32_t> dest(m, background);
    double carried[4];
    for (int c = 0; c < 4; ++c) carried[c] = f * Channel(background, c);
    for (int i = 0; i < n; ++i) {
        uint32_t out[4];
        double left[4];
        for (int c = 0; c < 4; ++c) {
            int channel = int(Channel(source[i], c));
            left[c] = f * channel;
            out[c] = uint32_t(channel - int(left[c] - carried[c])) & 0xFF;
            carried[c] = left[c];
        }
        if (k + i >= 0 && k + i < m) dest[k + i] = Word(out);
    }
    if (k + n >= 0 && k + n < m) {
        uint32_t out[4];
        for (int c = 0; c < 4; ++c) {
            int b = int(Channel(background, c));
            out[c] = uint32_t(b - int(f * b - carried[c])) & 0xFF;
        }
        dest[k + n] = Word(out);
    }
    return dest;
}

struct Split {
    int k;
    double f;
};
inline Split SplitOffset(double offset) {
    double whole = std::floor(offset);
    return {int(whole), offset - whole};
}

// The three shears for a remaining angle in degrees; every pass is kept by
// a picture of the writer's format before the next reads it.
inline Image Shear3(const Image& src, double degrees, uint32_t background, Format writer) {
    const double r = degrees * 3.141592653589793 / 180;
    const double s = std::sin(r), c = std::cos(r), t = std::tan(r * 0.5);
    const int sw = src.w, sh = src.h;

    const int w1 = sw + int(sh * std::fabs(t));
    Image p1(w1, sh);
    for (int y = 0; y < sh; ++y) {
        double offset = t >= 0 ? (y + 0.5) * t : (y - sh + 0.5) * t;
        Split o = SplitOffset(offset);
        std::vector<uint32_t> line(src.px.begin() + size_t(y) * sw, src.px.begin() + size_t(y + 1) * sw);
        std::vector<uint32_t> out = ShearLine(line, w1, o.k, o.f, background);
        for (int x = 0; x < w1; ++x) p1.at(x, y) = Kept(writer, out[x]);
    }

    const int h = int(sh * c + sw * std::fabs(s)) + 1;
    Image p2(w1, h);
    double d = s > 0 ? (sw - 1) * s : (sw - w1) * -s;
    for (int x = 0; x < w1; ++x) {
        Split o = SplitOffset(d);
        std::vector<uint32_t> column(sh);
        for (int y = 0; y < sh; ++y) column[y] = p1.at(x, y);
        std::vector<uint32_t> out = ShearLine(column, h, o.k, o.f, background);
        for (int y = 0; y < h; ++y) p2.at(x, y) = Kept(writer, out[y]);
        d = d - s;
    }

    const int w3 = int(sw * c + sh * std::fabs(s)) + 1;
    Image p3(w3, h);
    double e = s >= 0 ? -t * ((sw - 1) * s) : t * ((1 - h) - (sw - 1) * s);
    for (int y = 0; y < h; ++y) {
        Split o = SplitOffset(e);
        std::vector<uint32_t> line(p2.px.begin() + size_t(y) * w1, p2.px.begin() + size_t(y + 1) * w1);
        std::vector<uint32_t> out = ShearLine(line, w3, o.k, o.f, background);
        for (int x = 0; x < w3; ++x) p3.at(x, y) = Kept(writer, out[x]);
        e = e + t;
    }
    return p3;
}

// A rotation as the plug-in makes it: the angle brought into [0, 360), a
// quarter turn first for angles more than 45 degrees from upright.
inline Image Rotate(const Image& src, double degrees, uint32_t background, Format writer) {
    while (degrees >= 360) degrees -= 360;
    while (degrees < 0) degrees += 360;
    if (degrees == 0) return src;
    if (degrees == 90) return Turn90(src, writer);
    if (degrees == 180) return Turn180(src, writer);
    if (degrees == 270) return Turn270(src, writer);
    if (degrees > 45 && degrees <= 135) return Shear3(Turn90(src, writer), degrees - 90, background, writer);
    if (degrees > 135 && degrees <= 225) return Shear3(Turn180(src, writer), degrees - 180, background, writer);
    if (degrees > 225 && degrees <= 315) return Shear3(Turn270(src, writer), degrees - 270, background, writer);
    return Shear3(src, degrees, background, writer);
}

}  // namespace picref

#endif
