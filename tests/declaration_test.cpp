/*
 * Tests the declaration parser against a fixed catalogue of method, event and constant
 * declarations, and against tables of hand-built cases. Each table row is a plain struct that a
 * loop passes to ParseMethodDeclaration or ParseConstantDeclaration. The loop then compares the
 * fields of the resulting Declaration, Parameter, Literal or ConstantDeclaration, or the offset
 * and message of the DeclarationError. ParseOrFail and ParseConstantOrFail turn a rejection into a
 * non-fatal failure plus a default-constructed value, so one bad row does not stop the rest of its
 * loop. CanonicalText, SameSignature and SignatureKey are checked for a round trip through the
 * parser and for agreeing on which pairs count as one member.
 */
#include "language/declaration.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavhost {
namespace {

using namespace std::string_view_literals;

// Every method, event and host-member declaration the plug-ins register or
// look up, exactly as they write them, including the "extends"/"assigns"
// forms that registration produces for newer hosts.
const char* const kPluginDeclarations[] = {
    // host members the framework and the plug-ins look up
    "LenB( s as string ) as integer",
    "DefineEncoding( s as String, enc as TextEncoding ) as String",
    "Ticks() as Integer",
    "Constructor(bytes as Integer)",
    "TrueItem(Index as integer) as Folderitem",
    "Constructor(width as integer, height as integer)",
    "CopyMask as Picture",
    "Mask(assigns newMask As Picture)",
    "DrawPicture(Image as Picture, x as Integer, y as Integer, w as Integer, h as Integer, sx as Integer = 0, "
    "sy as Integer = 0, sw as Integer = -10000, sh as Integer = -10000)",
    "Handle(graphicsType As Integer) As Integer",
    "Invalidate(EraseBackground As Boolean)",
    "FillOval(x as Integer, y as Integer, w As Integer, h As Integer)",
    "PerformAction",
    "VarType(value As Variant) As Integer",
    "GetTrueFolderItem(path As String, pathMode As Integer) As FolderItem",
    "GetFolderItem(path as string, pathMode as integer) as folderitem",
    // class extensions rewritten into module methods
    "BundleLocalizedStringQVR(extends ref as Application, key as string) as string",
    "FrontmostQVR(extends ref as Application) as Boolean",
    "Update(extends ref as Application)",
    "FrontmostQVR(extends ref as Application, assigns value as Boolean)",
    "Value(extends ref as EnvironmentQVR, Index as integer, assigns value as string)",
    // pictures
    "RotateQVR(angle as double, background as color = &cFFFFFFFF) as picture",
    "RotateQVR(angle as double, background as color = &cFFFFFF) as picture",
    "RotateImageAndMaskQVR(angle as double, cut as boolean = False) as picture",
    "Rotate90QVR as picture",
    "Rotate180QVR as picture",
    "Rotate270QVR as picture",
    "RotateMemoryQVR(angle as double) as Int64",
    "MirrorQVR as picture",
    "VMirrorQVR as picture",
    "HMirrorQVR as picture",
    "MirrorPictureQVR as boolean",
    "VMirrorPictureQVR as boolean",
    "HMirrorPictureQVR as boolean",
    "CloneQVR as picture",
    "CloneQVR(width as integer, height as integer) as picture",
    "CloneQVR(NewMask as Picture) as picture",
    "CloneQVR(NewMask as Picture, width as integer, height as integer) as picture",
    "BitmapQVR as picture",
    // screenshots
    "ScreenshotDisplayQVR(index as integer) as picture",
    "ScreenshotQVR as picture",
    "ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer) as picture",
    "ScreenshotRectQVR(left as integer, top as integer, width as integer, height as integer, destwidth as integer, "
    "destheight as integer) as picture",
    "ScreenshotStringDisplayQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer, "
    "index as integer) as string",
    "ScreenshotStringQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer) as string",
    "ScreenshotFromStringQVR(Width as integer, Height as integer, RowBytes as integer, data as string) as picture",
    // rotated text
    "DrawRotatedTextQVR(Rotation as double, text as string, x as integer, y as integer, Center as Boolean = false, "
    "alpha as double = 1.0, NoSwapY as boolean = false, FontWidth as Integer = 0)",
    "MeasureRotatedTextQVR(text as string, byref Width as double, byref Height as double, FontWidth as Integer = 0) "
    "as Boolean",
    // style data and console
    "DecompileMacStyleDataQVR(text as string, styles as string) as StyleDataListQVR",
    "DecompileWinStyleDataQVR(text as string, styles as string) as StyleDataListQVR",
    "Style(index as integer) as StyleDataQVR",
    "Write(data as string)",
    "Flush",
    "AttachConsole(ProcessID as integer = -1) as integer",
    "FreeConsole as integer",
    "IsReady as boolean",
    "Read(count as integer) as string",
    "GetCharacter as integer",
    "ReadInteger(byref value as integer) as integer",
    "ReadDouble(byref value as double) as integer",
    "ReadString(byref value as string) as integer",
    "ReturnErrPtrQVR as Integer",
    "ReturnOutPtrQVR as Integer",
    "ReturnInPtrQVR as Integer",
    "IsFileDataForkOpenReadWriteQVR as boolean",
    "IsFileResourceForkOpenReadWriteQVR as boolean",
    // variants, encodings, strings and memory blocks
    "GetVariantArrayQVR(VariantContainingArray as variant) as variant()",
    "GetVariantArrayUboundQVR(v as variant) as integer",
    "GetVariantArrayValueQVR(v as variant, index as integer) as variant",
    "SetVariantArrayValueQVR(v as variant, index as integer, value as variant)",
    "ArrayIsAQVR(v as variant, ClassName as string) as boolean",
    "ObjectIsAQVR(o as object, ClassName as string) as boolean",
    "InternetNameQVR as string",
    "EncodingNameQVR(extends Text as string) as string",
    "GetHash32QVR(s as string) as UInt32",
    "GetEncodingOfStringQVR(s as string) as UInt32",
    "SetEncodingOfStringQVR(s as string, encoding as UInt32)",
    "StringFromOSTypeQVR(value as integer) as string",
    "OSTypeFromStringQVR(str as string) as integer",
    "StringToMemoryBlockQVR(s as string) as memoryblock",
    "MemoryBlockToStringQVR(s as memoryblock) as string",
    "MemoryBlockToStringWithLengthQVR(s as memoryblock,len as integer) as string",
    "CloneStringQVR(s as string) as string",
    "CloneMemoryBlockQVR(s as memoryblock) as memoryblock",
    "CloneMemoryBlockWithLengthQVR(s as memoryblock,len as integer) as memoryblock",
    "BitwiseXORStringBytesQVR(s as string, v as integer) as string",
    "GetObjectMemoryAddressQVR(o as object) as integer",
    "GetStringMemoryAddressQVR(s as string) as integer",
    "GetTextMemoryAddressQVR(s as text) as integer",
    "GetAutoMemoryAddressQVR(o as auto) as integer",
    // folder items, volumes, timing
    "VolumeUUIDQVR as string",
    "DisplayPathQVR(delimiter as string = \"/\") as string",
    "NameExtensionQVR as string",
    "NameWithoutExtensionQVR as string",
    "VolumeSizeKBQVR as Int64",
    "VolumeSizeQVR as Int64",
    "VolumeFreeSizeKBQVR as Int64",
    "VolumeFreeSizeQVR as Int64",
    "FSSpecQVR as memoryblock",
    "FSRefQVR as memoryblock",
    "FSRefNameQVR(byref name as string) as memoryblock",
    "ModBusCalculateRTUMessageCRCQVR(data as string) as UInt16",
    "SetCurrentWorkingDirectoryQVR(path as folderitem) as boolean",
    "SleepQVR(time as double)",
    "DelayQVR(time as double)",
    "DelayQVR(time as double, mode as integer)",
    "ShowCursorQVR",
    "HideCursorQVR",
    "ObscureCursorQVR",
    "GetDoubleClickIntervalQVR as integer",
    "NewFolderItemFSSpecQVR(fsspec as memoryblock) as FolderItem",
    "NewFolderItemFSRefQVR(fsref as memoryblock) as FolderItem",
    "NewFolderItemFSRefNameQVR(fsref as memoryblock,name as string) as FolderItem",
    "BacktraceQVR(MaxFrames as integer = 0, skip as integer = 2) as string()",
    "MillisecondsQVR as double",
    // processes, the application and the environment
    "TransformProcessType(mode as Integer) as integer",
    "TransformToForegroundApplication as integer",
    "MacProcessSerial as Memoryblock",
    "WinProcessImagePath as string",
    "WinFullProcessImagePath as string",
    "WinModulePath as string",
    "GetCurrentProcess",
    "GetFrontProcess",
    "SameAs(other as ProcessQVR) as boolean",
    "Bundle as folderitem",
    "Update",
    "GetNextProcess as boolean",
    "KillProcess as integer",
    "KillProcess(timeoutms as integer) as integer",
    "QuitProcess as integer",
    "GetFirstProcess",
    "SetServiceMode(ismode as boolean) as boolean",
    "GetProcess(serial as memoryblock)",
    "ProcessInformationCFDictionary as object",
    "SetFrontProcessWithOptions(options as integer)",
    "BundleID as string",
    "Priority as integer",
    "KillProcess(ProcessID as integer, timeout as integer) as integer",
    "CurrentProcessID as integer",
    "Priority(ProcessID as integer) as integer",
    "WinSetPriorityClass(ProcessID as integer, PriorityClass as integer) as integer",
    "WinGetPriorityClass(ProcessID as integer) as integer",
    "ArgumentsQVR as String()",
    "ApplicationFileQVR as folderitem",
    "FrontmostQVR as Boolean",
    "ApplicationCreatorCodeQVR as string",
    "ApplicationNameQVR as string",
    "BundleFolderQVR as folderitem",
    "BundleLocalizedStringQVR(key as string) as string",
    "BundleLocalizedStringQVR(key as string,fromtable as string) as string",
    "BundleResourceFolderItemLocalizedQVR(ResourceName as string, ResourceType as string, SubDirectory as string) "
    "as folderitem",
    "BundleResourceFolderQVR as folderitem",
    "RegisterHelpBookQVR as integer",
    "LookupHelpBookAnchorQVR(bookname as string, anchor as string) as integer",
    "GotoHelpBookPageQVR(bookname as string, path as string, anchor as string) as integer",
    "GotoMainHelpBookTOCQVR(developer as boolean) as integer",
    "SearchHelpBookQVR(bookname as string, query as string) as integer",
    "IsBundleQVR as boolean",
    "LaunchTimeQVR as double",
    "ProcessTimeQVR as double",
    "HideMeQVR as boolean",
    "HideOthersQVR as boolean",
    "CountProcessesQVR as integer",
    "SetThreadNameQVR(name as string)",
    "Lines as string()",
    "Names as string()",
    "Name(Index as integer) as string",
    "Value(Index as integer) as string",
    "Get(name as string) as string",
    "Add(name as string,value as string) as boolean",
    // controls: methods and events
    "DeleteAllRows",
    "AddRow(text As String)",
    "AddSeparator",
    "RemoveRow(row As Integer)",
    "InsertRow(row As Integer, text As String)",
    "List(row As Integer) As String",
    "addActionNotificationReceiver(receiver As actionNotificationReceiver)",
    "removeActionNotificationReceiver(receiver As actionNotificationReceiver)",
    "MouseUp(X As Integer, Y As Integer) As Boolean",
    "MouseDown(X As Integer, Y As Integer) As Boolean",
    "MouseDrag(X As Integer, Y As Integer)",
    "MouseUp(X As Integer, Y As Integer)",
    "Action",
    "GotFocus",
    "LostFocus",
    "Up",
    "Down",
    // internet encodings
    "EncodeBase64(data As String, lineWrap As Integer = 76) As String",
    "DecodeBase64(data As String, encoding as TextEncoding = nil) As String",
    "EncodeQuotedPrintable(data As String) As String",
    "DecodeQuotedPrintable(data As String, encoding as TextEncoding = nil) As String",
    "EncodeURLComponent(data As String) As String",
    "DecodeURLComponent(data As String, encoding as TextEncoding = nil) As String",
};

// Constants registered next to the declarations above, all in the untyped "name = value" form.
// Each one must parse, and its CanonicalText must survive a second parse unchanged.
const char* const kPluginConstants[] = {
    "kProcessTransformToForegroundApplication = 1",
    "kProcessTransformToBackgroundApplication = 2",
    "kProcessTransformToUIElementApplication = 4",
};

// ParseMethodDeclaration yields a variant holding either a Declaration or a DeclarationError.
// get_if tests for the error without throwing, and std::get below is reached only when the variant
// holds a Declaration.
Declaration ParseOrFail(std::string_view text) {
    auto result = ParseMethodDeclaration(text);
    if (const auto* error = std::get_if<DeclarationError>(&result)) {
        // ADD_FAILURE records the rejection but does not return from the test, so the loop
        // continues. The empty Declaration returned next then usually trips the caller's field
        // checks as well, and those failures appear under the same SCOPED_TRACE.
        ADD_FAILURE() << "\"" << text << "\" was rejected: " << error->message;
        return Declaration();
    }
    // std::get on the moved-from variant yields an rvalue reference, so the returned Declaration
    // is move-constructed out of the result.
    return std::get<Declaration>(std::move(result));
}

// Same pattern as ParseOrFail, but for the "name [as Type] = value" constant form and its
// ConstantDeclaration result.
ConstantDeclaration ParseConstantOrFail(std::string_view text) {
    auto result = ParseConstantDeclaration(text);
    if (const auto* error = std::get_if<DeclarationError>(&result)) {
        ADD_FAILURE() << "\"" << text << "\" was rejected: " << error->message;
        return ConstantDeclaration();
    }
    return std::get<ConstantDeclaration>(std::move(result));
}

// Checks every catalogue entry: it must parse, have a non-empty name, and its canonical text must
// reparse to the same signature and the same text.
TEST(DeclarationParser, AcceptsEveryDeclarationThePluginsUse) {
    for (const char* text : kPluginDeclarations) {
        // SCOPED_TRACE attaches the raw declaration to every failure raised in this iteration,
        // including failures from inside ParseOrFail, so a failing entry can be found in the
        // catalogue.
        SCOPED_TRACE(text);
        const Declaration parsed = ParseOrFail(text);
        EXPECT_FALSE(parsed.name.empty());
        // The normalized text is itself a declaration of the same member and
        // normalizes to itself, so the host can list and key members by it.
        const std::string canonical = CanonicalText(parsed);
        // If CanonicalText produced anything the parser rejects, ParseOrFail fails here, naming
        // the canonical text rather than the catalogue entry.
        const Declaration reparsed = ParseOrFail(canonical);
        // SameSignature ignores spelling details such as parameter names and defaults. This line
        // therefore checks that normalizing drops nothing that decides member identity, such as
        // byref, extends, assigns or an array marker.
        EXPECT_TRUE(SameSignature(parsed, reparsed)) << canonical;
        // Idempotence: the canonical text of the reparsed declaration equals the first canonical
        // text, so normalizing twice is the same as normalizing once.
        EXPECT_EQ(CanonicalText(reparsed), canonical);
    }
    // Constants have no SameSignature counterpart, so only the text round trip is checked for
    // them.
    for (const char* text : kPluginConstants) {
        SCOPED_TRACE(text);
        const ConstantDeclaration parsed = ParseConstantOrFail(text);
        // Parse, canonicalize, parse the canonical text, canonicalize again, and compare with the
        // first canonical text. For "kProcessTransformToForegroundApplication = 1" every stage
        // yields the same string.
        EXPECT_EQ(CanonicalText(ParseConstantOrFail(CanonicalText(parsed))), CanonicalText(parsed));
    }
}

// Modifiers of a parameter as one word list in a fixed order, so that table
// rows can spell them out: "extends", "assigns", "optional", "byref",
// "paramarray", "array".
std::string ModifierWords(const Parameter& p) {
    // Accumulates the words of the parameter's set flags. A parameter with no modifiers yields the
    // empty string, which is what table rows write for plain parameters.
    std::string words;
    // Appends a word only when its flag is set, putting one space before every word except the
    // first. For a parameter with optional and byRef set, the result is "optional byref".
    auto add = [&words](bool on, const char* word) {
        if (!on) return;
        if (!words.empty()) words += ' ';
        words += word;
    };
    // The order of these calls fixes the word order compared against ExpectedParameter::modifiers.
    // Reordering them would break every row that lists more than one modifier.
    add(p.extends, "extends");
    add(p.assigns, "assigns");
    add(p.optional, "optional");
    add(p.byRef, "byref");
    add(p.paramArray, "paramarray");
    // isArray is set whether the marker was written after the name or after the type, so both
    // spellings expect the same word "array".
    add(p.isArray, "array");
    return words;
}

// Expected outcome for one parameter of a FieldCase row, compared field by field with the parsed
// Parameter.
struct ExpectedParameter {
    const char* name;
    const char* type;
    // Space-separated words in the order ModifierWords emits them, or "" when the parameter has no
    // modifiers.
    const char* modifiers;
    // Compared with the Literal's normalized spelling, not the text as written. For example, "=
    // False" expects "false".
    const char* defaultSpelling;  // null: no default
};

// One declaration text together with the name, parameters and result the parser must report for
// it.
struct FieldCase {
    const char* what;
    // Points at the row's string literal, which stays alive for the whole test.
    std::string_view text;
    const char* name;
    // Tells "Ticks()" (true, no parameters) apart from "Rotate90QVR" (false). Both have an empty
    // parameters vector.
    bool hasParameterList;
    std::vector<ExpectedParameter> parameters;
    // "" means the declaration has no result type. "as string()" gives "string" with returnsArray
    // set.
    const char* returnType;
    bool returnsArray;
};

// Checks the fields the parser fills for each FieldCase row: name, parameter list presence, result
// type, array result, and each parameter's name, type, modifiers and default spelling.
TEST(DeclarationParser, ReportsNameParametersAndResult) {
    // Array markers on a parameter set that parameter's "array" modifier and leave returnsArray
    // false. In the whitespace row, the "( )" after String makes the result an array even though
    // spaces and control whitespace separate the parentheses. ByVal disappears entirely, while
    // Optional is kept. Dotted type names are stored with the spaces around their dots removed.
    const FieldCase cases[] = {
        {"a property-like method has neither parameter list nor parameters",
         "Rotate90QVR as picture", "Rotate90QVR", false, {}, "picture", false},
        {"a bare name is a method without result", "Update", "Update", false, {}, "", false},
        {"empty parentheses are kept as a parameter list", "Ticks() as Integer", "Ticks", true, {}, "Integer", false},
        {"spaces inside the parentheses are ignored", "LenB( s as string ) as integer", "LenB", true,
         {{"s", "string", "", nullptr}}, "integer", false},
        {"keywords in capitals and an integer default",
         "EncodeBase64(data As String, lineWrap As Integer = 76) As String", "EncodeBase64", true,
         {{"data", "String", "", nullptr}, {"lineWrap", "Integer", "", "76"}}, "String", false},
        {"a colour default", "RotateQVR(angle as double, background as color = &cFFFFFF) as picture", "RotateQVR", true,
         {{"angle", "double", "", nullptr}, {"background", "color", "", "&cFFFFFF"}}, "picture", false},
        {"byref parameters before a plain one",
         "ScreenshotStringDisplayQVR(byref Width as integer, byref Height as integer, byref RowBytes as integer, "
         "index as integer) as string",
         "ScreenshotStringDisplayQVR", true,
         {{"Width", "integer", "byref", nullptr},
          {"Height", "integer", "byref", nullptr},
          {"RowBytes", "integer", "byref", nullptr},
          {"index", "integer", "", nullptr}},
         "string", false},
        {"extends on the first and assigns on the last parameter",
         "Value(extends ref as EnvironmentQVR, Index as integer, assigns value as string)", "Value", true,
         {{"ref", "EnvironmentQVR", "extends", nullptr},
          {"Index", "integer", "", nullptr},
          {"value", "string", "assigns", nullptr}},
         "", false},
        {"a lone assigns parameter is the last one", "Mask(assigns newMask As Picture)", "Mask", true,
         {{"newMask", "Picture", "assigns", nullptr}}, "", false},
        {"a parameter named like a type", "EncodingNameQVR(extends Text as string) as string", "EncodingNameQVR", true,
         {{"Text", "string", "extends", nullptr}}, "string", false},
        {"an array result", "BacktraceQVR(MaxFrames as integer = 0, skip as integer = 2) as string()", "BacktraceQVR",
         true, {{"MaxFrames", "integer", "", "0"}, {"skip", "integer", "", "2"}}, "string", true},
        {"array marker after the parameter name", "Sum(values() as integer) as integer", "Sum", true,
         {{"values", "integer", "array", nullptr}}, "integer", false},
        {"array marker after the parameter type", "Sum(values as integer( )) as integer", "Sum", true,
         {{"values", "integer", "array", nullptr}}, "integer", false},
        {"dotted type names lose their inner spaces",
         "Draw(g as Global.Graphics, d as Xojo . Core . Dictionary) as Global.Picture", "Draw", true,
         {{"g", "Global.Graphics", "", nullptr}, {"d", "Xojo.Core.Dictionary", "", nullptr}}, "Global.Picture", false},
        {"paramarray on the last parameter", "Max(first as double, ParamArray rest as double) as double", "Max", true,
         {{"first", "double", "", nullptr}, {"rest", "double", "paramarray", nullptr}}, "double", false},
        {"byval is the default passing, optional is kept", "Find(Optional ByVal start as integer, s as string)", "Find",
         true, {{"start", "integer", "optional", nullptr}, {"s", "string", "", nullptr}}, "", false},
        {"a negative default", "AttachConsole(ProcessID as integer = -1) as integer", "AttachConsole", true,
         {{"ProcessID", "integer", "", "-1"}}, "integer", false},
        {"a string default keeps its quotes", "DisplayPathQVR(delimiter as string = \"/\") as string", "DisplayPathQVR",
         true, {{"delimiter", "string", "", "\"/\""}}, "string", false},
        {"a nil default", "DecodeBase64(data As String, encoding as TextEncoding = nil) As String", "DecodeBase64", true,
         {{"data", "String", "", nullptr}, {"encoding", "TextEncoding", "", "nil"}}, "String", false},
        {"a boolean default is spelled in lower case",
         "RotateImageAndMaskQVR(angle as double, cut as boolean = False) as picture", "RotateImageAndMaskQVR", true,
         {{"angle", "double", "", nullptr}, {"cut", "boolean", "", "false"}}, "picture", false},
        {"whitespace of every kind between tokens", " \t Name \n( a as Integer ,\r\n b as String ) \f as String ( ) \v ",
         "Name", true, {{"a", "Integer", "", nullptr}, {"b", "String", "", nullptr}}, "String", true},
        {"underscores and digits in names", "_Do_It2(_x as My_Type9)", "_Do_It2", true,
         {{"_x", "My_Type9", "", nullptr}}, "", false},
    };
    // Every row is checked in full. EXPECT failures do not stop the loop, so one run reports all
    // mismatching fields of all rows.
    for (const FieldCase& c : cases) {
        // Puts the row's description into every failure message from this iteration.
        SCOPED_TRACE(c.what);
        const Declaration d = ParseOrFail(c.text);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.hasParameterList, c.hasParameterList);
        EXPECT_EQ(d.returnType, c.returnType);
        EXPECT_EQ(d.returnsArray, c.returnsArray);
        // ASSERT_EQ returns from the whole test on a count mismatch. That keeps the loop below
        // from indexing d.parameters past its end, but it also skips the remaining rows.
        ASSERT_EQ(d.parameters.size(), c.parameters.size());
        for (std::size_t i = 0; i < c.parameters.size(); ++i) {
            const Parameter& actual = d.parameters[i];
            const ExpectedParameter& expected = c.parameters[i];
            // Nested trace, so a failure names both the row and the parameter inside it.
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(actual.name, expected.name);
            EXPECT_EQ(actual.type, expected.type);
            // Modifiers are compared as one word string, so a missing or extra flag shows up as a
            // readable difference such as "byref" against "".
            EXPECT_EQ(ModifierWords(actual), expected.modifiers);
            // When no default is expected, the optional must be empty. A default that the parser
            // invents for a parameter without one fails here.
            if (expected.defaultSpelling == nullptr) {
                EXPECT_FALSE(actual.defaultValue.has_value());
            } else if (actual.defaultValue.has_value()) {
                EXPECT_EQ(actual.defaultValue->spelling, expected.defaultSpelling);
            } else {
                // A default is expected but absent. This branch reports that instead of
                // dereferencing an empty optional.
                ADD_FAILURE() << "no default value";
            }
        }
    }
}

