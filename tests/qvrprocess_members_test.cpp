// qvrprocess's members through the host, as a program calls them: the fixed
// answers of everything that has no meaning on this system, the refused
// assignments kept in Lasterror, the empty environment, the scheduling
// priority of processes and the name of the calling thread.
#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "classes/arrays.h"
#include "invoke/invoke.h"
#include "plugin_members.h"

namespace {

using ::testing::ElementsAreArray;

// Where a member is called: on a new object of a class, through the class,
// on the application object, or as a global method.
enum class On { Process, ProcessClass, Application, Environment, Global };

// kind picks the check made on a result. value is used only for Number, and it is compared as a
// real or as an integer depending on the result's type category.
struct Answer {
    enum Kind { Nothing, Nil, Number, EmptyStringArray } kind;
    double value = 0;
};
const Answer kNothing{Answer::Nothing};
const Answer kNil{Answer::Nil};
const Answer kEmptyStrings{Answer::EmptyStringArray};
// Is(-1) stands for a refusal, Is(0) for false or zero, and Is(-1.0) for a real that cannot be
// told.
Answer Is(double value) { return {Answer::Number, value}; }

// One member call and its expected answer. The arguments are text that tavhost::Invoke and
// InvokeOn convert for the parsed declaration, so "new" and "nil" are spelled as a program writes
// them.
struct AnswerCase {
    const char* what;
    On on;
    const char* declaration;  // as a program calls it
    std::vector<std::string> arguments;
    Answer answer;
};

// Every entry is called in order by AnswerTheirFixedValuesWithoutRaising, on each host of
// kProcessHosts. Process and Environment entries each get a new object, so no entry depends on an
// earlier one.
const AnswerCase kAnswers[] = {
    // ProcessQVR: the enumeration is exhausted and nothing can be done to a process.
    {"TransformProcessType refuses", On::Process, "TransformProcessType(mode as Integer) as integer", {"1"}, Is(-1)},
    {"TransformToForegroundApplication refuses", On::Process, "TransformToForegroundApplication as integer", {},
     Is(-1)},
    {"MacProcessSerial is nil", On::Process, "MacProcessSerial as Memoryblock", {}, kNil},
    {"WinProcessImagePath is empty", On::Process, "WinProcessImagePath as string", {}, kNil},
    {"WinFullProcessImagePath is empty", On::Process, "WinFullProcessImagePath as string", {}, kNil},
    {"WinModulePath is empty", On::Process, "WinModulePath as string", {}, kNil},
    {"GetCurrentProcess does nothing", On::Process, "GetCurrentProcess", {}, kNothing},
    {"GetFrontProcess does nothing", On::Process, "GetFrontProcess", {}, kNothing},
    {"SameAs is false", On::Process, "SameAs(other as ProcessQVR) as boolean", {"new"}, Is(0)},
    {"Bundle is nil", On::Process, "Bundle as folderitem", {}, kNil},
    {"Update does nothing", On::Process, "Update", {}, kNothing},
    {"GetNextProcess finds the enumeration exhausted", On::Process, "GetNextProcess as boolean", {}, Is(0)},
    {"KillProcess refuses", On::Process, "KillProcess as integer", {}, Is(-1)},
    {"KillProcess with a timeout refuses", On::Process, "KillProcess(timeoutms as integer) as integer", {"100"},
     Is(-1)},
    {"QuitProcess refuses", On::Process, "QuitProcess as integer", {}, Is(-1)},
    {"GetFirstProcess does nothing", On::Process, "GetFirstProcess", {}, kNothing},
    {"SetServiceMode is false", On::Process, "SetServiceMode(ismode as boolean) as boolean", {"true"}, Is(0)},
    {"GetProcess does nothing", On::Process, "GetProcess(serial as memoryblock)", {"nil"}, kNothing},
    {"ProcessInformationCFDictionary is nil", On::Process, "ProcessInformationCFDictionary as object", {}, kNil},
    {"SetFrontProcessWithOptions does nothing", On::Process, "SetFrontProcessWithOptions(options as integer)", {"3"},
     kNothing},
    {"BundleID is empty", On::Process, "BundleID as string", {}, kNil},
    {"Priority of an instance reads 0", On::Process, "Priority as integer", {}, Is(0)},
    {"Priority of an instance takes an assignment", On::Process, "Priority(assigns value as integer)", {"5"},
     kNothing},
    {"shared KillProcess sends nothing and refuses", On::ProcessClass,
     "KillProcess(ProcessID as integer, timeout as integer) as integer", {"1", "0"}, Is(-1)},
    {"WinSetPriorityClass answers 0", On::ProcessClass,
     "WinSetPriorityClass(ProcessID as integer, PriorityClass as integer) as integer", {"1", "2"}, Is(0)},
    {"WinGetPriorityClass answers 0", On::ProcessClass, "WinGetPriorityClass(ProcessID as integer) as integer", {"1"},
     Is(0)},
    // The extension of "Application".
    {"ApplicationFileQVR is nil", On::Application, "ApplicationFileQVR as folderitem", {}, kNil},
    {"FrontmostQVR is false", On::Application, "FrontmostQVR as Boolean", {}, Is(0)},
    {"FrontmostQVR takes an assignment", On::Application, "FrontmostQVR(assigns value as Boolean)", {"true"},
     kNothing},
    {"ApplicationCreatorCodeQVR is empty", On::Application, "ApplicationCreatorCodeQVR as string", {}, kNil},
    {"ApplicationNameQVR is empty", On::Application, "ApplicationNameQVR as string", {}, kNil},
    {"BundleFolderQVR is nil", On::Application, "BundleFolderQVR as folderitem", {}, kNil},
    {"BundleLocalizedStringQVR is empty", On::Application, "BundleLocalizedStringQVR(key as string) as string",
     {"key"}, kNil},
    {"BundleLocalizedStringQVR from a table is empty", On::Application,
     "BundleLocalizedStringQVR(key as string,fromtable as string) as string", {"key", "table"}, kNil},
    {"BundleResourceFolderItemLocalizedQVR is nil", On::Application,
     "BundleResourceFolderItemLocalizedQVR(ResourceName as string, ResourceType as string, SubDirectory as string) "
     "as folderitem",
     {"a", "b", "c"}, kNil},
    {"BundleResourceFolderQVR is nil", On::Application, "BundleResourceFolderQVR as folderitem", {}, kNil},
    {"RegisterHelpBookQVR refuses", On::Application, "RegisterHelpBookQVR as integer", {}, Is(-1)},
    {"LookupHelpBookAnchorQVR refuses", On::Application,
     "LookupHelpBookAnchorQVR(bookname as string, anchor as string) as integer", {"b", "a"}, Is(-1)},
    {"GotoHelpBookPageQVR refuses", On::Application,
     "GotoHelpBookPageQVR(bookname as string, path as string, anchor as string) as integer", {"b", "p", "a"}, Is(-1)},
    {"GotoMainHelpBookTOCQVR refuses", On::Application, "GotoMainHelpBookTOCQVR(developer as boolean) as integer",
     {"false"}, Is(-1)},
    {"SearchHelpBookQVR refuses", On::Application,
     "SearchHelpBookQVR(bookname as string, query as string) as integer", {"b", "q"}, Is(-1)},
    {"IsBundleQVR is false", On::Application, "IsBundleQVR as boolean", {}, Is(0)},
    {"LaunchTimeQVR cannot be told", On::Application, "LaunchTimeQVR as double", {}, Is(-1.0)},
    {"ProcessTimeQVR cannot be told", On::Application, "ProcessTimeQVR as double", {}, Is(-1.0)},
    {"HideMeQVR is false", On::Application, "HideMeQVR as boolean", {}, Is(0)},
    {"HideOthersQVR is false", On::Application, "HideOthersQVR as boolean", {}, Is(0)},
    // EnvironmentQVR: an empty environment, whatever the process holds.
    {"Lines of the environment are none", On::Environment, "Lines as string()", {}, kEmptyStrings},
    {"Names of the environment are none", On::Environment, "Names as string()", {}, kEmptyStrings},
    {"Update of the environment does nothing", On::Environment, "Update", {}, kNothing},
    {"Name(-1) is empty", On::Environment, "Name(Index as integer) as string", {"-1"}, kNil},
    {"Name(0) is empty", On::Environment, "Name(Index as integer) as string", {"0"}, kNil},
    {"Value(100) is empty", On::Environment, "Value(Index as integer) as string", {"100"}, kNil},
    {"Value takes an assignment", On::Environment, "Value(Index as integer, assigns value as string)", {"0", "x"},
     kNothing},
    {"Get of PATH is empty", On::Environment, "Get(name as string) as string", {"PATH"}, kNil},
    {"Add adds nothing", On::Environment, "Add(name as string,value as string) as boolean", {"QVR_NAME", "1"}, Is(0)},
    // Global methods.
    {"CountProcessesQVR counts none", On::Global, "CountProcessesQVR as integer", {}, Is(0)},
};

// A host configuration for ProcessMembers: the application kind and the version number that SetUp
// passes to StartPlugin.
struct ProcessHost {
    const char* what;
    tavhost::AppKind app;
    double version;
};

// A failing case names what it shows rather than its bytes.
void PrintTo(const ProcessHost& c, std::ostream* out) { *out << c.what; }

// Each host runs every ProcessMembers test, and what names the instantiation through CaseName.
const ProcessHost kProcessHosts[] = {
    {"desktop taking records directly", tavhost::AppKind::Desktop, 2012.5},
    {"desktop taking modules", tavhost::AppKind::Desktop, 2019.02},
    {"console taking modules", tavhost::AppKind::Console, 2013.0},
    {"web taking records directly", tavhost::AppKind::Web, 3000.0},
};

class ProcessMembers : public tavtest::PluginMembersTest, public ::testing::WithParamInterface<ProcessHost> {
protected:
    // The base SetUp runs first. The plug-in is then started on a host built from the parameter,
    // so every test of this fixture sees qvrprocess as that kind and version of host loads it.
    void SetUp() override {
        PluginMembersTest::SetUp();
        tavhost::HostConfig config;
        config.app = GetParam().app;
        config.version = GetParam().version;
        StartPlugin("qvrprocess", config);
    }

