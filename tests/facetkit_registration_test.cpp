// libTWFacetKit's registration as the host receives it through the real
// entry point: eight control records in order, each with what the IDE's
// inspector and programs see of it.
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One expected property, compared field by field and in order with the TAVIproperty at the same
// index. The type is kept exactly as registered, so "integer" and "Integer" are different
// expectations. Labels such as "=#484" are compared as literal strings.
struct PropertyCase {
    std::string group, name, type;
    uint32_t flags;
    std::vector<std::string> labels;
};

// One control record as the host should receive it. The sizes, flags and picture numbers are
// compared as plain values. filledSlots lists the indices of the non-null entries in the control's
// behaviour table, as FilledSlots reports them.
struct ControlCase {
    std::string name;
    uint32_t dataSize, flags, toolbarPicture, toolbarDownPicture, width, height;
    std::vector<PropertyCase> properties;
    std::vector<std::string> methods;  // "+" after a method the program can assign through
    std::vector<std::string> events;
    std::vector<int> filledSlots;
};

// The same three mouse events are registered by Placard, PopupArrow and ImageWell, so they are
// shared here.
const std::vector<std::string> kMouseEvents = {"MouseDown(X As Integer, Y As Integer) As Boolean",
                                               "MouseDrag(X As Integer, Y As Integer)",
                                               "MouseUp(X As Integer, Y As Integer)"};
// Unlike the "=#" labels of the other properties, the TextUnit labels are registered as readable
// words, in this order.
const std::vector<std::string> kTextUnits = {"Default", "Pixel", "Point", "Inch", "Millimeter"};

// The test pairs records[i] with kControls[i], so this array must follow the library's
// registration order. A control added to the library needs an entry at the same position, or every
// later record is checked against the wrong case.
const ControlCase kControls[] = {
    {"BevelButton", 128, 0x1D8, 172, 173, 60, 22,
     {{"Appearance", "Caption", "String", 0, {}},
      {"Appearance", "CaptionAlign", "Integer", 1, {"=#484", "=#485", "=#486", "=#487"}},
      {"Appearance", "CaptionPlacement", "Integer", 1, {"=#488", "=#489", "=#490", "=#491", "=#492", "=#493"}},
      {"Appearance", "CaptionDelta", "Integer", 1, {}},
      {"Appearance", "Icon", "Picture", 1, {}},
      {"Appearance", "IconAlign", "Integer", 1,
       {"=#474", "=#475", "=#476", "=#477", "=#478", "=#479", "=#480", "=#481", "=#482", "=#483"}},
      {"Appearance", "IconDX", "Integer", 1, {}},
      {"Appearance", "IconDY", "Integer", 1, {}},
      {"Appearance", "Bevel", "Integer", 1, {"=#468", "=#469", "=#470", "=#241", "=#240", "=#242", "=#243", "=#244"}},
      {"Appearance", "HasMenu", "Integer", 1, {"=#494", "=#495", "=#496"}},
      {"Appearance", "HasBackColor", "Boolean", 1, {}},
      {"Appearance", "BackColor", "Color", 1, {}},
      {"Appearance", "TextColor", "Color", 1, {}},
      {"Initial State", "Value", "Boolean", 1, {}},
      {"Initial State", "MenuValue", "Integer", 1, {}},
      {"Behavior", "ButtonType", "integer", 1, {"=#471", "=#472", "=#473"}},
      {"Behavior", "AcceptFocus", "Boolean", 1, {}},
      {"Font", "TextFont", "string", 1, {}},
      {"Font", "TextSize", "single", 1, {}},
      {"Font", "TextUnit", "FontUnits", 1, kTextUnits},
      {"Font", "Bold", "boolean", 1, {}},
      {"Font", "Italic", "boolean", 1, {}},
      {"Font", "Underline", "boolean", 1, {}}},
     {"DeleteAllRows", "AddRow(text As String)", "AddSeparator", "RemoveRow(row As Integer)",
      "InsertRow(row As Integer, text As String)", "List(row As Integer) As String+",
      "addActionNotificationReceiver(receiver As actionNotificationReceiver)",
      "removeActionNotificationReceiver(receiver As actionNotificationReceiver)"},
     {"MouseUp(X As Integer, Y As Integer) As Boolean", "MouseDown(X As Integer, Y As Integer) As Boolean", "Action",
      "GotFocus", "LostFocus"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 19, 20, 21, 25}},
    {"ProgressWheel", 16, 0xD0, 178, 179, 16, 16, {}, {}, {}, {0, 1, 2, 9, 10, 11, 12, 19, 21}},
    {"UpDownArrows", 20, 0xD0, 176, 177, 13, 23,
     {{"Behavior", "AcceptFocus", "Boolean", 0, {}}},
     {},
     {"Up", "Down", "GotFocus", "LostFocus"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 17, 18, 19, 21, 25}},
    {"Placard", 8, 0x158, 186, 187, 64, 64,
     {{"Initial State", "Value", "Boolean", 1, {}}},
     {},
     kMouseEvents,
     {0, 2, 3, 4, 5, 9, 10, 12, 13, 19, 21}},
    {"Separator", 1, 0xD0, 180, 181, 64, 4, {}, {}, {}, {0, 1, 2, 9, 10, 12, 19, 21}},
    {"PopupArrow", 8, 0xD0, 184, 185, 10, 10,
     {{"Appearance", "Facing", "Integer", 1, {"=#499", "=#500", "=#501", "=#502", "=#503", "=#504", "=#505", "=#506"}}},
     {},
     kMouseEvents,
     {2, 3, 4, 5, 9, 10, 12, 19, 21}},
    {"DisclosureTriangle", 20, 0xD0, 174, 175, 18, 18,
     {{"Initial State", "Value", "Boolean", 0, {}},
      {"Appearance", "Facing", "Integer", 1, {"=#497", "=#498"}},
      {"Behavior", "AcceptFocus", "Boolean", 0, {}}},
     {},
     {"Action", "GotFocus", "LostFocus"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 17, 19, 20, 21, 25}},
    {"ImageWell", 32, 0x1D8, 182, 183, 32, 32,
     {{"Appearance", "Image", "Picture", 1, {}}},
     {},
     kMouseEvents,
     {0, 1, 2, 3, 4, 5, 9, 10, 12, 19, 21}},
};

