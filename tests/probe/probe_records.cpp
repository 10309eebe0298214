// The test plug-in: its declaration tables, in the order PluginEntry registers
// them, and functions that drive the registration operations directly.
//
// The tables are exported so that tests can hold what the host received
// against what the plug-in declared. Words that plug-ins of this system leave
// 0 (class words 13 to 17 and 25 to 28, control words 16 to 20) carry marker
// values here, so the tests can see which of them reach the host.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "probe_records.h"
#include "registration.h"

namespace {

// Records made at run time belong to the host once registered and live as
// long as the library; kept here, they stay reachable for the leak checker.
template <class T>
T* ForLife(T* block) {
    static auto* kept = new std::vector<const void*>();
    kept->push_back(block);
    return block;
}

// The functions behind the declarations. The tests call the global methods
// and the badge count of the application extension; the others are told
// apart by their addresses.
void Construct(TAVIobjectStruct*) {}
void Destruct(TAVIobjectStruct*) {}
void Nothing(TAVIobjectStruct*) {}
int32_t GetInteger(TAVIobjectStruct*, intptr_t) { return 0; }
void SetInteger(TAVIobjectStruct*, intptr_t, int32_t) {}
bool GetBoolean(TAVIobjectStruct*, intptr_t) { return false; }
void SetBoolean(TAVIobjectStruct*, intptr_t, bool) {}
TAVIstringStruct* GetString(TAVIobjectStruct*, intptr_t) { return nullptr; }
void SetString(TAVIobjectStruct*, intptr_t, TAVIstringStruct*) {}
double GetDouble(TAVIobjectStruct*, intptr_t) { return 0.0; }
void SetDouble(TAVIobjectStruct*, intptr_t, double) {}
int32_t SharedInteger() { return 0; }

int32_t Add(TAVIobjectStruct*, int32_t amount) { return amount; }
TAVIstringStruct* NameGet(TAVIobjectStruct*, int32_t) { return nullptr; }
void NameSet(TAVIobjectStruct*, int32_t, TAVIstringStruct*) {}
TAVIobjectStruct* Make() { return nullptr; }

bool FrontmostGet(TAVIobjectStruct*) { return true; }
void FrontmostSet(TAVIobjectStruct*, bool) {}
TAVIstringStruct* TitleGet(TAVIobjectStruct*, int32_t) { return nullptr; }
void TitleSet(TAVIobjectStruct*, int32_t, TAVIstringStruct*) {}
int32_t gBadgeCount = 0;
int32_t BadgeGet(TAVIobjectStruct*) { return gBadgeCount; }
void BadgeSet(TAVIobjectStruct*, int32_t count) { gBadgeCount = count; }
// Answers its parameter word, so a test sees that it arrived.
int32_t DockSizeGet(TAVIobjectStruct*, intptr_t parameter) { return static_cast<int32_t>(parameter); }

int32_t Checksum(TAVIobjectStruct*) { return 0; }
void Fill(TAVIobjectStruct*, int32_t) {}
void OwnerSet(TAVIobjectStruct*, TAVIstringStruct*) {}
int32_t ByteAtGet(TAVIobjectStruct*, int32_t) { return 0; }
void ByteAtSet(TAVIobjectStruct*, int32_t, int32_t) {}

int32_t ProbeAnswer() { return 42; }
int32_t ProbeTwice(int32_t value) { return 2 * value; }
bool ProbeDesktop() { return true; }

int32_t Mix(int32_t a, int32_t b) { return a * 10 + b; }
TAVIstringStruct* Version() { return nullptr; }
void Spin(int32_t) {}
void SpinControl(TAVIobjectStruct*, int32_t) {}

const uintptr_t kUnusedArray[1] = {0x16};

// The host's four words of an interface member; the declaration sits where a
// method record keeps it.
struct InterfaceMember {
    const void* first;
    const void* second;
    const char* declaration;
    uint32_t flags;
};

}  // namespace