    // The call a program makes; the instance, if any, is made for it and
    // released after.
    tavhost::Invocation Call(On on, const char* declaration, const std::vector<std::string>& arguments) {
        // The declaration is parsed once for the instance, class and application paths. std::get
        // throws std::bad_variant_access if parsing yields anything but a Declaration. The global
        // path looks the method up by its declaration text instead.
        const tavhost::Declaration parsed = std::get<tavhost::Declaration>(tavhost::ParseMethodDeclaration(declaration));
        switch (on) {
            case On::ProcessClass:
                return tavhost::Invoke(Shared<TAVIfunction>("ProcessQVR", declaration), parsed, arguments);
            case On::Global: {
                // A missing global method records a failure and answers an empty Invocation. Its
                // called() is false, so the caller's ASSERT_TRUE stops the test there.
                const tavhost::CallableMethod* method = tavhost::Registry::Instance().FindMethod(declaration, 0);
                EXPECT_NE(method, nullptr) << declaration;
                return method ? tavhost::Invoke(*method, arguments) : tavhost::Invocation{};
            }
            case On::Application:
                return tavhost::InvokeOn(tavhost::TheApplication(), MemberFunction("Application", declaration),
                                         parsed, arguments);
            case On::Process:
            case On::Environment: {
                // A fresh instance is made for each call and released before returning, so state
                // set by one case never reaches another.
                const char* className = on == On::Process ? "ProcessQVR" : "EnvironmentQVR";
                TAVIobjectStruct* instance = tavhost::NewObject(className);
                tavhost::Invocation invocation =
                    tavhost::InvokeOn(instance, MemberFunction(className, declaration), parsed, arguments);
                host().Release(instance);
                return invocation;
            }
        }
        // Reached only for a value outside the enumerators handled above; the empty Invocation
        // then fails called().
        return {};
    }
};

TEST_P(ProcessMembers, AnswerTheirFixedValuesWithoutRaising) {
    // PATH is known to be set, so an empty answer from EnvironmentQVR shows it does not read the
    // process's environment at all.
    ASSERT_NE(std::getenv("PATH"), nullptr) << "the process holds PATH, which EnvironmentQVR still does not see";
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.what);
        tavhost::Invocation invocation = Call(c.on, c.declaration, c.arguments);
        ASSERT_TRUE(invocation.called()) << invocation.refusal;
        // gtest streams the message only on failure, so raised->className is read only when an
        // exception was raised.
        EXPECT_FALSE(invocation.raised) << invocation.raised->className;
        const tavhost::Result& result = invocation.result;
        switch (c.answer.kind) {
            case Answer::Nothing: EXPECT_EQ(result.type().category, tavhost::TypeCategory::Void); break;
            // A nil answer is checked through the raw result slot, which covers strings, arrays
            // and objects alike.
            case Answer::Nil: EXPECT_EQ(result.slot().pointer, nullptr); break;
            case Answer::Number:
                // Reals are compared exactly. Anything else is compared as an integer truncated
                // from value, so Is(-1) expects -1 and Is(0) expects false as 0.
                if (result.type().category == tavhost::TypeCategory::Real) EXPECT_EQ(result.real(), c.answer.value);
                else EXPECT_EQ(result.integer(), static_cast<int64_t>(c.answer.value));
                break;
            case Answer::EmptyStringArray: {
                auto* array = static_cast<TAVIarrayStruct*>(result.object());
                ASSERT_NE(array, nullptr);
                // An empty string array has the string element code and an upper bound of -1,
                // meaning no elements.
                EXPECT_EQ(tavhost::ArrayElementCodeOf(array), tavhost::kElementString);
                EXPECT_EQ(tavhost::ArrayUBoundOf(array), -1);
                break;
            }
        }
    }
}

