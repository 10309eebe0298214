// The picture layer's own contracts, driven through the test plug-in where
// the picture plug-in's methods do not show them: format tables, what each
// back end binds, writers and their own buffer, the alpha constructor, the
// GD row copy, masks and the application kind.
#include "picture_reference.h"
#include "probe/probe_reports.h"
#include "probe_fixture.h"

namespace {

using tavhost::AppKind;
using ::testing::IsEmpty;

// Passed as the int kind to probe_WriteFilled; kWriterInto is the only kind the tests give a
// target picture, and kWriterAlpha is the only one checked against the host version.
enum ProbeWriterKind { kWriterPlain, kWriterAlpha, kWriterOwnBuffer, kWriterInto };

struct Host {
    const char* what;
    AppKind app;
    bool pixmaps;
};

// Each test calls StartOn before using any probe, and calls it again to switch host kind mid-test;
// the helpers below only adapt reference arguments to the pointer signatures the named probe entry
// points take.
class PictureLayerTest : public tavtest::ProbeTest {
protected:
    // Defaults give a 2019.02 desktop-style host with plain pictures and console graphics on; the
    // GD copy test is the one caller that turns graphics off.
    void StartOn(AppKind app, bool pixmaps = false, double version = 2019.02, bool graphics = true) {
        tavhost::HostConfig config;
        config.app = app;
        config.pixmapPictures = pixmaps;
        config.consoleGraphics = graphics;
        config.version = version;
        StartProbe(std::move(config));
    }

    // Uses EXPECT rather than ASSERT, so on a failed create or write the failure is recorded and
    // the test goes on with whatever picture came back.
    TAVIpictureStruct* Filled(int w, int h, uint32_t argb, bool alpha = false) {
        TAVIpictureStruct* picture = tavhost::NewHostPicture(w, h, alpha);
        EXPECT_NE(picture, nullptr);
        tavhost::Pixels pixels(w, h, argb);
        EXPECT_TRUE(tavhost::WritePicturePixels(picture, pixels));
        return picture;
    }

    // On a failed read the failure is recorded and default pixels come back, so later pixel checks
    // fail too rather than crash.
    static tavhost::Pixels Read(TAVIpictureStruct* picture) {
        tavhost::Pixels pixels;
        EXPECT_TRUE(tavhost::ReadPicturePixels(picture, pixels));
        return pixels;
    }

