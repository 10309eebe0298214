// Arguments from text: each reads as its parameter's declared type, the way a
// person writes a value of that type at a command line.
//   String        the bytes as UTF-8; hex:DIGITS or file:PATH (file:- for
//                 standard input) for raw bytes without encoding; nil for no string; text:BYTES for bytes
//                 that would otherwise look like a prefix or nil
//   integers      42, -7, &hFF, 0xFF, &o17, &b101, within the type's range
//   Color         &cRRGGBB, &cRRGGBBAA or an integer
//   Double/Single 1.5, -2e3
//   Boolean       true, false
//   TextEncoding  any name of an encoding, a numeric code, or nil
//   Picture       png:PATH, a picture made from a PNG file (with an alpha
//                 channel when the file has one), or nil
//   FolderItem    path:PATH, an item for that path (which need not exist), or nil
//   Variant       array:TYPE:V1,V2,... an array of an element type the host's
//                 arrays know (Int32, Double, String, ...), each element read
//                 as that type; array:TYPE: for no elements; or nil
//   Graphics      graphics:WIDTHxHEIGHT, the graphics object of a new picture
//                 of that size (1 to 32767 each way), or nil
//   other classes new, a new object of the class as a program's New makes
//                 it (its constructor runs), or nil; Ptr nil
// Keywords and prefixes are read without regard to letter case.
#ifndef TAVORA_DEVHOST_INVOKE_ARGUMENTS_H
#define TAVORA_DEVHOST_INVOKE_ARGUMENTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoke/invoke.h"
#include "language/declaration.h"
#include "tavi_host.h"

namespace tavhost {

// Thrown when an argument or default cannot be passed; Invoke returns the
// message as its refusal.
struct ArgumentRefused {
    std::string message;
};

// The host values made for one call's arguments; each holds the one reference
// the caller owns, dropped when the set goes.
class ArgumentValues {
public:
    ArgumentValues() = default;
    ArgumentValues(const ArgumentValues&) = delete;
    ArgumentValues& operator=(const ArgumentValues&) = delete;
    ~ArgumentValues() { ReleaseAll(); }

    TAVIstringStruct* String(std::string_view bytes, uint32_t encoding);
    RuntimeText* Text(std::string_view utf8);
    TAVIobjectStruct* TextEncoding(uint32_t code);
    // Take over the caller's reference on a value made elsewhere.
    TAVIstringStruct* Adopt(TAVIstringStruct* string);
    TAVIobjectStruct* Keep(TAVIobjectStruct* object);
    void ReleaseAll();
    // Hands every reference held to the caller, without releasing any.
    void Disown();

private:
    std::vector<TAVIstringStruct*> strings_;
    std::vector<RuntimeText*> texts_;
    std::vector<TAVIobjectStruct*> objects_;
};

// "parameter lineWrap as Integer", as messages name a parameter.
std::string DescribeParameter(const Parameter& p);

// The argument `text` as a value of the parameter's type.
Slot ArgumentFromText(const Parameter& p, const CallType& type, const std::string& text, ArgumentValues& values);
// The declared default of a parameter left out; an optional parameter without
// a default is passed empty: zero, false or nil.
Slot DefaultArgument(const Parameter& p, const CallType& type, ArgumentValues& values);

// The name of the class of pictures, which arguments read from PNG files.
inline constexpr const char* kPictureClassName = "Picture";
// The classes of folder items and variants, which arguments name by path and fill with arrays.
inline constexpr const char* kFolderItemClassName = "FolderItem";
inline constexpr const char* kVariantClassName = "Variant";
inline constexpr const char* kMemoryBlockClassName = "MemoryBlock";
inline constexpr const char* kGraphicsClassName = "Graphics";

// A Double or Single as written: "1.5", "-2e3".
std::optional<double> RealFromText(std::string_view text);

}  // namespace tavhost

#endif
