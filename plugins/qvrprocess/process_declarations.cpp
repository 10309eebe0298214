// The declarations qvrprocess registers, in the order the host lists them:
// the classes "EnvironmentQVR" and "ProcessQVR", the extension of
// "Application" and two global methods. Every method and class is marked
// for console programs (flags 4), every property with flags 6. Members that
// have no meaning on this system answer the fixed values of fixed_answers.h.
#include "fixed_answers.h"
#include "process_methods.h"
#include "registration.h"

namespace {


constexpr uint32_t kMethodFlags = kTAVIFlagConsoleSafe;
constexpr uint32_t kClassFlags = kTAVIFlagConsoleSafe;
constexpr uint32_t kPropertyFlags = 6;

using Self = TAVIobjectStruct*;     // the instance, or the application object
using Word = intptr_t;              // a property accessor's parameter word
using String = TAVIstringStruct*;
using Object = TAVIobjectStruct;
using Block = TAVImemoryBlockStruct*;

TAVImethodDefinition Method(TAVIfunction function, const char* declaration, TAVIfunction setter = nullptr) {
    return {function, setter, declaration, kMethodFlags, 0, nullptr};
}

TAVIproperty Property(const char* name, const char* type, TAVIfunction getter, TAVIfunction setter = nullptr,
                      intptr_t parameter = 0) {
    return {nullptr, name, type, kPropertyFlags, getter, setter, parameter, {}, 0, nullptr};
}

// ---- "EnvironmentQVR".

TAVIproperty gEnvironmentProperties[] = {
    Property("Count", "Integer", TAVI_DIRECT_ACCESS, nullptr, offsetof(EnvironmentData, count)),
};

TAVImethodDefinition gEnvironmentMethods[] = {
    Method(Fn<EnvironmentLines>(), "Lines as string()"),
    Method(Fn<EnvironmentNames>(), "Names as string()"),
    Method(Fn<EnvironmentUpdate>(), "Update"),
    Method(Fn<Nil<TAVIstringStruct, Self, int32_t>>(), "Name(Index as integer) as string"),
    Method(Fn<Nil<TAVIstringStruct, Self, int32_t>>(), "Value(Index as integer) as string",
           Fn<NoEffect<Self, int32_t, String>>()),
    Method(Fn<Nil<TAVIstringStruct, Self, String>>(), "Get(name as string) as string"),
    Method(Fn<False<Self, String, String>>(), "Add(name as string,value as string) as boolean"),
};

TAVIclassDefinition gEnvironmentClass = {
    kTAVIRecordVersionCurrent, "EnvironmentQVR", nullptr, sizeof(EnvironmentData), 0, Guard<EnvironmentConstructor>,
    &NoEffect<Self>,
    gEnvironmentProperties, sizeof gEnvironmentProperties / sizeof gEnvironmentProperties[0],
    gEnvironmentMethods, sizeof gEnvironmentMethods / sizeof gEnvironmentMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, kClassFlags, nullptr, 0, nullptr, 0, {},
};

// ---- "ProcessQVR".

TAVIproperty gProcessProperties[] = {
    Property("Name", "String", Fn<Nil<TAVIstringStruct, Self, Word>>()),
    Property("Visible", "Boolean", Fn<False<Self, Word>>(), Fn<ProcessRefuseAssignment>()),
    Property("FrontProcess", "Boolean", Fn<False<Self, Word>>(), Fn<ProcessRefuseAssignment>()),
    Property("CurrentProcess", "Boolean", Fn<False<Self, Word>>()),
    Property("MacType", "String", Fn<Nil<TAVIstringStruct, Self, Word>>()),
    Property("MacCreator", "String", Fn<Nil<TAVIstringStruct, Self, Word>>()),
    Property("MemorySize", "Integer", Fn<Zero<Self, Word>>()),
    Property("MemoryFree", "Integer", Fn<Zero<Self, Word>>()),
    Property("LaunchProcess", "ProcessQVR", Fn<Nil<Object, Self, Word>>()),
    Property("CPUTime", "Integer", Fn<Zero<Self, Word>>()),
    Property("Path", "Folderitem", Fn<Nil<TAVIfolderItemStruct, Self, Word>>()),
    Property("ProcessID", "integer", Fn<Zero<Self, Word>>()),
    Property("Flags", "integer", Fn<Zero<Self, Word>>()),
    Property("Lasterror", "integer", TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(ProcessData, lasterror)),
};

TAVImethodDefinition gProcessMethods[] = {
    Method(Fn<MinusOne<Self, int32_t>>(), "TransformProcessType(mode as Integer) as integer"),
    Method(Fn<MinusOne<Self>>(), "TransformToForegroundApplication as integer"),
    Method(Fn<Nil<TAVImemoryBlockStruct, Self>>(), "MacProcessSerial as Memoryblock"),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), "WinProcessImagePath as string"),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), "WinFullProcessImagePath as string"),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), "WinModulePath as string"),
    Method(Fn<NoEffect<Self>>(), "GetCurrentProcess"),
    Method(Fn<NoEffect<Self>>(), "GetFrontProcess"),
    Method(Fn<False<Self, Self>>(), "SameAs(other as ProcessQVR) as boolean"),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), "Bundle as folderitem"),
    Method(Fn<NoEffect<Self>>(), "Update"),
    Method(Fn<False<Self>>(), "GetNextProcess as boolean"),
    Method(Fn<MinusOne<Self>>(), "KillProcess as integer"),
    Method(Fn<MinusOne<Self, int32_t>>(), "KillProcess(timeoutms as integer) as integer"),
    Method(Fn<MinusOne<Self>>(), "QuitProcess as integer"),
    Method(Fn<NoEffect<Self>>(), "GetFirstProcess"),
    Method(Fn<False<Self, bool>>(), "SetServiceMode(ismode as boolean) as boolean"),
    Method(Fn<NoEffect<Self, Block>>(), "GetProcess(serial as memoryblock)"),
    Method(Fn<Nil<Object, Self>>(), "ProcessInformationCFDictionary as object"),
    Method(Fn<NoEffect<Self, int32_t>>(), "SetFrontProcessWithOptions(options as integer)"),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), "BundleID as string"),
    Method(Fn<Zero<Self>>(), "Priority as integer", Fn<NoEffect<Self, int32_t>>()),
};