// One literal as written, and every field the resulting Literal must carry. Fields that do not
// apply to the kind are expected at zero or "", so the test also checks that the parser leaves
// them untouched.
struct LiteralCase {
    const char* what;
    const char* written;
    // Checked before the values, so a wrong kind is reported directly rather than only through
    // zeroed value fields.
    LiteralKind kind;
    // Normalized form: radix and colour prefixes go to lower case, digits to upper case, booleans
    // and nil to lower case, dotted names without spaces, and the minus sign joined to its number.
    const char* spelling;
    // Holds integers and also the bit pattern of hex, octal, binary and colour literals. Booleans
    // give 1 or 0.
    std::int64_t integerValue;
    double decimalValue;
    // The string contents with the quotes removed and each doubled quote reduced to one. Spelling
    // keeps the original quoting.
    const char* stringValue;
};

// Each literal is read once as a parameter default and once as a constant value, and both readings
// must produce identical Literal fields.
TEST(DeclarationParser, ReadsDefaultAndConstantValues) {
    // "&hFFFFFFFFFFFFFFFF" must give -1, because sixteen hex digits fill all 64 bits of the signed
    // integerValue. "-  1" must spell "-1", and "&Cff8000aa" must spell "&cFF8000AA". Both 64-bit
    // limits are accepted in decimal, while ErrorCase rows show one step beyond either limit being
    // rejected.
    const LiteralCase cases[] = {
        {"an integer", "76", LiteralKind::Integer, "76", 76, 0, ""},
        {"a negative integer", "-10000", LiteralKind::Integer, "-10000", -10000, 0, ""},
        {"a minus sign may stand apart from its number", "-  1", LiteralKind::Integer, "-1", -1, 0, ""},
        {"the largest 64-bit integer", "9223372036854775807", LiteralKind::Integer, "9223372036854775807",
         INT64_MAX, 0, ""},
        {"the smallest 64-bit integer", "-9223372036854775808", LiteralKind::Integer, "-9223372036854775808",
         INT64_MIN, 0, ""},
        {"a decimal", "1.0", LiteralKind::Decimal, "1.0", 0, 1.0, ""},
        {"a decimal with an exponent", "2.5e-3", LiteralKind::Decimal, "2.5e-3", 0, 0.0025, ""},
        {"an exponent without fraction", "1E3", LiteralKind::Decimal, "1E3", 0, 1000.0, ""},
        {"a negative decimal", "-0.5", LiteralKind::Decimal, "-0.5", 0, -0.5, ""},
        {"a six-digit colour", "&cFFFFFF", LiteralKind::Colour, "&cFFFFFF", 0xFFFFFF, 0, ""},
        {"an eight-digit colour in lower case", "&Cff8000aa", LiteralKind::Colour, "&cFF8000AA", 0xFF8000AA, 0, ""},
        {"hex", "&hFF", LiteralKind::Hex, "&hFF", 255, 0, ""},
        {"hex with a capital prefix", "&H7fffffff", LiteralKind::Hex, "&h7FFFFFFF", 0x7FFFFFFF, 0, ""},
        {"sixteen hex digits keep their bit pattern", "&hFFFFFFFFFFFFFFFF", LiteralKind::Hex, "&hFFFFFFFFFFFFFFFF", -1,
         0, ""},
        {"octal", "&o17", LiteralKind::Octal, "&o17", 15, 0, ""},
        {"binary", "&b1010", LiteralKind::Binary, "&b1010", 10, 0, ""},
        {"true in capitals", "TRUE", LiteralKind::Boolean, "true", 1, 0, ""},
        {"false", "False", LiteralKind::Boolean, "false", 0, 0, ""},
        {"nil", "Nil", LiteralKind::Nil, "nil", 0, 0, ""},
        {"an empty string", "\"\"", LiteralKind::String, "\"\"", 0, 0, ""},
        {"a doubled quote is one quote", "\"say \"\"hi\"\"\"", LiteralKind::String, "\"say \"\"hi\"\"\"", 0, 0,
         "say \"hi\""},
        {"commas and parentheses inside a string", "\"a, b)\"", LiteralKind::String, "\"a, b)\"", 0, 0, "a, b)"},
        {"a constant name", "kDefaultWrap", LiteralKind::Constant, "kDefaultWrap", 0, 0, ""},
        {"a dotted constant name", "Encodings . UTF8", LiteralKind::Constant, "Encodings.UTF8", 0, 0, ""},
    };
    // Each row drives both parsers, so the literal reader has to behave the same in a default and
    // in a constant.
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.what);
        // For the first row this builds "F(x as T = 76)": a single parameter whose default is the
        // literal under test.
        const Declaration d = ParseOrFail(std::string("F(x as T = ") + c.written + ")");
        // For the first row this builds "kX = 76", an untyped constant with the same literal.
        const ConstantDeclaration k = ParseConstantOrFail(std::string("kX = ") + c.written);
        // ASSERT, because the indexing on the next lines needs exactly one parameter, and
        // dereferencing the default needs it to be present.
        ASSERT_EQ(d.parameters.size(), 1u);
        ASSERT_TRUE(d.parameters[0].defaultValue.has_value());
        // The braced list copies both literals into a std::initializer_list, so a single set of
        // expectations runs over the default and the constant in turn.
        for (const Literal& lit : {*d.parameters[0].defaultValue, k.value}) {
            EXPECT_EQ(lit.kind, c.kind);
            EXPECT_EQ(lit.spelling, c.spelling);
            EXPECT_EQ(lit.integerValue, c.integerValue);
            // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place. This matters
            // for values such as 2.5e-3 that have no exact binary form.
            EXPECT_DOUBLE_EQ(lit.decimalValue, c.decimalValue);
            EXPECT_EQ(lit.stringValue, c.stringValue);
        }
    }
}

