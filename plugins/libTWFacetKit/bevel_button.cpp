// BevelButton: a push button with a one-pixel bevel, a caption, an optional
// icon, push, toggle or sticky behaviour and an optional popup menu of text
// rows. Pressing it notifies the receivers added to it, then fires Action.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controls.h"
#include "standard_accessors.h"

namespace facetkit {

namespace {

// Momentary buttons never change value. On a release while still pressed, a sticky button sets
// value and keeps it, and a toggle button flips it.
enum ButtonType { kMomentary = 0, kToggle = 1, kSticky = 2 };
// Any menu makes a press open the popup. It also makes drags and releases only unpress the button,
// so the menu choice alone performs the action. Below and right decide both where the popup opens
// and which arrow is drawn.
enum HasMenu { kNoMenu = 0, kMenuBelow = 1, kMenuRight = 2 };
// Only the default unit is handled specially: FontOf takes 2 off the stored size. Point is used as
// it stands.
enum TextUnit { kUnitDefault = 0, kUnitPixel = 1, kUnitPoint = 2, kUnitInch = 3, kUnitMillimeter = 4 };

// The box inside the frame and bevel, and where the menu arrow sits from the
// button's bottom-right corner.
constexpr int32_t kInset = 2;
// Both offsets are subtracted from the bottom-right corner. On a 100 by 30 button at the origin,
// the right arrow goes at 92,18 and the down arrow at 88,22.
constexpr Point kRightArrowFromCorner = {8, 12};
constexpr Point kDownArrowFromCorner = {12, 8};
constexpr int32_t kArrowFacingRight = 0, kArrowFacingDown = 3;
// Pixels between the icon and a caption placed above or below it.
constexpr int32_t kCaptionAboveOrBelowIconGap = 2;
// The focus ring is drawn this far inside every edge, so it is only drawn on buttons wider and
// taller than twice this.
constexpr int32_t kFocusInset = 2;

// The font: "System" or no name means the theme's sans serif; no size means 10.
constexpr const char* kSystemFont = "System";
constexpr const char* kFallbackFamily = "Sans";
constexpr double kDefaultSize = 10;
constexpr double kDefaultUnitShrink = 2;
// Dividing a pixel size by this gives points: 16 pixels become 12 points.
constexpr double kPixelsPerPoint = 1.3333333333333333;
constexpr double kPointsPerInch = 72;
constexpr double kMillimetresPerInch = 25.4;
constexpr int kBoldWeight = 700;

// Insensitive text is stippled where a run has colours of its own, embossed elsewhere.
constexpr char kStipple[] = {0x02, 0x01};

// The method looked up by name on each receiver when the button performs its action.
constexpr const char* kPerformAction = "PerformAction";
using PerformActionMethod = void (*)(TAVIobjectStruct*);

// The row chosen in the open menu, -1 for none; one menu is open at a time.
int gChosenMenuIndex = -1;

BevelButtonData* Data(TAVIcontrolInstance* control) { return InstanceData<BevelButtonData>(control, kBevelButton); }

// Nulls the pointer as well, so a second release of the same field does nothing.
void Release(TAVIstringStruct*& string) {
    if (string) Call(service::unlockString, string);
    string = nullptr;
}

// The string's bytes in the encoding given, up to its end or a zero byte;
// nothing where the host cannot give them.
bool StringBytes(TAVIstringStruct* string, uint32_t encoding, std::string& bytes) {
    // The record starts zeroed, so a failed call leaves no stale data to dispose.
    TAVIstringData record{};
    if (!string || !Call(service::getStringData, string, encoding, &record)) return false;
    const char* data = static_cast<const char*>(record.data);
    // strnlen stops at the first zero byte within the given length; a null data pointer gives an
    // empty string.
    bytes.assign(data ? data : "", data ? strnlen(data, record.length) : 0);
    // The host's copy is disposed only after the bytes have been copied out.
    Call(service::disposeStringData, &record);
    return true;
}

// ---------------------------------------------------------------------------
// Menu rows.

// The link that holds row `row`: the list's head for 0 or less, its end
// past the last row.
MenuRow** LinkAt(BevelButtonData* data, int32_t row) {
    // Walks next links until it reaches the row or the end. With two rows, row 1 gives the first
    // row's next link, and row 5 gives the second row's null next link. That is why INT32_MAX
    // appends.
    MenuRow** at = &data->menuRows;
    for (int32_t i = 0; *at && i < row; ++i) at = &(*at)->next;
    return at;
}

// A negative row gives null, as does a row past the end, because the end link holds null.
MenuRow* RowAt(BevelButtonData* data, int32_t row) { return row >= 0 ? *LinkAt(data, row) : nullptr; }

void FreeRow(MenuRow* row) {
    Release(row->text);
    delete row;
}

// The row first: when there is no memory for it, the text is not kept either.
MenuRow* NewRow(TAVIstringStruct* text, bool separator) {
    // The host reference on the text is taken only after the row exists. If allocation throws,
    // nothing is locked.
    MenuRow* row = new MenuRow{nullptr, text, separator};
    if (text) Call(service::lockString, text);
    return row;
}

// The row goes in front of whatever the link pointed at, so inserting at row 0 makes it the new
// head.
void InsertAt(MenuRow** link, MenuRow* row) {
    row->next = *link;
    *link = row;
}

// ---------------------------------------------------------------------------
// Drawing.

// Bevels 3, 5 and 6 draw as 0; 7 is 0 on a toggle button.
void NormaliseBevel(BevelButtonData* data) {
    // This rewrites the stored data. Once drawn, a bevel 7 button stays bevel 0 and toggle, even
    // if the bevel is not set again.
    if (data->bevel == 3 || data->bevel == 5 || data->bevel == 6) data->bevel = 0;
    if (data->bevel == 7) {
        data->bevel = 0;
        data->buttonType = kToggle;
    }
}

// "&&" shows as "&"; any other "&" marks the mnemonic and does not show.
std::string ShownCaption(const std::string& caption) {
    // Example: "Save && E&xit" shows as "Save & Exit". A trailing lone "&" is dropped.
    std::string shown;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            shown += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            shown += '&';
            ++i;
        }
    }
    return shown;
}

