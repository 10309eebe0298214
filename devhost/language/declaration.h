// Declarations in the host language's own syntax, as plug-ins register them
// ("KillProcess(timeoutms as integer) as integer", "Rotate90QVR as picture",
// "kProcessTransformToForegroundApplication = 1") and as they ask the host
// for its methods ("LenB( s as string ) as integer").
//
// The development host parses every declaration a plug-in registers, so that
// a malformed one fails at registration instead of going unnoticed, and it
// finds methods by signature, not by spelling: plug-ins write keywords and
// type names in any letter case and with any spacing. The invoke layer reads
// parameter types, modifiers and defaults from the same parse to turn text
// arguments into a call.
//
// Grammar (keywords case-insensitive, whitespace allowed between any tokens):
//   method    := Name [ "(" [ param { "," param } ] ")" ] [ "as" type ]
//   param     := { modifier } Name [ "(" ")" ] "as" type [ "=" literal ]
//   modifier  := "byref" | "byval" | "extends" | "assigns" | "paramarray" | "optional"
//   type      := Name { "." Name } [ "(" ")" ]
//   constant  := Name [ "as" type ] "=" literal
//   literal   := [ "-" ] integer | [ "-" ] decimal | "..." (with "" for a quote)
//              | &cRRGGBB | &cRRGGBBAA | &hHEX | &oOCTAL | &bBINARY
//              | true | false | nil | Name { "." Name }
// Names are letters, digits and underscores, not starting with a digit, and
// are never one of the keywords.
#ifndef TAVORA_DEVHOST_DECLARATION_H
#define TAVORA_DEVHOST_DECLARATION_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavhost {

enum class LiteralKind { Integer, Decimal, String, Colour, Hex, Octal, Binary, Boolean, Nil, Constant };

// A default value or constant value as written in a declaration.
struct Literal {
    LiteralKind kind = LiteralKind::Nil;
    // Normalized spelling: keywords and radix prefixes in lower case, hex
    // digits in upper case, no space after a minus sign or around the dots
    // of a constant name. Strings keep their quotes and doubled quotes.
    std::string spelling;
    // String: the characters between the quotes, with each "" read as one quote.
    std::string stringValue;
    // Integer: the value. Hex, Octal, Binary and Colour: the digits read as an
    // unsigned 64-bit number and stored as its bit pattern (&hFFFFFFFFFFFFFFFF
    // is -1); a colour keeps its digits in order, &cRRGGBB as 0xRRGGBB.
    // Boolean: 1 for true, 0 for false.
    std::int64_t integerValue = 0;
    // Decimal: the value.
    double decimalValue = 0.0;
};

struct Parameter {
    std::string name;
    std::string type;          // dotted names joined without spaces, letter case as written
    bool isArray = false;      // "name() as T" or "name as T()"
    bool byRef = false;        // "byval" is the default passing and leaves this false
    bool extends = false;      // only the first parameter
    bool assigns = false;      // only the last parameter
    bool paramArray = false;   // only the last parameter; type is the element type
    bool optional = false;
    std::optional<Literal> defaultValue;
};

struct Declaration {
    std::string name;
    bool hasParameterList = false;  // "Ticks() as Integer" as opposed to "Ticks as Integer"
    std::vector<Parameter> parameters;
    std::string returnType;         // empty when the member returns nothing
    bool returnsArray = false;
};

struct ConstantDeclaration {
    std::string name;
    std::string type;  // empty when the declaration names none
    Literal value;
};

struct DeclarationError {
    std::size_t offset = 0;  // byte offset into the parsed text
    std::string message;     // names the problem and ends with "at offset N"
};

// Methods, events, property-like methods and global methods.
std::variant<Declaration, DeclarationError> ParseMethodDeclaration(std::string_view text);

// Class and module constants.
std::variant<ConstantDeclaration, DeclarationError> ParseConstantDeclaration(std::string_view text);

// Two declarations name the same member when their names, parameter types
// (with extends, assigns, byref, paramarray and array markers) and result
// types agree, compared case-insensitively. Parameter names, spacing,
// "optional", default values and empty parentheses do not count.
bool SameSignature(const Declaration& a, const Declaration& b);

// A string that two declarations share exactly when SameSignature holds for
// them, for use as a lookup key: "lenb(string) as integer".
std::string SignatureKey(const Declaration& d);

// The declaration written out again in one normalized form, keeping the
// letter case of names and types: keywords in lower case, one space between
// words, ", " between parameters, the array marker after the type.
// "LenB( s as string ) as integer" gives "LenB(s as string) as integer".
std::string CanonicalText(const Declaration& d);
std::string CanonicalText(const ConstantDeclaration& c);

}  // namespace tavhost

#endif
