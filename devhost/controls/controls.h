// Custom controls that plug-ins register, made live: instances of a control
// by name, laid out in a window, drawn, clicked and watched as a program's
// window would do it.
//
// An instance is a host object of the control's class (one reference for its
// maker, in the ledger like every object): the control's instance data, zero
// at first, lies at the instance plus the record's word 15. Slot 0 runs when
// it is made and slot 1 when its last reference goes; then the host asks
// slot 21 for the control's own GtkWidget, which it puts in its window at the
// control's bounds (its allocation x, y is the bounds' left, top).
//
// Drawing never reaches a mapped X window: the window's face is a GdkPixmap.
//   - A control with its own widget draws in window coordinates on the
//     window's pixmap (HostConfig controlWindowWidth x controlWindowHeight,
//     white at first).
//   - A control without one draws on a pixmap of its own size, white at
//     first, with (0, 0) at its top-left; "TAVIDrawPicturePrimitive" takes
//     window coordinates and shifts them there.
// "TAVIGetControlGraphics" gives a "Graphics" object of that pixmap, whose
// "Handle" method hands out the pixmap (1000) and a GdkGC (1001).
// "TAVIGetControlHandle" gives a realized widget for every control: its own,
// or one the host makes, so that its style and Pango context can be read.
// Controls need a desktop host with a display for widgets and graphics;
// elsewhere those services answer null.
#ifndef TAVORA_DEVHOST_CONTROLS_CONTROLS_H
#define TAVORA_DEVHOST_CONTROLS_CONTROLS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/pictures.h"
#include "tavi_host.h"

namespace tavhost {

// A new instance of a registered control, with one reference for the
// caller; null when no control of that name was registered.
TAVIcontrolInstance* NewControl(std::string_view name, TAVIrect bounds);
// The behaviour table of the instance's control, to call its slots.
const TAVIcontrolBehaviour* ControlBehaviour(TAVIcontrolInstance* control);
// The instance data, where the plug-in finds it.
unsigned char* ControlInstanceData(TAVIcontrolInstance* control);

// What the host keeps for an instance: bounds, and enabled, visible and
// tab-panel visible (true at first). Moving a control moves its widget.
TAVIrect ControlBounds(TAVIcontrolInstance* control);
void SetControlBounds(TAVIcontrolInstance* control, TAVIrect bounds);
void SetControlEnabled(TAVIcontrolInstance* control, bool enabled);
void SetControlVisible(TAVIcontrolInstance* control, bool visible);
void SetTabPanelVisible(TAVIcontrolInstance* control, bool visible);
// The caption last given to "TAVISetAccelerator", empty before any.
std::string ControlAccelerator(TAVIcontrolInstance* control);

// Calls of the host method "Invalidate(EraseBackground As Boolean)".
struct Invalidations {
    int32_t count = 0;
    bool lastEraseBackground = false;
};
Invalidations ControlInvalidations(TAVIcontrolInstance* control);

// A program's handler for an event of the instance, by the event's name
// ("MouseDown"): "GetEventInstance" hands it to the plug-in, which calls it
// with the instance first and then the event's arguments. Null removes it.
// False when the control declares no such event.
bool SetEventHandler(TAVIcontrolInstance* control, std::string_view eventName, TAVIfunction handler);

// Drawing: slot 21's widget (null when the control has none); slot 2 called
// as the window redraws, with the control's graphics; the control's area of
// the pixmap it draws on, read back or filled with 0x00RRGGBB (false when
// there is no display, or part of the area lies outside the window).
void* ControlWidget(TAVIcontrolInstance* control);
bool RedrawControl(TAVIcontrolInstance* control);
bool ReadControlPixels(TAVIcontrolInstance* control, Pixels& out);
bool ClearControlPixels(TAVIcontrolInstance* control, uint32_t rgb = 0xFFFFFF);
// The whole face of the window that controls with a widget of their own draw
// on, read back or filled; false without a display.
bool ReadWindowPixels(Pixels& out);
bool ClearWindowPixels(uint32_t rgb);

// A press of the mouse (slot 3) at (x, y) in window coordinates. A control
// that opens a popup menu runs the menu's own loop inside the press: the
// host waits for the menu to show and draw itself, reads it off the display,
// calls `whileOpen`, and closes it, so that the press always returns.
struct Press {
    bool claimed = false;    // what slot 3 answered
    bool menuShown = false;  // a menu opened during the press and was read off the display
    Pixels menu;             // as the display showed it
};
Press PressControl(TAVIcontrolInstance* control, int32_t x, int32_t y, void (*whileOpen)(void*) = nullptr,
                   void* context = nullptr);

// Reports of "TavoraAssert", oldest first, cleared with every host; each is
// also written to standard error.
struct AssertReport {
    std::string file;
    int32_t line;
    std::string condition, message, detail;
};
const std::vector<AssertReport>& AssertReports();

// Action receivers: objects of the host class "ActionRecorder", whose method
// "PerformAction" notes the receiver it is called with. A new one comes with
// one reference for the caller; the calls are listed oldest first and
// cleared with every host.
TAVIobjectStruct* NewActionRecorder();
const std::vector<TAVIobjectStruct*>& PerformedActions();

}  // namespace tavhost

#endif