bool IsSystemFont(const std::string& family) {
    // The comparison ignores case, so "system" also selects the fallback family.
    return family.empty() || g_ascii_strcasecmp(family.c_str(), kSystemFont) == 0;
}

// The family comes from the font string, with "System" or empty replaced by the fallback. The
// integer size in the description string is overwritten by the explicit size set below.
PangoFontDescription* FontOf(const BevelButtonData* data) {
    std::string family;
    if (data->textFont) {
        const char* text = Call(service::stringContents, data->textFont);
        if (text) family = text;
    }
    if (IsSystemFont(family)) family = kFallbackFamily;
    // A size of 0 means 10 points whatever the unit. A default-unit size of 12 gives 10, and any
    // other unit keeps the stored number.
    const double size = data->textSize == 0            ? kDefaultSize
                        : data->textUnit == kUnitDefault ? data->textSize - kDefaultUnitShrink
                                                         : data->textSize;
    PangoFontDescription* font =
        pango_font_description_from_string((family + " " + std::to_string(int64_t(size))).c_str());
    // The size in Pango's units, each unit's formula as the host's font sizes are meant.
    double units = size * PANGO_SCALE;
    // Example conversions: 16 pixels give 12 points, 1 inch gives 72 points, and 25.4 millimetres
    // give 72 points. Points and the default unit take the size as points.
    if (data->textSize != 0) {
        switch (data->textUnit) {
            case kUnitPixel: units = size / kPixelsPerPoint * PANGO_SCALE; break;
            case kUnitInch: units = size * kPointsPerInch * PANGO_SCALE; break;
            case kUnitMillimeter: units = size * kPointsPerInch * PANGO_SCALE / kMillimetresPerInch; break;
            default: break;
        }
    }
    pango_font_description_set_size(font, gint(units));
    if (data->bold) pango_font_description_set_weight(font, PangoWeight(kBoldWeight));
    if (data->italic) pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    return font;
}

