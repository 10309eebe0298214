// Pictures and graphics of the development host, reached through its
// services as a plug-in reaches them, on every kind of picture storage:
// cairo surfaces with and without alpha, GdkPixmaps on the suite's X
// server, and GD images of console and web hosts. Expected pixels are
// worked out here from the mask and alpha rules, not read from the host.
#include <cairo.h>
#include <gd.h>
#include <gdk/gdk.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/png.h"
#include "host_fixture.h"

namespace {

using tavhost::AppKind;
using tavhost::Pixels;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// These declarations are looked up through TAVILoadObjectMethod, so each must match the host's
// declaration text exactly, including spacing and default values.
constexpr const char* kConstructor = "Constructor(width as integer, height as integer)";
constexpr const char* kCopyMask = "CopyMask as Picture";
constexpr const char* kMaskSetter = "Mask(assigns newMask As Picture)";
constexpr const char* kDrawPicture =
    "DrawPicture(Image as Picture, x as Integer, y as Integer, w as Integer, h as Integer, sx as Integer = 0, "
    "sy as Integer = 0, sw as Integer = -10000, sh as Integer = -10000)";
using ConstructorFn = void (*)(TAVIobjectStruct*, int32_t, int32_t);
using CopyMaskFn = TAVIpictureStruct* (*)(TAVIobjectStruct*);
using MaskSetterFn = void (*)(TAVIobjectStruct*, TAVIpictureStruct*);
using DrawPictureFn = void (*)(TAVIobjectStruct*, TAVIpictureStruct*, int32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t, int32_t, int32_t);
// This equals the default of sw and sh in kDrawPicture. Draw passes it when a test draws the whole
// source.
constexpr int32_t kWhole = -10000;

// Colours are 0xAARRGGBB, with alpha in the top byte, as Channel's shifts read them.
constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000, kGrey128 = 0xFF808080;

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }
// Nothing is masked, so each argument must be at most 255 or it spills into the next channel.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// `source` over an opaque `below` at `opacity`, in exact arithmetic.
uint32_t Over(uint32_t source, uint32_t below, uint32_t opacity) {
    // The result is always opaque. The source's own alpha is ignored, and only opacity weights the
    // blend.
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        // For example, Over(kRed, kWhite, 127) gives red (255*127 + 255*128)/255 = 255 and green
        // (0*127 + 255*128)/255 = 128, so the result is 0xFFFF8080.
        double c = (Channel(source, shift) * opacity + Channel(below, shift) * (255.0 - opacity)) / 255.0;
        // Adding 0.5 before truncating rounds halves up.
        out |= uint32_t(c + 0.5) << shift;
    }
    return out;
}

