// The eight controls: their records (in control_declarations.cpp, in the
// order they are registered), the instance data the host keeps for each, and
// the members the records name. Each control's behaviour is in a file of its own.
#ifndef TAVORA_FACETKIT_CONTROLS_H
#define TAVORA_FACETKIT_CONTROLS_H

#include <gtk/gtk.h>

#include <cstdint>

#include "host.h"

namespace facetkit {

// The records, written by the host at registration (instance data offset,
// event identifiers).
extern TAVIcontrol kBevelButton;
extern TAVIcontrol kProgressWheel;
extern TAVIcontrol kUpDownArrows;
extern TAVIcontrol kPlacard;
extern TAVIcontrol kSeparator;
extern TAVIcontrol kPopupArrow;
extern TAVIcontrol kDisclosureTriangle;
extern TAVIcontrol kImageWell;

// Registration order.
inline TAVIcontrol* const kControls[] = {&kBevelButton, &kProgressWheel, &kUpDownArrows,       &kPlacard,
                                         &kSeparator,   &kPopupArrow,    &kDisclosureTriangle, &kImageWell};

// ---------------------------------------------------------------------------
// Instance data, as the host reserves it for each control.

// A menu row of a bevel button: text held locked, none for a separator.
struct MenuRow {
    MenuRow* next;
    TAVIstringStruct* text;
    bool separator;
};

struct ReceiverNode {
    ReceiverNode* next;
    TAVIobjectStruct* receiver;  // held locked
};

struct BevelButtonData {
    TAVIstringStruct* caption;  // held locked
    int32_t hasMenu;
    int32_t iconAlign;
    int32_t captionAlign;
    int32_t captionPlacement;
    MenuRow* menuRows;
    TAVIstringStruct* textFont;  // held locked
    float textSize;
    uint8_t textUnit, bold, italic, underline;
    TAVIpictureDescription iconDescription;
    TAVIpictureStruct* icon;  // held locked
    int32_t iconDX, iconDY, captionDelta, bevel;
    int32_t buttonType;
    ReceiverNode* receivers;
    uint8_t acceptFocus, hasFocus, pressed, mouseInside, mouseDownHandled, value;
    int16_t menuValue;
    uint8_t hasBackColor;
    uint32_t backColor, textColor;
};

struct ProgressWheelData {
    int32_t phase;
    int32_t flagWord;  // written, never read
    int32_t lastTick;
    GtkWidget* widget;
};

struct UpDownArrowsData {
    uint8_t acceptFocus, hasFocus;
    int32_t pressedPart;  // 0 none, 1 up, 2 down
    int32_t drawnPart;
    int32_t pressTick;
    int32_t hoverPart;
};

struct PlacardData {
    GtkWidget* widget;
    uint8_t value;
};

struct SeparatorData {
    uint8_t unused;
};

struct PopupArrowData {
    int32_t facing;
};

struct DisclosureTriangleData {
    int32_t facing;
    uint8_t value, pressed, mouseInside, acceptFocus, hasFocus;
    GtkWidget* widget;
};

struct ImageWellData {
    TAVIpictureDescription iconDescription;
    TAVIpictureStruct* image;  // held locked
    GtkWidget* widget;
};

// ---------------------------------------------------------------------------
// Events, in each control's declaration order; the host writes their identifiers.

extern TAVIevent kBevelButtonEvents[5];
enum BevelButtonEvent { kBevelMouseUp, kBevelMouseDown, kBevelAction, kBevelGotFocus, kBevelLostFocus };
extern TAVIevent kUpDownArrowsEvents[4];
enum UpDownArrowsEvent { kArrowsUp, kArrowsDown, kArrowsGotFocus, kArrowsLostFocus };
extern TAVIevent kDisclosureTriangleEvents[3];
enum DisclosureTriangleEvent { kTriangleAction, kTriangleGotFocus, kTriangleLostFocus };
// Placard, PopupArrow and ImageWell report the mouse alike.
extern TAVIevent kPlacardEvents[3];
extern TAVIevent kPopupArrowEvents[3];
extern TAVIevent kImageWellEvents[3];
enum MouseEvent { kMouseDown, kMouseDrag, kMouseUp };

// The slots of a control that only reports the mouse to the program.
template <TAVIevent (&Events)[3]>
bool ReportMouseDown(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    return FireMouseEvent<bool>(control, Events[kMouseDown], x, y);
}
template <TAVIevent (&Events)[3]>
void ReportMouseDrag(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    FireMouseEvent(control, Events[kMouseDrag], x, y);
}
template <TAVIevent (&Events)[3]>
void ReportMouseUp(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    FireMouseEvent(control, Events[kMouseUp], x, y);
}

// ---------------------------------------------------------------------------
// Behaviour tables, and the members of each control's own that its record names.

extern const TAVIcontrolBehaviour kBevelButtonBehaviour;
extern const TAVIcontrolBehaviour kProgressWheelBehaviour;
extern const TAVIcontrolBehaviour kUpDownArrowsBehaviour;
extern const TAVIcontrolBehaviour kPlacardBehaviour;
extern const TAVIcontrolBehaviour kSeparatorBehaviour;
extern const TAVIcontrolBehaviour kPopupArrowBehaviour;
extern const TAVIcontrolBehaviour kDisclosureTriangleBehaviour;
extern const TAVIcontrolBehaviour kImageWellBehaviour;

void SetBevelCaption(TAVIcontrolInstance* control, intptr_t offset, TAVIstringStruct* caption);
void SetBevelIcon(TAVIcontrolInstance* control, intptr_t offset, TAVIpictureStruct* icon);
void SetBevelIntegerAndInvalidate(TAVIcontrolInstance* control, intptr_t offset, int32_t value);
void SetBevelBooleanAndInvalidate(TAVIcontrolInstance* control, intptr_t offset, bool value);
void BevelDeleteAllRows(TAVIcontrolInstance* control);
void BevelAddRow(TAVIcontrolInstance* control, TAVIstringStruct* text);
void BevelAddSeparator(TAVIcontrolInstance* control);
void BevelRemoveRow(TAVIcontrolInstance* control, int32_t row);
void BevelInsertRow(TAVIcontrolInstance* control, int32_t row, TAVIstringStruct* text);
TAVIstringStruct* BevelGetRow(TAVIcontrolInstance* control, int32_t row);
void BevelSetRow(TAVIcontrolInstance* control, int32_t row, TAVIstringStruct* text);
void BevelAddReceiver(TAVIcontrolInstance* control, TAVIobjectStruct* receiver);
void BevelRemoveReceiver(TAVIcontrolInstance* control, TAVIobjectStruct* receiver);

void SetPlacardValue(TAVIcontrolInstance* control, intptr_t offset, bool value);
void SetTriangleValue(TAVIcontrolInstance* control, intptr_t offset, bool value);
void SetImageWellImage(TAVIcontrolInstance* control, intptr_t offset, TAVIpictureStruct* image);

// The filled triangle of a popup arrow and of a bevel button's menu, with its
// corner nearest the origin at (x, y); black while the control is enabled.
// A facing outside 0 to 7 draws nothing.
void DrawMenuArrow(const Canvas& canvas, TAVIcontrolInstance* control, int32_t x, int32_t y, int32_t facing);

}  // namespace facetkit

#endif