TEST_P(ProcessMembers, ConstantsOfTheProcessClass) {
    const struct {
        const char* name;
        int64_t value;
    } constants[] = {{"kProcessTransformToForegroundApplication", 1},
                     {"kProcessTransformToBackgroundApplication", 2},
                     {"kProcessTransformToUIElementApplication", 4}};
    for (const auto& constant : constants) {
        // Each constant is looked up on the ProcessQVR class and compared by its integer value.
        const tavhost::ConstantDeclaration* found = tavhost::ClassConstant("ProcessQVR", constant.name);
        ASSERT_NE(found, nullptr) << constant.name;
        EXPECT_EQ(found->value.integerValue, constant.value) << constant.name;
    }
}

// The properties of a new process object: fixed answers, two assignments
// refused into Lasterror, and Lasterror itself kept in the instance data.
TEST_P(ProcessMembers, PropertiesAnswerNothingAndRefusalsLandInLasterror) {
    using tavhost::services::GetProperty;
    using tavhost::services::SetProperty;
    TAVIobjectStruct* process = tavhost::NewObject("ProcessQVR");
    ASSERT_NE(process, nullptr);
    for (const char* name : {"Name", "MacType", "MacCreator"}) {
        // The getter's out value starts as a live "stale" string, so a null afterwards shows the
        // getter wrote it. held keeps the pointer so that string can still be released after value
        // is overwritten.
        TAVIstringStruct* value = String("stale");
        TAVIstringStruct* held = value;
        EXPECT_TRUE(GetProperty<TAVIstringStruct*>(process, name, &value)) << name;
        EXPECT_EQ(value, nullptr) << name;
        host().Release(held);
    }
    for (const char* name : {"LaunchProcess", "Path"}) {
        // The out value is seeded with a non-null object, the process itself, so a null answer
        // must come from the getter.
        TAVIobjectStruct* value = process;
        EXPECT_TRUE(GetProperty<TAVIobjectStruct*>(process, name, &value)) << name;
        EXPECT_EQ(value, nullptr) << name;
    }
    for (const char* name : {"Visible", "FrontProcess", "CurrentProcess"}) {
        bool value = true;
        EXPECT_TRUE(GetProperty<bool>(process, name, &value)) << name;
        EXPECT_FALSE(value) << name;
    }
    for (const char* name : {"MemorySize", "MemoryFree", "CPUTime", "ProcessID", "Flags", "Lasterror"}) {
        // The seed is 99, so reading 0 shows each getter wrote its fixed answer, Lasterror
        // included on a new object.
        int32_t value = 99;
        EXPECT_TRUE(GetProperty<int32_t>(process, name, &value)) << name;
        EXPECT_EQ(value, 0) << name;
    }
    // Read-only: the host refuses the assignment.
    EXPECT_FALSE(SetProperty<TAVIstringStruct*>(process, "Name", nullptr));
    // These assignments are refused by the host itself, so SetProperty answers false and the
    // member never runs.
    EXPECT_FALSE(SetProperty<bool>(process, "CurrentProcess", true));
    for (const char* name : {"MemorySize", "ProcessID", "Flags"}) EXPECT_FALSE(SetProperty<int32_t>(process, name, 1));

    host().Release(process);

    for (const char* refused : {"Visible", "FrontProcess"}) {
        SCOPED_TRACE(refused);
        // A fresh object per property, so Lasterror starts at 0 for each and the -1 below can only
        // come from this one assignment.
        TAVIobjectStruct* fresh = tavhost::NewObject("ProcessQVR");
        // The host accepts this assignment because the property can be assigned; the refusal shows
        // only in Lasterror.
        EXPECT_TRUE(SetProperty<bool>(fresh, refused, true));
        bool value = true;
        int32_t lasterror = 0;
        EXPECT_TRUE(GetProperty<bool>(fresh, refused, &value));
        EXPECT_FALSE(value) << "nothing else changes";
        EXPECT_TRUE(GetProperty<int32_t>(fresh, "Lasterror", &lasterror));
        EXPECT_EQ(lasterror, -1);
        // A program may clear it again.
        EXPECT_TRUE(SetProperty<int32_t>(fresh, "Lasterror", 0));
        EXPECT_TRUE(GetProperty<int32_t>(fresh, "Lasterror", &lasterror));
        EXPECT_EQ(lasterror, 0);
        host().Release(fresh);
    }
    // No exception may be left pending after all the property calls.
    EXPECT_FALSE(tavhost::TakeException());
}