// Every channel within `tolerance`: blending in 7 or 8 bits rounds.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    // Alpha is checked too, so a picture that comes out translucent where it should be opaque
    // fails even if its colour is close.
    for (int shift : {24, 16, 8, 0}) {
        int difference = int(Channel(actual, shift)) - int(Channel(expected, shift));
        if (std::abs(difference) > tolerance) {
            char text[96];
            // The longest message is about 40 characters, well inside the 96-byte buffer.
            std::snprintf(text, sizeof text, "0x%08X is not within %d of 0x%08X", actual, tolerance, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Where a picture's pixels live, and how a plug-in finds them.
struct BackEnd {
    // This name is printed for a failing case and turned into the test-case name by
    // tavtest::CaseName.
    const char* what;
    // Chooses the host flavour: desktop hosts hold cairo or pixmap pictures, while console and web
    // hosts hold GD images.
    AppKind app;
    bool pixmaps;       // HostConfig::pixmapPictures
    bool alpha;         // made with the constructor of pictures with an alpha channel
    uint32_t type;      // the description type it locks as
    int tolerance;      // of blended channels
};

// A failing case names its back end rather than its bytes.
void PrintTo(const BackEnd& backEnd, std::ostream* out) { *out << backEnd.what; }

// Type 12 locks as a cairo_t, type 6 as a GdkDrawable and type 10 as a gdImage, as
// LocksOnlyAsItsOwnDescriptionType checks. GD back ends get a tolerance of 3 rather than 2 because
// of their 7-bit alpha.
const BackEnd kPlain[] = {
    {"cairo RGB24", AppKind::Desktop, false, false, 12, 2},
    {"GdkPixmap", AppKind::Desktop, true, false, 6, 2},
    {"GD", AppKind::Console, false, false, 10, 3},
    {"GD of a web host", AppKind::Web, false, false, 10, 3},
};
// The second entry has pixmaps switched on, yet it still expects type 12: a picture with an alpha
// channel stays a cairo surface on a pixmap host.
const BackEnd kAlpha[] = {
    {"cairo ARGB32", AppKind::Desktop, false, true, 12, 2},
    {"cairo ARGB32 beside pixmaps", AppKind::Desktop, true, true, 12, 2},
    {"GD with alpha", AppKind::Console, false, true, 10, 3},
};

// A GD picture keeps 7 bits of alpha.
uint32_t StoredAlpha(const BackEnd& b, uint32_t alpha) {
    if (b.app == AppKind::Desktop) return alpha;
    // The low bit is dropped, and the top bit of the 7-bit value is copied into bit 0 to widen it
    // back to 8 bits. For example, 0x80 gives 64, then 128 | 1 = 129; 255 gives 127, then 254 | 1
    // = 255; 1 gives 0.
    uint32_t opacity = alpha >> 1;
    return opacity << 1 | opacity >> 6;
}

// Helpers that reach the host only through its plug-in services and method lookup, so each test
// exercises the same paths a plug-in uses.
class PictureTest : public tavtest::HostTest {
protected:
    template <class Fn>
    static Fn Service(const char* name) {
        TAVIfunction found = tavhost::Host::Resolve(name);
        EXPECT_NE(found, nullptr) << name;
        return reinterpret_cast<Fn>(found);
    }

    template <class Fn>
    static Fn Method(TAVIobjectStruct* object, const char* declaration) {
        TAVIfunction found = Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod")(object, declaration);
        EXPECT_NE(found, nullptr) << declaration;
        return reinterpret_cast<Fn>(found);
    }

    // consoleGraphics only matters to console hosts; ConsoleHostsHaveNoGraphicsUnlessAskedFor
    // passes false to turn their graphics off.
    void Start(const BackEnd& b, bool consoleGraphics = true) {
        tavhost::HostConfig config;
        config.app = b.app;
        config.pixmapPictures = b.pixmaps;
        config.consoleGraphics = consoleGraphics;
        StartHost(config);
        if (b.pixmaps) {
            ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "pixmaps need the suite's X server";
        }
    }

    // A picture as plug-ins make one: "newPicture", or the class's
    // constructor for a picture with an alpha channel.
    static TAVIpictureStruct* NewPicture(bool alpha, int32_t width, int32_t height) {
        // 32 is the depth argument of newPicture.
        if (!alpha) return Service<TAVINewPicture_fn>("newPicture")(width, height, 32);
        // A picture with an alpha channel is a new instance of the "Picture" class, followed by a
        // call to its two-integer constructor. If the constructor refuses a size, it raises an
        // exception and leaves an empty picture rather than returning null.
        TAVIobjectStruct* picture = Service<TAVInewInstance_fn>("PluginNewInstance")("Picture");
        if (!picture) return nullptr;
        Method<ConstructorFn>(picture, kConstructor)(picture, width, height);
        return picture;
    }

    // The pixels are written through tavhost, not a plug-in service, so the picture starts with
    // exactly the given values on every back end.
    static TAVIpictureStruct* NewFilled(bool alpha, const Pixels& pixels) {
        TAVIpictureStruct* picture = NewPicture(alpha, pixels.width, pixels.height);
        EXPECT_TRUE(tavhost::WritePicturePixels(picture, pixels));
        return picture;
    }

    static Pixels Read(TAVIpictureStruct* picture) {
        Pixels pixels;
        EXPECT_TRUE(tavhost::ReadPicturePixels(picture, pixels));
        return pixels;
    }

    // If the service fails, the failure is recorded and -1 is returned, which no width or height
    // test expects.
    static int32_t Integer(TAVIobjectStruct* object, const char* property) {
        int32_t value = -1;
        EXPECT_TRUE(Service<TAVIGetPropValueInteger_fn>("TAVIGetPropValueInteger")(object, property, &value));
        return value;
    }

    // If the service fails, the failure is recorded and false is returned.
    static bool Boolean(TAVIobjectStruct* object, const char* property) {
        bool value = false;
        EXPECT_TRUE(Service<TAVIGetPropValueBoolean_fn>("TAVIGetPropValueBool")(object, property, &value));
        return value;
    }

    static TAVIgraphicsStruct* GraphicsOf(TAVIpictureStruct* picture) {
        return Service<TAVIGetPictureGraphics_fn>("pluginPictureGraphicsGetter")(picture);
    }

    // Draws through the destination's graphics object, as plug-ins do.
    static void Draw(TAVIpictureStruct* destination, TAVIpictureStruct* source, int32_t x, int32_t y, int32_t w,
                     int32_t h, int32_t sx = 0, int32_t sy = 0, int32_t sw = kWhole, int32_t sh = kWhole) {
        // A new graphics object is fetched for each draw and released afterwards, so no reference
        // to it outlives the call.
        TAVIgraphicsStruct* graphics = GraphicsOf(destination);
        ASSERT_NE(graphics, nullptr);
        Method<DrawPictureFn>(graphics, kDrawPicture)(graphics, source, x, y, w, h, sx, sy, sw, sh);
        host().Release(graphics);
    }

    // The helper takes (picture, type, description), but the service takes (picture, description,
    // type).
    static bool Lock(TAVIpictureStruct* picture, uint32_t type, TAVIpictureDescription* description) {
        return Service<TAVILockPictureDescription_fn>("TAVILockPictureDescription")(picture, description, type);
    }
    static void Unlock(TAVIpictureStruct* picture) {
        Service<TAVIUnlockPictureDescription_fn>("unlockPictureDescription")(picture);
    }
};

// ---------------------------------------------------------------------------
// Every picture, whatever holds it.

class EveryPicture : public PictureTest, public ::testing::WithParamInterface<BackEnd> {};

// Each back end's new picture must report its size, whether it has an alpha channel and the bitmap
// kind, and must start with the stated pixels.
TEST_P(EveryPicture, HasItsSizeFlavourKindAndFirstPixels) {
    const BackEnd& b = GetParam();
    Start(b);
    TAVIpictureStruct* picture = NewPicture(b.alpha, 7, 3);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Integer(picture, "Width"), 7);
    EXPECT_EQ(Integer(picture, "Height"), 3);
    EXPECT_EQ(Boolean(picture, "HasAlphaChannel"), b.alpha);
    EXPECT_EQ(Service<TAVIGetPictureType_fn>("PluginPictureGetType")(picture), tavhost::kPictureBitmap);
    // New plain pictures are opaque white; new alpha pictures transparent.
    Pixels pixels = Read(picture);
    for (uint32_t p : pixels.argb) EXPECT_EQ(p, b.alpha ? 0u : kWhite);
    host().Release(picture);
}

TEST_P(EveryPicture, LocksOnlyAsItsOwnDescriptionType) {
    const BackEnd& b = GetParam();
    Start(b);
    TAVIpictureStruct* picture = NewPicture(b.alpha, 5, 4);
    ASSERT_NE(picture, nullptr);
    for (uint32_t type : {6u, 10u, 12u}) {
        SCOPED_TRACE(type);
        TAVIpictureDescription description{};
        bool locked = Lock(picture, type, &description);
        EXPECT_EQ(locked, type == b.type);
        if (!locked) continue;
        EXPECT_EQ(description.pictureType, type);
        EXPECT_EQ(description.width, 5);
        EXPECT_EQ(description.height, 4);
        // While a lock is held, it is counted against this picture.
        EXPECT_EQ(tavhost::HeldDescriptionLocks(picture), 1);
        if (type == 12) {
            // A type 12 handle is a cairo_t, and its target is the picture's image surface.
            cairo_surface_t* surface = cairo_get_target(static_cast<cairo_t*>(description.handle));
            EXPECT_EQ(cairo_image_surface_get_format(surface), b.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24);
            EXPECT_EQ(cairo_image_surface_get_width(surface), 5);
            EXPECT_EQ(cairo_image_surface_get_height(surface), 4);
        } else if (type == 6) {
            gint width = 0, height = 0;
            gdk_drawable_get_size(GDK_DRAWABLE(description.handle), &width, &height);
            EXPECT_EQ(width, 5);
            EXPECT_EQ(height, 4);
            EXPECT_NE(gdk_drawable_get_colormap(GDK_DRAWABLE(description.handle)), nullptr)
                << "plug-ins read pixmaps with the pixmap's own colormap";
        } else {
            // The public layout plug-ins read: no palette rows, true colour, a row table.
            auto* image = static_cast<gdImagePtr>(description.handle);
            // A true-colour gdImage leaves its palette rows null and keeps its pixels in the
            // tpixels row table.
            EXPECT_EQ(image->pixels, nullptr);
            EXPECT_NE(image->trueColor, 0);
            EXPECT_NE(image->tpixels, nullptr);
            EXPECT_EQ(image->sx, 5);
            EXPECT_EQ(image->sy, 4);
        }
        Unlock(picture);
    }
    // This lock takes whatever type the picture holds natively, so it succeeds on every back end.
    TAVIpictureDescription native{};
    ASSERT_TRUE(Service<TAVILockPictureDescriptionWithNativeType_fn>("lockPictureDescription")(picture, &native));
    EXPECT_EQ(native.pictureType, b.type);
    // The low byte of flagWord is 1 for a picture with an alpha channel and 0 for a plain one.
    EXPECT_EQ(native.flagWord & 0xFF, b.alpha ? 1u : 0u) << "the flag tells of transparency";
    // Without a picture argument, HeldDescriptionLocks counts the locks held on all pictures.
    EXPECT_EQ(tavhost::HeldDescriptionLocks(), 1);
    Unlock(picture);
    EXPECT_EQ(tavhost::HeldDescriptionLocks(), 0);
    // There are two locks: the one typed lock that matched and the native lock. There are two
    // unlocks, one for each. There are two failed locks: the two types that did not match.
    EXPECT_EQ(tavhost::PictureCounters().locks, 2u);
    EXPECT_EQ(tavhost::PictureCounters().unlocks, 2u);
    EXPECT_EQ(tavhost::PictureCounters().failedLocks, 2u);
    host().Release(picture);
}

TEST_P(EveryPicture, RoundTripsThroughPngKeepingItsChannels) {
    const BackEnd& b = GetParam();
    Start(b);
    // These alphas sit around the 7-bit boundaries, where GD storage changes them. For example, 1
    // is stored as 0, 128 as 129 and 254 as 255.
    const uint32_t alphas[] = {0, 1, 2, 127, 128, 129, 200, 254, 255};
    Pixels original(9, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 9; ++x)
            original.at(x, y) = Argb(b.alpha ? alphas[x] : 255, uint32_t(x * 31), uint32_t(y * 97),
                                                        uint32_t(x * 7 + y * 50 + 3));
    // mkdtemp replaces the XXXXXX in place, so folder holds the new directory's path.
    char folder[] = "/tmp/tavpng.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string in = std::string(folder) + "/in.png", out = std::string(folder) + "/out.png";
    std::string error;
    ASSERT_TRUE(tavhost::WritePng(in, original, b.alpha, error)) << error;

    TAVIpictureStruct* picture = tavhost::PictureFromPng(in, error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(tavhost::PictureHasAlpha(picture), b.alpha);
    EXPECT_EQ(tavhost::PictureDescriptionType(picture), b.type);
    Pixels held = Read(picture);
    ASSERT_EQ(held.argb.size(), original.argb.size());
    for (size_t i = 0; i < held.argb.size(); ++i) {
        // Colour bits must survive exactly. Alpha is compared with what the back end can store,
        // not with the written value.
        EXPECT_EQ(held.argb[i] & 0xFFFFFF, original.argb[i] & 0xFFFFFF) << "pixel " << i;
        EXPECT_EQ(held.argb[i] >> 24, StoredAlpha(b, original.argb[i] >> 24)) << "pixel " << i;
    }

    ASSERT_TRUE(tavhost::WritePicturePng(picture, out, error)) << error;
    Pixels written;
    bool hasAlpha = false;
    ASSERT_TRUE(tavhost::ReadPng(out, written, hasAlpha, error)) << error;
    EXPECT_EQ(hasAlpha, b.alpha);
    // The PNG written from the picture must give back exactly the pixels the picture held, so a
    // second round trip loses nothing.
    EXPECT_EQ(written.argb, held.argb);
    // MaskPathFor gives the name a mask would be written under. A picture without a mask must
    // leave no such file.
    EXPECT_NE(access(tavhost::MaskPathFor(out).c_str(), F_OK), 0) << "no mask, no mask file";
    host().Release(picture);
    for (const std::string& path : {in, out}) std::remove(path.c_str());
    rmdir(folder);
}

TEST_P(EveryPicture, SizesOutsideTheRangeAndRefusedAllocationsGiveNothing) {
    const BackEnd& b = GetParam();
    Start(b);
    const struct {
        int32_t width, height;
        bool made;
    } sizes[] = {{0, 5, false}, {5, 0, false}, {-3, 4, false}, {32768, 1, false}, {1, 32768, false},
                 {32767, 1, true}, {1, 32767, true}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TAVIpictureStruct* picture = NewPicture(b.alpha, size.width, size.height);
        // The constructor path always returns an object, so a refused size shows up as a raised
        // exception and a width of 0.
        if (b.alpha) {
            // The constructor has no nil to give: it raises, and the picture stays empty.
            ASSERT_NE(picture, nullptr);
            auto raised = tavhost::TakeException();
            EXPECT_EQ(raised.has_value(), !size.made);
            if (raised) {
                EXPECT_EQ(raised->className, "InvalidArgumentException");
            }
            EXPECT_EQ(Integer(picture, "Width"), size.made ? size.width : 0);
        } else {
            EXPECT_EQ(picture != nullptr, size.made);
        }
        if (picture) host().Release(picture);
    }

    // The second allocation from now fails, the ones around it do not.
    tavhost::FailPictureAllocation(2);
    // Three pictures are made in a row so that only the middle one meets the failing allocation.
    TAVIpictureStruct* first = NewPicture(b.alpha, 4, 4);
    TAVIpictureStruct* second = NewPicture(b.alpha, 4, 4);
    TAVIpictureStruct* third = NewPicture(b.alpha, 4, 4);
    EXPECT_EQ(Integer(first, "Width"), 4);
    EXPECT_EQ(Integer(third, "Width"), 4);
    if (b.alpha) {
        auto raised = tavhost::TakeException();
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->className, "OutOfMemoryException");
        EXPECT_EQ(Integer(second, "Width"), 0);
        host().Release(second);
    } else {
        EXPECT_EQ(second, nullptr);
    }
    // Only the second allocation failed, so the first and third pictures are whole.
    EXPECT_EQ(tavhost::PictureCounters().failedAllocations, 1u);
    host().Release(first);
    host().Release(third);
}

TEST_P(EveryPicture, ByteLimitRefusesLargerPictures) {
    const BackEnd& b = GetParam();
    tavhost::HostConfig config;
    config.app = b.app;
    config.pixmapPictures = b.pixmaps;
    // The limit is 400 bytes, the size of 10x10 pixels at 4 bytes each. 10x10 is exactly at the
    // limit and is made, while 10x11 needs 440 bytes and gets null, so the limit is inclusive.
    config.pictureByteLimit = 10 * 10 * 4;
    StartHost(config);
    TAVIpictureStruct* fits = Service<TAVINewPicture_fn>("newPicture")(10, 10, 32);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(Service<TAVINewPicture_fn>("newPicture")(10, 11, 32), nullptr);
    host().Release(fits);
}

TEST_P(EveryPicture, AFailedLockHoldsThePictureOnlyOnHostsBefore2012) {
    const BackEnd& b = GetParam();
    for (double version : {2011.04, 2012.0}) {
        SCOPED_TRACE(version);
        tavhost::HostConfig config;
        config.app = b.app;
        config.pixmapPictures = b.pixmaps;
        config.version = version;
        StartHost(config);
        TAVIpictureStruct* picture = NewPicture(b.alpha, 2, 2);
        TAVIpictureDescription description{};
        tavhost::FailDescriptionLock(1);
        EXPECT_FALSE(Lock(picture, b.type, &description)) << "the hook refuses the next lock";
        bool old = version < 2012.0;
        // On an old host, the refused lock still counts as held, so a plug-in must unlock it. On a
        // new host, nothing is held.
        EXPECT_EQ(tavhost::HeldDescriptionLocks(picture), old ? 1 : 0);
        // What a plug-in does after a failed lock on a host of this age.
        if (old) Unlock(picture);
        EXPECT_THAT(host().ledger().problems(), IsEmpty());
        EXPECT_TRUE(Lock(picture, b.type, &description)) << "only that one lock failed";
        Unlock(picture);
        // This second unlock has no lock to match, so the ledger records the problem and
        // unmatchedUnlocks counts it.
        Unlock(picture);
        EXPECT_THAT(host().ledger().problems(), ElementsAre(HasSubstr("holds no description lock")));
        EXPECT_EQ(tavhost::PictureCounters().unmatchedUnlocks, 1u);
        host().ledger().ClearProblems();
        host().Release(picture);
    }
}

TEST_P(EveryPicture, APictureReleasedWhileLockedIsAProblem) {
    Start(GetParam());
    TAVIpictureStruct* picture = NewPicture(GetParam().alpha, 2, 2);
    TAVIpictureDescription description{};
    ASSERT_TRUE(Lock(picture, GetParam().type, &description));
    // A still-locked picture is reported by name with its lock count before it is released.
    EXPECT_THAT(tavhost::PicturesStillLocked(), ElementsAre(HasSubstr("holds 1 description lock(s)")));
    host().Release(picture);
    EXPECT_THAT(host().ledger().problems(), ElementsAre(HasSubstr("released holding 1 description lock(s)")));
    host().ledger().ClearProblems();
}

// All seven back ends, plain and alpha, run the EveryPicture tests.
INSTANTIATE_TEST_SUITE_P(Storage, EveryPicture,
                         ::testing::Values(kPlain[0], kPlain[1], kPlain[2], kPlain[3], kAlpha[0], kAlpha[1],
                                           kAlpha[2]),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// Plain pictures: masks, drawing, buffers, kinds.

class PlainPicture : public PictureTest, public ::testing::WithParamInterface<BackEnd> {};

TEST_P(PlainPicture, MaskIsMadeWhiteOnlyWhenAskedAndKeptAfterwards) {
    const BackEnd& b = GetParam();
    Start(b);
    auto getMask = Service<TAVIGetPictureMask_fn>("TAVIGetPictureMask");
    TAVIpictureStruct* picture = NewPicture(false, 3, 2);
    // Passing false only looks up the mask and never creates one.
    EXPECT_EQ(getMask(picture, false), nullptr);
    TAVIpictureStruct* made = getMask(picture, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Integer(made, "Width"), 3);
    EXPECT_EQ(Integer(made, "Height"), 2);
    EXPECT_FALSE(Boolean(made, "HasAlphaChannel"));
    EXPECT_EQ(tavhost::PictureDescriptionType(made), b.type) << "a mask is a plain picture of the same host";
    for (uint32_t p : Read(made).argb) EXPECT_EQ(p, kWhite);
    // Both calls return the same object, and each hands the caller a reference; the two Releases
    // below give those back.
    TAVIpictureStruct* again = getMask(picture, false);
    EXPECT_EQ(again, made);
    host().Release(again);
    host().Release(made);
    // The picture still holds its mask.
    EXPECT_EQ(tavhost::PictureMask(picture), made);
    host().Release(picture);
}

TEST_P(PlainPicture, MaskSetterAttachesThatPictureAndCopyMaskCopiesIt) {
    const BackEnd& b = GetParam();
    Start(b);
    TAVIpictureStruct* picture = NewPicture(false, 2, 1);
    // The mask is black at x 0 and grey 128 at x 1. CopyMask must reproduce these two values
    // exactly.
    Pixels grey(2, 1, kBlack);
    grey.at(1, 0) = kGrey128;
    TAVIpictureStruct* mask = NewFilled(false, grey);
    Method<MaskSetterFn>(picture, kMaskSetter)(picture, mask);
    TAVIpictureStruct* got = Service<TAVIGetPictureMask_fn>("TAVIGetPictureMask")(picture, false);
    EXPECT_EQ(got, mask);
    // The getter hands back a reference, which is released here; the picture keeps its own.
    host().Release(got);

    TAVIpictureStruct* copy = Method<CopyMaskFn>(picture, kCopyMask)(picture);
    ASSERT_NE(copy, nullptr);
    // CopyMask returns a new picture, not the attached mask.
    EXPECT_NE(copy, mask);
    EXPECT_EQ(Read(copy).argb, grey.argb);
    host().Release(copy);

    // Passing nil detaches the mask, after which CopyMask has nothing to copy.
    Method<MaskSetterFn>(picture, kMaskSetter)(picture, nullptr);
    EXPECT_EQ(tavhost::PictureMask(picture), nullptr);
    EXPECT_EQ(Method<CopyMaskFn>(picture, kCopyMask)(picture), nullptr) << "no mask, nothing to copy";
    host().Release(mask);
    host().Release(picture);
}

TEST_P(PlainPicture, MaskCreationCanFail) {
    Start(GetParam());
    TAVIpictureStruct* picture = NewPicture(false, 2, 2);
    // The mask's own allocation is the one that fails, so the getter returns nil and no half-made
    // mask stays attached.
    tavhost::FailPictureAllocation(1);
    EXPECT_EQ(Service<TAVIGetPictureMask_fn>("TAVIGetPictureMask")(picture, true), nullptr);
    EXPECT_EQ(tavhost::PictureMask(picture), nullptr);
    host().Release(picture);
}

TEST_P(PlainPicture, DrawingHonoursTheSourceMask) {
    const BackEnd& b = GetParam();
    Start(b);
    TAVIpictureStruct* source = NewFilled(false, Pixels(4, 1, kRed));
    // Black mask pixels let the source through, white ones keep the destination, and grey 128
    // draws the source at opacity 255 - 128 = 127.
    Pixels mask(4, 1, kBlack);
    mask.at(1, 0) = kWhite;
    mask.at(2, 0) = kGrey128;
    TAVIpictureStruct* maskPicture = NewFilled(false, mask);
    Method<MaskSetterFn>(source, kMaskSetter)(source, maskPicture);
    // The test's reference is released here; the source holds its own reference to the mask.
    host().Release(maskPicture);  // the source holds it

    TAVIpictureStruct* target = NewPicture(false, 6, 1);
    Draw(target, source, 1, 0, 4, 1);
    Pixels drawn = Read(target);
    // The source lands at x 1 to 4. x 1 (mask black) is red, x 2 (mask white) stays white, x 3
    // (grey) is Over(red, white, 127) = 0xFFFF8080, and x 4 is red. x 0 and x 5 are outside the
    // draw.
    const uint32_t expected[] = {kWhite, kRed, kWhite, Over(kRed, kWhite, 255 - 128), kRed, kWhite};
    for (int32_t x = 0; x < 6; ++x) EXPECT_TRUE(Near(drawn.at(x, 0), expected[x], b.tolerance)) << "x " << x;
    // Each DrawPicture call counts once, whatever the mask does.
    EXPECT_EQ(tavhost::PictureCounters().draws, 1u);
    host().Release(target);
    host().Release(source);
}

TEST_P(PlainPicture, DrawingScalesAndCutsTheSourceArea) {
    const BackEnd& b = GetParam();
    Start(b);
    Pixels square(2, 2);
    square.at(0, 0) = kRed;
    square.at(1, 0) = kGreen;
    square.at(0, 1) = kBlue;
    // An opaque colour distinct from the three primaries, so any misplaced pixel shows.
    square.at(1, 1) = 0xFF0A141E;
    TAVIpictureStruct* source = NewFilled(false, square);

    // Twice the size, one pixel in: every source pixel becomes a 2x2 block.
    TAVIpictureStruct* scaled = NewPicture(false, 5, 5);
    // The 2x2 source is drawn at 4x4 from (1,1), so target (x,y) shows source ((x-1)/2, (y-1)/2).
    // For example, (4,3) shows (1,1). Row 0 and column 0 stay white.
    Draw(scaled, source, 1, 1, 4, 4);
    Pixels s = Read(scaled);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(s.at(x, y), x == 0 || y == 0 ? kWhite : square.at((x - 1) / 2, (y - 1) / 2)) << x << "," << y;

    // The right column alone, and an area larger than the source, which
    // leaves the rest as it was.
    TAVIpictureStruct* cut = NewPicture(false, 4, 4);
    // Only the source's right column (sx 1, 1 wide, 2 high) is drawn at 1x2 from (0,0): green
    // above 0xFF0A141E. Column 1 is untouched and stays white.
    Draw(cut, source, 0, 0, 1, 2, 1, 0, 1, 2);
    // The source area asked for is 4x4, but the source is only 2x2. With the same width and height
    // on both sides there is no scaling, so only the existing 2x2 lands at (2..3, 2..3) and the
    // rest of the picture is left as it was.
    Draw(cut, source, 2, 2, 4, 4, 0, 0, 4, 4);
    Pixels c = Read(cut);
    EXPECT_EQ(c.at(0, 0), kGreen);
    EXPECT_EQ(c.at(0, 1), 0xFF0A141Eu);
    EXPECT_EQ(c.at(1, 0), kWhite);
    EXPECT_EQ(c.at(2, 2), kRed);
    EXPECT_EQ(c.at(3, 3), 0xFF0A141Eu);
    EXPECT_EQ(c.at(0, 3), kWhite);
    for (TAVIpictureStruct* p : {source, scaled, cut}) host().Release(p);
}

TEST_P(PlainPicture, DrawingShowsDirectChangesOnlyAfterTheCacheIsCleared) {
    const BackEnd& b = GetParam();
    Start(b);
    TAVIpictureStruct* source = NewFilled(false, Pixels(2, 1, kRed));
    TAVIpictureStruct* before = NewPicture(false, 2, 1);
    // Drawing from the source once before it is changed lets the next draw show whether the host
    // kept a copy.
    Draw(before, source, 0, 0, 2, 1);

    // A plug-in paints the source blue through its description.
    TAVIpictureDescription description{};
    ASSERT_TRUE(Lock(source, b.type, &description));
    if (b.type == 12) {
        cairo_surface_t* surface = cairo_get_target(static_cast<cairo_t*>(description.handle));
        // The surface data is read as 32-bit pixels. Pixels 0 and 1 of row 0 become kBlue,
        // including its opaque alpha byte.
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        row[0] = row[1] = kBlue;
    } else if (b.type == 6) {
        GdkGC* gc = gdk_gc_new(GDK_DRAWABLE(description.handle));
        // GdkColor is {pixel, red, green, blue} with 16-bit channels, so only blue is at full
        // strength.
        GdkColor blue{0, 0, 0, 0xFFFF};
        gdk_gc_set_rgb_fg_color(gc, &blue);
        gdk_draw_rectangle(GDK_DRAWABLE(description.handle), gc, TRUE, 0, 0, 2, 1);
        g_object_unref(gc);
    } else {
        auto* image = static_cast<gdImagePtr>(description.handle);
        // GD true colour carries no alpha byte here, and GD treats alpha 0 as opaque, so 0x0000FF
        // is opaque blue.
        image->tpixels[0][0] = image->tpixels[0][1] = 0x0000FF;
    }
    Unlock(source);

    TAVIpictureStruct* stale = NewPicture(false, 2, 1);
    Draw(stale, source, 0, 0, 2, 1);
    EXPECT_EQ(Read(stale).at(1, 0), kRed) << "the host draws from its copy";
    // Once the cache is cleared, the next draw reads the pixels the plug-in changed.
    Service<TAVIPictureClearCache_fn>("TAVIPictureClearCache")(source);
    TAVIpictureStruct* fresh = NewPicture(false, 2, 1);
    Draw(fresh, source, 0, 0, 2, 1);
    EXPECT_EQ(Read(fresh).at(1, 0), kBlue);
    EXPECT_EQ(tavhost::PictureCounters().cacheClears, 1u);
    for (TAVIpictureStruct* p : {source, before, stale, fresh}) host().Release(p);
}

TEST_P(PlainPicture, BuildingFromABufferCopiesIt) {
    const BackEnd& b = GetParam();
    Start(b);
    auto build = Service<TAVIBuildPictureFromBuffer_fn>("TAVIBuildPictureFromBuffer");
    // Each row is 3*3 = 9 packed RGB bytes plus 5 bytes of padding, so rowBytes is 14. This checks
    // that the stride is followed rather than assumed to be 9.
    const int32_t width = 3, height = 2, rowBytes = 3 * width + 5;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(rowBytes) * height));
    Pixels expected(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = buffer + y * rowBytes + x * 3;
            // Bytes are taken as red, green, blue in that order, with full alpha added. For
            // example, pixel (2,1) is 12, 101, 203.
            p[0] = uint8_t(10 + x), p[1] = uint8_t(100 + y), p[2] = uint8_t(200 + x + y);
            expected.at(x, y) = Argb(255, p[0], p[1], p[2]);
        }
    TAVIpictureStruct* picture = build(width, height, 1, buffer, rowBytes);
    // The caller keeps the buffer: overwritten and freed, the picture keeps its pixels.
    std::memset(buffer, 0xAB, size_t(rowBytes) * height);
    std::free(buffer);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Read(picture).argb, expected.argb);
    EXPECT_EQ(tavhost::PictureDescriptionType(picture), b.type);
    EXPECT_FALSE(Boolean(picture, "HasAlphaChannel"));
    host().Release(picture);

    uint8_t small[12] = {};
    // The refused calls cover format 2, a null buffer, rows of 5 bytes that cannot hold 2*3 = 6,
    // and a width of 0. Each returns nil without creating a picture.
    EXPECT_EQ(build(2, 2, 2, small, 6), nullptr) << "only packed RGB rows";
    EXPECT_EQ(build(2, 2, 1, nullptr, 6), nullptr);
    EXPECT_EQ(build(2, 2, 1, small, 5), nullptr) << "rows shorter than their pixels";
    EXPECT_EQ(build(0, 2, 1, small, 6), nullptr);
    EXPECT_EQ(Service<TAVIBuildPictureFromGWorld_fn>("TAVIBuildPictureFromGWorld")(small, false), nullptr);
}

