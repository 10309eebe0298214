// The controls room through a small control registered here: instances and
// their data, the state services, events, invalidation, the tick clock, the
// graphics of controls and pictures drawn natively, action receivers,
// assertion reports and property access through the control's accessors.
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "host_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the test control's slots saw.
struct Calls {
    // Slot names in call order; tests compare the whole list with the lifecycle they expect, such
    // as just "constructor" when no redraw should have happened yet.
    std::vector<std::string> slots;
    // Set by Construct: true when all kDataSize bytes of the instance data were zero on entry to
    // the constructor.
    bool dataWasZero = false;
    // Each accessor call appends the parameter the host passed, so the property test can check
    // that kLevelOffset from gProperties came back unchanged on both the set and the get.
    std::vector<intptr_t> accessorParameters;
    // Text of each AddRow call, copied out so the host string can be released before the test
    // checks it.
    std::vector<std::string> rows;
} gCalls;

// Bytes of per-instance data asked of the host for each control; Level needs 4 bytes at offset 4,
// which fits well inside 24.
constexpr int32_t kDataSize = 24;
// Byte offset of Level inside the instance data; it is also the accessor parameter in gProperties,
// so GetLevel and SetLevel use the parameter directly as the offset.
constexpr intptr_t kLevelOffset = 4;

// Declared ahead because Construct and the accessors call it, while its body needs the two records
// defined further down.
unsigned char* DataOf(TAVIcontrolInstance* control);

// Runs when the host makes an instance: notes whether the instance data arrived zeroed, then
// stamps 0x5A into byte 0 so the first test can see, through ControlInstanceData, that host and
// control address the same bytes.
void Construct(TAVIcontrolInstance* control) {
    gCalls.slots.push_back("constructor");
    unsigned char* data = DataOf(control);
    gCalls.dataWasZero = true;
    for (int32_t i = 0; i < kDataSize; ++i) gCalls.dataWasZero = gCalls.dataWasZero && data[i] == 0;
    data[0] = 0x5A;
}

// The lifecycle test expects this entry to appear after the second unlock and not before.
void Destruct(TAVIcontrolInstance*) { gCalls.slots.push_back("destructor"); }

// Records whether the host passed a graphics object; the redraw test expects the plain "redraw"
// entry, so a null graphics would show up as a different string.
void Redraw(TAVIcontrolInstance*, TAVIgraphicsStruct* graphics) {
    gCalls.slots.push_back(graphics ? "redraw" : "redraw without graphics");
}

// Supplied only by the widget behaviour: a fresh GtkFixed, and the drawing test expects
// TAVIGetControlHandle to return this same widget for that control.
void* OwnWidget(TAVIcontrolInstance*) { return gtk_fixed_new(); }

// Reads Level from the instance data at the byte offset the host passes as parameter; memcpy
// avoids assuming the address is aligned for int32_t. With kLevelOffset 4 it reads bytes 4 to 7.
int32_t GetLevel(TAVIcontrolInstance* control, intptr_t parameter) {
    gCalls.accessorParameters.push_back(parameter);
    int32_t value;
    std::memcpy(&value, DataOf(control) + parameter, sizeof value);
    return value;
}

// Mirror of GetLevel: writes the 4 bytes of value at data + parameter; the property test then
// reads the same bytes straight out of ControlInstanceData.
void SetLevel(TAVIcontrolInstance* control, intptr_t parameter, int32_t value) {
    gCalls.accessorParameters.push_back(parameter);
    std::memcpy(DataOf(control) + parameter, &value, sizeof value);
}

// Bytes copies the string's contents, so the test may release the string as soon as the call
// returns and still compare gCalls.rows.
void AddRow(TAVIcontrolInstance*, TAVIstringStruct* text) { gCalls.rows.push_back(tavhost::Bytes(text)); }

// One integer property whose getter and setter are GetLevel and SetLevel cast to the generic
// TAVIfunction type; kLevelOffset in the entry is what the host hands back as the accessor
// parameter.
TAVIproperty gProperties[] = {
    {"Behavior", "Level", "Integer", 1, reinterpret_cast<TAVIfunction>(&GetLevel),
     reinterpret_cast<TAVIfunction>(&SetLevel), kLevelOffset, {}, 0, nullptr},
};
// One method, found by the host through its exact declaration string, as the property test does
// with TAVILoadObjectMethod.
TAVImethodDefinition gMethods[] = {
    {reinterpret_cast<TAVIfunction>(&AddRow), nullptr, "AddRow(text As String)", 0, 0, nullptr},
};
// The host fills in each event's hostIdentifier at registration, and the event test reads it back;
// MouseDown is first and Action second, matching gEvents[0] and gEvents[1] there.
TAVIevent gEvents[] = {
    {"MouseDown(x As Integer, y As Integer) As Boolean", 0, 0, nullptr},
    {"Action()", 0, 0, nullptr},
};

