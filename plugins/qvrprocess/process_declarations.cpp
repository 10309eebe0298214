// The declarations qvrprocess registers, in the order the host lists them:
// the classes "EnvironmentQVR" and "ProcessQVR", the extension of
// "Application" and two global methods. Every method and class is marked
// for console programs (flags 4), every property with flags 6. Members that
// have no meaning on this system answer the fixed values of fixed_answers.h.
#include "described.h"
#include "fixed_answers.h"
#include "process_methods.h"
#include "registration.h"

namespace {

// This description has an empty name and comes before any class; each later TAV_DESCRIBING names
// the class or extension whose declarations follow it, and the one before the global methods has
// an empty name again.
TAV_DESCRIBING("", "Process and application information; on Linux most members answer fixed values, and the environment class holds no variables.")

constexpr uint32_t kMethodFlags = kTAVIFlagConsoleSafe;
// Classes take the same value as methods, so every class and method record below shares one flag
// value; kPropertyFlags is kept apart from it.
constexpr uint32_t kClassFlags = kTAVIFlagConsoleSafe;
// The property flags are a plain number rather than a named constant. Property() gives it to every
// entry it builds, and no property here passes flags of its own.
constexpr uint32_t kPropertyFlags = 6;

using Self = TAVIobjectStruct*;     // the instance, or the application object
using Word = intptr_t;              // a property accessor's parameter word
using String = TAVIstringStruct*;
using Object = TAVIobjectStruct;
using Block = TAVImemoryBlockStruct*;

// Fills a method record in field order: the function, an optional setter, the declaration text,
// kMethodFlags, then a zero and a null. A setter is given only where the declaration can also be
// assigned, here Value, Priority, the shared Priority(ProcessID) and FrontmostQVR. Every instance,
// shared and global method goes through here, so all of them carry the same flags.
TAVImethodDefinition Method(TAVIfunction function, const char* declaration, TAVIfunction setter = nullptr) {
    return {function, setter, declaration, kMethodFlags, 0, nullptr};
}

// The two properties read straight from instance data (Count and Lasterror) pass
// TAVI_DIRECT_ACCESS as the accessor and put the field's offset in `parameter`,
// offsetof(EnvironmentData, count) or offsetof(ProcessData, lasterror). Every other property
// leaves the parameter 0 and reads through a getter instantiated with Self and Word. A property
// with no setter leaves the setter null.
TAVIproperty Property(const char* name, const char* type, TAVIfunction getter, TAVIfunction setter = nullptr,
                      intptr_t parameter = 0) {
    // The record begins with a null and ends with an empty aggregate, a zero and a null. Only the
    // name, type, flags, accessors and parameter change from property to property.
    return {nullptr, name, type, kPropertyFlags, getter, setter, parameter, {}, 0, nullptr};
}

// ---- "EnvironmentQVR".

TAV_DESCRIBING("EnvironmentQVR", "An environment-variable list that on Linux holds none: its members answer empty values.")

TAVIproperty gEnvironmentProperties[] = {
    Property(TAV_DESCRIBED("Count",
        "The number of environment variables the object holds, which on Linux is always 0.",
        ""), "Integer", TAVI_DIRECT_ACCESS, nullptr, offsetof(EnvironmentData, count)),
};

// Each fixed answer is instantiated with the declaration's own parameter types, the instance
// first. For example, Name(Index as integer) as string becomes Nil<TAVIstringStruct, Self,
// int32_t>. Lines and Names answer a new empty string array from TAVICreateArrayString(-1); Name,
// Value and Get answer null. Value is the only entry here with a setter, NoEffect over Self, the
// index and the assigned String, so assigning it is accepted and changes nothing.
TAVImethodDefinition gEnvironmentMethods[] = {
    Method(Fn<EnvironmentLines>(), TAV_DESCRIBED("Lines as string()",
        "A new, empty array of NAME=VALUE lines, as this object reads no environment on Linux.",
        "")),
    Method(Fn<EnvironmentNames>(), TAV_DESCRIBED("Names as string()",
        "A new, empty array of variable names.",
        "")),
    Method(Fn<EnvironmentUpdate>(), TAV_DESCRIBED("Update",
        "Would read the environment again; on Linux it does nothing.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self, int32_t>>(), TAV_DESCRIBED("Name(Index as integer) as string",
        "The name of the variable at Index, which on Linux is empty for every index.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self, int32_t>>(), TAV_DESCRIBED("Value(Index as integer) as string",
        "The value of the variable at Index, empty for every index on Linux; assigning one changes nothing.",
        ""),
           Fn<NoEffect<Self, int32_t, String>>()),
    Method(Fn<Nil<TAVIstringStruct, Self, String>>(), TAV_DESCRIBED("Get(name as string) as string",
        "The value of the variable called name, empty for every name on Linux.",
        "")),
    Method(Fn<False<Self, String, String>>(), TAV_DESCRIBED("Add(name as string,value as string) as boolean",
        "Would add a variable; on Linux it adds nothing and answers false.",
        "")),
};

// The instance data is sized from EnvironmentData, so the Count offset and the constructor's
// writes fall inside it. The constructor slot holds EnvironmentConstructor wrapped in Guard; that
// function sets count to 0 and storage to null, then calls the empty EnvironmentUpdate. The slot
// after it takes NoEffect<Self>. The property and method counts come from sizeof over the arrays,
// so adding an entry needs no other change here.
TAVIclassDefinition gEnvironmentClass = {
    kTAVIRecordVersionCurrent, "EnvironmentQVR", nullptr, sizeof(EnvironmentData), 0, Guard<EnvironmentConstructor>,
    &NoEffect<Self>,
    gEnvironmentProperties, sizeof gEnvironmentProperties / sizeof gEnvironmentProperties[0],
    gEnvironmentMethods, sizeof gEnvironmentMethods / sizeof gEnvironmentMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, kClassFlags, nullptr, 0, nullptr, 0, {},
};

// ---- "ProcessQVR".

TAV_DESCRIBING("ProcessQVR", "A process and the enumeration of processes; on Linux an instance stands for no process and answers fixed values, while its shared methods reach the running program and process priorities.")

TAVIproperty gProcessProperties[] = {
    Property(TAV_DESCRIBED("Name",
        "The process's name, which on Linux reads empty.",
        ""), "String", Fn<Nil<TAVIstringStruct, Self, Word>>()),
    Property(TAV_DESCRIBED("Visible",
        "Whether the process is visible, false on Linux; assigning sets Lasterror to -1 and changes nothing else.",
        ""), "Boolean", Fn<False<Self, Word>>(), Fn<ProcessRefuseAssignment>()),
    Property(TAV_DESCRIBED("FrontProcess",
        "Whether the process is the front one, false on Linux; assigning sets Lasterror to -1 and changes nothing else.",
        ""), "Boolean", Fn<False<Self, Word>>(), Fn<ProcessRefuseAssignment>()),
    Property(TAV_DESCRIBED("CurrentProcess",
        "Whether the object stands for the running program, false on Linux.",
        ""), "Boolean", Fn<False<Self, Word>>()),
    Property(TAV_DESCRIBED("MacType",
        "The process's Mac file type, empty on Linux.",
        ""), "String", Fn<Nil<TAVIstringStruct, Self, Word>>()),
    Property(TAV_DESCRIBED("MacCreator",
        "The process's Mac creator code, empty on Linux.",
        ""), "String", Fn<Nil<TAVIstringStruct, Self, Word>>()),
    Property(TAV_DESCRIBED("MemorySize",
        "The process's memory size, 0 on Linux.",
        ""), "Integer", Fn<Zero<Self, Word>>()),
    Property(TAV_DESCRIBED("MemoryFree",
        "The process's free memory, 0 on Linux.",
        ""), "Integer", Fn<Zero<Self, Word>>()),
    Property(TAV_DESCRIBED("LaunchProcess",
        "The process that launched this one, nil on Linux.",
        ""), "ProcessQVR", Fn<Nil<Object, Self, Word>>()),
    Property(TAV_DESCRIBED("CPUTime",
        "The processor time the process used, 0 on Linux.",
        ""), "Integer", Fn<Zero<Self, Word>>()),
    Property(TAV_DESCRIBED("Path",
        "The process's executable file, nil on Linux.",
        ""), "Folderitem", Fn<Nil<TAVIfolderItemStruct, Self, Word>>()),
    Property(TAV_DESCRIBED("ProcessID",
        "The process's identifier, 0 on Linux, where the object stands for no process.",
        ""), "integer", Fn<Zero<Self, Word>>()),
    Property(TAV_DESCRIBED("Flags",
        "The process's flags, 0 on Linux.",
        ""), "integer", Fn<Zero<Self, Word>>()),
    Property(TAV_DESCRIBED("Lasterror",
        "The result the last refused assignment left, kept in the object: -1 after assigning Visible or FrontProcess; a program may set it too.",
        ""), "integer", TAVI_DIRECT_ACCESS, TAVI_DIRECT_ACCESS, offsetof(ProcessData, lasterror)),
};

// Every instance method of ProcessQVR is a fixed answer, and none of them reads the instance data.
// Two declarations are named KillProcess and differ only in their parameters: MinusOne<Self> and
// MinusOne<Self, int32_t>. Priority as integer answers 0 through Zero<Self>, and NoEffect<Self,
// int32_t> takes its assignment. It is the shared Priority(ProcessID) further down that calls the
// system.
TAVImethodDefinition gProcessMethods[] = {
    Method(Fn<MinusOne<Self, int32_t>>(), TAV_DESCRIBED("TransformProcessType(mode as Integer) as integer",
        "Would change the kind of application the process is; on Linux it answers -1.",
        "")),
    Method(Fn<MinusOne<Self>>(), TAV_DESCRIBED("TransformToForegroundApplication as integer",
        "Would make the process a foreground application; on Linux it answers -1.",
        "")),
    Method(Fn<Nil<TAVImemoryBlockStruct, Self>>(), TAV_DESCRIBED("MacProcessSerial as Memoryblock",
        "The Mac process serial number, nil on Linux.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), TAV_DESCRIBED("WinProcessImagePath as string",
        "The Windows image path of the process, empty on Linux.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), TAV_DESCRIBED("WinFullProcessImagePath as string",
        "The full Windows image path of the process, empty on Linux.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), TAV_DESCRIBED("WinModulePath as string",
        "The Windows module path of the process, empty on Linux.",
        "")),
    Method(Fn<NoEffect<Self>>(), TAV_DESCRIBED("GetCurrentProcess",
        "Would point the object at the running program; on Linux it does nothing.",
        "")),
    Method(Fn<NoEffect<Self>>(), TAV_DESCRIBED("GetFrontProcess",
        "Would point the object at the front process; on Linux it does nothing.",
        "")),
    Method(Fn<False<Self, Self>>(), TAV_DESCRIBED("SameAs(other as ProcessQVR) as boolean",
        "Whether other stands for the same process, false on Linux.",
        "")),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), TAV_DESCRIBED("Bundle as folderitem",
        "The process's bundle folder, nil on Linux.",
        "")),
    Method(Fn<NoEffect<Self>>(), TAV_DESCRIBED("Update",
        "Would read the process's information again; on Linux it does nothing.",
        "")),
    Method(Fn<False<Self>>(), TAV_DESCRIBED("GetNextProcess as boolean",
        "Would move to the next process of the enumeration; on Linux the enumeration is always at its end, so false.",
        "")),
    Method(Fn<MinusOne<Self>>(), TAV_DESCRIBED("KillProcess as integer",
        "Would end the process; on Linux it sends no signal and answers -1.",
        "")),
    Method(Fn<MinusOne<Self, int32_t>>(), TAV_DESCRIBED("KillProcess(timeoutms as integer) as integer",
        "Would end the process, waiting up to timeoutms milliseconds; on Linux it sends no signal and answers -1.",
        "")),
    Method(Fn<MinusOne<Self>>(), TAV_DESCRIBED("QuitProcess as integer",
        "Would ask the process to quit; on Linux it answers -1.",
        "")),
    Method(Fn<NoEffect<Self>>(), TAV_DESCRIBED("GetFirstProcess",
        "Would start an enumeration of the processes; on Linux it does nothing.",
        "")),
    Method(Fn<False<Self, bool>>(), TAV_DESCRIBED("SetServiceMode(ismode as boolean) as boolean",
        "Would switch the process's service mode; on Linux it answers false.",
        "")),
    Method(Fn<NoEffect<Self, Block>>(), TAV_DESCRIBED("GetProcess(serial as memoryblock)",
        "Would point the object at the process of a Mac serial number; on Linux it does nothing.",
        "")),
    Method(Fn<Nil<Object, Self>>(), TAV_DESCRIBED("ProcessInformationCFDictionary as object",
        "The Mac process information dictionary, nil on Linux.",
        "")),
    Method(Fn<NoEffect<Self, int32_t>>(), TAV_DESCRIBED("SetFrontProcessWithOptions(options as integer)",
        "Would bring the process to the front; on Linux it does nothing.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), TAV_DESCRIBED("BundleID as string",
        "The process's bundle identifier, empty on Linux.",
        "")),
    Method(Fn<Zero<Self>>(), TAV_DESCRIBED("Priority as integer",
        "The process's priority, 0 on Linux; assigning one changes nothing.",
        ""), Fn<NoEffect<Self, int32_t>>()),
};