TEST_P(PlainPicture, KindsDecideWhatCanBeLockedAndDrawnInto) {
    const BackEnd& b = GetParam();
    Start(b);
    const struct {
        uint32_t kind;
        bool locks, hasGraphics;
    } kinds[] = {{tavhost::kPictureVector, false, false},
                 {tavhost::kPictureImageSet, false, false},
                 {tavhost::kPictureBitmap, true, true},
                 {tavhost::kPictureReadOnlyBitmap, true, false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        TAVIpictureStruct* picture = tavhost::NewPictureOfKind(k.kind, 2, 2);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(Service<TAVIGetPictureType_fn>("PluginPictureGetType")(picture), k.kind);
        TAVIpictureDescription description{};
        EXPECT_EQ(Lock(picture, b.type, &description), k.locks);
        if (k.locks) Unlock(picture);
        TAVIgraphicsStruct* graphics = GraphicsOf(picture);
        EXPECT_EQ(graphics != nullptr, k.hasGraphics);
        if (graphics) host().Release(graphics);
        // Every kind can be drawn from.
        ASSERT_TRUE(tavhost::WritePicturePixels(picture, Pixels(2, 2, kGreen)));
        TAVIpictureStruct* target = NewPicture(false, 2, 2);
        Draw(target, picture, 0, 0, 2, 2);
        EXPECT_EQ(Read(target).at(1, 1), kGreen);
        host().Release(target);
        host().Release(picture);
    }
}

TEST_P(PlainPicture, AGraphicsObjectKeepsItsPictureAlive) {
    Start(GetParam());
    // The mark lets LiveSince list anything created after this point that is still alive at the
    // end.
    uint64_t mark = host().ledger().Mark();
    TAVIpictureStruct* picture = NewPicture(false, 2, 2);
    TAVIpictureStruct* green = NewFilled(false, Pixels(1, 1, kGreen));
    TAVIgraphicsStruct* graphics = GraphicsOf(picture);
    ASSERT_NE(graphics, nullptr);
    // The test's reference is dropped while the graphics object still holds the picture. The draw
    // and Read below then reach pixels that live only through the graphics object.
    host().Release(picture);
    auto draw = Method<DrawPictureFn>(graphics, kDrawPicture);
    draw(graphics, green, 1, 1, 1, 1, 0, 0, kWhole, kWhole);
    EXPECT_EQ(Read(picture).at(1, 1), kGreen) << "the picture lives on in its graphics";
    // Drawing a nil picture raises NilObjectException instead of drawing.
    draw(graphics, nullptr, 0, 0, 1, 1, 0, 0, kWhole, kWhole);
    auto raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "NilObjectException");
    host().Release(graphics);
    host().Release(green);
    EXPECT_THAT(host().ledger().LiveSince(mark), IsEmpty());
}

