// What the libTWFacetKit tests share: a desktop host with the plug-in
// started through its entry point, controls made, clicked and drawn as a
// window would, the program's event handlers, and the pixels a control drew.
#ifndef TAVORA_TESTS_FACETKIT_FIXTURE_H
#define TAVORA_TESTS_FACETKIT_FIXTURE_H

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classes/globals.h"
#include "controls/controls.h"
#include "host_fixture.h"

namespace facetkit_test {

// What the program's handlers saw, in order: "Action", "MouseDown 3,4"...
inline std::vector<std::string> gEvents;
// What the next MouseDown handler answers.
inline bool gMouseDownAnswer = false;

// Each handler records one line in gEvents, and the tests compare those texts in order.
inline void OnAction(TAVIcontrolInstance*) { gEvents.push_back("Action"); }
inline void OnGotFocus(TAVIcontrolInstance*) { gEvents.push_back("GotFocus"); }
inline void OnLostFocus(TAVIcontrolInstance*) { gEvents.push_back("LostFocus"); }
inline void OnUp(TAVIcontrolInstance*) { gEvents.push_back("Up"); }
inline void OnDown(TAVIcontrolInstance*) { gEvents.push_back("Down"); }
// The coordinates are the ones the control passes, already relative to its corner. The return
// value is the program's answer to whether it claims the press.
inline bool OnMouseDown(TAVIcontrolInstance*, int32_t x, int32_t y) {
    gEvents.push_back("MouseDown " + std::to_string(x) + "," + std::to_string(y));
    return gMouseDownAnswer;
}
inline void OnMouseDrag(TAVIcontrolInstance*, int32_t x, int32_t y) {
    gEvents.push_back("MouseDrag " + std::to_string(x) + "," + std::to_string(y));
}
inline void OnMouseUp(TAVIcontrolInstance*, int32_t x, int32_t y) {
    gEvents.push_back("MouseUp " + std::to_string(x) + "," + std::to_string(y));
}
// Records the release just as OnMouseUp does, then answers true.
inline bool OnMouseUpAnswering(TAVIcontrolInstance* control, int32_t x, int32_t y) {
    OnMouseUp(control, x, y);
    return true;
}

// The colours of a GTK style, as the host's 0xAARRGGBB pixels read them.
inline uint32_t Pixel(const GdkColor& c) {
    // GdkColor channels are 16 bits wide, so only the high byte of each is kept and alpha is
    // forced opaque. For example, red 0xFFFF, green 0x8080 and blue 0 give 0xFFFF8000.
    return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}
inline constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kBevelGrey = 0xFFCECECEu, kSeparatorGrey = 0xFF8F8F8Fu;

class FacetKitTest : public tavtest::HostTest {
protected:
    // The base SetUp runs first so that the host exists before the plug-in is loaded into it. The
    // inline globals outlive each test, so they are reset here.
    void SetUp() override {
        tavtest::HostTest::SetUp();
        // The controls draw through GTK, which needs an X display.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the controls draw on the suite's X server";
        gEvents.clear();
        gMouseDownAnswer = false;
        plugin_ = &Load("libTWFacetKit");
    }

    void TearDown() override {
        // The made controls are released before the base TearDown, while the host is still
        // running.
        ReleaseMade();
        tavtest::HostTest::TearDown();
    }

    // A fresh host of that kind, with the plug-in started on it.
    void StartOver(tavhost::HostConfig config) {
        // Controls belonging to the old host are released first. plugin_ is then reloaded so it
        // refers to the new host's plug-in.
        ReleaseMade();
        StartHost(std::move(config));
        plugin_ = &Load("libTWFacetKit");
    }

    tavhost::Plugin& plugin() { return *plugin_; }