// Each constant carries its name and value inside the declaration text; the other fields of each
// record are left empty, zero or null. No method here reads these values, and TransformProcessType
// answers -1 whatever mode it is given.
TAVIconstant gProcessConstants[] = {
    {TAV_DESCRIBED("kProcessTransformToForegroundApplication = 1",
        "The mode for TransformProcessType that asks for a foreground application.",
        ""), {}, 0, nullptr},
    {TAV_DESCRIBED("kProcessTransformToBackgroundApplication = 2",
        "The mode for TransformProcessType that asks for a background application.",
        ""), {}, 0, nullptr},
    {TAV_DESCRIBED("kProcessTransformToUIElementApplication = 4",
        "The mode for TransformProcessType that asks for a user-interface element application.",
        ""), {}, 0, nullptr},
};

// Shared methods get no instance, so their parameter lists start with the declared parameters.
// KillProcess(ProcessID, timeout), for example, is MinusOne<int32_t, int32_t>. Only
// CurrentProcessID and Priority reach the system. The getter, ProcessPriority, answers the raw
// getpriority result, which is -1 both on failure and for a real nice value of -1. The setter,
// ProcessSetPriority, receives the ProcessID and then the new value.
TAVImethodDefinition gProcessSharedMethods[] = {
    Method(Fn<MinusOne<int32_t, int32_t>>(), TAV_DESCRIBED("KillProcess(ProcessID as integer, timeout as integer) as integer",
        "Would end the process ProcessID; on Linux it sends no signal and answers -1.",
        "")),
    Method(Fn<ProcessCurrentProcessID>(), TAV_DESCRIBED("CurrentProcessID as integer",
        "The process identifier of the running program, from getpid.",
        "")),
    Method(Fn<ProcessPriority>(), TAV_DESCRIBED("Priority(ProcessID as integer) as integer",
        "The nice value of process ProcessID from getpriority; assigning sets it with setpriority, whose result is not reported.",
        ""), Fn<ProcessSetPriority>()),
    Method(Fn<Zero<int32_t, int32_t>>(), TAV_DESCRIBED("WinSetPriorityClass(ProcessID as integer, PriorityClass as integer) as integer",
        "Would set a Windows priority class; on Linux it answers 0.",
        "")),
    Method(Fn<Zero<int32_t>>(), TAV_DESCRIBED("WinGetPriorityClass(ProcessID as integer) as integer",
        "The Windows priority class of a process, 0 on Linux.",
        "")),
};