// Insensitive text: embossed, or stippled where a run carries colours.
void DrawInsensitiveText(const Canvas& canvas, PangoLayout* layout, int32_t x, int32_t y) {
    // Sets the insensitive foreground colour on the graphics context used by gdk_draw_layout
    // below.
    SetColour(canvas.gc, canvas.style->fg[GTK_STATE_INSENSITIVE]);
    struct Range {
        int start, end;
    };
    // Runs are sorted by their extra attributes. A run with its own foreground or background
    // colour is stippled; every other run is embossed. Ranges are byte offsets into the layout's
    // text.
    std::vector<Range> embossed, stippled;
    PangoLayoutIter* runs = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run(runs);
        // In a do-while loop, continue still evaluates the condition, so a line end without a run
        // just moves on to the next run.
        if (!run) continue;
        bool coloured = false;
        for (GSList* a = run->item->analysis.extra_attrs; a; a = a->next) {
            const PangoAttrType type = static_cast<PangoAttribute*>(a->data)->klass->type;
            coloured = coloured || type == PANGO_ATTR_FOREGROUND || type == PANGO_ATTR_BACKGROUND;
        }
        (coloured ? stippled : embossed).push_back({run->item->offset, run->item->offset + run->item->length});
    } while (pango_layout_iter_next_run(runs));
    pango_layout_iter_free(runs);

    // The caller's layout is left untouched; only the copy gets the emboss and stipple attributes.
    PangoLayout* copy = pango_layout_copy(layout);
    PangoAttrList* existing = pango_layout_get_attributes(copy);
    // The existing list is copied before changing it, so the original layout's list is not
    // modified.
    PangoAttrList* attributes = existing ? pango_attr_list_copy(existing) : pango_attr_list_new();
    // A 2 by 2 bitmap built from the stipple bytes. It may be null, which is checked before unref.
    GdkBitmap* stipple = gdk_bitmap_create_from_data(canvas.drawable, kStipple, 2, 2);
    auto mark = [&](PangoAttribute* attribute, const Range& range) {
        attribute->start_index = guint(range.start);
        attribute->end_index = guint(range.end);
        // pango_attr_list_change takes ownership of the attribute and merges it with overlapping
        // attributes of the same type.
        pango_attr_list_change(attributes, attribute);
    };
    for (const Range& range : embossed) mark(gdk_pango_attr_embossed_new(TRUE), range);
    for (const Range& range : stippled) mark(gdk_pango_attr_stipple_new(stipple), range);
    pango_layout_set_attributes(copy, attributes);
    // The layout keeps its own reference to the list, so this one can go.
    pango_attr_list_unref(attributes);
    gdk_draw_layout(canvas.drawable, canvas.gc, x, y, copy);
    if (stipple) g_object_unref(stipple);
    g_object_unref(copy);
}

