// What the controls room keeps for each live instance, shared by its files.
#ifndef TAVORA_DEVHOST_CONTROLS_CONTROL_STATE_H
#define TAVORA_DEVHOST_CONTROLS_CONTROL_STATE_H

#include <cstdint>
#include <map>
#include <string>

#include "controls/controls.h"
#include "core/service_table.h"

namespace tavhost::controls {

struct ControlState {
    const TAVIcontrol* record = nullptr;
    TAVIrect bounds{};
    bool enabled = true;
    bool visible = true;
    bool tabPanelVisible = true;
    std::string accelerator;
    Invalidations invalidations;
    std::map<uintptr_t, TAVIfunction> handlers;  // by event identifier
    void* widget = nullptr;      // slot 21's GtkWidget
    void* hostWidget = nullptr;  // the host's widget for a control without one
    void* ownPixmap = nullptr;   // GdkPixmap of a control without a widget
};

// The state of a live instance; anything else is a problem of `service`.
ControlState* StateOf(TAVIcontrolInstance* control, const char* service);

// The window (window.cpp).
void PlaceWidget(ControlState& state);
void MoveWidgets(ControlState& state);
void ReleaseSurfaces(ControlState& state);
void AddWindowServices(ServiceTable& table);
void StartWindow();

// Host defaults and assertion reports (host_defaults.cpp).
void AddDefaultServices(ServiceTable& table);
void StartDefaults();

// Action receivers (actions.cpp).
void StartActions();

}  // namespace tavhost::controls

#endif
