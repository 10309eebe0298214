// Presses that open a popup menu. The menu runs a loop of its own until it
// hides, so a host that only presses would never get its press back: a
// timer of the host's finds the open menu, lets it draw, reads it off the
// display and closes it.
#include <gtk/gtk.h>

#include "controls/control_state.h"

namespace tavhost {

namespace {

// How often the timer looks for the menu, in milliseconds, and how many
// looks a menu shown but not yet on the display gets before it is closed
// unread: the press returns whatever the display does.
constexpr guint kMenuPoll = 20;
constexpr int kMostLooks = 100;

struct MenuWatch {
    void (*whileOpen)(void*);
    void* context;
    Press* press;
    bool pending = true;   // the timer is still installed
    int looks = 0;         // since the menu was first seen
};

// The popup menu shown now, if any: a menu lives in a toplevel popup window
// of its own, which lists among the toplevels whether or not it got a grab.
GtkWidget* ShownMenu() {
    GtkWidget* shown = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* t = toplevels; t && !shown; t = t->next) {
        GtkWidget* window = GTK_WIDGET(t->data);
        GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        if (child && GTK_IS_MENU(child) && GTK_WIDGET_VISIBLE(child)) shown = child;
    }
    g_list_free(toplevels);
    return shown;
}

bool ReadWindow(GdkWindow* window, Pixels& out) {
    int width = 0, height = 0;
    gdk_drawable_get_size(window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, width, height);
    if (!pixbuf) return false;
    out = Pixels(width, height);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < height; ++y) {
        const guchar* p = data + y * stride;
        for (int x = 0; x < width; ++x, p += channels)
            out.at(x, y) = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    g_object_unref(pixbuf);
    return true;
}

gboolean WatchMenu(gpointer data) {
    auto* watch = static_cast<MenuWatch*>(data);
    GtkWidget* menu = ShownMenu();
    if (!menu) return TRUE;
    GtkWidget* window = gtk_widget_get_toplevel(menu);
    // The first look only finds it: its first expose is drawn by the loop
    // before the next.
    const bool onDisplay = GTK_WIDGET_MAPPED(window) && window->window;
    if (watch->looks++ == 0 || (!onDisplay && watch->looks < kMostLooks)) return TRUE;
    if (onDisplay) {
        gdk_window_process_all_updates();
        gdk_flush();
        watch->press->menuShown = ReadWindow(window->window, watch->press->menu);
        if (watch->whileOpen) watch->whileOpen(watch->context);
    }
    gtk_menu_popdown(GTK_MENU(menu));
    watch->pending = false;
    return FALSE;
}

}  // namespace

Press PressControl(TAVIcontrolInstance* control, int32_t x, int32_t y, void (*whileOpen)(void*), void* context) {
    Press press;
    const TAVIcontrolBehaviour* slots = ControlBehaviour(control);
    if (!slots || !slots->mouseDown) return press;
    MenuWatch watch{whileOpen, context, &press};
    const guint timer = g_timeout_add(kMenuPoll, WatchMenu, &watch);
    press.claimed = slots->mouseDown(control, x, y);
    if (watch.pending) g_source_remove(timer);
    return press;
}

}  // namespace tavhost