// Both behaviours share the constructor, destructor and redraw slots; only the widget behaviour
// sets nativeHandle, so the two records differ just in whether the control brings its own widget.
TAVIcontrolBehaviour MakeBehaviour(bool ownWidget) {
    TAVIcontrolBehaviour b{};
    b.constructor = &Construct;
    b.destructor = &Destruct;
    b.redraw = &Redraw;
    if (ownWidget) b.nativeHandle = &OwnWidget;
    return b;
}
// The records point at these behaviours, so they are kept in static storage for the whole run.
const TAVIcontrolBehaviour kWidgetBehaviour = MakeBehaviour(true);
const TAVIcontrolBehaviour kPlainBehaviour = MakeBehaviour(false);

// Fills a record for registration; instanceDataOffset stays zero from the value-initialisation,
// and the first test expects registration to have set it to sizeof(TAVIobjectStruct). The counts
// 1, 1 and 2 match the three arrays above.
TAVIcontrol MakeRecord(const char* name, const TAVIcontrolBehaviour* behaviour) {
    TAVIcontrol r{};
    r.version = kTAVIRecordVersionCurrent;
    r.name = name;
    r.dataSize = kDataSize;
    r.defaultWidth = 40;
    r.defaultHeight = 20;
    r.properties = gProperties;
    r.propertyCount = 1;
    r.methods = gMethods;
    r.methodCount = 1;
    r.events = gEvents;
    r.eventCount = 2;
    r.behaviour = behaviour;
    return r;
}
// Not const: registration writes instanceDataOffset into these records, and DataOf and the first
// test read it back from here.
TAVIcontrol gWidgetControl = MakeRecord("TestWidgetControl", &kWidgetBehaviour);
TAVIcontrol gPlainControl = MakeRecord("TestPlainControl", &kPlainBehaviour);

// Picks the record by the instance's class name, since both controls share these slot functions,
// and adds its instanceDataOffset to the instance address; with the offset equal to
// sizeof(TAVIobjectStruct) the data starts right after the object header.
unsigned char* DataOf(TAVIcontrolInstance* control) {
    const TAVIcontrol& record =
        tavhost::ClassName(control) == gWidgetControl.name ? gWidgetControl : gPlainControl;
    return reinterpret_cast<unsigned char*>(control) + record.instanceDataOffset;
}

constexpr TAVIrect kBounds{20, 10, 50, 50};  // top, left, bottom, right: 40 x 30 at (10, 20)
// Pixels read back carry 0xFF in the top byte above the 24-bit colour, so a ForeColor of 0xFF0000
// reads as kRed.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

// The event test only stores this pointer and compares it with what the host returns; it does not
// call it.
bool HandlerStandIn(TAVIcontrolInstance*, int32_t, int32_t) { return true; }

class ControlsRoomTest : public tavtest::HostTest {
protected:
    // Each test starts with empty call records and both controls registered; PluginRegisterControl
    // returning 1 marks success, and registration is what fills instanceDataOffset and the events'
    // hostIdentifier values.
    void SetUp() override {
        HostTest::SetUp();
        gCalls = {};
        auto registerControl = Service<TAVIRegisterControl_fn>("PluginRegisterControl");
        ASSERT_EQ(registerControl(&gWidgetControl), 1);
        ASSERT_EQ(registerControl(&gPlainControl), 1);
    }

    // Tests that draw need an X display; the message says where it is expected to come from.
    static void RequireDisplay() { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "controls draw on the suite's X server"; }

