// PNG reading and writing with libpng's own transforms only: nothing that
// touches colour values (gamma, sRGB, premultiplication) is asked for.
#include "graphics/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/host.h"
#include "graphics/display.h"
#include "graphics/storage.h"

namespace tavhost {

namespace {

// Pictures are at most this many pixels on a side.
constexpr png_uint_32 kLargestSide = 32767;

// Holds the message OnError copies out of libpng. Each caller sets a default text first, and that
// text stays when a step fails without OnError running, such as png_create_read_struct returning
// null.
struct PngFailure {
    char text[200];
};

// Copies libpng's message, cut to 199 characters, into the PngFailure block passed as the error
// pointer. It then jumps back to the setjmp in Decode or Encode, so libpng never goes on after an
// error.
void OnError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->text, sizeof failure->text, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, and reading or writing carries on.
void OnWarning(png_structp, png_const_charp) {}

// Closes the file on every early return of ReadPng and WritePng.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by a long jump back here, so nothing in this frame
// may need a destructor; the rows live in the caller's vectors.
bool Decode(std::FILE* file, PngFailure* failure, png_uint_32* width, png_uint_32* height, bool* alpha,
            std::vector<png_byte>* bytes, std::vector<png_bytep>* rows) {
    // The failure block becomes libpng's error pointer, which is how OnError finds it.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, &OnError, &OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when OnError jumps back, and both structs are freed there. The info
    // struct may still be null, so null is passed in its place.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // Checked before any buffer is sized. png_error jumps to the setjmp above with this text as
    // the failure.
    if (*width > kLargestSide || *height > kLargestSide) png_error(png, "larger than 32767 pixels on a side");
    int colourType = png_get_color_type(png, info);
    *alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    // The transforms from here to the filler widen every layout to 8-bit R, G, B, A. For example,
    // a 2-bit grey file is expanded to 8 bits, turned to RGB and given an 0xFF filler.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_scale_16(png);
    if (!*alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Makes png_read_image run every interlace pass, so interlaced files come out whole.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Any layout other than 4 bytes per pixel fails here rather than being misread.
    if (png_get_rowbytes(png, info) != *width * 4) png_error(png, "unexpected row layout");
    bytes->resize(size_t(*width) * 4 * *height);
    rows->resize(*height);
    // Each row points into the one contiguous buffer, width × 4 bytes apart, so the bytes end up
    // in row order.
    for (png_uint_32 y = 0; y < *height; ++y) (*rows)[y] = bytes->data() + size_t(y) * *width * 4;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// `rows` holds 3 bytes per pixel, or 4 with `alpha`, to match the header written below.
bool Encode(std::FILE* file, PngFailure* failure, png_uint_32 width, png_uint_32 height, bool alpha,
            png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, &OnError, &OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Decodes the file to RGBA bytes, then packs them into 0xAARRGGBB words. A failed open reports
// errno's text.
bool ReadPng(const std::string& path, Pixels& out, bool& hasAlpha, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // Stays as the reason when Decode fails before OnError has written one.
    PngFailure failure{"not a PNG file"};
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> bytes;
    std::vector<png_bytep> rows;
    if (!Decode(file.get(), &failure, &width, &height, &hasAlpha, &bytes, &rows)) {
        error = "cannot read " + path + ": " + failure.text;
        return false;
    }
    // A file with no pixels is refused rather than made into an empty Pixels.
    if (width == 0 || height == 0) {
        error = "cannot read " + path + ": no pixels";
        return false;
    }
    out = Pixels(int32_t(width), int32_t(height));
    const png_byte* p = bytes.data();
    for (uint32_t& word : out.argb) {
        // The bytes come as R, G, B, A. For example, 10, 20, 30, 255 becomes 0xFF0A141E.
        word = graphics::Argb(p[3], p[0], p[1], p[2]);
        p += 4;
    }
    return true;
}

// Packs the rows before the file is opened, so a call with no pixels never creates a file.
bool WritePng(const std::string& path, const Pixels& pixels, bool withAlpha, std::string& error) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        error = "no pixels to write to " + path;
        return false;
    }
    const size_t channels = withAlpha ? 4 : 3;
    std::vector<png_byte> bytes(size_t(pixels.width) * pixels.height * channels);
    std::vector<png_bytep> rows(size_t(pixels.height));
    png_byte* p = bytes.data();
    for (int32_t y = 0; y < pixels.height; ++y) {
        rows[size_t(y)] = p;
        for (int32_t x = 0; x < pixels.width; ++x) {
            uint32_t word = pixels.at(x, y);
            *p++ = png_byte(graphics::RedOf(word));
            *p++ = png_byte(graphics::GreenOf(word));
            *p++ = png_byte(graphics::BlueOf(word));
            // Without `withAlpha`, the alpha byte is dropped and the file is RGB.
            if (withAlpha) *p++ = png_byte(graphics::AlphaOf(word));
        }
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    PngFailure failure{"write failed"};
    bool written = Encode(file.get(), &failure, png_uint_32(pixels.width), png_uint_32(pixels.height), withAlpha,
                          rows.data());
    // release() stops the File from closing the file a second time. A close error is reported only
    // when encoding succeeded, so the encoder's own message wins when both fail.
    if (std::fclose(file.release()) != 0 && written) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!written) error = "cannot write " + path + ": " + failure.text;
    return written;
}

// The file decides the flavour: a PNG with alpha or tRNS makes a picture with an alpha channel.
TAVIpictureStruct* PictureFromPng(const std::string& path, std::string& error) {
    Pixels pixels;
    bool alpha = false;
    if (!ReadPng(path, pixels, alpha, error)) return nullptr;
    TAVIpictureStruct* picture = NewHostPicture(pixels.width, pixels.height, alpha);
    // A plain picture on a pixmapPictures host needs a display. Without one, the failure gets this
    // more specific reason.
    if (!picture && !alpha && Host::Instance().config().pixmapPictures && !graphics::DisplayAvailable()) {
        error = "no X display for pixmap pictures (DISPLAY is not set or cannot be opened)";
        return nullptr;
    }
    if (!picture) {
        error = "the host cannot make a " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height) +
                " picture for " + path;
        return nullptr;
    }
    WritePicturePixels(picture, pixels);
    return picture;
}

// The suffix test is case-sensitive, so "OUT.PNG" gives "OUT.PNG.mask.png".
std::string MaskPathFor(const std::string& path) {
    const std::string suffix = ".png";
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path.substr(0, path.size() - suffix.size()) + ".mask.png";
    return path + ".mask.png";
}

bool WritePicturePng(TAVIpictureStruct* picture, const std::string& path, std::string& error) {
    Pixels pixels;
    if (!ReadPicturePixels(picture, pixels)) {
        error = "no picture to write to " + path;
        return false;
    }
    // The picture's file is written first, so a later mask failure leaves it in place.
    if (!WritePng(path, pixels, PictureHasAlpha(picture), error)) return false;
    TAVIpictureStruct* mask = PictureMask(picture);
    if (!mask) return true;
    Pixels maskPixels;
    if (!ReadPicturePixels(mask, maskPixels)) {
        error = "cannot read the mask of the picture for " + path;
        return false;
    }
    // A mask is a plain picture, so it is written as RGB with no alpha.
    return WritePng(MaskPathFor(path), maskPixels, false, error);
}

}  // namespace tavhost
