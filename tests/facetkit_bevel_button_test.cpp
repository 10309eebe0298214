// BevelButton as programs set it up, click it, read it and see it drawn:
// its defaults, caption and accelerator, menu rows, receivers, the three
// button types, the popup menu, keys and focus, and its face, bevel and text.
#include "facetkit_fixture.h"

namespace facetkit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;


// ---------------------------------------------------------------------------
// Set-up and properties.

TEST_F(BevelButtonTest, StartsWithTheHostsCaptionAndFontCentredAndTakingFocus) {
    // Defaults as the program reads them back before any setter runs. There is no native handle,
    // and no back colour is used until HasBackColor is set.
    EXPECT_EQ(StringProperty("Caption"), "Untitled");
    EXPECT_EQ(StringProperty("TextFont"), "System");
    EXPECT_EQ(GetInteger(button_, "CaptionPlacement"), 1);
    EXPECT_EQ(GetInteger(button_, "CaptionAlign"), 3);
    EXPECT_TRUE(GetBoolean(button_, "AcceptFocus"));
    EXPECT_TRUE(Slots(button_).acceptsFocus(button_));
    EXPECT_FALSE(GetBoolean(button_, "HasBackColor"));
    EXPECT_EQ(GetInteger(button_, "MenuValue"), 0);
    EXPECT_EQ(Slots(button_).nativeHandle(button_), nullptr);
}

TEST_F(BevelButtonTest, NewInstanceDefaultsTakeTheHostsFontAndSize) {
    tavhost::HostConfig config;
    config.defaultControlFont = "Serif";
    config.defaultControlFontSize = 13;
    // StartOver begins again under the new config, so the button is made again below.
    StartOver(config);
    button_ = Make("BevelButton", kBevelBounds);
    SetString(button_, "TextFont", "Mono");
    // newInstanceDefaults replaces a TextFont already set ("Mono") with the host's default font.
    // It also sets TextSize to the host's default size, read back as a single through the host
    // service.
    Slots(button_).newInstanceDefaults(button_);
    EXPECT_EQ(StringProperty("TextFont"), "Serif");
    float size = 0;
    EXPECT_TRUE(Service<TAVIGetPropValueSingle_fn>(tavi::lookup::TAVIGetPropValueSingle)(button_, "TextSize", &size));
    EXPECT_EQ(size, 13.0f);
}

// Only some setters invalidate. Caption does, once, and it also becomes the control's accelerator.
// TextFont and Bevel only store. IconAlign and Value invalidate once each, and captionRefresh once
// more: counts go 1, 1, 3, 4.
TEST_F(BevelButtonTest, ACaptionShowsAtTheNextRedrawAndBecomesTheAccelerator) {
    SetString(button_, "Caption", "&Save");
    EXPECT_EQ(StringProperty("Caption"), "&Save");
    EXPECT_EQ(tavhost::ControlAccelerator(button_), "&Save");
    EXPECT_EQ(Invalidations(button_), 1);
    SetString(button_, "TextFont", "Serif");
    SetInteger(button_, "Bevel", 2);
    EXPECT_EQ(Invalidations(button_), 1) << "standard setters store only";
    SetInteger(button_, "IconAlign", 2);
    SetBoolean(button_, "Value", true);
    EXPECT_EQ(Invalidations(button_), 3);
    Slots(button_).captionRefresh(button_);
    EXPECT_EQ(Invalidations(button_), 4);
}

// MenuValue keeps the low 16 bits as a signed value: 65636 reads 100, and 40000 reads 40000 −
// 65536 = −25536. Setting it never invalidates.
TEST_F(BevelButtonTest, MenuValueKeepsSixteenSignedBits) {
    const std::pair<int32_t, int32_t> cases[] = {{3, 3}, {65536 + 100, 100}, {-1, -1}, {40000, 40000 - 65536},
                                                 {32767, 32767}};
    for (auto [set, read] : cases) {
        SetInteger(button_, "MenuValue", set);
        EXPECT_EQ(GetInteger(button_, "MenuValue"), read) << set;
    }
    EXPECT_EQ(Invalidations(button_), 0);
}