// The data is sized from ProcessData, which holds the lasterror field that Lasterror reads and
// writes directly. The constructor slot is NoEffect<Self>, so nothing here sets that field. It
// changes only through ProcessRefuseAssignment, which runs when Visible or FrontProcess is
// assigned, or through a program's own assignment. This is the only class record that fills the
// constant and shared-method slots; the others pass null and 0 there.
TAVIclassDefinition gProcessClass = {
    kTAVIRecordVersionCurrent, "ProcessQVR", nullptr, sizeof(ProcessData), 0, &NoEffect<Self>, &NoEffect<Self>,
    gProcessProperties, sizeof gProcessProperties / sizeof gProcessProperties[0],
    gProcessMethods, sizeof gProcessMethods / sizeof gProcessMethods[0],
    nullptr, 0, {}, nullptr, 0,
    gProcessConstants, sizeof gProcessConstants / sizeof gProcessConstants[0], kClassFlags,
    nullptr, 0, gProcessSharedMethods, sizeof gProcessSharedMethods / sizeof gProcessSharedMethods[0], {},
};

// ---- The extension of "Application".

TAV_DESCRIBING("Application", "The host's application class, given the program's command-line arguments and bundle, help-book and window members that answer fixed values on Linux.")

TAVImethodDefinition gApplicationMethods[] = {
    Method(Fn<ArgumentsQVR>(), TAV_DESCRIBED("ArgumentsQVR as String()",
        "The program's command-line arguments as a new string array, read from /proc/self/cmdline up to the first empty argument.",
        "")),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), TAV_DESCRIBED("ApplicationFileQVR as folderitem",
        "The application's file, nil on Linux.",
        "")),
    Method(Fn<False<Self>>(), TAV_DESCRIBED("FrontmostQVR as Boolean",
        "Whether the application is frontmost, false on Linux; assigning changes nothing.",
        ""), Fn<NoEffect<Self, bool>>()),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), TAV_DESCRIBED("ApplicationCreatorCodeQVR as string",
        "The application's Mac creator code, empty on Linux.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self>>(), TAV_DESCRIBED("ApplicationNameQVR as string",
        "The application's bundle name, empty on Linux.",
        "")),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), TAV_DESCRIBED("BundleFolderQVR as folderitem",
        "The application's bundle folder, nil on Linux.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self, String>>(), TAV_DESCRIBED("BundleLocalizedStringQVR(key as string) as string",
        "The bundle's localized string for key, empty on Linux.",
        "")),
    Method(Fn<Nil<TAVIstringStruct, Self, String, String>>(),
           TAV_DESCRIBED("BundleLocalizedStringQVR(key as string,fromtable as string) as string",
               "The localized string for key from the bundle's table fromtable, empty on Linux.",
               "")),
    Method(Fn<Nil<TAVIfolderItemStruct, Self, String, String, String>>(),
           TAV_DESCRIBED("BundleResourceFolderItemLocalizedQVR(ResourceName as string, ResourceType as string, SubDirectory as "
           "string) as folderitem",
               "A localized resource file of the bundle, nil on Linux.",
               "")),
    Method(Fn<Nil<TAVIfolderItemStruct, Self>>(), TAV_DESCRIBED("BundleResourceFolderQVR as folderitem",
        "The bundle's resource folder, nil on Linux.",
        "")),
    Method(Fn<MinusOne<Self>>(), TAV_DESCRIBED("RegisterHelpBookQVR as integer",
        "Would register the application's help book; on Linux it answers -1.",
        "")),
    Method(Fn<MinusOne<Self, String, String>>(),
           TAV_DESCRIBED("LookupHelpBookAnchorQVR(bookname as string, anchor as string) as integer",
               "Would show the anchor of a help book; on Linux it answers -1.",
               "")),
    Method(Fn<MinusOne<Self, String, String, String>>(),
           TAV_DESCRIBED("GotoHelpBookPageQVR(bookname as string, path as string, anchor as string) as integer",
               "Would show a page of a help book; on Linux it answers -1.",
               "")),
    Method(Fn<MinusOne<Self, bool>>(), TAV_DESCRIBED("GotoMainHelpBookTOCQVR(developer as boolean) as integer",
        "Would show the contents of the main help book; on Linux it answers -1.",
        "")),
    Method(Fn<MinusOne<Self, String, String>>(), TAV_DESCRIBED("SearchHelpBookQVR(bookname as string, query as string) as integer",
        "Would search a help book for query; on Linux it answers -1.",
        "")),
    Method(Fn<False<Self>>(), TAV_DESCRIBED("IsBundleQVR as boolean",
        "Whether the application is a bundle, false on Linux.",
        "")),
    Method(Fn<NoTime<Self>>(), TAV_DESCRIBED("LaunchTimeQVR as double",
        "When the application was launched, -1.0 on Linux.",
        "")),
    Method(Fn<NoTime<Self>>(), TAV_DESCRIBED("ProcessTimeQVR as double",
        "How long the application has run, -1.0 on Linux.",
        "")),
    Method(Fn<False<Self>>(), TAV_DESCRIBED("HideMeQVR as boolean",
        "Would hide the application; on Linux it answers false.",
        "")),
    Method(Fn<False<Self>>(), TAV_DESCRIBED("HideOthersQVR as boolean",
        "Would hide the other applications; on Linux it answers false.",
        "")),
};

