// Pictures of console and web hosts: GD true-colour images, whose rows libgd
// allocates one by one. Their alpha is GD's own: 7 bits, 0 opaque and 127
// transparent; drawing blends with GD's alpha blending.
#include <gd.h>

#include "graphics/storage.h"

namespace tavhost::graphics {

namespace {

// GD true-colour pixels are reached straight through tpixels[y][x], with no flush or dirty marking
// around them.
gdImagePtr Image(const Storage& s) { return static_cast<gdImagePtr>(s.object); }

// Halves 8-bit opacity to GD's 7 bits and inverts it. A = 255 gives 0 (opaque), A = 0 gives 127,
// and A = 128 gives 127 − 64 = 63.
int ToGD(uint32_t argb) {
    int transparency = gdAlphaMax - int(AlphaOf(argb) >> 1);
    return gdTrueColorAlpha(int(RedOf(argb)), int(GreenOf(argb)), int(BlueOf(argb)), transparency);
}

// Widens 7-bit opacity by copying its top bit into the lowest bit: 127 gives 255, 0 gives 0 and 63
// gives 126. A round trip of 128 therefore comes back as 126.
uint32_t FromGD(int word) {
    uint32_t opacity = uint32_t(gdAlphaMax - gdTrueColorGetAlpha(word));
    return Argb(opacity << 1 | opacity >> 6, uint32_t(gdTrueColorGetRed(word)), uint32_t(gdTrueColorGetGreen(word)),
                uint32_t(gdTrueColorGetBlue(word)));
}

// A GD image of `pixels`, or null.
gdImagePtr ImageOf(const Pixels& pixels) {
    // Pixels are stored directly rather than drawn, so no blending changes them.
    gdImagePtr image = gdImageCreateTrueColor(pixels.width, pixels.height);
    if (!image) return nullptr;
    for (int32_t y = 0; y < pixels.height; ++y)
        for (int32_t x = 0; x < pixels.width; ++x) image->tpixels[y][x] = ToGD(pixels.at(x, y));
    return image;
}

// Every pixel is set to `fill` directly, whatever the `alpha` flag says.
bool Create(Storage& s, int32_t width, int32_t height, bool alpha, uint32_t fill) {
    gdImagePtr image = gdImageCreateTrueColor(width, height);
    if (!image) return false;
    int word = ToGD(fill);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image->tpixels[y][x] = word;
    // Tells GD whether to keep the alpha channel when it saves the image.
    gdImageSaveAlpha(image, alpha ? 1 : 0);
    s.object = image;
    s.width = width;
    s.height = height;
    s.alpha = alpha;
    return true;
}

void Destroy(Storage& s) {
    gdImageDestroy(Image(s));
    s.object = nullptr;
}

// A GD description lock hands out the gdImagePtr itself.
void* Handle(const Storage& s) { return s.object; }

// Serves as both prepareForLock and pixelsChanged: a plug-in writes the very tpixels the host
// reads, so there is nothing to flush or mark.
void Nothing(Storage&) {}

void Read(const Storage& s, Pixels& out) {
    out = Pixels(s.width, s.height);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) out.at(x, y) = FromGD(Image(s)->tpixels[y][x]);
}

void Write(Storage& s, const Pixels& in) {
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) Image(s)->tpixels[y][x] = ToGD(in.at(x, y));
}

// GD takes the ellipse by its centre and its full width and height.
void FillOval(Storage& s, const Placement& in, uint32_t rgb) {
    // GD takes a centre, found by integer division: x = 10, width = 5 gives a centre of 12.
    if (in.width <= 0 || in.height <= 0) return;
    // Blending is off, so the ellipse's opaque colour replaces pixels instead of mixing with them.
    gdImageAlphaBlending(Image(s), 0);
    gdImageFilledEllipse(Image(s), in.x + in.width / 2, in.y + in.height / 2, in.width, in.height,
                         ToGD(0xFF000000u | rgb));
}

void Draw(Storage& s, const Pixels& source, const Placement& to) {
    gdImagePtr image = ImageOf(source);
    if (!image) return;
    // Blending is on, so the source's GD alpha composites over the destination.
    gdImageAlphaBlending(Image(s), 1);
    // Sizes that match take the plain copy; any other size goes through gdImageCopyResized, which
    // scales.
    if (to.width == source.width && to.height == source.height)
        gdImageCopy(Image(s), image, to.x, to.y, 0, 0, source.width, source.height);
    else
        gdImageCopyResized(Image(s), image, to.x, to.y, 0, 0, to.width, to.height, source.width, source.height);
    gdImageDestroy(image);
}

}  // namespace

// writeRgbRows is null, so RGB rows for a GD picture go through Write.
const StorageOps kGDStorage{"GD", kDescriptionGD, &Create, &Destroy, &Handle,
                            &Nothing, &Read, &Write, &Draw, &Nothing, nullptr, &FillOval};

}  // namespace tavhost::graphics