    // A control the test keeps until it ends, with every event handled.
    TAVIcontrolInstance* Make(const char* name, TAVIrect bounds) {
        TAVIcontrolInstance* control = tavhost::NewControl(name, bounds);
        // EXPECT rather than ASSERT is used so the helper can still return a value; a failed make
        // returns null.
        EXPECT_NE(control, nullptr) << name;
        if (!control) return nullptr;
        // Every made control is kept for release and gets all eight handlers, each cast to the
        // generic TAVIfunction.
        made_.push_back(control);
        for (const auto& [event, handler] : std::initializer_list<std::pair<const char*, TAVIfunction>>{
                 {"Action", reinterpret_cast<TAVIfunction>(&OnAction)},
                 {"GotFocus", reinterpret_cast<TAVIfunction>(&OnGotFocus)},
                 {"LostFocus", reinterpret_cast<TAVIfunction>(&OnLostFocus)},
                 {"Up", reinterpret_cast<TAVIfunction>(&OnUp)},
                 {"Down", reinterpret_cast<TAVIfunction>(&OnDown)},
                 {"MouseDown", reinterpret_cast<TAVIfunction>(&OnMouseDown)},
                 {"MouseDrag", reinterpret_cast<TAVIfunction>(&OnMouseDrag)},
                 {"MouseUp", reinterpret_cast<TAVIfunction>(&OnMouseUp)}})
            tavhost::SetEventHandler(control, event, handler);
        return control;
    }

    static const TAVIcontrolBehaviour& Slots(TAVIcontrolInstance* control) {
        // The behaviour table is dereferenced directly, so the control must be one the host knows.
        return *tavhost::ControlBehaviour(control);
    }

    // The control drawn by the window (slot 2) on a white face.
    tavhost::Pixels Drawn(TAVIcontrolInstance* control) {
        // Clearing with no colour gives the white face that the tests compare against.
        EXPECT_TRUE(tavhost::ClearControlPixels(control));
        EXPECT_TRUE(tavhost::RedrawControl(control));
        return Face(control);
    }

    // What the control's area shows now.
    tavhost::Pixels Face(TAVIcontrolInstance* control) {
        tavhost::Pixels pixels;
        EXPECT_TRUE(tavhost::ReadControlPixels(control, pixels));
        return pixels;
    }

    // The control's widget style, for theme colours.
    static GtkStyle* StyleOf(TAVIcontrolInstance* control) {
        // The handle service is resolved from the host on each call. A control without a widget
        // falls back to the default GTK style, so colour expectations still have a style to read.
        auto handle = reinterpret_cast<TAVIGetControlHandle_fn>(tavhost::Host::Resolve(tavi::lookup::TAVIGetControlHandle));
        auto* widget = static_cast<GtkWidget*>(handle(control));
        return widget ? widget->style : gtk_widget_get_default_style();
    }

    // Properties as a program reads and sets them.
    int32_t GetInteger(TAVIcontrolInstance* control, const char* name) {
        // A failed read leaves the starting 0 in place, and the EXPECT records the failure.
        int32_t value = 0;
        EXPECT_TRUE(Service<TAVIGetPropValueInteger_fn>(tavi::lookup::TAVIGetPropValueInteger)(control, name, &value)) << name;
        return value;
    }
    void SetInteger(TAVIcontrolInstance* control, const char* name, int32_t value) {
        EXPECT_TRUE(Service<TAVISetPropValueInteger_fn>(tavi::lookup::TAVISetPropValueInteger)(control, name, value)) << name;
    }
    bool GetBoolean(TAVIcontrolInstance* control, const char* name) {
        bool value = false;
        EXPECT_TRUE(Service<TAVIGetPropValueBoolean_fn>(tavi::lookup::TAVIGetPropValueBoolean)(control, name, &value)) << name;
        return value;
    }
    void SetBoolean(TAVIcontrolInstance* control, const char* name, bool value) {
        EXPECT_TRUE(Service<TAVISetPropValueBoolean_fn>(tavi::lookup::TAVISetPropValueBoolean)(control, name, value)) << name;
    }
    void SetString(TAVIcontrolInstance* control, const char* name, const std::string& value) {
        // The host string is released right after the set, so the test keeps no reference to it.
        TAVIstringStruct* text = String(value);
        EXPECT_TRUE(Service<TAVISetPropValueString_fn>(tavi::lookup::TAVISetPropValueString)(control, name, text)) << name;
        host().Release(text);
    }
    void SetObject(TAVIcontrolInstance* control, const char* name, TAVIobjectStruct* value) {
        EXPECT_TRUE(Service<TAVISetPropValueObject_fn>(tavi::lookup::TAVISetPropValueObject)(control, name, value)) << name;
    }