// One malformed text with the byte offset and a fragment of the message the parser must report.
struct ErrorCase {
    const char* what;
    // string_view, so a row written with the sv suffix can keep an embedded NUL. "F\0G"sv has
    // length 3, where a const char* would end after "F".
    std::string_view text;
    // Zero-based byte offset into text. At end of input it equals text.size(): for example, "F(x
    // as integer" is 14 bytes and reports 14.
    std::size_t offset;
    // Only has to occur somewhere in the message, which also carries names, found tokens and the
    // offset suffix.
    const char* messagePart;
};

// Checks that the outcome is an error and that it has the row's offset and message fragment. The
// message must also end with " at offset N", where N is the expected offset.
void ExpectRejected(const ErrorCase& c, const std::variant<DeclarationError, bool>& outcome) {
    const auto* error = std::get_if<DeclarationError>(&outcome);
    // The parser accepted text that should fail. Returning here avoids dereferencing a null error.
    if (error == nullptr) {
        ADD_FAILURE() << "accepted";
        return;
    }
    // Streaming the message makes an offset mismatch show what the parser actually complained
    // about.
    EXPECT_EQ(error->offset, c.offset) << error->message;
    EXPECT_NE(error->message.find(c.messagePart), std::string::npos) << error->message;
    // For offset 14 this is " at offset 14". The check below requires the message to end with it
    // and to have other text before it.
    const std::string suffix = " at offset " + std::to_string(c.offset);
    // The length test runs first because && short-circuits. If the message were shorter than the
    // suffix, size() - suffix.size() would wrap around, and compare would throw std::out_of_range
    // instead of reporting a failure.
    EXPECT_TRUE(error->message.size() > suffix.size() &&
                error->message.compare(error->message.size() - suffix.size(), suffix.size(), suffix) == 0)
        << error->message;
}

