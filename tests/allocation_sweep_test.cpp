// Every registered member of the seven plug-ins, called once as a program
// typically calls it, and then again with memory running out at every point
// of that call in turn, as SQLite tests itself: the host refusing its N-th
// value (string, object, and so block, array, picture...) and every one
// after it, or only that one; and the plug-in's own N-th malloc or new
// refused the same two ways. Each such call must come back (no crash, no
// sanitizer report), answer either what it answers with memory to spare or
// what a failed call answers (nil, 0, false, or OutOfMemoryException), and
// leave the reference ledger balanced and no picture locked.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "classes/application.h"
#include "controls/controls.h"
#include "graphics/png.h"
#include "host_fixture.h"
#include "invoke/arguments.h"
#include "invoke/invoke.h"
#include "language/names.h"
#include "plugin_allocations.h"

namespace {

using tavhost::Host;

// Invoke dispatches on this: a Global is looked up in the registry by plug-in, name and argument
// count; Shared and Method go through the extended class; Method and Property take their instance
// from the first argument, except on the application class, where TheApplication() is used and no
// argument is consumed.
enum class Kind {
    Global,    // a global or module method
    Shared,    // a shared method of a class
    Method,    // a method of a class or of an extension of it, on the instance given first
    Property,  // a property of a class, read from the instance given first
};

// The answer of a call changes from one call to the next (clocks, addresses,
// the screen, the process table), so only its kind is held against a failed one.
constexpr unsigned kVaries = 1;

// One row of the sweep table, built once by Calls(). Rows of one member that differ only in
// argument count reach different overloads, because Pick matches on the count of arguments left
// after the instance is removed.
struct Call {
    Kind kind;
    const char* plugin;
    const char* owner;  // the class, or the extended class; empty for a global
    // For a Global row, FindGlobal matches this against the registered name without regard to
    // case.
    const char* member;
    std::vector<std::string> args;  // $DIR stands for the fixture folder
    // Only kVaries is tested. It makes Sweep compare just the first character of each answer with
    // the reference answer.
    unsigned flags = 0;
    // What the member answers, besides nil, 0 or false, when it cannot do its work.
    std::string failure = "";
};

// Windows and Mac style data of two runs each.
const char* kWinStyles = "hex:1B05417269616C1020300C010A020B0C0D000E";
const char* kMacStyles =
    "hex:0200000000000E00550003007701"
    "0C00FFFF808002010300000010005500150077021200000000000000";
// Expand turns $DIR into folder_. SetUp writes both pictures before every test, and
// TearDownTestSuite deletes them.
const char* kPicture = "png:$DIR/picture.png";
const char* kAlphaPicture = "png:$DIR/alpha.png";
const char* kFile = "path:$DIR/picture.png";

// The vector is a function-local static, so it is built on the first call and shared after that.
// Each test keeps only the rows of its own plug-in, in table order. For example, CloneQVR with
// {kAlphaPicture, kPicture, "3", "5"} uses the first argument as the instance, leaving three
// arguments, so Pick chooses the overload with three non-extends parameters.
const std::vector<Call>& Calls() {
    static const std::vector<Call> calls = {
        // qvrpicture: the Picture extension.
        {Kind::Method, "qvrpicture", "Picture", "RotateQVR", {kPicture, "30", "&cFF000000"}},
        {Kind::Method, "qvrpicture", "Picture", "RotateImageAndMaskQVR", {kAlphaPicture, "45", "false"}},
        {Kind::Method, "qvrpicture", "Picture", "Rotate90QVR", {kPicture}},
        {Kind::Method, "qvrpicture", "Picture", "Rotate180QVR", {kAlphaPicture}},
        {Kind::Method, "qvrpicture", "Picture", "Rotate270QVR", {kPicture}},
        {Kind::Method, "qvrpicture", "Picture", "RotateMemoryQVR", {kPicture, "30"}},
        {Kind::Method, "qvrpicture", "Picture", "MirrorQVR", {kPicture}},
        {Kind::Method, "qvrpicture", "Picture", "VMirrorQVR", {kAlphaPicture}},
        {Kind::Method, "qvrpicture", "Picture", "HMirrorQVR", {kPicture}},
        {Kind::Method, "qvrpicture", "Picture", "MirrorPictureQVR", {kPicture}},
        {Kind::Method, "qvrpicture", "Picture", "VMirrorPictureQVR", {kAlphaPicture}},
        {Kind::Method, "qvrpicture", "Picture", "HMirrorPictureQVR", {kPicture}},
        {Kind::Method, "qvrpicture", "Picture", "CloneQVR", {kPicture}},
        {Kind::Method, "qvrpicture", "Picture", "CloneQVR", {kPicture, "6", "2"}},
        {Kind::Method, "qvrpicture", "Picture", "CloneQVR", {kPicture, kAlphaPicture}},
        {Kind::Method, "qvrpicture", "Picture", "CloneQVR", {kAlphaPicture, kPicture, "3", "5"}},
        {Kind::Method, "qvrpicture", "Picture", "BitmapQVR", {kAlphaPicture}},

        // qvrscreenshot: what the display shows changes with the other tests.
        {Kind::Global, "qvrscreenshot", "", "ScreenshotDisplayQVR", {"0"}, kVaries},
        {Kind::Global, "qvrscreenshot", "", "ScreenshotQVR", {}, kVaries},
        {Kind::Global, "qvrscreenshot", "", "ScreenshotRectQVR", {"0", "0", "8", "6"}, kVaries},
        {Kind::Global, "qvrscreenshot", "", "ScreenshotRectQVR", {"0", "0", "8", "6", "4", "3"}, kVaries},
        {Kind::Global, "qvrscreenshot", "", "ScreenshotStringDisplayQVR", {"0", "0", "0", "0"}, kVaries},
        {Kind::Global, "qvrscreenshot", "", "ScreenshotStringQVR", {"0", "0", "0"}, kVaries},
        {Kind::Global, "qvrscreenshot", "", "ScreenshotFromStringQVR", {"2", "1", "8", "hex:0000FF0000FF0000"}},

        // qvrtext: the Graphics extension.
        {Kind::Method, "qvrtext", "Graphics", "DrawRotatedTextQVR",
         {"graphics:40x30", "30", "Hi", "2", "20", "false", "1.0", "false", "0"}},
        {Kind::Method, "qvrtext", "Graphics", "MeasureRotatedTextQVR", {"graphics:40x30", "Hi", "0", "0", "0"}},

        // qvrutil: the console (standard input is empty here).
        {Kind::Shared, "qvrutil", "StdoutQVR", "Flush", {}},
        {Kind::Shared, "qvrutil", "StdoutQVR", "Write", {""}},
        {Kind::Shared, "qvrutil", "StdoutQVR", "AttachConsole", {"-1"}},
        {Kind::Shared, "qvrutil", "StdoutQVR", "FreeConsole", {}},
        {Kind::Shared, "qvrutil", "StdinQVR", "FreeConsole", {}},
        {Kind::Shared, "qvrutil", "StdinQVR", "AttachConsole", {"-1"}},
        {Kind::Shared, "qvrutil", "StdinQVR", "Flush", {}},
        {Kind::Shared, "qvrutil", "StdinQVR", "IsReady", {}},
        {Kind::Shared, "qvrutil", "StdinQVR", "Read", {"4"}},
        {Kind::Shared, "qvrutil", "StdinQVR", "GetCharacter", {}},
        {Kind::Shared, "qvrutil", "StdinQVR", "ReadInteger", {"0"}},
        {Kind::Shared, "qvrutil", "StdinQVR", "ReadDouble", {"0"}},
        {Kind::Shared, "qvrutil", "StdinQVR", "ReadString", {""}},
        // Style data objects and their lists.
        {Kind::Property, "qvrutil", "StyleDataListQVR", "Count", {"new"}},
        {Kind::Method, "qvrutil", "StyleDataListQVR", "Style", {"new", "1"}},
        // Time zones and encodings.
        {Kind::Method, "qvrutil", "TextEncoding", "InternetNameQVR", {"MacRoman"}},
        // Folder items: the volume's figures change as other tests write files.
        {Kind::Method, "qvrutil", "FolderItem", "VolumeUUIDQVR", {kFile}},
        {Kind::Method, "qvrutil", "FolderItem", "DisplayPathQVR", {kFile, "/"}},
        {Kind::Method, "qvrutil", "FolderItem", "NameExtensionQVR", {kFile}},
        {Kind::Method, "qvrutil", "FolderItem", "NameWithoutExtensionQVR", {kFile}},
        {Kind::Method, "qvrutil", "FolderItem", "VolumeSizeKBQVR", {kFile}, 0, "-1"},
        {Kind::Method, "qvrutil", "FolderItem", "VolumeSizeQVR", {kFile}, 0, "-1"},
        {Kind::Method, "qvrutil", "FolderItem", "VolumeFreeSizeKBQVR", {kFile}, kVaries, "-1"},
        {Kind::Method, "qvrutil", "FolderItem", "VolumeFreeSizeQVR", {kFile}, kVaries, "-1"},
        {Kind::Method, "qvrutil", "FolderItem", "FSSpecQVR", {kFile}},
        {Kind::Method, "qvrutil", "FolderItem", "FSRefQVR", {kFile}},
        {Kind::Method, "qvrutil", "FolderItem", "FSRefNameQVR", {kFile, ""}},
        {Kind::Method, "qvrutil", "FolderItem", "IsFileDataForkOpenReadWriteQVR", {kFile}, 0, "1"},
        {Kind::Method, "qvrutil", "FolderItem", "IsFileResourceForkOpenReadWriteQVR", {kFile}},
        // The global methods.
        {Kind::Global, "qvrutil", "", "ModBusCalculateRTUMessageCRCQVR", {"123456789"}},
        {Kind::Global, "qvrutil", "", "GetVariantArrayQVR", {"array:String:one,two"}},
        {Kind::Global, "qvrutil", "", "EncodingNameQVR", {"café"}},
        {Kind::Global, "qvrutil", "", "GetVariantArrayUboundQVR", {"array:Int32:1,2,3"}},
        {Kind::Global, "qvrutil", "", "GetVariantArrayValueQVR", {"array:String:one,two", "1"}},
        {Kind::Global, "qvrutil", "", "SetVariantArrayValueQVR", {"array:Int32:1,2,3", "1", "nil"}},
        {Kind::Global, "qvrutil", "", "ArrayIsAQVR", {"array:Int32:1,2", "Int32"}},
        {Kind::Global, "qvrutil", "", "ObjectIsAQVR", {"new", "Object"}},
        {Kind::Global, "qvrutil", "", "SetCurrentWorkingDirectoryQVR", {"path:."}},
        {Kind::Global, "qvrutil", "", "DecompileMacStyleDataQVR", {"Hello", kMacStyles}},
        {Kind::Global, "qvrutil", "", "DecompileWinStyleDataQVR", {"Hello", kWinStyles}},
        {Kind::Global, "qvrutil", "", "GetHash32QVR", {"Hello"}},
        {Kind::Global, "qvrutil", "", "GetEncodingOfStringQVR", {"Hello"}},
        {Kind::Global, "qvrutil", "", "SetEncodingOfStringQVR", {"Hello", "&h0600"}},
        {Kind::Global, "qvrutil", "", "StringFromOSTypeQVR", {"&h54455854"}},
        {Kind::Global, "qvrutil", "", "OSTypeFromStringQVR", {"TEXT"}},
        {Kind::Global, "qvrutil", "", "StringToMemoryBlockQVR", {"Hello"}},
        {Kind::Global, "qvrutil", "", "MemoryBlockToStringQVR", {"Hello"}},
        {Kind::Global, "qvrutil", "", "MemoryBlockToStringWithLengthQVR", {"Hello", "3"}},
        {Kind::Global, "qvrutil", "", "CloneStringQVR", {"café"}},
        {Kind::Global, "qvrutil", "", "CloneMemoryBlockQVR", {"Hello"}},
        {Kind::Global, "qvrutil", "", "CloneMemoryBlockWithLengthQVR", {"Hello", "3"}},
        {Kind::Global, "qvrutil", "", "ReturnErrPtrQVR", {}, kVaries},
        {Kind::Global, "qvrutil", "", "ReturnOutPtrQVR", {}, kVaries},
        {Kind::Global, "qvrutil", "", "ReturnInPtrQVR", {}, kVaries},
        {Kind::Global, "qvrutil", "", "BitwiseXORStringBytesQVR", {"Hello", "32"}},
        {Kind::Global, "qvrutil", "", "SleepQVR", {"0.0001"}},
        {Kind::Global, "qvrutil", "", "DelayQVR", {"0.0001"}},
        {Kind::Global, "qvrutil", "", "DelayQVR", {"0.0001", "0"}},
        {Kind::Global, "qvrutil", "", "ShowCursorQVR", {}},
        {Kind::Global, "qvrutil", "", "HideCursorQVR", {}},
        {Kind::Global, "qvrutil", "", "ObscureCursorQVR", {}},
        {Kind::Global, "qvrutil", "", "GetDoubleClickIntervalQVR", {}},
        {Kind::Global, "qvrutil", "", "NewFolderItemFSSpecQVR", {"hex:00"}},
        {Kind::Global, "qvrutil", "", "NewFolderItemFSRefQVR", {"hex:00"}},
        {Kind::Global, "qvrutil", "", "NewFolderItemFSRefNameQVR", {"hex:00", "name"}},
        {Kind::Global, "qvrutil", "", "BacktraceQVR", {"0", "2"}, kVaries},
        {Kind::Global, "qvrutil", "", "MillisecondsQVR", {}, kVaries},
        {Kind::Global, "qvrutil", "", "GetObjectMemoryAddressQVR", {"new"}, kVaries},
        {Kind::Global, "qvrutil", "", "GetStringMemoryAddressQVR", {"Hello"}, kVaries},
        {Kind::Global, "qvrutil", "", "GetTextMemoryAddressQVR", {"Hello"}, kVaries},
        {Kind::Global, "qvrutil", "", "GetAutoMemoryAddressQVR", {"nil"}, kVaries},

        // qvrprocess: the environment, the process table, the application.
        {Kind::Property, "qvrprocess", "EnvironmentQVR", "Count", {"new"}},
        {Kind::Method, "qvrprocess", "EnvironmentQVR", "Lines", {"new"}},
        {Kind::Method, "qvrprocess", "EnvironmentQVR", "Names", {"new"}},
        {Kind::Method, "qvrprocess", "EnvironmentQVR", "Update", {"new"}},
        {Kind::Method, "qvrprocess", "EnvironmentQVR", "Name", {"new", "1"}},
        {Kind::Method, "qvrprocess", "EnvironmentQVR", "Value", {"new", "1"}},
        {Kind::Method, "qvrprocess", "EnvironmentQVR", "Get", {"new", "HOME"}},
        {Kind::Method, "qvrprocess", "EnvironmentQVR", "Add", {"new", "TAVORA_SWEEP", "1"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "TransformProcessType", {"new", "1"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "TransformToForegroundApplication", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "MacProcessSerial", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "WinProcessImagePath", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "WinFullProcessImagePath", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "WinModulePath", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "GetCurrentProcess", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "GetFrontProcess", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "SameAs", {"new", "new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "Bundle", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "Update", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "GetNextProcess", {"new"}, kVaries},
        {Kind::Method, "qvrprocess", "ProcessQVR", "KillProcess", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "KillProcess", {"new", "10"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "QuitProcess", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "GetFirstProcess", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "SetServiceMode", {"new", "false"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "GetProcess", {"new", "hex:00"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "ProcessInformationCFDictionary", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "SetFrontProcessWithOptions", {"new", "0"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "BundleID", {"new"}},
        {Kind::Method, "qvrprocess", "ProcessQVR", "Priority", {"new"}},
        {Kind::Shared, "qvrprocess", "ProcessQVR", "KillProcess", {"0", "0"}},
        {Kind::Shared, "qvrprocess", "ProcessQVR", "CurrentProcessID", {}},
        {Kind::Shared, "qvrprocess", "ProcessQVR", "Priority", {"1"}},
        {Kind::Shared, "qvrprocess", "ProcessQVR", "WinSetPriorityClass", {"1", "0"}},
        {Kind::Shared, "qvrprocess", "ProcessQVR", "WinGetPriorityClass", {"1"}},
        {Kind::Method, "qvrprocess", "Application", "ArgumentsQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "ApplicationFileQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "FrontmostQVR", {"true"}},
        {Kind::Method, "qvrprocess", "Application", "FrontmostQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "ApplicationCreatorCodeQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "ApplicationNameQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "BundleFolderQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "BundleLocalizedStringQVR", {"key"}},
        {Kind::Method, "qvrprocess", "Application", "BundleLocalizedStringQVR", {"key", "table"}},
        {Kind::Method, "qvrprocess", "Application", "BundleResourceFolderItemLocalizedQVR", {"name", "png", "sub"}},
        {Kind::Method, "qvrprocess", "Application", "BundleResourceFolderQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "RegisterHelpBookQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "LookupHelpBookAnchorQVR", {"book", "anchor"}},
        {Kind::Method, "qvrprocess", "Application", "GotoHelpBookPageQVR", {"book", "page", "anchor"}},
        {Kind::Method, "qvrprocess", "Application", "GotoMainHelpBookTOCQVR", {"false"}},
        {Kind::Method, "qvrprocess", "Application", "SearchHelpBookQVR", {"book", "query"}},
        {Kind::Method, "qvrprocess", "Application", "IsBundleQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "LaunchTimeQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "ProcessTimeQVR", {}, kVaries},
        {Kind::Method, "qvrprocess", "Application", "HideMeQVR", {}},
        {Kind::Method, "qvrprocess", "Application", "HideOthersQVR", {}},
        {Kind::Global, "qvrprocess", "", "CountProcessesQVR", {}, kVaries},
        {Kind::Global, "qvrprocess", "", "SetThreadNameQVR", {"sweep"}},

        // libTWNetCodecs.
        {Kind::Global, "libTWNetCodecs", "", "EncodeBase64", {"Hello, world", "4"}},
        {Kind::Global, "libTWNetCodecs", "", "DecodeBase64", {"SGVs\r\nbG8=", "UTF-8"}},
        {Kind::Global, "libTWNetCodecs", "", "EncodeQuotedPrintable", {"café = ok"}},
        {Kind::Global, "libTWNetCodecs", "", "DecodeQuotedPrintable", {"caf=C3=A9=\r\n!", "nil"}},
        {Kind::Global, "libTWNetCodecs", "", "EncodeURLComponent", {"a b/é"}},
        {Kind::Global, "libTWNetCodecs", "", "DecodeURLComponent", {"a%20b%C3%A9", "UTF-8"}},
    };
    // The returned reference stays valid for the whole process, which lets the test keep `const
    // Call&` across every Sweep run.
    return calls;
}

// Every property of these classes is read from a new instance.
const std::vector<std::pair<const char*, const char*>> kPropertyClasses = {
    {"qvrutil", "StyleDataQVR"}, {"qvrutil", "TimeZoneQVR"}, {"qvrprocess", "ProcessQVR"}};
// Process figures change between two reads.
const std::set<std::string> kVaryingProperties = {"CPUTime", "MemoryFree", "MemorySize"};

// What a program sees of an answer, in a form two answers compare in.
struct Answer {
    // Sweep compares this whole, or only its first character for varying calls. It is also
    // compared with a row's failure text, such as "-1".
    std::string text;
    bool failed = false;  // what a failed call answers: nil, 0, false, nothing, OutOfMemoryException
};

// A property's value as text; a String or Object in it is released.
std::string PropertyText(const tavhost::PropertySpec& spec, tavhost::PropertyValue& value) {
    // Each category gets its own text form, so a String that differs only by nil versus "" still
    // shows as different.
    std::string text;
    switch (spec.category) {
    case tavhost::PropertyCategory::String:
        text = value.reference ? "\"" + tavhost::Bytes(static_cast<TAVIstringStruct*>(
                                             const_cast<void*>(value.reference->handle))) + "\""
                               : "nil";
        break;
    case tavhost::PropertyCategory::Object: text = value.reference ? "object" : "nil"; break;
    // std::to_string writes six decimals, so a Single or Double of 13 reads "13.000000".
    case tavhost::PropertyCategory::Real: text = std::to_string(value.real); break;
    // Integers, Booleans and every other category are held as integers, so a Boolean true reads
    // "1".
    default: text = std::to_string(value.integer);
    }
    // The reference the read made is released against the ledger here. Without this, RunOnce's
    // LiveSince check would report every String or Object property as left live.
    if (value.reference) Host::Instance().ledger().Release(value.reference->handle, value.reference->kind, "test");
    return text;
}

// A raised exception is checked before the result slot is read. Only OutOfMemoryException counts
// as a failed answer; any other exception is kept as text so Sweep can compare it.
Answer AnswerOf(const tavhost::Invocation& call) {
    if (call.raised) return {"raises " + call.raised->className, call.raised->className == "OutOfMemoryException"};
    const tavhost::Result& r = call.result;
    // A raw slot of all zero bits is how nil, 0, 0.0 and false look, and each of these counts as a
    // failed answer.
    const bool zero = r.slot().u64 == 0;
    switch (r.type().category) {
    // A method that answers nothing always counts as failed, so its memory-failure runs are judged
    // only by getting back without a crash and by the ledger and lock checks in RunOnce.
    case tavhost::TypeCategory::Void: return {"nothing", true};
    case tavhost::TypeCategory::String:
        return {r.string() ? "\"" + tavhost::Bytes(r.string()) + "\"" : "nil", zero};
    case tavhost::TypeCategory::Object: {
        TAVIobjectStruct* o = r.object();
        if (!o) return {"nil", true};
        // The class and every property, so that an object that holds only
        // part of what it should shows.
        std::string text = tavhost::ClassName(o);
        // The picture's size goes into the text, for example " 5x3" for a picture the size of the
        // fixture images, so a picture built at the wrong size does not match.
        if (tavhost::IsPicture(o))
            text += " " + std::to_string(tavhost::PictureWidth(reinterpret_cast<TAVIpictureStruct*>(o))) + "x" +
                    std::to_string(tavhost::PictureHeight(reinterpret_cast<TAVIpictureStruct*>(o)));
        // Each property read here goes through PropertyText, which releases any reference it
        // holds, so reading properties for the answer leaves the ledger balanced.
        if (const tavhost::HostClass* cls = tavhost::FindClass(tavhost::ClassName(o))) {
            for (const tavhost::PropertySpec* p : cls->AllProperties()) {
                tavhost::PropertyValue value;
                if (tavhost::ReadProperty(o, *p, value)) text += " " + p->name + "=" + PropertyText(*p, value);
            }
        }
        // An object answer never counts as failed. Under memory pressure it must match the
        // reference text exactly: same class, same size and every property.
        return {text, false};
    }
    case tavhost::TypeCategory::Real: return {std::to_string(r.real()), zero};
    default: return {std::to_string(r.integer()), zero};
    }
}

// Where memory runs out in one sweep call.
struct Failure {
    bool plugin;    // the plug-in's own malloc/new, else the host's values
    uint64_t nth;   // 0: none
    bool andAfter;  // every one from the nth on, else only the nth
    // For example, {plugin=true, nth=3, andAfter=false} describes itself as "plug-in allocation 3
    // alone". This text labels every expectation a run fails.
    std::string Describe() const {
        return std::string(plugin ? "plug-in" : "host") + " allocation " + std::to_string(nth) +
               (andAfter ? " and after" : " alone");
    }
};

// The suite state is made of static members because Watch is handed to the host as a plain
// function and can reach nothing else. Watch and RunOnce exchange failPlugin_ and hostCounted_
// around each call.
class AllocationSweepTest : public tavtest::HostTest {
protected:
    // This runs once before all parameters. The temporary folder holds the fixture pictures, and
    // Watch stays registered with the host until TearDownTestSuite removes it.
    static void SetUpTestSuite() {
        // Members that read standard input find it empty, instead of waiting.
        std::freopen("/dev/null", "r", stdin);
        char pattern[] = "/tmp/tavsweep-XXXXXX";
        folder_ = mkdtemp(pattern);
        // From here on, the host calls Watch(true) as each plug-in call begins and Watch(false) as
        // it ends.
        Host::Instance().WatchCalls(&Watch);
    }
    // Watch is removed before the files are deleted. The two pictures are deleted before the
    // folder, because rmdir removes only an empty folder.
    static void TearDownTestSuite() {
        Host::Instance().WatchCalls(nullptr);
        std::remove((folder_ + "/picture.png").c_str());
        std::remove((folder_ + "/alpha.png").c_str());
        rmdir(folder_.c_str());
    }

    // The base SetUp runs first, and the pictures are written again for every test, so each
    // plug-in sees the same files.
    void SetUp() override {
        tavtest::HostTest::SetUp();
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "screenshots and controls need the suite's X server";
        // Two small pictures, one of them with alpha, with a pixel each of
        // its own so that turns and mirrors differ.
        for (const auto& [name, alpha] : {std::pair{"picture.png", false}, std::pair{"alpha.png", true}}) {
            tavhost::Pixels pixels;
            pixels.width = 5;
            pixels.height = 3;
            // The loop makes 15 pixels, which is 5 by 3. i * 0x110F07 gives each pixel its own
            // colour. The largest, i = 14, gives 0xEED262, which stays below 0x01000000, so the OR
            // never changes the alpha byte. In alpha.png the odd pixels get alpha 0x80, for
            // example i = 1 gives 0x80110F07.
            for (int32_t i = 0; i < 15; ++i)
                pixels.argb.push_back((alpha && i % 2 ? 0x80000000u : 0xFF000000u) | uint32_t(i * 0x110F07));
            std::string error;
            ASSERT_TRUE(tavhost::WritePng(folder_ + "/" + name, pixels, alpha, error)) << error;
        }
    }

    // Loads the plug-in once for this test; its allocations are watched.
    void Start(const std::string& plugin) {
        tavhost::Plugin& loaded = Load(plugin);
        EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), ::testing::IsEmpty());
        std::string error;
        ASSERT_TRUE(tavtest::WatchPluginAllocations(loaded.handle(), &error)) << error;
    }

    // Every $DIR is replaced, for example "png:$DIR/picture.png" becomes "png:" followed by the
    // mkdtemp folder and "/picture.png".
    static std::string Expand(std::string text) {
        for (size_t at; (at = text.find("$DIR")) != std::string::npos;) text.replace(at, 4, folder_);
        return text;
    }

    // Runs `call` with memory running out as `failure` says; what it answered.
    template <class Make>
    Answer RunOnce(Make make, const Failure& failure, uint64_t* hostCount, uint64_t* pluginCount) {
        // The mark is taken before the call, so LiveSince lists only the references this run made
        // and did not release.
        const uint64_t mark = host().ledger().Mark();
        Answer answer;
        {
            // Host failures are armed only for a host Failure with nth set. failPlugin_ is reset
            // to an empty Failure for every other run, so an earlier plug-in failure does not
            // reach this call.
            if (!failure.plugin && failure.nth) host().FailAllocationsInNextCall(failure.nth, failure.andAfter);
            failPlugin_ = failure.plugin ? failure : Failure{};
            answer = make();
        }
        // Both counts come from Watch and the plug-in hook. Sweep reads them only from the
        // reference run, to know how many allocation points it must fail.
        if (hostCount) *hostCount = hostCounted_;
        if (pluginCount) *pluginCount = tavtest::PluginAllocationsCounted();
        EXPECT_THAT(host().ledger().LiveSince(mark), ::testing::IsEmpty()) << failure.Describe();
        EXPECT_THAT(host().ledger().problems(), ::testing::IsEmpty()) << failure.Describe();
        EXPECT_THAT(tavhost::PicturesStillLocked(), ::testing::IsEmpty()) << failure.Describe();
        // The problems are cleared so that the next run's expectations report only that run's own
        // problems.
        host().ledger().ClearProblems();
        return answer;
    }

    // The call with memory to spare, then failing at every point of it.
    template <class Make>
    void Sweep(const std::string& what, Make make, bool varies, const std::string& failureAnswer = "") {
        SCOPED_TRACE(what);
        uint64_t hosts = 0, plugins = 0;
        const Answer expected = RunOnce(make, {}, &hosts, &plugins);
        // The reference run must not run out of memory itself, because then there would be nothing
        // to compare the failing runs against.
        ASSERT_NE(expected.text, "raises OutOfMemoryException") << what << " fails with memory to spare";
        // An exception whose class the host cannot make is raised as a RuntimeException.
        const bool raises = expected.text.rfind("raises ", 0) == 0;
        for (bool plugin : {false, true}) {
            const uint64_t count = plugin ? plugins : hosts;
            for (uint64_t nth = 1; nth <= count; ++nth) {
                for (bool andAfter : {true, false}) {
                    const Failure failure{plugin, nth, andAfter};
                    const Answer got = RunOnce(make, failure, nullptr, nullptr);
                    // A failing run passes when it gives a failed answer, the row's own failure
                    // text, or a RuntimeException where the reference run raised an exception too.
                    if (got.failed || got.text == failureAnswer || (raises && got.text == "raises RuntimeException"))
                        continue;
                    // For a varying call only the first character is held. "12" and "97" both
                    // pass, but "nil" against a number, or a quoted string against nil, fails.
                    if (varies) {
                        EXPECT_EQ(got.text.substr(0, 1), expected.text.substr(0, 1)) << failure.Describe();
                    } else {
                        EXPECT_EQ(got.text, expected.text) << failure.Describe();
                    }
                }
            }
        }
        // Setting TAV_SWEEP_VERBOSE prints each member's allocation counts and reference answer.
        if (std::getenv("TAV_SWEEP_VERBOSE"))
            std::printf("  %s: %llu host, %llu plug-in: %s\n", what.c_str(), static_cast<unsigned long long>(hosts),
                        static_cast<unsigned long long>(plugins), expected.text.c_str());
        // Both maps are keyed by currentPlugin_, so each parameter reports its own totals at the
        // end of the test.
        ++swept_[currentPlugin_];
        runs_[currentPlugin_] += 1 + 2 * (hosts + plugins);
    }

    // The call of a table row, as a program makes it.
    Answer Invoke(const Call& call) {
        std::vector<std::string> args;
        for (const std::string& a : call.args) args.push_back(Expand(a));
        tavhost::Invocation invocation;
        if (call.kind == Kind::Global) {
            const tavhost::CallableMethod* method = FindGlobal(call);
            // "not found" is not a failed answer, so every run answers it alike. FindGlobal has
            // already recorded the test failure.
            if (!method) return {"not found", false};
            invocation = tavhost::Invoke(*method, args);
        } else {
            tavhost::HostClass* cls = tavhost::ExtendedClass(call.owner);
            EXPECT_NE(cls, nullptr) << call.owner;
            if (!cls) return {"not found", false};
            if (call.kind == Kind::Shared) {
                auto found = Pick(cls->SharedMethodsNamed(call.member), args.size());
                if (!found.second) return {"not found", false};
                invocation = tavhost::Invoke(found.second, *found.first, args);
            } else {
                tavhost::ArgumentValues instanceValue;
                // Application members work on the running application, so their rows give no
                // instance argument and args is left whole.
                TAVIobjectStruct* instance = tavhost::TheApplication();
                if (cls != tavhost::ApplicationClass()) {
                    // instanceValue is declared in this block, so whatever ArgumentFromText builds
                    // for the instance lives until the invocation returns.
                    instance = MakeInstance(call.owner, args.front(), instanceValue);
                    args.erase(args.begin());
                }
                // Property rows end here, through the getter within a call bracket, and never use
                // the method lookup below.
                if (call.kind == Kind::Property) return ReadProperty(cls, instance, call.member);
                auto found = Pick(cls->MethodsNamed(call.member), args.size());
                if (!found.second) return {"not found", false};
                invocation = tavhost::InvokeOn(instance, found.second, *found.first, args);
            }
        }
        // A refused invocation records its reason but is still turned into an Answer, so the sweep
        // goes on.
        EXPECT_TRUE(invocation.called()) << invocation.refusal;
        return AnswerOf(invocation);
    }

    // Unlike Pick, this counts every declared parameter. That fits globals, which extend nothing.
    // The first registration that matches wins.
    const tavhost::CallableMethod* FindGlobal(const Call& call) {
        for (const tavhost::CallableMethod& m : tavhost::Registry::Instance().methods())
            if (m.plugin == call.plugin && tavhost::EqualsNoCase(m.declaration.name, call.member) &&
                m.declaration.parameters.size() == call.args.size())
                return &m;
        ADD_FAILURE() << call.member << " taking " << call.args.size() << " is not registered";
        return nullptr;
    }

    // Parameters marked extends are not counted, because the instance is passed apart from args.
    // For example, an extension method on Picture declared with the Picture plus two Integers
    // matches a count of 2.
    static std::pair<const tavhost::Declaration*, TAVIfunction> Pick(
        const std::vector<std::pair<const tavhost::Declaration*, TAVIfunction>>& candidates, size_t count) {
        for (const auto& candidate : candidates) {
            size_t parameters = 0;
            for (const tavhost::Parameter& p : candidate.first->parameters) parameters += p.extends ? 0 : 1;
            if (parameters == count) return candidate;
        }
        ADD_FAILURE() << "no member taking " << count;
        return {nullptr, nullptr};
    }

    // A parameter called "instance", typed as the class, is made up here so that the host's
    // argument conversion builds the object from text such as "new" or a picture path.
    static TAVIobjectStruct* MakeInstance(const std::string& className, const std::string& text,
                                          tavhost::ArgumentValues& values) {
        tavhost::Parameter self;
        self.name = "instance";
        self.type = className;
        return static_cast<TAVIobjectStruct*>(
            tavhost::ArgumentFromText(self, tavhost::CallTypeOf(className, false), text, values).pointer);
    }

    // A property read as a program reads it: through the plug-in's getter,
    // within a call of its own.
    Answer ReadProperty(tavhost::HostClass* cls, TAVIobjectStruct* instance, const std::string& name) {
        const tavhost::PropertySpec* spec = cls->FindProperty(name);
        EXPECT_NE(spec, nullptr) << name;
        if (!spec) return {"not found", false};
        tavhost::PropertyValue value;
        host().CallBegins();
        const bool read = tavhost::ReadProperty(instance, *spec, value);
        host().CallEnds();
        if (!read) return {"not readable", false};
        // A property answer counts as failed when it holds no reference and both its integer and
        // real parts are zero, for example a Count that reads 0.
        const bool empty = !value.reference && value.integer == 0 && value.real == 0;
        return {PropertyText(*spec, value), empty};
    }

    // Failing and counting plug-in allocations is switched on only between these two events.
    // Allocations the fixture makes between calls therefore neither fail nor add to the count.
    static void Watch(bool begins) {
        if (begins) {
            tavtest::FailPluginAllocations(failPlugin_.nth, failPlugin_.andAfter);
            tavtest::CountPluginAllocations(true);
        } else {
            tavtest::CountPluginAllocations(false);
            hostCounted_ = Host::Instance().allocationsInLastCall();
        }
    }

    // These are inline statics, so they need no definition outside the class. They last across
    // every parameter of the suite.
    static inline std::string folder_;
    static inline Failure failPlugin_;
    static inline uint64_t hostCounted_ = 0;
    static inline std::map<std::string, int> swept_;
    static inline std::map<std::string, uint64_t> runs_;
    // Each test sets this before sweeping, and Sweep uses it as the key of swept_ and runs_.
    std::string currentPlugin_;
};

// What each control property is set to, by its type.
std::string ControlValue(std::string type) {
    for (char& c : type) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (type == "string") return "Save";
    if (type == "boolean") return "true";
    if (type == "color") return "&c336699";
    // The picture path still holds $DIR here. SweepControls passes it through Expand.
    if (type == "picture") return kPicture;
    if (type == "single" || type == "double") return "13";
    return "1";
}

// The arguments of each control method, by its name.
const std::map<std::string, std::vector<std::string>> kControlMethodArguments = {
    {"DeleteAllRows", {}},
    {"AddRow", {"one"}},
    {"AddSeparator", {}},
    {"RemoveRow", {"0"}},
    {"InsertRow", {"0", "two"}},
    {"List", {"0"}},
    {"addActionNotificationReceiver", {"nil"}},
    {"removeActionNotificationReceiver", {"nil"}},
};

// When the text does not parse, this records a failure and returns an empty Declaration, so the
// caller still goes on.
tavhost::Declaration Parsed(const std::string& text) {
    auto parsed = tavhost::ParseMethodDeclaration(text);
    EXPECT_TRUE(std::holds_alternative<tavhost::Declaration>(parsed)) << text;
    return std::holds_alternative<tavhost::Declaration>(parsed) ? std::get<tavhost::Declaration>(parsed)
                                                                : tavhost::Declaration{};
}

// Each instance is one plug-in, named by the parameter. The test sweeps its table rows, its
// property classes and its controls.
class EveryMember : public AllocationSweepTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The members the plug-in registered, as functions and "Class.Property",
    // read from the host's listing of what it registered.
    std::set<std::string> Registered() {
        std::set<std::string> members;
        for (const tavhost::CallableMethod& m : tavhost::Registry::Instance().methods())
            if (m.plugin == GetParam()) members.insert(Key(m.function));
        std::istringstream listing(tavhost::Registry::Instance().Listing(GetParam()));
        tavhost::HostClass* cls = nullptr;
        for (std::string line; std::getline(listing, line);) {
            const size_t bracket = line.find("  [");
            // A trailing "  [" note is cut off first, so it cannot end up in a parsed declaration
            // or a property name.
            if (bracket != std::string::npos) line.resize(bracket);
            if (line.rfind("  class ", 0) == 0) {
                cls = tavhost::FindClass(line.substr(8));
                EXPECT_NE(cls, nullptr) << line;
            } else if (line.rfind("  ", 0) == 0 && line[2] != ' ') {
                cls = nullptr;
            } else if (cls && line.rfind("    method ", 0) == 0) {
                members.insert(Key(cls->FindMethod(Parsed(line.substr(11)))));
            } else if (cls && line.rfind("    shared method ", 0) == 0) {
                members.insert(Key(cls->FindSharedMethod(Parsed(line.substr(18)))));
            } else if (cls && line.rfind("    property ", 0) == 0) {
                members.insert(cls->name() + "." + line.substr(13, line.find(' ', 13) - 13));
            }
        }
        return members;
    }

    // Keys are function addresses, so two declarations that share one function count as one
    // member, and an overload is told apart from its siblings.
    static std::string Key(TAVIfunction function) {
        char text[32];
        std::snprintf(text, sizeof text, "function %p", reinterpret_cast<void*>(function));
        return text;
    }

    // The function a table row calls, or "Class.Property".
    std::string KeyOf(const Call& call) {
        if (call.kind == Kind::Property) return std::string(tavhost::ExtendedClass(call.owner)->name()) + "." + call.member;
        if (call.kind == Kind::Global) {
            const tavhost::CallableMethod* m = FindGlobal(call);
            return m ? Key(m->function) : "";
        }
        tavhost::HostClass* cls = tavhost::ExtendedClass(call.owner);
        const bool instance = call.kind == Kind::Method && cls != tavhost::ApplicationClass();
        const size_t count = call.args.size() - (instance ? 1 : 0);
        return Key(Pick(call.kind == Kind::Shared ? cls->SharedMethodsNamed(call.member)
                                                  : cls->MethodsNamed(call.member),
                        count)
                       .second);
    }

    // Each control made afresh for every run, so that what it keeps of a
    // run goes with it, and its properties set, its methods called, drawn
    // and clicked.
    void SweepControls() {
        for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
            // Only Control records this plug-in registered and the host accepted are swept.
            if (r.kind != tavhost::RecordKind::Control || !r.accepted || r.plugin != GetParam()) continue;
            const auto& record = *static_cast<const TAVIcontrol*>(r.record);
            const std::string name = record.name;
            const auto on = [&](auto action) {
                // The action is copied into the closure, while record stays in the registry. What
                // the action refers to by reference lives until its Sweep returns.
                return [&record, action] {
                    TAVIcontrolInstance* control = tavhost::NewControl(
                        record.name, {0, 0, int16_t(record.defaultHeight), int16_t(record.defaultWidth)});
                    EXPECT_NE(control, nullptr) << record.name;
                    if (!control) return Answer{"not made", false};
                    const Answer answer = action(control);
                    Host::Instance().Release(control);
                    return answer;
                };
            };
            for (uint32_t i = 0; i < record.propertyCount; ++i) {
                const TAVIproperty& p = tavhost::PropertyAt(record.properties, i, record.version);
                const std::string type = p.type;
                const std::string parameter = std::to_string(p.parameter);
                // TAVI_DIRECT_ACCESS marks a property with no function to call, so it is skipped
                // the same as a missing setter or getter.
                if (p.setter && p.setter != TAVI_DIRECT_ACCESS) {
                    // Setters and getters are called with a declaration built here: the property's
                    // own parameter first, then, for a setter, the value of its type.
                    const auto set = Parsed("Set(parameter As Integer, value As " + type + ")");
                    const std::string value = Expand(ControlValue(type));
                    Sweep(name + "." + p.name + "=", on([&](TAVIcontrolInstance* control) {
                              return AnswerOf(tavhost::InvokeOn(reinterpret_cast<TAVIobjectStruct*>(control), p.setter,
                                                                set, {parameter, value}));
                          }),
                          false);
                }
                if (p.getter && p.getter != TAVI_DIRECT_ACCESS) {
                    const auto get = Parsed("Get(parameter As Integer) As " + type);
                    Sweep(name + "." + p.name, on([&](TAVIcontrolInstance* control) {
                              return AnswerOf(tavhost::InvokeOn(reinterpret_cast<TAVIobjectStruct*>(control), p.getter,
                                                                get, {parameter}));
                          }),
                          false);
                }
            }
            for (uint32_t i = 0; i < record.methodCount; ++i) {
                const TAVImethodDefinition& m = tavhost::MethodAt(record.methods, i, record.version);
                const auto declaration = Parsed(m.declaration);
                const auto args = kControlMethodArguments.find(declaration.name);
                // An ASSERT inside a void method returns only from SweepControls. The remaining
                // controls of this plug-in are then left unswept.
                ASSERT_NE(args, kControlMethodArguments.end()) << "no arguments for " << m.declaration;
                Sweep(name + "." + m.declaration, on([&](TAVIcontrolInstance* control) {
                          return AnswerOf(tavhost::InvokeOn(reinterpret_cast<TAVIobjectStruct*>(control), m.function,
                                                            declaration, args->second));
                      }),
                      false);
            }
            // Drawn by the window, and clicked in its middle.
            Sweep(name + " drawn", on([](TAVIcontrolInstance* control) {
                      tavhost::ClearControlPixels(control);
                      Host::Instance().CallBegins();
                      tavhost::RedrawControl(control);
                      Host::Instance().CallEnds();
                      return Answer{"drawn", false};
                  }),
                  false);
            const TAVIcontrolBehaviour* behaviour = record.behaviour;
            // The click lands at the control's middle by integer division, for example (50, 11)
            // for a default size of 100 by 22. mouseUp is sent only when mouseDown claimed the
            // click.
            if (behaviour->mouseDown) {
                const int32_t x = int32_t(record.defaultWidth / 2), y = int32_t(record.defaultHeight / 2);
                Sweep(name + " clicked", on([=](TAVIcontrolInstance* control) {
                          Host::Instance().CallBegins();
                          const bool claimed = behaviour->mouseDown(control, x, y);
                          if (claimed && behaviour->mouseUp) behaviour->mouseUp(control, x, y);
                          Host::Instance().CallEnds();
                          return Answer{claimed ? "claimed" : "passed", false};
                      }),
                      false);
            }
        }
    }
};

// The table rows run first, then the properties of the listed classes, then the controls. After
// that, every registered member must be among the keys gathered in `called`.
TEST_P(EveryMember, AnswersAsItMayWhenMemoryRunsOut) {
    currentPlugin_ = GetParam();
    Start(GetParam());
    std::set<std::string> called;
    for (const Call& call : Calls()) {
        if (call.plugin != GetParam()) continue;
        // Keys are gathered even for rows that answer "not found", so the final check lines up
        // with Registered().
        called.insert(KeyOf(call));
        Sweep(std::string(call.owner) + "." + call.member + " with " + std::to_string(call.args.size()),
              [&] { return Invoke(call); }, call.flags & kVaries, call.failure);
    }
    for (const auto& [plugin, className] : kPropertyClasses) {
        if (plugin != GetParam()) continue;
        for (const tavhost::PropertySpec* p : tavhost::FindClass(className)->AllProperties()) {
            // The member pointer comes from the PropertySpec, which outlives read and every Sweep
            // run made with it.
            const Call read{Kind::Property, plugin, className, p->name.c_str(), {"new"}};
            called.insert(KeyOf(read));
            Sweep(std::string(className) + "." + p->name, [&] { return Invoke(read); },
                  kVaryingProperties.count(p->name) != 0);
        }
    }
    SweepControls();
    // Any member in the plug-in's registration or listing that no table row or property read
    // reached fails here, by name.
    for (const std::string& member : Registered())
        EXPECT_TRUE(called.count(member)) << member << " of " << GetParam() << " is not swept";
    std::printf("[ swept    ] %s: %d members, %llu calls\n", GetParam().c_str(), swept_[GetParam()],
                static_cast<unsigned long long>(runs_[GetParam()]));
}

// Each plug-in in AllPlugins() becomes one case, named through CaseName so the parameter gives a
// valid test name.
INSTANTIATE_TEST_SUITE_P(Plugins, EveryMember, ::testing::ValuesIn(tavtest::AllPlugins()),
                         [](const auto& info) { return tavtest::CaseName(info.param); });

}  // namespace
