// Controls drawn the way a window system would leave them: pressed, hovered,
// focused, after some ticks of the host's clock, on a background, offscreen,
// with their menu open. `tavtool draw` draws one such scene; the gallery
// draws every control of libTWFacetKit in each state and value that tells
// its looks apart, for `tavtool gallery` and for other commands that show
// the pictures.
#ifndef TAVORA_TOOL_GALLERY_H
#define TAVORA_TOOL_GALLERY_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/pictures.h"
#include "tavi_host.h"

namespace tavtool {

// What is done to a control before it is drawn.
struct ControlScene {
    std::string control;                                // a registered control, by name
    std::optional<std::pair<int32_t, int32_t>> size;    // default: its declared size
    std::vector<std::string> properties;                // NAME=VALUE, set in order
    // Picture properties set to pictures the caller holds, after `properties`.
    std::vector<std::pair<std::string, TAVIpictureStruct*>> pictures;
    std::vector<std::string> rows;                      // menu rows added in order; "-" adds a separator
    bool disabled = false;
    // Pointer over the control (enter, then a move to `at`); pressed there
    // (which puts the pointer there first); given the focus.
    bool hover = false, pressed = false, focused = false;
    std::optional<std::pair<int32_t, int32_t>> at;      // in the control; default its centre
    int32_t clicks = 0;                                 // presses and releases there, before anything else
    int32_t ticks = 0;                                  // of the host's clock, which starts at 0
    uint32_t background = 0xFFFFFF;                     // 0x00RRGGBB behind the control
    bool offscreen = false;                             // through slot 12 into a picture
    bool menuOpen = false;                              // the pressed button's menu, captured open
};

// The picture of a scene, and where in it the control's bounds' corner lies
// (offscreen, controls that honour the graphics' origin land elsewhere).
struct DrawnScene {
    tavhost::Pixels pixels;
    std::string control;            // as registered
    int32_t width = 0, height = 0;  // of the control
    std::string placement;          // for the tool's report: "offscreen ...", "with its menu open ..."
    std::vector<std::string> events;  // what the program heard, in order: "MouseDown(30,11)", "Up"
};

// The origin an offscreen scene's graphics reports, and where the control's
// bounds lie in the window: a control that takes the origin into account is
// drawn at (kOffscreenMargin, kOffscreenMargin) of the picture, one that does
// not at its bounds, twice as far in.
inline constexpr int32_t kOffscreenMargin = 8;

// Draws the scene in the host as it stands (the plug-in loaded); throws
// Failure with a message for a scene that cannot be drawn: kBadUsage for
// one the control does not allow, kFailed when the display refuses.
DrawnScene DrawScene(const ControlScene& scene);

// One picture of the gallery.
struct GalleryPicture {
    std::string control;                  // "BevelButton"
    std::string file;                     // relative to the gallery's folder: "bevel_button-pressed.png"
    std::string state;                    // a short label: "pressed", "phase 3", "icon align 7"
    std::vector<std::string> properties;  // the values set, as NAME=VALUE; pictures as Image=(48x48 picture)
    int32_t width = 0, height = 0;        // of the picture
};

// Draws every picture of the gallery into `directory` (made if missing) as
// PNG files, in the host as it stands with libTWFacetKit loaded and
// started, and answers what it drew, control by control in registration
// order. Throws Failure when a picture cannot be drawn or written; the open
// menu's picture, which needs the pointer, is left out with a warning where
// another program holds it.
std::vector<GalleryPicture> RenderGallery(const std::string& directory);

// index.html for `pictures`: a grid of them, each with its control, state
// and property values, on mid-grey; self-contained.
std::string GalleryIndex(const std::vector<GalleryPicture>& pictures);

}  // namespace tavtool

#endif
