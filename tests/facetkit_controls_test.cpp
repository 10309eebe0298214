// The smaller controls of libTWFacetKit as a window shows and clicks them:
// Separator, PopupArrow, Placard, ImageWell, DisclosureTriangle,
// ProgressWheel and UpDownArrows, and the machinery they share.
#include "facetkit_fixture.h"

namespace facetkit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Bounds: top, left, bottom, right.
TAVIrect At(int16_t left, int16_t top, int16_t width, int16_t height) {
    // Reorders the left, top, width and height arguments into the host's top, left, bottom, right
    // order. Bottom and right are the sums top + height and left + width, narrowed back to
    // int16_t. For example, At(10, 20, 30, 30) gives {20, 10, 50, 40}.
    return {top, left, int16_t(top + height), int16_t(left + width)};
}

// ---------------------------------------------------------------------------
// Shared machinery.

TEST_F(FacetKitTest, AGraphicsWithoutHandlesIsReportedAndNothingIsDrawn) {
    TAVIcontrolInstance* placard = Make("Placard", At(10, 20, 30, 30));
    // Fills the control's area with a marker colour so that any pixel the redraw touched would
    // stand out. When read back, the marker has full alpha: 0xFF123456.
    ASSERT_TRUE(tavhost::ClearControlPixels(placard, 0x123456));
    // An action recorder is not a graphics object, so the redraw slot receives something whose
    // check, reported under the condition handleGetter, cannot pass.
    TAVIobjectStruct* notGraphics = tavhost::NewActionRecorder();
    Slots(placard).redraw(placard, notGraphics);
    host().Release(notGraphics);
    // Asserted first because calling back() on an empty list would have no element to return.
    ASSERT_FALSE(tavhost::AssertReports().empty());
    const tavhost::AssertReport& report = tavhost::AssertReports().back();
    // Only the newest report is examined. Its file, line and condition identify which check in the
    // plug-in fired, while its message and detail stay empty.
    EXPECT_EQ(report.file, "appearance");
    EXPECT_EQ(report.line, 88);
    EXPECT_EQ(report.condition, "handleGetter");
    EXPECT_EQ(report.message, "");
    EXPECT_EQ(report.detail, "");
    const tavhost::Pixels face = Face(placard);
    // Every pixel must still hold the marker colour; the first pixel that differs fails the test
    // and stops the loop.
    for (uint32_t pixel : face.argb) ASSERT_EQ(pixel, 0xFF123456u) << "nothing drawn";
}

// Presses, drags and releases reach the program's handlers with the control's left and top
// subtracted. mouseDown returns the handler's answer only when the control passes the press on.
TEST_F(FacetKitTest, MouseReportsAreRelativeToTheControlAndAnswerTheProgram) {
    struct Case {
        const char* control;
        bool enabled;
        bool answer;
        bool reportsPress;
    };
    // With the control at (10, 20), the press at (15, 27) reads 5,7. The release at (60, 70) lies
    // outside the 40 by 40 control but still reads 50,50. A disabled Placard passes its press on,
    // but the handler answers false. A disabled ImageWell never calls the handler, so mouseDown
    // returns false even though the answer would be true.
    const Case cases[] = {
        {"Placard", true, true, true},     {"Placard", false, false, true},
        {"PopupArrow", true, true, true},  {"ImageWell", true, true, true},
        {"ImageWell", false, true, false},  // a disabled well ignores presses, not drags or releases
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + (c.enabled ? " enabled" : " disabled"));
        TAVIcontrolInstance* control = Make(c.control, At(10, 20, 40, 40));
        tavhost::SetControlEnabled(control, c.enabled);
        // gEvents and gMouseDownAnswer are shared globals, so each case resets them before making
        // its own presses.
        gEvents.clear();
        gMouseDownAnswer = c.answer;
        EXPECT_EQ(Slots(control).mouseDown(control, 15, 27), c.reportsPress && c.answer);
        Slots(control).mouseDrag(control, 16, 29);
        Slots(control).mouseUp(control, 60, 70);
        std::vector<std::string> expected;
        if (c.reportsPress) expected.push_back("MouseDown 5,7");
        expected.insert(expected.end(), {"MouseDrag 6,9", "MouseUp 50,50"});
        EXPECT_EQ(gEvents, expected);
    }
}