// Assignments the system cannot carry out change nothing a program reads back.
TEST_P(ProcessMembers, AssignmentsWithoutEffectReadBackTheFixedAnswers) {
    TAVIobjectStruct* process = tavhost::NewObject("ProcessQVR");
    // Assigning 7 and reading back 0 shows the instance Priority keeps nothing.
    Member<void (*)(TAVIobjectStruct*, int32_t)>("ProcessQVR", "Priority(assigns value as integer)")(process, 7);
    EXPECT_EQ(Member<int32_t (*)(TAVIobjectStruct*)>("ProcessQVR", "Priority as integer")(process), 0);
    host().Release(process);

    TAVIobjectStruct* app = tavhost::TheApplication();
    // After FrontmostQVR is assigned true, it still reads false.
    Member<void (*)(TAVIobjectStruct*, bool)>("Application", "FrontmostQVR(assigns value as Boolean)")(app, true);
    EXPECT_FALSE(Member<bool (*)(TAVIobjectStruct*)>("Application", "FrontmostQVR as Boolean")(app));

    TAVIobjectStruct* environment = tavhost::NewObject("EnvironmentQVR");
    TAVIstringStruct* name = String("QVR_TEST");
    TAVIstringStruct* value = String("1");
    // Add answers false, and then the index assignment and Update are called. Count, Value(0) and
    // Get below must all still be empty.
    EXPECT_FALSE(Member<bool (*)(TAVIobjectStruct*, TAVIstringStruct*, TAVIstringStruct*)>(
        "EnvironmentQVR", "Add(name as string,value as string) as boolean")(environment, name, value));
    Member<void (*)(TAVIobjectStruct*, int32_t, TAVIstringStruct*)>(
        "EnvironmentQVR", "Value(Index as integer, assigns value as string)")(environment, 0, value);
    Member<void (*)(TAVIobjectStruct*)>("EnvironmentQVR", "Update")(environment);
    int32_t count = -1;
    EXPECT_TRUE(tavhost::services::GetProperty<int32_t>(environment, "Count", &count));
    EXPECT_EQ(count, 0);
    // Count is read-only, so the host refuses the assignment.
    EXPECT_FALSE(tavhost::services::SetProperty<int32_t>(environment, "Count", 3)) << "read-only";
    EXPECT_EQ(Member<TAVIstringStruct* (*)(TAVIobjectStruct*, int32_t)>(
                  "EnvironmentQVR", "Value(Index as integer) as string")(environment, 0),
              nullptr);
    EXPECT_EQ(Member<TAVIstringStruct* (*)(TAVIobjectStruct*, TAVIstringStruct*)>(
                  "EnvironmentQVR", "Get(name as string) as string")(environment, name),
              nullptr);
    // Both strings are released only after the last call that uses them.
    host().Release(name);
    host().Release(value);
    host().Release(environment);
    EXPECT_FALSE(tavhost::TakeException());
}

