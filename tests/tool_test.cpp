// The command-line tool as a user runs it: a separate process on the built
// plug-ins, judged by what it prints and the status it exits with.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdlib.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/png.h"
#include "program_run.h"
#include "private_display.h"

namespace {

// kTool and kProbe are whole paths taken from build macros; every other plug-in path joins the
// plug-in folder macro with a fixed file name.
const std::string kTool = TAV_TOOL_PATH;
const std::string kCodecs = std::string(TAV_PLUGIN_DIR) + "/libTWNetCodecs.so";
const std::string kProbe = TAV_PROBE_PATH;
const std::string kUtil = std::string(TAV_PLUGIN_DIR) + "/qvrutil.so";
// Stand for the plug-ins' paths in the cases' arguments.
const std::string kCodecsToken = "{codecs}";
// Expand replaces {probe} and {text} but PictureFiles::Run does not, so cases that use these two
// tokens belong in kCases.
const std::string kProbeToken = "{probe}";
const std::string kUtilToken = "{util}";
// Each path below is paired with the token that follows it, and an argument is replaced only when
// it equals the token as a whole.
const std::string kProcess = std::string(TAV_PLUGIN_DIR) + "/qvrprocess.so";
const std::string kProcessToken = "{process}";
const std::string kText = std::string(TAV_PLUGIN_DIR) + "/qvrtext.so";
const std::string kTextToken = "{text}";
const std::string kScreenshot = std::string(TAV_PLUGIN_DIR) + "/qvrscreenshot.so";
const std::string kScreenshotToken = "{screenshot}";
// Only PictureFiles::Run replaces this token; Expand leaves it as it stands.
const std::string kFacetKit = std::string(TAV_PLUGIN_DIR) + "/libTWFacetKit.so";
const std::string kFacetKitToken = "{facetkit}";

// How the tool prints a UTF-8 string element of an array result.
std::string Element(int index, const std::string& text) {
    // The index and the byte count print in decimal, and the count is of UTF-8 bytes rather than
    // characters, so Element(1, "café") would end in "(5 bytes, encoding UTF-8 0x8000100)". The
    // argv cases use it, where one element is the tool's own path.
    return "  (" + std::to_string(index) + ") = \"" + text + "\" (" + std::to_string(text.size()) +
           " bytes, encoding UTF-8 0x8000100)";
}

using Outcome = tavtest::ProgramOutcome;

// By default the tool gets no standard input and keeps its two streams apart. Only the ToolOrder
// test sets oneStream, and there it expects the tool's report inside out.
Outcome RunTool(const std::vector<std::string>& args, const std::string& input = {}, bool oneStream = false) {
    return tavtest::RunProgram(kTool, args, input, oneStream);
}

// One row of kCases holds the tool's arguments, the status it must exit with, and what its
// standard output and error must contain.
struct ToolCase {
    // errHas is stored as a bare pointer, so it must point at a literal or other storage that
    // outlives the table. input defaults to empty, which is what most rows give.
    ToolCase(const char* name, std::vector<std::string> args, int status, std::vector<std::string> out, bool exact,
             const char* errHas, std::string input = {})
        : name(name), args(std::move(args)), status(status), out(std::move(out)), exact(exact), errHas(errHas),
          input(std::move(input)) {}

