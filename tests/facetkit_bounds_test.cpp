// Every control of libTWFacetKit keeps its drawing inside its own bounds,
// whatever its size: drawn offscreen at an offset into a larger picture
// filled with a known colour, every pixel outside the control's rectangle
// keeps that colour.
#include "facetkit_fixture.h"

namespace facetkit_test {
namespace {

constexpr uint32_t kFill = 0xFF123456u;
constexpr int32_t kCanvasSize = 90;
constexpr int16_t kLeft = 20, kTop = 24;  // where the control lies in the picture

struct Size {
    int16_t width, height;
};

// How each control is dressed before it draws, so that every part of its
// drawing shows: captions, icons and images larger than the control, a menu
// arrow, the focus ring, an expanded triangle.
enum class Dress { Plain, Button, Arrows, Well, Triangle, Arrow, Placard };

struct Case {
    const char* control;
    Dress dress;
    std::vector<Size> sizes;  // beside the sizes every control is drawn at
};

class BoundsTest : public FacetKitTest {
protected:
    void SetUp() override {
        FacetKitTest::SetUp();
        // Offscreen drawing reaches a picture's pixels natively only when
        // the picture lives on the display.
        tavhost::HostConfig config;
        config.pixmapPictures = true;
        StartOver(config);
    }

    // A picture of that size in one colour, with one reference for the test.
    TAVIpictureStruct* Picture(int32_t width, int32_t height, uint32_t argb) {
        TAVIpictureStruct* picture = tavhost::NewHostPicture(width, height);
        EXPECT_NE(picture, nullptr);
        if (picture) {
            EXPECT_TRUE(tavhost::WritePicturePixels(picture, tavhost::Pixels(width, height, argb)));
        }
        return picture;
    }

    void Put(TAVIcontrolInstance* control, Dress dress) {
        const TAVIcontrolBehaviour& slots = Slots(control);
        switch (dress) {
            case Dress::Button: {
                SetString(control, "Caption", "A caption far wider than any button here");
                TAVIpictureStruct* icon = Picture(40, 40, 0xFFFF0000u);
                SetObject(control, "Icon", icon);
                host().Release(icon);
                SetInteger(control, "HasMenu", 1);
                slots.gotFocus(control);
                break;
            }
            case Dress::Arrows:
                SetBoolean(control, "AcceptFocus", true);
                slots.gotFocus(control);
                break;
            case Dress::Well: {
                TAVIpictureStruct* image = Picture(50, 50, 0xFFFF0000u);
                SetObject(control, "Image", image);
                host().Release(image);
                break;
            }
            case Dress::Triangle: SetBoolean(control, "Value", true); break;
            case Dress::Arrow: SetInteger(control, "Facing", 3); break;
            case Dress::Placard: SetBoolean(control, "Value", true); break;
            case Dress::Plain: break;
        }
    }