    // This is the host's running count for the control; tests compare it before and after a step.
    int32_t Invalidations(TAVIcontrolInstance* control) { return tavhost::ControlInvalidations(control).count; }

private:
    // Clearing made_ means a later call finds nothing to release, so StartOver followed by
    // TearDown releases each control once.
    void ReleaseMade() {
        for (TAVIcontrolInstance* control : made_) host().Release(control);
        made_.clear();
    }

    std::vector<TAVIcontrolInstance*> made_;
    tavhost::Plugin* plugin_ = nullptr;
};

// A bevel button of 60 x 22 at (10, 20), and its methods as a program calls them.
inline constexpr TAVIrect kBevelBounds{20, 10, 42, 70};  // 60 x 22 at (10, 20)
// These are the centre of kBevelBounds: 10 + 60 / 2 = 40 and 20 + 22 / 2 = 31.
inline constexpr int32_t kCentreX = 40, kCentreY = 31;

using RowsMethod = void (*)(TAVIcontrolInstance*);
using TextMethod = void (*)(TAVIcontrolInstance*, TAVIstringStruct*);
using IndexMethod = void (*)(TAVIcontrolInstance*, int32_t);
using InsertMethod = void (*)(TAVIcontrolInstance*, int32_t, TAVIstringStruct*);
using GetRowMethod = TAVIstringStruct* (*)(TAVIcontrolInstance*, int32_t);
using ReceiverMethod = void (*)(TAVIcontrolInstance*, TAVIobjectStruct*);

class BevelButtonTest : public FacetKitTest {
protected:
    void SetUp() override {
        FacetKitTest::SetUp();
        button_ = Make("BevelButton", kBevelBounds);
        // Presses are the button's own unless a test lets the program claim them.
        tavhost::SetEventHandler(button_, "MouseDown", nullptr);
    }

    template <class Fn>
    Fn Method(const char* declaration) {
        // Each call looks the method up again on the button by its declaration text.
        auto load = Service<TAVILoadObjectMethod_fn>(tavi::lookup::TAVILoadObjectMethod);
        auto method = reinterpret_cast<Fn>(load(button_, declaration));
        EXPECT_NE(method, nullptr) << declaration;
        return method;
    }

    void AddRow(const std::string& text) {
        TAVIstringStruct* s = String(text);
        // The string is released right after the call, as in the other row helpers.
        Method<TextMethod>("AddRow(text As String)")(button_, s);
        host().Release(s);
    }
    void AddSeparator() { Method<RowsMethod>("AddSeparator")(button_); }
    void InsertRow(int32_t row, const std::string& text) {
        TAVIstringStruct* s = String(text);
        Method<InsertMethod>("InsertRow(row As Integer, text As String)")(button_, row, s);
        host().Release(s);
    }
    void RemoveRow(int32_t row) { Method<IndexMethod>("RemoveRow(row As Integer)")(button_, row); }

    // The rows as List reads them; nothing once it raises.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        auto list = Method<GetRowMethod>("List(row As Integer) As String");
        // Reads at most 50 rows and stops at the first row that leaves an exception pending. A
        // null row reads as an empty string, and each returned string is released.
        for (int32_t i = 0; i < 50; ++i) {
            TAVIstringStruct* text = list(button_, i);
            if (tavhost::TakeException()) break;
            rows.push_back(text ? tavhost::Bytes(text) : "");
            if (text) host().Release(text);
        }
        return rows;
    }

    std::string StringProperty(const char* name) {
        TAVIstringStruct* value = nullptr;
        EXPECT_TRUE(Service<TAVIGetPropValueString_fn>(tavi::lookup::TAVIGetPropValueString)(button_, name, &value)) << name;
        // A null string reads as empty.
        std::string text = value ? tavhost::Bytes(value) : "";
        if (value) host().Release(value);
        return text;
    }

    void Click(int32_t x, int32_t y) {
        // Press and release at the same point, with no drag between them.
        Slots(button_).mouseDown(button_, x, y);
        Slots(button_).mouseUp(button_, x, y);
    }

    TAVIcontrolInstance* button_ = nullptr;
};

}  // namespace facetkit_test

#endif