// What a program sets on a graphics object it reads back, starting from
// black, plain text 12 pixels high in "System". Reads through the property
// services are logged, and a font name replaced is given back.
TEST_P(PlainPicture, AGraphicsObjectKeepsItsDrawingSettings) {
    using tavhost::services::GetProperty;
    using tavhost::services::SetProperty;
    Start(GetParam());
    TAVIpictureStruct* picture = NewPicture(false, 2, 2);
    TAVIgraphicsStruct* graphics = GraphicsOf(picture);
    host().Release(picture);
    ASSERT_NE(graphics, nullptr);
    // Only reads made after this point are compared, so reads made while the host and picture were
    // set up do not count.
    const size_t readsBefore = tavhost::GraphicsSettingReads().size();
    // The variables start at values the defaults do not have, so each expectation shows that the
    // service wrote them.
    uint32_t colour = 1;
    bool styles[3] = {true, true, true};
    int32_t unit = 0, size = 0;
    TAVIstringStruct* font = nullptr;
    EXPECT_TRUE(GetProperty(graphics, "ForeColor", &colour));
    EXPECT_TRUE(GetProperty(graphics, "Bold", &styles[0]));
    EXPECT_TRUE(GetProperty(graphics, "Italic", &styles[1]));
    EXPECT_TRUE(GetProperty(graphics, "Underline", &styles[2]));
    EXPECT_TRUE(GetProperty(graphics, "TextUnit", &unit));
    EXPECT_TRUE(GetProperty(graphics, "TextSize", &size));
    EXPECT_TRUE(GetProperty(graphics, "TextFont", &font));
    EXPECT_EQ(colour, 0u);
    EXPECT_THAT(styles, ElementsAre(false, false, false));
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(tavhost::Bytes(font), "System");
    const auto& reads = tavhost::GraphicsSettingReads();
    // The cast gives iterator arithmetic a signed offset.
    EXPECT_THAT(std::vector<std::string>(reads.begin() + static_cast<std::ptrdiff_t>(readsBefore), reads.end()),
                ElementsAre("ForeColor", "Bold", "Italic", "Underline", "TextUnit", "TextSize", "TextFont"));

    TAVIstringStruct* courier = tavhost::NewString("Courier", kTAVIEncodingUTF8);
    EXPECT_TRUE(SetProperty(graphics, "ForeColor", uint32_t{0xFF8000}));
    EXPECT_TRUE(SetProperty(graphics, "Italic", true));
    EXPECT_TRUE(SetProperty(graphics, "TextSize", int32_t{30}));
    EXPECT_TRUE(SetProperty(graphics, "TextFont", courier));
    // The test's reference to the new name is released; the graphics object keeps its own.
    host().Release(courier);
    EXPECT_EQ(host().ledger().Find(font, tavhost::ValueKind::String, "test")->references, 1)
        << "the graphics object gave its old font name back";
    host().Release(font);
    EXPECT_TRUE(GetProperty(graphics, "ForeColor", &colour));
    EXPECT_TRUE(GetProperty(graphics, "Italic", &styles[1]));
    EXPECT_TRUE(GetProperty(graphics, "TextSize", &size));
    EXPECT_TRUE(GetProperty(graphics, "TextFont", &font));
    EXPECT_EQ(colour, 0xFF8000u);
    EXPECT_TRUE(styles[1]);
    EXPECT_EQ(size, 30);
    EXPECT_EQ(tavhost::Bytes(font), "Courier");
    host().Release(font);
    host().Release(graphics);
}

