// Where the controls of libTWFacetKit put each pixel: every pixel of a
// drawing held against a model built here from the controls' geometry (the
// corners of each triangle, the lines of each frame and bevel, the boxes an
// icon and a caption go in), never against an earlier drawing. Polygons are
// filled by the X server's rule, modelled below; lines are one pixel wide.
#include <pango/pango.h>

#include <algorithm>
#include <ctime>

#include "facetkit_fixture.h"
#include "plugin_imports.h"

namespace facetkit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t kBackground = 0xFF123456u;

TAVIrect At(int16_t left, int16_t top, int16_t width, int16_t height) {
    return {top, left, int16_t(top + height), int16_t(left + width)};
}

// ---------------------------------------------------------------------------
// The model.

struct Point {
    double x, y;
};

// A filled polygon covers the pixels whose point (x, y) lies inside it, the
// corners being points of the same grid; a point on an edge counts when the
// inside lies just right of it, or just below it on a horizontal edge. So a
// span runs from its left edge up to, not including, its right one. Nudging
// the point right, and a far smaller step down, before a strict test says the
// same.
bool FillCovers(const std::vector<Point>& corners, int x, int y) {
    const double px = x + 1e-6, py = y + 1e-9;
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point a = corners[i], b = corners[j];
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// The pixels of a one-pixel line between two points, both ends included; the
// controls draw only lines that are straight or at 45 degrees.
std::vector<std::pair<int, int>> LinePixels(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> pixels;
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
    for (int i = 0; i <= steps; ++i) pixels.push_back({x0 + i * dx, y0 + i * dy});
    return pixels;
}

// A picture of the expected colours, painted as the control paints.
struct Model {
    tavhost::Pixels pixels;
    Model(int width, int height, uint32_t background) : pixels(width, height, background) {}
    void Set(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < pixels.width && y < pixels.height) pixels.argb[size_t(y * pixels.width + x)] = colour;
    }
    void Fill(const std::vector<Point>& corners, uint32_t colour) {
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (FillCovers(corners, x, y)) Set(x, y, colour);
    }
    void Line(int x0, int y0, int x1, int y1, uint32_t colour) {
        for (auto [x, y] : LinePixels(x0, y0, x1, y1)) Set(x, y, colour);
    }
    // An outline of (w + 1) x (h + 1) pixels, as an unfilled rectangle w by h draws.
    void Frame(int x, int y, int w, int h, uint32_t colour) {
        Line(x, y, x + w, y, colour);
        Line(x, y + h, x + w, y + h, colour);
        Line(x, y, x, y + h, colour);
        Line(x + w, y, x + w, y + h, colour);
    }
    // A filled rectangle w by h.
    void Box(int x, int y, int w, int h, uint32_t colour) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, colour);
    }
    void Polygon(const std::vector<Point>& corners, uint32_t fill, uint32_t outline) {
        Fill(corners, fill);
        for (size_t i = 0; i < corners.size(); ++i) {
            const Point a = corners[i], b = corners[(i + 1) % corners.size()];
            Line(int(a.x), int(a.y), int(b.x), int(b.y), outline);
        }
    }
    // The one-pixel bevel inside a frame of w by h, light at the top left.
    void Bevel(int w, int h, uint32_t light, uint32_t dark) {
        Line(1, 1, w - 2, 1, light);
        Line(1, 1, 1, h - 2, light);
        Line(w - 2, 2, w - 2, h - 2, dark);
        Line(2, h - 2, w - 2, h - 2, dark);
    }
};

// Every pixel that differs, as "x,y is 0x... not 0x..." lines; empty when alike.
std::string Differences(const tavhost::Pixels& drawn, const tavhost::Pixels& expected) {
    if (drawn.width != expected.width || drawn.height != expected.height) return "sizes differ";
    std::string out;
    int shown = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (drawn.at(x, y) != expected.at(x, y) && shown++ < 12) {
                char line[80];
                std::snprintf(line, sizeof line, "%d,%d is %08X, not %08X\n", x, y, drawn.at(x, y), expected.at(x, y));
                out += line;
            }
    return out;
}