TEST_F(FacetKitTest, StandardSettersStoreWithoutRedrawingAndOwnSettersInvalidate) {
    TAVIcontrolInstance* arrow = Make("PopupArrow", At(0, 0, 10, 10));
    // Facing goes through a standard setter: the value is stored and reads back, but no
    // invalidation is requested, so the arrow changes only at the next redraw.
    SetInteger(arrow, "Facing", 5);
    EXPECT_EQ(GetInteger(arrow, "Facing"), 5);
    EXPECT_EQ(Invalidations(arrow), 0);

    TAVIcontrolInstance* placard = Make("Placard", At(0, 0, 20, 20));
    // Placard's own Value setter requests exactly one invalidation and asks the host to erase the
    // background.
    SetBoolean(placard, "Value", true);
    EXPECT_TRUE(GetBoolean(placard, "Value"));
    EXPECT_EQ(Invalidations(placard), 1);
    EXPECT_TRUE(tavhost::ControlInvalidations(placard).lastEraseBackground);
}

// ---------------------------------------------------------------------------
// Separator.

TEST_F(FacetKitTest, SeparatorIsAnEtchedLineAcrossItsLongerSide) {
    struct Case {
        const char* what;
        int16_t width, height;
        bool vertical;
    };
    // The longer side decides the axis. When width is greater than height the line is horizontal;
    // otherwise it is vertical, so a square is vertical.
    const Case cases[] = {{"wider than tall", 64, 4, false}, {"taller than wide", 4, 40, true},
                          {"square draws vertical", 10, 10, true}, {"odd height", 30, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVIcontrolInstance* separator = Make("Separator", At(30, 40, c.width, c.height));
        ASSERT_TRUE(tavhost::ClearControlPixels(separator, 0x123456));
        ASSERT_TRUE(tavhost::RedrawControl(separator));
        const tavhost::Pixels face = Face(separator);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The line is drawn at half the short side. For 64 by 4, row 2 is grey and row 3
                // white. For an odd height of 7, 7 / 2 = 3, so grey falls in row 3 and white in
                // row 4. Every other pixel keeps the marker colour.
                const int across = c.vertical ? x : y;
                const int middle = (c.vertical ? c.width : c.height) / 2;
                const uint32_t expected = across == middle       ? kSeparatorGrey
                                          : across == middle + 1 ? kWhite
                                                                 : 0xFF123456u;
                ASSERT_EQ(face.at(x, y), expected) << x << "," << y;
            }
    }
}

// ---------------------------------------------------------------------------
// PopupArrow.