// Bevels 3, 5, 6 and 7 read back as set until the button is drawn, then read 0. Bevel 7 also turns
// ButtonType to 1. ButtonType is reset before each case so that change does not carry into the
// next.
TEST_F(BevelButtonTest, BevelsThreeFiveSixAndSevenReadBackAsZeroAfterADraw) {
    struct Case {
        int32_t bevel;
        int32_t readBack;
        int32_t buttonType;
    };
    const Case cases[] = {{3, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 1}, {4, 4, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        SetInteger(button_, "ButtonType", 0);
        SetInteger(button_, "Bevel", c.bevel);
        EXPECT_EQ(GetInteger(button_, "Bevel"), c.bevel) << "until drawn";
        Drawn(button_);
        EXPECT_EQ(GetInteger(button_, "Bevel"), c.readBack) << c.bevel;
        EXPECT_EQ(GetInteger(button_, "ButtonType"), c.buttonType) << c.bevel;
    }
}

// ---------------------------------------------------------------------------
// Menu rows.

TEST_F(BevelButtonTest, RowsAreAddedInsertedAndRemovedByIndexCountingSeparators) {
    // A separator is a row of its own and reads as an empty string, so it counts in every index.
    AddRow("one");
    AddSeparator();
    AddRow("three");
    EXPECT_THAT(Rows(), ElementsAre("one", "", "three"));
    // Insert indexes are clamped: 0 and −5 both go to the front, 2 lands after "first", and 99
    // appends.
    InsertRow(0, "first");
    InsertRow(-5, "before all");
    InsertRow(2, "second");
    InsertRow(99, "last");
    EXPECT_THAT(Rows(), ElementsAre("before all", "first", "second", "one", "", "three", "last"));
    // Index 4 is the separator. Indexes 99 and −1 are out of range and remove nothing, without
    // raising.
    RemoveRow(4);
    RemoveRow(99);
    RemoveRow(-1);
    EXPECT_THAT(Rows(), ElementsAre("before all", "first", "second", "one", "three", "last"));
    RemoveRow(0);  // a text row: its text goes with it, as the ledger shows at the end
    EXPECT_THAT(Rows(), ElementsAre("first", "second", "one", "three", "last"));
    Method<RowsMethod>("DeleteAllRows")(button_);
    EXPECT_THAT(Rows(), IsEmpty());
    // An index past the end of an empty list still inserts, as the only row.
    InsertRow(3, "into an empty list");
    EXPECT_THAT(Rows(), ElementsAre("into an empty list"));
    EXPECT_EQ(Invalidations(button_), 0) << "rows never redraw";
}

TEST_F(BevelButtonTest, ListReadsAndReplacesRowsAndRaisesOutOfBoundsPastThem) {
    AddRow("one");
    AddSeparator();
    AddRow("three");
    TAVIstringStruct* text = String("replaced");
    // The assigning form of List is found by its full signature through the host's method lookup
    // and called as a plain function.
    auto assign = reinterpret_cast<void (*)(TAVIcontrolInstance*, int32_t, TAVIstringStruct*)>(
        Service<TAVILoadObjectMethod_fn>(tavi::lookup::TAVILoadObjectMethod)(button_, "List(row As Integer, Assigns value As String)"));
    auto list = Method<GetRowMethod>("List(row As Integer) As String");
    ASSERT_NE(assign, nullptr) << "List is assignable";
    assign(button_, 2, text);
    assign(button_, 1, text);  // a separator takes the text and stays a separator
    EXPECT_THAT(Rows(), ElementsAre("one", "replaced", "replaced"));
    // Rows 3 and 5 lie past the three rows and −1 lies before them. Reading answers nil and
    // assigning changes nothing, and both raise OutOfBoundsException.
    for (int32_t row : {3, 5, -1}) {
        EXPECT_EQ(list(button_, row), nullptr);
        auto raised = tavhost::TakeException();
        ASSERT_TRUE(raised) << "List(" << row << ")";
        EXPECT_EQ(raised->className, "OutOfBoundsException");
        assign(button_, row, text);
        raised = tavhost::TakeException();
        ASSERT_TRUE(raised) << "List(" << row << ") = ...";
        EXPECT_EQ(raised->className, "OutOfBoundsException");
    }
    host().Release(text);
}

// ---------------------------------------------------------------------------
// Pressing.

TEST_F(BevelButtonTest, ButtonTypesDecideWhatAClickDoesToValue) {
    // Type 0 never keeps Value true. Type 1 flips it on each click. Type 2 sets it and keeps it
    // set. Each click fires Action once, six in all.
    struct Case {
        int32_t buttonType;
        bool afterOne, afterTwo;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        SetBoolean(button_, "Value", false);
        SetInteger(button_, "ButtonType", c.buttonType);
        Click(kCentreX, kCentreY);
        EXPECT_EQ(GetBoolean(button_, "Value"), c.afterOne) << c.buttonType;
        Click(kCentreX, kCentreY);
        EXPECT_EQ(GetBoolean(button_, "Value"), c.afterTwo) << c.buttonType;
    }
    EXPECT_EQ(gEvents, std::vector<std::string>(6, "Action"));
}

// The button spans 10..70 across and 20..42 down in these coordinates, as the MouseDown offsets
// below show. A release exactly on the right edge (70) or bottom edge (42) still counts, but 71
// does not.
TEST_F(BevelButtonTest, AReleaseOnTheRightOrBottomEdgeStillFires) {
    const std::pair<int32_t, int32_t> inside[] = {{70, 31}, {40, 42}, {10, 20}, {70, 42}};
    for (auto [x, y] : inside) {
        gEvents.clear();
        Slots(button_).mouseDown(button_, kCentreX, kCentreY);
        Slots(button_).mouseUp(button_, x, y);
        EXPECT_THAT(gEvents, ElementsAre("Action")) << x << "," << y;
    }
    gEvents.clear();
    Slots(button_).mouseDown(button_, kCentreX, kCentreY);
    Slots(button_).mouseUp(button_, 71, 31);
    EXPECT_THAT(gEvents, IsEmpty()) << "past the right edge";
}

// While dragging, x = 70 counts as outside and shows the normal face, unlike a release at the same
// point. x = 69 shows it pressed again.
TEST_F(BevelButtonTest, DraggingOntoTheEdgeShowsTheButtonReleased) {
    GtkStyle* style = StyleOf(button_);
    Slots(button_).mouseDown(button_, kCentreX, kCentreY);
    EXPECT_EQ(Face(button_).at(5, 5), Pixel(style->bg[GTK_STATE_ACTIVE])) << "pressed at once";
    Slots(button_).mouseDrag(button_, 70, 31);
    EXPECT_EQ(Face(button_).at(5, 5), Pixel(style->bg[GTK_STATE_NORMAL])) << "the right edge is outside for a drag";
    Slots(button_).mouseDrag(button_, 69, 31);
    EXPECT_EQ(Face(button_).at(5, 5), Pixel(style->bg[GTK_STATE_ACTIVE]));
    Slots(button_).mouseUp(button_, 69, 31);
}

// A MouseDown handler answering true claims the press: the drag is not reported, the button does
// not press, and no Action fires. MouseUp arrives in control coordinates, (17,24) − (10,20) = 7,4.
// The next press without a claim fires Action as usual.
TEST_F(BevelButtonTest, AClaimedMouseDownLeavesTheButtonUnpressedAndReportsTheRelease) {
    gMouseDownAnswer = true;
    tavhost::SetEventHandler(button_, "MouseDown", reinterpret_cast<TAVIfunction>(&OnMouseDown));
    tavhost::SetEventHandler(button_, "MouseUp", reinterpret_cast<TAVIfunction>(&OnMouseUpAnswering));
    EXPECT_TRUE(Slots(button_).mouseDown(button_, 15, 22));
    Slots(button_).mouseDrag(button_, 16, 23);
    Slots(button_).mouseUp(button_, 17, 24);
    EXPECT_THAT(gEvents, ElementsAre("MouseDown 5,2", "MouseUp 7,4"));
    gEvents.clear();
    gMouseDownAnswer = false;
    Click(kCentreX, kCentreY);
    EXPECT_THAT(gEvents, ElementsAre("MouseDown 30,11", "Action")) << "the claim lasts one press";
}

// Disabled, the button still answers true to the press, so the click is taken, but no event
// reaches the program.
TEST_F(BevelButtonTest, ADisabledButtonTakesTheMouseAndDoesNothing) {
    tavhost::SetControlEnabled(button_, false);
    EXPECT_TRUE(Slots(button_).mouseDown(button_, kCentreX, kCentreY));
    Slots(button_).mouseUp(button_, kCentreX, kCentreY);
    EXPECT_THAT(gEvents, IsEmpty());
}

// Receivers are told newest first, and the program's Action comes after them. actionRequest tells
// the remaining receiver again.
TEST_F(BevelButtonTest, ReceiversHearTheActionNewestFirstBeforeTheProgram) {
    TAVIobjectStruct* first = tavhost::NewActionRecorder();
    TAVIobjectStruct* second = tavhost::NewActionRecorder();
    auto add = Method<ReceiverMethod>("addActionNotificationReceiver(receiver As actionNotificationReceiver)");
    auto remove = Method<ReceiverMethod>("removeActionNotificationReceiver(receiver As actionNotificationReceiver)");
    add(button_, first);
    add(button_, second);
    Click(kCentreX, kCentreY);
    EXPECT_THAT(tavhost::PerformedActions(), ElementsAre(second, first));
    EXPECT_THAT(gEvents, ElementsAre("Action"));
    remove(button_, second);
    remove(button_, second);  // gone already: ignored
    Slots(button_).actionRequest(button_);
    EXPECT_THAT(tavhost::PerformedActions(), ElementsAre(second, first, first));
    host().Release(first);
    host().Release(second);
    // The button still holds the first; the ledger shows it let go with the button.
}

TEST_F(BevelButtonTest, ReturnAndSpaceClickAFocusedButton) {
    // Return (13) and space (32) act only while focused, answering true and firing Action; other
    // keys answer false. With AcceptFocus off, gotFocus reports nothing and Return is ignored.
    EXPECT_FALSE(Slots(button_).keyDown(button_, 13)) << "not focused";
    Slots(button_).gotFocus(button_);
    EXPECT_TRUE(Slots(button_).keyDown(button_, 13));
    EXPECT_TRUE(Slots(button_).keyDown(button_, 32));
    EXPECT_FALSE(Slots(button_).keyDown(button_, 'x'));
    Slots(button_).lostFocus(button_);
    EXPECT_THAT(gEvents, ElementsAre("GotFocus", "Action", "Action", "LostFocus"));
    SetBoolean(button_, "AcceptFocus", false);
    gEvents.clear();
    Slots(button_).gotFocus(button_);
    EXPECT_FALSE(Slots(button_).keyDown(button_, 13));
    EXPECT_THAT(gEvents, IsEmpty());
}

// ---------------------------------------------------------------------------
// Drawing.

TEST_F(BevelButtonTest, TheFaceShowsTheButtonsState) {
    // Each case checks the centre face colour and the black outline at both corners. It also
    // checks the bevel: the top-left line at (1,10) and the bottom-right line at (58,10) swap
    // white and grey when the button is down.
    GtkStyle* style = StyleOf(button_);
    struct Case {
        const char* what;
        bool value, enabled, hover, backColor;
        uint32_t face;
        uint32_t light;  // the bevel's top-left line
    };
    const Case cases[] = {
        {"normal", false, true, false, false, Pixel(style->bg[GTK_STATE_NORMAL]), kWhite},
        {"under the pointer", false, true, true, false, Pixel(style->bg[GTK_STATE_PRELIGHT]), kWhite},
        {"down", true, true, false, false, Pixel(style->bg[GTK_STATE_ACTIVE]), kBevelGrey},
        {"disabled", false, false, false, false, Pixel(style->bg[GTK_STATE_INSENSITIVE]), kWhite},
        {"its own back colour", true, true, false, true, 0xFF336699u, kBevelGrey},
    };
    // An empty caption keeps text off the centre pixel checked as face.
    SetString(button_, "Caption", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBoolean(button_, "Value", c.value);
        tavhost::SetControlEnabled(button_, c.enabled);
        if (c.hover)
            Slots(button_).mouseEnter(button_);
        else
            Slots(button_).mouseExit(button_);
        SetBoolean(button_, "HasBackColor", c.backColor);
        // BackColor is set in every case but shows only when HasBackColor is on, drawn opaque as
        // 0xFF336699.
        SetInteger(button_, "BackColor", 0x336699);
        const tavhost::Pixels p = Drawn(button_);
        EXPECT_EQ(p.at(30, 11), c.face);
        EXPECT_EQ(p.at(0, 0), kBlack);
        EXPECT_EQ(p.at(59, 21), kBlack);
        EXPECT_EQ(p.at(1, 10), c.light);
        EXPECT_EQ(p.at(58, 10), c.light == kWhite ? kBevelGrey : kWhite);
    }
}

// Drawings of the same button that must come out alike, or not.
struct Appearance {
    const char* caption = "Save";
    const char* font = "System";
    float size = 0;
    int32_t unit = 0;
};

class BevelTextTest : public BevelButtonTest {
protected:
    // All four text settings are written before every draw, so no case inherits another's font,
    // size or unit.
    tavhost::Pixels DrawnAs(const Appearance& a) {
        SetString(button_, "Caption", a.caption);
        SetString(button_, "TextFont", a.font);
        EXPECT_TRUE(Service<TAVISetPropValueDouble_fn>(tavi::lookup::TAVISetPropValueDouble)(button_, "TextSize", a.size));
        SetInteger(button_, "TextUnit", a.unit);
        return Drawn(button_);
    }
};

// A lone ampersand is hidden: "S&ave" draws as "Save". A doubled one draws one "&", and a third
// after it is hidden like a lone one.
TEST_F(BevelTextTest, AmpersandsMarkTheMnemonicAndADoubledOneShows) {
    EXPECT_EQ(DrawnAs({"Save"}).argb, DrawnAs({"S&ave"}).argb) << "a single ampersand is not shown";
    EXPECT_EQ(DrawnAs({"Sa"}).argb, DrawnAs({"&S&a"}).argb);
    EXPECT_NE(DrawnAs({"S&&ave"}).argb, DrawnAs({"Save"}).argb) << "a doubled one shows as one";
    EXPECT_EQ(DrawnAs({"S&&ave"}).argb, DrawnAs({"S&&&ave"}).argb);
}

// Size 0 means 10 points in any unit. Unit 0 at 12 draws like unit 2 at 10, and unit 1 at 12 draws
// like unit 2 at 9. "System" in any case, and an empty name, both draw as Sans.
TEST_F(BevelTextTest, SizesInEachUnitComeToTheSamePoints) {
    struct Case {
        const char* what;
        Appearance a, b;
    };
    const Case alike[] = {
        {"no size is 10 points in any unit", {"Save", "System", 0, 0}, {"Save", "System", 0, 3}},
        {"no size is 10 points", {"Save", "System", 0, 1}, {"Save", "System", 10, 2}},
        {"12 by default is 10 points", {"Save", "System", 12, 0}, {"Save", "System", 10, 2}},
        {"12 pixels are 9 points", {"Save", "System", 12, 1}, {"Save", "System", 9, 2}},
        {"System in any case is Sans", {"Save", "sYsTeM", 10, 2}, {"Save", "Sans", 10, 2}},
        {"no font name is Sans", {"Save", "", 10, 2}, {"Save", "Sans", 10, 2}},
    };
    for (const Case& c : alike) EXPECT_EQ(DrawnAs(c.a).argb, DrawnAs(c.b).argb) << c.what;
    EXPECT_NE(DrawnAs({"Save", "System", 14, 2}).argb, DrawnAs({"Save", "System", 10, 2}).argb)
        << "sizes do change the text";
}

// Only a pixel-for-pixel match with the style's insensitive foreground counts; one such pixel is
// enough.
TEST_F(BevelButtonTest, ADisabledCaptionIsDrawnInTheInsensitiveColour) {
    SetString(button_, "Caption", "WWWW");
    tavhost::SetControlEnabled(button_, false);
    const tavhost::Pixels p = Drawn(button_);
    const uint32_t insensitive = Pixel(StyleOf(button_)->fg[GTK_STATE_INSENSITIVE]);
    int inked = 0;
    for (uint32_t pixel : p.argb) inked += pixel == insensitive;
    EXPECT_GT(inked, 0) << "embossed text in the insensitive foreground";
}

}  // namespace
}  // namespace facetkit_test
