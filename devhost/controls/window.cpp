// The window the controls sit in. Its widgets live in a toplevel GTK window
// that is realized but never shown, so that they have a style, a Pango
// context and a GdkWindow; its face is a GdkPixmap, as is the face of every
// control without a widget of its own, so that nothing is drawn on a mapped
// X window that other programs on the same server could cover or see.
#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

#include "classes/objects.h"
#include "controls/control_state.h"
#include "core/host.h"
#include "graphics/display.h"
#include "graphics/storage.h"

namespace tavhost {

namespace controls {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

GtkWidget* gContainer = nullptr;  // a GtkFixed at the toplevel's (0, 0), for the life of the process
GdkPixmap* gWindowPixmap = nullptr;  // the window's face, one per host

// GTK as a desktop application has it running before it loads plug-ins. The
// host's locale stays as it was: plug-ins and tests read it.
bool ToolkitAvailable() {
    if (Host::Instance().config().app != AppKind::Desktop || !graphics::DisplayAvailable()) return false;
    static const bool started = [] {
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return started;
}

GtkFixed* Container() {
    if (!gContainer) {
        GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gContainer = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(toplevel), gContainer);
        gtk_widget_realize(gContainer);
    }
    return GTK_FIXED(gContainer);
}

int32_t Width(const TAVIrect& r) { return std::max(1, r.right - r.left); }
int32_t Height(const TAVIrect& r) { return std::max(1, r.bottom - r.top); }

// Allocated where the bounds are, whatever the container would choose.
void Allocate(GtkWidget* widget, const TAVIrect& bounds) {
    GtkAllocation allocation{bounds.left, bounds.top, Width(bounds), Height(bounds)};
    gtk_widget_set_size_request(widget, allocation.width, allocation.height);
    gtk_widget_size_allocate(widget, &allocation);
}

void Put(GtkWidget* widget, const TAVIrect& bounds) {
    gtk_fixed_put(Container(), widget, bounds.left, bounds.top);
    gtk_widget_realize(widget);
    gtk_widget_show(widget);
    Allocate(widget, bounds);
}

void Remove(void* widget) {
    if (widget) gtk_container_remove(GTK_CONTAINER(gContainer), GTK_WIDGET(widget));
}

GdkPixmap* NewFace(int32_t width, int32_t height) {
    GdkPixmap* pixmap = gdk_pixmap_new(gdk_get_default_root_window(), width, height, -1);
    gdk_drawable_set_colormap(pixmap, gdk_screen_get_system_colormap(gdk_screen_get_default()));
    return pixmap;
}

void Fill(GdkPixmap* pixmap, const graphics::Placement& area, uint32_t rgb) {
    GdkGC* gc = gdk_gc_new(pixmap);
    GdkColor colour{0, guint16(graphics::RedOf(rgb) * 257), guint16(graphics::GreenOf(rgb) * 257),
                    guint16(graphics::BlueOf(rgb) * 257)};
    gdk_gc_set_rgb_fg_color(gc, &colour);
    gdk_draw_rectangle(pixmap, gc, TRUE, area.x, area.y, area.width, area.height);
    g_object_unref(gc);
}

// Where a control draws: the pixmap, the control's area on it, and what
// turns window coordinates into the pixmap's.
struct Face {
    GdkPixmap* pixmap = nullptr;
    graphics::Placement area{};
    int32_t shiftX = 0, shiftY = 0;
};

// The window's face, made white when first asked for.
GdkPixmap* WindowPixmap() {
    if (!gWindowPixmap) {
        const HostConfig& config = Host::Instance().config();
        gWindowPixmap = NewFace(config.controlWindowWidth, config.controlWindowHeight);
        Fill(gWindowPixmap, {0, 0, config.controlWindowWidth, config.controlWindowHeight}, kWhite);
    }
    return gWindowPixmap;
}

Face FaceOf(ControlState& state) {
    Face face;
    if (!ToolkitAvailable()) return face;
    const TAVIrect& b = state.bounds;
    if (state.widget) {
        face.pixmap = WindowPixmap();
        face.area = {b.left, b.top, Width(b), Height(b)};
        return face;
    }
    if (!state.ownPixmap) {
        state.ownPixmap = NewFace(Width(b), Height(b));
        Fill(GDK_PIXMAP(state.ownPixmap), {0, 0, Width(b), Height(b)}, kWhite);
    }
    face.pixmap = GDK_PIXMAP(state.ownPixmap);
    face.area = {0, 0, Width(b), Height(b)};
    face.shiftX = -b.left;
    face.shiftY = -b.top;
    return face;
}

// The control's area, cut to its pixmap; empty when nothing of it is there.
graphics::Placement Visible(const Face& face) {
    int32_t width = 0, height = 0;
    gdk_drawable_get_size(face.pixmap, &width, &height);
    int32_t left = std::max(0, face.area.x), top = std::max(0, face.area.y);
    int32_t right = std::min(width, face.area.x + face.area.width);
    int32_t bottom = std::min(height, face.area.y + face.area.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Services.

void* GetControlHandle(TAVIcontrolInstance* control) {
    ControlState* state = StateOf(control, "TAVIGetControlHandle");
    if (!state || !ToolkitAvailable()) return nullptr;
    if (state->widget) return state->widget;
    if (!state->hostWidget) {
        state->hostWidget = gtk_fixed_new();
        Put(GTK_WIDGET(state->hostWidget), state->bounds);
    }
    return state->hostWidget;
}

TAVIgraphicsStruct* GetControlGraphics(TAVIcontrolInstance* control) {
    ControlState* state = StateOf(control, "TAVIGetControlGraphics");
    if (!state) return nullptr;
    Face face = FaceOf(*state);
    // Its own methods draw relative to the control, whichever pixmap it is on.
    return face.pixmap ? NewDrawableGraphics(face.pixmap, face.shiftX, face.shiftY, face.area.x, face.area.y)
                       : nullptr;
}

}  // namespace

void PlaceWidget(ControlState& state) {
    if (ToolkitAvailable()) Put(GTK_WIDGET(state.widget), state.bounds);
}

void MoveWidgets(ControlState& state) {
    for (void* widget : {state.widget, state.hostWidget}) {
        if (!widget || !gContainer || gtk_widget_get_parent(GTK_WIDGET(widget)) != gContainer) continue;
        gtk_fixed_move(GTK_FIXED(gContainer), GTK_WIDGET(widget), state.bounds.left, state.bounds.top);
        Allocate(GTK_WIDGET(widget), state.bounds);
    }
    // A face of the old size would not fit; the next drawing makes a new one.
    if (void* pixmap = std::exchange(state.ownPixmap, nullptr)) g_object_unref(pixmap);
}

void ReleaseSurfaces(ControlState& state) {
    for (void* widget : {std::exchange(state.widget, nullptr), std::exchange(state.hostWidget, nullptr)}) {
        if (!widget) continue;
        if (gContainer && gtk_widget_get_parent(GTK_WIDGET(widget)) == gContainer) {
            Remove(widget);
        } else {
            // Never placed (no display): the host still owns what it was given.
            g_object_ref_sink(widget);
            g_object_unref(widget);
        }
    }
    if (void* pixmap = std::exchange(state.ownPixmap, nullptr)) g_object_unref(pixmap);
}

void AddWindowServices(ServiceTable& table) {
    table.insert({
        TAV_PROVIDE(TAVIGetControlHandle, GetControlHandle),
        TAV_PROVIDE(TAVIGetControlGraphics, GetControlGraphics),
    });
}

void StartWindow() {
    if (GdkPixmap* pixmap = std::exchange(gWindowPixmap, nullptr)) g_object_unref(pixmap);
}

}  // namespace controls

bool RedrawControl(TAVIcontrolInstance* control) {
    const TAVIcontrolBehaviour* slots = ControlBehaviour(control);
    if (!slots || !slots->redraw) return false;
    TAVIgraphicsStruct* graphics = controls::GetControlGraphics(control);
    if (!graphics) return false;
    slots->redraw(control, graphics);
    Host::Instance().Release(graphics);
    return true;
}

void* ControlWidget(TAVIcontrolInstance* control) {
    controls::ControlState* state = controls::StateOf(control, "ControlWidget");
    return state ? state->widget : nullptr;
}

namespace {

bool ReadArea(GdkPixmap* pixmap, const graphics::Placement& area, Pixels& out) {
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_drawable(nullptr, pixmap, nullptr, area.x, area.y, 0, 0, area.width, area.height);
    if (!pixbuf) return false;
    out = Pixels(area.width, area.height);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int32_t y = 0; y < area.height; ++y) {
        const guchar* p = data + y * stride;
        for (int32_t x = 0; x < area.width; ++x, p += channels) out.at(x, y) = graphics::Argb(255, p[0], p[1], p[2]);
    }
    g_object_unref(pixbuf);
    return true;
}

}  // namespace

bool ReadControlPixels(TAVIcontrolInstance* control, Pixels& out) {
    controls::ControlState* state = controls::StateOf(control, "ReadControlPixels");
    controls::Face face = state ? controls::FaceOf(*state) : controls::Face{};
    if (!face.pixmap) return false;
    graphics::Placement shown = controls::Visible(face);
    if (shown.x != face.area.x || shown.y != face.area.y || shown.width != face.area.width ||
        shown.height != face.area.height)
        return false;
    return ReadArea(face.pixmap, shown, out);
}

bool ReadWindowPixels(Pixels& out) {
    if (!controls::ToolkitAvailable()) return false;
    int32_t width = 0, height = 0;
    gdk_drawable_get_size(controls::WindowPixmap(), &width, &height);
    return ReadArea(controls::WindowPixmap(), {0, 0, width, height}, out);
}

bool ClearWindowPixels(uint32_t rgb) {
    if (!controls::ToolkitAvailable()) return false;
    int32_t width = 0, height = 0;
    gdk_drawable_get_size(controls::WindowPixmap(), &width, &height);
    controls::Fill(controls::WindowPixmap(), {0, 0, width, height}, rgb);
    return true;
}

bool ClearControlPixels(TAVIcontrolInstance* control, uint32_t rgb) {
    controls::ControlState* state = controls::StateOf(control, "ClearControlPixels");
    controls::Face face = state ? controls::FaceOf(*state) : controls::Face{};
    if (!face.pixmap) return false;
    controls::Fill(face.pixmap, controls::Visible(face), rgb);
    return true;
}

}  // namespace tavhost
