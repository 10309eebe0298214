// qvrpicture through its registered methods, as programs call them, on every
// kind of host picture: cairo surfaces with and without alpha, GdkPixmaps on
// the suite's X server, GD images of console hosts. Expected pixels come from
// picture_reference.h, worked out independently of the plug-in.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "host_fixture.h"
#include "picture_reference.h"

// ---------------------------------------------------------------------------
// The loaders open GTK and cairo with dlopen at run time. The suite stands in
// for a system without them by refusing library names here, and watches the
// names asked for; anything else goes to the real dlopen.
namespace seam {
// Substrings of library names to refuse: the replacement dlopen returns null for any name that
// contains one of them. Tests set this after StartOn, and TearDown clears it.
std::vector<std::string> refused;  // parts of names to refuse
// Names in the order they were asked for, refused ones included, because recording comes before
// the refusal check; LoadersSearchTheirNamesInOrderOnce clears it between its two halves.
std::vector<std::string> asked;    // every name asked for while `watching`
// Only while this is set are names recorded; TearDown turns it off again.
bool watching = false;
}  // namespace seam

// Defining dlopen with C linkage in the test binary puts this function ahead of the C library's,
// so the plug-in's run-time loading passes through here first.
extern "C" void* dlopen(const char* name, int flags) {
    // RTLD_NEXT finds the next definition after this object, the real dlopen; looking it up by the
    // default scope would find this function again and recurse. The static resolves it on the
    // first call only.
    static const auto real = reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
    // A null name (dlopen of the main program) goes straight through, neither recorded nor
    // matched, since strstr must not get a null pointer.
    if (name) {
        if (seam::watching) seam::asked.emplace_back(name);
        // A plain substring test: "-x11-" refuses both the libgtk-x11 and libgdk-x11 names, and
        // "cairo" refuses bare names and full paths alike.
        for (const std::string& part : seam::refused)
            if (std::strstr(name, part.c_str())) return nullptr;
    }
    // Every name not refused, and every null name, reaches the real loader with its flags
    // unchanged.
    return real(name, flags);
}

namespace {

using picref::Format;
using picref::Image;
using tavhost::AppKind;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Where the pictures live and the format the plug-in binds them with.
struct BackEnd {
    // Readable case name, turned into a test-name part by Named.
    const char* what;
    // Host kind: Desktop for cairo and pixmap pictures, Console for GD images.
    AppKind app;
    // Whether the desktop host makes new pictures as GdkPixmaps; StartOn copies it into
    // HostConfig::pixmapPictures.
    bool pixmaps;
    // Passed to NewHostPicture by Make, and checked against HasAlpha on results.
    bool alpha;
    // The picref format used to turn host colours into the plug-in's channels and back when
    // working out expected pixels.
    Format format;
};

// Unpacked and Stored force alpha to 0xFF for this format, so only red, green and blue carry over
// from a pattern.
const BackEnd kCairoRGB{"cairo RGB24", AppKind::Desktop, false, false, picref::kCairoRGB};
const BackEnd kCairoARGB{"cairo ARGB32", AppKind::Desktop, false, true, picref::kCairoARGB};
// Pixmaps use the packed RGB format, which like cairo RGB24 takes the default branch of Unpacked
// and Stored and comes out opaque.
const BackEnd kPixmap{"GdkPixmap", AppKind::Desktop, true, false, picref::kPackedRGB};
const BackEnd kGD{"GD", AppKind::Console, false, false, picref::kGD};
// Both GD back ends share kGD: the reference converts GD's 7-bit alpha the same way whether or not
// the picture was made with alpha.
const BackEnd kGDAlpha{"GD with alpha", AppKind::Console, false, true, picref::kGD};
// The parameter lists of Permutations, InPlaceMirrors, Rotations and FailingSteps combine over
// these five.
const BackEnd kEveryBackEnd[] = {kCairoRGB, kCairoARGB, kPixmap, kGD, kGDAlpha};

// Wraps CaseName so back-end names can join other parts with underscores in parameterised test
// names.
std::string Named(const BackEnd& b) { return tavtest::CaseName(b.what); }

// The methods in the order the plug-in registers them.
enum MethodIndex {
    // The order must match the plug-in's registration order, because FindMethods stores functions
    // by position; kMethodCount sizes both kDeclarations and functions_.
    kRotate, kRotateImageAndMask, kRotate90, kRotate180, kRotate270, kRotateMemory, kMirror, kVMirror, kHMirror,
    kMirrorPicture, kVMirrorPicture, kHMirrorPicture, kClone, kClone2, kCloneMask, kCloneMask2, kBitmap,
    kMethodCount
};

// Expected declarations, indexed by MethodIndex. Registrations compares against them after
// adjusting for the host version and for module form, and failure messages quote them.
const char* const kDeclarations[kMethodCount] = {
    "RotateQVR(angle as double, background as color = &cFFFFFFFF) as picture",
    "RotateImageAndMaskQVR(angle as double, cut as boolean = False) as picture",
    "Rotate90QVR as picture",
    "Rotate180QVR as picture",
    "Rotate270QVR as picture",
    "RotateMemoryQVR(angle as double) as Int64",
    "MirrorQVR as picture",
    "VMirrorQVR as picture",
    "HMirrorQVR as picture",
    "MirrorPictureQVR as boolean",
    "VMirrorPictureQVR as boolean",
    "HMirrorPictureQVR as boolean",
    "CloneQVR as picture",
    "CloneQVR(width as integer, height as integer) as picture",
    "CloneQVR(NewMask as Picture) as picture",
    "CloneQVR(NewMask as Picture, width as integer, height as integer) as picture",
    "BitmapQVR as picture",
};

using PictureFn = TAVIpictureStruct* (*)(TAVIpictureStruct*);
using RotateFn = TAVIpictureStruct* (*)(TAVIpictureStruct*, double, uint32_t);
using RotateWithMaskFn = TAVIpictureStruct* (*)(TAVIpictureStruct*, double, bool);
using MemoryFn = int64_t (*)(TAVIpictureStruct*, double);
using InPlaceFn = bool (*)(TAVIpictureStruct*);
using SizedCloneFn = TAVIpictureStruct* (*)(TAVIpictureStruct*, int32_t, int32_t);
using MaskCloneFn = TAVIpictureStruct* (*)(TAVIpictureStruct*, TAVIpictureStruct*);
using SizedMaskCloneFn = TAVIpictureStruct* (*)(TAVIpictureStruct*, TAVIpictureStruct*, int32_t, int32_t);

// Opaque white, matching the &cFFFFFFFF default of RotateQVR's background; also the fill that
// cut-outs and grown clones are expected to show.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A picture the test owns; released when it goes.
class Held {
public:
    // Starts empty by default; Make's null result on failure is held too, and tests check it with
    // the bool conversion.
    explicit Held(TAVIpictureStruct* picture = nullptr) : picture_(picture) {}
    ~Held() { reset(); }
    // Declaring moves deletes the implicit copies, so two Held objects never release the same
    // picture through copying; the moved-from one is left null.
    Held(Held&& other) noexcept : picture_(std::exchange(other.picture_, nullptr)) {}
    // Releases whatever this one held before taking the other's picture.
    Held& operator=(Held&& other) noexcept {
        reset(std::exchange(other.picture_, nullptr));
        return *this;
    }
    // Releases through the host's Release, then takes the new pointer, which may be null.
    void reset(TAVIpictureStruct* picture = nullptr) {
        if (picture_) tavhost::Host::Instance().Release(picture_);
        picture_ = picture;
    }
    // Borrowed pointer; ownership stays with this Held.
    TAVIpictureStruct* get() const { return picture_; }
    explicit operator bool() const { return picture_ != nullptr; }

private:
    // Null or a picture this object must release.
    TAVIpictureStruct* picture_;
};

// Fixture that starts a host and the plug-in, finds the registered functions, and converts between
// host colours, the plug-in's channels and reference images.
class PictureTest : public tavtest::HostTest {
protected:
    // Resets the dlopen seam before the base teardown, so refusals or watching set by one test
    // don't reach the next test's loads.
    void TearDown() override {
        seam::refused.clear();
        seam::watching = false;
        tavtest::HostTest::TearDown();
    }

    // A fresh host of that kind with a fresh copy of the plug-in started on it.
    void StartOn(const BackEnd& b, double version = 2019.02,
                 const std::string& path = tavtest::PluginPath("qvrpicture")) {
        // Builds a HostConfig from the back end; console graphics are switched on for every back
        // end here, and only AConsoleHostWithoutGraphicsCopiesGDRowsItself turns them off through
        // the other overload.
        tavhost::HostConfig config;
        config.app = b.app;
        config.pixmapPictures = b.pixmaps;
        config.consoleGraphics = true;
        // 2019.02 by default; FailingSteps and OldHosts pass older versions to reach the older
        // lock behaviour.
        config.version = version;
        // Hands off to the HostConfig overload, which does the loading.
        StartOn(config, path);
    }
    // Takes the config by value so callers can pass a prepared one; it is moved into StartHost.
    void StartOn(tavhost::HostConfig config, const std::string& path = tavtest::PluginPath("qvrpicture")) {
        // Pixmap pictures need the X server, found through DISPLAY; a failed ASSERT here returns
        // from this helper only, and the fatal failure is still recorded for the test.
        if (config.pixmapPictures) {
            ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "pixmaps need the suite's X server";
        }
        // A fresh host for each call, so a second StartOn in one test (as in
        // LoadersSearchTheirNamesInOrderOnce) replaces the host's setup.
        StartHost(std::move(config));
        std::string error;
        // On failure the loader's message is shown by the assertion below.
        auto plugin = tavhost::Plugin::Load(path, &error);
        ASSERT_TRUE(plugin) << error;
        // Started before FindMethods, which reads the registry as it stands after the start.
        plugin->Start();
        // Kept in loaded_ so the plug-in stays loaded as long as the fixture; a second StartOn
        // adds another rather than replacing the first.
        loaded_.push_back(std::move(plugin));
        // Must follow Start, or functions_ would stay null.
        FindMethods();
    }

