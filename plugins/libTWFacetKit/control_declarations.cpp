// The eight control records, in the order they are registered, with their
// properties, methods and events as the host's inspector and programs see
// them. Enumeration labels of the form "=#471" are the host's own texts,
// passed as they stand.
#include <cstddef>

#include "controls.h"
#include "described.h"
#include "standard_accessors.h"

namespace facetkit {

// This description names no control, unlike the later ones, and sums up all eight together.
TAV_DESCRIBING("", "Eight appearance controls drawn with GDK, Pango and the GTK theme on the host's windows, taking the mouse and keys and reporting to the program through events.")

namespace {

// Wraps each member function in Guard before it goes into a table. The reinterpret_cast erases the
// signature, so nothing checks at compile time that the host calls the function with the arguments
// it really takes. When changing a member's parameters, change its declaration in controls.h and
// the signature text in its TAV_DESCRIBED row together.
template <auto Function>
TAVIfunction Fn() {
    return reinterpret_cast<TAVIfunction>(Guard<Function>);
}

// MakeControl stamps this value into the version field of all eight records.
constexpr int32_t kControlVersion = 13;

// Inspector sections.
constexpr const char* kAppearance = "Appearance";
constexpr const char* kInitialState = "Initial State";
constexpr const char* kBehavior = "Behavior";
constexpr const char* kFont = "Font";

// Deduces N from the array type, so a label count can never drift from its initializer. Passing a
// bare pointer instead of an array fails to compile. The overloads further down do the same for
// the property, method and event tables.
template <size_t N>
constexpr uint32_t Count(const char* const (&)[N]) {
    return N;
}

// For example, TAV_LABELS(kCaptionAlignLabels) expands to {0, 4, kCaptionAlignLabels}.
// TAV_NO_LABELS value-initializes the same structure, so its count is zero and its pointer null.
#define TAV_LABELS(labels) {0, Count(labels), labels}
#define TAV_NO_LABELS {}

// ---------------------------------------------------------------------------
// BevelButton

const char* const kCaptionAlignLabels[] = {"=#484", "=#485", "=#486", "=#487"};
// Six labels, although the CaptionPlacement text describes only values 2 to 5 by themselves; every
// other value falls back to CaptionAlign.
const char* const kCaptionPlacementLabels[] = {"=#488", "=#489", "=#490", "=#491", "=#492", "=#493"};
// Ten labels for IconAlign, covering the centre, the sides and the corners named in its
// description.
const char* const kIconAlignLabels[] = {"=#474", "=#475", "=#476", "=#477", "=#478",
                                        "=#479", "=#480", "=#481", "=#482", "=#483"};
// Eight labels for Bevel. Bevel's setter is the plain SetInteger, so changing it does not go
// through the invalidating setter used by the caption and icon layout fields.
const char* const kBevelLabels[] = {"=#468", "=#469", "=#470", "=#241", "=#240", "=#242", "=#243", "=#244"};
// Three labels, one for each HasMenu value the description gives: 0, 1 and 2.
const char* const kHasMenuLabels[] = {"=#494", "=#495", "=#496"};
// Three labels matching ButtonType's 0, 1 and 2.
const char* const kButtonTypeLabels[] = {"=#471", "=#472", "=#473"};
// Unlike the other label lists, these are plain words. There are five of them, one for each
// TextUnit unit, and TextUnit reads and writes them through the byte accessors.
const char* const kTextUnitLabels[] = {"Default", "Pixel", "Point", "Inch", "Millimeter"};

// Each row hands its getter and setter this byte offset into BevelButtonData, and they use it to
// find the field in the instance data. The accessor width must therefore match the field's
// declared type. For example, menuValue is int16_t and uses GetInt16/SetInt16, textUnit is uint8_t
// and uses GetByte/SetByte, textSize is float and uses GetSingle/SetSingle, and the uint32_t
// colours use the Integer pair. Changing a field's type means changing its accessors here.
#define TAV_BEVEL(field) intptr_t(offsetof(BevelButtonData, field))

// Rows pair a shared accessor template, parameterised by the control's record, with
// BevelButtonData fields. The setters named SetBevel… are the button's own. They handle the
// caption, the icon, and the layout fields that must redraw when assigned.
TAV_DESCRIBING("BevelButton",
               "A push, toggle or sticky button with a caption, an optional icon and an optional popup menu of text rows.")
TAVIproperty kBevelButtonProperties[] = {
    {kAppearance, TAV_DESCRIBED("Caption",
        "The button's text, drawn with Pango in the theme's colours; an & marks the next letter as its keyboard shortcut.",
        ""), "String", 0, Fn<GetString<kBevelButton>>(), Fn<SetBevelCaption>(), TAV_BEVEL(caption),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, TAV_DESCRIBED("CaptionAlign",
        "Where the caption sits across the button: 0 or 2 at the left, 1 at the right, 3 centred.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(captionAlign), TAV_LABELS(kCaptionAlignLabels), 0, nullptr},
    {kAppearance, TAV_DESCRIBED("CaptionPlacement",
        "Where the caption sits beside the icon: 2 right of it, 3 left of it, 4 below it, 5 above it, otherwise by CaptionAlign alone.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(captionPlacement), TAV_LABELS(kCaptionPlacementLabels), 0, nullptr},
    {kAppearance, TAV_DESCRIBED("CaptionDelta",
        "The gap in pixels between the caption and the edge or the icon it is placed against.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(captionDelta), TAV_NO_LABELS, 0, nullptr},
    {kAppearance, TAV_DESCRIBED("Icon",
        "A picture drawn on the button beside or behind the caption.",
        ""), "Picture", 1, Fn<GetPicture<kBevelButton>>(), Fn<SetBevelIcon>(), TAV_BEVEL(icon), TAV_NO_LABELS, 0,
     nullptr},
    {kAppearance, TAV_DESCRIBED("IconAlign",
        "Where the icon sits on the button: centred, at a side or a corner.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(iconAlign), TAV_LABELS(kIconAlignLabels), 0, nullptr},
    {kAppearance, TAV_DESCRIBED("IconDX",
        "The icon's horizontal distance in pixels from the edge it is aligned to.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(), TAV_BEVEL(iconDX),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, TAV_DESCRIBED("IconDY",
        "The icon's vertical distance in pixels from the edge it is aligned to.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(), TAV_BEVEL(iconDY),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, TAV_DESCRIBED("Bevel",
        "The bevel's kind; the kinds the button does not draw on Linux read back as 0, and 7 also makes the button a toggle.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(bevel),
     TAV_LABELS(kBevelLabels), 0, nullptr},
    {kAppearance, TAV_DESCRIBED("HasMenu",
        "Whether pressing the button pops up its menu: 0 none, 1 below with a down arrow, 2 to the right with a right arrow.",
        ""), "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(hasMenu),
     TAV_LABELS(kHasMenuLabels), 0, nullptr},
    {kAppearance, TAV_DESCRIBED("HasBackColor",
        "Whether BackColor fills the button's face instead of the theme's colour.",
        ""), "Boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(hasBackColor),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, TAV_DESCRIBED("BackColor",
        "The face colour used when HasBackColor is true.",
        ""), "Color", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(backColor),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, TAV_DESCRIBED("TextColor",
        "The caption's colour.",
        ""), "Color", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(textColor),
     TAV_NO_LABELS, 0, nullptr},
    {kInitialState, TAV_DESCRIBED("Value",
        "Whether a toggle or sticky button is down; assigning redraws the button.",
        ""), "Boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBevelBooleanAndInvalidate>(), TAV_BEVEL(value),
     TAV_NO_LABELS, 0, nullptr},
    {kInitialState, TAV_DESCRIBED("MenuValue",
        "The index of the menu row last chosen, shown checked when the menu opens.",
        ""), "Integer", 1, Fn<GetInt16<kBevelButton>>(), Fn<SetInt16<kBevelButton>>(), TAV_BEVEL(menuValue),
     TAV_NO_LABELS, 0, nullptr},
    {kBehavior, TAV_DESCRIBED("ButtonType",
        "How the button behaves when clicked: 0 springs back, 1 toggles, 2 stays down.",
        ""), "integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(buttonType),
     TAV_LABELS(kButtonTypeLabels), 0, nullptr},
    {kBehavior, TAV_DESCRIBED("AcceptFocus",
        "Whether the button takes the keyboard focus, where Return or space presses it.",
        ""), "Boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(acceptFocus),
     TAV_NO_LABELS, 0, nullptr},
    {kFont, TAV_DESCRIBED("TextFont",
        "The caption's font family; an empty name or System draws with Sans.",
        ""), "string", 1, Fn<GetString<kBevelButton>>(), Fn<SetString<kBevelButton>>(), TAV_BEVEL(textFont), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, TAV_DESCRIBED("TextSize",
        "The caption's font size in TextUnit units; 0 draws at 10.",
        ""), "single", 1, Fn<GetSingle<kBevelButton>>(), Fn<SetSingle<kBevelButton>>(), TAV_BEVEL(textSize), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, TAV_DESCRIBED("TextUnit",
        "The unit of TextSize: default, pixel, point, inch or millimetre.",
        ""), "FontUnits", 1, Fn<GetByte<kBevelButton>>(), Fn<SetByte<kBevelButton>>(), TAV_BEVEL(textUnit),
     TAV_LABELS(kTextUnitLabels), 0, nullptr},
    {kFont, TAV_DESCRIBED("Bold",
        "Whether the caption is bold.",
        ""), "boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(bold), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, TAV_DESCRIBED("Italic",
        "Whether the caption is italic.",
        ""), "boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(italic), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, TAV_DESCRIBED("Underline",
        "Whether the caption is underlined.",
        ""), "boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(underline),
     TAV_NO_LABELS, 0, nullptr},
};
#undef TAV_BEVEL

// Each method row holds the function called, then an optional second function, then its signature
// text. Only List fills the second slot, with BevelSetRow, which is what lets a program assign
// List(row). Every other method has nullptr there and can only be called.
TAVImethodDefinition kBevelButtonMethods[] = {
    {Fn<BevelDeleteAllRows>(), nullptr, TAV_DESCRIBED("DeleteAllRows",
        "Removes every row of the button's menu.",
        ""), 0, 0, nullptr},
    {Fn<BevelAddRow>(), nullptr, TAV_DESCRIBED("AddRow(text As String)",
        "Appends a text row to the button's menu.",
        ""), 0, 0, nullptr},
    {Fn<BevelAddSeparator>(), nullptr, TAV_DESCRIBED("AddSeparator",
        "Appends a separator row to the button's menu.",
        ""), 0, 0, nullptr},
    {Fn<BevelRemoveRow>(), nullptr, TAV_DESCRIBED("RemoveRow(row As Integer)",
        "Removes the menu row at index row; an index that does not exist is ignored.",
        ""), 0, 0, nullptr},
    {Fn<BevelInsertRow>(), nullptr, TAV_DESCRIBED("InsertRow(row As Integer, text As String)",
        "Inserts a text row at index row, at the front for 0 or less and at the end past the last row.",
        ""), 0, 0, nullptr},
    {Fn<BevelGetRow>(), Fn<BevelSetRow>(), TAV_DESCRIBED("List(row As Integer) As String",
        "The text of the menu row at index row (empty for a separator); assigning replaces the text.",
        "OutOfBoundsException"), 0, 0, nullptr},
    {Fn<BevelAddReceiver>(), nullptr, TAV_DESCRIBED("addActionNotificationReceiver(receiver As actionNotificationReceiver)",
        "Adds a receiver whose PerformAction runs, before the Action event, each time the button acts.",
        ""), 0, 0,
     nullptr},
    {Fn<BevelRemoveReceiver>(), nullptr, TAV_DESCRIBED("removeActionNotificationReceiver(receiver As actionNotificationReceiver)",
        "Removes a receiver added before; one that was never added is ignored.",
        ""), 0,
     0, nullptr},
};

// ---------------------------------------------------------------------------
// The smaller controls.

const char* const kTriangleFacingLabels[] = {"=#497", "=#498"};
// Eight labels for Facing 0 to 7. DrawMenuArrow draws nothing outside that range. The two triangle
// labels serve DisclosureTriangle, whose Facing treats every nonzero value as left.
const char* const kArrowFacingLabels[] = {"=#499", "=#500", "=#501", "=#502", "=#503", "=#504", "=#505", "=#506"};

// UpDownArrows has a single property and no methods, so its record below passes TAV_NONE for
// methods. Its offset is written inline because TAV_BEVEL covers only BevelButtonData.
TAV_DESCRIBING("UpDownArrows",
               "A pair of small arrows, up over down, that fire Up or Down when pressed and repeat while held.")
TAVIproperty kUpDownArrowsProperties[] = {
    {kBehavior, TAV_DESCRIBED("AcceptFocus",
        "Whether the arrows take the keyboard focus, where the up and down arrow keys press them.",
        ""), "Boolean", 0, Fn<GetBoolean<kUpDownArrows>>(), Fn<SetBoolean<kUpDownArrows>>(),
     intptr_t(offsetof(UpDownArrowsData, acceptFocus)), TAV_NO_LABELS, 0, nullptr},
};

// Value goes through the placard's own setter, SetPlacardValue, rather than the shared SetBoolean
// used for AcceptFocus elsewhere.
TAV_DESCRIBING("Placard",
               "A bevelled panel that can show a pressed state and reports the mouse to the program.")
TAVIproperty kPlacardProperties[] = {
    {kInitialState, TAV_DESCRIBED("Value",
        "Whether the placard shows pressed, in the theme's active colour with its bevel turned round.",
        ""), "Boolean", 1, Fn<GetBoolean<kPlacard>>(), Fn<SetPlacardValue>(),
     intptr_t(offsetof(PlacardData, value)), TAV_NO_LABELS, 0, nullptr},
};

// Facing is stored with the plain SetInteger. Values outside 0 to 7 are accepted here; they simply
// draw nothing.
TAV_DESCRIBING("PopupArrow",
               "A small filled triangle in one of four directions and two sizes, which reports the mouse.")
TAVIproperty kPopupArrowProperties[] = {
    {kAppearance, TAV_DESCRIBED("Facing",
        "The arrow's direction and size: right, left, up and down large (0 to 3) and small (4 to 7).",
        ""), "Integer", 1, Fn<GetInteger<kPopupArrow>>(), Fn<SetInteger<kPopupArrow>>(),
     intptr_t(offsetof(PopupArrowData, facing)), TAV_LABELS(kArrowFacingLabels), 0, nullptr},
};

// Value uses SetTriangleValue, which per its description fires Action. Facing and AcceptFocus use
// the shared accessors.
TAV_DESCRIBING("DisclosureTriangle",
               "A triangle that points sideways when collapsed and down when expanded, turned by a click.")
TAVIproperty kDisclosureTriangleProperties[] = {
    {kInitialState, TAV_DESCRIBED("Value",
        "Whether the triangle shows expanded, pointing down; assigning fires Action.",
        ""), "Boolean", 0, Fn<GetBoolean<kDisclosureTriangle>>(), Fn<SetTriangleValue>(),
     intptr_t(offsetof(DisclosureTriangleData, value)), TAV_NO_LABELS, 0, nullptr},
    {kAppearance, TAV_DESCRIBED("Facing",
        "Which way the collapsed triangle points: 0 right, any other value left.",
        ""), "Integer", 1, Fn<GetInteger<kDisclosureTriangle>>(), Fn<SetInteger<kDisclosureTriangle>>(),
     intptr_t(offsetof(DisclosureTriangleData, facing)), TAV_LABELS(kTriangleFacingLabels), 0, nullptr},
    {kBehavior, TAV_DESCRIBED("AcceptFocus",
        "Whether the triangle takes the keyboard focus.",
        ""), "Boolean", 0, Fn<GetBoolean<kDisclosureTriangle>>(),
     Fn<SetBoolean<kDisclosureTriangle>>(), intptr_t(offsetof(DisclosureTriangleData, acceptFocus)), TAV_NO_LABELS,
     0, nullptr},
};

// Image goes through SetImageWellImage. ImageWellData also keeps an iconDescription and a widget
// beside the picture pointer that the offset selects.
TAV_DESCRIBING("ImageWell",
               "A sunken frame that shows a picture centred and reports the mouse.")
TAVIproperty kImageWellProperties[] = {
    {kAppearance, TAV_DESCRIBED("Image",
        "The picture shown centred in the well's sunken frame.",
        ""), "Picture", 1, Fn<GetPicture<kImageWell>>(), Fn<SetImageWellImage>(),
     intptr_t(offsetof(ImageWellData, image)), TAV_NO_LABELS, 0, nullptr},
};

#undef TAV_LABELS
#undef TAV_NO_LABELS

// These overloads are picked by element type. TAV_MEMBERS below therefore gets the right count for
// property, method and event tables alike, just as the label overload does for string arrays.
template <size_t N>
constexpr uint32_t Count(const TAVIproperty (&)[N]) {
    // N is the number of initializer rows, so adding a row updates the count automatically.
    return N;
}
template <size_t N>
constexpr uint32_t Count(const TAVImethodDefinition (&)[N]) {
    return N;
}
template <size_t N>
constexpr uint32_t Count(const TAVIevent (&)[N]) {
    return N;
}

}  // namespace

// Events, written by the host at registration; each control's file fires them.
TAV_DESCRIBING("BevelButton")
TAVIevent kBevelButtonEvents[] = {
    {TAV_DESCRIBED("MouseUp(X As Integer, Y As Integer) As Boolean",
        "The mouse was released after a press the program claimed, at X, Y in the button.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("MouseDown(X As Integer, Y As Integer) As Boolean",
        "The mouse was pressed at X, Y in the button; answering true takes the press from the button.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("Action",
        "The button was clicked, or a row of its menu chosen.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("GotFocus",
        "The button took the keyboard focus.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("LostFocus",
        "The button lost the keyboard focus.",
        ""), 0, 0, nullptr},
};
TAV_DESCRIBING("UpDownArrows")
TAVIevent kUpDownArrowsEvents[] = {
    {TAV_DESCRIBED("Up",
        "The up arrow was pressed, and again while it is held, after a pause, every other tick.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("Down",
        "The down arrow was pressed, and again while it is held, after a pause, every other tick.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("GotFocus",
        "The arrows took the keyboard focus.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("LostFocus",
        "The arrows lost the keyboard focus.",
        ""), 0, 0, nullptr},
};
// The shared MouseEvent enum and the ReportMouse templates index this table as Down, Drag, Up.
// PopupArrow and ImageWell rely on the same order, so all three tables must keep it.
TAV_DESCRIBING("Placard")
TAVIevent kPlacardEvents[] = {
    {TAV_DESCRIBED("MouseDown(X As Integer, Y As Integer) As Boolean",
        "The mouse was pressed at X, Y in the placard; answering true follows it with drags and the release.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("MouseDrag(X As Integer, Y As Integer)",
        "The pressed mouse moved to X, Y.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("MouseUp(X As Integer, Y As Integer)",
        "The mouse was released at X, Y.",
        ""), 0, 0, nullptr},
};
// Same three-row order as Placard, because ReportMouseDown/Drag/Up index it with the same
// MouseEvent values.
TAV_DESCRIBING("PopupArrow")
TAVIevent kPopupArrowEvents[] = {
    {TAV_DESCRIBED("MouseDown(X As Integer, Y As Integer) As Boolean",
        "The mouse was pressed at X, Y in the arrow; answering true follows it with drags and the release.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("MouseDrag(X As Integer, Y As Integer)",
        "The pressed mouse moved to X, Y.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("MouseUp(X As Integer, Y As Integer)",
        "The mouse was released at X, Y.",
        ""), 0, 0, nullptr},
};
// Indexed by DisclosureTriangleEvent: Action at 0, GotFocus at 1, LostFocus at 2. The header fixes
// the size at three.
TAV_DESCRIBING("DisclosureTriangle")
TAVIevent kDisclosureTriangleEvents[] = {
    {TAV_DESCRIBED("Action",
        "The triangle was clicked and turned, or Value was assigned.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("GotFocus",
        "The triangle took the keyboard focus.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("LostFocus",
        "The triangle lost the keyboard focus.",
        ""), 0, 0, nullptr},
};
// Same Down, Drag, Up order that the ReportMouse templates expect.
TAV_DESCRIBING("ImageWell")
TAVIevent kImageWellEvents[] = {
    {TAV_DESCRIBED("MouseDown(X As Integer, Y As Integer) As Boolean",
        "The mouse was pressed at X, Y in the well of an enabled control; answering true follows it with drags and the release.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("MouseDrag(X As Integer, Y As Integer)",
        "The pressed mouse moved to X, Y.",
        ""), 0, 0, nullptr},
    {TAV_DESCRIBED("MouseUp(X As Integer, Y As Integer)",
        "The mouse was released at X, Y.",
        ""), 0, 0, nullptr},
};

namespace {

// Carries each table and its count together into MakeControl. Its defaults are null and zero, so
// `{}` describes a control with no properties, methods or events, as ProgressWheel and Separator
// use below.
struct Members {
    TAVIproperty* properties = nullptr;
    // Must equal the length of properties; TAV_MEMBERS fills both from one array so they cannot
    // disagree.
    uint32_t propertyCount = 0;
    TAVImethodDefinition* methods = nullptr;
    uint32_t methodCount = 0;
    TAVIevent* events = nullptr;
    uint32_t eventCount = 0;
};

// The six values are written positionally in each record below. For example, BevelButton's {128,
// 0x1D8, 172, 173, 60, 22} gives 128 bytes of instance data, flags 0x1D8, toolbar pictures 172 and
// 173, and a default size of 60 by 22.
struct Look {
    // dataSize must cover sizeof the control's data struct; the static_assert at the end checks
    // each one.
    uint32_t dataSize, flags, toolbarPicture, toolbarDownPicture, width, height;
};

// Copies Look and Members into a record and returns it by value. Only the address of behaviour is
// kept, so the behaviour table must outlive the record; each one is an extern const global.
TAVIcontrol MakeControl(const char* name, Look look, Members members, const TAVIcontrolBehaviour& behaviour) {
    // Zero-initializing first leaves every field not set below at zero, including those the host
    // fills at registration.
    TAVIcontrol c{};
    c.version = kControlVersion;
    c.name = name;
    c.dataSize = look.dataSize;
    c.flags = look.flags;
    c.toolbarPicture = look.toolbarPicture;
    c.toolbarDownPicture = look.toolbarDownPicture;
    c.defaultWidth = look.width;
    c.defaultHeight = look.height;
    c.properties = members.properties;
    c.propertyCount = members.propertyCount;
    c.methods = members.methods;
    c.methodCount = members.methodCount;
    c.events = members.events;
    c.eventCount = members.eventCount;
    // A pointer, not a copy: the record and the behaviour table stay linked for the life of the
    // library.
    c.behaviour = &behaviour;
    return c;
}

// For example, TAV_MEMBERS(kPlacardProperties) expands to kPlacardProperties, 1. TAV_NONE supplies
// the null pointer and zero count for a missing table.
#define TAV_MEMBERS(table) table, Count(table)
#define TAV_NONE nullptr, 0

}  // namespace

// ProgressWheel and Separator have no member tables, so their descriptions stand here beside their
// records instead of above a table.
TAV_DESCRIBING("ProgressWheel",
               "An indeterminate busy indicator: eight dots on a ring whose shades turn while the host gives the control idle time.")
TAV_DESCRIBING("Separator",
               "A thin etched line, across or down by the control's shape, that separates groups of controls.")
//                                           data  flags  toolbar   size
TAVIcontrol kBevelButton = MakeControl("BevelButton", {128, 0x1D8, 172, 173, 60, 22},
                                       {TAV_MEMBERS(kBevelButtonProperties), TAV_MEMBERS(kBevelButtonMethods),
                                        TAV_MEMBERS(kBevelButtonEvents)},
                                       kBevelButtonBehaviour);
// `{}` leaves all three tables null with zero counts. The 16 bytes of data match the bound on
// ProgressWheelData checked below.
TAVIcontrol kProgressWheel =
    MakeControl("ProgressWheel", {16, 0xD0, 178, 179, 16, 16}, {}, kProgressWheelBehaviour);
// Properties and events, but no methods.
TAVIcontrol kUpDownArrows = MakeControl("UpDownArrows", {20, 0xD0, 176, 177, 13, 23},
                                        {TAV_MEMBERS(kUpDownArrowsProperties), TAV_NONE,
                                         TAV_MEMBERS(kUpDownArrowsEvents)},
                                        kUpDownArrowsBehaviour);
// Flags 0x158 differ from the 0xD0 that most of the smaller controls use.
TAVIcontrol kPlacard = MakeControl("Placard", {8, 0x158, 186, 187, 64, 64},
                                   {TAV_MEMBERS(kPlacardProperties), TAV_NONE, TAV_MEMBERS(kPlacardEvents)},
                                   kPlacardBehaviour);
// Reserves one byte for the single byte of SeparatorData; it has no members.
TAVIcontrol kSeparator = MakeControl("Separator", {1, 0xD0, 180, 181, 64, 4}, {}, kSeparatorBehaviour);
// Eight bytes of data for PopupArrowData's one int32_t facing.
TAVIcontrol kPopupArrow = MakeControl("PopupArrow", {8, 0xD0, 184, 185, 10, 10},
                                      {TAV_MEMBERS(kPopupArrowProperties), TAV_NONE, TAV_MEMBERS(kPopupArrowEvents)},
                                      kPopupArrowBehaviour);
// Twenty bytes for DisclosureTriangleData, the same bound the static_assert checks.
TAVIcontrol kDisclosureTriangle =
    MakeControl("DisclosureTriangle", {20, 0xD0, 174, 175, 18, 18},
                {TAV_MEMBERS(kDisclosureTriangleProperties), TAV_NONE, TAV_MEMBERS(kDisclosureTriangleEvents)},
                kDisclosureTriangleBehaviour);
// ImageWell shares BevelButton's flags, 0x1D8.
TAVIcontrol kImageWell = MakeControl("ImageWell", {32, 0x1D8, 182, 183, 32, 32},
                                     {TAV_MEMBERS(kImageWellProperties), TAV_NONE, TAV_MEMBERS(kImageWellEvents)},
                                     kImageWellBehaviour);

#undef TAV_MEMBERS
#undef TAV_NONE

// The dataSize literals in the records and these bounds must be changed together. Growing any data
// struct past its literal stops the build rather than letting the host reserve too little.
static_assert(sizeof(BevelButtonData) <= 128 && sizeof(ProgressWheelData) <= 16 && sizeof(UpDownArrowsData) <= 20 &&
                  sizeof(PlacardData) <= 8 && sizeof(SeparatorData) <= 1 && sizeof(PopupArrowData) <= 8 &&
                  sizeof(DisclosureTriangleData) <= 20 && sizeof(ImageWellData) <= 32,
              "each control's data fits what its record asks the host for");

}  // namespace facetkit