// The arguments of this very process, as the system kept them.
std::vector<std::string> OwnCommandLine() {
    // /proc/self/cmdline holds each argument followed by a zero byte. The split stops at the first
    // empty argument, as the member's list ends there too.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (size_t at = 0; at < bytes.size() && bytes[at] != '\0';) {
        size_t end = bytes.find('\0', at);
        arguments.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return arguments;
}

// Every element must be a UTF-8 host string, and the list must equal what /proc/self/cmdline holds
// for this test process.
TEST_P(ProcessMembers, ArgumentsOfTheRunningProgramAreUTF8Strings) {
    auto arguments =
        Member<TAVIarrayStruct* (*)(TAVIobjectStruct*)>("Application", "ArgumentsQVR as String()")(
            tavhost::TheApplication());
    ASSERT_NE(arguments, nullptr);
    std::vector<std::string> read;
    for (int32_t i = 0; i <= tavhost::ArrayUBoundOf(arguments); ++i) {
        auto* element = *static_cast<TAVIstringStruct**>(tavhost::ArrayElementAddress(arguments, i));
        EXPECT_EQ(tavhost::Encoding(element), kTAVIEncodingUTF8);
        read.push_back(tavhost::Bytes(element));
    }
    EXPECT_THAT(read, ElementsAreArray(OwnCommandLine()));
    host().Release(arguments);
}