// A null labels pointer gives an empty list whatever labelCount says, so a property without labels
// matches {}.
std::vector<std::string> Labels(const TAVIproperty& p) {
    std::vector<std::string> labels;
    for (uint32_t i = 0; p.inspection.labels && i < p.inspection.labelCount; ++i) labels.push_back(p.inspection.labels[i]);
    return labels;
}

// The behaviour record is read as 32 consecutive function pointers, and the indices of the
// non-null ones are collected. A null behaviour gives an empty list. For example, ProgressWheel
// must fill exactly 0, 1, 2, 9, 10, 11, 12, 19 and 21.
std::vector<int> FilledSlots(const TAVIcontrolBehaviour* behaviour) {
    std::vector<int> filled;
    const auto* slots = reinterpret_cast<const TAVIfunction*>(behaviour);
    for (int i = 0; behaviour && i < 32; ++i)
        if (slots[i]) filled.push_back(i);
    return filled;
}

class FacetKitRegistration : public tavtest::HostTest {};

// The library is loaded through its real entry point. The ASSERT on kind stops the test at the
// first record that is not a control, before it is cast to TAVIcontrol.
TEST_F(FacetKitRegistration, EightControlsInOrderAsTheInspectorAndProgramsSeeThem) {
    Load("libTWFacetKit");
    EXPECT_EQ(host().announcedVersion(), kTAVIRecordVersionCurrent);
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), IsEmpty());
    std::vector<const TAVIcontrol*> records;
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        ASSERT_EQ(r.kind, tavhost::RecordKind::Control);
        EXPECT_TRUE(r.accepted);
        records.push_back(static_cast<const TAVIcontrol*>(r.record));
    }
    // The count is checked before the loop below, which indexes kControls by the record's
    // position.
    ASSERT_EQ(records.size(), std::size(kControls));
    for (size_t i = 0; i < records.size(); ++i) {
        const TAVIcontrol& c = *records[i];
        const ControlCase& expected = kControls[i];
        // Every failure in this iteration is tagged with the control's name, because the messages
        // below name only the property or method.
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(c.name, expected.name);
        EXPECT_EQ(c.version, kTAVIRecordVersionCurrent);
        EXPECT_EQ(c.dataSize, expected.dataSize);
        EXPECT_EQ(c.flags, expected.flags);
        EXPECT_EQ(c.toolbarPicture, expected.toolbarPicture);
        EXPECT_EQ(c.toolbarDownPicture, expected.toolbarDownPicture);
        EXPECT_EQ(c.defaultWidth, expected.width);
        EXPECT_EQ(c.defaultHeight, expected.height);

        // This is fatal so that the loop can index expected.properties without running past its
        // end.
        ASSERT_EQ(c.propertyCount, expected.properties.size());
        for (uint32_t p = 0; p < c.propertyCount; ++p) {
            const TAVIproperty& property = c.properties[p];
            const PropertyCase& want = expected.properties[p];
            EXPECT_EQ(property.group, want.group);
            EXPECT_EQ(property.name, want.name);
            EXPECT_EQ(property.type, want.type) << want.name;
            EXPECT_EQ(property.flags, want.flags) << want.name;
            EXPECT_NE(property.getter, nullptr) << want.name;
            EXPECT_NE(property.setter, nullptr) << want.name;
            // Every property of every control registers editor 0.
            EXPECT_EQ(property.inspection.editor, 0u) << want.name;
            EXPECT_THAT(Labels(property), ElementsAreArray(want.labels)) << want.name;
        }
        std::vector<std::string> methods, events;
        for (uint32_t m = 0; m < c.methodCount; ++m) {
            EXPECT_NE(c.methods[m].function, nullptr);
            EXPECT_EQ(c.methods[m].flags, 0u) << c.methods[m].declaration;
            EXPECT_EQ(c.methods[m].attributeCount, 0u) << c.methods[m].declaration;
            // A "+" is appended when the method has a setter, matching the marker used in
            // ControlCase::methods. For example, List becomes "List(row As Integer) As String+".
            methods.push_back(std::string(c.methods[m].declaration) + (c.methods[m].setter ? "+" : ""));
        }
        for (uint32_t e = 0; e < c.eventCount; ++e) {
            events.push_back(c.events[e].declaration);
            // The plug-in leaves hostIdentifier for the host to fill in, so a zero here means the
            // host skipped naming the event.
            EXPECT_NE(c.events[e].hostIdentifier, 0u) << "the host names each event at registration";
        }
        EXPECT_THAT(methods, ElementsAreArray(expected.methods));
        EXPECT_THAT(events, ElementsAreArray(expected.events));
        EXPECT_THAT(FilledSlots(c.behaviour), ElementsAreArray(expected.filledSlots));
        // The offset is filled in by the host, not the plug-in, so this checks what the host did
        // with the record.
        EXPECT_NE(c.instanceDataOffset, 0u) << "the host says where each instance's data lies";
    }
}

}  // namespace