    // The registered functions, from the module the plug-in's class extension
    // became, or from the extension itself on hosts that take extensions.
    void FindMethods() {
        // Cleared to nulls first, so a method that was not registered stays null and Method
        // reports its declaration.
        functions_.assign(kMethodCount, nullptr);
        // Counts module methods found so far; it is also the index of the next slot to fill.
        size_t next = 0;
        for (const tavhost::CallableMethod& method : tavhost::Registry::Instance().methods())
            if (method.plugin.rfind("qvrpicture", 0) == 0 && next < kMethodCount) functions_[next++] = method.function;
        // Any module method found means the extension became a module, so class extension records
        // are not read.
        if (next) return;
        // Otherwise the functions come from class extension records, by position; a later record
        // overwrites slots an earlier one filled.
        for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
            // Only class extension records carry the picture methods here.
            if (r.kind != tavhost::RecordKind::ClassExtension) continue;
            // The record of a class extension is a TAVIclassDefinition.
            const auto* extension = static_cast<const TAVIclassDefinition*>(r.record);
            // MethodAt reads each entry according to the version the record announced, so the
            // entry layout can differ between host versions.
            for (uint32_t i = 0; i < extension->methodCount && i < kMethodCount; ++i)
                functions_[i] = tavhost::MethodAt(extension->methods, i, r.announcedVersion).function;
        }
    }

    // Fn must be the function pointer type matching the declaration at that index, such as
    // RotateFn for kRotate.
    template <class Fn>
    Fn Method(MethodIndex index) {
        // A non-fatal check: a missing function is reported with its declaration, and the null is
        // still returned.
        EXPECT_NE(functions_[index], nullptr) << kDeclarations[index];
        // Stored as the host's generic TAVIfunction and cast back to the real signature.
        return reinterpret_cast<Fn>(functions_[index]);
    }

    // For methods that take only the picture and give a picture: quarter turns, mirrors, Clone and
    // Bitmap.
    TAVIpictureStruct* Call(MethodIndex index, TAVIpictureStruct* picture) { return Method<PictureFn>(index)(picture); }
    // Defaults to the white background of the declaration.
    TAVIpictureStruct* Rotate(TAVIpictureStruct* picture, double angle, uint32_t background = kWhite) {
        return Method<RotateFn>(kRotate)(picture, angle, background);
    }

    // A picture of the back end's flavour holding `pixels` as host colours.
    static TAVIpictureStruct* Make(const BackEnd& b, const Image& pixels) {
        // Which kind of picture this gives (cairo surface, pixmap or GD image) follows the running
        // host's configuration; b supplies only the alpha flag.
        TAVIpictureStruct* picture = tavhost::NewHostPicture(pixels.w, pixels.h, b.alpha);
        EXPECT_NE(picture, nullptr);
        // The failure is already recorded; returning null makes the Held empty, and the test's
        // next ASSERT stops it.
        if (!picture) return nullptr;
        // Pixels passed as host ARGB words, unchanged.
        tavhost::Pixels in(pixels.w, pixels.h);
        in.argb = pixels.px;
        EXPECT_TRUE(tavhost::WritePicturePixels(picture, in));
        return picture;
    }

    // The host colours of a picture.
    static Image Read(TAVIpictureStruct* picture) {
        // Whatever kind the picture is, the host gives back its colours as ARGB words.
        tavhost::Pixels out;
        EXPECT_TRUE(tavhost::ReadPicturePixels(picture, out));
        Image image(out.width, out.height);
        // Replaces the zero fill with the host's words; width and height come from what the host
        // read.
        image.px = out.argb;
        return image;
    }

    // The channels the plug-in reads from a picture of this back end.
    static Image Channels(const BackEnd& b, TAVIpictureStruct* picture) {
        // Goes through the reference's Unpacked. For GD, host alpha 0x80 gives GDAlphaFromHost =
        // 127 − 64 = 63, spread to 63 << 1 | 1 = 0x7F; opaque host alpha 0xFF gives 0.
        Image image = Read(picture);
        // Converted one word at a time, in place.
        for (uint32_t& p : image.px) p = picref::Unpacked(b.format, p);
        return image;
    }

    // The host colours a picture shows once the plug-in wrote these channels.
    static Image AsStored(const BackEnd& b, Image channels) {
        // The reverse of Channels. For GD, channel alpha 0 gives channels >> 25 = 0 and o = 127,
        // then 127 << 1 | 127 >> 6 = 0xFF, opaque; RGB formats force 0xFF.
        for (uint32_t& p : channels.px) p = picref::Stored(b.format, p);
        return channels;
    }

    // Distinct pixels, every channel varied, alpha as the flavour allows.
    static Image Pattern(int w, int h, uint32_t seed = 1) {
        // Seeded, so equal seeds give equal patterns; tests pass different seeds to make masks
        // differ from their pictures.
        std::mt19937 random(seed);
        Image image(w, h);
        // Each word comes whole from the generator, so the alpha byte varies too; what the picture
        // keeps of it is read back through Channels rather than assumed.
        for (uint32_t& p : image.px) p = random();
        return image;
    }

    // Whether the host picture carries an alpha channel, as the host reports it.
    static bool HasAlpha(TAVIpictureStruct* picture) { return tavhost::PictureHasAlpha(picture); }

    // Gives the picture a mask the way a program does, through its setter.
    static void AttachMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask) {
        // Resolves the host's method loader, then finds the setter by its declaration text.
        auto load = reinterpret_cast<TAVILoadObjectMethod_fn>(tavhost::Host::Resolve(tavi::lookup::TAVILoadObjectMethod));
        auto setter = reinterpret_cast<void (*)(TAVIobjectStruct*, TAVIpictureStruct*)>(
            load(picture, "Mask(assigns newMask As Picture)"));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(setter, nullptr);
        // The setter receives the picture as the object, just as a program's assignment to Mask
        // would.
        setter(picture, mask);
    }

private:
    // The registered functions, indexed by MethodIndex; FindMethods refills it after each start.
    std::vector<TAVIfunction> functions_;
    // Owns each plug-in loaded during the test, so their code stays mapped while the host calls
    // into them.
    std::vector<std::unique_ptr<tavhost::Plugin>> loaded_;
};

// Checks every pixel, naming the first few that differ.
::testing::AssertionResult SamePixels(const Image& actual, const Image& expected) {
    // A size mismatch is reported on its own, before any pixel is indexed, since at() on images of
    // different sizes would read the wrong pixels.
    if (actual.w != expected.w || actual.h != expected.h)
        return ::testing::AssertionFailure() << actual.w << "x" << actual.h << " instead of " << expected.w << "x"
                                             << expected.h;
    // Because of the short-circuit &&, wrong is incremented only for differing pixels, so it
    // counts every mismatch while only the first five are spelled out.
    int wrong = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int y = 0; y < actual.h; ++y)
        for (int x = 0; x < actual.w; ++x)
            if (actual.at(x, y) != expected.at(x, y) && wrong++ < 5) {
                // 80 bytes hold the two coordinates and two 8-digit hex words; snprintf truncates
                // anything longer.
                char text[80];
                std::snprintf(text, sizeof text, " (%d,%d) is %08X, not %08X;", x, y, actual.at(x, y), expected.at(x, y));
                // Each new failure is rebuilt carrying the earlier message, so the descriptions
                // accumulate in scan order.
                result = ::testing::AssertionFailure() << result.message() << text;
            }
    // Gives the total count first, then the listed pixels.
    if (wrong) return ::testing::AssertionFailure() << wrong << " pixels differ:" << result.message();
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// Registration.

struct RegistrationCase {
    // Readable case name.
    const char* what;
    // Empty for a host that does not report its version.
    std::optional<double> version;
    bool module;             // the extension became a module
    const char* rotate;      // the first declaration as registered
    uint32_t flags;          // of every method as the host received it
};

class Registrations : public PictureTest, public ::testing::WithParamInterface<RegistrationCase> {};