// The open descriptors of this process.
size_t OpenDescriptors() {
    // The count includes "." and ".." and the descriptor opendir holds. Both counts include them
    // alike, so only a change between the two calls shows.
    size_t count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds)) ++count;
        closedir(fds);
    }
    return count;
}

TEST_P(ProcessMembers, ReadingTheArgumentsLeavesNoFileOpen) {
    auto arguments = Member<TAVIarrayStruct* (*)(TAVIobjectStruct*)>("Application", "ArgumentsQVR as String()");
    const size_t before = OpenDescriptors();
    // Each of the five answers is released at once, so only descriptors left open by the member
    // could change the count.
    for (int i = 0; i < 5; ++i) host().Release(arguments(tavhost::TheApplication()));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_P(ProcessMembers, CurrentProcessIDAndPriorityOfThisProcess) {
    // The class's CurrentProcessID must equal this process's pid.
    EXPECT_EQ(Shared<int32_t (*)()>("ProcessQVR", "CurrentProcessID as integer")(), getpid());
    auto priority = Shared<int32_t (*)(int32_t)>("ProcessQVR", "Priority(ProcessID as integer) as integer");
    // getpriority may legitimately return -1, so errno is cleared first and checked to tell a real
    // failure from that value.
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    EXPECT_EQ(priority(getpid()), own);
    // A process that cannot exist: the system's -1.
    EXPECT_EQ(priority(0x7FFFFFFF), -1);
    // Setting the priority of that process must fail quietly: this process keeps its own nice
    // value, and no exception is raised.
    Shared<void (*)(int32_t, int32_t)>("ProcessQVR", "Priority(ProcessID as integer, assigns value as integer)")(
        0x7FFFFFFF, 10);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own);
    EXPECT_FALSE(tavhost::TakeException());
}