// The box around the pixels that differ from `face`, within a rectangle.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right and bottom inclusive
    bool empty() const { return right < 0; }
};
Box InkBox(const tavhost::Pixels& p, uint32_t face, int x0, int y0, int x1, int y1,
           bool (*counts)(uint32_t, uint32_t) = nullptr) {
    Box box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t pixel = p.at(x, y);
            if (counts ? !counts(pixel, face) : pixel == face) continue;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The arrow corners of each facing from a reference point (d, g).
std::vector<Point> ArrowCorners(int facing, int d, int g) {
    static const int kCorners[8][6] = {
        {0, 0, 4, 4, 0, 8}, {4, 0, 0, 4, 4, 8}, {0, 4, 4, 0, 8, 4}, {0, 0, 8, 0, 4, 4},
        {0, 0, 2, 2, 0, 4}, {2, 0, 0, 2, 2, 4}, {0, 2, 2, 0, 4, 2}, {0, 0, 4, 0, 2, 2},
    };
    const int* c = kCorners[facing];
    return {{double(d + c[0]), double(g + c[1])}, {double(d + c[2]), double(g + c[3])},
            {double(d + c[4]), double(g + c[5])}};
}

// ---------------------------------------------------------------------------
// Triangles: the popup arrow in each facing, and the disclosure triangle.

TEST_F(FacetKitTest, PopupArrowsFillExactlyTheTriangleOfTheirFacing) {
    for (int facing = -1; facing <= 8; ++facing) {
        SCOPED_TRACE("facing " + std::to_string(facing));
        TAVIcontrolInstance* arrow = Make("PopupArrow", At(5, 5, 12, 12));
        SetInteger(arrow, "Facing", facing);
        ASSERT_TRUE(tavhost::ClearControlPixels(arrow, 0x123456));
        ASSERT_TRUE(tavhost::RedrawControl(arrow));
        Model model(12, 12, kBackground);
        if (facing >= 0 && facing < 8) model.Fill(ArrowCorners(facing, 0, 0), kBlack);
        EXPECT_EQ(Differences(Face(arrow), model.pixels), "");
    }
}

TEST_F(FacetKitTest, DisclosureTrianglesAreOutlinedTrianglesFilledByState) {
    struct Case {
        const char* what;
        bool value;
        int32_t facing;
        int16_t height;
        bool enabled, pressed;
    };
    const Case cases[] = {
        {"collapsed right", false, 0, 18, true, false},  {"collapsed left", false, 1, 18, true, false},
        {"collapsed, facing 7", false, 7, 18, true, false}, {"expanded", true, 0, 18, true, false},
        {"expanded, facing left", true, 1, 18, true, false}, {"pressed", false, 0, 18, true, true},
        {"disabled", true, 0, 18, false, false},           {"short: no lift", false, 0, 8, true, false},
        {"short expanded", true, 0, 6, true, false},        {"taller", true, 0, 30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVIcontrolInstance* triangle = Make("DisclosureTriangle", At(40, 50, 18, c.height));
        SetInteger(triangle, "Facing", c.facing);
        SetBoolean(triangle, "Value", c.value);
        tavhost::SetControlEnabled(triangle, c.enabled);
        GtkStyle* style = StyleOf(triangle);
        ASSERT_TRUE(tavhost::ClearControlPixels(triangle, 0x123456));
        if (c.pressed) {
            ASSERT_TRUE(Slots(triangle).mouseDown(triangle, 45, 55));
        } else {
            ASSERT_TRUE(tavhost::RedrawControl(triangle));
        }
        const int half = c.height / 2;
        const int lift = std::max(half - (c.value ? 4 : 5), 0);
        const double l = lift;
        const std::vector<Point> corners = c.value         ? std::vector<Point>{{0, l + 2}, {10, l + 2}, {5, l + 7}}
                                           : c.facing == 0 ? std::vector<Point>{{2, l}, {7, l + 5}, {2, l + 10}}
                                                           : std::vector<Point>{{7, l}, {2, l + 5}, {7, l + 10}};
        const uint32_t fill = !c.enabled ? Pixel(style->fg[GTK_STATE_INSENSITIVE])
                              : c.pressed ? Pixel(style->bg[GTK_STATE_ACTIVE])
                                          : Pixel(style->bg[GTK_STATE_NORMAL]);
        Model model(18, c.height, kBackground);
        model.Polygon(corners, fill, kBlack);
        EXPECT_EQ(Differences(Face(triangle), model.pixels), "");
        if (c.pressed) Slots(triangle).mouseUp(triangle, 500, 500);
    }
}

TEST_F(FacetKitTest, ADisabledDisclosureTriangleClaimsThePressAndIgnoresIt) {
    TAVIcontrolInstance* triangle = Make("DisclosureTriangle", At(40, 50, 18, 18));
    tavhost::SetControlEnabled(triangle, false);
    const TAVIcontrolBehaviour& slots = Slots(triangle);
    const tavhost::Pixels before = Drawn(triangle);
    EXPECT_TRUE(slots.mouseDown(triangle, 45, 55)) << "inside";
    EXPECT_TRUE(slots.mouseDown(triangle, 5, 5)) << "outside too: a disabled triangle takes every press";
    slots.mouseDrag(triangle, 46, 56);
    slots.mouseUp(triangle, 46, 56);
    EXPECT_FALSE(GetBoolean(triangle, "Value"));
    EXPECT_THAT(gEvents, IsEmpty());
    EXPECT_EQ(Face(triangle).argb, before.argb) << "not drawn pressed";
}

// ---------------------------------------------------------------------------
// Frames and bevels.

TEST_F(FacetKitTest, PlacardAndBevelButtonFramesAndBevelsLieOnTheirEdges) {
    struct Case {
        const char* control;
        bool value, enabled;
    };
    const Case cases[] = {
        {"Placard", false, true}, {"Placard", true, true}, {"Placard", true, false},
        {"BevelButton", false, true}, {"BevelButton", true, true}, {"BevelButton", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + (c.value ? " down" : " up") + (c.enabled ? "" : " disabled"));
        const int w = 40, h = 24;
        TAVIcontrolInstance* control = Make(c.control, At(20, 10, w, h));
        const bool button = std::string(c.control) == "BevelButton";
        if (button) {
            tavhost::SetEventHandler(control, "MouseDown", nullptr);
            SetString(control, "Caption", "");
        }
        SetBoolean(control, "Value", c.value);
        tavhost::SetControlEnabled(control, c.enabled);
        GtkStyle* style = StyleOf(control);
        ASSERT_TRUE(tavhost::ClearControlPixels(control, 0x123456));
        ASSERT_TRUE(tavhost::RedrawControl(control));
        const uint32_t face = button ? Pixel(style->bg[c.value     ? GTK_STATE_ACTIVE
                                                        : c.enabled ? GTK_STATE_NORMAL
                                                                    : GTK_STATE_INSENSITIVE])
                              : !c.enabled ? Pixel(style->fg[GTK_STATE_INSENSITIVE])
                              : Pixel(style->bg[c.value ? GTK_STATE_ACTIVE : GTK_STATE_NORMAL]);
        Model model(w, h, kBackground);
        model.Box(0, 0, w - 1, h - 1, face);
        model.Frame(0, 0, w - 1, h - 1, kBlack);
        // A disabled placard has no bevel; a button always has one.
        if (button || c.enabled)
            model.Bevel(w, h, c.value ? kBevelGrey : kWhite, c.value ? kWhite : kBevelGrey);
        EXPECT_EQ(Differences(Face(control), model.pixels), "");
    }
}

TEST_F(FacetKitTest, ImageWellFrameIsFourRingsAroundAWhiteInside) {
    // Down to an inside of one pixel.
    for (auto [w, h] : {std::pair{30, 20}, std::pair{6, 6}, std::pair{7, 9}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TAVIcontrolInstance* well = Make("ImageWell", At(30, 40, int16_t(w), int16_t(h)));
        ASSERT_TRUE(tavhost::ClearControlPixels(well, 0x123456));
        ASSERT_TRUE(tavhost::RedrawControl(well));
        Model model(w, h, kBackground);
        model.Box(2, 2, w - 5, h - 5, kWhite);
        model.Frame(1, 1, w - 3, h - 3, kBlack);
        model.Frame(0, 0, w - 1, h - 1, kWhite);
        // The grey lines run to the edges, and stop there.
        model.Line(0, 0, 0, h, kSeparatorGrey);
        model.Line(0, 0, w, 0, kSeparatorGrey);
        EXPECT_EQ(Differences(Face(well), model.pixels), "");
    }
}

TEST_F(FacetKitTest, AProgressWheelJustLargeEnoughShowsEveryDot) {
    const std::pair<int, int> dots[8] = {{2, 2}, {0, 6}, {2, 10}, {6, 12}, {10, 10}, {12, 6}, {10, 2}, {6, 0}};
    TAVIcontrolInstance* wheel = Make("ProgressWheel", At(20, 30, 15, 15));
    const tavhost::Pixels face = Drawn(wheel);
    for (auto [x, y] : dots) EXPECT_NE(face.at(x + 1, y + 1), kWhite) << "dot at " << x << "," << y;
}

// Slot 12 draws into any graphics at the bounds; the bevel button and the
// progress wheel take the graphics' origin off them first.
TEST_F(FacetKitTest, OffscreenDrawingsLandAtTheBoundsLessTheGraphicsOriginWhereTheyTakeIt) {
    struct Case {
        const char* control;
        bool takesOrigin;
        int x, y;  // a pixel of the drawing, from the control's corner
        uint32_t colour;
    };
    const Case cases[] = {
        {"BevelButton", true, 0, 0, kBlack},         {"BevelButton", true, 1, 1, kWhite},
        {"BevelButton", true, 38, 22, kBevelGrey},   {"Placard", false, 0, 0, kBlack},
        {"Placard", false, 38, 22, kBevelGrey},      {"ImageWell", false, 0, 5, kSeparatorGrey},
        {"ImageWell", false, 1, 5, kBlack},          {"PopupArrow", false, 0, 4, kBlack},
        {"Separator", false, 3, 12, kSeparatorGrey}, {"Separator", false, 3, 13, kWhite},
        {"DisclosureTriangle", false, 2, 0, kBlack}, {"DisclosureTriangle", false, 7, 5, kBlack},
    };
    // The controls draw with GDK: pictures that are GdkPixmaps on the display.
    tavhost::HostConfig config;
    config.pixmapPictures = true;
    StartOver(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const bool triangle = std::string(c.control) == "DisclosureTriangle";
        // Drawn offscreen, the triangle keeps its lift from the bounds' height: none at 10.
        TAVIcontrolInstance* control = Make(c.control, At(20, 30, triangle ? 18 : 40, triangle ? 10 : 24));
        if (std::string(c.control) == "BevelButton") SetString(control, "Caption", "");
        TAVIpictureStruct* picture = tavhost::NewHostPicture(80, 80);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(tavhost::WritePicturePixels(picture, tavhost::Pixels(80, 80, kBackground)));
        TAVIgraphicsStruct* graphics = tavhost::PictureGraphics(picture);
        ASSERT_NE(graphics, nullptr);
        tavhost::SetGraphicsOrigin(graphics, 7, 11);
        Slots(control).drawOffscreen(control, graphics);
        tavhost::Pixels p;
        ASSERT_TRUE(tavhost::ReadPicturePixels(picture, p));
        const int left = c.takesOrigin ? 20 - 7 : 20, top = c.takesOrigin ? 30 - 11 : 30;
        EXPECT_EQ(p.at(left + c.x, top + c.y), c.colour);
        EXPECT_EQ(p.at(left - 1, top - 1), kBackground) << "nothing above and left of the corner";
        host().Release(graphics);
        host().Release(picture);
    }
}

// ---------------------------------------------------------------------------
// The bevel button's icon, caption, menu arrow and focus ring.

constexpr int kButtonWidth = 80, kButtonHeight = 50;
constexpr uint32_t kRed = 0xFFFF0000u;

class BevelLayoutTest : public BevelButtonTest {
protected:
    void SetUp() override {
        BevelButtonTest::SetUp();
        button_ = Make("BevelButton", At(10, 20, kButtonWidth, kButtonHeight));
        tavhost::SetEventHandler(button_, "MouseDown", nullptr);
        face_ = Pixel(StyleOf(button_)->bg[GTK_STATE_NORMAL]);
    }

    void GiveIcon(int width, int height) {
        TAVIpictureStruct* icon = tavhost::NewHostPicture(width, height);
        ASSERT_TRUE(tavhost::WritePicturePixels(icon, tavhost::Pixels(width, height, kRed)));
        SetObject(button_, "Icon", icon);
        host().Release(icon);
    }

    // Where the caption's ink lies, from Pango's own measure of the text in
    // the button's font (Sans at 10 points), placed at (left, top).
    Box ExpectedInk(const std::string& text, int left, int top, int* width = nullptr, int* height = nullptr) {
        PangoContext* context = gdk_pango_context_get();
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* font = pango_font_description_from_string("Sans 10");
        pango_font_description_set_size(font, 10 * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.c_str(), -1);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        if (width) *width = logical.width;
        if (height) *height = logical.height;
        pango_font_description_free(font);
        g_object_unref(layout);
        g_object_unref(context);
        return {left + ink.x, top + ink.y, left + ink.x + ink.width - 1, top + ink.y + ink.height - 1};
    }

    // The caption's drawn ink: pixels that are neither the face nor the icon.
    Box DrawnInk() {
        const tavhost::Pixels p = Drawn(button_);
        return InkBox(p, face_, 2, 2, kButtonWidth - 2, kButtonHeight - 2,
                      [](uint32_t pixel, uint32_t face) { return pixel != face && pixel != kRed; });
    }

    uint32_t face_ = 0;
};

// The inner box of an 80 x 50 button, in its own coordinates.
constexpr int kL2 = 2, kT2 = 2, kR2 = kButtonWidth - 2, kB2 = kButtonHeight - 2, kH2 = kB2 - kT2;

TEST_F(BevelLayoutTest, TheIconGoesWhereItsAlignmentSays) {
    const int iw = 8, ih = 6, dx = 3, dy = 4;
    const int centred = kL2 + (kR2 - kL2 - iw) / 2, atRight = kR2 - dx - iw, byDefault = kL2 + dx;
    const int middle = kT2 + (kH2 - ih) / 2, atTop = kT2 + dy, atBottom = kB2 - ih - dy;
    const struct {
        int32_t align;
        int left, top;
    } cases[] = {
        {0, byDefault, middle}, {1, centred, middle},   {2, byDefault, middle}, {3, atRight, middle},
        {4, centred, atTop},    {5, centred, atBottom}, {6, byDefault, atTop},  {7, byDefault, atBottom},
        {8, atRight, atTop},    {9, atRight, atBottom}, {10, byDefault, middle}, {-1, byDefault, middle},
    };
    SetString(button_, "Caption", "");
    GiveIcon(iw, ih);
    SetInteger(button_, "IconDX", dx);
    SetInteger(button_, "IconDY", dy);
    for (const auto& c : cases) {
        SetInteger(button_, "IconAlign", c.align);
        const tavhost::Pixels p = Drawn(button_);
        const Box icon = InkBox(p, 0, 0, 0, kButtonWidth, kButtonHeight,
                                [](uint32_t pixel, uint32_t) { return pixel == kRed; });
        EXPECT_EQ(icon.left, c.left) << "IconAlign " << c.align;
        EXPECT_EQ(icon.top, c.top) << "IconAlign " << c.align;
        EXPECT_EQ(icon.right - icon.left + 1, iw) << "IconAlign " << c.align;
        EXPECT_EQ(icon.bottom - icon.top + 1, ih) << "IconAlign " << c.align;
    }
}

TEST_F(BevelLayoutTest, TheCaptionGoesWhereItsAlignmentAndPlacementSay) {
    const std::string text = "Hi";
    const int iw = 10, ih = 8, delta = 5;
    int tw = 0, th = 0;
    ExpectedInk(text, 0, 0, &tw, &th);
    // The icon at its default place: IconDX from the left, centred in height.
    const int iconDX = 40, iconLeft = kL2 + iconDX, iconTop = kT2 + (kH2 - ih) / 2;
    const int middle = kT2 + (kH2 - th) / 2;
    const int alignedLeft = kL2 + delta, alignedRight = kR2 - tw - delta, centred = kL2 + (kR2 - kL2 - tw) / 2;
    struct Case {
        bool icon;
        int32_t placement, align;
        int left, top;
    };
    const Case cases[] = {
        {false, 1, 0, alignedLeft, middle},
        {false, 1, 1, alignedRight, middle},
        {false, 1, 2, alignedLeft, middle},
        {false, 1, 3, centred, middle},
        {false, 1, 9, centred, middle},
        {false, 4, 0, alignedLeft, middle},  // placements need an icon
        {true, 1, 1, alignedRight, middle},
        {true, 2, 1, iconLeft + iw + delta, middle},  // beside the icon; the alignment is not applied
        {true, 3, 0, iconLeft - tw - delta, middle},
        {true, 4, 1, alignedRight, iconTop + ih + 2},  // below the icon, then aligned
        {true, 5, 0, alignedLeft, iconTop - 2 - th},
    };
    SetString(button_, "Caption", text);
    SetInteger(button_, "CaptionDelta", delta);
    SetInteger(button_, "IconDX", iconDX);
    for (const Case& c : cases) {
        SCOPED_TRACE("icon " + std::to_string(c.icon) + ", placement " + std::to_string(c.placement) + ", align " +
                     std::to_string(c.align));
        if (c.icon)
            GiveIcon(iw, ih);
        else
            SetObject(button_, "Icon", nullptr);
        SetInteger(button_, "CaptionPlacement", c.placement);
        SetInteger(button_, "CaptionAlign", c.align);
        const Box expected = ExpectedInk(text, c.left, c.top);
        const Box drawn = DrawnInk();
        ASSERT_FALSE(drawn.empty());
        // Pango's ink box bounds what it draws; faint edges may stay unmarked.
        EXPECT_GE(drawn.left, expected.left);
        EXPECT_LE(drawn.left, expected.left + 1);
        EXPECT_LE(drawn.right, expected.right);
        EXPECT_GE(drawn.right, expected.right - 1);
        EXPECT_GE(drawn.top, expected.top);
        EXPECT_LE(drawn.top, expected.top + 1);
        EXPECT_LE(drawn.bottom, expected.bottom);
        EXPECT_GE(drawn.bottom, expected.bottom - 1);
    }
}

TEST_F(BevelLayoutTest, TheCaptionTakesTextColorWhileEnabled) {
    // Large enough that the stems of I are whole pixels of the colour itself.
    SetString(button_, "Caption", "IIII");
    ASSERT_TRUE(Service<TAVISetPropValueDouble_fn>(tavi::lookup::TAVISetPropValueDouble)(button_, "TextSize", 24));
    SetInteger(button_, "TextUnit", 2);
    for (uint32_t colour : {0x0000FFu, 0xFF0000u, 0x00C000u}) {
        SetInteger(button_, "TextColor", int32_t(colour));
        const tavhost::Pixels p = Drawn(button_);
        EXPECT_GT(std::count(p.argb.begin(), p.argb.end(), 0xFF000000u | colour), 4) << std::hex << colour;
        EXPECT_EQ(std::count(p.argb.begin(), p.argb.end(), kBlack),
                  2 * (kButtonWidth + kButtonHeight) - 4) << "black is the frame alone";
    }
}

TEST_F(BevelLayoutTest, TheMenuArrowSitsInTheCornerItsMenuOpensFrom) {
    const struct {
        int32_t hasMenu;
        int facing, d, g;  // the arrow and its reference point, from the button's corner
        bool enabled;
    } cases[] = {
        {1, 3, kButtonWidth - 12, kButtonHeight - 8, true},
        {2, 0, kButtonWidth - 8, kButtonHeight - 12, true},
        {2, 0, kButtonWidth - 8, kButtonHeight - 12, false},
        {0, -1, 0, 0, true},
    };
    SetString(button_, "Caption", "");
    for (const auto& c : cases) {
        SCOPED_TRACE("HasMenu " + std::to_string(c.hasMenu) + (c.enabled ? "" : ", disabled"));
        SetInteger(button_, "HasMenu", c.hasMenu);
        tavhost::SetControlEnabled(button_, c.enabled);
        GtkStyle* style = StyleOf(button_);
        const uint32_t face = Pixel(style->bg[c.enabled ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE]);
        Model model(kButtonWidth, kButtonHeight, face);
        model.Frame(0, 0, kButtonWidth - 1, kButtonHeight - 1, kBlack);
        model.Bevel(kButtonWidth, kButtonHeight, kWhite, kBevelGrey);
        if (c.facing >= 0)
            model.Fill(ArrowCorners(c.facing, c.d, c.g),
                       c.enabled ? kBlack : Pixel(style->fg[GTK_STATE_INSENSITIVE]));
        EXPECT_EQ(Differences(Drawn(button_), model.pixels), "");
    }
}

TEST_F(BevelLayoutTest, TheFocusRingRunsTwoPixelsInsideWhileFocusedEnabledAndUp) {
    SetString(button_, "Caption", "");
    // Pixels on the ring's left side (x 2) and just inside it (x 3).
    auto marked = [&](int x) {
        const tavhost::Pixels p = Drawn(button_);
        int n = 0;
        for (int y = 4; y < kButtonHeight - 4; ++y) n += p.at(x, y) != face_;
        return n;
    };
    EXPECT_EQ(marked(2), 0) << "no focus yet";
    Slots(button_).gotFocus(button_);
    EXPECT_GT(marked(2), 0);
    EXPECT_EQ(marked(3), 0) << "the ring is one pixel wide, two in from the edge";
    Slots(button_).mouseDown(button_, 20, 30);
    int pressed = 0;
    const tavhost::Pixels down = Face(button_);
    for (int y = 4; y < kButtonHeight - 4; ++y) pressed += down.at(2, y) != Pixel(StyleOf(button_)->bg[GTK_STATE_ACTIVE]);
    EXPECT_EQ(pressed, 0) << "no ring while pressed";
    Slots(button_).mouseUp(button_, 500, 500);
    tavhost::SetControlEnabled(button_, false);
    face_ = Pixel(StyleOf(button_)->bg[GTK_STATE_INSENSITIVE]);
    EXPECT_EQ(marked(2), 0) << "no ring while disabled";
}

TEST_F(BevelLayoutTest, SettingTheIconRedrawsTheButton) {
    const int32_t before = Invalidations(button_);
    GiveIcon(4, 4);
    EXPECT_EQ(Invalidations(button_), before + 1);
    SetObject(button_, "Icon", nullptr);
    EXPECT_EQ(Invalidations(button_), before + 2);
}

// ---------------------------------------------------------------------------
// UpDownArrows: states and the repeat, on a clock the test sets.

// The plug-in's clock_gettime: the monotonic clock reads the test's ticks.
int64_t gTicks = 1000000;
int (*gRealClock)(clockid_t, timespec*) = nullptr;
int TestClock(clockid_t clock, timespec* now) {
    if (clock != CLOCK_MONOTONIC) return gRealClock(clock, now);
    now->tv_sec = time_t(gTicks / 60);
    now->tv_nsec = long(gTicks % 60) * 16666667L;  // whole ticks at 60 a second
    return 0;
}

class ArrowsTest : public FacetKitTest {
protected:
    void SetUp() override {
        FacetKitTest::SetUp();
        const tavtest::ImportRebinding clock{"clock_gettime", reinterpret_cast<void**>(&gRealClock),
                                             reinterpret_cast<void*>(&TestClock)};
        std::string error;
        ASSERT_TRUE(tavtest::RebindPluginImports(plugin().handle(), &clock, 1, &error)) << error;
        // Later than any repeat an earlier test left in the plug-in.
        gTicks += 10000;
        arrows_ = Make("UpDownArrows", At(10, 20, 13, 23));
    }

    // The colour of the middle of a half's box, beside its arrow.
    uint32_t HalfShows(const tavhost::Pixels& p, int half) { return p.at(3, half == 1 ? 2 : 13); }
    uint32_t Bg(GtkStateType state) { return Pixel(StyleOf(arrows_)->bg[state]); }

    TAVIcontrolInstance* arrows_ = nullptr;
};

TEST_F(ArrowsTest, EachHalfShowsHoverAndPressAsTheThemesStates) {
    const TAVIcontrolBehaviour& slots = Slots(arrows_);
    struct Case {
        const char* what;
        int hoverY;  // -1: the pointer left
        int pressY;  // -1: no press
        bool enabled;
        GtkStateType up, down;
    };
    const Case cases[] = {
        {"at rest", -1, -1, true, GTK_STATE_NORMAL, GTK_STATE_NORMAL},
        {"hovering up", 25, -1, true, GTK_STATE_PRELIGHT, GTK_STATE_NORMAL},
        {"hovering down", 35, -1, true, GTK_STATE_NORMAL, GTK_STATE_PRELIGHT},
        {"pressing up under the pointer", 25, 25, true, GTK_STATE_ACTIVE, GTK_STATE_NORMAL},
        {"pressing down under the pointer", 35, 35, true, GTK_STATE_NORMAL, GTK_STATE_ACTIVE},
        {"pressed up, pointer gone", -1, 25, true, GTK_STATE_NORMAL, GTK_STATE_NORMAL},
        {"disabled", 25, -1, false, GTK_STATE_INSENSITIVE, GTK_STATE_INSENSITIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavhost::SetControlEnabled(arrows_, c.enabled);
        if (c.hoverY >= 0)
            slots.mouseMove(arrows_, 15, c.hoverY);
        else
            slots.mouseExit(arrows_);
        tavhost::Pixels p;
        if (c.pressY >= 0) {
            ASSERT_TRUE(tavhost::ClearControlPixels(arrows_));
            slots.mouseDown(arrows_, 15, c.pressY);
            p = Face(arrows_);
            slots.mouseUp(arrows_, 15, c.pressY);
        } else {
            p = Drawn(arrows_);
        }
        EXPECT_EQ(HalfShows(p, 1), Bg(c.up)) << "up half";
        EXPECT_EQ(HalfShows(p, 2), Bg(c.down)) << "down half";
    }
}

TEST_F(ArrowsTest, DraggingOffThePressedHalfAndBackShowsItReleasedThenPressed) {
    const TAVIcontrolBehaviour& slots = Slots(arrows_);
    slots.mouseMove(arrows_, 15, 25);
    slots.mouseDown(arrows_, 15, 25);
    EXPECT_EQ(HalfShows(Face(arrows_), 1), Bg(GTK_STATE_ACTIVE));
    slots.mouseDrag(arrows_, 15, 35);
    EXPECT_EQ(HalfShows(Face(arrows_), 1), Bg(GTK_STATE_PRELIGHT)) << "released while off it";
    slots.mouseDrag(arrows_, 15, 26);
    EXPECT_EQ(HalfShows(Face(arrows_), 1), Bg(GTK_STATE_ACTIVE)) << "pressed again";
    slots.mouseUp(arrows_, 15, 26);
    EXPECT_EQ(HalfShows(Face(arrows_), 1), Bg(GTK_STATE_PRELIGHT));
}

TEST_F(ArrowsTest, HeldDownTheyRepeatAfterFifteenTicksThenEveryOtherTick) {
    const TAVIcontrolBehaviour& slots = Slots(arrows_);
    // The events fired by each tick from the press on, one drag a tick.
    std::string fired;
    slots.mouseDown(arrows_, 15, 25);
    fired += gEvents.size() == 1 ? "U" : "?";
    for (int tick = 1; tick <= 22; ++tick) {
        ++gTicks;
        const size_t before = gEvents.size();
        slots.mouseDrag(arrows_, 15, 25);
        fired += gEvents.size() == before ? "." : "U";
    }
    // Nothing up to tick 15; tick 16 repeats, then one in every two ticks.
    EXPECT_EQ(fired, "U...............U.U.U.U");
    // Off the half nothing fires and the gap is kept on return.
    const size_t before = gEvents.size();
    for (int tick = 0; tick < 5; ++tick) {
        ++gTicks;
        slots.mouseDrag(arrows_, 15, 35);
    }
    EXPECT_EQ(gEvents.size(), before);
    slots.mouseDrag(arrows_, 15, 25);
    EXPECT_EQ(gEvents.size(), before + 1) << "five ticks later the repeat goes on";
    slots.mouseDrag(arrows_, 15, 25);
    EXPECT_EQ(gEvents.size(), before + 1) << "not twice in one tick";
    slots.mouseUp(arrows_, 15, 25);
    for (const std::string& e : gEvents) EXPECT_EQ(e, "Up");
}

}  // namespace
}  // namespace facetkit_test