// Reduces either parser's result variant to error-or-true. One ExpectRejected then serves both
// method and constant rows without knowing the success type.
template <typename Result>
std::variant<DeclarationError, bool> Outcome(const Result& result) {
    // Copies the DeclarationError out, so the returned variant does not depend on the parser's
    // result outliving this call.
    if (const auto* error = std::get_if<DeclarationError>(&result)) return *error;
    return true;
}

// Each malformed method declaration must be rejected with the given offset and message fragment.
TEST(DeclarationParser, RejectsMalformedMethodsWithTheOffsetOfTheProblem) {
    // Offsets point at the token that breaks a rule. "F(a as integer, extends b as string)"
    // reports 16, where "extends" begins. An assigns or paramarray parameter that is followed by
    // another one reports the start of the offending parameter, 2. A bad digit reports the digit
    // itself: 20 in "F(c as integer = &hFG)". An overflowing or unknown literal reports where the
    // literal starts, 17.
    const ErrorCase cases[] = {
        {"empty text", "", 0, "empty declaration"},
        {"only whitespace", "  \t ", 0, "empty declaration"},
        {"no name before the parameters", "(x as integer)", 0, "expected a method name"},
        {"a keyword where the name belongs", "as integer", 0, "keyword 'as'"},
        {"a name starting with a digit", "1Foo", 0, "malformed number"},
        {"a parameter list left open", "F(x as integer", 14, "missing ')'"},
        {"an empty parameter list left open", "F(", 2, "missing ')'"},
        {"a list left open after a comma", "F(a as integer, ", 16, "missing ')'"},
        {"one closing parenthesis too many", "F(x as integer))", 15, "')' without a matching '('"},
        {"a closing parenthesis without an opening one", "Rotate90QVR) as picture", 11, "')' without a matching '('"},
        {"a parameter without a type", "F(x)", 3, "parameter 'x' needs 'as' and a type"},
        {"a parameter type without 'as'", "F(x integer)", 4, "parameter 'x' needs 'as'"},
        {"'as' without a parameter type", "F(x as)", 6, "expected a type after 'as'"},
        {"'as' without a result type", "F(x as integer) as", 18, "expected a type after 'as'"},
        {"a keyword as the result type", "F as nil", 5, "expected a type after 'as'"},
        {"a type ending in a dot", "F as Global.", 12, "expected a name after '.'"},
        {"a second word after the result type", "Rotate90QVR as picture picture", 23, "unexpected 'picture'"},
        {"a comma before the closing parenthesis", "F(a as integer,)", 15, "expected a parameter name, found ')'"},
        {"parameters without a comma", "F(a as integer b as integer)", 15, "expected ',' or ')'"},
        {"duplicate parameter names differing in case", "F(Value as integer, value as string)", 20,
         "duplicate parameter name 'value'"},
        {"a duplicate name behind a modifier", "F(a as integer, byref A as integer)", 22, "duplicate parameter name"},
        {"'=' without a default", "F(x as integer = )", 17, "expected a default value for parameter 'x'"},
        {"'=' at the end of the text", "F(x as integer =", 16, "expected a default value"},
        {"a second value after the default", "F(x as integer = 5 6)", 19, "expected ',' or ')'"},
        {"a minus sign without a number", "F(x as integer = -)", 18, "expected a number after '-'"},
        {"a minus sign before a name", "F(x as integer = -k)", 18, "expected a number after '-'"},
        {"a string without its closing quote", "F(s as string = \"abc)", 16, "unterminated string"},
        {"a colour of five digits", "F(c as color = &cFFFFF)", 15, "6 or 8 hex digits"},
        {"a colour of seven digits", "F(c as color = &cFFFFFFF)", 15, "6 or 8 hex digits"},
        {"a letter beyond F in hex", "F(c as integer = &hFG)", 20, "'G' is not a valid hex digit"},
        {"an 8 in octal", "F(c as integer = &o78)", 20, "'8' is not a valid octal digit"},
        {"a 2 in binary", "F(c as integer = &b102)", 21, "'2' is not a valid binary digit"},
        {"a radix prefix without digits", "F(c as integer = &h)", 17, "expected hex digits after '&h'"},
        {"an unknown radix prefix", "F(c as integer = &x1)", 17, "unknown literal prefix '&x'"},
        {"an ampersand alone", "F(c as integer = & )", 17, "expected 'c', 'h', 'o' or 'b' after '&'"},
        {"hex wider than 64 bits", "F(c as integer = &h1FFFFFFFFFFFFFFFF)", 17, "does not fit in 64 bits"},
        {"an integer above the 64-bit range", "F(x as integer = 9223372036854775808)", 17, "does not fit in 64 bits"},
        {"an integer below the 64-bit range", "F(x as integer = -9223372036854775809)", 17, "does not fit in 64 bits"},
        {"a decimal beyond double range", "F(x as double = 1e999)", 16, "out of range"},
        {"a keyword as default", "F(x as integer = byref)", 17, "keyword 'byref'"},
        {"extends on a later parameter", "F(a as integer, extends b as string)", 16,
         "'extends' is allowed only on the first parameter"},
        {"two extends parameters", "F(extends a as T, extends b as T)", 18, "'extends' is allowed only on the first"},
        {"assigns before another parameter", "F(assigns a as integer, b as string)", 2,
         "'assigns' is allowed only on the last parameter"},
        {"two assigns parameters", "F(assigns a as integer, assigns b as integer)", 2, "'assigns' is allowed only"},
        {"paramarray before another parameter", "F(paramarray a as integer, b as integer)", 2,
         "'paramarray' is allowed only on the last parameter"},
        {"extends and assigns on one parameter", "F(extends assigns a as T)", 10, "both 'extends' and 'assigns'"},
        {"byref and byval on one parameter", "F(byref byval a as integer)", 8, "both 'byref' and 'byval'"},
        {"a modifier given twice", "F(byref ByRef a as integer)", 8, "'byref' given twice"},
        {"a paramarray with a default", "F(paramarray a as integer = 1)", 26, "cannot have a default"},
        {"a paramarray of arrays", "F(paramarray a as integer())", 25, "element type"},
        {"array markers on both name and type", "F(a() as integer())", 16, "marked as an array twice"},
        {"an array marker left open", "F as string(", 12, "expected ')' after '('"},
        {"a modifier without a parameter name", "F(byref as integer)", 8,
         "expected a parameter name, found the keyword 'as'"},
        {"a character outside the syntax", "F(x as integer) as integer;", 26, "unexpected character ';'"},
        {"a byte outside ASCII", "F\xC3\xA9", 1, "byte 0xC3"},
        {"a NUL byte inside the text", "F\0G"sv, 1, "byte 0x00"},
        {"a number glued to a name", "F(x as integer = 12ab)", 17, "malformed number '12ab'"},
    };
    // The rows are independent. A row that is accepted, or rejected differently, fails without
    // stopping the rows after it.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // ParseMethodDeclaration's result is passed directly through Outcome, so no Declaration is
        // ever inspected for these rows.
        ExpectRejected(c, Outcome(ParseMethodDeclaration(c.text)));
    }
}