// Draws the face, icon, frame and bevel, caption, menu arrow and focus ring, in that order,
// clipped to the button's area.
void Draw(TAVIcontrolInstance* control, TAVIgraphicsStruct* graphics, const Placement& placement) {
    BevelButtonData* data = Data(control);
    // Normalised on every draw, before the bevel and button type are used.
    NormaliseBevel(data);
    std::string caption;
    // The caption is read in its own encoding. If that fails, the string stays empty and the
    // button is drawn without text.
    if (data->caption) StringBytes(data->caption, Call(service::stringEncoding, data->caption), caption);

    const Canvas hostCanvas = CanvasOf(graphics, control);
    // Without a drawable canvas, nothing is drawn.
    if (!hostCanvas) return;
    const TAVIrect& r = placement.bounds;
    const Point o = Origin(placement);
    const int32_t w = Width(r), h = Height(r);
    // A long caption, a large icon, the menu arrow and the bevel of a tiny
    // button all stop at its edges.
    const GdkRectangle area = AreaAt(o, r);
    // An empty clip area also draws nothing, and no font or layout is made.
    if (IsEmpty(area)) return;
    const ClippedCanvas clipped(hostCanvas, area);
    const Canvas& canvas = clipped.get();
    const bool enabled = Enabled(control);
    // A toggle or sticky button whose value is set draws pushed in, just like one being held down.
    const bool down = data->pressed || data->value;

    // Face.
    if (data->hasBackColor)
        SetColour(canvas.gc, data->backColor);
    else
        SetColour(canvas.gc, canvas.style->bg[down       ? GTK_STATE_ACTIVE
                                              : !enabled ? GTK_STATE_INSENSITIVE
                                              : data->mouseInside ? GTK_STATE_PRELIGHT
                                                                  : GTK_STATE_NORMAL]);
    // The face fill uses a back colour if one is set. Otherwise the theme background is chosen in
    // order: active when down, insensitive when disabled, prelight under the mouse, else normal.
    DrawRectangle(canvas, true, o.x, o.y, w - 1, h - 1);

    // The box inside the bevel, in the bounds' coordinates, as the host's 16-bit values.
    const int16_t top = int16_t(r.top + kInset), bottom = int16_t(r.bottom - kInset);
    const int16_t left = int16_t(r.left + kInset), right = int16_t(r.right - kInset);
    const int16_t height = int16_t(bottom - top);

    // Icon.
    const int32_t iw = data->iconDescription.width, ih = data->iconDescription.height;
    // Without an alignment case, the icon sits iconDX from the box's left and is centred
    // vertically.
    int32_t iconLeft = left + data->iconDX, iconTop = top + (height - ih) / 2;
    if (data->icon) {
        const int32_t centred = left + (right - left - iw) / 2;
        const int32_t atRight = right - data->iconDX - iw;
        const int32_t atTop = top + data->iconDY, atBottom = bottom - ih - data->iconDY;
        // Cases 1, 4 and 5 centre the icon horizontally, and 3, 8 and 9 put it iconDX from the
        // right. Cases 4, 6 and 8 put it iconDY from the top, and 5, 7 and 9 iconDY from the
        // bottom.
        switch (data->iconAlign) {
            case 1: iconLeft = centred; break;
            case 3: iconLeft = atRight; break;
            case 4: iconLeft = centred, iconTop = atTop; break;
            case 5: iconLeft = centred, iconTop = atBottom; break;
            case 6: iconTop = atTop; break;
            case 7: iconTop = atBottom; break;
            case 8: iconLeft = atRight, iconTop = atTop; break;
            case 9: iconLeft = atRight, iconTop = atBottom; break;
            default: break;
        }
        // The host rectangle's order is top, left, bottom, right.
        const TAVIrect where{int16_t(iconTop), int16_t(iconLeft), int16_t(iconTop + ih), int16_t(iconLeft + iw)};
        // The offset maps bounds coordinates to the drawing origin. The low byte of the icon
        // description's flag word is passed along as an integer.
        DrawPictureClipped(canvas, graphics, data->icon, where, {o.x - r.left, o.y - r.top}, area,
                           int32_t(uint8_t(data->iconDescription.flagWord)));
    }

    // Frame and bevel.
    SetColour(canvas.gc, kBlack);
    // The frame and bevel are drawn after the icon, so they cover any part of it that reaches the
    // edge.
    DrawRectangle(canvas, false, o.x, o.y, w - 1, h - 1);
    DrawBevel(canvas, o, w, h, down);

    // Caption.
    SetColour(canvas.gc, data->textColor);
    PangoFontDescription* font = FontOf(data);
    // Without a widget of its own the button lays out on the screen's context.
    PangoContext* context = canvas.widget ? gtk_widget_get_pango_context(canvas.widget) : gdk_pango_context_get();
    PangoLayout* layout = pango_layout_new(context);
    if (!canvas.widget) g_object_unref(context);
    pango_layout_set_font_description(layout, font);
    const std::string shown = ShownCaption(caption);
    pango_layout_set_text(layout, shown.c_str(), -1);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);

    // By default the caption is centred vertically in the box. Placements 4 and 5 put it below or
    // above the icon, and only change its top.
    int32_t textLeft = 0, textTop = top + (height - th) / 2;
    bool aligned = true;
    if (data->icon) {
        switch (data->captionPlacement) {
            // Placement 2 starts the text captionDelta past the icon's right edge, and 3 ends it
            // captionDelta before the icon's left edge. Both skip the alignment switch.
            case 2: textLeft = iconLeft + iw + data->captionDelta, aligned = false; break;
            case 3: textLeft = iconLeft - tw - data->captionDelta, aligned = false; break;
            case 4: textTop = iconTop + ih + kCaptionAboveOrBelowIconGap; break;
            case 5: textTop = iconTop - kCaptionAboveOrBelowIconGap - th; break;
            default: break;
        }
    }
    if (aligned) {
        // Alignments 0 and 2 start captionDelta from the left, and 1 ends captionDelta from the
        // right. Anything else, including the constructor's 3, centres the text.
        switch (data->captionAlign) {
            case 0:
            case 2: textLeft = left + data->captionDelta; break;
            case 1: textLeft = right - tw - data->captionDelta; break;
            default: textLeft = left + (right - left - tw) / 2; break;
        }
    }
    // On screen, the text position is made relative to the bounds. Offscreen drawing keeps the
    // bounds coordinates.
    if (!placement.offscreen) {
        textLeft -= r.left;
        textTop -= r.top;
    }
    if (enabled)
        gdk_draw_layout(canvas.drawable, canvas.gc, textLeft, textTop, layout);
    else
        DrawInsensitiveText(canvas, layout, textLeft, textTop);

    // Menu arrow and focus ring.
    if (data->hasMenu == kMenuRight)
        DrawMenuArrow(canvas, control, o.x + w - kRightArrowFromCorner.x, o.y + h - kRightArrowFromCorner.y,
                      kArrowFacingRight);
    else if (data->hasMenu == kMenuBelow)
        DrawMenuArrow(canvas, control, o.x + w - kDownArrowFromCorner.x, o.y + h - kDownArrowFromCorner.y,
                      kArrowFacingDown);
    // The ring needs room inside the inset; the theme reads a size of -1 as the whole drawable.
    if (data->hasFocus && enabled && !data->pressed && w > 2 * kFocusInset && h > 2 * kFocusInset) {
        // The focus call takes a non-const area, so the clip area is copied.
        GdkRectangle focusArea = area;
        // Example: a 100 by 30 button at the origin gets a ring at 2,2 of 96 by 26.
        gtk_paint_focus(canvas.style, canvas.drawable, GTK_STATE_NORMAL, &focusArea, canvas.widget, nullptr,
                        o.x + kFocusInset, o.y + kFocusInset, w - 2 * kFocusInset, h - 2 * kFocusInset);
    }
    // Freed here after every draw that reaches the caption step.
    g_object_unref(layout);
    pango_font_description_free(font);
}