// Uses StartHost and Load directly rather than StartOn, so the registry is read as registered,
// without FindMethods.
TEST_P(Registrations, SeventeenPictureMethodsInTableOrder) {
    const RegistrationCase& c = GetParam();
    tavhost::HostConfig config;
    config.version = c.version;
    StartHost(config);
    Load("qvrpicture");
    // Loading must produce no registration errors before the records are examined.
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    std::vector<std::string> declarations;
    std::vector<uint32_t> flags;
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        // Every record must be of the kind the case expects; the assertion stops at the first one
        // that is not.
        ASSERT_EQ(r.kind, c.module ? tavhost::RecordKind::Module : tavhost::RecordKind::ClassExtension);
        if (c.module) {
            const auto* module = static_cast<const TAVImoduleDefinition*>(r.record);
            EXPECT_STREQ(module->name, "PicturePictureRotateExtensionQVR");
            for (uint32_t i = 0; i < module->methodCount; ++i) {
                declarations.push_back(module->methods[i].declaration);
                flags.push_back(module->methods[i].flags);
            }
        } else {
            const auto* extension = static_cast<const TAVIclassDefinition*>(r.record);
            EXPECT_STREQ(extension->name, "Picture");
            for (uint32_t i = 0; i < extension->methodCount; ++i) {
                // Extension entries are read through MethodAt with the version the record
                // announced, since their layout can depend on it.
                const TAVImethodDefinition& method = tavhost::MethodAt(extension->methods, i, r.announcedVersion);
                declarations.push_back(method.declaration);
                flags.push_back(method.flags);
            }
        }
    }
    // Built from the table, with the first entry replaced by the case's Rotate declaration: older
    // hosts get the 3-byte &cFFFFFF default.
    std::vector<std::string> expected(std::begin(kDeclarations), std::end(kDeclarations));
    expected[kRotate] = c.rotate;
    // As a module, each declaration gains an explicit receiver. "RotateQVR(angle…" becomes
    // "RotateQVR(extends ref as Picture, angle…", and "Rotate90QVR as picture", with no
    // parenthesis before its first space, becomes "Rotate90QVR(extends ref as Picture) as
    // picture".
    if (c.module)
        for (std::string& d : expected) {
            size_t open = d.find('('), space = d.find(' ');
            // For a declaration without parameters, find('(') is npos, which never compares below
            // a found space, so the else branch applies.
            if (open != std::string::npos && open < space)
                d.insert(open + 1, "extends ref as Picture, ");
            else
                d.insert(space, "(extends ref as Picture)");
        }
    // Compared in order, which also checks the count of seventeen.
    EXPECT_THAT(declarations, ElementsAreArray(expected));
    // Every method must carry the same flag value.
    EXPECT_THAT(flags, ::testing::Each(c.flags));
}