// Constant declarations must be rejected with the given offset and message fragment, reported
// through the same ExpectRejected as method rows.
TEST(DeclarationParser, RejectsMalformedConstantsWithTheOffsetOfTheProblem) {
    // A parameter list after the name counts as a missing '='. "kA(x as integer) = 1" reports
    // offset 2, where the '(' stands. An array type is reported at its '(', offset 13.
    const ErrorCase cases[] = {
        {"empty text", "", 0, "empty declaration"},
        {"no name", "= 1", 0, "expected a constant name"},
        {"no value after '='", "kA =", 4, "expected a value for constant 'kA'"},
        {"no '=' before the value", "kA 1", 3, "constant 'kA' needs '='"},
        {"'as' without a type", "kA as = 1", 6, "expected a type after 'as'"},
        {"an array type", "kA as integer() = 1", 13, "cannot have an array type"},
        {"a second value", "kA = 1 2", 7, "unexpected '2'"},
        {"a parameter list", "kA(x as integer) = 1", 2, "constant 'kA' needs '='"},
    };
    // Same loop shape as the method errors, with the constant parser in place of the method
    // parser.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRejected(c, Outcome(ParseConstantDeclaration(c.text)));
    }
}

// A constant text with its expected name, type, literal kind and full canonical form.
struct ConstantCase {
    const char* what;
    const char* text;
    const char* name;
    // "" for an untyped constant. Otherwise the type keeps the case it was written in.
    const char* type;
    LiteralKind kind;
    // The complete CanonicalText, which checks spacing around '=', keyword case and literal
    // normalization together.
    const char* canonical;
};