TEST_F(FacetKitTest, PopupArrowPointsItsFacingFromTheTopLeftCorner) {
    struct Case {
        int32_t facing;
        std::vector<std::pair<int, int>> inside, outside;
    };
    // Points are measured from the control's corner. Because the arrow starts at that corner
    // rather than being centred, pixels past its extent stay white even inside the 10 by 10
    // control. Facings 8 and -1 must leave every probed point white.
    const Case cases[] = {
        {0, {{1, 4}, {2, 4}}, {{6, 4}, {1, 9}}},          // right, 4 by 8
        {1, {{3, 4}, {2, 4}}, {{0, 0}, {6, 4}}},          // left
        {2, {{4, 3}, {4, 2}}, {{0, 0}, {4, 6}}},          // up, 8 by 4
        {3, {{4, 1}, {2, 0}, {6, 0}}, {{4, 5}, {9, 0}}},  // down
        {7, {{2, 0}}, {{2, 3}, {5, 0}}},                  // down, small
        {8, {}, {{0, 0}, {4, 1}, {2, 2}}},                // no such facing: nothing
        {-1, {}, {{0, 0}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("facing " + std::to_string(c.facing));
        TAVIcontrolInstance* arrow = Make("PopupArrow", At(5, 5, 10, 10));
        SetInteger(arrow, "Facing", c.facing);
        // Drawn clears the area to white first, so an outside point reads white only if the arrow
        // left it untouched.
        const tavhost::Pixels face = Drawn(arrow);
        for (auto [x, y] : c.inside) EXPECT_EQ(face.at(x, y), kBlack) << x << "," << y;
        for (auto [x, y] : c.outside) EXPECT_EQ(face.at(x, y), kWhite) << x << "," << y;
    }
}

TEST_F(FacetKitTest, ADisabledPopupArrowTakesTheInsensitiveForeground) {
    TAVIcontrolInstance* arrow = Make("PopupArrow", At(5, 5, 10, 10));
    SetInteger(arrow, "Facing", 3);
    tavhost::SetControlEnabled(arrow, false);
    // (4, 1) is inside the down arrow for facing 3, as the table above shows. When the arrow is
    // disabled, that pixel takes the style's insensitive foreground instead of black.
    EXPECT_EQ(Drawn(arrow).at(4, 1), Pixel(StyleOf(arrow)->fg[GTK_STATE_INSENSITIVE]));
}

// ---------------------------------------------------------------------------
// Placard.

TEST_F(FacetKitTest, PlacardShowsItsValueWithABevelOnlyWhileEnabled) {
    struct Case {
        const char* what;
        bool enabled, value;
        GtkStateType face;
        bool foreground;  // the face takes the style's foreground colour
        uint32_t topLeft, bottomRight;  // just inside the frame; 0: the face colour
    };
    // A 0 in the last two columns means no bevel, so the disabled cases show the face colour just
    // inside the frame. For enabled placards, Value false is drawn raised and true pressed, with
    // the light and grey edges swapped.
    const Case cases[] = {
        {"raised", true, false, GTK_STATE_NORMAL, false, kWhite, kBevelGrey},
        {"pressed", true, true, GTK_STATE_ACTIVE, false, kBevelGrey, kWhite},
        {"disabled", false, false, GTK_STATE_INSENSITIVE, true, 0, 0},
        {"disabled and pressed", false, true, GTK_STATE_INSENSITIVE, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVIcontrolInstance* placard = Make("Placard", At(20, 10, 40, 30));
        SetBoolean(placard, "Value", c.value);
        tavhost::SetControlEnabled(placard, c.enabled);
        GtkStyle* style = StyleOf(placard);
        // Enabled faces use the background colour of the state chosen by Value. Disabled faces use
        // the insensitive foreground colour whatever Value holds.
        const uint32_t face = Pixel(c.foreground ? style->fg[c.face] : style->bg[c.face]);
        const tavhost::Pixels p = Drawn(placard);
        EXPECT_EQ(p.at(10, 10), face);
        // On the 40 by 30 placard, (0, 0) and (39, 29) are opposite corners of the black frame.
        // (1, 5) and (38, 5) are the first columns inside the frame on the left and on the right.
        EXPECT_EQ(p.at(0, 0), kBlack);
        EXPECT_EQ(p.at(39, 29), kBlack);
        EXPECT_EQ(p.at(1, 5), c.topLeft ? c.topLeft : face);
        EXPECT_EQ(p.at(38, 5), c.bottomRight ? c.bottomRight : face);
    }
}

// ---------------------------------------------------------------------------
// ImageWell.

TEST_F(FacetKitTest, ImageWellCentresItsImageOrStartsItAtTheCornerWhenTooBig) {
    struct Case {
        const char* what;
        int16_t width, height;  // of the well
        int imageWidth, imageHeight;
        int left, top;  // where the image lands in the well
    };
    // The offset on each axis is (well size - 4 - image size) / 2, and lands at 0 when that is
    // negative. A 20-wide well with an 18-wide image gives (20 - 4 - 18) / 2 = -1, so the image
    // starts at column 0. A 12-high well with a 10-high image starts at row 0 for the same reason.
    const Case cases[] = {
        {"centred", 32, 32, 8, 6, 10, 11},        // (32 - 4 - 8) / 2, (32 - 4 - 6) / 2
        {"wider than the well", 20, 32, 18, 6, 0, 11},
        {"taller than the well", 32, 12, 8, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVIcontrolInstance* well = Make("ImageWell", At(30, 40, c.width, c.height));
        TAVIpictureStruct* image = tavhost::NewHostPicture(c.imageWidth, c.imageHeight);
        ASSERT_NE(image, nullptr);
        // The whole picture is red, so any red pixel in the well must come from the image.
        ASSERT_TRUE(tavhost::WritePicturePixels(image, tavhost::Pixels(c.imageWidth, c.imageHeight, 0xFFFF0000u)));
        SetObject(well, "Image", image);
        // The test drops its own reference immediately; the image still draws afterwards, so the
        // well holds one of its own.
        host().Release(image);
        EXPECT_EQ(Invalidations(well), 1);
        const tavhost::Pixels p = Drawn(well);
        // The image's middle is red; the frame is drawn over its edges.
        EXPECT_EQ(p.at(c.left + c.imageWidth / 2, c.top + c.imageHeight / 2), 0xFFFF0000u);
        // For a centred image, the pixel just left of it must not be red, which shows the image
        // was not shifted or stretched leftwards. Cases placed at column 0 have no pixel to their
        // left to probe.
        if (c.left > 4) {
            EXPECT_NE(p.at(c.left - 1, c.top + c.imageHeight / 2), 0xFFFF0000u);
        }
    }
}

TEST_F(FacetKitTest, ImageWellFrameIsSunken) {
    TAVIcontrolInstance* well = Make("ImageWell", At(30, 40, 32, 32));
    const tavhost::Pixels p = Drawn(well);
    // A 32 by 32 well with no image: the outer top and left edges are dark grey with black just
    // inside them, and the right side is black at column 30 and white at 31. The inside keeps the
    // cleared white face.
    EXPECT_EQ(p.at(0, 10), kSeparatorGrey) << "left edge";
    EXPECT_EQ(p.at(10, 0), kSeparatorGrey) << "top edge";
    EXPECT_EQ(p.at(1, 10), kBlack);
    EXPECT_EQ(p.at(30, 10), kBlack);
    EXPECT_EQ(p.at(31, 10), kWhite);
    EXPECT_EQ(p.at(10, 10), kWhite) << "inside the well";
}

TEST_F(FacetKitTest, ImageWellLetsGoOfItsImage) {
    TAVIcontrolInstance* well = Make("ImageWell", At(0, 0, 32, 32));
    TAVIpictureStruct* first = tavhost::NewHostPicture(4, 4);
    TAVIpictureStruct* second = tavhost::NewHostPicture(4, 4);
    // Each set replaces the picture the well holds: first is replaced by second, second by null,
    // and then second is taken again. Only the test's own references are released below.
    SetObject(well, "Image", first);
    SetObject(well, "Image", second);
    SetObject(well, "Image", nullptr);
    SetObject(well, "Image", second);
    host().Release(first);
    host().Release(second);
    // The ledger check at the end of the test proves the last one goes with the well.
}

// ---------------------------------------------------------------------------
// DisclosureTriangle.

TEST_F(FacetKitTest, DisclosureTrianglePointsByValueAndFacing) {
    struct Case {
        const char* what;
        bool value;
        int32_t facing;
        std::vector<std::pair<int, int>> filled, empty;
    };
    // 18 high: collapsed triangles start 4 pixels down (9 - 5), expanded 5 (9 - 4).
    const Case cases[] = {
        {"collapsed right", false, 0, {{3, 9}, {4, 9}}, {{3, 3}, {8, 9}}},
        {"collapsed left", false, 1, {{6, 9}, {5, 9}}, {{1, 9}, {6, 3}}},
        {"expanded", true, 0, {{5, 8}, {5, 9}}, {{5, 5}, {5, 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVIcontrolInstance* triangle = Make("DisclosureTriangle", At(40, 50, 18, 18));
        SetInteger(triangle, "Facing", c.facing);
        SetBoolean(triangle, "Value", c.value);
        // A filled pixel may be the normal background or black, so either is accepted. Empty
        // pixels must keep the cleared white.
        const uint32_t normal = Pixel(StyleOf(triangle)->bg[GTK_STATE_NORMAL]);
        const tavhost::Pixels p = Drawn(triangle);
        for (auto [x, y] : c.filled) {
            const uint32_t pixel = p.at(x, y);
            EXPECT_TRUE(pixel == normal || pixel == kBlack) << x << "," << y << " is " << std::hex << pixel;
        }
        for (auto [x, y] : c.empty) EXPECT_EQ(p.at(x, y), kWhite) << x << "," << y;
    }
}

TEST_F(FacetKitTest, DisclosureTriangleTogglesOnAReleaseInsideOnly) {
    TAVIcontrolInstance* triangle = Make("DisclosureTriangle", At(40, 50, 18, 18));
    const TAVIcontrolBehaviour& slots = Slots(triangle);
    // The bounds run from (40, 50) to (58, 68) with the far edges excluded, so (10, 10) is refused
    // and (45, 55) is taken.
    EXPECT_FALSE(slots.mouseDown(triangle, 10, 10)) << "outside";
    EXPECT_TRUE(slots.mouseDown(triangle, 45, 55));
    const uint32_t active = Pixel(StyleOf(triangle)->bg[GTK_STATE_ACTIVE]);
    // The pressed look is painted during mouseDown itself, so Face reads it without any redraw.
    EXPECT_EQ(Face(triangle).at(4, 9), active) << "drawn pressed at once";
    slots.mouseDrag(triangle, 100, 100);
    slots.mouseUp(triangle, 100, 100);
    // Releasing outside cancels: Value stays false and no Action fires. The triangle's presses
    // never reach the MouseDown handler either, so gEvents stays empty.
    EXPECT_FALSE(GetBoolean(triangle, "Value")) << "released outside";
    EXPECT_THAT(gEvents, IsEmpty());

    slots.mouseDown(triangle, 45, 55);
    slots.mouseDrag(triangle, 100, 100);
    // Dragging back inside restores the pressed state, so the release that follows counts.
    slots.mouseDrag(triangle, 46, 56);
    EXPECT_EQ(Face(triangle).at(4, 9), active) << "pressed again back inside";
    const int32_t before = Invalidations(triangle);
    slots.mouseUp(triangle, 57, 67);  // the last pixel inside
    // This release toggles Value to true, fires Action once and adds exactly one invalidation.
    EXPECT_TRUE(GetBoolean(triangle, "Value"));
    EXPECT_THAT(gEvents, ElementsAre("Action"));
    EXPECT_EQ(Invalidations(triangle), before + 1);
}

TEST_F(FacetKitTest, DisclosureTriangleValueSetterAlwaysFiresAction) {
    TAVIcontrolInstance* triangle = Make("DisclosureTriangle", At(0, 0, 18, 18));
    // Setting Value fires Action and invalidates every time, even without a change. Here false is
    // set over the initial false and true is set twice, and each set counts.
    SetBoolean(triangle, "Value", false);
    SetBoolean(triangle, "Value", true);
    SetBoolean(triangle, "Value", true);
    EXPECT_THAT(gEvents, ElementsAre("Action", "Action", "Action"));
    EXPECT_EQ(Invalidations(triangle), 3);
    // Facing goes through a standard setter, which does not invalidate.
    SetInteger(triangle, "Facing", 1);
    EXPECT_EQ(Invalidations(triangle), 3) << "facing shows at the next redraw";
}

TEST_F(FacetKitTest, DisclosureTriangleKeysAndFocus) {
    TAVIcontrolInstance* triangle = Make("DisclosureTriangle", At(0, 0, 18, 18));
    const TAVIcontrolBehaviour& slots = Slots(triangle);
    // Focus is opt-in through AcceptFocus. Before it is set, acceptsFocus is false, gotFocus is
    // ignored and every key is refused.
    EXPECT_FALSE(slots.acceptsFocus(triangle));
    slots.gotFocus(triangle);
    EXPECT_FALSE(slots.keyDown(triangle, 13)) << "focus is not taken by default";
    SetBoolean(triangle, "AcceptFocus", true);
    slots.gotFocus(triangle);
    slots.gotFocus(triangle);  // told once
    // Only 32 and 13 are taken, and each toggles Value and fires Action. 'a' is refused and
    // changes nothing.
    EXPECT_FALSE(slots.keyDown(triangle, 'a'));
    EXPECT_TRUE(slots.keyDown(triangle, 32));
    EXPECT_TRUE(GetBoolean(triangle, "Value"));
    EXPECT_TRUE(slots.keyDown(triangle, 13));
    EXPECT_FALSE(GetBoolean(triangle, "Value"));
    // A second lostFocus, like the second gotFocus, adds no event.
    slots.lostFocus(triangle);
    slots.lostFocus(triangle);
    EXPECT_THAT(gEvents, ElementsAre("GotFocus", "Action", "Action", "LostFocus"));
}

// ---------------------------------------------------------------------------
// ProgressWheel.

// The dots' corners, and the shades from the darkest.
const std::pair<int, int> kDots[8] = {{2, 2}, {0, 6}, {2, 10}, {6, 12}, {10, 10}, {12, 6}, {10, 2}, {6, 0}};
// Indexed by phase: at phase p, dot i shows kShades[(p + i) % 8].
const uint32_t kShades[8] = {0xFF64686A, 0xFF717577, 0xFF7D8183, 0xFF8A8E90,
                             0xFF979B9D, 0xFFA4A8AA, 0xFFB0B4B6, 0xFFBDC1C3};

// The wheel's phase, read off the shade of its first dot.
int PhaseShown(const tavhost::Pixels& face) {
    // The +1 moves the probe from the dot's corner into the dot. The function returns -1 when the
    // pixel matches none of the shades.
    const uint32_t first = face.at(kDots[0].first + 1, kDots[0].second + 1);
    for (int phase = 0; phase < 8; ++phase)
        if (kShades[phase] == first) return phase;
    return -1;
}

TEST_F(FacetKitTest, ProgressWheelDotsTakeTheShadesOfItsPhase) {
    TAVIcontrolInstance* wheel = Make("ProgressWheel", At(20, 30, 16, 16));
    tavhost::SetTicks(100);
    Slots(wheel).idle(wheel);  // phase 1
    const tavhost::Pixels face = Drawn(wheel);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(face.at(kDots[i].first + 1, kDots[i].second + 1), kShades[(1 + i) % 8]) << "dot " << i;
    EXPECT_EQ(face.at(7, 7), kWhite) << "the middle stays clear";
}

TEST_F(FacetKitTest, ProgressWheelTurnsAtMostOnceInElevenTicksAndOnlyWhenShown) {
    TAVIcontrolInstance* wheel = Make("ProgressWheel", At(20, 30, 16, 16));
    const TAVIcontrolBehaviour& slots = Slots(wheel);
    // A turn needs at least 11 ticks since the last one. At 1010 only ten ticks have passed and
    // the wheel does not turn; at 1011 it turns to phase 2.
    tavhost::SetTicks(1000);
    slots.idle(wheel);
    EXPECT_EQ(PhaseShown(Face(wheel)), 1) << "drawn at once";
    tavhost::AdvanceTicks(10);
    slots.idle(wheel);
    EXPECT_EQ(PhaseShown(Face(wheel)), 1) << "ten ticks are not enough";
    tavhost::AdvanceTicks(1);
    slots.idle(wheel);
    EXPECT_EQ(PhaseShown(Face(wheel)), 2);

    // With 100 ticks due, idling while the control is hidden, and then while its tab panel is
    // hidden, must leave the phase at 2.
    tavhost::AdvanceTicks(100);
    tavhost::SetControlVisible(wheel, false);
    slots.idle(wheel);
    tavhost::SetControlVisible(wheel, true);
    tavhost::SetTabPanelVisible(wheel, false);
    slots.idle(wheel);
    tavhost::SetTabPanelVisible(wheel, true);
    EXPECT_EQ(PhaseShown(Drawn(wheel)), 3) << "hidden it did not turn; the redraw turned it";
}

TEST_F(FacetKitTest, ADisabledProgressWheelIsLightGreyAndStillTurns) {
    TAVIcontrolInstance* wheel = Make("ProgressWheel", At(20, 30, 16, 16));
    tavhost::SetControlEnabled(wheel, false);
    tavhost::SetTicks(500);
    const tavhost::Pixels face = Drawn(wheel);
    // A disabled wheel draws every dot in the lightest shade, whatever its phase.
    for (auto [x, y] : kDots) EXPECT_EQ(face.at(x + 1, y + 1), kShades[7]);
    tavhost::SetControlEnabled(wheel, true);
    EXPECT_EQ(PhaseShown(Drawn(wheel)), 1) << "turned while disabled, drawn now";
}

TEST_F(FacetKitTest, ProgressWheelPutsTheProgramsForeColorBack) {
    TAVIcontrolInstance* wheel = Make("ProgressWheel", At(4, 6, 16, 16));
    TAVIpictureStruct* picture = tavhost::NewHostPicture(40, 40);
    TAVIgraphicsStruct* graphics = tavhost::PictureGraphics(picture);
    ASSERT_NE(graphics, nullptr);
    // The program's ForeColor is set on the graphics so the test can see whether drawing the dots
    // leaves it altered.
    ASSERT_TRUE(Service<TAVISetPropValueColor_fn>(tavi::lookup::TAVISetPropValueColor)(graphics, "ForeColor", 0x00FF00));
    // The origin (2, 3) shifts where the offscreen drawing lands in the picture.
    tavhost::SetGraphicsOrigin(graphics, 2, 3);
    Slots(wheel).drawOffscreen(wheel, graphics);
    uint32_t after = 0;
    ASSERT_TRUE(Service<TAVIGetPropValueColor_fn>(tavi::lookup::TAVIGetPropValueColor)(graphics, "ForeColor", &after));
    // After drawing, ForeColor must equal the colour set before drawOffscreen.
    EXPECT_EQ(after, 0x00FF00u);
    tavhost::Pixels p;
    ASSERT_TRUE(tavhost::ReadPicturePixels(picture, p));
    // Offscreen at the bounds less the graphics' origin: (4 - 2, 6 - 3).
    EXPECT_EQ(p.at(2 + 2 + 1, 3 + 2 + 1), kShades[0]);
    host().Release(graphics);
    host().Release(picture);
}

// ---------------------------------------------------------------------------
// UpDownArrows.

TEST_F(FacetKitTest, UpDownArrowsFireOnThePressWithinTheirThirteenByTwentyThree) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool taken;
        const char* fired;
    };
    // Bounds from (10, 20), 13 x 30: the arrows take the top 23 rows.
    const Case cases[] = {
        {"up half", 15, 25, true, "Up"},
        {"last row of the up half", 15, 31, true, "Up"},
        {"first row of the down half", 15, 32, true, "Down"},
        {"last row of the arrows", 22, 42, true, "Down"},
        {"below the arrows", 15, 43, false, nullptr},
        {"right of the arrows", 23, 25, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVIcontrolInstance* arrows = Make("UpDownArrows", At(10, 20, 13, 30));
        gEvents.clear();
        EXPECT_EQ(Slots(arrows).mouseDown(arrows, c.x, c.y), c.taken);
        Slots(arrows).mouseUp(arrows, c.x, c.y);
        if (c.fired)
            EXPECT_THAT(gEvents, ElementsAre(c.fired));
        else
            EXPECT_THAT(gEvents, IsEmpty());
    }
    // A disabled control refuses a press that falls on its arrows and fires nothing.
    TAVIcontrolInstance* disabled = Make("UpDownArrows", At(10, 20, 13, 23));
    tavhost::SetControlEnabled(disabled, false);
    gEvents.clear();
    EXPECT_FALSE(Slots(disabled).mouseDown(disabled, 15, 25));
    EXPECT_THAT(gEvents, IsEmpty());
}

TEST_F(FacetKitTest, UpDownArrowsTakeArrowKeysOnlyWithFocus) {
    TAVIcontrolInstance* arrows = Make("UpDownArrows", At(10, 20, 13, 23));
    const TAVIcontrolBehaviour& slots = Slots(arrows);
    EXPECT_FALSE(slots.acceptsFocus(arrows));
    slots.gotFocus(arrows);
    // Without AcceptFocus, gotFocus is ignored and key 30 is refused.
    EXPECT_FALSE(slots.keyDown(arrows, 30)) << "no focus without AcceptFocus";
    SetBoolean(arrows, "AcceptFocus", true);
    EXPECT_TRUE(slots.acceptsFocus(arrows));
    slots.gotFocus(arrows);
    // While focused, 30 fires Up and 31 fires Down; 13 is refused.
    EXPECT_TRUE(slots.keyDown(arrows, 30));
    EXPECT_TRUE(slots.keyDown(arrows, 31));
    EXPECT_FALSE(slots.keyDown(arrows, 13));
    slots.lostFocus(arrows);
    // After lostFocus, key 30 is refused again.
    EXPECT_FALSE(slots.keyDown(arrows, 30));
    EXPECT_THAT(gEvents, ElementsAre("GotFocus", "Up", "Down", "LostFocus"));
}

TEST_F(FacetKitTest, UpDownArrowsHoverFollowsThePointer) {
    TAVIcontrolInstance* arrows = Make("UpDownArrows", At(10, 20, 13, 23));
    const TAVIcontrolBehaviour& slots = Slots(arrows);
    slots.mouseMove(arrows, 15, 25);
    slots.mouseMove(arrows, 15, 40);
    slots.mouseExit(arrows);
    // The move into the up half, the move into the down half and the exit each request one redraw,
    // three in all.
    EXPECT_EQ(Invalidations(arrows), 3);
    // Painted by the theme: the face changes between a hovered, pressed up
    // arrow and a plain one.
    const tavhost::Pixels plain = Drawn(arrows);
    slots.mouseMove(arrows, 15, 25);
    slots.mouseDown(arrows, 15, 25);
    // The press repaints at once, so Face reads the pressed, hovered look without a redraw.
    const tavhost::Pixels pressed = Face(arrows);
    EXPECT_NE(plain.argb, pressed.argb);
    // The release ends the press so that the control is not left held when the test finishes.
    slots.mouseUp(arrows, 15, 25);
}

}  // namespace
}  // namespace facetkit_test
