// The eight control records, in the order they are registered, with their
// properties, methods and events as the host's inspector and programs see
// them. Enumeration labels of the form "=#471" are the host's own texts,
// passed as they stand.
#include <cstddef>

#include "controls.h"
#include "standard_accessors.h"

namespace facetkit {

namespace {

template <auto Function>
TAVIfunction Fn() {
    return reinterpret_cast<TAVIfunction>(Guard<Function>);
}

constexpr int32_t kControlVersion = 13;

// Inspector sections.
constexpr const char* kAppearance = "Appearance";
constexpr const char* kInitialState = "Initial State";
constexpr const char* kBehavior = "Behavior";
constexpr const char* kFont = "Font";

template <size_t N>
constexpr uint32_t Count(const char* const (&)[N]) {
    return N;
}

#define TAV_LABELS(labels) {0, Count(labels), labels}
#define TAV_NO_LABELS {}

// ---------------------------------------------------------------------------
// BevelButton

const char* const kCaptionAlignLabels[] = {"=#484", "=#485", "=#486", "=#487"};
const char* const kCaptionPlacementLabels[] = {"=#488", "=#489", "=#490", "=#491", "=#492", "=#493"};
const char* const kIconAlignLabels[] = {"=#474", "=#475", "=#476", "=#477", "=#478",
                                        "=#479", "=#480", "=#481", "=#482", "=#483"};
const char* const kBevelLabels[] = {"=#468", "=#469", "=#470", "=#241", "=#240", "=#242", "=#243", "=#244"};
const char* const kHasMenuLabels[] = {"=#494", "=#495", "=#496"};
const char* const kButtonTypeLabels[] = {"=#471", "=#472", "=#473"};
const char* const kTextUnitLabels[] = {"Default", "Pixel", "Point", "Inch", "Millimeter"};

#define TAV_BEVEL(field) intptr_t(offsetof(BevelButtonData, field))

TAVIproperty kBevelButtonProperties[] = {
    {kAppearance, "Caption", "String", 0, Fn<GetString<kBevelButton>>(), Fn<SetBevelCaption>(), TAV_BEVEL(caption),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, "CaptionAlign", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(captionAlign), TAV_LABELS(kCaptionAlignLabels), 0, nullptr},
    {kAppearance, "CaptionPlacement", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(captionPlacement), TAV_LABELS(kCaptionPlacementLabels), 0, nullptr},
    {kAppearance, "CaptionDelta", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(captionDelta), TAV_NO_LABELS, 0, nullptr},
    {kAppearance, "Icon", "Picture", 1, Fn<GetPicture<kBevelButton>>(), Fn<SetBevelIcon>(), TAV_BEVEL(icon), TAV_NO_LABELS, 0,
     nullptr},
    {kAppearance, "IconAlign", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(),
     TAV_BEVEL(iconAlign), TAV_LABELS(kIconAlignLabels), 0, nullptr},
    {kAppearance, "IconDX", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(), TAV_BEVEL(iconDX),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, "IconDY", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetBevelIntegerAndInvalidate>(), TAV_BEVEL(iconDY),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, "Bevel", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(bevel),
     TAV_LABELS(kBevelLabels), 0, nullptr},
    {kAppearance, "HasMenu", "Integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(hasMenu),
     TAV_LABELS(kHasMenuLabels), 0, nullptr},
    {kAppearance, "HasBackColor", "Boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(hasBackColor),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, "BackColor", "Color", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(backColor),
     TAV_NO_LABELS, 0, nullptr},
    {kAppearance, "TextColor", "Color", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(textColor),
     TAV_NO_LABELS, 0, nullptr},
    {kInitialState, "Value", "Boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBevelBooleanAndInvalidate>(), TAV_BEVEL(value),
     TAV_NO_LABELS, 0, nullptr},
    {kInitialState, "MenuValue", "Integer", 1, Fn<GetInt16<kBevelButton>>(), Fn<SetInt16<kBevelButton>>(), TAV_BEVEL(menuValue),
     TAV_NO_LABELS, 0, nullptr},
    {kBehavior, "ButtonType", "integer", 1, Fn<GetInteger<kBevelButton>>(), Fn<SetInteger<kBevelButton>>(), TAV_BEVEL(buttonType),
     TAV_LABELS(kButtonTypeLabels), 0, nullptr},
    {kBehavior, "AcceptFocus", "Boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(acceptFocus),
     TAV_NO_LABELS, 0, nullptr},
    {kFont, "TextFont", "string", 1, Fn<GetString<kBevelButton>>(), Fn<SetString<kBevelButton>>(), TAV_BEVEL(textFont), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, "TextSize", "single", 1, Fn<GetSingle<kBevelButton>>(), Fn<SetSingle<kBevelButton>>(), TAV_BEVEL(textSize), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, "TextUnit", "FontUnits", 1, Fn<GetByte<kBevelButton>>(), Fn<SetByte<kBevelButton>>(), TAV_BEVEL(textUnit),
     TAV_LABELS(kTextUnitLabels), 0, nullptr},
    {kFont, "Bold", "boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(bold), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, "Italic", "boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(italic), TAV_NO_LABELS, 0,
     nullptr},
    {kFont, "Underline", "boolean", 1, Fn<GetBoolean<kBevelButton>>(), Fn<SetBoolean<kBevelButton>>(), TAV_BEVEL(underline),
     TAV_NO_LABELS, 0, nullptr},
};
#undef TAV_BEVEL

TAVImethodDefinition kBevelButtonMethods[] = {
    {Fn<BevelDeleteAllRows>(), nullptr, "DeleteAllRows", 0, 0, nullptr},
    {Fn<BevelAddRow>(), nullptr, "AddRow(text As String)", 0, 0, nullptr},
    {Fn<BevelAddSeparator>(), nullptr, "AddSeparator", 0, 0, nullptr},
    {Fn<BevelRemoveRow>(), nullptr, "RemoveRow(row As Integer)", 0, 0, nullptr},
    {Fn<BevelInsertRow>(), nullptr, "InsertRow(row As Integer, text As String)", 0, 0, nullptr},
    {Fn<BevelGetRow>(), Fn<BevelSetRow>(), "List(row As Integer) As String", 0, 0, nullptr},
    {Fn<BevelAddReceiver>(), nullptr, "addActionNotificationReceiver(receiver As actionNotificationReceiver)", 0, 0,
     nullptr},
    {Fn<BevelRemoveReceiver>(), nullptr, "removeActionNotificationReceiver(receiver As actionNotificationReceiver)", 0,
     0, nullptr},
};

// ---------------------------------------------------------------------------
// The smaller controls.

const char* const kTriangleFacingLabels[] = {"=#497", "=#498"};
const char* const kArrowFacingLabels[] = {"=#499", "=#500", "=#501", "=#502", "=#503", "=#504", "=#505", "=#506"};

TAVIproperty kUpDownArrowsProperties[] = {
    {kBehavior, "AcceptFocus", "Boolean", 0, Fn<GetBoolean<kUpDownArrows>>(), Fn<SetBoolean<kUpDownArrows>>(),
     intptr_t(offsetof(UpDownArrowsData, acceptFocus)), TAV_NO_LABELS, 0, nullptr},
};

TAVIproperty kPlacardProperties[] = {
    {kInitialState, "Value", "Boolean", 1, Fn<GetBoolean<kPlacard>>(), Fn<SetPlacardValue>(),
     intptr_t(offsetof(PlacardData, value)), TAV_NO_LABELS, 0, nullptr},
};

TAVIproperty kPopupArrowProperties[] = {
    {kAppearance, "Facing", "Integer", 1, Fn<GetInteger<kPopupArrow>>(), Fn<SetInteger<kPopupArrow>>(),
     intptr_t(offsetof(PopupArrowData, facing)), TAV_LABELS(kArrowFacingLabels), 0, nullptr},
};

TAVIproperty kDisclosureTriangleProperties[] = {
    {kInitialState, "Value", "Boolean", 0, Fn<GetBoolean<kDisclosureTriangle>>(), Fn<SetTriangleValue>(),
     intptr_t(offsetof(DisclosureTriangleData, value)), TAV_NO_LABELS, 0, nullptr},
    {kAppearance, "Facing", "Integer", 1, Fn<GetInteger<kDisclosureTriangle>>(), Fn<SetInteger<kDisclosureTriangle>>(),
     intptr_t(offsetof(DisclosureTriangleData, facing)), TAV_LABELS(kTriangleFacingLabels), 0, nullptr},
    {kBehavior, "AcceptFocus", "Boolean", 0, Fn<GetBoolean<kDisclosureTriangle>>(),
     Fn<SetBoolean<kDisclosureTriangle>>(), intptr_t(offsetof(DisclosureTriangleData, acceptFocus)), TAV_NO_LABELS,
     0, nullptr},
};

TAVIproperty kImageWellProperties[] = {
    {kAppearance, "Image", "Picture", 1, Fn<GetPicture<kImageWell>>(), Fn<SetImageWellImage>(),
     intptr_t(offsetof(ImageWellData, image)), TAV_NO_LABELS, 0, nullptr},
};

#undef TAV_LABELS
#undef TAV_NO_LABELS

template <size_t N>
constexpr uint32_t Count(const TAVIproperty (&)[N]) {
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
TAVIevent kBevelButtonEvents[] = {
    {"MouseUp(X As Integer, Y As Integer) As Boolean", 0, 0, nullptr},
    {"MouseDown(X As Integer, Y As Integer) As Boolean", 0, 0, nullptr},
    {"Action", 0, 0, nullptr},
    {"GotFocus", 0, 0, nullptr},
    {"LostFocus", 0, 0, nullptr},
};
TAVIevent kUpDownArrowsEvents[] = {
    {"Up", 0, 0, nullptr},
    {"Down", 0, 0, nullptr},
    {"GotFocus", 0, 0, nullptr},
    {"LostFocus", 0, 0, nullptr},
};
TAVIevent kPlacardEvents[] = {
    {"MouseDown(X As Integer, Y As Integer) As Boolean", 0, 0, nullptr},
    {"MouseDrag(X As Integer, Y As Integer)", 0, 0, nullptr},
    {"MouseUp(X As Integer, Y As Integer)", 0, 0, nullptr},
};
TAVIevent kPopupArrowEvents[] = {
    {"MouseDown(X As Integer, Y As Integer) As Boolean", 0, 0, nullptr},
    {"MouseDrag(X As Integer, Y As Integer)", 0, 0, nullptr},
    {"MouseUp(X As Integer, Y As Integer)", 0, 0, nullptr},
};
TAVIevent kDisclosureTriangleEvents[] = {
    {"Action", 0, 0, nullptr},
    {"GotFocus", 0, 0, nullptr},
    {"LostFocus", 0, 0, nullptr},
};
TAVIevent kImageWellEvents[] = {
    {"MouseDown(X As Integer, Y As Integer) As Boolean", 0, 0, nullptr},
    {"MouseDrag(X As Integer, Y As Integer)", 0, 0, nullptr},
    {"MouseUp(X As Integer, Y As Integer)", 0, 0, nullptr},
};

namespace {

struct Members {
    TAVIproperty* properties = nullptr;
    uint32_t propertyCount = 0;
    TAVImethodDefinition* methods = nullptr;
    uint32_t methodCount = 0;
    TAVIevent* events = nullptr;
    uint32_t eventCount = 0;
};

struct Look {
    uint32_t dataSize, flags, toolbarPicture, toolbarDownPicture, width, height;
};

TAVIcontrol MakeControl(const char* name, Look look, Members members, const TAVIcontrolBehaviour& behaviour) {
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
    c.behaviour = &behaviour;
    return c;
}

#define TAV_MEMBERS(table) table, Count(table)
#define TAV_NONE nullptr, 0

}  // namespace

//                                           data  flags  toolbar   size
TAVIcontrol kBevelButton = MakeControl("BevelButton", {128, 0x1D8, 172, 173, 60, 22},
                                       {TAV_MEMBERS(kBevelButtonProperties), TAV_MEMBERS(kBevelButtonMethods),
                                        TAV_MEMBERS(kBevelButtonEvents)},
                                       kBevelButtonBehaviour);
TAVIcontrol kProgressWheel =
    MakeControl("ProgressWheel", {16, 0xD0, 178, 179, 16, 16}, {}, kProgressWheelBehaviour);
TAVIcontrol kUpDownArrows = MakeControl("UpDownArrows", {20, 0xD0, 176, 177, 13, 23},
                                        {TAV_MEMBERS(kUpDownArrowsProperties), TAV_NONE,
                                         TAV_MEMBERS(kUpDownArrowsEvents)},
                                        kUpDownArrowsBehaviour);
TAVIcontrol kPlacard = MakeControl("Placard", {8, 0x158, 186, 187, 64, 64},
                                   {TAV_MEMBERS(kPlacardProperties), TAV_NONE, TAV_MEMBERS(kPlacardEvents)},
                                   kPlacardBehaviour);
TAVIcontrol kSeparator = MakeControl("Separator", {1, 0xD0, 180, 181, 64, 4}, {}, kSeparatorBehaviour);
TAVIcontrol kPopupArrow = MakeControl("PopupArrow", {8, 0xD0, 184, 185, 10, 10},
                                      {TAV_MEMBERS(kPopupArrowProperties), TAV_NONE, TAV_MEMBERS(kPopupArrowEvents)},
                                      kPopupArrowBehaviour);
TAVIcontrol kDisclosureTriangle =
    MakeControl("DisclosureTriangle", {20, 0xD0, 174, 175, 18, 18},
                {TAV_MEMBERS(kDisclosureTriangleProperties), TAV_NONE, TAV_MEMBERS(kDisclosureTriangleEvents)},
                kDisclosureTriangleBehaviour);
TAVIcontrol kImageWell = MakeControl("ImageWell", {32, 0x1D8, 182, 183, 32, 32},
                                     {TAV_MEMBERS(kImageWellProperties), TAV_NONE, TAV_MEMBERS(kImageWellEvents)},
                                     kImageWellBehaviour);

#undef TAV_MEMBERS
#undef TAV_NONE

static_assert(sizeof(BevelButtonData) <= 128 && sizeof(ProgressWheelData) <= 16 && sizeof(UpDownArrowsData) <= 20 &&
                  sizeof(PlacardData) <= 8 && sizeof(SeparatorData) <= 1 && sizeof(PopupArrowData) <= 8 &&
                  sizeof(DisclosureTriangleData) <= 20 && sizeof(ImageWellData) <= 32,
              "each control's data fits what its record asks the host for");

}  // namespace facetkit