// Checks the fields and the canonical text of well-formed constant declarations.
TEST(DeclarationParser, ReadsConstants) {
    // "kA=4" gains spaces around '='. "As" becomes "as" while "Double" keeps its case. "&cff0000"
    // becomes "&cFF0000", "- 1" becomes "-1", and doubled quotes inside a string stay doubled.
    const ConstantCase cases[] = {
        {"an untyped integer constant", "kProcessTransformToForegroundApplication = 1",
         "kProcessTransformToForegroundApplication", "", LiteralKind::Integer,
         "kProcessTransformToForegroundApplication = 1"},
        {"no spaces around '='", "kA=4", "kA", "", LiteralKind::Integer, "kA = 4"},
        {"a typed decimal", "kPi As Double = 3.14159", "kPi", "Double", LiteralKind::Decimal, "kPi as Double = 3.14159"},
        {"a typed string", "kGreeting as String = \"Hello, \"\"you\"\"\"", "kGreeting", "String", LiteralKind::String,
         "kGreeting as String = \"Hello, \"\"you\"\"\""},
        {"a colour", "kRed as Color = &cff0000", "kRed", "Color", LiteralKind::Colour, "kRed as Color = &cFF0000"},
        {"a negative value", "kNone = - 1", "kNone", "", LiteralKind::Integer, "kNone = -1"},
        {"another constant as value", "kAlias = Module1.kOther", "kAlias", "", LiteralKind::Constant,
         "kAlias = Module1.kOther"},
    };
    // Checks every row in full, with failures tagged by the row's description.
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ConstantDeclaration k = ParseConstantOrFail(c.text);
        EXPECT_EQ(k.name, c.name);
        EXPECT_EQ(k.type, c.type);
        EXPECT_EQ(k.value.kind, c.kind);
        // Compared with the whole canonical string, so the "as Type" part and the spacing are
        // checked as well as the literal.
        EXPECT_EQ(CanonicalText(k), c.canonical);
    }
}