INSTANTIATE_TEST_SUITE_P(Storage, PlainPicture, ::testing::ValuesIn(kPlain),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// Pictures with an alpha channel.

class AlphaPicture : public PictureTest, public ::testing::WithParamInterface<BackEnd> {};

TEST_P(AlphaPicture, DrawingHonoursTheAlphaChannel) {
    const BackEnd& b = GetParam();
    Start(b);
    Pixels pixels(3, 1);
    pixels.at(0, 0) = kBlue;
    // Alpha 0 makes this fully transparent, whatever its colour bits.
    pixels.at(1, 0) = 0x0000FF00;  // transparent green
    pixels.at(2, 0) = 0x80FF0000;  // half red
    TAVIpictureStruct* source = NewFilled(true, pixels);
    // On a desktop host this is 0x80; on GD it is 129, because of 7-bit storage.
    uint32_t half = StoredAlpha(b, 0x80);

    TAVIpictureStruct* plain = NewPicture(false, 3, 1);
    Draw(plain, source, 0, 0, 3, 1);
    Pixels onPlain = Read(plain);
    EXPECT_EQ(onPlain.at(0, 0), kBlue);
    // A fully transparent source pixel leaves the white below it unchanged.
    EXPECT_EQ(onPlain.at(1, 0), kWhite);
    // On a desktop host, half is 128, so Over gives green and blue (255*127)/255 = 127, which is
    // 0xFFFF7F7F.
    EXPECT_TRUE(Near(onPlain.at(2, 0), Over(kRed, kWhite, half), b.tolerance));

    // Over a transparent picture the source comes out as it is.
    TAVIpictureStruct* clear = NewPicture(true, 3, 1);
    Draw(clear, source, 0, 0, 3, 1);
    Pixels onClear = Read(clear);
    EXPECT_EQ(onClear.at(0, 0), kBlue);
    EXPECT_EQ(onClear.at(1, 0) >> 24, 0u);
    // Drawn onto a transparent picture, the half-red pixel keeps its alpha and colour instead of
    // being blended into anything.
    EXPECT_TRUE(Near(onClear.at(2, 0), half << 24 | 0xFF0000, b.tolerance));
    for (TAVIpictureStruct* p : {source, plain, clear}) host().Release(p);
}

TEST_P(AlphaPicture, HasNoMaskButCopyMaskReadsItsAlpha) {
    const BackEnd& b = GetParam();
    Start(b);
    Pixels pixels(3, 1);
    // The alphas are 0, 255 and 0x64 = 100. All three share the colour 0x123456, which the mask
    // must not show.
    pixels.at(0, 0) = 0x00123456;
    pixels.at(1, 0) = 0xFF123456;
    pixels.at(2, 0) = 0x64123456;
    TAVIpictureStruct* picture = NewFilled(true, pixels);
    auto getMask = Service<TAVIGetPictureMask_fn>("TAVIGetPictureMask");
    EXPECT_EQ(getMask(picture, false), nullptr);
    // A picture with an alpha channel has no mask, and asking for one to be created still gives
    // nil.
    EXPECT_EQ(getMask(picture, true), nullptr);

    TAVIpictureStruct* mask = Method<CopyMaskFn>(picture, kCopyMask)(picture);
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(tavhost::PictureHasAlpha(mask));
    Pixels grey = Read(mask);
    for (int32_t x = 0; x < 3; ++x) {
        // The grey level is 255 minus the stored alpha, so opaque becomes black and transparent
        // white, as in plain masks. For example, 0x64 gives 155 on both hosts, since GD stores 100
        // as 100.
        uint32_t level = 255 - StoredAlpha(b, pixels.at(x, 0) >> 24);
        EXPECT_EQ(grey.at(x, 0), Argb(255, level, level, level)) << "x " << x;
    }

    // Attaching a mask to a picture with an alpha channel raises UnsupportedOperationException and
    // attaches nothing.
    Method<MaskSetterFn>(picture, kMaskSetter)(picture, mask);
    auto raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "UnsupportedOperationException");
    EXPECT_EQ(tavhost::PictureMask(picture), nullptr);
    host().Release(mask);
    host().Release(picture);
}