// ---------------------------------------------------------------------------
// Pressing.

// The receivers, the most recently added first, then the program.
void PerformAction(TAVIcontrolInstance* control) {
    // The receivers run first, in list order, which is newest first because adding prepends. A
    // receiver without the method is skipped. The program's Action event fires last.
    for (ReceiverNode* node = Data(control)->receivers; node; node = node->next)
        if (auto perform =
                reinterpret_cast<PerformActionMethod>(Call(service::loadObjectMethod, node->receiver, kPerformAction)))
            perform(node->receiver);
    FireEvent(control, kBevelButtonEvents[kBevelAction]);
}

// Stores the index attached when the item was built. RunMenu reads it after the popup closes.
void MenuItemChosen(GtkMenuItem*, gpointer index) noexcept { gChosenMenuIndex = GPOINTER_TO_INT(index); }

// The popup's position data. It lives on RunMenu's stack, which stays alive while the popup loop
// runs.
struct MenuPlace {
    GtkWidget* button;
    int32_t hasMenu;
};

// Below puts the menu at the window origin's x and one button height down. Right puts it one
// button width across, at the origin's y. Without a button window, the origin counts as 0,0.
void PlaceMenu(GtkMenu*, gint* x, gint* y, gboolean* pushIn, gpointer data) noexcept {
    const auto* place = static_cast<const MenuPlace*>(data);
    gint ox = 0, oy = 0;
    if (place->button && place->button->window) gdk_window_get_origin(place->button->window, &ox, &oy);
    const GtkAllocation size = place->button ? place->button->allocation : GtkAllocation{0, 0, 0, 0};
    *x = place->hasMenu == kMenuBelow ? ox : ox + size.width;
    *y = place->hasMenu == kMenuBelow ? oy + size.height : oy;
    *pushIn = FALSE;
}