// Names the host's existing "Application" with an instance data size of 0, no constructor and no
// properties; it only adds gApplicationMethods. ArgumentsQVR is the one method here that does
// work. It reads at most 65535 bytes of the command line and passes on arguments until the first
// empty one, leaving out an argument whose zero byte was cut off. It answers null when the file
// cannot be opened or read, or when the buffer or array cannot be made.
TAVIclassDefinition gApplicationExtension = {
    kTAVIRecordVersionCurrent, "Application", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gApplicationMethods, sizeof gApplicationMethods / sizeof gApplicationMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, kClassFlags, nullptr, 0, nullptr, 0, {},
};

// ---- Global methods.

TAV_DESCRIBING("")

TAVImethodDefinition gGlobalMethods[] = {
    Method(Fn<CountProcessesQVR>(), TAV_DESCRIBED("CountProcessesQVR as integer",
        "The number of processes, which on Linux is answered as 0.",
        "")),
    Method(Fn<SetThreadNameQVR>(), TAV_DESCRIBED("SetThreadNameQVR(name as string)",
        "Names the calling thread, as debuggers and ps show it, through the system's pthread_setname_np when the thread library has it.",
        "")),
};

}  // namespace

// Registers everything, answering the last host answer.
int32_t RegisterProcessDeclarations() {
    // Registered in the order the arrays are declared: the environment class first, then the
    // process class, then the extension, then the globals.
    MyTAVIRegisterClass(&gEnvironmentClass);
    // The process class's LaunchProcess property is typed by the name "ProcessQVR", the class this
    // call registers.
    MyTAVIRegisterClass(&gProcessClass);
    // The extension goes through its own registration call because it adds methods to an existing
    // host class rather than declaring a new one.
    MyTAVIRegisterClassExtension(&gApplicationExtension);
    // The count comes from the array, 2 with the current entries. This answer is what PluginEntry
    // hands to MyPluginEnde; the answers of the three calls above are not kept.
    return MyTAVIRegisterMethodArray(gGlobalMethods, sizeof gGlobalMethods / sizeof gGlobalMethods[0]);
}