    // The picture after the control drew itself offscreen (slot 12) into it.
    tavhost::Pixels DrawnOffscreen(TAVIcontrolInstance* control) {
        tavhost::Pixels pixels;
        TAVIpictureStruct* canvas = Picture(kCanvasSize, kCanvasSize, kFill);
        TAVIgraphicsStruct* graphics = canvas ? tavhost::PictureGraphics(canvas) : nullptr;
        EXPECT_NE(graphics, nullptr);
        if (graphics) {
            Slots(control).drawOffscreen(control, graphics);
            host().Release(graphics);
        }
        if (canvas) {
            EXPECT_TRUE(tavhost::ReadPicturePixels(canvas, pixels));
            host().Release(canvas);
        }
        return pixels;
    }
};

bool Inside(int32_t x, int32_t y, Size size) {
    return x >= kLeft && x < kLeft + size.width && y >= kTop && y < kTop + size.height;
}

// Where a control of that size at (kLeft, kTop) drew on `p`: the pixels it
// changed inside its rectangle, and the first it changed outside ("" if none).
struct Painted {
    int inside = 0;
    std::string firstOutside;
};
Painted PaintedOn(const tavhost::Pixels& p, Size size) {
    Painted painted;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            if (p.at(x, y) == kFill) continue;
            if (Inside(x, y, size))
                ++painted.inside;
            else if (painted.firstOutside.empty())
                painted.firstOutside = std::to_string(x) + "," + std::to_string(y);
        }
    return painted;
}

TEST_F(BoundsTest, NoControlPaintsOutsideItsBoundsAtAnySize) {
    // Sizes no control has room for, then sizes just under what each draws.
    const std::vector<Size> everyControl = {{0, 0}, {0, 12}, {12, 0}, {1, 1},  {2, 2},
                                            {3, 3}, {-4, 6}, {6, -4}, {-3, -3}};
    const Case cases[] = {
        {"BevelButton", Dress::Button, {{4, 4}, {5, 5}, {11, 7}, {60, 22}}},   // bevel, focus ring, arrow
        {"ProgressWheel", Dress::Plain, {{14, 14}, {15, 9}, {16, 16}}},        // the ring is 15 across
        {"UpDownArrows", Dress::Arrows, {{12, 22}, {13, 10}, {13, 23}}},       // 13 x 22 painted
        {"Placard", Dress::Placard, {{4, 4}, {30, 20}}},
        {"Separator", Dress::Plain, {{1, 5}, {5, 1}, {64, 4}, {4, 40}}},       // lines run one past the end
        {"PopupArrow", Dress::Arrow, {{7, 7}, {8, 3}, {10, 10}}},              // 8 x 4
        {"DisclosureTriangle", Dress::Triangle, {{10, 10}, {6, 17}, {18, 18}}},  // 11 x 6
        {"ImageWell", Dress::Well, {{4, 4}, {5, 5}, {20, 20}}},                // frame of 2, image of 50
    };
    for (const Case& c : cases) {
        std::vector<Size> sizes = everyControl;
        sizes.insert(sizes.end(), c.sizes.begin(), c.sizes.end());
        for (Size size : sizes) {
            SCOPED_TRACE(std::string(c.control) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const TAVIrect bounds{kTop, kLeft, int16_t(kTop + size.height), int16_t(kLeft + size.width)};
            TAVIcontrolInstance* control = Make(c.control, bounds);
            ASSERT_NE(control, nullptr);
            Put(control, c.dress);
            const tavhost::Pixels p = DrawnOffscreen(control);
            ASSERT_EQ(p.width, kCanvasSize);
            const Painted offscreen = PaintedOn(p, size);
            EXPECT_EQ(offscreen.firstOutside, "") << "painted outside offscreen";
            // The control drew where it has room: a plain rectangle of a
            // control's own size gets something of it.
            if (size.width >= 4 && size.height >= 4 && c.dress != Dress::Plain) {
                EXPECT_GT(offscreen.inside, 0);
            }
            // A control with a widget of its own draws on the window's face,
            // where its neighbours are.
            if (tavhost::ControlWidget(control)) {
                ASSERT_TRUE(tavhost::ClearWindowPixels(kFill & 0xFFFFFFu));
                ASSERT_TRUE(tavhost::RedrawControl(control));
                tavhost::Pixels window;
                ASSERT_TRUE(tavhost::ReadWindowPixels(window));
                EXPECT_EQ(PaintedOn(window, size).firstOutside, "") << "painted outside on screen";
            }
        }
    }
}

TEST_F(BoundsTest, AnImageLargerThanTheWellShowsOnlyInsideItsFrame) {
    constexpr int16_t kWell = 20;
    TAVIcontrolInstance* well = Make("ImageWell", {kTop, kLeft, kTop + kWell, kLeft + kWell});
    TAVIpictureStruct* image = Picture(50, 40, 0xFFFF0000u);
    SetObject(well, "Image", image);
    host().Release(image);
    const tavhost::Pixels p = DrawnOffscreen(well);
    ASSERT_EQ(p.width, kCanvasSize);
    constexpr uint32_t kRed = 0xFFFF0000u;
    for (int32_t y = 0; y < kCanvasSize; ++y)
        for (int32_t x = 0; x < kCanvasSize; ++x) {
            const int32_t wx = x - kLeft, wy = y - kTop;  // in the well
            const bool inWell = wx >= 0 && wx < kWell && wy >= 0 && wy < kWell;
            // The frame takes two pixels on each side; the image shows within.
            const bool inside = wx >= 2 && wx < kWell - 2 && wy >= 2 && wy < kWell - 2;
            if (!inWell)
                ASSERT_EQ(p.at(x, y), kFill) << x << "," << y;
            else if (inside)
                ASSERT_EQ(p.at(x, y), kRed) << "inside at " << wx << "," << wy;
            else
                ASSERT_NE(p.at(x, y), kRed) << "the frame at " << wx << "," << wy;
        }
}

}  // namespace
}  // namespace facetkit_test