extern "C" {

// --- The class: fourteen properties, two of them instance data read by the host.
TAVIproperty probe_ThingProperties[] = {
    {nullptr, "Count", "Integer", 0, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, 4, {}, 0, nullptr},
    {nullptr, "Total", "Integer", 0, TAVI_DIRECT_ACCESS, nullptr, 0, {}, 0, nullptr},
    {nullptr, "Visible", "Boolean", kConsoleBitSafe, Fn(GetBoolean), Fn(SetBoolean), 2, {}, 0, nullptr},
    {nullptr, "Caption", "String", 0, Fn(GetString), Fn(SetString), 3, {}, 0, nullptr},
    {nullptr, "Scale", "Double", 0, Fn(GetDouble), Fn(SetDouble), 4, {}, 0, nullptr},
    {nullptr, "Tint", "Color", 0, Fn(GetInteger), Fn(SetInteger), 5, {}, 0, nullptr},
    {nullptr, "Left", "Integer", 0, Fn(GetInteger), Fn(SetInteger), 6, {}, 0, nullptr},
    {nullptr, "Top", "Integer", 0, Fn(GetInteger), Fn(SetInteger), 7, {}, 0, nullptr},
    {nullptr, "Width", "Integer", 0, Fn(GetInteger), Fn(SetInteger), 8, {}, 0, nullptr},
    {nullptr, "Height", "Integer", 0, Fn(GetInteger), Fn(SetInteger), 9, {}, 0, nullptr},
    {nullptr, "Enabled", "Boolean", kConsoleBitOnly, Fn(GetBoolean), Fn(SetBoolean), 10, {}, 0, nullptr},
    {nullptr, "Tag", "Variant", 0, Fn(GetInteger), Fn(SetInteger), 11, {}, 0, nullptr},
    {nullptr, "Index", "Integer", 0, Fn(GetInteger), nullptr, 12, {}, 0, nullptr},
    {nullptr, "Weight", "Single", 0, Fn(GetDouble), Fn(SetDouble), 13, {}, 0, nullptr},
};

TAVImethodDefinition probe_ThingMethods[] = {
    {Fn(Nothing), nullptr, "Reset()", 0, 0, nullptr},
    {Fn(Add), nullptr, "Add(amount as Integer) as Integer", 4, 0, nullptr},
    {Fn(Nothing), nullptr, "Detach", kConsoleBitOnly, 0, nullptr},
    {Fn(NameGet), Fn(NameSet), "Name(index as Integer) as String", kConsoleBitSafe, 0, nullptr},
};

TAVIevent probe_ThingEvents[] = {
    {"Changed(newValue as Integer)", 0, 0, nullptr},
    {"Closing() as Boolean", 0, 0, nullptr},
};

TAVIconstant probe_ThingConstants[] = {
    {"kProbeLimit = 16", {}, 0, nullptr},
    {"kProbeGreeting = \"hello\"", {}, 0, nullptr},
};

TAVIproperty probe_ThingSharedProperties[] = {
    {nullptr, "Instances", "Integer", 0, Fn(SharedInteger), nullptr, 0, {}, 0, nullptr},
};

TAVImethodDefinition probe_ThingSharedMethods[] = {
    {Fn(Make), nullptr, "Make() as ProbeThingQVR", kConsoleBitOnly, 0, nullptr},
};

TAVIclassDefinition probe_Thing = {
    kTAVIRecordVersionCurrent, "ProbeThingQVR", nullptr, 40, 0, Construct, Destruct,
    probe_ThingProperties, CountOf(probe_ThingProperties),
    probe_ThingMethods, CountOf(probe_ThingMethods),
    probe_ThingEvents, CountOf(probe_ThingEvents),
    {0x13, 0x14, 0x15}, kUnusedArray, CountOf(kUnusedArray),
    probe_ThingConstants, CountOf(probe_ThingConstants),
    kConsoleBitSafe,
    probe_ThingSharedProperties, CountOf(probe_ThingSharedProperties),
    probe_ThingSharedMethods, CountOf(probe_ThingSharedMethods),
    {0x25, 0x26, 0x27, 0x28},
};

// --- A class extension whose methods all have a getter and a setter, and a
// property, which only the direct form carries.
TAVImethodDefinition probe_ApplicationMethods[] = {
    {Fn(FrontmostGet), Fn(FrontmostSet), "FrontmostQVR as Boolean", 4, 0, nullptr},
    {Fn(TitleGet), Fn(TitleSet), "TitleQVR(Index as integer) as string", 4, 0, nullptr},
    {Fn(BadgeGet), Fn(BadgeSet), "BadgeCountQVR as Integer", kConsoleBitSafe, 0, nullptr},
};

TAVIproperty probe_ApplicationProperties[] = {
    {nullptr, "DockSizeQVR", "Integer", 0, Fn(DockSizeGet), nullptr, 64, {}, 0, nullptr},
};

TAVIclassDefinition probe_ApplicationExtension = {
    kTAVIRecordVersionCurrent, "Application", nullptr, 0, 0, nullptr, nullptr,
    probe_ApplicationProperties, CountOf(probe_ApplicationProperties),
    probe_ApplicationMethods, CountOf(probe_ApplicationMethods),
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// --- A class extension of properties only.
TAVIproperty probe_GraphicsProperties[] = {
    {nullptr, "PenTintQVR", "Color", 0, Fn(GetInteger), Fn(SetInteger), 0, {}, 0, nullptr},
    {nullptr, "HairlineQVR", "Boolean", 0, Fn(GetBoolean), nullptr, 0, {}, 0, nullptr},
};

TAVIclassDefinition probe_GraphicsExtension = {
    kTAVIRecordVersionCurrent, "Graphics", nullptr, 0, 0, nullptr, nullptr,
    probe_GraphicsProperties, CountOf(probe_GraphicsProperties),
    nullptr, 0, nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// --- A class extension mixing plain methods, a setter alone and a getter with setter.
TAVImethodDefinition probe_MemoryBlockMethods[] = {
    {Fn(Checksum), nullptr, "ChecksumQVR as Integer", 4, 0, nullptr},
    {Fn(Fill), nullptr, "FillQVR(value as Integer)", 4, 0, nullptr},
    {nullptr, Fn(OwnerSet), "OwnerQVR as String", 4, 0, nullptr},
    {Fn(ByteAtGet), Fn(ByteAtSet), "ByteAtQVR(offset as Integer) as Integer", 4, 0, nullptr},
    {Fn(Nothing), nullptr, "ReverseQVR()", 4, 0, nullptr},
};

TAVIclassDefinition probe_MemoryBlockExtension = {
    kTAVIRecordVersionCurrent, "MemoryBlock", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0,
    probe_MemoryBlockMethods, CountOf(probe_MemoryBlockMethods),
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

// --- Global methods.
TAVImethodDefinition probe_Globals[] = {
    {Fn(ProbeAnswer), nullptr, "ProbeAnswerQVR() as Integer", 4, 0, nullptr},
    {Fn(ProbeTwice), nullptr, "ProbeTwiceQVR(value as Integer) as Integer", kConsoleBitSafe, 0, nullptr},
    {Fn(ProbeDesktop), nullptr, "ProbeDesktopQVR as Boolean", kConsoleBitOnly, 0, nullptr},
};
extern const uint32_t probe_GlobalCount = CountOf(probe_Globals);

// --- A module with every kind of member.
TAVImethodDefinition probe_ToolsMethods[] = {
    {Fn(Mix), nullptr, "Mix(a as Integer, b as Integer) as Integer", kConsoleBitSafe, 0, nullptr},
    {Fn(Version), nullptr, "Version as String", 0, 0, nullptr},
};

TAVIconstant probe_ToolsConstants[] = {
    {"kToolsLevel = 3", {}, 0, nullptr},
};

TAVIproperty probe_ToolsProperties[] = {
    {nullptr, "Ready", "Boolean", kConsoleBitOnly, Fn(GetBoolean), nullptr, 0, {}, 0, nullptr},
};

TAVImethodDefinition probe_ToolsForms[] = {
    {Fn(Spin), nullptr, "Spin(times as Integer)", 0, 0, nullptr},
    {Fn(Spin), nullptr, "SpinBack(times as Integer)", 0, 0, nullptr},
};

uintptr_t probe_ToolsFurther[2][7] = {
    {0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77},
    {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87},
};

TAVImoduleDefinition probe_Tools = {
    kTAVIRecordVersionCurrent, "ProbeToolsQVR",
    probe_ToolsMethods, CountOf(probe_ToolsMethods),
    probe_ToolsConstants, CountOf(probe_ToolsConstants),
    probe_ToolsProperties, CountOf(probe_ToolsProperties),
    probe_ToolsForms, CountOf(probe_ToolsForms),
    probe_ToolsFurther, 2,
};

// --- A control; the host draws nothing of it, so it has no behaviour table.
TAVIproperty probe_DialProperties[] = {
    {nullptr, "Value", "Integer", 0, TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, 0, {}, 0, nullptr},
    {nullptr, "Caption", "String", kConsoleBitSafe, Fn(GetString), Fn(SetString), 0, {}, 0, nullptr},
};

TAVImethodDefinition probe_DialMethods[] = {
    {Fn(SpinControl), nullptr, "Spin(steps as Integer)", 0, 0, nullptr},
};

TAVIevent probe_DialEvents[] = {
    {"ValueChanged()", 0, 0, nullptr},
    {"Clicked(x as Integer, y as Integer) as Boolean", 0, 0, nullptr},
};

uintptr_t probe_DialFurther[2][5] = {
    {0x51, 0x52, 0x53, 0x54, 0x55},
    {0x61, 0x62, 0x63, 0x64, 0x65},
};

TAVIproperty probe_DialSharedProperties[] = {
    {nullptr, "DialCount", "Integer", kConsoleBitOnly, Fn(SharedInteger), nullptr, 0, {}, 0, nullptr},
};

TAVImethodDefinition probe_DialSharedMethods[] = {
    {Fn(Nothing), nullptr, "ResetAll()", kConsoleBitSafe, 0, nullptr},
};

TAVIcontrol probe_Dial = {
    kTAVIRecordVersionCurrent, "ProbeDialQVR", 20, 0x2, 128, 129, 64, 32,
    probe_DialProperties, CountOf(probe_DialProperties),
    probe_DialMethods, CountOf(probe_DialMethods),
    probe_DialEvents, CountOf(probe_DialEvents),
    nullptr, 0, {0x16, 0x17}, {0x18, 0x19, 0x20},
    probe_DialFurther, 2,
    probe_DialSharedProperties, CountOf(probe_DialSharedProperties),
    probe_DialSharedMethods, CountOf(probe_DialSharedMethods),
    {},
};

// --- An interface.
InterfaceMember probe_ShapeMembers[] = {
    {nullptr, nullptr, "Area() as Double", 0},
    {nullptr, nullptr, "Outline() as String", 0},
};

TAVIinterfaceDefinition probe_Shape = {
    kTAVIRecordVersionCurrent, "ProbeShapeQVR", probe_ShapeMembers, CountOf(probe_ShapeMembers),
};

// --- The operations, driven by the tests.

char* probe_AddClassParameter(const char* declaration, const char* className) {
    return AddClassParameter(declaration, className);
}

char* probe_AddClassParameterAssign(const char* declaration, const char* className) {
    return AddClassParameterAssign(declaration, className);
}

void probe_Free(void* memory) { std::free(memory); }

// The program's handler of the Dial's event `index`, found as a control of a
// branded plug-in finds it: through its own event record.
TAVIfunction probe_EventHandler(TAVIcontrolInstance* control, int32_t index) {
    return TAVIGetEventInstance(control, &probe_DialEvents[index]);
}

// A record of the given kind ("class", "module", "control", "methods") whose
// every flags word holds `flags`, fixed or stripped of its console flags.
// Writes its flags words to `words` and answers how many there are:
//   class:   class, method, shared method, property, shared property
//   module:  method, property
//   control: the control's own word 3, method, shared method, property, shared property
//   methods: first record, second record
int probe_ConsoleFlags(const char* kind, int remove, uint32_t flags, uint32_t* words) {
    TAVImethodDefinition methods[2] = {{Fn(Nothing), nullptr, "A", flags, 0, nullptr},
                                       {Fn(Nothing), nullptr, "B", flags, 0, nullptr}};
    TAVIproperty properties[2] = {{nullptr, "P", "Integer", flags, Fn(GetInteger), nullptr, 0, {}, 0, nullptr},
                                  {nullptr, "Q", "Integer", flags, Fn(GetInteger), nullptr, 0, {}, 0, nullptr}};
    // Classes and controls carry the same members under the same names.
    auto withSharedMembers = [&](auto record) {
        record.flags = flags;
        record.methods = &methods[0];
        record.methodCount = 1;
        record.sharedMethods = &methods[1];
        record.sharedMethodCount = 1;
        record.properties = &properties[0];
        record.propertyCount = 1;
        record.sharedProperties = &properties[1];
        record.sharedPropertyCount = 1;
        remove ? RemoveConsoleFlags(&record) : FixConsoleFlags(&record);
        const uint32_t result[] = {record.flags, methods[0].flags, methods[1].flags, properties[0].flags,
                                   properties[1].flags};
        std::memcpy(words, result, sizeof result);
        return 5;
    };
    if (!std::strcmp(kind, "class")) return withSharedMembers(TAVIclassDefinition{});
    if (!std::strcmp(kind, "module")) {
        TAVImoduleDefinition m{};
        m.methods = &methods[0];
        m.methodCount = 1;
        m.properties = &properties[0];
        m.propertyCount = 1;
        remove ? RemoveConsoleFlags(&m) : FixConsoleFlags(&m);
        words[0] = methods[0].flags;
        words[1] = properties[0].flags;
        return 2;
    }
    if (!std::strcmp(kind, "control")) return withSharedMembers(TAVIcontrol{});
    remove ? RemoveConsoleFlags(methods, 2) : FixConsoleFlags(methods, 2);
    words[0] = methods[0].flags;
    words[1] = methods[1].flags;
    return 2;
}

uint32_t probe_AlignedDataSize(uint32_t size) { return AlignedDataSize(size); }

// Records made here stay allocated for the life of the library, as the host
// keeps pointing into them.
int32_t probe_RegisterClassOfSize(uint32_t size) {
    auto* c = ForLife(new TAVIclassDefinition{});
    c->version = kTAVIRecordVersionCurrent;
    c->name = "ProbeSizedQVR";
    c->dataSize = size;
    return MyTAVIRegisterClass(c);
}

int32_t probe_RegisterControlOfSize(uint32_t size) {
    auto* c = ForLife(new TAVIcontrol{});
    c->version = kTAVIRecordVersionCurrent;
    c->name = "ProbeSizedControlQVR";
    c->dataSize = size;
    return MyTAVIRegisterControl(c);
}

// An extension of `className` with one method, which has a function, a
// setter or both.
int32_t probe_RegisterExtension(const char* className, const char* declaration, int hasFunction, int hasSetter) {
    auto* method = ForLife(new TAVImethodDefinition{hasFunction ? Fn(Nothing) : nullptr,
                                                    hasSetter ? Fn(SetInteger) : nullptr,
                                                    ForLife(strdup(declaration)), 4, 0, nullptr});
    auto* extension = ForLife(new TAVIclassDefinition{});
    extension->version = kTAVIRecordVersionCurrent;
    extension->name = ForLife(strdup(className));
    extension->methods = method;
    extension->methodCount = 1;
    return MyTAVIRegisterClassExtension(extension);
}

int32_t probe_RegisterDBEngine(void* record) { return MyTAVIRegisterDBEngine(record); }
int32_t probe_RegisterDBCursor(void* record) { return MyTAVIRegisterDBCursor(record); }

// The first `count` global methods under another part name. A count beyond
// the table is only for hosts that take module forms, where it cannot be
// allocated and nothing is read.
int32_t probe_RegisterGlobals(const char* partName, uint32_t count) {
    const char* own = gpartname;
    MyPluginStart(partName);
    int32_t result = MyTAVIRegisterMethodArray(probe_Globals, count);
    MyPluginStart(own);
    return result;
}

}  // extern "C"