    // Uses EXPECT rather than ASSERT so the helper can return a value; the control name is printed
    // when creation fails.
    TAVIcontrolInstance* Make(const char* name, TAVIrect bounds = kBounds) {
        TAVIcontrolInstance* control = tavhost::NewControl(name, bounds);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
};

// Creation holds one reference: lock raises it to two and the first unlock brings it back to one,
// so only the constructor has run; the second unlock drops the creation reference and the
// destructor follows.
TEST_F(ControlsRoomTest, InstanceDataLiesAtTheOffsetZeroedAndSlotsZeroAndOneFrameItsLife) {
    EXPECT_EQ(gWidgetControl.instanceDataOffset, sizeof(TAVIobjectStruct));
    TAVIcontrolInstance* control = Make("TestPlainControl");
    EXPECT_TRUE(gCalls.dataWasZero);
    EXPECT_EQ(tavhost::ControlInstanceData(control)[0], 0x5A);
    auto lock = Service<TAVILockObject_fn>("TAVILockObject");
    auto unlock = Service<TAVIUnlockObject_fn>("TAVIUnlockObject");
    lock(control);
    unlock(control);
    EXPECT_THAT(gCalls.slots, ElementsAre("constructor")) << "alive while a reference is left";
    unlock(control);
    EXPECT_THAT(gCalls.slots, ElementsAre("constructor", "destructor"));
}

// "Graphics" names a host class that is not a registered control, so, like an unknown name, it
// yields null without any slot being called.
TEST_F(ControlsRoomTest, UnknownControlsAndOtherClassesMakeNoInstance) {
    EXPECT_EQ(tavhost::NewControl("NoSuchControl", kBounds), nullptr);
    EXPECT_EQ(tavhost::NewControl("Graphics", kBounds), nullptr);
    EXPECT_THAT(gCalls.slots, IsEmpty());
}

// Bounds come back exactly as set, negative coordinates included; TAVIrect order is top, left,
// bottom, right, so {-5, -3, 7, 9} sets top -5 and right 9.
TEST_F(ControlsRoomTest, BoundsAreReadAndMoved) {
    TAVIcontrolInstance* control = Make("TestPlainControl");
    auto bounds = Service<TAVIGetControlBounds_fn>("GetControlBounds");
    TAVIrect seen{};
    bounds(control, &seen);
    EXPECT_EQ(std::memcmp(&seen, &kBounds, sizeof seen), 0);
    tavhost::SetControlBounds(control, {-5, -3, 7, 9});
    bounds(control, &seen);
    EXPECT_EQ(seen.top, -5);
    EXPECT_EQ(seen.left, -3);
    EXPECT_EQ(seen.bottom, 7);
    EXPECT_EQ(seen.right, 9);
    host().Release(control);
}

// Each case pairs a read service with the tavhost setter for the same flag; every flag has to
// start true, drop to false and come back to true.
TEST_F(ControlsRoomTest, StateFlagsStartTrueAndFollowTheHost) {
    struct Case {
        const char* service;
        void (*set)(TAVIcontrolInstance*, bool);
    };
    const Case cases[] = {
        {"GetControlVisible", &tavhost::SetControlVisible},
        {"GetTabPanelVisible", &tavhost::SetTabPanelVisible},
        {"TAVIGetControlEnabled", &tavhost::SetControlEnabled},
    };
    TAVIcontrolInstance* control = Make("TestPlainControl");
    for (const Case& c : cases) {
        auto read = Service<bool (*)(TAVIcontrolInstance*)>(c.service);
        EXPECT_TRUE(read(control)) << c.service;
        c.set(control, false);
        EXPECT_FALSE(read(control)) << c.service;
        c.set(control, true);
        EXPECT_TRUE(read(control)) << c.service;
    }
    host().Release(control);
}

// Handlers are stored per event and found by the hostIdentifier registration gave; "mousedown" in
// lower case still matches, an undeclared name is refused, and setting nullptr clears the handler
// again.
TEST_F(ControlsRoomTest, EventHandlersAreFoundByTheEventsIdentifier) {
    TAVIcontrolInstance* control = Make("TestPlainControl");
    auto eventInstance = Service<TAVIGetEventInstance_fn>("GetEventInstance");
    // Both identifiers were written by the host during registration in SetUp; zero would mean none
    // was assigned.
    uintptr_t mouseDown = gEvents[0].hostIdentifier, action = gEvents[1].hostIdentifier;
    ASSERT_NE(mouseDown, 0u);
    EXPECT_EQ(eventInstance(control, mouseDown), nullptr) << "no handler yet";
    auto handler = reinterpret_cast<TAVIfunction>(&HandlerStandIn);
    EXPECT_TRUE(tavhost::SetEventHandler(control, "mousedown", handler));
    EXPECT_EQ(eventInstance(control, mouseDown), handler);
    EXPECT_EQ(eventInstance(control, action), nullptr);
    // KeyDown is not among gEvents, so there is no event for the handler to attach to.
    EXPECT_FALSE(tavhost::SetEventHandler(control, "KeyDown", handler)) << "not declared";
    EXPECT_TRUE(tavhost::SetEventHandler(control, "MouseDown", nullptr));
    EXPECT_EQ(eventInstance(control, mouseDown), nullptr);
    host().Release(control);
}

// Invalidate is reached through the same method lookup as AddRow, by its exact signature; the host
// counts the calls and keeps the last EraseBackground flag, here false from the second call,
// without running the redraw slot.
TEST_F(ControlsRoomTest, InvalidateIsNotedNotDrawn) {
    TAVIcontrolInstance* control = Make("TestPlainControl");
    auto load = Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod");
    auto invalidate =
        reinterpret_cast<void (*)(TAVIcontrolInstance*, bool)>(load(control, "Invalidate(EraseBackground As Boolean)"));
    ASSERT_NE(invalidate, nullptr);
    invalidate(control, true);
    invalidate(control, false);
    EXPECT_EQ(tavhost::ControlInvalidations(control).count, 2);
    EXPECT_FALSE(tavhost::ControlInvalidations(control).lastEraseBackground);
    EXPECT_THAT(gCalls.slots, ElementsAre("constructor")) << "no redraw";
    host().Release(control);
}

// The caption string is released before the check, so the host has to hold its own copy of
// "&Save", ampersand included.
TEST_F(ControlsRoomTest, AcceleratorKeepsTheCaptionsText) {
    TAVIcontrolInstance* control = Make("TestPlainControl");
    auto setAccelerator = Service<TAVISetAccelerator_fn>("TAVISetAccelerator");
    TAVIstringStruct* caption = String("&Save");
    setAccelerator(control, caption);
    host().Release(caption);
    EXPECT_EQ(tavhost::ControlAccelerator(control), "&Save");
    host().Release(control);
}

// SetTicks fixes the value so repeated calls agree, and AdvanceTicks(11) moves 100 to 111; after
// UseRealTicks a later reading may not be smaller. StartHost restarts the clock state, so the
// earlier SetTicks(5) no longer holds.
TEST_F(ControlsRoomTest, TicksFollowTheClockTheTestDrives) {
    auto loadGlobal = Service<TAVILoadFrameworkMethod_fn>("TAVILoadGlobalMethod");
    // Global methods have no instance, hence the null first argument.
    auto ticks = reinterpret_cast<int32_t (*)()>(loadGlobal(nullptr, "Ticks() as Integer"));
    ASSERT_NE(ticks, nullptr);
    tavhost::SetTicks(100);
    EXPECT_EQ(ticks(), 100);
    EXPECT_EQ(ticks(), 100) << "a driven clock stands still";
    tavhost::AdvanceTicks(11);
    EXPECT_EQ(ticks(), 111);
    tavhost::UseRealTicks();
    int32_t first = ticks();
    EXPECT_GE(ticks(), first);
    tavhost::SetTicks(5);
    StartHost({});
    EXPECT_NE(ticks(), 5) << "a new host runs on the real clock";
}

// Each pass restarts the host with a new configuration; the three services return the configured
// caption, font and size, here "Untitled", "System", 0 and then "Knopf", "Serif", 13, and the test
// releases the strings it is given.
TEST_F(ControlsRoomTest, DefaultsComeFromTheHostsConfiguration) {
    auto caption = Service<TAVIDefaultControlCaption_fn>("PluginDefaultControlCaption");
    auto font = Service<TAVIDefaultControlFont_fn>("PluginDefaultControlFont");
    auto size = Service<TAVIDefaultControlFontSize_fn>("PluginDefaultControlFontSize");
    for (auto [wantCaption, wantFont, wantSize] :
         {std::tuple<const char*, const char*, int32_t>{"Untitled", "System", 0}, {"Knopf", "Serif", 13}}) {
        tavhost::HostConfig config;
        config.defaultControlCaption = wantCaption;
        config.defaultControlFont = wantFont;
        config.defaultControlFontSize = wantSize;
        StartHost(config);
        TAVIstringStruct* c = caption();
        TAVIstringStruct* f = font();
        EXPECT_EQ(tavhost::Bytes(c), wantCaption);
        EXPECT_EQ(tavhost::Bytes(f), wantFont);
        EXPECT_EQ(size(), wantSize);
        host().Release(c);
        host().Release(f);
    }
}

// The null detail comes back as an empty string, the same as the empty message, so both compare as
// std::string.
TEST_F(ControlsRoomTest, AssertionReportsAreKept) {
    auto report = Service<TAVIAssert_fn>("TavoraAssert");
    report("appearance", 88, "handleGetter", "", nullptr);
    ASSERT_EQ(tavhost::AssertReports().size(), 1u);
    const tavhost::AssertReport& kept = tavhost::AssertReports()[0];
    EXPECT_EQ(kept.file, "appearance");
    EXPECT_EQ(kept.line, 88);
    EXPECT_EQ(kept.condition, "handleGetter");
    EXPECT_EQ(kept.message, "");
    EXPECT_EQ(kept.detail, "");
}

// Each receiver's PerformAction is loaded and called in turn; the host's log keeps calls in order,
// repeats included, giving second, first, second.
TEST_F(ControlsRoomTest, ReceiversRecordPerformActionInOrder) {
    TAVIobjectStruct* first = tavhost::NewActionRecorder();
    TAVIobjectStruct* second = tavhost::NewActionRecorder();
    auto load = Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod");
    for (TAVIobjectStruct* receiver : {second, first, second}) {
        auto perform = reinterpret_cast<void (*)(TAVIobjectStruct*)>(load(receiver, "PerformAction"));
        ASSERT_NE(perform, nullptr);
        perform(receiver);
    }
    EXPECT_THAT(tavhost::PerformedActions(), ElementsAre(second, first, second));
    host().Release(first);
    host().Release(second);
}

// Set and get go by property name through the host, which calls SetLevel and then GetLevel with
// kLevelOffset; 42 then sits in bytes 4 to 7 of the instance data.
TEST_F(ControlsRoomTest, PropertiesAndMethodsGoThroughTheControlsAccessors) {
    TAVIcontrolInstance* control = Make("TestPlainControl");
    auto set = Service<TAVISetPropValueInteger_fn>("TAVISetPropValueInteger");
    auto get = Service<TAVIGetPropValueInteger_fn>("TAVIGetPropValueInteger");
    EXPECT_TRUE(set(control, "Level", 42));
    int32_t level = 0;
    EXPECT_TRUE(get(control, "Level", &level));
    EXPECT_EQ(level, 42);
    int32_t stored;
    std::memcpy(&stored, tavhost::ControlInstanceData(control) + kLevelOffset, sizeof stored);
    EXPECT_EQ(stored, 42);
    EXPECT_THAT(gCalls.accessorParameters, ElementsAre(kLevelOffset, kLevelOffset));

    auto load = Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod");
    auto addRow = reinterpret_cast<void (*)(TAVIcontrolInstance*, TAVIstringStruct*)>(
        load(control, "AddRow(text As String)"));
    ASSERT_NE(addRow, nullptr);
    // Released right after the call; AddRow has already copied its text.
    TAVIstringStruct* row = String("first row");
    addRow(control, row);
    host().Release(row);
    EXPECT_THAT(gCalls.rows, ElementsAre("first row"));
    host().Release(control);
}

// ---------------------------------------------------------------------------
// Drawing: a control with a widget of its own draws in window coordinates,
// one without in its own.

struct Layout {
    const char* what;
    const char* control;
    // For the widget control this is kBounds' left and top, (10, 20); for the plain control it is
    // (0, 0).
    int32_t originX, originY;  // where the control's (0, 0) is in its drawing coordinates
};

// Prints only the description, so gtest messages name the case instead of dumping the struct.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.what; }

const Layout kLayouts[] = {
    {"own widget draws in window coordinates", "TestWidgetControl", kBounds.left, kBounds.top},
    {"no widget draws control relative", "TestPlainControl", 0, 0},
};

class ControlDrawingTest : public ControlsRoomTest, public ::testing::WithParamInterface<Layout> {
protected:
    using Handle = int32_t (*)(TAVIgraphicsStruct*, int32_t);