INSTANTIATE_TEST_SUITE_P(Storage, AlphaPicture, ::testing::ValuesIn(kAlpha),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// The host as a whole.

TEST_F(PictureTest, ConsoleHostsHaveNoGraphicsUnlessAskedFor) {
    // kPlain[2] is the console GD host. With consoleGraphics off, its pictures have no graphics
    // object.
    Start(kPlain[2], false);
    TAVIpictureStruct* picture = NewPicture(false, 2, 2);
    EXPECT_EQ(GraphicsOf(picture), nullptr);
    host().Release(picture);
}

TEST_F(PictureTest, PngErrorsSayWhatWentWrong) {
    std::string error;
    Pixels pixels;
    bool alpha = false;
    EXPECT_FALSE(tavhost::ReadPng("/nonexistent/picture.png", pixels, alpha, error));
    EXPECT_THAT(error, HasSubstr("cannot open /nonexistent/picture.png"));
    // A file holding a few text bytes with no PNG signature, so reading it must fail with a
    // message rather than a picture.
    char path[] = "/tmp/tavpng.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "not a picture", 13), 13);
    close(fd);
    EXPECT_EQ(tavhost::PictureFromPng(path, error), nullptr);
    EXPECT_THAT(error, HasSubstr("cannot read"));
    std::remove(path);
    EXPECT_FALSE(tavhost::WritePng("/nonexistent/out.png", Pixels(1, 1, kRed), false, error));
    EXPECT_THAT(error, HasSubstr("cannot write /nonexistent/out.png"));
    // MaskPathFor replaces a trailing ".png" with ".mask.png", or appends ".mask.png" when there
    // is no extension.
    EXPECT_EQ(tavhost::MaskPathFor("out.png"), "out.mask.png");
    EXPECT_EQ(tavhost::MaskPathFor("out"), "out.mask.png");
}

TEST_F(PictureTest, AMaskIsWrittenBesideItsPicture) {
    TAVIpictureStruct* picture = NewFilled(false, Pixels(2, 1, kRed));
    // Creating the mask gives a white mask, which is then overwritten with the grey pattern.
    TAVIpictureStruct* mask = Service<TAVIGetPictureMask_fn>("TAVIGetPictureMask")(picture, true);
    Pixels grey(2, 1, kBlack);
    grey.at(1, 0) = kGrey128;
    ASSERT_TRUE(tavhost::WritePicturePixels(mask, grey));
    char folder[] = "/tmp/tavpng.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/p.png";
    std::string error;
    ASSERT_TRUE(tavhost::WritePicturePng(picture, out, error)) << error;
    Pixels written;
    // alpha starts true, so the EXPECT_FALSE below shows that ReadPng reported the mask file as
    // having no alpha channel.
    bool alpha = true;
    ASSERT_TRUE(tavhost::ReadPng(std::string(folder) + "/p.mask.png", written, alpha, error)) << error;
    EXPECT_FALSE(alpha);
    EXPECT_EQ(written.argb, grey.argb);
    std::remove(out.c_str());
    std::remove((std::string(folder) + "/p.mask.png").c_str());
    rmdir(folder);
    host().Release(mask);
    host().Release(picture);
}

}  // namespace
