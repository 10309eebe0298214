// The screenshot plug-in's pure core: which sizes and strings make a raw
// picture, the rows it fills in each writer format (cairo with alpha too,
// which no writer of a new picture binds), and captured pixbuf rows packed
// into the host's layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <limits>
#include <ostream>
#include <vector>

#include "pixbuf_rows.h"
#include "pixel_formats.h"
#include "screenshot_decoding.h"

namespace {

using screenshot::RawSizes;
using ::testing::ElementsAreArray;

// A case's name, from the words that say what it shows.
std::string Named(std::string what) {
    for (char& c : what)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return what;
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct HoldsCase {
    const char* what;
    RawSizes sizes;
    uint64_t length;
    bool valid;  // the sizes alone
    bool holds;  // and a string of that length
};

const HoldsCase kHoldsCases[] = {
    {"exactly the rows", {2, 2, 8}, 16, true, true},
    {"more than the rows", {2, 2, 8}, 17, true, true},
    {"a byte short", {2, 2, 8}, 15, true, false},
    {"padded rows", {3, 2, 16}, 32, true, true},
    {"rows shorter than their pixels", {2, 1, 7}, 64, false, false},
    {"empty", {1, 1, 4}, 0, true, false},
    {"no width", {0, 1, 4}, 64, false, false},
    {"no height", {1, 0, 4}, 64, false, false},
    {"negative width", {-1, 1, 4}, 64, false, false},
    {"negative height", {1, -1, 4}, 64, false, false},
    {"negative row bytes", {1, 1, -4}, 64, false, false},
    {"the lowest width", {kMin, 1, 4}, 64, false, false},
    // In 32 bits 4 x 0x40000001 is 4, which 8 row bytes would seem to hold.
    {"four times the width wraps 32 bits", {0x40000001, 1, 8}, 64, false, false},
    {"four times the width is the highest row bytes", {0x1FFFFFFF, 1, 0x7FFFFFFC}, 0x7FFFFFFC, true, true},
    // In 32 bits 4 x 0x40000001 is 4 again, which 16 bytes would seem to hold.
    {"height times row bytes wraps 32 bits", {1, 4, 0x40000001}, 16, true, false},
    {"the largest product of all", {1, kMax, kMax}, std::numeric_limits<uint32_t>::max(), true, false},
    {"the largest product of all, held", {1, kMax, kMax}, uint64_t(kMax) * kMax, true, true},
};

void PrintTo(const HoldsCase& c, std::ostream* os) { *os << c.what; }

class RawHolds : public ::testing::TestWithParam<HoldsCase> {};

TEST_P(RawHolds, OnlyWhenEveryRowIsThere) {
    const HoldsCase& c = GetParam();
    EXPECT_EQ(screenshot::RawSizesValid(c.sizes), c.valid);
    EXPECT_EQ(screenshot::RawStringHolds(c.sizes, c.length), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RawHolds, ::testing::ValuesIn(kHoldsCases),
                         [](const auto& info) { return Named(info.param.what); });

// Two rows of two pixels, each row padded by 4 bytes, bottom row first; the
// fourth byte of every pixel differs.
const uint8_t kRaw[] = {
    0x03, 0x02, 0x01, 0x00, 0x06, 0x05, 0x04, 0x7F, 0xEE, 0xEE, 0xEE, 0xEE,  // bottom: 010203 040506
    0x09, 0x08, 0x07, 0xFF, 0x0C, 0x0B, 0x0A, 0x80, 0xEE, 0xEE, 0xEE, 0xEE,  // top: 070809 0A0B0C
};

struct FormatCase {
    const char* what;
    int32_t format;
    std::vector<uint8_t> top, bottom;  // the rows as stored, 2 pixels each
};

const FormatCase kFormatCases[] = {
    {"GD words with alpha 0, opaque", kFormatGD,
     {0x09, 0x08, 0x07, 0x00, 0x0C, 0x0B, 0x0A, 0x00}, {0x03, 0x02, 0x01, 0x00, 0x06, 0x05, 0x04, 0x00}},
    {"packed RGB bytes", kFormatPackedRGB, {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
    {"cairo ARGB words, opaque", kFormatCairoARGB,
     {0x09, 0x08, 0x07, 0xFF, 0x0C, 0x0B, 0x0A, 0xFF}, {0x03, 0x02, 0x01, 0xFF, 0x06, 0x05, 0x04, 0xFF}},
    {"cairo RGB words, opaque", kFormatCairoRGB,
     {0x09, 0x08, 0x07, 0xFF, 0x0C, 0x0B, 0x0A, 0xFF}, {0x03, 0x02, 0x01, 0xFF, 0x06, 0x05, 0x04, 0xFF}},
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.what; }

class RawFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RawFormats, FillTheRowsTopFirst) {
    const FormatCase& c = GetParam();
    // Rows apart from each other, as GD keeps them, each with a guard byte.
    std::vector<uint8_t> top(c.top.size() + 1, 0x55), bottom(c.bottom.size() + 1, 0x55);
    uint8_t* rows[] = {top.data(), bottom.data()};
    ASSERT_TRUE(screenshot::RawDecodingFormat(c.format));
    ASSERT_TRUE(screenshot::DecodeRawPicture(kRaw, sizeof kRaw, {2, 2, 12}, c.format, rows));
    EXPECT_THAT(std::vector<uint8_t>(top.begin(), top.end() - 1), ElementsAreArray(c.top));
    EXPECT_THAT(std::vector<uint8_t>(bottom.begin(), bottom.end() - 1), ElementsAreArray(c.bottom));
    EXPECT_EQ(top.back(), 0x55);
    EXPECT_EQ(bottom.back(), 0x55);
}

INSTANTIATE_TEST_SUITE_P(Formats, RawFormats, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return Named(info.param.what); });

// Rows of every width from 1 to 13 pixels, so that each format's row code
// runs both its blocks of several pixels and its single ones: every stored
// pixel against the raw one, nothing written past the row.
TEST(RawDecoding, EveryWidthStoresEveryPixelAndNoMore) {
    for (const FormatCase& c : kFormatCases) {
        const size_t bytesPerPixel = c.format == kFormatPackedRGB ? 3 : 4;
        for (int32_t width = 1; width <= 13; ++width) {
            std::vector<uint8_t> raw(size_t(4 * width) * 3);
            for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 37 + width);
            std::vector<std::vector<uint8_t>> out(3, std::vector<uint8_t>(bytesPerPixel * width + 1, 0x55));
            uint8_t* rows[] = {out[0].data(), out[1].data(), out[2].data()};
            ASSERT_TRUE(screenshot::DecodeRawPicture(raw.data(), raw.size(), {width, 3, 4 * width}, c.format, rows));
            for (int32_t r = 0; r < 3; ++r) {
                const uint8_t* in = raw.data() + size_t(2 - r) * 4 * width;
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t* p = in + 4 * x;
                    const uint8_t* q = rows[r] + bytesPerPixel * x;
                    const uint32_t stored = bytesPerPixel == 3 ? uint32_t(q[0]) << 16 | q[1] << 8 | q[2]
                                                               : uint32_t(q[2]) << 16 | q[1] << 8 | q[0];
                    ASSERT_EQ(stored, uint32_t(p[2]) << 16 | p[1] << 8 | p[0])
                        << c.what << ", width " << width << ", row " << r << ", pixel " << x;
                    if (bytesPerPixel == 4) {
                        ASSERT_EQ(q[3], c.format == kFormatGD ? 0x00 : 0xFF) << c.what;
                    }
                }
                ASSERT_EQ(out[r].back(), 0x55) << c.what << ", width " << width;
            }
        }
    }
}

TEST(RawDecoding, WritesNothingForFormatsWithoutRowsOrStringsTooShort) {
    std::vector<uint8_t> top(8, 0x55), bottom(8, 0x55);
    uint8_t* rows[] = {top.data(), bottom.data()};
    for (int32_t format : {0, 1, 7, 9, 10, 12, 13, 16, 17, 18, -1}) {
        EXPECT_FALSE(screenshot::RawDecodingFormat(format)) << format;
        EXPECT_FALSE(screenshot::DecodeRawPicture(kRaw, sizeof kRaw, {2, 2, 12}, format, rows)) << format;
    }
    EXPECT_FALSE(screenshot::DecodeRawPicture(kRaw, sizeof kRaw - 1, {2, 2, 12}, kFormatCairoRGB, rows));
    EXPECT_FALSE(screenshot::DecodeRawPicture(nullptr, 0, {2, 2, 12}, kFormatCairoRGB, rows));
    EXPECT_FALSE(screenshot::DecodeRawPicture(kRaw, sizeof kRaw, {2, 2, 7}, kFormatCairoRGB, rows));
    EXPECT_THAT(top, ::testing::Each(0x55));
    EXPECT_THAT(bottom, ::testing::Each(0x55));
}

// ---------------------------------------------------------------------------
// Captured rows.

struct PixbufCase {
    const char* what;
    screenshot::PixbufRows rows;
    bool valid;
};

const uint8_t kSomePixels[64] = {};

const PixbufCase kPixbufCases[] = {
    {"packed RGB", {kSomePixels, 2, 2, 6, 3}, true},
    {"RGB rows padded to 4 bytes", {kSomePixels, 3, 2, 12, 3}, true},
    {"RGB and alpha", {kSomePixels, 2, 2, 8, 4}, true},
    {"rows shorter than their pixels", {kSomePixels, 3, 2, 8, 3}, false},
    {"rows shorter than pixels with alpha", {kSomePixels, 2, 2, 6, 4}, false},
    {"one channel", {kSomePixels, 2, 2, 2, 1}, false},
    {"five channels", {kSomePixels, 2, 2, 10, 5}, false},
    {"no pixels", {nullptr, 2, 2, 6, 3}, false},
    {"no width", {kSomePixels, 0, 2, 6, 3}, false},
    {"no height", {kSomePixels, 2, 0, 6, 3}, false},
    {"a stride that wraps 32 bits", {kSomePixels, 0x40000000, 1, 0, 4}, false},
};

void PrintTo(const PixbufCase& c, std::ostream* os) { *os << c.what; }

class PixbufRowsValid : public ::testing::TestWithParam<PixbufCase> {};

TEST_P(PixbufRowsValid, OnlyThreeOrFourBytePixelsInLongEnoughRows) {
    EXPECT_EQ(screenshot::PixbufRowsValid(GetParam().rows), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Pixbufs, PixbufRowsValid, ::testing::ValuesIn(kPixbufCases),
                         [](const auto& info) { return Named(info.param.what); });

TEST(PackRGBRows, LeavesTheAlphaByteAndRowPaddingBehind) {
    // Two rows of two RGBA pixels, rows 12 bytes apart.
    const uint8_t rgba[] = {
        1, 2, 3, 0x00, 4, 5, 6, 0x80, 0xEE, 0xEE, 0xEE, 0xEE,
        7, 8, 9, 0xFF, 10, 11, 12, 0x01, 0xEE, 0xEE, 0xEE, 0xEE,
    };
    std::vector<uint8_t> out(2 * 7, 0x55);  // 6 bytes of pixels and one spare in each row
    screenshot::PackRGBRows({rgba, 2, 2, 12, 4}, out.data(), 7);
    EXPECT_THAT(out, ElementsAreArray({1, 2, 3, 4, 5, 6, 0x55, 7, 8, 9, 10, 11, 12, 0x55}));
}

TEST(PackRGBRows, CopiesPackedRowsWithoutTheirPadding) {
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    std::vector<uint8_t> out(12, 0x55);
    screenshot::PackRGBRows({rgb, 2, 2, 8, 3}, out.data(), 6);
    EXPECT_THAT(out, ElementsAreArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(PackScreenRows, TakesRedGreenBlueFromEachWordAndLeavesTheRestBehind) {
    // Two rows of two 0x??RRGGBB words stored low byte first, rows 12 bytes apart.
    const uint8_t screen[] = {
        3, 2, 1, 0xAA, 6, 5, 4, 0xBB, 0xEE, 0xEE, 0xEE, 0xEE,
        9, 8, 7, 0x00, 12, 11, 10, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE,
    };
    std::vector<uint8_t> out(2 * 7, 0x55);  // 6 bytes of pixels and one spare in each row
    screenshot::PackScreenRows({screen, 2, 2, 12}, out.data(), 7);
    EXPECT_THAT(out, ElementsAreArray({1, 2, 3, 4, 5, 6, 0x55, 7, 8, 9, 10, 11, 12, 0x55}));
}

TEST(ScreenRowsValid, OnlyPixelsInRowsLongEnoughForThem) {
    const struct {
        const char* what;
        screenshot::ScreenRows rows;
        bool valid;
    } cases[] = {
        {"rows of exactly the pixels", {kSomePixels, 2, 2, 8}, true},
        {"padded rows", {kSomePixels, 2, 2, 12}, true},
        {"rows a byte short", {kSomePixels, 2, 2, 7}, false},
        {"no pixels", {nullptr, 2, 2, 8}, false},
        {"no width", {kSomePixels, 0, 2, 8}, false},
        {"no height", {kSomePixels, 2, 0, 8}, false},
        {"a row length that wraps 32 bits", {kSomePixels, 0x40000000, 1, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(screenshot::ScreenRowsValid(c.rows), c.valid) << c.what;
}

}  // namespace
