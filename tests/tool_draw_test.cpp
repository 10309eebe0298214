// tavtool draw and tavtool gallery as a user runs them: controls put in the
// states a window system would put them in, drawn on an X server of the
// suite's own, judged by the pixels their geometry names.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/png.h"
#include "program_run.h"
#include "private_display.h"

namespace {

using tavhost::Pixels;

// The tool under test and the plug-in folder come from the build's TAV_TOOL_PATH and
// TAV_PLUGIN_DIR definitions; libTWFacetKit supplies every control these tests draw.
const std::string kTool = TAV_TOOL_PATH;
const std::string kFacetKit = std::string(TAV_PLUGIN_DIR) + "/libTWFacetKit.so";
// libTWNetCodecs is used only where the gallery has to refuse a plug-in; the tests expect the
// refusal to name BevelButton.
const std::string kCodecs = std::string(TAV_PLUGIN_DIR) + "/libTWNetCodecs.so";

// Colours are compared as 0xAARRGGBB with a full alpha byte, the form a --background of #336699 is
// read back in (0xFF336699).
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBevelGrey = 0xFFCECECEu, kSeparatorGrey = 0xFF8F8F8Fu, kMidGrey = 0xFF808080u;

// The progress wheel: each dot's top-left corner and the shades from the darkest.
const std::pair<int, int> kDots[8] = {{2, 2}, {0, 6}, {2, 10}, {6, 12}, {10, 10}, {12, 6}, {10, 2}, {6, 0}};
// Read together with kDots by Phase: at phase p, dot i must show kShades[(p + i) % 8].
const uint32_t kShades[8] = {0xFF64686A, 0xFF717577, 0xFF7D8183, 0xFF8A8E90,
                             0xFF979B9D, 0xFFA4A8AA, 0xFFB0B4B6, 0xFFBDC1C3};

using Outcome = tavtest::ProgramOutcome;

// One private X server and one temporary folder serve the whole suite; they are made once before
// the first test and removed after the last, so every test writes its pictures into the same
// folder.
class DrawTool : public testing::Test {
protected:
    // Starts a 320 x 240 server, points DISPLAY at it for everything run from here on, and makes
    // the folder that {dir} stands for.
    static void SetUpTestSuite() {
        display_ = new tavtest::PrivateDisplay(320, 240);
        // An empty name means the server did not start; the assertion ends the setup here, before
        // DISPLAY is changed.
        ASSERT_FALSE(display_->name().empty()) << "Xvfb could not be started";
        // The suites after this one in the same program keep the display they had.
        const char* before = std::getenv("DISPLAY");
        // Kept so TearDownTestSuite can put back the value the program had, or unset DISPLAY if it
        // had none.
        previousDisplay_ = before ? std::optional<std::string>(before) : std::nullopt;
        setenv("DISPLAY", display_->name().c_str(), 1);
        // mkdtemp fills in the six X's in place, so the pattern has to be a writable array rather
        // than a string literal.
        char folder[] = "/tmp/tavdraw.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
    }
    static void TearDownTestSuite() {
        // Removes the folder and every picture in it through the shell; the single quotes keep the
        // path one argument.
        std::system(("rm -rf '" + dir_ + "'").c_str());
        delete display_;
        display_ = nullptr;
        // DISPLAY goes back to what it was before the suite, or is removed if it was not set.
        if (previousDisplay_)
            setenv("DISPLAY", previousDisplay_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // The path of a file in the suite's folder, for reading back what the tool wrote there.
    static std::string In(const std::string& name) { return dir_ + "/" + name; }

    // The tool with `args`, {kit} and {dir} standing for the plug-in and the folder.
    static Outcome Run(std::vector<std::string> args) {
        // {kit} and {codecs} are replaced only when they make up a whole argument, but {dir} is
        // replaced everywhere inside one: "{dir}/a.png" becomes "/tmp/tavdraw.XXXXXX/a.png" with
        // the folder's real name.
        for (std::string& a : args) {
            if (a == "{kit}") a = kFacetKit;
            if (a == "{codecs}") a = kCodecs;
            for (size_t at; (at = a.find("{dir}")) != std::string::npos;) a.replace(at, 5, dir_);
        }
        // The outcome carries the exit status and the standard output and error text that the
        // tests check.
        return tavtest::RunProgram(kTool, args);
    }

    // Decodes a PNG the tool wrote; a read failure is recorded as a non-fatal failure with the
    // reader's error text, and the test goes on with whatever pixels were read.
    static Pixels ReadBack(const std::string& path) {
        Pixels pixels;
        bool alpha = false;
        std::string error;
        EXPECT_TRUE(tavhost::ReadPng(path, pixels, alpha, error)) << error;
        return pixels;
    }

    // The control drawn with `args` after the plug-in and the control's name.
    static Pixels Drawn(const std::string& name, std::vector<std::string> args) {
        // With the prefix and suffix, the command becomes draw <kit> <control> <args...> --out
        // <dir>/<name>.png, so each name needs to be distinct within a test.
        args.insert(args.begin(), {"draw", "{kit}"});
        args.insert(args.end(), {"--out", "{dir}/" + name + ".png"});
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // A failed run gives empty pixels rather than reading a file that may be stale, so the
        // callers' width assertions stop the case.
        return outcome.status == 0 ? ReadBack(In(name + ".png")) : Pixels();
    }

    // Static because the suite-wide setup and teardown are static; every test shares them.
    static tavtest::PrivateDisplay* display_;
    static std::optional<std::string> previousDisplay_;
    static std::string dir_;
};

tavtest::PrivateDisplay* DrawTool::display_ = nullptr;
std::optional<std::string> DrawTool::previousDisplay_;
std::string DrawTool::dir_;

// The wheel's phase as its dots show it: the darkest on dot (8 - phase) mod 8
// and the shades going round from there; -1 when they show none.
int Phase(const Pixels& wheel) {
    for (int phase = 0; phase < 8; ++phase) {
        bool all = true;
        for (int i = 0; i < 8; ++i)
            all = all && wheel.at(kDots[i].first + 1, kDots[i].second + 1) == kShades[(phase + i) % 8];
        if (all) return phase;
    }
    return -1;
}

// The cases pin the phase at (ticks / 11) % 8: 10 ticks stay at 0, 32 / 11 gives 2, 87 gives 7,
// and 88 gives 8, which wraps to 0.
TEST_F(DrawTool, TicksTurnTheWheelOnceEveryElevenFromPhaseZero) {
    struct Case {
        int ticks, phase;
    };
    // Each case draws its own file, named by its tick count.
    const Case cases[] = {{0, 0}, {10, 0}, {11, 1}, {32, 2}, {33, 3}, {87, 7}, {88, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ticks) + " ticks");
        const Pixels wheel =
            Drawn("wheel" + std::to_string(c.ticks), {"ProgressWheel", "--ticks", std::to_string(c.ticks)});
        // A 16-pixel width makes room for the dot whose corner is at x 12 to be sampled at 13.
        ASSERT_EQ(wheel.width, 16);
        EXPECT_EQ(Phase(wheel), c.phase);
        // The darkest dot is the one the phase names.
        const auto [x, y] = kDots[(8 - c.phase) % 8];
        EXPECT_EQ(wheel.at(x + 1, y + 1), kShades[0]);
    }
}

// The cases show three accepted spellings of a colour, #RRGGBB, &cRRGGBB and 0xRRGGBB, each read
// back fully opaque, and white when no --background is given.
TEST_F(DrawTool, TheBackgroundShowsWhereTheControlDoesNotDraw) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int x, y;  // a pixel the control leaves alone
        uint32_t expected;
    };
    // A 40 x 6 separator on mid-grey: its etched line sits at rows 3 and 4, half of the height and
    // the row below, and row 0 keeps the background.
    const std::vector<std::string> separator{"Separator", "--size", "40x6", "--background", "#808080"};
    const Case cases[] = {
        {"a wheel's corner", {"ProgressWheel", "--background", "#336699"}, 0, 0, 0xFF336699u},
        {"a wheel's middle", {"ProgressWheel", "--background", "&c336699"}, 7, 7, 0xFF336699u},
        {"beside an arrow", {"PopupArrow", "Facing=3", "--background", "0x102030"}, 9, 9, 0xFF102030u},
        {"white by default", {"PopupArrow", "Facing=3"}, 9, 9, kWhite},
        // The separator's light line shows on grey, and the grey around it.
        {"above the etched line", separator, 5, 0, kMidGrey},
        {"the etched line's light half", separator, 5, 4, kWhite},
        {"the etched line's dark half", separator, 5, 3, kSeparatorGrey},
    };
    // Numbers each case's picture so that no case reads another case's file.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixels p = Drawn("background" + std::to_string(n++), c.args);
        // Catches a picture that is missing or too narrow before the pixel is read; only x is
        // checked against the size.
        ASSERT_GT(p.width, c.x);
        EXPECT_EQ(p.at(c.x, c.y), c.expected);
    }
}