    bool BindReader(TAVIpictureStruct* picture, ProbeEditorReport& report) {
        return Probe<bool (*)(TAVIpictureStruct*, ProbeEditorReport*)>("probe_BindReader")(picture, &report);
    }
    bool BindInPlace(TAVIpictureStruct* picture, ProbeEditorReport& report) {
        return Probe<bool (*)(TAVIpictureStruct*, ProbeEditorReport*)>("probe_BindInPlace")(picture, &report);
    }
    // target only matters for kWriterInto, and every other caller passes nullptr; channels is the
    // ARGB colour every pixel is written with, and the probe fills report with what the writer
    // bound.
    TAVIpictureStruct* WriteFilled(int kind, TAVIpictureStruct* target, int w, int h, uint32_t channels,
                                   ProbeEditorReport& report) {
        using Fn = TAVIpictureStruct* (*)(int32_t, TAVIpictureStruct*, int32_t, int32_t, uint32_t, ProbeEditorReport*);
        return Probe<Fn>("probe_WriteFilled")(kind, target, w, h, channels, &report);
    }
};

TEST_F(PictureLayerTest, FormatTablesKeepEveryCode) {
    StartOn(AppKind::Desktop);
    // Each row holds the four values the layout probe must report for the format code equal to its
    // index; codes 0 and 7 report all zeros, as do codes 18 and 19, which lie past the table.
    const int32_t expected[][4] = {
        {0, 0, 0, 0}, {4, 0, 1, 2}, {4, 1, 2, 3}, {4, 0, 1, 2}, {4, 1, 2, 3}, {4, 0, 1, 2}, {4, 1, 2, 3},
        {0, 0, 0, 0}, {4, 2, 1, 0}, {4, 2, 1, 0}, {3, 2, 1, 0}, {3, 0, 1, 2}, {3, 0, 1, 2}, {4, 1, 2, 3},
        {4, 2, 1, 0}, {4, 2, 1, 0}, {4, 2, 1, 0}, {4, 2, 1, 0},
        // beyond the table: nothing
        {0, 0, 0, 0}, {0, 0, 0, 0}};
    auto layout = Probe<void (*)(int32_t, int32_t*, int32_t*, int32_t*, int32_t*)>("probe_PixelLayout");
    // Runs to 20 rather than to the last listed format, so the two codes past the table are
    // checked as well.
    for (int32_t code = 0; code < 20; ++code) {
        int32_t got[4];
        layout(code, &got[0], &got[1], &got[2], &got[3]);
        EXPECT_THAT(got, ::testing::ElementsAreArray(expected[code])) << "format " << code;
    }
}

// One back-end case: host kind and picture options go in, and the format code the reader must bind
// and whether an in-place bind must succeed come out.
struct Binding {
    const char* what;
    AppKind app;
    bool pixmaps, alpha;
    int32_t format;
    bool inPlace;  // binds for editing in place
};

class Bindings : public PictureLayerTest, public ::testing::WithParamInterface<Binding> {};

TEST_P(Bindings, GiveTheBackEndsFormatAndRows) {
    const Binding& b = GetParam();
    StartOn(b.app, b.pixmaps);
    const uint32_t colour = 0xFF336699;
    TAVIpictureStruct* picture = Filled(6, 4, colour, b.alpha);
    ProbeEditorReport report;
    ASSERT_TRUE(BindReader(picture, report));
    EXPECT_EQ(report.pixelFormat, b.format);
    EXPECT_EQ(report.width, 6);
    EXPECT_EQ(report.height, 4);
    EXPECT_EQ(report.hasAlpha, b.alpha);
    // Only format 11, the GdkPixmap case, packs pixels in 3 bytes; every other format in the cases
    // uses 4.
    EXPECT_EQ(report.bytesPerPixel, b.format == 11 ? 3 : 4);
    // Both flags require that stepping one row past the last lands back on row zero, whether
    // through the row address or by adding a pixel row.
    EXPECT_TRUE(report.rowPastEndIsRowZero);
    EXPECT_TRUE(report.addPixelRowWrapsToZero);
    // GD rows are separate allocations reached through the row table.
    EXPECT_EQ(report.rowsFromTable, b.format == 8);
    // Contiguity is left unchecked for format 8, because GD rows come from the row table as
    // separate allocations.
    if (b.format != 8) {
        EXPECT_TRUE(report.rowsContiguous);
    }
    // The reference unpacks the same colour per format independently of the plug-in, so the
    // channel order of each back end is checked rather than just the fill.
    EXPECT_EQ(report.firstPixel, picref::Unpacked(picref::Format(b.format), colour));
    // Reuses the report from the reader bind; among the cases only the GdkPixmap one refuses an
    // in-place bind.
    EXPECT_EQ(BindInPlace(picture, report), b.inPlace);
    // Both binds must have released every description lock they took before the picture is
    // released.
    EXPECT_EQ(tavhost::HeldDescriptionLocks(), 0);
    host().Release(picture);
}

// The alpha-beside-pixmaps case binds as format 14, not 11, so alpha takes precedence over the
// pixmap option; Console and Web hosts both bind GD images as format 8.
INSTANTIATE_TEST_SUITE_P(
    BackEnds, Bindings,
    ::testing::Values(Binding{"cairo RGB24", AppKind::Desktop, false, false, 15, true},
                      Binding{"cairo ARGB32", AppKind::Desktop, false, true, 14, true},
                      Binding{"GdkPixmap", AppKind::Desktop, true, false, 11, false},
                      Binding{"alpha beside pixmaps", AppKind::Desktop, true, true, 14, true},
                      Binding{"GD console", AppKind::Console, false, false, 8, true},
                      Binding{"GD web", AppKind::Web, false, true, 8, true}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

TEST_F(PictureLayerTest, TheApplicationKindComesFromItsClass) {
    const struct {
        AppKind app;
        bool desktop, console;
    } kinds[] = {{AppKind::Desktop, true, false}, {AppKind::Console, false, true}, {AppKind::Web, false, true}};
    for (const auto& k : kinds) {
        StartOn(k.app);
        TAVIpictureStruct* picture = Filled(2, 2, 0xFF000000);
        ProbeEditorReport report;
        BindReader(picture, report);
        // Only a Desktop host counts as desktop, and a Web host counts as console just as a
        // Console host does.
        EXPECT_EQ(Probe<bool (*)()>("probe_IsDesktop")(), k.desktop);
        EXPECT_EQ(Probe<bool (*)()>("probe_IsConsole")(), k.console);
        host().Release(picture);
    }
}

// A vector picture has no pixels of its own: the desktop reader binds a host-drawn copy as format
// 15 but cannot bind it in place, and a console host fails the read.
TEST_F(PictureLayerTest, ReadingAloneFallsBackOnACopyTheHostDraws) {
    StartOn(AppKind::Desktop);
    TAVIpictureStruct* drawn = tavhost::NewPictureOfKind(tavhost::kPictureVector, 5, 2);
    ProbeEditorReport report;
    EXPECT_TRUE(BindReader(drawn, report));
    EXPECT_EQ(report.pixelFormat, 15);
    EXPECT_FALSE(BindInPlace(drawn, report));
    host().Release(drawn);

    StartOn(AppKind::Console);
    drawn = tavhost::NewPictureOfKind(tavhost::kPictureVector, 5, 2);
    EXPECT_FALSE(BindReader(drawn, report)) << "a console host has no copy to fall back on";
    host().Release(drawn);
}

// ---- Writers

struct WriterSize {
    int w, h;
    bool made;
};

class WriterSizes : public PictureLayerTest, public ::testing::WithParamInterface<WriterSize> {};

// Each of the three non-target writer kinds must refuse a zero width or height, or 32768 in either
// direction, and accept 32767.
TEST_P(WriterSizes, AreOneTo32767EachWay) {
    const WriterSize& c = GetParam();
    StartOn(AppKind::Desktop);
    for (int kind : {kWriterPlain, kWriterAlpha, kWriterOwnBuffer}) {
        ProbeEditorReport report;
        TAVIpictureStruct* made = WriteFilled(kind, nullptr, c.w, c.h, 0xFF102030, report);
        EXPECT_EQ(made != nullptr, c.made) << "writer kind " << kind;
        if (made) host().Release(made);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WriterSizes,
                         ::testing::Values(WriterSize{0, 5, false}, WriterSize{5, 0, false},
                                           WriterSize{32768, 1, false}, WriterSize{1, 32768, false},
                                           WriterSize{32767, 1, true}, WriterSize{1, 32767, true}),
                         [](const auto& info) {
                             // Case names come out as, for example, "32767x1" and "0x5".
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Pixmap writers produce format 11 with unpadded 3-byte rows: for width 5, rowBytes is 15, and the
// buffer must hold height plus one rows, so a 5x3 picture needs at least 4 * 15 = 60 bytes with
// the last row zero.
TEST_F(PictureLayerTest, APixmapWriterWritesItsOwnBufferWithASpareRow) {
    StartOn(AppKind::Desktop, true);
    const uint32_t channels = 0xFF0A141E;
    // Sizes whose spare row would not fit in the allocator's rounding either.
    for (auto [width, height] : {std::pair{5, 3}, std::pair{4, 2}, std::pair{7, 1}})
        for (int kind : {kWriterPlain, kWriterOwnBuffer}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            ProbeEditorReport report;
            TAVIpictureStruct* made = WriteFilled(kind, nullptr, width, height, channels, report);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(report.pixelFormat, 11);
            EXPECT_EQ(report.rowBytes, 3 * width);
            EXPECT_TRUE(report.spareRowZero);
            EXPECT_GE(report.bufferBytes, size_t(height + 1) * size_t(report.rowBytes));
            tavhost::Pixels pixels = Read(made);
            EXPECT_EQ(pixels.width, width);
            // Every pixel reads back as channels; its alpha is FF, so the 3-byte format has
            // nothing to drop.
            EXPECT_THAT(pixels.argb, ::testing::Each(channels));
            host().Release(made);
        }
    // A writer that never renders gives its buffer back (the sanitizer run
    // would find it otherwise) and leaves no picture.
    EXPECT_TRUE(Probe<bool (*)(int32_t, int32_t, int32_t)>("probe_AbandonWriter")(kWriterOwnBuffer, 40, 30));
    EXPECT_TRUE(Probe<bool (*)(int32_t, int32_t, int32_t)>("probe_AbandonWriter")(kWriterPlain, 40, 30));
}

// Hosts at 2011.04 and later get format 14 with alpha kept; at 2011.03 the writer falls back to
// format 15 without alpha, so half-transparent red 0x80FF0000 reads back opaque as 0xFFFF0000.
TEST_F(PictureLayerTest, AlphaWritersNeedAHostWithAlphaPictures) {
    const struct {
        double version;
        int32_t format;
        bool alpha;
    } hosts[] = {{2019.02, 14, true}, {2011.04, 14, true}, {2011.03, 15, false}};
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.version);
        StartOn(AppKind::Desktop, false, h.version);
        ProbeEditorReport report;
        TAVIpictureStruct* made = WriteFilled(kWriterAlpha, nullptr, 3, 2, 0x80FF0000, report);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(report.pixelFormat, h.format);
        EXPECT_EQ(tavhost::PictureHasAlpha(made), h.alpha);
        EXPECT_EQ(Read(made).argb[0], h.alpha ? 0x80FF0000u : 0xFFFF0000u);
        host().Release(made);
    }
}

TEST_F(PictureLayerTest, WritingIntoAPictureLargeEnoughKeepsIt) {
    StartOn(AppKind::Desktop);
    TAVIpictureStruct* target = Filled(8, 8, 0xFFFFFFFF);
    ProbeEditorReport report;
    // A 4x4 write into an 8x8 target returns the target itself and overwrites only its top-left
    // 4x4: pixel (3,3) turns black while (4,4) stays white.
    TAVIpictureStruct* written = WriteFilled(kWriterInto, target, 4, 4, 0xFF000000, report);
    EXPECT_EQ(written, target);
    tavhost::Pixels pixels = Read(target);
    EXPECT_EQ(pixels.at(3, 3), 0xFF000000u);
    EXPECT_EQ(pixels.at(4, 4), 0xFFFFFFFFu);
    host().Release(written);
    // Too small: a new picture instead.
    TAVIpictureStruct* other = WriteFilled(kWriterInto, target, 9, 4, 0xFF000000, report);
    EXPECT_NE(other, target);
    host().Release(other);
    host().Release(target);
}

// ---- Pictures with an alpha channel

TEST_F(PictureLayerTest, NewAlphaPicturesFollowTheHostVersionAndSizes) {
    using Two = TAVIpictureStruct* (*)(int32_t, int32_t);
    using Three = TAVIpictureStruct* (*)(int32_t, int32_t, bool);
    // On a 2011.03 host the two-argument constructor returns null, while the three-argument one,
    // given true, falls back on a plain picture without alpha.
    StartOn(AppKind::Desktop, false, 2011.03);
    EXPECT_EQ(Probe<Two>("probe_NewPictureWithAlphaChannel")(4, 4), nullptr);
    TAVIpictureStruct* plain = Probe<Three>("probe_NewPictureWithAlphaChannel3")(4, 4, true);
    ASSERT_NE(plain, nullptr) << "falls back on a plain picture";
    EXPECT_FALSE(tavhost::PictureHasAlpha(plain));
    host().Release(plain);

    StartOn(AppKind::Desktop);
    // A width of 32768, or a width of zero, is refused with null from either constructor rather
    // than by throwing.
    EXPECT_EQ(Probe<Three>("probe_NewPictureWithAlphaChannel3")(32768, 1, true), nullptr);
    EXPECT_EQ(Probe<Two>("probe_NewPictureWithAlphaChannel")(0, 4), nullptr);
    // The constructor refuses what the host can't make; the refusal is not
    // an exception for the program.
    EXPECT_EQ(Probe<Two>("probe_NewPictureWithAlphaChannel")(32768, 1), nullptr);
    // With an allocation failure injected, the next call returns null and the call after it
    // succeeds, so that one call uses up the injected failure.
    tavhost::FailPictureAllocation(1);
    EXPECT_EQ(Probe<Two>("probe_NewPictureWithAlphaChannel")(4, 4), nullptr);
    TAVIpictureStruct* alpha = Probe<Two>("probe_NewPictureWithAlphaChannel")(4, 4);
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(tavhost::PictureHasAlpha(alpha));
    host().Release(alpha);
}

// ---- The GD row copy

TEST_F(PictureLayerTest, OwnCopyCopiesWholeGDImagesOfOneSizeOnly) {
    using Copy = bool (*)(TAVIpictureStruct*, TAVIpictureStruct*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t);
    // A console host with graphics off leaves GD images and no graphics object; the copy takes
    // destination, source, a source rectangle and a destination rectangle.
    StartOn(AppKind::Console, false, 2019.02, false);
    TAVIpictureStruct* source = Filled(5, 4, 0xFF123456);
    TAVIpictureStruct* same = Filled(5, 4, 0xFFFFFFFF);
    TAVIpictureStruct* other = Filled(6, 4, 0xFFFFFFFF);
    auto copy = Probe<Copy>("probe_OwnCopy");
    // Each refusal, for differing sizes, an offset or scaling, leaves the destination all white,
    // as the read after them checks.
    EXPECT_FALSE(copy(other, source, 0, 0, 5, 4, 0, 0, 5, 4)) << "sizes differ";
    EXPECT_FALSE(copy(same, source, 1, 0, 5, 4, 0, 0, 5, 4)) << "an offset";
    EXPECT_FALSE(copy(same, source, 0, 0, 5, 4, 0, 0, 4, 4)) << "scaled";
    EXPECT_THAT(Read(same).argb, ::testing::Each(0xFFFFFFFFu));
    // Only the sizes have to agree: the copy covers the whole image.
    EXPECT_TRUE(copy(same, source, 0, 0, 2, 2, 0, 0, 2, 2));
    EXPECT_THAT(Read(same).argb, ::testing::Each(0xFF123456u));
    // Drawing without a graphics object falls back on it.
    auto draw = Probe<bool (*)(TAVIpictureStruct*, TAVIpictureStruct*, int32_t, int32_t)>("probe_GraphicsDrawPicture");
    EXPECT_FALSE(draw(other, source, 5, 4));
    TAVIpictureStruct* fresh = Filled(5, 4, 0xFFFFFFFF);
    EXPECT_TRUE(draw(fresh, source, 5, 4));
    EXPECT_THAT(Read(fresh).argb, ::testing::Each(0xFF123456u));
    for (TAVIpictureStruct* p : {source, same, other, fresh}) host().Release(p);

    StartOn(AppKind::Desktop);
    source = Filled(5, 4, 0xFF123456);
    same = Filled(5, 4, 0xFFFFFFFF);
    // Desktop pictures are not GD images, so even an exact same-size copy is refused.
    EXPECT_FALSE(copy(same, source, 0, 0, 5, 4, 0, 0, 5, 4)) << "no GD image on the desktop";
    for (TAVIpictureStruct* p : {source, same}) host().Release(p);
}

// ---- Masks

TEST_F(PictureLayerTest, MasksAddedCopiedAndAttached) {
    StartOn(AppKind::Desktop);
    TAVIpictureStruct* picture = Filled(4, 3, 0xFF00FF00);
    TAVIpictureStruct* mask = Filled(4, 3, 0xFF000000);
    auto add = Probe<bool (*)(TAVIpictureStruct*, TAVIpictureStruct*)>("probe_AddPictureMask");
    // A null mask succeeds and attaches nothing, while a null picture fails.
    EXPECT_TRUE(add(picture, nullptr)) << "no mask is nothing to do";
    EXPECT_EQ(tavhost::PictureMask(picture), nullptr);
    EXPECT_FALSE(add(nullptr, mask));

    // With the copy flag and no mask, the picture itself comes back; with a mask, a new picture
    // carries a copy of that mask and the source stays maskless; without the flag, the mask is
    // attached to the source itself.
    auto create = Probe<TAVIpictureStruct* (*)(TAVIpictureStruct*, TAVIpictureStruct*, bool)>("probe_CreatePictureWithMask");
    TAVIpictureStruct* itself = create(picture, nullptr, true);
    EXPECT_EQ(itself, picture);
    host().Release(itself);
    TAVIpictureStruct* copy = create(picture, mask, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, picture);
    ASSERT_NE(tavhost::PictureMask(copy), nullptr);
    EXPECT_THAT(Read(tavhost::PictureMask(copy)).argb, ::testing::Each(0xFF000000u));
    EXPECT_EQ(tavhost::PictureMask(picture), nullptr);
    host().Release(copy);
    TAVIpictureStruct* attached = create(picture, mask, false);
    EXPECT_EQ(attached, picture);
    ASSERT_NE(tavhost::PictureMask(picture), nullptr);
    EXPECT_THAT(Read(tavhost::PictureMask(picture)).argb, ::testing::Each(0xFF000000u));
    host().Release(attached);

    // The plain clone leaves the mask out; the source keeps it.
    TAVIpictureStruct* clone = Probe<TAVIpictureStruct* (*)(TAVIpictureStruct*)>("probe_ClonePicture")(picture);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(tavhost::PictureMask(clone), nullptr);
    EXPECT_NE(tavhost::PictureMask(picture), nullptr);
    host().Release(clone);
    for (TAVIpictureStruct* p : {picture, mask}) host().Release(p);
}

// One pixel is a size like any other.
TEST_F(PictureLayerTest, MasksGoOnPicturesOfOnePixel) {
    StartOn(AppKind::Desktop);
    TAVIpictureStruct* picture = Filled(1, 1, 0xFF00FF00);
    TAVIpictureStruct* mask = Filled(1, 1, 0xFF000000);
    auto create = Probe<TAVIpictureStruct* (*)(TAVIpictureStruct*, TAVIpictureStruct*, bool)>("probe_CreatePictureWithMask");
    // A 1x1 mask is accepted both by the copying create and by adding it to the picture directly.
    TAVIpictureStruct* copy = create(picture, mask, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(tavhost::PictureMask(copy), nullptr);
    host().Release(copy);
    EXPECT_TRUE(Probe<bool (*)(TAVIpictureStruct*, TAVIpictureStruct*)>("probe_AddPictureMask")(picture, mask));
    EXPECT_NE(tavhost::PictureMask(picture), nullptr);
    for (TAVIpictureStruct* p : {picture, mask}) host().Release(p);
}

// A 3x3 picture with half alpha converts to a picture without an alpha channel that carries a mask
// instead.
TEST_F(PictureLayerTest, AnAlphaPictureConvertsToOneWithAMask) {
    StartOn(AppKind::Desktop);
    TAVIpictureStruct* alpha = Filled(3, 3, 0x80FFFFFF, true);
    TAVIpictureStruct* converted =
        Probe<TAVIpictureStruct* (*)(TAVIpictureStruct*, int32_t, int32_t)>("probe_ConvertToPictureWithMask")(alpha, 3, 3);
    ASSERT_NE(converted, nullptr);
    EXPECT_FALSE(tavhost::PictureHasAlpha(converted));
    EXPECT_NE(tavhost::PictureMask(converted), nullptr);
    for (TAVIpictureStruct* p : {alpha, converted}) host().Release(p);
}

TEST_F(PictureLayerTest, DuplicatesOfNothingAreNothing) {
    StartOn(AppKind::Desktop);
    auto duplicate = Probe<TAVIpictureStruct* (*)(TAVIpictureStruct*, int32_t, int32_t)>("probe_DuplicatePicture");
    TAVIpictureStruct* picture = Filled(3, 3, 0xFF000000);
    // A null source, a zero width or a negative height each give null, and a bitmap of null is
    // null too.
    EXPECT_EQ(duplicate(nullptr, 3, 3), nullptr);
    EXPECT_EQ(duplicate(picture, 0, 3), nullptr);
    EXPECT_EQ(duplicate(picture, 3, -1), nullptr);
    EXPECT_EQ(Probe<TAVIpictureStruct* (*)(TAVIpictureStruct*)>("probe_BitmapPicture")(nullptr), nullptr);
    host().Release(picture);
}

}  // namespace