TAVIconstant gProcessConstants[] = {
    {"kProcessTransformToForegroundApplication = 1", {}, 0, nullptr},
    {"kProcessTransformToBackgroundApplication = 2", {}, 0, nullptr},
    {"kProcessTransformToUIElementApplication = 4", {}, 0, nullptr},
};

TAVImethodDefinition gProcessSharedMethods[] = {
    Method(Fn<MinusOne<int32_t, int32_t>>(), "KillProcess(ProcessID as integer, timeout as integer) as integer"),
    Method(Fn<ProcessCurrentProcessID>(), "CurrentProcessID as integer"),
    Method(Fn<ProcessPriority>(), "Priority(ProcessID as integer) as integer", Fn<ProcessSetPriority>()),
    Method(Fn<Zero<int32_t, int32_t>>(), "WinSetPriorityClass(ProcessID as integer, PriorityClass as integer) as integer"),
    Method(Fn<Zero<int32_t>>(), "WinGetPriorityClass(ProcessID as integer) as integer"),
};

TAVIclassDefinition gProcessClass = {
    kTAVIRecordVersionCurrent, "ProcessQVR", nullptr, sizeof(ProcessData), 0, &NoEffect<Self>, &NoEffect<Self>,
    gProcessProperties, sizeof gProcessProperties / sizeof gProcessProperties[0],
    gProcessMethods, sizeof gProcessMethods / sizeof gProcessMethods[0],
    nullptr, 0, {}, nullptr, 0,
    gProcessConstants, sizeof gProcessConstants / sizeof gProcessConstants[0], kClassFlags,
    nullptr, 0, gProcessSharedMethods, sizeof gProcessSharedMethods / sizeof gProcessSharedMethods[0], {},
};

// ---- The extension of "Application".

TAVImethodDefinition gApplicationMethods[] = {
    Method(Fn<ArgumentsQVR>(), "ArgumentsQVR as String()"),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), "ApplicationFileQVR as folderitem"),
    Method(Fn<False<Self>>(), "FrontmostQVR as Boolean", Fn<NoEffect<Self, bool>>()),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), "ApplicationCreatorCodeQVR as string"),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), "ApplicationNameQVR as string"),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), "BundleFolderQVR as folderitem"),
    Method(Fn<Nil<TAVIstringStruct, Self, String>>(), "BundleLocalizedStringQVR(key as string) as string"),
    Method(Fn<Nil<TAVIstringStruct, Self, String, String>>(),
           "BundleLocalizedStringQVR(key as string,fromtable as string) as string"),
    Method(Fn<Nil<TAVIfolderItemStruct, Self, String, String, String>>(),
           "BundleResourceFolderItemLocalizedQVR(ResourceName as string, ResourceType as string, SubDirectory as "
           "string) as folderitem"),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), "BundleResourceFolderQVR as folderitem"),
    Method(Fn<MinusOne<Self>>(), "RegisterHelpBookQVR as integer"),
    Method(Fn<MinusOne<Self, String, String>>(),
           "LookupHelpBookAnchorQVR(bookname as string, anchor as string) as integer"),
    Method(Fn<MinusOne<Self, String, String, String>>(),
           "GotoHelpBookPageQVR(bookname as string, path as string, anchor as string) as integer"),
    Method(Fn<MinusOne<Self, bool>>(), "GotoMainHelpBookTOCQVR(developer as boolean) as integer"),
    Method(Fn<MinusOne<Self, String, String>>(), "SearchHelpBookQVR(bookname as string, query as string) as integer"),
    Method(Fn<False<Self>>(), "IsBundleQVR as boolean"),
    Method(Fn<NoTime<Self>>(), "LaunchTimeQVR as double"),
    Method(Fn<NoTime<Self>>(), "ProcessTimeQVR as double"),
    Method(Fn<False<Self>>(), "HideMeQVR as boolean"),
    Method(Fn<False<Self>>(), "HideOthersQVR as boolean"),
};

TAVIclassDefinition gApplicationExtension = {
    kTAVIRecordVersionCurrent, "Application", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gApplicationMethods, sizeof gApplicationMethods / sizeof gApplicationMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, kClassFlags, nullptr, 0, nullptr, 0, {},
};

// ---- Global methods.

TAVImethodDefinition gGlobalMethods[] = {
    Method(Fn<CountProcessesQVR>(), "CountProcessesQVR as integer"),
    Method(Fn<SetThreadNameQVR>(), "SetThreadNameQVR(name as string)"),
};

}  // namespace

// Registers everything, answering the last host answer.
int32_t RegisterProcessDeclarations() {
    MyTAVIRegisterClass(&gEnvironmentClass);
    MyTAVIRegisterClass(&gProcessClass);
    MyTAVIRegisterClassExtension(&gApplicationExtension);
    return MyTAVIRegisterMethodArray(gGlobalMethods, sizeof gGlobalMethods / sizeof gGlobalMethods[0]);
}