// Two declaration texts and whether the host must treat them as one member.
struct SignatureCase {
    const char* what;
    const char* a;
    const char* b;
    bool same;
};

// Decides which pairs of declarations denote one member. SameSignature is checked in both
// directions, and SignatureKey equality must give the same answer.
TEST(DeclarationSignature, MatchesWhatTheHostTreatsAsOneMember) {
    // Parameter names, default values, optional, byval, spacing, and the case of names, types and
    // modifiers do not count. Passing mode, extends, assigns, paramarray, array markers on a
    // parameter or the result, parameter order and count, the result's presence, and qualification
    // of type names all count.
    const SignatureCase cases[] = {
        {"spacing and letter case do not count", "LenB( s as string ) as integer", "lenb(S As String) As Integer", true},
        {"parameter names do not count", "KillProcess(timeoutms as integer) as integer",
         "KillProcess(t as Integer) as Integer", true},
        {"default values do not count", "EncodeBase64(data As String, lineWrap As Integer = 76) As String",
         "EncodeBase64(d as string, w as integer = 64) as string", true},
        {"a default present on one side only does not count", "AttachConsole(ProcessID as integer = -1) as integer",
         "AttachConsole(ProcessID as integer) as integer", true},
        {"empty parentheses do not count", "Ticks() as Integer", "Ticks as Integer", true},
        {"optional does not count", "F(optional x as integer)", "F(x as integer)", true},
        {"byval is the default passing", "F(byval x as integer)", "F(x as integer)", true},
        {"the array marker may follow name or type", "F(x() as integer)", "F(x as integer())", true},
        {"spaces in dotted types do not count", "F(g as Global . Graphics)", "f(G as global.graphics)", true},
        {"modifier case does not count", "Value(EXTENDS ref as EnvironmentQVR, Index as integer, Assigns v as string)",
         "Value(extends r as environmentqvr, i as Integer, assigns value as String)", true},
        {"a different parameter type", "LenB(s as string) as integer", "LenB(s as text) as integer", false},
        {"a different result type", "LenB(s as string) as integer", "LenB(s as string) as int64", false},
        {"a result on one side only", "Priority as integer", "Priority", false},
        {"an extra parameter", "KillProcess as integer", "KillProcess(timeoutms as integer) as integer", false},
        {"parameter order", "F(a as integer, b as string)", "F(a as string, b as integer)", false},
        {"a different name", "Rotate90QVR as picture", "Rotate270QVR as picture", false},
        {"byref against by value", "ReadInteger(byref value as integer) as integer",
         "ReadInteger(value as integer) as integer", false},
        {"extends against a plain first parameter", "FrontmostQVR(extends ref as Application) as Boolean",
         "FrontmostQVR(ref as Application) as Boolean", false},
        {"assigns against a plain last parameter", "FrontmostQVR(extends ref as Application, assigns value as Boolean)",
         "FrontmostQVR(extends ref as Application, value as Boolean)", false},
        {"an array parameter against a scalar one", "F(x() as integer)", "F(x as integer)", false},
        {"an array result against a scalar one", "Lines as string()", "Lines as string", false},
        {"paramarray against a plain parameter", "Max(paramarray v as double)", "Max(v as double)", false},
        {"a qualified type name against an unqualified one", "F(p as Global.Picture)", "F(p as Picture)", false},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides go through ParseOrFail, so a row whose text does not parse fails here before
        // any comparison is made.
        const Declaration a = ParseOrFail(c.a);
        const Declaration b = ParseOrFail(c.b);
        // Checks the pair in the order written in the row.
        EXPECT_EQ(SameSignature(a, b), c.same);
        // The reversed order catches asymmetric comparisons. For example, a default present on one
        // side only must match from either side.
        EXPECT_EQ(SameSignature(b, a), c.same);
        // Equal keys must coincide exactly with SameSignature, so SignatureKey can serve as a map
        // key for members. Streaming both keys shows on failure how they differ.
        EXPECT_EQ(SignatureKey(a) == SignatureKey(b), c.same) << SignatureKey(a) << " / " << SignatureKey(b);
    }
}