    // Also serves as the test name's suffix, so it must be unique within kCases and made only of
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    // The cases expect 0 for success and 2 for a refused command line or unknown member. They
    // expect 1 where the call raised an exception or --out was left with nothing to write.
    int status;
    // With `exact`, standard output is these lines and nothing else;
    // otherwise each must occur, in this order.
    std::vector<std::string> out;
    bool exact;
    const char* errHas;  // a fragment of standard error, or null
    std::string input;   // the tool's standard input
};

// Test listings show a case by its name, not its bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

// Takes the arguments by value and returns the changed copy, so the table stays as written between
// runs. A token is replaced only when it is the whole argument; {facetkit} and {dir} are not known
// here.
std::vector<std::string> Expand(std::vector<std::string> args) {
    // A replaced argument is a path and cannot equal a later token, so the order of these checks
    // does not matter.
    for (std::string& a : args) {
        if (a == kCodecsToken) a = kCodecs;
        if (a == kProbeToken) a = kProbe;
        if (a == kUtilToken) a = kUtil;
        if (a == kProcessToken) a = kProcess;
        if (a == kTextToken) a = kText;
        if (a == kScreenshotToken) a = kScreenshot;
    }
    return args;
}

class ToolTest : public testing::TestWithParam<ToolCase> {};

// Each instance runs the tool once, as its own process, and judges only what comes back: the exit
// status, standard output and standard error.
TEST_P(ToolTest, PrintsAndExitsAsExpected) {
    const ToolCase& c = GetParam();
    // Tokens are expanded just before the run, and the row's input becomes the whole of the
    // child's standard input. Cases such as SharedMethodAtTheEndOfInputGivesNil rely on an empty
    // input reading as end of input.
    Outcome outcome = RunTool(Expand(c.args), c.input);
    // Standard error is attached to each failure message, so a wrong status also shows what the
    // tool complained about.
    EXPECT_EQ(outcome.status, c.status) << "stderr: " << outcome.err;
    // In exact mode every line ends in a newline, the last one too. So {"nil"} stands for the
    // output "nil\n", and an empty list means no output at all.
    if (c.exact) {
        std::string expected;
        for (const std::string& line : c.out) expected += line + "\n";
        EXPECT_EQ(outcome.out, expected) << "stderr: " << outcome.err;
    } else {
        // at moves past the end of each match, so fragments must appear in the listed order and
        // must not overlap. For example, "ab" then "b" against "ab" fails, because the second
        // search starts at 2.
        size_t at = 0;
        for (const std::string& fragment : c.out) {
            size_t found = outcome.out.find(fragment, at);
            // ASSERT ends the test at the first missing fragment, so later fragments and the
            // errHas check are not reached for that case.
            ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << fragment << "\nstdout:\n"
                                                << outcome.out;
            at = found + fragment.size();
        }
    }
    // A null errHas puts no demand on standard error, so such a case may print anything there.
    if (c.errHas) {
        EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << "stderr: " << outcome.err;
    }
}

// Words after the method are its arguments in declared order. Prefixes such as hex:, text:, path:,
// array:TYPE: and graphics: say how an argument is read, and nil or new give a nil or a fresh
// object. An assignment prints what the getter gives afterwards, so Scaled=57 prints 50.
// 2147483648 is one past the largest 32-bit integer, and in array:Int8:1,300 the element at index
// 1 is out of range. With --argv a,,b the child's arguments stop at the empty item, giving upper
// bound 1. Rows with seven entries also supply standard input.
const ToolCase kCases[] = {
    {"EncodingAbcGivesAsciiBase64",
     {"call", "{codecs}", "EncodeBase64", "abc"}, 0,
     {R"("YWJj" (4 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"DecodingTakesTheGivenEncoding",
     {"call", "{codecs}", "DecodeBase64", "YWJj", "UTF-8"}, 0,
     {R"("abc" (3 bytes, encoding UTF-8 0x8000100))"}, true, nullptr},
    {"HexArgumentPassesRawBytes",
     {"call", "{codecs}", "EncodeBase64", "hex:00FFFE"}, 0,
     {R"("AP/+" (4 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"BinaryResultIsEscaped",
     {"call", "{codecs}", "DecodeBase64", "AP/+"}, 0,
     {R"("\x00\xFF\xFE" (3 bytes, encoding none 0xFFFF))"}, true, nullptr},
    // Text prints as its characters, whatever encoding it converts from; only
    // what would break the line or hide what it is comes escaped.
    {"Utf8StringPrintsAsItsCharacters",
     {"call", "{codecs}", "DecodeBase64", "Y2Fmw6k=", "UTF-8"}, 0,
     {R"("café" (5 bytes, encoding UTF-8 0x8000100))"}, true, nullptr},
    {"Utf8EscapesQuotesBackslashesAndControls",
     {"call", "{codecs}", "DecodeBase64", "YQkiClwNf8KF4oCow6k=", "UTF-8"}, 0,
     {R"("a\t\"\n\\\r\x7F\u0085\u2028é" (14 bytes, encoding UTF-8 0x8000100))"}, true, nullptr},
    {"Utf8InvalidSequencesKeepTheirBytes",
     {"call", "{codecs}", "DecodeBase64", "wIDDKO2ggPSQgICEw6nD", "UTF-8"}, 0,
     {R"("\xC0\x80\xC3(\xED\xA0\x80\xF4\x90\x80\x80\x84é\xC3" (15 bytes, encoding UTF-8 0x8000100))"}, true,
     nullptr},
    {"Latin1PrintsConverted",
     {"call", "{codecs}", "DecodeBase64", "AP/+", "Latin-1"}, 0,
     {R"("\x00ÿþ" (3 bytes, encoding Latin-1 0x201))"}, true, nullptr},
    {"Windows1252PrintsConverted",
     {"call", "{codecs}", "DecodeBase64", "gIU=", "Windows-1252"}, 0,
     {R"("€…" (2 bytes, encoding Windows-1252 0x500))"}, true, nullptr},
    {"AsciiWithAByteBeyondItPrintsAsBytes",
     {"call", "{codecs}", "DecodeBase64", "YYA=", "ASCII"}, 0,
     {R"("a\x80" (2 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"IntegerArgumentSetsTheLineWrap",
     {"call", "{codecs}", "EncodeBase64", "abcdef", "4"}, 0,
     {R"("YWJj\r\nZGVm\r\n" (12 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"FullDeclarationPicksTheMethod",
     {"call", "{codecs}", "DecodeURLComponent(data As String, encoding as TextEncoding = nil) As String", "%41%2b+",
      "ascii"}, 0,
     {R"("A++" (3 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"HostWithoutVersionStillEncodes",
     {"--no-host-version", "call", "{codecs}", "EncodeQuotedPrintable", "a.b="}, 0,
     {R"("a=2Eb=3D" (8 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"NilStringGivesNil",
     {"call", "{codecs}", "EncodeBase64", "nil"}, 0, {"nil"}, true, nullptr},
    {"TextPrefixPassesTheWordNil",
     {"call", "{codecs}", "EncodeURLComponent", "text:nil"}, 0,
     {R"("nil" (3 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"HiddenGlobalMethodLoaderReadsLengthZero",
     {"--hide", "TAVILoadGlobalMethod", "call", "{codecs}", "EncodeBase64", "abc"}, 0,
     {R"("" (0 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"ListingShowsTheSixDeclarationsInOrder",
     {"list", "{codecs}"}, 0,
     {"plugin libTWNetCodecs (record version 13)",
      "EncodeBase64(data As String, lineWrap As Integer = 76) As String",
      "DecodeBase64(data As String, encoding as TextEncoding = nil) As String",
      "EncodeQuotedPrintable(data As String) As String",
      "DecodeQuotedPrintable(data As String, encoding as TextEncoding = nil) As String",
      "EncodeURLComponent(data As String) As String",
      "DecodeURLComponent(data As String, encoding as TextEncoding = nil) As String"},
     false, nullptr},
    {"UnknownMethodExitsTwo",
     {"call", "{codecs}", "EncodeRot13", "abc"}, 2, {}, true, "EncodeRot13"},
    {"TooManyArgumentsExitTwo",
     {"call", "{codecs}", "EncodeBase64", "abc", "76", "extra"}, 2, {}, true, "3 argument(s)"},
    {"ArgumentOfTheWrongTypeExitsTwo",
     {"call", "{codecs}", "EncodeBase64", "abc", "wide"}, 2, {}, true, "lineWrap"},
    {"UnknownEncodingNameExitsTwo",
     {"call", "{codecs}", "DecodeBase64", "YWJj", "EBCDIC"}, 2, {}, true, "EBCDIC"},
    {"EncodingByNumericCode",
     {"call", "{codecs}", "DecodeBase64", "YWJj", "&h600"}, 0,
     {R"("abc" (3 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"IntegerPastItsRangeExitsTwo",
     {"call", "{codecs}", "EncodeBase64", "abc", "2147483648"}, 2, {}, true, "an integer within its range"},
    {"HelpNamesEveryEncodingAndExitsZero",
     {"--help"}, 0,
     {"call PLUGIN.so CLASS.PROPERTY[=VALUE] [INSTANCE]", "call PLUGIN.so Application.METHOD [ARG...]",
      "byref parameters are left out", "TextEncoding  UTF-8, UTF-16, UTF-32, ASCII, Latin-1, Windows-1252,\n",
      "                        MacRoman, none, a numeric code, or nil\n",
      "Picture       png:PATH", "FolderItem    path:PATH",
      "Variant       array:TYPE:V1,V2,...", "Graphics      graphics:WIDTHxHEIGHT", "other objects new",
      "byref parameter prints as NAME = VALUE", "\\xNN for other control bytes", "--pixmap", "--out PATH.png", "--out PATH   ", "--out-self PATH.png", "--time",
      "--argv LIST", "tool's own argv[0]"},
     false, nullptr},
    {"UnloadablePluginExitsTwo",
     {"list", "/nonexistent/libNothing.so"}, 2, {}, true, "libNothing.so"},
    {"NoCommandPrintsUsage",
     {}, 2, {}, true, "usage:"},
    {"SharedMethodTakesNoInstance",
     {"call", "{probe}", "ProbeCounterQVR.Made"}, 0, {"0"}, true, nullptr},
    {"SharedMethodReadsTheToolsStandardInput",
     {"call", "{probe}", "probecounterqvr.readword"}, 0,
     {R"("first" (5 bytes, encoding UTF-8 0x8000100))"}, true, nullptr, "  first second\n"},
    {"SharedMethodAtTheEndOfInputGivesNil",
     {"call", "{probe}", "ProbeCounterQVR.ReadWord"}, 0, {"nil"}, true, nullptr},
    {"SharedMethodByFullDeclaration",
     {"call", "{probe}", "ProbeCounterQVR.Made() as Integer"}, 0, {"0"}, true, nullptr},
    {"SharedMethodWithTooManyArgumentsExitsTwo",
     {"call", "{probe}", "ProbeCounterQVR.Made", "1"}, 2, {}, true,
     "has no shared method Made taking 1 argument(s)"},
    {"ScannedIntegerPrintsAfterTheCount",
     {"call", "{probe}", "ProbeCounterQVR.ScanInteger"}, 0, {"1", "value = 42"}, true, nullptr, "42 rest\n"},
    {"ScanOfLettersSetsTheVariableToZero",
     {"call", "{probe}", "ProbeCounterQVR.ScanInteger", "9"}, 0, {"0", "value = 0"}, true, nullptr, "abc\n"},
    {"ScanAtTheEndOfInputCountsMinusOne",
     {"call", "{probe}", "ProbeCounterQVR.ScanInteger", "9"}, 0, {"-1", "value = 0"}, true, nullptr},
    {"ByRefStringsPrintInDeclaredOrder",
     {"call", "{probe}", "ProbeCounterQVR.Bracket", "ab", "0"}, 0,
     {"true", R"(name = "[ab]" (4 bytes, encoding UTF-8 0x8000100))", "length = 4"}, true, nullptr},
    {"ByRefStringLeftOutStartsNil",
     {"call", "{probe}", "ProbeCounterQVR.Bracket"}, 0,
     {"false", R"(name = "[]" (2 bytes, encoding UTF-8 0x8000100))", "length = 2"}, true, nullptr},
    {"ByRefInitialValueOfTheWrongTypeExitsTwo",
     {"call", "{probe}", "ProbeCounterQVR.ScanInteger", "many"}, 2, {}, true, "parameter value as Integer"},
    {"ObjectResultPrintsEachProperty",
     {"call", "{probe}", "ProbeCounterQVR.Create", "5"}, 0,
     {"ProbeCounterQVR", "  Serial = 1", "  Level = 5", "  Ratio = 0", "  Label = nil", "  Armed = false",
      "  Small = 0", "  Big = 0", "  Partner = nil", "  Scaled = 50", "  Wide = 0", "  Gain = 0",
      "  Disarmed = true", "  Title = nil", "  Doubled = 10"},
     true, nullptr},
    {"ArrayResultPrintsEachElement",
     {"call", "{probe}", "ProbeCounterQVR.Squares", "3"}, 0,
     {"array of Int32, upper bound 2", "  (0) = 0", "  (1) = 1", "  (2) = 4"}, true, nullptr},
    {"EmptyArrayResultHasNoElementLines",
     {"call", "{probe}", "ProbeCounterQVR.Squares", "0"}, 0, {"array of Int32, upper bound -1"}, true, nullptr},
    {"FolderItemArgumentByPath",
     {"call", "{probe}", "ProbeCounterQVR.Where", "path:/tmp/no/such/item"}, 0,
     {R"("/tmp/no/such/item" (17 bytes, encoding UTF-8 0x8000100))"}, true, nullptr},
    {"FolderItemWithoutPrefixExitsTwo",
     {"call", "{probe}", "ProbeCounterQVR.Where", "/tmp"}, 2, {}, true, "expected path:PATH or nil"},
    {"VariantHoldsAnInt32Array",
     {"call", "{probe}", "ProbeCounterQVR.Total", "array:Int32:1,2,3"}, 0, {"6"}, true, nullptr},
    {"VariantHoldsAnEmptyArray",
     {"call", "{probe}", "ProbeCounterQVR.Total", "ARRAY:int32:"}, 0, {"0"}, true, nullptr},
    {"StringArrayElementsAreReleasedWithTheArray",
     {"call", "{probe}", "ProbeCounterQVR.Total", "array:String:a,b"}, 0, {"0"}, true, nullptr},
    {"ArrayElementOfTheWrongTypeExitsTwo",
     {"call", "{probe}", "ProbeCounterQVR.Total", "array:Int8:1,300"}, 2, {}, true, "parameter values(1) as Int8"},
    {"UnknownArrayElementTypeExitsTwo",
     {"call", "{probe}", "ProbeCounterQVR.Total", "array:Fish:1"}, 2, {}, true, "element type"},
    {"UnknownMemberOfAClassWithoutArgumentsIsNamed",
     {"call", "{probe}", "ProbeCounterQVR.Vanish"}, 2, {}, true,
     "the class ProbeCounterQVR has no method Vanish, shared or on an instance"},
    {"ConsoleIntegerIsReadFromTheToolsInput",
     {"call", "{util}", "StdinQVR.ReadInteger"}, 0, {"1", "value = 42"}, true, nullptr, "42 "},
    {"ConsoleWordIsReadFromTheToolsInput",
     {"call", "{util}", "StdinQVR.ReadString"}, 0,
     {"1", R"(value = "first" (5 bytes, encoding none 0xFFFF))"}, true, nullptr, "  first second"},
    {"ConsoleWriteGoesOutAsItsBytes",
     {"call", "{util}", "StdoutQVR.Write", "hex:61000A"}, 0, {std::string("a\0", 2)}, true, nullptr},
    {"InstanceMethodStillNeedsItsInstance",
     {"call", "{probe}", "ProbeCounterQVR.Bump"}, 2, {}, true, "is called on an instance"},
    {"ItemsOfAListResultArePrintedOneByOne",
     {"call", "{util}", "DecompileWinStyleDataQVR", "ab", "hex:01020003", "--items", "Style"}, 0,
     {"StyleDataListQVR", "  Count = 2", "Style(1) = StyleDataQVR", "    Bold = true",
      R"(    Text = "a" (1 bytes, encoding UTF-8 0x8000100))", "Style(2) = StyleDataQVR", "    Bold = false",
      R"(    Text = "b" (1 bytes, encoding UTF-8 0x8000100))"},
     false, nullptr},
    {"ItemsNeedAListResult",
     {"call", "{util}", "DecompileWinStyleDataQVR", "ab", "", "--items", "Style"}, 2, {"nil"}, true,
     "--items needs a result object with an integer Count property"},
    {"MemoryBlockArgumentsAndResultsAreBytes",
     {"call", "{util}", "CloneMemoryBlockQVR", "hex:00FF41"}, 0, {"memoryblock of 3 bytes: 00FF41"}, true, nullptr},
    {"MemoryBlockArgumentFromText",
     {"call", "{util}", "MemoryBlockToStringQVR", "text:nil"}, 0,
     {R"("nil" (3 bytes, encoding none 0xFFFF))"}, true, nullptr},
    {"TextArgumentNeedsAHostWithText",
     {"--host-version", "2013.04", "call", "{util}", "GetTextMemoryAddressQVR", "abc"}, 2, {}, true,
     "no registered global method GetTextMemoryAddressQVR"},
    {"ScreenStringsAreEmptyWithTheirSizesZeroed",
     {"call", "{screenshot}", "ScreenshotStringQVR", "640", "480", "2560"}, 0,
     {"nil", "Width = 0", "Height = 0", "RowBytes = 0"}, true, nullptr},
    // By name, byref variables may be left out, before other parameters too.
    {"GlobalByRefParametersLeftOut",
     {"call", "{screenshot}", "ScreenshotStringQVR"}, 0,
     {"nil", "Width = 0", "Height = 0", "RowBytes = 0"}, true, nullptr},
    {"ByRefParametersLeftOutBeforeAValueParameter",
     {"call", "{screenshot}", "screenshotstringdisplayqvr", "0"}, 0,
     {"nil", "Width = 0", "Height = 0", "RowBytes = 0"}, true, nullptr},
    {"ByRefParametersGivenInOrder",
     {"call", "{screenshot}", "ScreenshotStringDisplayQVR", "7", "8", "9", "0"}, 0,
     {"nil", "Width = 0", "Height = 0", "RowBytes = 0"}, true, nullptr},
    {"ByRefParametersHalfGivenExitTwo",
     {"call", "{screenshot}", "ScreenshotStringDisplayQVR", "7", "0"}, 2, {}, true,
     "no registered global method ScreenshotStringDisplayQVR takes 2 argument(s)"},
    {"ByRefInitialValuesReachTheMethod",
     {"call", "{probe}", "ProbeCounterQVR.Bracket", "x", "9"}, 0,
     {"true", R"(name = "[x]" (3 bytes, encoding UTF-8 0x8000100))", "length = 3"}, true, nullptr},
    // Properties, through their getters and setters as a program's reads and
    // assignments go; an assignment prints what reading gives afterwards.
    {"PropertyReadThroughItsGetter",
     {"call", "{process}", "EnvironmentQVR.Count", "new"}, 0, {"0"}, true, nullptr},
    {"PropertyWrittenReadsBackThroughTheGetter",
     {"call", "{probe}", "ProbeCounterQVR.Scaled=57", "new"}, 0, {"50"}, true, nullptr},
    {"PropertyInInstanceDataWrittenAndRead",
     {"call", "{probe}", "ProbeCounterQVR.Level=-3", "new"}, 0, {"-3"}, true, nullptr},
    {"StringPropertyKeepsItsReference",
     {"call", "{probe}", "ProbeCounterQVR.Title=café", "new"}, 0,
     {R"("café" (5 bytes, encoding UTF-8 0x8000100))"}, true, nullptr},
    {"ObjectPropertyHoldsANewObject",
     {"call", "{probe}", "ProbeCounterQVR.Partner=new", "new"}, 0, {"ProbeCounterQVR", "  Serial = 2"}, false,
     nullptr},
    {"SharedPropertyReadWithoutAnInstance",
     {"call", "{probe}", "ProbeCounterQVR.Limit"}, 0, {"300"}, true, nullptr},
    {"SharedPropertyWrittenReadsBack",
     {"call", "{probe}", "ProbeCounterQVR.limit=750"}, 0, {"700"}, true, nullptr},
    {"ReadOnlyPropertyIsNotWritten",
     {"call", "{probe}", "ProbeCounterQVR.Doubled=4", "new"}, 2, {}, true,
     "cannot set ProbeCounterQVR.Doubled: it has no setter (read-only)"},
    {"UnknownPropertyNamesThoseTheClassHas",
     {"call", "{probe}", "ProbeCounterQVR.Colour=1", "new"}, 2, {}, true,
     "the class ProbeCounterQVR has no property Colour; it has the properties Serial, Level, Ratio, Label"},
    {"UnknownMemberNamesThePropertiesToo",
     {"call", "{process}", "EnvironmentQVR.Cnt", "new"}, 2, {}, true,
     "has no method Cnt, shared or on an instance, nor a property; it has the properties Count"},
    {"PropertyValueOfTheWrongTypeExitsTwo",
     {"call", "{probe}", "ProbeCounterQVR.Level=high", "new"}, 2, {}, true,
     "\"high\" for parameter Level as Integer: expected an integer"},
    {"PropertyNeedsItsInstance",
     {"call", "{probe}", "ProbeCounterQVR.Level"}, 2, {}, true, "is a property of an instance"},
    {"SharedPropertyTakesNoInstance",
     {"call", "{probe}", "ProbeCounterQVR.Limit", "new"}, 2, {}, true, "is a shared property"},
    // A method with an assigning form is assigned to as a property is.
    {"AssigningMethodSetThenRead",
     {"call", "{probe}", "Application.BadgeCountQVR=5"}, 0, {"5"}, true, nullptr},
    {"AssigningMethodPrintsWhatItsGetterGives",
     {"call", "{process}", "Application.FrontmostQVR=true"}, 0, {"false"}, true, nullptr},
    {"AssigningMethodValueOfTheWrongTypeExitsTwo",
     {"call", "{process}", "Application.FrontmostQVR=maybe"}, 2, {}, true,
     "cannot set Application.FrontmostQVR: \"maybe\" for parameter value as Boolean"},
    {"PropertyOfNilRaises",
     {"call", "{probe}", "ProbeCounterQVR.Level", "nil"}, 1, {}, true, "exception NilObjectException"},
    {"ClassMethodOnNilRaisesWithoutReachingThePlugin",
     {"call", "{probe}", "ProbeCounterQVR.Bump", "nil", "1"}, 1, {}, true, "exception NilObjectException"},
    // The application object is the program's own; it is not given.
    {"ApplicationMethodsReadTheToolsOwnArguments",
     {"call", "{process}", "Application.ArgumentsQVR"}, 0,
     {"array of String, upper bound 3", Element(1, "call"), Element(3, "Application.ArgumentsQVR")}, false,
     nullptr},
    {"ArgvGivesTheChildItsCommandLineUpToAnEmptyArgument",
     {"--argv", "a,,b", "call", "{process}", "Application.ArgumentsQVR"}, 0,
     {"array of String, upper bound 1", Element(0, kTool), Element(1, "a")}, true, nullptr},
    {"ArgvOfAnEmptyListIsOneEmptyArgument",
     {"call", "{process}", "Application.ArgumentsQVR", "--argv", ""}, 0,
     {"array of String, upper bound 0", Element(0, kTool)}, true, nullptr},
    {"ConsoleApplicationsTakeTheExtensionOfApplication",
     {"--console", "--argv", "x,y", "call", "{process}", "Application.ArgumentsQVR"}, 0,
     {"array of String, upper bound 2", Element(0, kTool), Element(1, "x"), Element(2, "y")}, true, nullptr},
    {"ArgvChildsExitStatusAndMessagesAreTheTools",
     {"--argv", "x", "call", "{process}", "NoSuchMethodQVR"}, 2, {}, true,
     "no registered global method NoSuchMethodQVR"},
    {"ArgvChildReadsTheToolsStandardInput",
     {"--argv", "x", "call", "{probe}", "ProbeCounterQVR.ReadWord"}, 0,
     {R"("piped" (5 bytes, encoding UTF-8 0x8000100))"}, true, nullptr, "piped\n"},
    {"ArgvNeedsAList",
     {"call", "{process}", "CountProcessesQVR", "--argv"}, 2, {}, true, "--argv needs a list of arguments"},
    {"ApplicationPropertyLikeMethodOnAHostTakingExtensionsDirectly",
     {"--host-version", "2012.5", "call", "{process}", "Application.FrontmostQVR"}, 0, {"false"}, true, nullptr},
    {"ApplicationSetterByItsAssigningForm",
     {"call", "{process}", "Application.FrontmostQVR(assigns value as Boolean)", "true"}, 0, {}, true, nullptr},
    {"SharedPriorityOfAProcessThatCannotExist",
     {"call", "{process}", "ProcessQVR.Priority", "2147483647"}, 0, {"-1"}, true, nullptr},
    {"NewMakesTheInstanceOfAPlugInClass",
     {"call", "{process}", "EnvironmentQVR.Get", "new", "PATH"}, 0, {"nil"}, true, nullptr},
    {"NewMakesAnArgumentObjectToo",
     {"call", "{process}", "ProcessQVR.SameAs", "new", "new"}, 0, {"false"}, true, nullptr},
    {"AnInstanceIsNilOrNew",
     {"call", "{process}", "EnvironmentQVR.Get", "fresh", "PATH"}, 2, {}, true, "expected nil or new"},
    {"RotatedTextOnNilGraphicsRaises",
     {"call", "{text}", "Graphics.DrawRotatedTextQVR", "nil", "30", "abc", "1", "2"}, 1, {}, true,
     "exception NilObjectException: Graphics is nil (error 0)"},
    // The variables print after the exception too, as the method left them.
    {"MeasuringOnAGraphicsObjectRefuses",
     {"call", "{text}", "Graphics.MeasureRotatedTextQVR", "graphics:10x10", "abc", "5", "6"}, 1,
     {"Width = 0", "Height = 0"}, true, "exception UnsupportedOperationException: Not supported on Linux (error 0)"},
    // Plug-ins loaded beside the one called live in the same process, in
    // either scope, and each keeps its own members.
    {"WithLoadsMorePlugInsIntoTheProcessGlobally",
     {"--global", "--with", "{util}", "--with", "{process}", "call", "{codecs}", "EncodeBase64", "abc"}, 0,
     {R"("YWJj" (4 bytes, encoding ASCII 0x600))"}, true, nullptr},
    {"WithReachesTheMembersOfEveryPlugInLoaded",
     {"--with", "{codecs}", "call", "{util}", "ModBusCalculateRTUMessageCRCQVR", "123456789"}, 0, {"19255"}, true,
     nullptr},
    // Out of memory during the call, the host's services answer nil and so
    // does the method; the values made before the call are not counted.
    {"FailAllocRefusesTheCallsFirstValueOn",
     {"--fail-alloc", "1", "call", "{codecs}", "EncodeBase64", "abc"}, 0, {"nil"}, true, nullptr},
    {"FailAllocNeedsACountFromOne",
     {"--fail-alloc", "0", "call", "{codecs}", "EncodeBase64", "abc"}, 2, {}, false,
     "--fail-alloc needs a whole number from 1 on"},
    {"WithNeedsAPlugIn", {"call", "{codecs}", "EncodeBase64", "abc", "--with"}, 2, {}, true, "--with needs a plug-in"},
    {"GraphicsArgumentNeedsBothSizes",
     {"call", "{text}", "Graphics.MeasureRotatedTextQVR", "graphics:10", "abc"}, 2, {}, true,
     "expected graphics:WIDTHxHEIGHT"},
};

// The third argument names each instance after its row, which gtest requires to be unique and made
// only of letters, digits and underscores. Each test then shows as
// Tavtool/ToolTest.PrintsAndExitsAsExpected/NAME.
INSTANTIATE_TEST_SUITE_P(Tavtool, ToolTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

// With oneStream set, what the member writes and the tool's --time report come back in one stream.
// That report otherwise goes to standard error, as TimeGoesToStandardErrorAsOneLine shows. Here
// out must begin with the member's bytes, followed directly by the report with no newline in
// between.
TEST(ToolOrder, WhatAMemberWritesComesBeforeWhatTheToolReportsAfterIt) {
    Outcome outcome = RunTool({"--time", "call", kUtil, "StdoutQVR.Write", "written"}, {}, true);
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    // rfind starting at position 0 can only match at the start, so this checks a prefix. The rest
    // of the time line varies and is left unchecked.
    EXPECT_EQ(outcome.out.rfind("writtentime: wall ", 0), 0u) << outcome.out;
}

// ---------------------------------------------------------------------------
// Pictures in and out: PNG files made here, the tool's files read back.

using tavhost::Pixels;

// These are ARGB values with full alpha in the top byte.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Builds a picture one pixel high holding the given colours from left to right. The width comes
// from the vector's size, and the vector then replaces argb.
Pixels Row(std::vector<uint32_t> argb) {
    Pixels pixels(int32_t(argb.size()), 1);
    pixels.argb = std::move(argb);
    return pixels;
}

// Gives an opaque grey with level in red, green and blue. level must be at most 255 or its bits
// spill into the next channel; for example, Grey(128) is 0xFF808080.
uint32_t Grey(uint32_t level) { return 0xFF000000 | level << 16 | level << 8 | level; }

// The files of one case: the inputs below, and what the tool writes.
class PictureFiles : public testing::Test {
protected:
    // Runs once for each suite built on this class, before that suite's first test. It makes a
    // fresh folder with three PNGs and one file that is not a PNG. The suite's tests share these
    // files and anything earlier tests wrote there.
    static void SetUpTestSuite() {
        // mkdtemp replaces the six X's in place, so folder must be a writable array and not a
        // string literal.
        char folder[] = "/tmp/tavtool.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        std::string error;
        // rgb.png is opaque red, green and blue, and grey.png holds the levels 0, 255 and 128. The
        // flag is off for both.
        ASSERT_TRUE(tavhost::WritePng(In("rgb.png"), Row({kRed, kGreen, kBlue}), false, error)) << error;
        ASSERT_TRUE(tavhost::WritePng(In("grey.png"), Row({Grey(0), Grey(255), Grey(128)}), false, error)) << error;
        // Only rgba.png is written with the flag set. Its alphas 0xFF, 0x80 and 0x00 come back
        // through CopyMask as greys 0, 127 and 255.
        ASSERT_TRUE(tavhost::WritePng(In("rgba.png"), Row({kRed, 0x80FF0000, 0x00FF0000}), true, error)) << error;
        // junk.png has a PNG name but text content, for the NotAPng refusal.
        FILE* junk = std::fopen(In("junk.png").c_str(), "wb");
        ASSERT_NE(junk, nullptr);
        std::fputs("not a picture", junk);
        std::fclose(junk);
    }
    // Removes the folder together with everything the tests wrote in it. The single quotes keep
    // the path one word for the shell.
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Gives paths inside the suite's folder, and is valid only after SetUpTestSuite has set dir_.
    static std::string In(const std::string& name) { return dir_ + "/" + name; }

    // Reads back a PNG the tool wrote. A failed read is reported with EXPECT but does not stop the
    // test, and whether the file had alpha is discarded.
    static Pixels ReadBack(const std::string& name) {
        Pixels pixels;
        bool alpha = false;
        std::string error;
        EXPECT_TRUE(tavhost::ReadPng(In(name), pixels, alpha, error)) << error;
        return pixels;
    }

    // Works like Expand for the picture tests: it takes the arguments by value and replaces
    // plug-in tokens that form a whole argument. It also replaces {dir} anywhere inside an
    // argument, so "png:{dir}/rgb.png" becomes png: followed by the folder path.
    static Outcome Run(std::vector<std::string> args, const std::string& input = {}) {
        for (std::string& a : args) {
            if (a == kCodecsToken) a = kCodecs;
            if (a == kUtilToken) a = kUtil;
            if (a == kProcessToken) a = kProcess;
            if (a == kScreenshotToken) a = kScreenshot;
            if (a == kFacetKitToken) a = kFacetKit;
            // 5 is the length of "{dir}". The search restarts from the beginning after each
            // replacement, so one argument may contain {dir} more than once.
            for (size_t at; (at = a.find("{dir}")) != std::string::npos;) a.replace(at, 5, dir_);
        }
        return RunTool(args, input);
    }

    // Reads a whole file as bytes, NULs included. A file that cannot be opened gives an empty
    // string, which a step expecting bytes then fails on.
    static std::string FileBytes(const std::string& name) {
        std::string bytes;
        if (FILE* file = std::fopen(In(name).c_str(), "rb")) {
            char chunk[4096];
            // fread returns 0 at end of file or on error, which ends the loop.
            for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
            std::fclose(file);
        }
        return bytes;
    }

    // The suite's folder, shared by all of its tests. Each suite's SetUpTestSuite sets it anew, so
    // PictureRefusals and ScreenFiles each work in a folder of their own.
    static std::string dir_;
};

// The static member needs this definition outside the class; it stays empty until SetUpTestSuite
// runs.
std::string PictureFiles::dir_;

// CopyMask takes the picture as its instance and gives a mask whose grey is 255 minus each pixel's
// alpha, so 0xFF, 0x80 and 0x00 become 0, 127 and 255. Even with --out, standard output names the
// picture's size.
TEST_F(PictureFiles, CopyMaskOfAnAlphaPictureIsWrittenAsItsGreyLevels) {
    Outcome outcome = Run({"call", "{codecs}", "Picture.CopyMask", "png:{dir}/rgba.png", "--out", "{dir}/mask.png"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "picture 3x1\n");
    EXPECT_EQ(ReadBack("mask.png").argb, Row({Grey(0), Grey(127), Grey(255)}).argb);
}

// "--out -" sends the PNG bytes to standard output instead of the size line, and leaves standard
// error empty.
TEST_F(PictureFiles, APictureGoesToStandardOutputAsAPng) {
    Outcome outcome = Run({"call", "{codecs}", "Picture.CopyMask", "png:{dir}/rgba.png", "--out", "-"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // The bytes are saved inside the suite folder only because ReadBack reads files;
    // TearDownTestSuite then removes the copy.
    FILE* file = std::fopen(In("stdout.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(outcome.out.data(), 1, outcome.out.size(), file);
    std::fclose(file);
    EXPECT_EQ(ReadBack("stdout.png").argb, Row({Grey(0), Grey(127), Grey(255)}).argb);
}

// This is the same mask as above under --console. Only the middle pixel differs: its grey is 255 −
// 129 = 126, where the full host gives 127.
TEST_F(PictureFiles, ConsoleHostsKeepSevenBitsOfAlpha) {
    Outcome outcome = Run({"--console", "call", "{codecs}", "Picture.CopyMask", "png:{dir}/rgba.png", "--out",
                           "{dir}/gdmask.png"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // 128 keeps 64 of 127 steps, which read back as 129.
    EXPECT_EQ(ReadBack("gdmask.png").argb, Row({Grey(0), Grey(126), Grey(255)}).argb);
}

// Under --web and then under --pixmap, Mask takes rgb.png as the instance and grey.png as its
// argument. --out-self writes the instance after the call to self.png and its mask to
// self.mask.png, and standard output stays empty. The second pass overwrites the first pass's
// files.
TEST_F(PictureFiles, OutSelfWritesTheInstanceAndItsMaskBesideIt) {
    for (const char* kind : {"--web", "--pixmap"}) {
        // SCOPED_TRACE tags each failure with the flag, since both passes write and read the same
        // files.
        SCOPED_TRACE(kind);
        Outcome outcome = Run({kind, "call", "{codecs}", "Picture.Mask", "png:{dir}/rgb.png", "png:{dir}/grey.png",
                               "--out-self", "{dir}/self.png"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(ReadBack("self.png").argb, Row({kRed, kGreen, kBlue}).argb);
        EXPECT_EQ(ReadBack("self.mask.png").argb, Row({Grey(0), Grey(255), Grey(128)}).argb);
    }
}

// Without --out, a picture result prints only its size. --time adds one line on standard error
// giving wall and user seconds, each with exactly three decimals.
TEST_F(PictureFiles, TimeGoesToStandardErrorAsOneLine) {
    Outcome outcome = Run({"--time", "call", "{codecs}", "Picture.CopyMask", "png:{dir}/rgba.png"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "picture 3x1\n") << "without --out a picture shows its size";
    // regex_match must cover the whole of err, so any other message on standard error fails the
    // test.
    EXPECT_TRUE(std::regex_match(outcome.err, std::regex("time: wall [0-9]+\\.[0-9]{3} s, user [0-9]+\\.[0-9]{3} s\n")))
        << outcome.err;
}

// --out with a string or memory block writes its bytes, to a file or (as -)
// to standard output alone, so that the tool sits in a pipe.
TEST_F(PictureFiles, StringAndBlockResultsGoOutAsTheirBytes) {
    // Nine bytes starting with a NUL; passing the length keeps the string from stopping at that
    // first byte.
    const std::string bytes("\x00\xFF\xFEhello\n", 9);
    const std::string base64 = "AP/+aGVsbG8K";  // of those bytes
    FILE* file = std::fopen(In("bytes.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // One step of a table that runs in order, where later steps can depend on earlier ones. The
    // second step, for instance, decodes the bytes.b64 that the first one wrote.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        const char* written;  // the file --out names, or null
        // The expected content of written, left empty when written is null.
        std::string writtenBytes;
        // A fragment of standard error; when it is null, standard error must be empty.
        const char* errHas;
    };
    // file:PATH reads an argument from a file, and file:- reads it from the tool's standard input.
    // With --out a file, a string still prints its size line; with "--out -" its bytes replace
    // that line. EncodeBase64's 0 is the line wrap, and the expected 12 characters show no line
    // breaks, as does the default 76 for this short input. A number result still prints but exits
    // 1, since it has no bytes to write.
    const Case cases[] = {
        {"a file encoded into a file",
         {"call", "{codecs}", "EncodeBase64", "file:{dir}/bytes.bin", "0", "--out", "{dir}/bytes.b64"}, "", 0,
         "string of 12 bytes, encoding ASCII 0x600\n", "bytes.b64", base64, nullptr},
        {"and decoded again to standard output",
         {"call", "{codecs}", "DecodeBase64", "file:{dir}/bytes.b64", "--out", "-"}, "", 0, bytes, nullptr, "", nullptr},
        {"standard input decoded to standard output",
         {"call", "{codecs}", "DecodeBase64", "file:-", "--out", "-"}, base64, 0, bytes, nullptr, "", nullptr},
        {"standard input encoded into a file",
         {"call", "{codecs}", "EncodeBase64", "file:-", "--out", "{dir}/piped.b64"}, bytes, 0,
         "string of 12 bytes, encoding ASCII 0x600\n", "piped.b64", base64, nullptr},
        {"a memory block from a file into a file",
         {"call", "{util}", "CloneMemoryBlockQVR", "file:{dir}/bytes.bin", "--out", "{dir}/block.bin"}, "", 0,
         "memoryblock of 9 bytes\n", "block.bin", bytes, nullptr},
        {"a memory block from standard input",
         {"call", "{util}", "CloneMemoryBlockQVR", "file:-", "--out", "{dir}/piped.bin"}, bytes, 0,
         "memoryblock of 9 bytes\n", "piped.bin", bytes, nullptr},
        {"a memory block to standard output",
         {"call", "{util}", "CloneMemoryBlockQVR", "file:{dir}/bytes.bin", "--out", "-"}, "", 0, bytes, nullptr, "",
         nullptr},
        {"byref values go to standard error beside the bytes",
         {"call", "{screenshot}", "ScreenshotStringQVR", "--out", "-"}, "", 0, "", nullptr, "", "Width = 0"},
        {"a number has no bytes to write",
         {"call", "{process}", "CountProcessesQVR", "--out", "{dir}/count"}, "", 1, "0\n", nullptr, "",
         "the result is not a picture, string or memory block"},
        {"a file that is not there",
         {"call", "{codecs}", "EncodeBase64", "file:{dir}/none.bin", "--out", "-"}, "", 2, "", nullptr, "",
         "cannot read"},
        {"an unwritable path",
         {"call", "{codecs}", "EncodeBase64", "abc", "--out", "{dir}/no/such/file"}, "", 2,
         "string of 4 bytes, encoding ASCII 0x600\n", nullptr, "", "cannot write"},
    };
    // Each step runs the tool once, and SCOPED_TRACE names the step in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The step's input becomes the tool's standard input, which is what file:- reads.
        Outcome outcome = Run(c.args, c.input);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        // Only steps that name a file have it checked; steps that send bytes to standard output
        // are judged by out instead.
        if (c.written) {
            EXPECT_EQ(FileBytes(c.written), c.writtenBytes);
        }
        // Unlike the ToolTest rows, where a null errHas checks nothing, a step here without errHas
        // must leave standard error empty.
        if (c.errHas) {
            EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << outcome.err;
        } else {
            EXPECT_EQ(outcome.err, "");
        }
    }
}

// One row for PictureRefusals: arguments the tool must refuse, with its exit status and a fragment
// of standard error. Standard output is not checked.
struct PictureRefusal {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* errHas;
};

void PrintTo(const PictureRefusal& c, std::ostream* os) { *os << c.name; }

// Gets PictureFiles' folder and input files through the inherited SetUpTestSuite, and its rows
// through WithParamInterface.
class PictureRefusals : public PictureFiles, public testing::WithParamInterface<PictureRefusal> {};

TEST_P(PictureRefusals, SayWhatIsWrong) {
    // errHas is passed to find unchecked, so every row must supply it, as all rows below do.
    Outcome outcome = Run(GetParam().args);
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.err;
    EXPECT_NE(outcome.err.find(GetParam().errHas), std::string::npos) << outcome.err;
}

// NilResultWithOut exits 1 rather than 2. The call runs and CopyMask of the opaque rgb.png gives
// nil, so only the writing fails. The other refusals are turned away before or around the call and
// exit 2.
const PictureRefusal kPictureRefusals[] = {
    {"MissingFile", {"call", "{codecs}", "Picture.CopyMask", "png:{dir}/none.png"}, 2, "cannot open"},
    {"NotAPng", {"call", "{codecs}", "Picture.CopyMask", "png:{dir}/junk.png"}, 2, "cannot read"},
    {"NoPrefix", {"call", "{codecs}", "Picture.CopyMask", "{dir}/rgb.png"}, 2, "png:PATH or nil"},
    {"NoInstance", {"call", "{codecs}", "Picture.CopyMask"}, 2, "instance"},
    {"UnknownMethodOfAClass", {"call", "{codecs}", "Picture.Sharpen", "png:{dir}/rgb.png"}, 2,
     "has no method Sharpen"},
    {"UnwritableOut",
     {"call", "{codecs}", "Picture.CopyMask", "png:{dir}/rgba.png", "--out", "{dir}/no/such/folder.png"}, 2,
     "cannot write"},
    {"NilResultWithOut", {"call", "{codecs}", "Picture.CopyMask", "png:{dir}/rgb.png", "--out", "{dir}/x.png"}, 1,
     "the result is nil"},
    {"OutWithoutAPath", {"call", "{codecs}", "Picture.CopyMask", "png:{dir}/rgb.png", "--out"}, 2,
     "--out needs a path"},
};

// Names each instance after its row, as ToolTest's instantiation does. Both use the prefix Tavtool
// and are told apart by their suite names.
INSTANTIATE_TEST_SUITE_P(Tavtool, PictureRefusals, testing::ValuesIn(kPictureRefusals),
                         [](const testing::TestParamInfo<PictureRefusal>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Screen captures: the tool captures the display named by DISPLAY, here a
// screen of the suite's own painted with a known pattern.

uint32_t ScreenColour(int x, int y) { return uint32_t(5 * x) << 16 | uint32_t(7 * y) << 8 | uint32_t(x ^ y); }

// Adds a private screen to PictureFiles' folder and files. Its hooks wrap the base ones, so the
// folder is made first and removed last.
class ScreenFiles : public PictureFiles {
protected:
    static void SetUpTestSuite() {
        PictureFiles::SetUpTestSuite();
        // ScreenColour puts 5x in red, 7y in green and x XOR y in blue. On a 48 by 32 screen the
        // largest values are 235, 217 and 63, so no channel spills into the next.
        screen_ = new tavtest::PrivateDisplay(48, 32);
        // If the screen cannot be painted, setup stops here, before raw.bin is written.
        ASSERT_TRUE(screen_->PaintRoot(&ScreenColour)) << "no X server of our own";
        // Two rows of two pixels, bottom row first, the fourth bytes all set.
        FILE* raw = std::fopen(In("raw.bin").c_str(), "wb");
        ASSERT_NE(raw, nullptr);
        std::fputs("\x33\x22\x11\xFF\x66\x55\x44\xFF\x99\x88\x77\xFF\xCC\xBB\xAA\xFF", raw);
        std::fclose(raw);
    }
    // Tears down in the reverse order of setup: the display goes first, then the folder.
    static void TearDownTestSuite() {
        delete screen_;
        screen_ = nullptr;
        PictureFiles::TearDownTestSuite();
    }

    // The tool with DISPLAY naming the suite's screen, or unset.
    static Outcome RunOn(bool withScreen, std::vector<std::string> args) {
        // The value is copied before setenv, because the pointer getenv returns may not stay valid
        // once the environment changes. before records whether DISPLAY was set at all, which an
        // empty saved string could not tell apart from an empty value.
        const char* before = std::getenv("DISPLAY");
        const std::string saved = before ? before : "";
        if (withScreen)
            setenv("DISPLAY", screen_->name().c_str(), 1);
        else
            unsetenv("DISPLAY");
        Outcome outcome = Run(std::move(args));
        // Puts DISPLAY back as it was, so later runs and other suites see the outer value.
        if (before)
            setenv("DISPLAY", saved.c_str(), 1);
        else
            unsetenv("DISPLAY");
        return outcome;
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static tavtest::PrivateDisplay* screen_;
};

tavtest::PrivateDisplay* ScreenFiles::screen_ = nullptr;

// The capture has the screen's 48 by 32 size, and every pixel must read back as its painted
// colour.
TEST_F(ScreenFiles, ScreenshotWritesTheWholeDisplayToAPng) {
    Outcome outcome = RunOn(true, {"call", "{screenshot}", "ScreenshotQVR", "--out", "{dir}/screen.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "picture 48x32\n");
    Pixels expected(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) expected.at(x, y) = 0xFF000000 | ScreenColour(x, y);
    EXPECT_EQ(ReadBack("screen.png").argb, expected.argb);
}

// Each way gives a nil capture with nothing on standard error: DISPLAY unset, a console host even
// with the screen available, and a rectangle capture with no DISPLAY.
TEST_F(ScreenFiles, WithoutADisplayTheCaptureIsNil) {
    struct Case {
        const char* what;
        bool withScreen;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"no DISPLAY", false, {"call", "{screenshot}", "ScreenshotQVR"}},
        {"a console host", true, {"--console", "call", "{screenshot}", "ScreenshotQVR"}},
        {"a rectangle with no DISPLAY", false, {"call", "{screenshot}", "ScreenshotRectQVR", "0", "0", "8", "8"}},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunOn(c.withScreen, c.args);
        EXPECT_EQ(outcome.status, 0) << c.what << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "nil\n") << c.what;
        EXPECT_EQ(outcome.err, "") << c.what << ": GDK is not asked without a display";
    }
}

TEST_F(ScreenFiles, RawStringFromAFileBecomesAPicture) {
    Outcome outcome = RunOn(false, {"call", "{screenshot}", "ScreenshotFromStringQVR", "2", "2", "8",
                                    "file:{dir}/raw.bin", "--out", "{dir}/raw.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // With --out set, the size line still prints.
    EXPECT_EQ(outcome.out, "picture 2x2\n");
    EXPECT_EQ(ReadBack("raw.png").argb, (std::vector<uint32_t>{0xFF778899, 0xFFAABBCC, 0xFF112233, 0xFF445566}));
}

// Height 3 needs 3 × 8 = 24 bytes but raw.bin holds 16, so the result is nil. With --out set, the
// tool prints nil and exits 1.
TEST_F(ScreenFiles, RawStringTooShortForItsSizesIsNil) {
    Outcome outcome = RunOn(false, {"call", "{screenshot}", "ScreenshotFromStringQVR", "2", "3", "8",
                                    "file:{dir}/raw.bin", "--out", "{dir}/short.png"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "nil\n");
    EXPECT_NE(outcome.err.find("the result is nil"), std::string::npos) << outcome.err;
}

// ---------------------------------------------------------------------------
// Controls drawn as the host's window shows them.

TEST_F(ScreenFiles, DrawWritesAControlWithItsPropertiesSet) {
    // draw makes the named control, sets Facing=3, draws it and writes it out. The control name
    // matches regardless of case, since popuparrow prints as PopupArrow, and 10x10 is its size
    // when --size is not given.
    Outcome outcome = RunOn(true, {"draw", "{facetkit}", "popuparrow", "Facing=3", "--out", "{dir}/arrow.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "PopupArrow 10x10 drawn to " + In("arrow.png") + "\n");
    const Pixels arrow = ReadBack("arrow.png");
    ASSERT_EQ(arrow.width, 10);
    EXPECT_EQ(arrow.at(4, 1), 0xFF000000u) << "a down arrow at the top left";
    EXPECT_EQ(arrow.at(4, 6), 0xFFFFFFFFu);

    // --size sets the drawing to 30 by 12, and --disabled is accepted along with a property. Only
    // the size and the frame's corner pixel are checked.
    outcome = RunOn(true, {"draw", "{facetkit}", "Placard", "Value=true", "--size", "30x12", "--disabled", "--out",
                           "{dir}/placard.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Pixels placard = ReadBack("placard.png");
    EXPECT_EQ(placard.width, 30);
    EXPECT_EQ(placard.height, 12);
    EXPECT_EQ(placard.at(0, 0), 0xFF000000u) << "the frame";
}

// Each refusal exits 2 with a fragment naming what is wrong. The screen is present, so the refusal
// comes from the arguments alone.
TEST_F(ScreenFiles, DrawSaysWhatIsWrong) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* errHas;
    };
    const Case cases[] = {
        {"no such control", {"draw", "{facetkit}", "Slider", "--out", "{dir}/x.png"}, 2, "no control Slider"},
        {"no such property",
         {"draw", "{facetkit}", "Placard", "Colour=1", "--out", "{dir}/x.png"},
         2,
         "Placard has no property Colour; it has Value"},
        {"not NAME=VALUE", {"draw", "{facetkit}", "Placard", "Value", "--out", "{dir}/x.png"}, 2, "NAME=VALUE"},
        {"a value of the wrong type",
         {"draw", "{facetkit}", "Placard", "Value=maybe", "--out", "{dir}/x.png"},
         2,
         "Value"},
        {"no --out", {"draw", "{facetkit}", "Placard"}, 2, "draw needs --out"},
        {"a size of nothing", {"draw", "{facetkit}", "Placard", "--size", "0x5", "--out", "{dir}/x.png"}, 2,
         "--size needs"},
    };
    for (const Case& c : cases) {
        // Every step runs with the suite's screen, so a missing display is never what the tool
        // refuses.
        Outcome outcome = RunOn(true, c.args);
        EXPECT_EQ(outcome.status, c.status) << c.what << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << c.what << ": " << outcome.err;
    }
}

}  // namespace