void RunMenu(TAVIcontrolInstance* control) {
    BevelButtonData* data = Data(control);
    GtkWidget* menu = gtk_menu_new();
    // Sinking the floating reference makes the menu ours, so the destroy and unref at the end free
    // it.
    g_object_ref_sink(menu);
    // Indexes count only shown rows, separators included. A row whose text cannot be read shifts
    // every later index down by one.
    int index = 0;
    bool any = false;
    for (MenuRow* row = data->menuRows; row; row = row->next) {
        GtkWidget* item = nullptr;
        if (row->separator) {
            item = gtk_separator_menu_item_new();
        } else {
            std::string label;
            // A row the host cannot give as UTF-8 is left out and not counted.
            if (!StringBytes(row->text, kTAVIEncodingUTF8, label)) continue;
            // Only the row at the current menu value is a check item, shown ticked.
            if (index == data->menuValue) {
                item = gtk_check_menu_item_new_with_label(label.c_str());
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
            } else {
                item = gtk_menu_item_new_with_label(label.c_str());
            }
            g_signal_connect(item, "activate", G_CALLBACK(MenuItemChosen), GINT_TO_POINTER(index));
        }
        gtk_widget_show(item);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        any = true;
        ++index;
    }
    // With no shown rows, no popup opens and the action never fires.
    if (any) {
        GdkEvent* event = gtk_get_current_event();
        // The mouse button of the current press event is passed to the popup; 0 is passed if there
        // is none.
        const guint button = event && event->type == GDK_BUTTON_PRESS ? event->button.button : 0;
        if (event) gdk_event_free(event);
        MenuPlace place{static_cast<GtkWidget*>(Call(service::controlHandle, control)), data->hasMenu};
        // Reset before opening, so closing without a choice leaves -1. The loop then runs the main
        // loop until the menu hides, which makes the press modal.
        gChosenMenuIndex = -1;
        gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, PlaceMenu, &place, button, gtk_get_current_event_time());
        while (GTK_WIDGET_VISIBLE(menu)) gtk_main_iteration_do(FALSE);

        // Hover is worked out again because the pointer may have moved during the menu. Without a
        // window the coordinates stay -1, so the mouse counts as outside.
        gint x = -1, y = -1;
        if (place.button && place.button->window) gdk_window_get_pointer(place.button->window, &x, &y, nullptr);
        const GtkAllocation size = place.button ? place.button->allocation : GtkAllocation{0, 0, 0, 0};
        data->mouseInside = x >= 0 && y >= 0 && x <= size.width && y <= size.height;
        data->pressed = false;
        DrawNow<Draw>(control);
        // The menu value changes, and the action fires, only when a row was activated.
        if (gChosenMenuIndex != -1) {
            data->menuValue = int16_t(gChosenMenuIndex);
            PerformAction(control);
        }
    }
    gtk_widget_destroy(menu);
    g_object_unref(menu);
}

// A disabled button still consumes the press. If the program's MouseDown event returns true, the
// button stays unpressed and the release fires MouseUp instead of the action.
bool MouseDown(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return true;
    BevelButtonData* data = Data(control);
    data->mouseDownHandled = FireMouseEvent<bool>(control, kBevelButtonEvents[kBevelMouseDown], x, y);
    if (data->mouseDownHandled) {
        data->pressed = false;
        return true;
    }
    data->pressed = true;
    DrawNow<Draw>(control);
    // With a menu, the popup runs inside this call, so it has finished before the release arrives.
    if (data->hasMenu != kNoMenu) RunMenu(control);
    return true;
}

void MouseDrag(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    BevelButtonData* data = Data(control);
    // Menu buttons, disabled buttons and presses taken by the program ignore drags. Otherwise the
    // button redraws only when the pointer crosses its bounds.
    if (data->hasMenu != kNoMenu || !Enabled(control) || data->mouseDownHandled) return;
    const bool inside = Inside(Bounds(control), x, y);
    if (inside == bool(data->pressed)) return;
    data->pressed = inside;
    DrawNow<Draw>(control);
}

void MouseUp(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    if (!Enabled(control)) return;
    BevelButtonData* data = Data(control);
    // Menu buttons only unpress on release; RunMenu has already fired any action.
    if (data->hasMenu != kNoMenu) {
        data->pressed = false;
        DrawNow<Draw>(control);
        return;
    }
    // The value changes only if the pointer was still inside at the last drag, which keeps pressed
    // true.
    if (data->pressed) {
        data->pressed = false;
        if (data->buttonType == kSticky) data->value = true;
        if (data->buttonType == kToggle) data->value = !data->value;
        DrawNow<Draw>(control);
    }
    const TAVIrect r = Bounds(control);
    // A press taken by the program fires only MouseUp. An untaken press fires the action when
    // released inside the bounds.
    if (data->mouseDownHandled)
        FireMouseEvent<bool>(control, kBevelButtonEvents[kBevelMouseUp], x, y);
    else if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)  // edges count
        PerformAction(control);
    // Cleared on every enabled release, so the next press starts fresh.
    data->mouseDownHandled = false;
}

// Only a focused button reacts to a click key. It then gets a full press and release at its
// centre, so a menu button opens its menu. Returning false leaves the key to the host.
bool KeyDown(TAVIcontrolInstance* control, int32_t character) {
    if (!Data(control)->hasFocus || !IsClickKey(character)) return false;
    ClickAtCentre(control, MouseDown, MouseUp);
    return true;
}