// Flags and Rotate's background vary with the version: 0x14 on module hosts, 4 on extension hosts
// from 2011.03 on, and 0 at 2010.0 or with no version.
INSTANTIATE_TEST_SUITE_P(
    HostVersions, Registrations,
    ::testing::Values(
        RegistrationCase{"a module on hosts from 2013", 2019.02, true, kDeclarations[kRotate], 0x14},
        RegistrationCase{"an extension on 2012 hosts", 2012.5, false, kDeclarations[kRotate], 4},
        RegistrationCase{"2011.04 has colours with alpha", 2011.04, false, kDeclarations[kRotate], 4},
        RegistrationCase{"before 2011.04 the background has three bytes", 2011.03, false,
                         "RotateQVR(angle as double, background as color = &cFFFFFF) as picture", 4},
        RegistrationCase{"before 2010.029 no console flags", 2010.0, false,
                         "RotateQVR(angle as double, background as color = &cFFFFFF) as picture", 0},
        RegistrationCase{"a host that does not tell its version", std::nullopt, false,
                         "RotateQVR(angle as double, background as color = &cFFFFFF) as picture", 0}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// Quarter turns and mirrors into new pictures are permutations.

struct Permutation {
    // Readable case name.
    const char* what;
    // The method under test.
    MethodIndex method;
    // Reference that gives the expected channels, written through Kept for the writer's format.
    Image (*expected)(const Image&, Format);
};

// Mirror is expected as FlipColumns followed by FlipRows, each applying Kept for the format.
const Permutation kPermutations[] = {
    {"Rotate90", kRotate90, picref::Turn90},
    {"Rotate180", kRotate180, picref::Turn180},
    {"Rotate270", kRotate270, picref::Turn270},
    {"VMirror", kVMirror, picref::FlipRows},
    {"HMirror", kHMirror, picref::FlipColumns},
    {"Mirror", kMirror, [](const Image& s, Format f) { return picref::FlipRows(picref::FlipColumns(s, f), f); }},
};

// Picture width and height in pixels.
struct Size {
    int w, h;
};

class Permutations
    : public PictureTest,
      public ::testing::WithParamInterface<std::tuple<BackEnd, Permutation, Size>> {};

// A random source per size on each back end; the result is compared in host colours after going
// through the reference.
TEST_P(Permutations, MoveEveryPixelAndKeepTheFlavour) {
    const auto& [b, op, size] = GetParam();
    StartOn(b);
    Held source(Make(b, Pattern(size.w, size.h)));
    // Taken from the picture, not the pattern, because the host may not keep every alpha bit (RGB
    // formats drop alpha, GD keeps seven bits).
    const Image channels = Channels(b, source.get());
    Held result(Call(op.method, source.get()));
    ASSERT_TRUE(result);
    // Expected result: the permutation applied to the channels, then turned back into the host
    // colours the plug-in's writes leave.
    EXPECT_TRUE(SamePixels(Read(result.get()), AsStored(b, op.expected(channels, b.format))));
    EXPECT_EQ(HasAlpha(result.get()), b.alpha);
    // New pictures from these methods carry no mask.
    EXPECT_EQ(tavhost::PictureMask(result.get()), nullptr);
    // The source is read again and must match the channels taken before the call.
    EXPECT_TRUE(SamePixels(Channels(b, source.get()), channels)) << "the source is left as it was";
}

// Sizes with odd and even sides, single rows and columns, and 130x67 for a size larger than the
// small cases.
INSTANTIATE_TEST_SUITE_P(
    BackEnds, Permutations,
    ::testing::Combine(::testing::ValuesIn(kEveryBackEnd), ::testing::ValuesIn(kPermutations),
                       // odd and even sides, a single row and a single column
                       ::testing::Values(Size{5, 3}, Size{4, 6}, Size{7, 1}, Size{1, 4}, Size{130, 67})),
    [](const auto& info) {
        // Names end with the size, e.g. "_5x3".
        const Size& s = std::get<2>(info.param);
        return Named(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what + "_" + std::to_string(s.w) + "x" +
               std::to_string(s.h);
    });

// With the reference's Turn90, source (0,0) of a 3-wide picture goes to dx = y = 0, dy = w − 1 − x
// = 2: the top-left pixel ends at the bottom left of a 2x3 result.
TEST_F(PictureTest, Rotate90PutsTheTopLeftPixelBottomLeft) {
    StartOn(kCairoRGB);
    // Opaque black everywhere except one red pixel, so any misplacement shows.
    Image pattern(3, 2, 0xFF000000);
    pattern.at(0, 0) = 0xFFFF0000;
    Held source(Make(kCairoRGB, pattern));
    Held turned(Call(kRotate90, source.get()));
    ASSERT_TRUE(turned);
    Image out = Read(turned.get());
    // A quarter turn swaps the sides: 3x2 becomes 2x3.
    ASSERT_EQ(out.w, 2);
    ASSERT_EQ(out.h, 3);
    EXPECT_EQ(out.at(0, 2), 0xFFFF0000u);
}

// A reader and a writer of different formats: a pixmap read through its
// packed copy and written as cairo RGB24, and the other way round.
struct Mixed {
    // Readable case name.
    const char* what;
    // Whether the source is a pixmap; the results are then of the other kind.
    bool sourcePixmap;
};

class MixedFormats : public PictureTest, public ::testing::WithParamInterface<Mixed> {};

// The source is made in one mode, then the host is switched, so every result the plug-in makes is
// of the other kind and its writer's format differs from the reader's.
TEST_P(MixedFormats, StillMoveAndBlendEveryPixel) {
    const Mixed& c = GetParam();
    StartOn(kPixmap);
    // Chooses the kind of picture the host makes next; Make below uses it.
    host().MakePixmapPictures(c.sourcePixmap);
    const BackEnd& from = c.sourcePixmap ? kPixmap : kCairoRGB;
    const BackEnd& to = c.sourcePixmap ? kCairoRGB : kPixmap;
    Held source(Make(from, Pattern(7, 5)));
    // Switched back before any method runs, so results are made as the other kind.
    host().MakePixmapPictures(!c.sourcePixmap);
    // Confirms by the host's description type that the source really is the intended kind before
    // its pixels are used.
    ASSERT_EQ(tavhost::PictureDescriptionType(source.get()), c.sourcePixmap ? 6u : 12u);
    // Read with the source's format; the expected results use the writer's format throughout.
    const Image channels = Channels(from, source.get());
    for (const Permutation& op : kPermutations) {
        Held result(Call(op.method, source.get()));
        ASSERT_TRUE(result) << op.what;
        // Each permutation is checked against its reference with the writer's format applied to
        // every pixel.
        EXPECT_TRUE(SamePixels(Read(result.get()), AsStored(to, op.expected(channels, to.format)))) << op.what;
    }
    // An arbitrary angle with a grey background also runs the three shears across the two formats.
    Held rotated(Rotate(source.get(), 30, 0xFF808080));
    ASSERT_TRUE(rotated);
    // The reference applies Kept for the writer's format after each of the three passes.
    EXPECT_TRUE(SamePixels(Read(rotated.get()), AsStored(to, picref::Rotate(channels, 30, 0xFF808080, to.format))));
}

// Two cases: a pixmap source with cairo results, and the reverse.
INSTANTIATE_TEST_SUITE_P(Formats, MixedFormats,
                         ::testing::Values(Mixed{"pixmap read, cairo written", true},
                                           Mixed{"cairo read, pixmap written", false}),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// Mirrors in place.

struct InPlace {
    // Readable case name.
    const char* what;
    // An in-place mirror method, returning a boolean.
    MethodIndex method;
    // Rows are flipped top to bottom, columns left to right; MirrorPicture does both.
    bool rows, columns;  // what it flips
};

// The three in-place mirrors, described by the axes they flip.
const InPlace kInPlace[] = {
    {"VMirrorPicture", kVMirrorPicture, true, false},
    {"HMirrorPicture", kHMirrorPicture, false, true},
    {"MirrorPicture", kMirrorPicture, true, true},
};

class InPlaceMirrors : public PictureTest,
                       public ::testing::WithParamInterface<std::tuple<BackEnd, InPlace, Size>> {};

// Compared in host colours directly, since an in-place flip only moves the stored words.
TEST_P(InPlaceMirrors, FlipThePictureItself) {
    const auto& [b, op, size] = GetParam();
    StartOn(b);
    Held picture(Make(b, Pattern(size.w, size.h)));
    const Image before = Read(picture.get());
    // Returns whether the picture itself was changed.
    const bool done = Method<InPlaceFn>(op.method)(picture.get());
    // For a pixmap, only false with the pixels unchanged is accepted.
    if (b.format == picref::kPackedRGB) {
        // A pixmap is reached only through a copy: nothing to flip in place.
        EXPECT_FALSE(done);
        EXPECT_TRUE(SamePixels(Read(picture.get()), before));
        return;
    }
    // Every other back end must flip.
    ASSERT_TRUE(done);
    Image expected = before;
    // Pixel (x, y) of the original goes to (w − 1 − x, y) when columns flip and to (x, h − 1 − y)
    // when rows flip.
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
            expected.at(op.columns ? size.w - 1 - x : x, op.rows ? size.h - 1 - y : y) = before.at(x, y);
    EXPECT_TRUE(SamePixels(Read(picture.get()), expected));
}

// One row, three rows with a middle row, an even square, and 33x17, so that middle rows and
// columns that must stay put are covered.
INSTANTIATE_TEST_SUITE_P(
    BackEnds, InPlaceMirrors,
    ::testing::Combine(::testing::ValuesIn(kEveryBackEnd), ::testing::ValuesIn(kInPlace),
                       // one row, three rows (a middle row), an even height; odd widths keep a middle column
                       ::testing::Values(Size{5, 1}, Size{5, 3}, Size{4, 4}, Size{33, 17})),
    [](const auto& info) {
        // Names end with the size, as for Permutations.
        const Size& s = std::get<2>(info.param);
        return Named(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what + "_" + std::to_string(s.w) + "x" +
               std::to_string(s.h);
    });

// Mirror into a new picture is taken first, while the picture is still unflipped; MirrorPicture in
// place must then give the same pixels, the middle row and column of 5x3 included.
TEST_F(PictureTest, MirrorPictureOfThreeRowsEqualsMirror) {
    StartOn(kCairoARGB);
    Held picture(Make(kCairoARGB, Pattern(5, 3)));
    Held mirrored(Call(kMirror, picture.get()));
    ASSERT_TRUE(Method<InPlaceFn>(kMirrorPicture)(picture.get()));
    EXPECT_TRUE(SamePixels(Read(picture.get()), Read(mirrored.get())));
}

// An in-place write must clear the host's cached drawing of the picture, or drawing would still
// show the old pixels; the host's counter of clears must rise.
TEST_F(PictureTest, InPlaceChangesReachDrawingThroughTheHostsCache) {
    StartOn(kCairoRGB);
    Held picture(Make(kCairoRGB, Pattern(4, 2)));
    // Counter value before the call, so only clears caused by the mirror are counted.
    const uint64_t clears = tavhost::PictureCounters().cacheClears;
    ASSERT_TRUE(Method<InPlaceFn>(kHMirrorPicture)(picture.get()));
    EXPECT_GT(tavhost::PictureCounters().cacheClears, clears);
}

// ---------------------------------------------------------------------------
// Rotation by any angle, pixel for pixel.

// The plug-in takes AVX2 kernels where the processor has them; a build of it
// with SSE2 kernels only must give the same pixels.
struct Kernels {
    // Readable case name.
    const char* what;
    // Plug-in path, or null for the default build.
    const char* path;
};
// Null path: PathOf takes the regular plug-in build.
const Kernels kDeliverable{"deliverable", nullptr};
// A second build of the plug-in with only SSE2 kernels, at a path the build supplies.
const Kernels kSse2Only{"SSE2 only", TAV_SSE2_PICTURE_PATH};
// Chooses which build StartOn loads.
std::string PathOf(const Kernels& k) { return k.path ? k.path : tavtest::PluginPath("qvrpicture"); }

class Rotations : public PictureTest,
                  public ::testing::WithParamInterface<std::tuple<BackEnd, double, Kernels>> {};

// Host version 2019.02 with either kernel build; the result must match the step-by-step reference
// pixel for pixel, not just approximately.
TEST_P(Rotations, MatchTheThreeShearsStepByStep) {
    const auto& [b, angle, kernels] = GetParam();
    StartOn(b, 2019.02, PathOf(kernels));
    // 13x7 with seed 5: odd sides, and a pattern of its own.
    Held source(Make(b, Pattern(13, 7, 5)));
    const Image channels = Channels(b, source.get());
    // A half-transparent background, so the alpha byte of the blend is exercised where the format
    // keeps it; other formats get opaque alpha through Kept after each pass.
    const uint32_t background = 0x80336699;
    Held rotated(Rotate(source.get(), angle, background));
    ASSERT_TRUE(rotated);
    EXPECT_TRUE(SamePixels(Read(rotated.get()), AsStored(b, picref::Rotate(channels, angle, background, b.format))));
    // Rotation keeps the source's alpha flavour.
    EXPECT_EQ(HasAlpha(rotated.get()), b.alpha);
}

// The angles cover each quarter-turn band, the 45 boundary (45 sheared as is, 45.0001 pre-turned)
// and normalisation: −30 becomes 330, and 1000.5 − 720 = 280.5, pre-turned by 270 then sheared by
// 10.5.
INSTANTIATE_TEST_SUITE_P(
    BackEnds, Rotations,
    ::testing::Combine(::testing::ValuesIn(kEveryBackEnd),
                       ::testing::Values(30.0, 45.0, 45.0001, 10.0, 100.0, 200.0, 300.0, 350.0, -30.0, 1000.5),
                       ::testing::Values(kDeliverable, kSse2Only)),
    [](const auto& info) {
        // to_string gives six decimals, so 45.0001 and 45 get distinct names.
        std::string angle = std::to_string(std::get<1>(info.param));
        return Named(std::get<0>(info.param)) + "_" + tavtest::CaseName(angle) + "_" +
               tavtest::CaseName(std::get<2>(info.param).what);
    });

class LargePictures : public PictureTest, public ::testing::WithParamInterface<Kernels> {};

// 301x157 with seed 9. The angles 30, −17.25 (that is, 342.75) and 44.5 all lie within 45 degrees
// of upright, so there is no pre-turn and the three shears run on the wide source.
TEST_P(LargePictures, RotateExactlyThroughEveryKernel) {
    // Wide enough for whole blocks of columns and long rows.
    StartOn(kCairoARGB, 2019.02, PathOf(GetParam()));
    Held source(Make(kCairoARGB, Pattern(301, 157, 9)));
    const Image channels = Channels(kCairoARGB, source.get());
    for (double angle : {30.0, -17.25, 44.5}) {
        SCOPED_TRACE(angle);
        // A background with four distinct bytes, so a channel mixed up in the blend shows.
        Held rotated(Rotate(source.get(), angle, 0x12345678));
        ASSERT_TRUE(rotated);
        EXPECT_TRUE(SamePixels(Read(rotated.get()),
                               AsStored(kCairoARGB, picref::Rotate(channels, angle, 0x12345678, kCairoARGB.format))));
    }
}

// Runs once per kernel build.
INSTANTIATE_TEST_SUITE_P(Kernels, LargePictures, ::testing::Values(kDeliverable, kSse2Only),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

struct Geometry {
    // Readable case name.
    const char* what;
    // Source width and height.
    int w, h;
    // Rotation angle in degrees.
    double angle;
    // Expected width and height of the result.
    int outW, outH;
};

class Geometries : public PictureTest, public ::testing::WithParamInterface<Geometry> {};

// Checks only the result's size, so a uniform fill is enough.
TEST_P(Geometries, GiveTheSizesOfThePasses) {
    const Geometry& g = GetParam();
    StartOn(kCairoRGB);
    Held source(Make(kCairoRGB, Image(g.w, g.h, 0xFF204080)));
    Held rotated(Rotate(source.get(), g.angle));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(tavhost::PictureWidth(rotated.get()), g.outW);
    EXPECT_EQ(tavhost::PictureHeight(rotated.get()), g.outH);
}

// For 100x50 by 30, t = tan 15 ≈ 0.268: the first pass is 100 + int(13.4) = 113 wide, the height
// is int(50·0.866 + 100·0.5) + 1 = 94, and the width int(86.6 + 25) + 1 = 112. By 350 the same
// figures give 108x67.
INSTANTIATE_TEST_SUITE_P(
    Figures, Geometries,
    ::testing::Values(Geometry{"100x50 by 30", 100, 50, 30, 112, 94}, Geometry{"1x1 by 10", 1, 1, 10, 2, 2},
                      // 45 is sheared as it is; 45.0001 is turned first and sheared by -44.9999
                      Geometry{"100x50 by 45", 100, 50, 45, 107, 107}, Geometry{"100x50 by 45.0001", 100, 50, 45.0001, 107, 107},
                      Geometry{"100x50 by 350", 100, 50, 350, 108, 67}, Geometry{"100x50 by 90", 100, 50, 90, 50, 100},
                      Geometry{"100x50 by -90", 100, 50, -90, 50, 100}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

TEST_F(PictureTest, AShearedPixelBlendsWithItsNeighboursByTheFraction) {
    // One pixel by 10 degrees: every pass moves it by a fraction, so the four
    // pixels of the result are the blend worked out by hand in doubles.
    StartOn(kCairoARGB);
    Held source(Make(kCairoARGB, Image(1, 1, 0xFF000000)));
    Held rotated(Rotate(source.get(), 10, 0xFFFFFFFF));
    ASSERT_TRUE(rotated);
    // The angle, its sine and tan of half of it, computed as Shear3 computes them.
    const double r = 10 * 3.141592653589793 / 180, s = std::sin(r), t = std::tan(r / 2);
    // Pass 1: the row moves by 0.5 t into a 1-pixel row: 255 - trunc(f * 0 - f * 255), f = 0.5 t.
    const double f1 = 0.5 * t;
    const int black1 = 0 - int(f1 * 0 - f1 * 255);
    // Pass 2: the column moves by 0 * s = 0 into 2 rows: the pixel, then the trailing blend with white.
    const int top2 = black1, bottom2 = 255 - int(0.0 * 255 - 0.0 * black1);
    // Pass 3: row y moves by e = -t * (0 * s) + y t.
    auto row3 = [&](int y, int value, int& left, int& right) {
        // For row y, e = y·t. Row 0 gives e = 0, so k = 0 and f = 0; row 1 gives e = tan 5 ≈
        // 0.0875, so k = 0 and f ≈ 0.0875.
        const double e = -t * (0 * s) + y * t, f = e - std::floor(e);
        const int k = int(std::floor(e));
        // The blend takes a share f of the background (white, 255) and of the pixel's value, and
        // carries it as ShearLine does.
        const double carried = f * 255, share = f * value;
        const int first = value - int(share - carried), trailing = 255 - int(f * 255 - share);
        // With k = 0 the pixel stays at column 0 and its trailing blend lands in column 1;
        // otherwise it is taken as a shift of one, leaving column 0 white.
        left = k == 0 ? first : 255;
        right = k == 0 ? trailing : first;
    };
    // a and b are row 0, c and d row 1, left to right.
    int a, b, c, d;
    row3(0, top2, a, b);
    row3(1, bottom2, c, d);
    // Replicates v into red, green and blue with opaque alpha; grey(255) is 0xFFFFFFFF.
    auto grey = [](int v) { return 0xFF000000u | uint32_t(v) * 0x010101u; };
    Image expected(2, 2);
    // Row-major order: (0,0), (1,0), (0,1), (1,1).
    expected.px = {grey(a), grey(b), grey(c), grey(d)};
    EXPECT_TRUE(SamePixels(Read(rotated.get()), expected));
}

struct SameAs {
    // Readable case name.
    const char* what;
    // Rotation angle in degrees.
    double angle;
    // The method whose result the rotation must equal.
    MethodIndex quarterTurn;  // kClone for a plain copy
};

class ExactAngles : public PictureTest, public ::testing::WithParamInterface<SameAs> {};

// At exact angles RotateQVR must give a new picture whose pixels equal the named method's result.
TEST_P(ExactAngles, AreQuarterTurnsOrCopies) {
    const SameAs& c = GetParam();
    StartOn(kCairoRGB);
    Held source(Make(kCairoRGB, Pattern(6, 4)));
    Held rotated(Rotate(source.get(), c.angle));
    Held expected(Call(c.quarterTurn, source.get()));
    ASSERT_TRUE(rotated);
    // Even the plain copy at 0 must be a different picture from the source.
    EXPECT_NE(rotated.get(), source.get());
    EXPECT_TRUE(SamePixels(Read(rotated.get()), Read(expected.get())));
}

// Normalisation: 360, 720 and −360 are copies, 450 is 90, and −90 is 270.
INSTANTIATE_TEST_SUITE_P(
    Angles, ExactAngles,
    ::testing::Values(SameAs{"0 copies", 0, kClone}, SameAs{"360 copies", 360, kClone}, SameAs{"720 copies", 720, kClone},
                      SameAs{"-360 copies", -360, kClone}, SameAs{"90", 90, kRotate90}, SameAs{"450 is 90", 450, kRotate90},
                      SameAs{"180", 180, kRotate180}, SameAs{"-90 is 270", -90, kRotate270}, SameAs{"270", 270, kRotate270}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// −10 + 360 = 350, so both angles must take the same path and give identical pixels.
TEST_F(PictureTest, AnAngleOf350TurnsClockwiseAsMinus10) {
    StartOn(kCairoRGB);
    Held source(Make(kCairoRGB, Pattern(9, 5)));
    // Both results come from the same source.
    Held a(Rotate(source.get(), 350)), b(Rotate(source.get(), -10));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SamePixels(Read(a.get()), Read(b.get())));
}

// NaN and both infinities give nil from RotateQVR and 0 from RotateMemoryQVR. The reference's
// subtraction loops would not end for infinity, so only nil is checked here.
TEST_F(PictureTest, AnglesThatAreNotNumbersGiveNil) {
    StartOn(kCairoRGB);
    Held source(Make(kCairoRGB, Pattern(4, 4)));
    for (double angle : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        // Streaming the angle names the failing value.
        EXPECT_EQ(Rotate(source.get(), angle), nullptr) << angle;
        EXPECT_EQ(Method<MemoryFn>(kRotateMemory)(source.get(), angle), 0) << angle;
    }
    // A huge finite angle is brought into range at once, not 360 at a time.
    Held huge(Rotate(source.get(), 1e300));
    EXPECT_TRUE(huge);
}

// ---------------------------------------------------------------------------
// Masks.

TEST_F(PictureTest, RotationKeepsTheMaskOnlyWhenItCopies) {
    // A copy at angle 0 carries the mask over; a true rotation at 10 gives no mask; the source
    // keeps its own.
    StartOn(kCairoRGB);
    Held picture(Make(kCairoRGB, Pattern(6, 4)));
    Held mask(Make(kCairoRGB, Pattern(6, 4, 2)));
    AttachMask(picture.get(), mask.get());
    Held copy(Rotate(picture.get(), 0));
    ASSERT_TRUE(copy);
    ASSERT_NE(tavhost::PictureMask(copy.get()), nullptr);
    // The copy's mask has the same pixels as the attached mask.
    EXPECT_TRUE(SamePixels(Read(tavhost::PictureMask(copy.get())), Read(mask.get())));
    Held turned(Rotate(picture.get(), 10));
    ASSERT_TRUE(turned);
    EXPECT_EQ(tavhost::PictureMask(turned.get()), nullptr);
    EXPECT_NE(tavhost::PictureMask(picture.get()), nullptr) << "the source keeps its mask";
}

class MaskRotations : public PictureTest, public ::testing::WithParamInterface<std::tuple<double, bool>> {};

// RotateImageAndMaskQVR turns the mask along with the picture. Both are expected as the reference
// rotation over white in cairo RGB24, since picture and mask are opaque RGB pictures.
TEST_P(MaskRotations, TurnTheMaskWithThePicture) {
    const auto& [angle, cut] = GetParam();
    StartOn(kCairoRGB);
    // 8x5, so a quarter turn swaps unequal sides.
    const int w = 8, h = 5;
    Held picture(Make(kCairoRGB, Pattern(w, h)));
    Held mask(Make(kCairoRGB, Pattern(w, h, 3)));
    AttachMask(picture.get(), mask.get());
    // Picture and mask channels are taken before the call, from what the host kept.
    const Image pixels = Channels(kCairoRGB, picture.get()), maskPixels = Channels(kCairoRGB, mask.get());
    Held rotated(Method<RotateWithMaskFn>(kRotateImageAndMask)(picture.get(), angle, cut));
    ASSERT_TRUE(rotated);
    Image image = AsStored(kCairoRGB, picref::Rotate(pixels, angle, kWhite, kCairoRGB.format));
    Image masked = AsStored(kCairoRGB, picref::Rotate(maskPixels, angle, kWhite, kCairoRGB.format));
    if (cut) {
        // The source's size around the centre; what lies outside the rotated
        // picture stays as a new picture and a new mask are: white.
        const int ox = (image.w - w) / 2, oy = (image.h - h) / 2;
        // Pixels of the window falling outside the rotated image stay white; with ox = −1, column
        // 0 of the cut reads nothing.
        auto cutOut = [&](const Image& from) {
            Image out(w, h, kWhite);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (x + ox >= 0 && x + ox < from.w && y + oy >= 0 && y + oy < from.h)
                        out.at(x, y) = from.at(x + ox, y + oy);
            return out;
        };
        // The same window is applied to picture and mask, so they stay aligned.
        image = cutOut(image);
        masked = cutOut(masked);
    }
    // Drawing an opaque picture into another copies it.
    EXPECT_TRUE(SamePixels(Read(rotated.get()), image));
    // The result must have a mask, whether cut or whole.
    ASSERT_NE(tavhost::PictureMask(rotated.get()), nullptr);
    EXPECT_TRUE(SamePixels(Read(tavhost::PictureMask(rotated.get())), masked));
}

// Each angle is tried whole and cut; 90 on the oblong gives the negative offset.
INSTANTIATE_TEST_SUITE_P(
    AnglesAndCuts, MaskRotations,
    // 90 on an oblong centres the cut with a negative offset
    ::testing::Combine(::testing::Values(10.0, 90.0, 200.0), ::testing::Bool()), [](const auto& info) {
        // Names like "10_000000_cut"; CaseName cleans up the decimal point.
        return tavtest::CaseName(std::to_string(std::get<0>(info.param))) +
               (std::get<1>(info.param) ? "_cut" : "_whole");
    });

// The alpha channel becomes a mask: the result loses alpha and gains a mask. With cut set, the
// result keeps the source's 6x4.
TEST_F(PictureTest, RotatingAnAlphaPictureWithItsMaskGivesAMask) {
    StartOn(kCairoARGB);
    Image pattern = Pattern(6, 4);
    Held picture(Make(kCairoARGB, pattern));
    Held rotated(Method<RotateWithMaskFn>(kRotateImageAndMask)(picture.get(), 30, false));
    ASSERT_TRUE(rotated);
    EXPECT_FALSE(HasAlpha(rotated.get()));
    EXPECT_NE(tavhost::PictureMask(rotated.get()), nullptr);
    Held cut(Method<RotateWithMaskFn>(kRotateImageAndMask)(picture.get(), 30, true));
    ASSERT_TRUE(cut);
    EXPECT_EQ(tavhost::PictureWidth(cut.get()), 6);
    EXPECT_EQ(tavhost::PictureHeight(cut.get()), 4);
}

// ---------------------------------------------------------------------------
// The memory a rotation needs.

struct MemoryCase {
    // Readable case name.
    const char* what;
    // Source size; a width of 0 stands for a nil picture.
    int w, h;
    // Rotation angle in degrees.
    double angle;
    // Expected byte estimate, written as the sum of its terms.
    int64_t bytes;
};

class MemoryEstimates : public PictureTest, public ::testing::WithParamInterface<MemoryCase> {};

// With w 0 the Held stays null, and the estimate is asked of a nil picture.
TEST_P(MemoryEstimates, FollowThePasses) {
    const MemoryCase& c = GetParam();
    StartOn(kCairoRGB);
    Held picture(c.w ? tavhost::NewHostPicture(c.w, c.h) : nullptr);
    EXPECT_EQ(Method<MemoryFn>(kRotateMemory)(picture.get(), c.angle), c.bytes);
}

// The first case sums to 22600 + 45200 + 85248 = 153048. At 0, 90 and 720 the estimate is one
// 100x50 picture of 4-byte pixels, 20000; a nil picture gives 0 at 0 degrees and 4 at 30.
INSTANTIATE_TEST_SUITE_P(
    Figures, MemoryEstimates,
    ::testing::Values(
        // W1 = 113, H2 = 100, A = 144, B = 148, no pre-turn
        MemoryCase{"100x50 by 30", 100, 50, 30, 50 * 4 * 113 + 113 * 4 * 100 + 144 * 148 * 4},
        // pre-turn share, srcH = 100, srcW = 50, 10 left: W1 = 58, H2 = 109, A = 118, B = 77
        MemoryCase{"100x50 by 100", 100, 50, 100, 100 * 4 * 58 + 20000 + 58 * 4 * 109 + 118 * 77 * 4},
        MemoryCase{"100x50 by 90", 100, 50, 90, 20000}, MemoryCase{"100x50 by 0", 100, 50, 0, 20000},
        MemoryCase{"100x50 by 720", 100, 50, 720, 20000},
        // nothing to turn: only the last term of the formula remains
        MemoryCase{"nil by 0", 0, 0, 0, 0}, MemoryCase{"nil by 30", 0, 0, 30, 4}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// Copies and bitmaps.

TEST_F(PictureTest, CloneKeepsTheMaskAndCropsOrExtends) {
    // Clone copies pixels and mask and leaves the source's mask in place. A sized clone crops to
    // the top-left corner, or extends with white.
    StartOn(kCairoRGB);
    Held picture(Make(kCairoRGB, Pattern(20, 20)));
    Held mask(Make(kCairoRGB, Pattern(20, 20, 4)));
    AttachMask(picture.get(), mask.get());
    Held copy(Call(kClone, picture.get()));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SamePixels(Read(copy.get()), Read(picture.get())));
    ASSERT_NE(tavhost::PictureMask(copy.get()), nullptr);
    EXPECT_TRUE(SamePixels(Read(tavhost::PictureMask(copy.get())), Read(mask.get())));
    EXPECT_EQ(tavhost::PictureMask(picture.get()), mask.get()) << "the source keeps its mask";

    // 10x10 of a 20x20: the top-left quarter.
    Held quarter(Method<SizedCloneFn>(kClone2)(picture.get(), 10, 10));
    ASSERT_TRUE(quarter);
    Image expected(10, 10);
    const Image whole = Read(picture.get());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) expected.at(x, y) = whole.at(x, y);
    EXPECT_TRUE(SamePixels(Read(quarter.get()), expected));

    // A smaller source grown to 10x10.
    Held small(Make(kCairoRGB, Pattern(5, 5)));
    Held larger(Method<SizedCloneFn>(kClone2)(small.get(), 10, 10));
    ASSERT_TRUE(larger);
    // Starts all white; the 5x5 original goes into the top-left corner.
    Image grown(10, 10, kWhite);
    const Image five = Read(small.get());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) grown.at(x, y) = five.at(x, y);
    EXPECT_TRUE(SamePixels(Read(larger.get()), grown));
}

// CloneQVR with a new mask gives a copy carrying that mask, without attaching it to the source. A
// nil mask gives a plain copy, and sized variants size picture and mask alike.
TEST_F(PictureTest, CloneWithANewMask) {
    StartOn(kCairoRGB);
    Held picture(Make(kCairoRGB, Pattern(6, 6)));
    Held mask(Make(kCairoRGB, Pattern(6, 6, 8)));
    Held masked(Method<MaskCloneFn>(kCloneMask)(picture.get(), mask.get()));
    ASSERT_TRUE(masked);
    ASSERT_NE(tavhost::PictureMask(masked.get()), nullptr);
    EXPECT_TRUE(SamePixels(Read(tavhost::PictureMask(masked.get())), Read(mask.get())));
    EXPECT_EQ(tavhost::PictureMask(picture.get()), nullptr);

    // A nil mask is accepted and gives a copy with no mask.
    Held plain(Method<MaskCloneFn>(kCloneMask)(picture.get(), nullptr));
    ASSERT_TRUE(plain);
    EXPECT_EQ(tavhost::PictureMask(plain.get()), nullptr);
    EXPECT_TRUE(SamePixels(Read(plain.get()), Read(picture.get())));

    Held sized(Method<SizedMaskCloneFn>(kCloneMask2)(picture.get(), mask.get(), 3, 2));
    ASSERT_TRUE(sized);
    EXPECT_EQ(tavhost::PictureWidth(sized.get()), 3);
    // The mask of a sized clone has the clone's height.
    EXPECT_EQ(tavhost::PictureHeight(tavhost::PictureMask(sized.get())), 2);
    Held single(Method<SizedMaskCloneFn>(kCloneMask2)(picture.get(), mask.get(), 1, 1));
    // 1x1 must not be rejected as an empty size.
    ASSERT_TRUE(single) << "one pixel is a size like any other";
    EXPECT_NE(tavhost::PictureMask(single.get()), nullptr);

    // A new mask makes a picture with a mask even of one with alpha.
    Held alpha(Make(kCairoARGB, Pattern(6, 6)));
    Held alphaMasked(Method<MaskCloneFn>(kCloneMask)(alpha.get(), mask.get()));
    ASSERT_TRUE(alphaMasked);
    // A new mask replaces the alpha channel: the copy has a mask and no alpha.
    EXPECT_FALSE(HasAlpha(alphaMasked.get()));
    ASSERT_NE(tavhost::PictureMask(alphaMasked.get()), nullptr);
    EXPECT_TRUE(SamePixels(Read(tavhost::PictureMask(alphaMasked.get())), Read(mask.get())));
}

// Cloning a picture with alpha keeps the alpha flag.
TEST_F(PictureTest, CloneOfAnAlphaPictureHasAlpha) {
    StartOn(kCairoARGB);
    // Opaque, so that drawing the copy keeps every channel.
    Image opaque = Pattern(4, 3);
    // Forced opaque, so no channel is changed when the copy is drawn.
    for (uint32_t& p : opaque.px) p |= 0xFF000000;
    Held picture(Make(kCairoARGB, opaque));
    Held copy(Call(kClone, picture.get()));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(HasAlpha(copy.get()));
    EXPECT_TRUE(SamePixels(Read(copy.get()), Read(picture.get())));
}

// Bitmap of a bitmap picture gives that same picture. For vector and image-set pictures it gives a
// new bitmap of the same width.
TEST_F(PictureTest, BitmapOfABitmapIsTheSamePicture) {
    StartOn(kCairoRGB);
    Held picture(Make(kCairoRGB, Pattern(4, 3)));
    Held same(Call(kBitmap, picture.get()));
    EXPECT_EQ(same.get(), picture.get());
    // Host kinds that are drawn rather than stored as pixels.
    for (uint32_t kind : {tavhost::kPictureVector, tavhost::kPictureImageSet}) {
        Held drawn(tavhost::NewPictureOfKind(kind, 4, 3));
        Held bitmap(Call(kBitmap, drawn.get()));
        ASSERT_TRUE(bitmap) << kind;
        EXPECT_NE(bitmap.get(), drawn.get());
        EXPECT_EQ(tavhost::PictureWidth(bitmap.get()), 4);
    }
}

// ---------------------------------------------------------------------------
// Pictures the layer reaches only through a copy, or not at all.

TEST_F(PictureTest, PicturesTheHostDrawsAreReadThroughACopy) {
    // A vector picture is read through a copy the host renders; the quarter turn of that copy's
    // colours is the expected result.
    StartOn(kCairoRGB);
    Held drawn(tavhost::NewPictureOfKind(tavhost::kPictureVector, 5, 3));
    const Image pixels = Read(drawn.get());
    Held turned(Call(kRotate90, drawn.get()));
    ASSERT_TRUE(turned);
    EXPECT_TRUE(SamePixels(Read(turned.get()), AsStored(kCairoRGB, picref::Turn90(pixels, kCairoRGB.format))));
    // Neither drawn kind can be written.
    for (uint32_t kind : {tavhost::kPictureVector, tavhost::kPictureImageSet, tavhost::kPictureReadOnlyBitmap}) {
        Held picture(tavhost::NewPictureOfKind(kind, 5, 3));
        EXPECT_FALSE(Method<InPlaceFn>(kHMirrorPicture)(picture.get())) << kind;
    }
}

// On a console GD host a vector picture has no copy to read from, so the quarter turn gives nil.
TEST_F(PictureTest, AConsoleHostHasNoCopyToFallBackOn) {
    StartOn(kGD);
    Held drawn(tavhost::NewPictureOfKind(tavhost::kPictureVector, 5, 3));
    EXPECT_EQ(Call(kRotate90, drawn.get()), nullptr);
}

// A read-only bitmap can be a source for a new mirrored picture, but not be flipped in place.
TEST_F(PictureTest, AReadOnlyBitmapIsReadButNotWritten) {
    StartOn(kCairoRGB);
    Held picture(tavhost::NewPictureOfKind(tavhost::kPictureReadOnlyBitmap, 5, 3));
    Held mirrored(Call(kHMirror, picture.get()));
    EXPECT_TRUE(mirrored);
    EXPECT_FALSE(Method<InPlaceFn>(kVMirrorPicture)(picture.get()));
}

// ---------------------------------------------------------------------------
// Failures: nil or false, nothing leaked, no description left locked.

TEST_F(PictureTest, NilPicturesGiveNilOrFalse) {
    // Every method must tolerate a nil picture, whatever its other arguments.
    StartOn(kCairoRGB);
    for (MethodIndex m : {kRotate90, kRotate180, kRotate270, kMirror, kVMirror, kHMirror, kClone, kBitmap})
        EXPECT_EQ(Call(m, nullptr), nullptr) << kDeclarations[m];
    for (MethodIndex m : {kMirrorPicture, kVMirrorPicture, kHMirrorPicture})
        EXPECT_FALSE(Method<InPlaceFn>(m)(nullptr)) << kDeclarations[m];
    // Angles covering the copy, shear, quarter-turn and pre-turn paths.
    for (double angle : {0.0, 30.0, 90.0, 100.0}) {
        EXPECT_EQ(Rotate(nullptr, angle), nullptr) << angle;
        EXPECT_EQ(Method<RotateWithMaskFn>(kRotateImageAndMask)(nullptr, angle, true), nullptr) << angle;
    }
    EXPECT_EQ(Method<SizedCloneFn>(kClone2)(nullptr, 4, 4), nullptr);
    EXPECT_EQ(Method<MaskCloneFn>(kCloneMask)(nullptr, nullptr), nullptr);
    Held mask(Make(kCairoRGB, Pattern(3, 3)));
    // A valid mask does not rescue a nil picture.
    EXPECT_EQ(Method<MaskCloneFn>(kCloneMask)(nullptr, mask.get()), nullptr);
    EXPECT_EQ(Method<SizedMaskCloneFn>(kCloneMask2)(nullptr, mask.get(), 3, 3), nullptr);
}

// Sizes of 0, negative sizes, and sides of 32768 or more give nil.
TEST_F(PictureTest, SizesOutsideTheRangeGiveNil) {
    StartOn(kCairoRGB);
    Held picture(Make(kCairoRGB, Pattern(3, 3)));
    // Each pair is reported on failure as w x h.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 3}, {32768, 1}, {1, 40000}})
        EXPECT_EQ(Method<SizedCloneFn>(kClone2)(picture.get(), w, h), nullptr) << w << "x" << h;
    // A rotation whose first pass would be 32768 pixels wide.
    Held wide(tavhost::NewHostPicture(32767, 4));
    ASSERT_TRUE(wide);
    EXPECT_EQ(Rotate(wide.get(), 30), nullptr);
    EXPECT_EQ(Rotate(wide.get(), 45), nullptr);
}

// Past what a 32-bit host can hold (2 GiB of pixels), a rotation's pass or a
// clone gives nil without asking the host for it: a GD host would otherwise
// allocate row after row up to gigabytes first. (Here the host refuses past
// 64 MB, so a request that slipped through shows as a refused allocation.)
TEST_F(PictureTest, SizesPastWhatAHostHoldsGiveNilUnasked) {
    tavhost::HostConfig config;
    config.app = tavhost::AppKind::Console;
    config.consoleGraphics = true;
    // The host refuses pictures past 64 MiB, so allocation requests can be seen in its counters.
    config.pictureByteLimit = 64u << 20;
    StartOn(config);
    Held wide(tavhost::NewHostPicture(32767, 1));
    ASSERT_TRUE(wide);
    // The column pass of 45 degrees is 32767 x 23170: 3 GB.
    EXPECT_EQ(Rotate(wide.get(), 45), nullptr);
    // 32767·16385·4 = 2,147,549,180 bytes, past 2 GiB (2,147,483,648), so the clone gives nil with
    // nothing asked of the host.
    EXPECT_EQ(Method<SizedCloneFn>(kClone2)(wide.get(), 32767, 16385), nullptr);
    // No failed allocation shows the oversize requests never reached the host.
    EXPECT_EQ(tavhost::PictureCounters().failedAllocations, 0u);
    // Up to the limit the layer asks, and the host's own refusal is the answer.
    EXPECT_EQ(Method<SizedCloneFn>(kClone2)(wide.get(), 32767, 16384), nullptr);
    EXPECT_GT(tavhost::PictureCounters().failedAllocations, 0u);
}

// Every picture a call makes, or every lock it takes, failing in turn. A
// failed allocation ends the rotation (a host that raises for it included);
// a failed lock may also be got round by reading a copy, and then the result
// is whole.
enum class Fault { Allocation, Lock };

// Back end, kind of fault, and host version.
class FailingSteps
    : public PictureTest,
      public ::testing::WithParamInterface<std::tuple<BackEnd, Fault, double>> {};

// Counts what a whole 100-degree rotation takes (pre-turn plus three passes), then fails each step
// in turn.
TEST_P(FailingSteps, OfARotationGiveNilAndLeaveNothing) {
    const auto& [b, fault, version] = GetParam();
    StartOn(b, version);
    Held source(Make(b, Pattern(9, 6)));
    // The counter for the kind of fault under test.
    auto counted = [&] {
        const tavhost::PictureCounts& counts = tavhost::PictureCounters();
        return fault == Fault::Allocation ? counts.allocations : counts.locks;
    };
    // How many a whole rotation (pre-turn and three passes) takes.
    const uint64_t before = counted();
    Held whole(Rotate(source.get(), 100));
    ASSERT_TRUE(whole);
    const Image expected = Read(whole.get());
    // The count of steps: the nth is failed on each round below.
    const uint64_t steps = counted() - before;
    ASSERT_GE(steps, 4u);
    for (uint64_t nth = 1; nth <= steps; ++nth) {
        SCOPED_TRACE(nth);
        // The host fails its nth allocation or lock from now on.
        if (fault == Fault::Allocation)
            tavhost::FailPictureAllocation(int32_t(nth));
        else
            tavhost::FailDescriptionLock(int32_t(nth));
        Held rotated(Rotate(source.get(), 100));
        // A failed allocation must end the rotation with nil; a failed lock may still give a
        // result through a copy.
        if (fault == Fault::Allocation) {
            EXPECT_FALSE(rotated);
        }
        // Reading a copy is exact unless the host blends alpha to draw it.
        if (rotated && !b.alpha) {
            // Any result from a non-alpha source must equal the healthy rotation.
            EXPECT_TRUE(SamePixels(Read(rotated.get()), expected));
        }
        // After every round, success or failure, no picture may be left locked.
        EXPECT_THAT(tavhost::PicturesStillLocked(), IsEmpty());
        // 0 turns fault injection off before the next round.
        tavhost::FailPictureAllocation(0);
        tavhost::FailDescriptionLock(0);
    }
}

// Each back end with both kinds of fault, on a host before 2012 and a current one.
INSTANTIATE_TEST_SUITE_P(BackEnds, FailingSteps,
                         ::testing::Combine(::testing::ValuesIn(kEveryBackEnd),
                                            ::testing::Values(Fault::Allocation, Fault::Lock),
                                            // before 2012 a failed lock holds the picture until unlocked
                                            ::testing::Values(2011.5, 2019.02)),
                         [](const auto& info) {
                             // Names like "GD_lock_2011_500000".
                             return Named(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Fault::Allocation ? "_allocation_" : "_lock_") +
                                    tavtest::CaseName(std::to_string(std::get<2>(info.param)));
                         });

// Each of these methods makes one picture; failing the first allocation must give nil.
TEST_F(PictureTest, FailedAllocationsOfMirrorsAndClonesGiveNil) {
    StartOn(kCairoRGB);
    Held source(Make(kCairoRGB, Pattern(5, 4)));
    for (MethodIndex m : {kRotate90, kMirror, kVMirror, kHMirror, kClone, kRotate180}) {
        tavhost::FailPictureAllocation(1);
        EXPECT_EQ(Call(m, source.get()), nullptr) << kDeclarations[m];
    }
    // Off again before the mask is set up, so Make and AttachMask succeed.
    tavhost::FailPictureAllocation(0);
    // A clone takes the source's mask off to copy every pixel; a clone that
    // fails still gives it back.
    Held mask(Make(kCairoRGB, Pattern(5, 4, 2)));
    AttachMask(source.get(), mask.get());
    tavhost::FailPictureAllocation(1);
    EXPECT_EQ(Call(kClone, source.get()), nullptr);
    tavhost::FailPictureAllocation(0);
    // After the failed clone the source must still hold a mask with the same pixels.
    ASSERT_NE(tavhost::PictureMask(source.get()), nullptr);
    EXPECT_TRUE(SamePixels(Read(tavhost::PictureMask(source.get())), Read(mask.get())));
}

// Hosts before 2012.0 hold a picture after a failed description lock until
// it is unlocked; later hosts hold nothing and count an unlock as a fault.
// A pixmap is asked for as a cairo context first, so every binding of one
// fails a lock.
class OldHosts : public PictureTest, public ::testing::WithParamInterface<std::tuple<BackEnd, double>> {};

// On each version, a pixmap's quarter turn and rotation must succeed without an unmatched unlock
// and leave nothing locked.
TEST_P(OldHosts, ReleaseWhatAFailedLockHolds) {
    const auto& [b, version] = GetParam();
    StartOn(b, version);
    Held source(Make(b, Pattern(6, 5)));
    Held turned(Call(kRotate90, source.get()));
    ASSERT_TRUE(turned);
    // An angle that is not a quarter turn, so the shear passes bind pictures too.
    Held rotated(Rotate(source.get(), 20));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(tavhost::PictureCounters().unmatchedUnlocks, 0u);
    EXPECT_THAT(tavhost::PicturesStillLocked(), IsEmpty());
}

// Two versions before 2012.0 and two from it on.
INSTANTIATE_TEST_SUITE_P(Versions, OldHosts,
                         ::testing::Combine(::testing::Values(kPixmap),
                                            ::testing::Values(2011.04, 2011.99, 2012.0, 2019.02)),
                         [](const auto& info) {
                             // Back end name followed by the version.
                             return Named(std::get<0>(info.param)) + "_" +
                                    tavtest::CaseName(std::to_string(std::get<1>(info.param)));
                         });

// On a 2011.03 host, an RGB source still turns.
TEST_F(PictureTest, BeforeAlphaPicturesAlphaSourcesCannotBeWritten) {
    // A host before 2011.04 makes no picture with an alpha channel, so a
    // writer for an alpha source can't be made.
    StartOn(kCairoRGB, 2011.03);
    Held plain(Make(kCairoRGB, Pattern(4, 3)));
    Held turned(Call(kRotate90, plain.get()));
    EXPECT_TRUE(turned);
}

// ---------------------------------------------------------------------------
// Without GTK or cairo.

struct MissingLibrary {
    // Readable case name.
    const char* what;
    // The back end the source picture is made on.
    BackEnd backEnd;
    // Substring the seam refuses while the calls run.
    const char* refused;
    bool works;  // pictures of this back end still turn
};

// Cases pair a back end with a refused library and whether its pictures still work.
class MissingLibraries : public PictureTest, public ::testing::WithParamInterface<MissingLibrary> {};

TEST_P(MissingLibraries, LeavePicturesThatNeedThemUnbound) {
    const MissingLibrary& c = GetParam();
    StartOn(c.backEnd);
    // Set after StartOn, so the refusal affects loading done during the calls below.
    seam::refused = {c.refused};
    Held source(Make(c.backEnd, Pattern(5, 4)));
    Held turned(Call(kRotate90, source.get()));
    EXPECT_EQ(bool(turned), c.works);
    // The in-place mirror succeeds only where the quarter turn does, and never for a pixmap.
    EXPECT_EQ(Method<InPlaceFn>(kHMirrorPicture)(source.get()), c.works && c.backEnd.format != picref::kPackedRGB);
}

// "-x11-" refuses GTK and GDK together; "gtk-x11" or "gdk-x11" refuses one alone.
INSTANTIATE_TEST_SUITE_P(
    Libraries, MissingLibraries,
    ::testing::Values(MissingLibrary{"no cairo for cairo pictures", kCairoRGB, "cairo", false},
                      MissingLibrary{"no cairo for alpha pictures", kCairoARGB, "cairo", false},
                      MissingLibrary{"no GTK and GDK for pixmaps", kPixmap, "-x11-", false},
                      MissingLibrary{"no GDK for pixmaps", kPixmap, "gdk-x11", false},
                      // the pixbuf functions come from GDK
                      MissingLibrary{"GDK without GTK reads pixmaps", kPixmap, "gtk-x11", true},
                      MissingLibrary{"no GTK leaves cairo pictures", kCairoRGB, "gtk-x11", true},
                      MissingLibrary{"no cairo leaves pixmaps", kPixmap, "cairo", true},
                      MissingLibrary{"GD needs neither", kGD, "-x11-", true}),
    [](const auto& info) { return tavtest::CaseName(info.param.what); });

// Each loader tries its names in a fixed order and only once per plug-in run: two failing calls
// must not add a second search.
TEST_F(PictureTest, LoadersSearchTheirNamesInOrderOnce) {
    // Picks the asked names containing part, in the order they were asked.
    auto asked = [](const char* part) {
        std::vector<std::string> names;
        for (const std::string& name : seam::asked)
            if (name.find(part) != std::string::npos) names.push_back(name);
        return names;
    };
    StartOn(kCairoRGB);
    // Refuses both families, so every search runs to its end and fails.
    seam::refused = {"-x11-", "cairo"};
    seam::watching = true;
    Held source(Make(kCairoRGB, Pattern(3, 3)));
    // Called twice; the recorded list must show one search.
    EXPECT_EQ(Call(kRotate90, source.get()), nullptr);
    EXPECT_EQ(Call(kRotate90, source.get()), nullptr);
    EXPECT_THAT(asked("cairo"), ElementsAre("libcairo.so", "libcairo.so.2", "libcairo.so.2.10800.10"));

    // Released while the first host still runs, before StartOn replaces it.
    source.reset();
    seam::refused.clear();
    StartOn(kPixmap);
    seam::refused = {"-x11-", "cairo"};
    // Names from the cairo half are dropped, so the lists below come only from the pixmap half.
    seam::asked.clear();
    Held pixmap(Make(kPixmap, Pattern(3, 3)));
    EXPECT_EQ(Call(kRotate90, pixmap.get()), nullptr);
    EXPECT_EQ(Call(kRotate90, pixmap.get()), nullptr);
    EXPECT_THAT(asked("-x11-"),
                ElementsAre("libgtk-x11-2.0.so", "libgtk-x11-2.0.so.0", "/usr/lib/libgtk-x11-2.0.so",
                            "/usr/lib32/libgtk-x11-2.0.so", "/usr/lib/libgtk-x11-2.0.so.0",
                            "/usr/lib32/libgtk-x11-2.0.so.0", "libgdk-x11-2.0.so", "libgdk-x11-2.0.so.0",
                            "/usr/lib/libgdk-x11-2.0.so", "/usr/lib32/libgdk-x11-2.0.so",
                            "/usr/lib/libgdk-x11-2.0.so.0", "/usr/lib32/libgdk-x11-2.0.so.0"));
    // No cairo name may be tried for a pixmap.
    EXPECT_THAT(asked("cairo"), IsEmpty()) << "a pixmap is never taken for a cairo context";
}

// Without console graphics the plug-in copies GD rows itself; a clone and a 360-degree rotation
// must equal the source.
TEST_F(PictureTest, AConsoleHostWithoutGraphicsCopiesGDRowsItself) {
    tavhost::HostConfig config;
    config.app = AppKind::Console;
    config.consoleGraphics = false;
    StartOn(config);
    Held source(Make(kGD, Pattern(7, 4)));
    Held copy(Call(kClone, source.get()));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SamePixels(Read(copy.get()), Read(source.get())));
    // 360 normalises to 0, the copy path.
    Held rotated(Rotate(source.get(), 360));
    ASSERT_TRUE(rotated);
    EXPECT_TRUE(SamePixels(Read(rotated.get()), Read(source.get())));
}

}  // namespace