// A declaration as written and the exact text CanonicalText must produce for it.
struct CanonicalCase {
    const char* what;
    const char* text;
    const char* canonical;
};

// Pins down the exact text CanonicalText writes for a range of spellings of the same declaration.
TEST(DeclarationCanonicalText, WritesOneNormalizedForm) {
    // Keywords and modifiers go to lower case, while names and types keep their case. Modifiers
    // come out as "optional byref" whatever order they were written in. "&HFF" becomes "&hFF".
    // Commas are followed by exactly one space, and a parameter's array marker moves behind its
    // type.
    const CanonicalCase cases[] = {
        {"spaces inside parentheses go", "LenB( s as string ) as integer", "LenB(s as string) as integer"},
        {"keywords go to lower case, names and types keep theirs",
         "EncodeBase64(data As String, lineWrap As Integer = 76) As String",
         "EncodeBase64(data as String, lineWrap as Integer = 76) as String"},
        {"a property-like method stays without parentheses", "Rotate90QVR   AS picture", "Rotate90QVR as picture"},
        {"empty parentheses stay", "Ticks( ) as Integer", "Ticks() as Integer"},
        {"a bare name stays bare", " Update ", "Update"},
        {"the array marker moves behind the type", "F(x() as integer)", "F(x as integer())"},
        {"byval goes", "F(ByVal x As Integer)", "F(x as Integer)"},
        {"modifiers come in a fixed order", "F(ByRef Optional x As Integer = &HFF)",
         "F(optional byref x as Integer = &hFF)"},
        {"extends and assigns in lower case",
         "Value(Extends ref As EnvironmentQVR, Index As integer, Assigns value As string)",
         "Value(extends ref as EnvironmentQVR, Index as integer, assigns value as string)"},
        {"paramarray in lower case", "Max(ParamArray v As Double) As Double", "Max(paramarray v as Double) as Double"},
        {"colour digits in upper case", "F(c as color = &cffffff)", "F(c as color = &cFFFFFF)"},
        {"booleans in lower case", "F(b as boolean = False)", "F(b as boolean = false)"},
        {"the minus sign joins its number", "F(x as integer = - 1)", "F(x as integer = -1)"},
        {"strings stay as written", "F(s as string = \"a\"\"b\")", "F(s as string = \"a\"\"b\")"},
        {"dotted names lose their inner spaces", "F(g as Global . Graphics = Defaults . G) as Global . Picture ( )",
         "F(g as Global.Graphics = Defaults.G) as Global.Picture()"},
        {"commas get one space", "Add(name as string,value as string) as boolean",
         "Add(name as string, value as string) as boolean"},
    };
    // Every row is checked; a mismatch prints both strings under the row's description.
    for (const CanonicalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // ParseOrFail runs first, so a row that fails to parse is reported as a rejection, and its
        // canonical text is then compared from an empty Declaration.
        EXPECT_EQ(CanonicalText(ParseOrFail(c.text)), c.canonical);
    }
}

}  // namespace
}  // namespace tavhost