void Focus(TAVIcontrolInstance* control, bool focused, BevelButtonEvent event) {
    BevelButtonData* data = Data(control);
    ChangeFocus(control, data->acceptFocus, data->hasFocus, focused, kBevelButtonEvents[event]);
}
void GotFocus(TAVIcontrolInstance* control) { Focus(control, true, kBevelGotFocus); }
void LostFocus(TAVIcontrolInstance* control) { Focus(control, false, kBevelLostFocus); }

// Hover changes only invalidate, so the face redraws at the host's next paint.
void Hover(TAVIcontrolInstance* control, bool inside) {
    Data(control)->mouseInside = inside;
    InvalidateControl(control);
}
void MouseEnter(TAVIcontrolInstance* control) { Hover(control, true); }
void MouseExit(TAVIcontrolInstance* control) { Hover(control, false); }

// ---------------------------------------------------------------------------
// Life.

void Construct(TAVIcontrolInstance* control) {
    // Placement 1 and alignment 3 both fall to the default cases: the caption sits in the box,
    // centred. A size of 0 means 10 points.
    BevelButtonData* data = Data(control);
    data->caption = Call(service::defaultCaption);
    data->captionPlacement = 1;
    data->captionAlign = 3;
    data->textFont = Call(service::defaultFont);
    data->textSize = 0;
    data->textUnit = kUnitDefault;
    data->mouseInside = false;
    data->mouseDownHandled = false;
    data->hasBackColor = false;
    data->textColor = kBlack;
    data->acceptFocus = true;
}

// Every host reference the button took is released here: caption, font, row texts, icon and one
// lock per receiver node.
void Destruct(TAVIcontrolInstance* control) {
    BevelButtonData* data = Data(control);
    Release(data->caption);
    Release(data->textFont);
    BevelDeleteAllRows(control);
    ReleasePicture(data->icon);
    // The receivers' references go too, or they would outlive the button.
    while (ReceiverNode* node = data->receivers) {
        data->receivers = node->next;
        Call(service::unlockObject, node->receiver);
        delete node;
    }
}

// The caption is also handed to the host as the accelerator, so its "&" mnemonic can work.
void CaptionRefresh(TAVIcontrolInstance* control) {
    InvalidateControl(control);
    Call(service::setAccelerator, control, Data(control)->caption);
}

// Replaces the constructor's font and zero size with the host's defaults, releasing the font
// reference taken earlier.
void NewInstanceDefaults(TAVIcontrolInstance* control) {
    BevelButtonData* data = Data(control);
    Release(data->textFont);
    data->textFont = Call(service::defaultFont);
    data->textSize = float(Call(service::defaultFontSize));
}

bool AcceptsFocus(TAVIcontrolInstance* control) { return Data(control)->acceptFocus; }

// Every handler is wrapped in Guard. A program's action request runs the same PerformAction as a
// click.
TAVIcontrolBehaviour MakeBehaviour() {
    TAVIcontrolBehaviour b = BaseBehaviour();
    b.constructor = Guard<Construct>;
    b.destructor = Guard<Destruct>;
    b.redraw = Guard<RedrawWith<Draw>>;
    b.mouseDown = Guard<MouseDown>;
    b.mouseDrag = Guard<MouseDrag>;
    b.mouseUp = Guard<MouseUp>;
    b.gotFocus = Guard<GotFocus>;
    b.lostFocus = Guard<LostFocus>;
    b.keyDown = Guard<KeyDown>;
    b.drawOffscreen = Guard<DrawOffscreenFromOriginWith<Draw>>;
    b.captionRefresh = Guard<CaptionRefresh>;
    b.newInstanceDefaults = Guard<NewInstanceDefaults>;
    b.mouseEnter = Guard<MouseEnter>;
    b.mouseExit = Guard<MouseExit>;
    b.actionRequest = Guard<PerformAction>;
    b.acceptsFocus = Guard<AcceptsFocus>;
    return b;
}

}  // namespace

// Built once during static initialisation from the behaviour table.
const TAVIcontrolBehaviour kBevelButtonBehaviour = MakeBehaviour();

// ---------------------------------------------------------------------------
// Properties of the button's own.