TEST_F(DrawTool, StatesChangeWhatTheirGeometryNames) {
    // A button without a caption, 60 x 22: its bevel is lit from the top left
    // at rest (white above, grey on the right) and from the bottom right
    // pressed; its face is the theme's colour of its state.
    const std::vector<std::string> button{"BevelButton", "Caption="};
    // Returns a copy of the base arguments with more appended, so `button` stays unchanged for the
    // next picture.
    auto with = [](std::vector<std::string> args, std::vector<std::string> more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Pixels rest = Drawn("rest", button);
    const Pixels pressed = Drawn("pressed", with(button, {"--state", "pressed"}));
    const Pixels hover = Drawn("hover", with(button, {"--state", "hover"}));
    const Pixels focused = Drawn("focused", with(button, {"--state", "focused"}));
    const Pixels both = Drawn("pressedfocused", with(button, {"--state", "pressed,focused"}));
    ASSERT_EQ(rest.width, 60);
    // The middle of the 60 x 22 button; x 1 and x 58 are just inside the black frame, which sits
    // at x 0 and x 59.
    const int face = 30, middle = 11;
    EXPECT_EQ(rest.at(1, middle), kWhite);
    EXPECT_EQ(rest.at(58, middle), kBevelGrey);
    EXPECT_EQ(pressed.at(1, middle), kBevelGrey) << "pressed: lit from the bottom right";
    EXPECT_EQ(pressed.at(58, middle), kWhite);
    EXPECT_NE(pressed.at(face, middle), rest.at(face, middle)) << "the active face";
    EXPECT_NE(hover.at(face, middle), rest.at(face, middle)) << "the prelight face";
    EXPECT_EQ(hover.at(1, middle), kWhite) << "hovering does not press";
    // Focus leaves the face as it is at rest; only the ring below changes.
    EXPECT_EQ(focused.at(face, middle), rest.at(face, middle));
    // The focus ring runs two pixels inside the frame, and not while pressed.
    bool ring = false;
    // Any pixel along row 2, between the frame's insides, that differs from the resting button
    // counts as the ring.
    for (int x = 2; x < 58; ++x) ring = ring || focused.at(x, 2) != rest.at(x, 2);
    EXPECT_TRUE(ring) << "a focus ring on row 2";
    // Compares the whole pixel buffers: pressed and focused together must draw exactly what
    // pressed alone does.
    EXPECT_EQ(both.argb, pressed.argb) << "a pressed button shows no focus ring";

    // UpDownArrows: the half under the pointer shows pressed, the other not.
    const Pixels arrows = Drawn("arrows", {"UpDownArrows"});
    // --at gives the pointer's point in the control: (6, 5) lies in the upper arrow and (6, 17) in
    // the lower one of the 13-pixel-wide control.
    const Pixels up = Drawn("up", {"UpDownArrows", "--state", "pressed", "--at", "6,5"});
    const Pixels down = Drawn("down", {"UpDownArrows", "--state", "pressed", "--at", "6,17"});
    const Pixels upHover = Drawn("uphover", {"UpDownArrows", "--state", "hover", "--at", "6,5"});
    ASSERT_EQ(arrows.width, 13);
    const int upRow = 5, downRow = 16, x = 2;  // beside the glyphs
    EXPECT_NE(up.at(x, upRow), arrows.at(x, upRow));
    EXPECT_EQ(up.at(x, downRow), arrows.at(x, downRow));
    EXPECT_NE(down.at(x, downRow), arrows.at(x, downRow));
    EXPECT_EQ(down.at(x, upRow), arrows.at(x, upRow));
    EXPECT_NE(upHover.at(x, upRow), arrows.at(x, upRow));
    // Hovering the upper half changes it, but not into the pressed look.
    EXPECT_NE(upHover.at(x, upRow), up.at(x, upRow)) << "hovered is not pressed";
}

// The cases show the order of events: GotFocus comes before MouseDown, a press without --at lands
// in the middle (30, 11) of the 60 x 22 button, hovering reports nothing, and a press on the lower
// arrow is reported as Down.
TEST_F(DrawTool, TheProgramHearsWhatTheWindowDid) {
    struct Case {
        std::vector<std::string> args;
        const char* events;  // the line after the picture's; null: none
    };
    const Case cases[] = {
        {{"Placard", "--size", "30x20", "--state", "pressed", "--at", "3,4"}, "events: MouseDown(3,4)"},
        {{"BevelButton", "--state", "focused,pressed"}, "events: GotFocus, MouseDown(30,11)"},
        {{"BevelButton", "--state", "hover"}, nullptr},
        {{"UpDownArrows", "AcceptFocus=true", "--state", "focused"}, "events: GotFocus"},
        {{"UpDownArrows", "--state", "focused"}, nullptr},  // it takes no focus unless it accepts it
        {{"UpDownArrows", "--state", "pressed", "--at", "6,17"}, "events: Down"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"draw", "{kit}"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--out", "{dir}/heard.png"});
        const Outcome outcome = Run(args);
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The events line follows the tool's first line of output. If the output had no newline,
        // npos + 1 wraps to 0 and the whole output is compared.
        const size_t second = outcome.out.find('\n') + 1;
        EXPECT_EQ(outcome.out.substr(second), c.events ? std::string(c.events) + "\n" : "");
    }
}

// In both cases the picture is the 40 x 20 control plus 24 pixels each way, 64 x 44; only where
// the frame lands differs.
TEST_F(DrawTool, OffscreenDrawingLandsWhereTheGraphicsOriginPutsIt) {
    // Bounds at (16, 16), the graphics' origin (8, 8): the bevel button takes
    // the origin off its bounds and lands at (8, 8); the placard draws at its
    // bounds. The picture is the control and 24 pixels more each way.
    struct Case {
        const char* control;
        int corner;  // where its black frame's corner lands
    };
    for (const Case& c : {Case{"BevelButton", 8}, Case{"Placard", 16}}) {
        SCOPED_TRACE(c.control);
        const Outcome outcome = Run({"draw", "{kit}", c.control, "--size", "40x20", "--offscreen", "--background",
                                     "#808080", "--out", "{dir}/offscreen.png"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The output has to mention the offscreen path, which shows the tool drew that way.
        EXPECT_NE(outcome.out.find("offscreen"), std::string::npos) << outcome.out;
        const Pixels p = ReadBack(In("offscreen.png"));
        ASSERT_EQ(p.width, 64);
        ASSERT_EQ(p.height, 44);
        // The frame's opposite corners are at corner and corner + 39, corner + 19; the pixels just
        // outside both of them keep the grey background.
        EXPECT_EQ(p.at(c.corner, c.corner), kBlack);
        EXPECT_EQ(p.at(c.corner + 39, c.corner + 19), kBlack);
        EXPECT_EQ(p.at(c.corner - 1, c.corner - 1), kMidGrey);
        EXPECT_EQ(p.at(c.corner + 40, c.corner + 20), kMidGrey);
        EXPECT_EQ(p.at(0, 0), kMidGrey);
    }
}

TEST_F(DrawTool, AnOpenMenuIsCapturedBelowOrBesideThePressedButton) {
    struct Case {
        const char* hasMenu;
        bool below;
    };
    // HasMenu=1 opens the menu under the 22-pixel-tall button, and HasMenu=2 opens it to the right
    // of the 60-pixel-wide one.
    for (const Case& c : {Case{"HasMenu=1", true}, Case{"HasMenu=2", false}}) {
        SCOPED_TRACE(c.hasMenu);
        const Outcome outcome = Run({"draw", "{kit}", "BevelButton", "Caption=", c.hasMenu, "--row", "One", "--row",
                                     "-", "--row", "Three", "--menu-open", "--background", "#808080", "--out",
                                     "{dir}/menu.png"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const Pixels p = ReadBack(In("menu.png"));
        // The button, pressed, at the top left.
        EXPECT_EQ(p.at(0, 0), kBlack);
        EXPECT_EQ(p.at(1, 11), kBevelGrey) << "drawn pressed while its menu is open";
        EXPECT_EQ(p.at(30, 21), kBlack) << "the button's bottom edge, whole";
        EXPECT_EQ(p.at(59, 11), kBlack) << "the button's right edge, whole";
        // The menu where it opens: something of it in every row of its first column.
        const int menuX = c.below ? 0 : 60, menuY = c.below ? 22 : 0;
        // The picture must reach more than 20 pixels past the button in the direction the menu
        // opens.
        ASSERT_GT(c.below ? p.height : p.width, c.below ? 22 + 20 : 60 + 20) << "room for three rows";
        int shown = 0;
        // Counts the pixels that are not background from the menu's corner to the picture's far
        // corner; the menu must cover more than half of that area.
        for (int y = menuY; y < p.height; ++y)
            for (int x = menuX; x < p.width; ++x) shown += p.at(x, y) != kMidGrey;
        EXPECT_GT(shown, (p.height - menuY) * (p.width - menuX) / 2) << "the menu covers its place";
        // The picture ends where the menu does.
        EXPECT_NE(c.below ? p.at(menuX + 2, p.height - 1) : p.at(p.width - 1, menuY + 2), kMidGrey);
    }
}

// Each wrong use must exit with status 2 and say what was wrong on standard error.
TEST_F(DrawTool, MistakesAreToldAndExitWithTwo) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* errHas;
    };
    const Case cases[] = {
        {"an unknown state", {"Placard", "--state", "pressed,dizzy"}, "unknown state \"dizzy\""},
        {"a menu on a control without one", {"Placard", "--menu-open"}, "Placard has none"},
        {"a menu without rows", {"BevelButton", "HasMenu=1", "--menu-open"}, "--row"},
        {"a menu that is not set", {"BevelButton", "--row", "One", "--menu-open"}, "HasMenu=1"},
        {"hovering what takes no pointer", {"Separator", "--state", "hover"}, "Separator has no hover state"},
        {"focusing what takes no focus", {"PopupArrow", "--state", "focused"}, "PopupArrow takes no focus"},
        {"pressing what takes no press", {"Separator", "--state", "pressed"}, "Separator cannot be pressed"},
        {"rows on a control without a menu", {"Placard", "--row", "One"}, "Placard has no menu rows"},
        {"negative ticks", {"ProgressWheel", "--ticks", "-1"}, "--ticks needs"},
        {"a colour that is not one", {"ProgressWheel", "--background", "grey"}, "--background needs"},
        {"a point that is not one", {"UpDownArrows", "--at", "6"}, "--at needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"draw", "{kit}"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--out", "{dir}/mistake.png"});
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << outcome.err;
    }
    // The gallery needs a destination folder.
    const Outcome noFolder = Run({"gallery", "{kit}"});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_NE(noFolder.err.find("gallery needs"), std::string::npos) << noFolder.err;
    // The gallery is refused for a plug-in with no controls, and the complaint names BevelButton.
    const Outcome noControls = Run({"gallery", "{codecs}", "{dir}/nogallery"});
    EXPECT_EQ(noControls.status, 2);
    EXPECT_NE(noControls.err.find("BevelButton"), std::string::npos) << noControls.err;
}

// What index.html shows of one picture.
struct Shown {
    // Width and height are as the img tag gives them, not as the PNG file has them.
    std::string control, file, state;
    int width, height;
};

// Cuts the page into sections at each section tag, up to the next closing section tag or to the
// end if there is none. In each section, every img is paired with the first state label after it,
// because the [\s\S]*? match is lazy.
std::vector<Shown> ShownPictures(const std::string& html) {
    std::vector<Shown> shown;
    const std::regex section("<section id=\"([^\"]+)\">");
    const std::regex figure("<img src=\"([^\"]+)\" width=\"([0-9]+)\" height=\"([0-9]+)\" alt=\"([^\"]+)\">"
                            "[\\s\\S]*?<span class=\"state\">([^<]+)</span>");
    std::string control;
    for (std::sregex_iterator s(html.begin(), html.end(), section), end; s != end; ++s) {
        const size_t from = size_t(s->position()), to = html.find("</section>", from);
        const std::string body = html.substr(from, to - from);
        // Each picture takes its control name from the section's id, its file from src, and its
        // state from the span.
        for (std::sregex_iterator f(body.begin(), body.end(), figure); f != end; ++f)
            shown.push_back({(*s)[1], (*f)[1], (*f)[5], std::stoi((*f)[2]), std::stoi((*f)[3])});
    }
    return shown;
}

TEST_F(DrawTool, TheGalleryShowsEveryControlWithPicturesThatResolve) {
    const Outcome outcome = Run({"gallery", "{kit}", "{dir}/gallery"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::ifstream file(In("gallery/index.html"));
    std::stringstream html;
    html << file.rdbuf();
    const std::string index = html.str();
    // No "http" appears anywhere in the page, so it loads nothing from the network.
    EXPECT_EQ(index.find("http"), std::string::npos) << "nothing from the network";
    EXPECT_EQ(index.find("<script"), std::string::npos);
    EXPECT_NE(index.find("background: #808080"), std::string::npos) << "mid-grey behind the pictures";

    const std::vector<Shown> shown = ShownPictures(index);
    std::set<std::string> controls, files;
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.file);
        controls.insert(s.control);
        // A file named by two figures fails here.
        EXPECT_TRUE(files.insert(s.file).second) << "each picture once";
        EXPECT_EQ(s.file.find('/'), std::string::npos) << "beside index.html";
        const Pixels p = ReadBack(In("gallery/" + s.file));
        // The page shows each picture at twice its drawn size in both directions.
        EXPECT_EQ(s.width, 2 * p.width);
        EXPECT_EQ(s.height, 2 * p.height);
    }
    EXPECT_EQ(controls, (std::set<std::string>{"BevelButton", "ProgressWheel", "UpDownArrows", "Placard", "Separator",
                                               "PopupArrow", "DisclosureTriangle", "ImageWell"}));
    // The tool's summary line has to give the same number of pictures as the page shows.
    EXPECT_NE(outcome.out.find(std::to_string(shown.size()) + " pictures of 8 controls"), std::string::npos)
        << outcome.out;

    // What the labels say is what the pictures show: each phase of the wheel,
    // and the separators' lines on mid-grey.
    std::set<int> phases;
    for (const Shown& s : shown) {
        const Pixels p = ReadBack(In("gallery/" + s.file));
        // The state has to start with "phase "; the number after those six characters is what the
        // pixels must show.
        if (s.control == "ProgressWheel" && s.state.rfind("phase ", 0) == 0) {
            EXPECT_EQ(Phase(p), std::stoi(s.state.substr(6))) << s.file;
            phases.insert(Phase(p));
        }
        if (s.control == "Separator") {
            const bool horizontal = s.state == "horizontal";
            // The etched line's dark half runs along the middle of the separator's thickness. For
            // a horizontal one 6 high, that is row 3, with white at row 4 and grey at row 2; for a
            // vertical one, the same holds for columns.
            const int across = (horizontal ? p.height : p.width) / 2;
            auto at = [&](int along, int off) { return horizontal ? p.at(along, off) : p.at(off, along); };
            EXPECT_EQ(at(3, across), kSeparatorGrey) << s.file;
            EXPECT_EQ(at(3, across + 1), kWhite) << s.file;
            EXPECT_EQ(at(3, across - 1), kMidGrey) << s.file;
        }
    }
    // Between them, the labelled wheel pictures must show all eight phases.
    EXPECT_EQ(phases.size(), 8u) << "every phase of the wheel";
}

}  // namespace
