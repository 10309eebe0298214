// BevelButton's popup menu, on an X server of the program's own: a menu
// takes the pointer while it is open, which another program's menu on a
// shared server would have taken already. A timer of the test's own chooses
// from the open menu (or dismisses it) while the button runs it.
#include <memory>

#include "facetkit_fixture.h"
#include "private_display.h"

namespace facetkit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Started before any host opens the display, which then is this one.
class OwnScreen : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<tavtest::PrivateDisplay>(320, 240);
        ASSERT_FALSE(display_->name().empty()) << "Xvfb could not be started";
        setenv("DISPLAY", display_->name().c_str(), 1);
    }

private:
    std::unique_ptr<tavtest::PrivateDisplay> display_;
};

[[maybe_unused]] const ::testing::Environment* const gOwnScreen = ::testing::AddGlobalTestEnvironment(new OwnScreen);

struct MenuChoice {
    int item = -1;  // the child to activate; -1 dismisses the menu
    bool seen = false;
    std::vector<std::string> labels;
    std::vector<bool> checked;
    int x = 0, y = 0;  // where the menu's window opened, on the screen
};

gboolean ChooseFromOpenMenu(gpointer data) {
    auto* choice = static_cast<MenuChoice*>(data);
    GtkWidget* menu = gtk_grab_get_current();
    if (!menu || !GTK_IS_MENU(menu)) return TRUE;  // not open yet
    choice->seen = true;
    GtkWidget* window = gtk_widget_get_toplevel(menu);
    if (window && window->window) gdk_window_get_origin(window->window, &choice->x, &choice->y);
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* c = children; c; c = c->next) {
        GtkWidget* child = GTK_WIDGET(c->data);
        GtkWidget* label = GTK_IS_BIN(child) ? gtk_bin_get_child(GTK_BIN(child)) : nullptr;
        choice->labels.push_back(label && GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "-");
        choice->checked.push_back(GTK_IS_CHECK_MENU_ITEM(child) &&
                                  gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(child)));
    }
    GtkWidget* item = choice->item >= 0 ? GTK_WIDGET(g_list_nth_data(children, guint(choice->item))) : nullptr;
    g_list_free(children);
    if (item)
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    else
        gtk_menu_popdown(GTK_MENU(menu));
    return FALSE;
}

class BevelMenuTest : public BevelButtonTest {
protected:
    // Presses the button with its menu open until the timer has chosen.
    MenuChoice Press(int item) {
        MenuChoice choice;
        choice.item = item;
        const guint timer = g_timeout_add(20, ChooseFromOpenMenu, &choice);
        Slots(button_).mouseDown(button_, kCentreX, kCentreY);
        if (!choice.seen) g_source_remove(timer);
        Slots(button_).mouseUp(button_, kCentreX, kCentreY);
        return choice;
    }
};

TEST_F(BevelMenuTest, ChoosingARowSetsMenuValueThenTellsReceiversAndTheProgram) {
    AddRow("One");
    AddSeparator();
    AddRow("Three");
    SetInteger(button_, "HasMenu", 1);
    TAVIobjectStruct* receiver = tavhost::NewActionRecorder();
    Method<ReceiverMethod>("addActionNotificationReceiver(receiver As actionNotificationReceiver)")(button_, receiver);
    host().Release(receiver);

    const MenuChoice chosen = Press(2);
    ASSERT_TRUE(chosen.seen) << "the menu opened";
    EXPECT_THAT(chosen.labels, ElementsAre("One", "-", "Three"));
    EXPECT_THAT(chosen.checked, ElementsAre(true, false, false)) << "MenuValue 0 marks the first row";
    EXPECT_EQ(GetInteger(button_, "MenuValue"), 2) << "separators count";
    EXPECT_EQ(tavhost::PerformedActions().size(), 1u);
    EXPECT_THAT(gEvents, ElementsAre("Action"));

    const MenuChoice dismissed = Press(-1);
    ASSERT_TRUE(dismissed.seen);
    EXPECT_THAT(dismissed.checked, ElementsAre(false, false, true));
    EXPECT_EQ(GetInteger(button_, "MenuValue"), 2) << "dismissing changes nothing";
    EXPECT_THAT(gEvents, ElementsAre("Action"));
}

// The menu opens below a HasMenu 1 button, from its left edge, and right of
// a HasMenu 2 button, from its top.
TEST_F(BevelMenuTest, TheMenuOpensBelowOrBesideTheButton) {
    AddRow("One");
    auto handle = reinterpret_cast<TAVIGetControlHandle_fn>(tavhost::Host::Resolve(tavi::lookup::TAVIGetControlHandle));
    auto* widget = static_cast<GtkWidget*>(handle(button_));
    ASSERT_TRUE(widget && widget->window);
    for (int32_t hasMenu : {1, 2}) {
        SetInteger(button_, "HasMenu", hasMenu);
        gint ox = 0, oy = 0;
        gdk_window_get_origin(widget->window, &ox, &oy);
        const MenuChoice opened = Press(-1);
        ASSERT_TRUE(opened.seen);
        const GtkAllocation size = widget->allocation;
        EXPECT_EQ(opened.x, hasMenu == 1 ? ox : ox + size.width) << "HasMenu " << hasMenu;
        EXPECT_EQ(opened.y, hasMenu == 1 ? oy + size.height : oy) << "HasMenu " << hasMenu;
        EXPECT_GT(hasMenu == 1 ? size.height : size.width, 1) << "the button has a size";
    }
}

TEST_F(BevelMenuTest, AButtonWithAMenuButNoRowsOpensNothingAndNeverFiresDirectly) {
    SetInteger(button_, "HasMenu", 2);
    const MenuChoice nothing = Press(0);
    EXPECT_FALSE(nothing.seen);
    EXPECT_THAT(gEvents, IsEmpty());
    SetInteger(button_, "MenuValue", -1);
    AddRow("Only");
    const MenuChoice unmarked = Press(-1);
    ASSERT_TRUE(unmarked.seen);
    EXPECT_THAT(unmarked.checked, ElementsAre(false)) << "-1 marks no row";
    EXPECT_THAT(gEvents, IsEmpty());
}

}  // namespace
}  // namespace facetkit_test