void SetBevelCaption(TAVIcontrolInstance* control, intptr_t, TAVIstringStruct* caption) {
    // A null caption is allowed and leaves the button without text. Otherwise the button takes a
    // reference of its own.
    BevelButtonData* data = Data(control);
    Release(data->caption);
    if (caption) Call(service::lockString, caption);
    data->caption = caption;
    CaptionRefresh(control);
}

// HoldPicture updates both the icon and its description, which Draw uses for the icon's size and
// flags.
void SetBevelIcon(TAVIcontrolInstance* control, intptr_t, TAVIpictureStruct* icon) {
    BevelButtonData* data = Data(control);
    HoldPicture(data->icon, data->iconDescription, icon);
    InvalidateControl(control);
}

// The offset comes from the property's registration. The value is written raw at that offset in
// the button's data.
void SetBevelIntegerAndInvalidate(TAVIcontrolInstance* control, intptr_t offset, int32_t value) {
    Write<kBevelButton>(control, offset, value);
    InvalidateControl(control);
}

// Stored as one byte, 0 or 1.
void SetBevelBooleanAndInvalidate(TAVIcontrolInstance* control, intptr_t offset, bool value) {
    Write<kBevelButton>(control, offset, uint8_t(value));
    InvalidateControl(control);
}

// ---------------------------------------------------------------------------
// Menu rows and receivers. None of them redraws.

void BevelDeleteAllRows(TAVIcontrolInstance* control) {
    BevelButtonData* data = Data(control);
    while (MenuRow* row = data->menuRows) {
        data->menuRows = row->next;
        FreeRow(row);
    }
}

void BevelAddRow(TAVIcontrolInstance* control, TAVIstringStruct* text) {
    // INT32_MAX makes LinkAt return the end link, so the row is appended.
    InsertAt(LinkAt(Data(control), INT32_MAX), NewRow(text, false));
}

void BevelAddSeparator(TAVIcontrolInstance* control) {
    InsertAt(LinkAt(Data(control), INT32_MAX), NewRow(nullptr, true));
}

// Negative rows and rows past the end are ignored silently, whereas getting or setting such a row
// raises out of bounds.
void BevelRemoveRow(TAVIcontrolInstance* control, int32_t row) {
    if (row < 0) return;
    MenuRow** at = LinkAt(Data(control), row);
    if (MenuRow* gone = *at) {
        *at = gone->next;
        FreeRow(gone);
    }
}

// Row 0 or less inserts at the head, and a row past the end appends.
void BevelInsertRow(TAVIcontrolInstance* control, int32_t row, TAVIstringStruct* text) {
    InsertAt(LinkAt(Data(control), row), NewRow(text, false));
}

// The caller gets a reference of its own. A separator row has no text, so it answers null without
// raising.
TAVIstringStruct* BevelGetRow(TAVIcontrolInstance* control, int32_t row) {
    MenuRow* at = RowAt(Data(control), row);
    if (!at) {
        RaiseOutOfBounds();
        return nullptr;
    }
    if (at->text) Call(service::lockString, at->text);
    return at->text;
}

// The new text is locked before the old one is released, so setting a row to its own text keeps it
// alive.
void BevelSetRow(TAVIcontrolInstance* control, int32_t row, TAVIstringStruct* text) {
    MenuRow* at = RowAt(Data(control), row);
    if (!at) {
        RaiseOutOfBounds();
        return;
    }
    if (text) Call(service::lockString, text);
    Release(at->text);
    at->text = text;
}

// A null receiver is ignored. Adding the same receiver twice gives two nodes and two locks, and it
// is called twice per action.
void BevelAddReceiver(TAVIcontrolInstance* control, TAVIobjectStruct* receiver) {
    if (!receiver) return;
    BevelButtonData* data = Data(control);
    Call(service::lockObject, receiver);
    data->receivers = new ReceiverNode{data->receivers, receiver};
}

// Only the first matching node goes, with its one lock. An absent receiver changes nothing.
void BevelRemoveReceiver(TAVIcontrolInstance* control, TAVIobjectStruct* receiver) {
    for (ReceiverNode** at = &Data(control)->receivers; *at; at = &(*at)->next) {
        if ((*at)->receiver != receiver) continue;
        ReceiverNode* gone = *at;
        *at = gone->next;
        Call(service::unlockObject, gone->receiver);
        delete gone;
        return;
    }
}

}  // namespace facetkit