    // Loads the graphics object's Handle method by its signature; callers pass a graphics type and
    // get a native value packed into an int32_t.
    Handle HandleOf(TAVIgraphicsStruct* graphics) {
        auto load = Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod");
        return reinterpret_cast<Handle>(load(graphics, "Handle(graphicsType As Integer) As Integer"));
    }
};

// The rectangle goes to (originX + 2, originY + 3): (12, 23) in window coordinates for the widget
// control, (2, 3) for the plain one, both control point (2, 3). A filled 4 by 5 rectangle covers x
// 2 to 5 and y 3 to 7, so (5, 7) is red while (6, 7) and (1, 3) stay white.
TEST_P(ControlDrawingTest, HandlesDrawWhereTheLayoutSays) {
    RequireDisplay();
    const Layout& layout = GetParam();
    TAVIcontrolInstance* control = Make(layout.control);
    auto widgetOf = Service<TAVIGetControlHandle_fn>("TAVIGetControlHandle");
    auto* widget = static_cast<GtkWidget*>(widgetOf(control));
    ASSERT_NE(widget, nullptr);
    // Both layouts expect a realized GtkFixed with a style, whether it came from OwnWidget or from
    // the host.
    EXPECT_TRUE(gtk_widget_get_realized(widget));
    ASSERT_NE(gtk_widget_get_style(widget), nullptr);
    EXPECT_TRUE(GTK_IS_FIXED(widget));
    // Only the widget control reports a widget of its own; its allocation sits at kBounds' left
    // and top, (10, 20).
    if (void* own = tavhost::ControlWidget(control)) {
        EXPECT_EQ(own, widget);
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        EXPECT_EQ(allocation.x, kBounds.left);
        EXPECT_EQ(allocation.y, kBounds.top);
    }

    auto graphicsOf = Service<TAVIGetControlGraphics_fn>("TAVIGetControlGraphics");
    TAVIgraphicsStruct* graphics = graphicsOf(control);
    ASSERT_NE(graphics, nullptr);
    Handle handle = HandleOf(graphics);
    ASSERT_NE(handle, nullptr);
    // The int32_t result is widened through intptr_t back into a pointer; the test treats type
    // 1000 as the drawable and 1001 as the GC, checks each with GDK's type macros, and expects 0
    // for type 7.
    auto* drawable = reinterpret_cast<GdkDrawable*>(static_cast<intptr_t>(handle(graphics, 1000)));
    auto* gc = reinterpret_cast<GdkGC*>(static_cast<intptr_t>(handle(graphics, 1001)));
    ASSERT_TRUE(GDK_IS_DRAWABLE(drawable));
    ASSERT_TRUE(GDK_IS_GC(gc));
    EXPECT_EQ(handle(graphics, 7), 0);
    GdkColor red{0, 0xFFFF, 0, 0};
    gdk_gc_set_rgb_fg_color(gc, &red);
    gdk_draw_rectangle(drawable, gc, TRUE, layout.originX + 2, layout.originY + 3, 4, 5);
    // The graphics object is released before the read; what it drew stays on the control's pixels.
    host().Release(graphics);

    tavhost::Pixels pixels;
    ASSERT_TRUE(tavhost::ReadControlPixels(control, pixels));
    // The read covers the control's 40 by 30 face in either layout.
    EXPECT_EQ(pixels.width, 40);
    EXPECT_EQ(pixels.height, 30);
    EXPECT_EQ(pixels.at(2, 3), kRed);
    EXPECT_EQ(pixels.at(5, 7), kRed);
    EXPECT_EQ(pixels.at(6, 7), kWhite);
    EXPECT_EQ(pixels.at(1, 3), kWhite);
    // Clearing to 0x0000FF reads back as 0xFF0000FF, again with 0xFF in the top byte.
    ASSERT_TRUE(tavhost::ClearControlPixels(control, 0x0000FF));
    ASSERT_TRUE(tavhost::ReadControlPixels(control, pixels));
    EXPECT_EQ(pixels.at(2, 3), 0xFF0000FFu);
    host().Release(control);
}

// The host's own drawing methods take the control's coordinates, wherever
// the control's pixels lie.
TEST_P(ControlDrawingTest, FillOvalFillsInForeColorRelativeToTheControl) {
    // FillOval(0, 0, 40, 30) spans the whole face: the centre (20, 15) and (20, 1) on the top edge
    // are red, while the corners (0, 0) and (39, 29) lie outside the ellipse.
    RequireDisplay();
    TAVIcontrolInstance* control = Make(GetParam().control);
    TAVIgraphicsStruct* graphics = Service<TAVIGetControlGraphics_fn>("TAVIGetControlGraphics")(control);
    ASSERT_NE(graphics, nullptr);
    Service<TAVISetPropValueColor_fn>("TAVISetPropValueColor")(graphics, "ForeColor", 0xFF0000);
    auto load = Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod");
    auto fillOval = reinterpret_cast<void (*)(TAVIgraphicsStruct*, int32_t, int32_t, int32_t, int32_t)>(
        load(graphics, "FillOval(x as Integer, y as Integer, w As Integer, h As Integer)"));
    ASSERT_NE(fillOval, nullptr);
    fillOval(graphics, 0, 0, 40, 30);
    host().Release(graphics);
    tavhost::Pixels pixels;
    ASSERT_TRUE(tavhost::ReadControlPixels(control, pixels));
    EXPECT_EQ(pixels.at(20, 15), kRed) << "centre";
    EXPECT_EQ(pixels.at(20, 1), kRed) << "top edge";
    EXPECT_EQ(pixels.at(0, 0), kWhite) << "corner outside the ellipse";
    EXPECT_EQ(pixels.at(39, 29), kWhite);
    host().Release(control);
}

// The rectangle is given in window coordinates in both layouts: top 26, left 15, bottom 29, right
// 19, a 4 by 3 area at control columns 5 to 8 and rows 6 to 8, the picture's own size. So (5, 6)
// and (8, 8) are red, and (9, 8), (5, 9) and (4, 6) lie just outside.
TEST_P(ControlDrawingTest, PicturePrimitivePlacesByWindowCoordinates) {
    RequireDisplay();
    TAVIcontrolInstance* control = Make(GetParam().control);
    TAVIpictureStruct* picture = tavhost::NewHostPicture(4, 3);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(tavhost::WritePicturePixels(picture, tavhost::Pixels(4, 3, kRed)));
    TAVIgraphicsStruct* graphics = Service<TAVIGetControlGraphics_fn>("TAVIGetControlGraphics")(control);
    ASSERT_NE(graphics, nullptr);
    // Window coordinates: the control's (5, 6).
    TAVIrect at{int16_t(kBounds.top + 6), int16_t(kBounds.left + 5), int16_t(kBounds.top + 9),
                int16_t(kBounds.left + 9)};
    Service<TAVIDrawPicturePrimitive_fn>("TAVIDrawPicturePrimitive")(graphics, picture, &at, 1);
    // The host records the last argument, 1 here, and LastPicturePrimitiveFlag hands it back.
    EXPECT_EQ(tavhost::LastPicturePrimitiveFlag(), 1);
    host().Release(graphics);
    host().Release(picture);
    tavhost::Pixels pixels;
    ASSERT_TRUE(tavhost::ReadControlPixels(control, pixels));
    EXPECT_EQ(pixels.at(5, 6), kRed);
    EXPECT_EQ(pixels.at(8, 8), kRed);
    EXPECT_EQ(pixels.at(9, 8), kWhite);
    EXPECT_EQ(pixels.at(5, 9), kWhite);
    EXPECT_EQ(pixels.at(4, 6), kWhite);
    host().Release(control);
}

// RedrawControl runs the redraw slot with a non-null graphics, which Redraw records as "redraw"
// after the constructor entry.
TEST_P(ControlDrawingTest, RedrawHandsSlotTwoTheControlsGraphics) {
    RequireDisplay();
    TAVIcontrolInstance* control = Make(GetParam().control);
    EXPECT_TRUE(tavhost::RedrawControl(control));
    EXPECT_THAT(gCalls.slots, ElementsAre("constructor", "redraw"));
    host().Release(control);
}

// Every TEST_P of ControlDrawingTest runs once per Layout; CaseName turns the description into the
// test name.
INSTANTIATE_TEST_SUITE_P(Layouts, ControlDrawingTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// x and y start at -1 so the check shows origin wrote both; they read 0 until SetGraphicsOrigin
// sets (5, 7).
TEST_F(ControlsRoomTest, GraphicsOriginIsZeroUntilSet) {
    RequireDisplay();
    TAVIcontrolInstance* control = Make("TestPlainControl");
    TAVIgraphicsStruct* graphics = Service<TAVIGetControlGraphics_fn>("TAVIGetControlGraphics")(control);
    ASSERT_NE(graphics, nullptr);
    auto origin = Service<TAVIGetGraphicsOrigin_fn>("TAVIGetGraphicsOrigin");
    int32_t x = -1, y = -1;
    origin(graphics, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    tavhost::SetGraphicsOrigin(graphics, 5, 7);
    origin(graphics, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    host().Release(graphics);
    host().Release(control);
}

// Bounds {100, 200, 110, 216} are top 100, left 200, bottom 110, right 216, so for both controls
// the widget moves to x 200, y 100 and the face becomes 16 by 10.
TEST_F(ControlsRoomTest, MovingAControlMovesItsWidgetAndResizesItsFace) {
    RequireDisplay();
    for (const char* name : {"TestWidgetControl", "TestPlainControl"}) {
        TAVIcontrolInstance* control = Make(name);
        auto* widget = static_cast<GtkWidget*>(Service<TAVIGetControlHandle_fn>("TAVIGetControlHandle")(control));
        ASSERT_NE(widget, nullptr);
        tavhost::SetControlBounds(control, {100, 200, 110, 216});
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        EXPECT_EQ(allocation.x, 200) << name;
        EXPECT_EQ(allocation.y, 100) << name;
        tavhost::Pixels pixels;
        ASSERT_TRUE(tavhost::ReadControlPixels(control, pixels)) << name;
        EXPECT_EQ(pixels.width, 16) << name;
        EXPECT_EQ(pixels.height, 10) << name;
        host().Release(control);
    }
}

// Pictures' graphics: "Handle" reaches only pictures on the display;
// "FillOval" and the picture primitive draw with every picture's library.
struct Backend {
    const char* what;
    tavhost::AppKind app;
    // Configures pictures backed by pixmaps, the one case that needs a display.
    bool pixmaps;
    // Whether Handle types 1000 and 1001 should give nonzero values.
    bool hasHandles;
};

void PrintTo(const Backend& b, std::ostream* os) { *os << b.what; }

const Backend kBackends[] = {
    {"cairo picture has no native handles", tavhost::AppKind::Desktop, false, false},
    {"pixmap picture hands out its pixmap", tavhost::AppKind::Desktop, true, true},
    {"GD picture has no native handles", tavhost::AppKind::Console, false, false},
};

// Derives from HostTest directly, as no control is needed; each case starts its own host with the
// backend's configuration.
class PictureGraphicsTest : public tavtest::HostTest, public ::testing::WithParamInterface<Backend> {};

TEST_P(PictureGraphicsTest, HandleFillOvalAndPrimitive) {
    const Backend& backend = GetParam();
    // Only the pixmap backend needs the X display.
    if (backend.pixmaps) {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    }
    tavhost::HostConfig config;
    config.app = backend.app;
    config.pixmapPictures = backend.pixmaps;
    config.consoleGraphics = true;
    StartHost(config);
    TAVIpictureStruct* picture = tavhost::NewHostPicture(20, 10);
    ASSERT_NE(picture, nullptr);
    TAVIgraphicsStruct* graphics = tavhost::PictureGraphics(picture);
    ASSERT_NE(graphics, nullptr);
    auto load = Service<TAVILoadObjectMethod_fn>("TAVILoadObjectMethod");
    auto handle = reinterpret_cast<int32_t (*)(TAVIgraphicsStruct*, int32_t)>(
        load(graphics, "Handle(graphicsType As Integer) As Integer"));
    ASSERT_NE(handle, nullptr);
    // Types 1000 and 1001 give nonzero values only for the pixmap backend, per hasHandles.
    EXPECT_EQ(handle(graphics, 1000) != 0, backend.hasHandles);
    EXPECT_EQ(handle(graphics, 1001) != 0, backend.hasHandles);

    Service<TAVISetPropValueColor_fn>("TAVISetPropValueColor")(graphics, "ForeColor", 0x00FF00);
    auto fillOval = reinterpret_cast<void (*)(TAVIgraphicsStruct*, int32_t, int32_t, int32_t, int32_t)>(
        load(graphics, "FillOval(x as Integer, y as Integer, w As Integer, h As Integer)"));
    ASSERT_NE(fillOval, nullptr);
    // A 10 by 10 green oval in the left half of the 20 by 10 picture: (5, 5) is inside, the corner
    // (0, 0) is outside, and (12, 5) lies past its right edge.
    fillOval(graphics, 0, 0, 10, 10);

    TAVIpictureStruct* red = tavhost::NewHostPicture(3, 2);
    ASSERT_TRUE(tavhost::WritePicturePixels(red, tavhost::Pixels(3, 2, kRed)));
    // Top 5, left 14, bottom 7, right 17: a 3 by 2 area matching the red picture at columns 14 to
    // 16 and rows 5 to 6, so (14, 5) and (16, 6) are red and (17, 6) stays white.
    TAVIrect at{5, 14, 7, 17};
    Service<TAVIDrawPicturePrimitive_fn>("TAVIDrawPicturePrimitive")(graphics, red, &at, 0);
    host().Release(red);

    tavhost::Pixels pixels;
    ASSERT_TRUE(tavhost::ReadPicturePixels(picture, pixels));
    // ForeColor 0x00FF00 reads back as 0xFF00FF00.
    EXPECT_EQ(pixels.at(5, 5), 0xFF00FF00u) << "inside the oval";
    EXPECT_EQ(pixels.at(0, 0), kWhite) << "outside the oval";
    EXPECT_EQ(pixels.at(12, 5), kWhite) << "right of the oval";
    EXPECT_EQ(pixels.at(14, 5), kRed);
    EXPECT_EQ(pixels.at(16, 6), kRed);
    EXPECT_EQ(pixels.at(17, 6), kWhite);
    host().Release(graphics);
    host().Release(picture);
}

// Every backend runs the test once, named from its description.
INSTANTIATE_TEST_SUITE_P(Backends, PictureGraphicsTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

}  // namespace