// Instances are named from each host's what text through CaseName.
INSTANTIATE_TEST_SUITE_P(Hosts, ProcessMembers, ::testing::ValuesIn(kProcessHosts),
                         [](const auto& info) { return tavtest::CaseName(info.param.what); });

// ---------------------------------------------------------------------------
// The priority of another process, and the name of the calling thread.

class ProcessSystem : public tavtest::PluginMembersTest {
protected:
    void SetUp() override {
        PluginMembersTest::SetUp();
        // ProcessSystem starts the plug-in on the default host configuration.
        StartPlugin("qvrprocess");
    }
};

// A child waits while its priority is lowered to 10 and read back, so this
// process keeps its own.
TEST_F(ProcessSystem, PriorityOfAnotherProcessIsSetAndReadBack) {
    const int own = getpriority(PRIO_PROCESS, 0);
    // A lower nice value usually needs privilege, so setting 10 from above 10 cannot be checked
    // here.
    if (own > 10) GTEST_SKIP() << "this process runs at nice " << own << ", so 10 would raise a child's priority";
    int gate[2];
    // The gate keeps the child alive. It blocks in read until the parent closes the write end,
    // then read answers 0 and the child exits 0.
    ASSERT_EQ(pipe(gate), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte;
        // The child closes its copy of the write end, or its read would never see end of file.
        close(gate[1]);
        _exit(read(gate[0], &byte, 1) < 0 ? 1 : 0);
    }
    close(gate[0]);
    auto priority = Shared<int32_t (*)(int32_t)>("ProcessQVR", "Priority(ProcessID as integer) as integer");
    auto setPriority =
        Shared<void (*)(int32_t, int32_t)>("ProcessQVR", "Priority(ProcessID as integer, assigns value as integer)");
    // A forked child inherits the parent's nice value, so before any assignment it reads the same.
    EXPECT_EQ(priority(child), own) << "a child starts at its parent's priority";
    setPriority(child, 10);
    EXPECT_EQ(priority(child), 10);
    // The member's answer is confirmed against the system directly, and this process's own value
    // must be unchanged.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(child)), 10);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own);
    close(gate[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Reads the name of one of this process's threads from its comm file; getline drops the trailing
// newline.
std::string ThreadName(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// One name to set and the name the thread must carry afterwards.
struct ThreadNameCase {
    const char* what;
    std::string name;
    std::string expected;  // as the system then names the thread
};

TEST_F(ProcessSystem, ThreadNamesAreSetUpToFifteenBytes) {
    // comm holds at most 15 bytes. The 16 and 20 byte cases expect "before", so a name that does
    // not fit must leave the old one in place rather than be cut short.
    const ThreadNameCase cases[] = {
        {"a short name", "worker", "worker"},
        {"fifteen bytes fit", "fifteen-bytes-x", "fifteen-bytes-x"},
        {"UTF-8 is passed as it is", "z\xC3\xA4hler", "z\xC3\xA4hler"},
        {"twenty bytes leave the name unchanged", "twenty-bytes-long-xx", "before"},
        {"sixteen bytes leave the name unchanged", "sixteen-bytes-xx", "before"},
    };
    // The global method is looked up once and called for each case.
    auto setThreadName = Global<void (*)(TAVIstringStruct*)>("SetThreadNameQVR(name as string)");
    ASSERT_NE(setThreadName, nullptr);
    for (const ThreadNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        TAVIstringStruct* name = String(c.name);
        std::string seen;
        // A thread of its own, so the test's threads keep their names.
        std::thread([&] {
            pthread_setname_np(pthread_self(), "before");
            setThreadName(name);
            // SYS_gettid gives the kernel thread ID that names the thread's entry under
            // /proc/self/task.
            seen = ThreadName(static_cast<pid_t>(syscall(SYS_gettid)));
        }).join();
        EXPECT_EQ(seen, c.expected);
        EXPECT_FALSE(tavhost::TakeException());
        // The name string is released only after the thread that used it has been joined.
        host().Release(name);
    }
}

}  // namespace
