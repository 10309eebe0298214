// tavtool gallery: every control of libTWFacetKit in each state and value
// that changes its looks, a PNG each on mid-grey (white lines show there),
// and index.html, a grid of them with what each shows.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/host.h"
#include "gallery.h"
#include "graphics/png.h"
#include "tool.h"

namespace tavtool {
namespace {

using tavhost::Host;

// Every scene's background: an RGB value with no alpha byte, which DrawScene's helpers widen with
// 0xFF000000 wherever they fill pixels themselves.
constexpr uint32_t kMidGrey = 0x808080;
constexpr int kShownScale = 2;  // the index shows each picture twice its size

// Pictures the gallery's controls show, made for it: a small one that fits a
// button or a well and a large one that does not fit a well.
constexpr int32_t kSmallIcon = 12, kLargeImage = 48;

// A picture of a square of colour framed in a darker one, so that where it
// lands and where it is cut show; one reference for the caller.
TAVIpictureStruct* FramedSquare(int32_t side, uint32_t fill, uint32_t frame) {
    // A null picture stops the whole gallery with kFailed, before any scene is drawn.
    TAVIpictureStruct* picture = tavhost::NewHostPicture(side, side);
    if (!picture) Fail("the host could not make a picture for the gallery", kFailed);
    // Filled with the colour first; the loop below then overwrites the border. For side 12, i runs
    // 0 to 11 against edges 0 and 11, painting rows 0 and 11 and columns 0 and 11: 44 frame pixels
    // around a 10x10 fill. Corners are written twice.
    tavhost::Pixels pixels(side, side, 0xFF000000u | fill);
    for (int32_t i = 0; i < side; ++i)
        for (int32_t edge : {0, side - 1}) pixels.at(i, edge) = pixels.at(edge, i) = 0xFF000000u | frame;
    tavhost::WritePicturePixels(picture, pixels);
    return picture;
}

// Holds one reference to a picture and releases it through the host when it goes out of scope,
// including when a Failure leaves RenderGallery. Copying is deleted so that the release happens
// exactly once.
class HeldPicture {
public:
    explicit HeldPicture(TAVIpictureStruct* picture) : picture_(picture) {}
    ~HeldPicture() { Host::Instance().Release(picture_); }
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;
    TAVIpictureStruct* get() const { return picture_; }

private:
    TAVIpictureStruct* picture_;
};

// One picture of the gallery. state is the caption in the index and the second half of the file
// name, and scene is handed to DrawScene as it stands.
struct Entry {
    std::string state;
    ControlScene scene;
    std::vector<std::string> shownPictures;  // how the pictures set read in the index
};

// "BevelButton" -> "bevel_button"; "icon align 7" -> "icon-align-7".
std::string Slug(const std::string& text, char space) {
    // Runs of non-alphanumeric characters become a single separator, leading ones are dropped, and
    // trailing ones are cut. For example, "between: pressed while closed" with '-' gives
    // "between-pressed-while-closed".
    std::string slug;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // An underscore goes before each capital after the first character, only in the '_' style,
        // which splits camel-case control names.
        if (std::isupper(c) && i > 0 && space == '_') slug += '_';
        if (std::isalnum(c))
            slug += char(std::tolower(c));
        else if (!slug.empty() && slug.back() != space)
            slug += space;
    }
    while (!slug.empty() && slug.back() == space) slug.pop_back();
    return slug;
}

// The gallery's scenes, control by control in registration order.
std::vector<Entry> Entries(TAVIpictureStruct* smallIcon, TAVIpictureStruct* largeImage) {
    std::vector<Entry> entries;
    const std::string smallShown = "(" + std::to_string(kSmallIcon) + "x" + std::to_string(kSmallIcon) + " picture)";
    const std::string largeShown = "(" + std::to_string(kLargeImage) + "x" + std::to_string(kLargeImage) + " picture)";
    // The returned reference points into entries and holds only until the next add, because
    // push_back may move the vector's storage. Each caller therefore finishes one scene before
    // adding the next.
    auto add = [&](const char* control, std::string state, std::vector<std::string> properties,
                   std::pair<int32_t, int32_t> size = {0, 0}) -> ControlScene& {
        Entry entry;
        entry.state = std::move(state);
        entry.scene.control = control;
        // The default {0, 0} leaves size empty, so DrawScene takes the control's registered
        // default width and height.
        if (size.first > 0) entry.scene.size = size;
        entry.scene.properties = std::move(properties);
        entry.scene.background = kMidGrey;
        entries.push_back(std::move(entry));
        return entries.back().scene;
    };
    // Adds the picture to the scene, borrowed for as long as the caller holds it, and a line for
    // the index to the last entry. It is only right when scene is entries.back(). Any picture
    // other than smallIcon is labelled as the large one.
    auto withPicture = [&](ControlScene& scene, const char* property, TAVIpictureStruct* picture) {
        scene.pictures.push_back({property, picture});
        entries.back().shownPictures.push_back(std::string(property) + "=" +
                                               (picture == smallIcon ? smallShown : largeShown));
    };

    // BevelButton.
    const std::pair<int32_t, int32_t> button{90, 30}, tall{70, 44};
    add("BevelButton", "at rest", {"Caption=Save"}, button);
    add("BevelButton", "hover", {"Caption=Save"}, button).hover = true;
    add("BevelButton", "pressed", {"Caption=Save"}, button).pressed = true;
    add("BevelButton", "focused", {"Caption=Save"}, button).focused = true;
    {
        ControlScene& s = add("BevelButton", "pressed while focused", {"Caption=Save"}, button);
        s.pressed = s.focused = true;
    }
    // DrawScene presses and releases the control once per click before it sets up hover, focus or
    // press, so the picture shows the state the clicks left behind.
    add("BevelButton", "momentary, clicked", {"Caption=Push", "ButtonType=0"}, button).clicks = 1;
    add("BevelButton", "toggle, clicked once", {"Caption=Toggle", "ButtonType=1"}, button).clicks = 1;
    add("BevelButton", "toggle, clicked twice", {"Caption=Toggle", "ButtonType=1"}, button).clicks = 2;
    add("BevelButton", "sticky, clicked", {"Caption=Sticky", "ButtonType=2"}, button).clicks = 1;
    for (int bevel = 0; bevel < 8; ++bevel)
        add("BevelButton", "bevel " + std::to_string(bevel), {"Caption=Bevel", "Bevel=" + std::to_string(bevel)},
            button);
    // The caption is set empty, so only the icon shows; each value from 0 to 9 gets its own file,
    // such as bevel_button-icon-align-3.png.
    for (int align = 0; align < 10; ++align)
        withPicture(add("BevelButton", "icon align " + std::to_string(align),
                        {"Caption=", "IconAlign=" + std::to_string(align), "IconDX=3", "IconDY=3"}, tall),
                    "Icon", smallIcon);
    for (int placement = 0; placement < 6; ++placement)
        withPicture(add("BevelButton", "caption placement " + std::to_string(placement),
                        {"Caption=Text", "IconAlign=1", "CaptionPlacement=" + std::to_string(placement),
                         "CaptionDelta=2"},
                        {90, 50}),
                    "Icon", smallIcon);
    for (int align = 0; align < 4; ++align)
        add("BevelButton", "caption align " + std::to_string(align),
            {"Caption=Text", "CaptionAlign=" + std::to_string(align), "CaptionDelta=4"}, button);
    add("BevelButton", "text colour", {"Caption=Red", "TextColor=&cC00000"}, button);
    add("BevelButton", "back colour", {"Caption=Back", "HasBackColor=true", "BackColor=&cFFE080"}, button);
    add("BevelButton", "bold", {"Caption=Bold", "Bold=true"}, button);
    add("BevelButton", "italic", {"Caption=Italic", "Italic=true"}, button);
    add("BevelButton", "underline", {"Caption=Underline", "Underline=true"}, button);
    add("BevelButton", "bold italic", {"Caption=Both", "Bold=true", "Italic=true"}, button);
    add("BevelButton", "14 points", {"Caption=Large", "TextSize=14", "TextUnit=2"}, button);
    // DrawScene opens a HasMenu 1 menu below the button and any other non-zero value at its right.
    // These two scenes show the closed button only.
    add("BevelButton", "menu below", {"Caption=Menu", "HasMenu=1"}, button);
    add("BevelButton", "menu at the right", {"Caption=Menu", "HasMenu=2"}, button);
    {
        // The rows are added through the control's AddRow and AddSeparator methods, "-" being a
        // separator. If the menu cannot open, RenderGallery warns and leaves this picture out.
        ControlScene& s = add("BevelButton", "menu open", {"Caption=Menu", "HasMenu=1", "MenuValue=2"}, button);
        s.rows = {"First", "Second", "-", "Fourth"};
        s.menuOpen = true;
    }
    add("BevelButton", "disabled", {"Caption=Off"}, button).disabled = true;
    add("BevelButton", "disabled, down", {"Caption=Off", "Value=true"}, button).disabled = true;
    add("BevelButton", "disabled, text colour", {"Caption=Off", "TextColor=&cC00000"}, button).disabled = true;
    add("BevelButton", "disabled, menu", {"Caption=Off", "HasMenu=1"}, button).disabled = true;
    {
        ControlScene& s = add("BevelButton", "disabled, icon", {"Caption=Off", "IconAlign=1"}, tall);
        s.disabled = true;
        withPicture(s, "Icon", smallIcon);
    }

    // ProgressWheel: a phase every 11 ticks.
    for (int phase = 0; phase < 8; ++phase)
        add("ProgressWheel", "phase " + std::to_string(phase), {}).ticks = 11 * phase;
    add("ProgressWheel", "disabled", {}).disabled = true;

    // UpDownArrows: the up half lies above y 12.
    const std::pair<int32_t, int32_t> upHalf{6, 5}, downHalf{6, 17};
    add("UpDownArrows", "at rest", {});
    // Each half gets a hovered and a pressed scene with the pointer placed at its point, (6,5)
    // above the split or (6,17) below it. The hovered reference is used up before the pressed one
    // is added.
    for (const auto& [half, at] : {std::pair{"up", upHalf}, std::pair{"down", downHalf}}) {
        ControlScene& hovered = add("UpDownArrows", std::string(half) + " hovered", {});
        hovered.hover = true;
        hovered.at = at;
        ControlScene& pressed = add("UpDownArrows", std::string(half) + " pressed", {});
        pressed.pressed = true;
        pressed.at = at;
    }
    // The property is set before DrawScene calls gotFocus; CheckScene fails the scene if the
    // control has no gotFocus slot.
    add("UpDownArrows", "focused", {"AcceptFocus=true"}).focused = true;
    add("UpDownArrows", "disabled", {}).disabled = true;

    // Placard.
    add("Placard", "at rest", {});
    add("Placard", "value", {"Value=true"});
    add("Placard", "disabled", {}).disabled = true;

    // Separator.
    add("Separator", "horizontal", {}, {64, 6});
    // The two separators differ only in the size they are given.
    add("Separator", "vertical", {}, {6, 40});

    // PopupArrow: each facing, the large ones first.
    const char* const facings[8] = {"right",       "left",       "up",       "down",
                                    "small right", "small left", "small up", "small down"};
    // The Facing value is the index into facings, so the names in the index follow that array's
    // order.
    for (int facing = 0; facing < 8; ++facing)
        add("PopupArrow", facings[facing], {"Facing=" + std::to_string(facing)});
    add("PopupArrow", "disabled", {"Facing=3"}).disabled = true;

    // DisclosureTriangle: closed, open, and between while pressed.
    add("DisclosureTriangle", "closed", {"Value=false"});
    add("DisclosureTriangle", "closed, facing left", {"Value=false", "Facing=1"});
    add("DisclosureTriangle", "open", {"Value=true"});
    add("DisclosureTriangle", "between: pressed while closed", {"Value=false"}).pressed = true;
    add("DisclosureTriangle", "between: pressed while open", {"Value=true"}).pressed = true;
    add("DisclosureTriangle", "disabled", {"Value=false"}).disabled = true;

    // ImageWell.
    add("ImageWell", "empty", {});
    // The small picture is 12 pixels square and the large one 48, against the well's default size.
    withPicture(add("ImageWell", "small image", {}), "Image", smallIcon);
    withPicture(add("ImageWell", "large image", {}), "Image", largeImage);
    {
        ControlScene& s = add("ImageWell", "disabled, small image", {});
        s.disabled = true;
        withPicture(s, "Image", smallIcon);
    }
    return entries;
}

// Replaces each of the four characters that could end text or a double-quoted attribute in the
// index; every other character passes unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// Both pictures are made once and held for the whole loop, since the scenes only borrow them. Each
// entry is drawn by DrawScene and written as a PNG, and the result keeps the entries' order, less
// any menu-open scene that failed.
std::vector<GalleryPicture> RenderGallery(const std::string& directory) {
    std::error_code error;
    // create_directories reports no error when the folder already exists, so a gallery can be
    // drawn again into the same place.
    std::filesystem::create_directories(directory, error);
    if (error) Fail("cannot make " + directory + ": " + error.message());
    const HeldPicture smallIcon(FramedSquare(kSmallIcon, 0x3070E0, 0x102060));
    const HeldPicture largeImage(FramedSquare(kLargeImage, 0xE05030, 0x602010));
    std::vector<GalleryPicture> pictures;
    for (const Entry& entry : Entries(smallIcon.get(), largeImage.get())) {
        GalleryPicture picture;
        picture.control = entry.scene.control;
        picture.state = entry.state;
        // The control's slug and the state's slug joined by '-', for example
        // "bevel_button-icon-align-7.png". States of one control must differ in their slugs, or a
        // later picture overwrites an earlier one.
        picture.file = Slug(entry.scene.control, '_') + "-" + Slug(entry.state, '-') + ".png";
        picture.properties = entry.scene.properties;
        picture.properties.insert(picture.properties.end(), entry.shownPictures.begin(), entry.shownPictures.end());
        if (!entry.scene.rows.empty()) {
            std::string rows;
            for (const std::string& row : entry.scene.rows) rows += (rows.empty() ? "" : ", ") + row;
            picture.properties.push_back("rows: " + rows);
        }
        DrawnScene drawn;
        // Only a kFailed Failure from a menu-open scene is passed over. Anything else propagates,
        // and the held pictures are still released on the way out.
        try {
            drawn = DrawScene(entry.scene);
        } catch (const Failure& failure) {
            // A menu opens only where no other program holds the pointer; the
            // rest of the gallery does without it.
            if (!entry.scene.menuOpen || failure.status != kFailed) throw;
            std::fprintf(stderr, "tavtool: warning: %s: %s; the gallery goes on without it\n", picture.file.c_str(),
                         failure.message.c_str());
            continue;
        }
        // The size comes from the pixels and not the scene, because an open menu widens or
        // heightens the picture beyond the control's bounds.
        picture.width = drawn.pixels.width;
        picture.height = drawn.pixels.height;
        std::string written;
        if (!tavhost::WritePng(directory + "/" + picture.file, drawn.pixels, false, written)) Fail(written);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// A new section begins whenever the control differs from the previous picture's, so the grouping
// relies on pictures arriving control by control, as Entries orders them.
std::string GalleryIndex(const std::vector<GalleryPicture>& pictures) {
    std::string html =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<title>libTWFacetKit controls in every state</title>\n"
        "<style>\n"
        "body { font-family: sans-serif; margin: 1.5em; color: #202020; background: #f2f2f2; }\n"
        "h2 { margin: 1.5em 0 0.5em; }\n"
        ".grid { display: flex; flex-wrap: wrap; gap: 12px; }\n"
        "figure { margin: 0; width: 220px; background: #ffffff; border: 1px solid #c8c8c8; }\n"
        ".shown { background: #808080; padding: 12px; min-height: 48px; display: flex; align-items: center;\n"
        "  justify-content: center; }\n"
        ".shown img { image-rendering: pixelated; image-rendering: crisp-edges; }\n"
        "figcaption { padding: 6px 8px; font-size: 0.85em; }\n"
        "figcaption .state { font-weight: bold; }\n"
        "figcaption ul { margin: 0.3em 0 0; padding: 0; list-style: none; font-family: monospace; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<h1>libTWFacetKit controls in every state</h1>\n"
        "<p>Each control as the development host's window draws it, on mid-grey, shown at twice its size.</p>\n";
    std::string control;
    for (const GalleryPicture& p : pictures) {
        if (p.control != control) {
            if (!control.empty()) html += "</div>\n</section>\n";
            control = p.control;
            html += "<section id=\"" + Escaped(control) + "\">\n<h2>" + Escaped(control) +
                    "</h2>\n<div class=\"grid\">\n";
        }
        // The width and height attributes double the PNG's size, so a 90x30 button shows at
        // 180x60. The style keeps its pixels sharp rather than smoothed.
        html += "<figure>\n<div class=\"shown\"><img src=\"" + Escaped(p.file) + "\" width=\"" +
                std::to_string(p.width * kShownScale) + "\" height=\"" + std::to_string(p.height * kShownScale) +
                "\" alt=\"" + Escaped(p.control + ", " + p.state) + "\"></div>\n";
        html += "<figcaption><span class=\"state\">" + Escaped(p.state) + "</span>";
        if (!p.properties.empty()) {
            html += "\n<ul>";
            for (const std::string& property : p.properties) html += "<li>" + Escaped(property) + "</li>";
            html += "</ul>";
        }
        html += "</figcaption>\n</figure>\n";
    }
    // Closes the last open section; with no pictures, no section was opened and none is closed.
    if (!control.empty()) html += "</div>\n</section>\n";
    html += "</body>\n</html>\n";
    return html;
}

int Gallery(const Options& options) {
    // Exactly three operands: the second is loaded as the plug-in and the third is the output
    // folder.
    if (options.operands.size() != 3) return Usage("gallery needs libTWFacetKit.so and a folder");
    const std::string directory = options.operands[2];
    Host& host = Host::Instance();
    host.Reset(options.config);
    if (!LoadPlugins(options, {options.operands[1]})) return kBadUsage;
    PrintRegistrationErrors();

    // Taken after loading, so that CheckLedger judges only what drawing the gallery left
    // unbalanced or reported.
    const uint64_t mark = host.ledger().Mark();
    const size_t problemsBefore = host.ledger().problems().size();
    const std::vector<GalleryPicture> pictures = RenderGallery(directory);
    const std::string index = directory + "/index.html";
    // The stream's state is checked only after close, so a failure while writing or flushing
    // surfaces as one error naming the index.
    std::ofstream out(index, std::ios::binary);
    out << GalleryIndex(pictures);
    out.close();
    if (!out) Fail("cannot write " + index);
    std::vector<std::string> controls;
    // Counts runs of the same control; like the index, this relies on pictures of one control
    // being adjacent.
    for (const GalleryPicture& p : pictures)
        if (controls.empty() || controls.back() != p.control) controls.push_back(p.control);
    std::printf("%zu pictures of %zu controls drawn to %s\n", pictures.size(), controls.size(), index.c_str());
    if (!CheckLedger(mark, problemsBefore)) return kUnbalanced;
    return kDone;
}

}  // namespace tavtool
