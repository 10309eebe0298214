/*
 * Parses the host language's method and constant declarations into the structures of
 * declaration.h, and turns parsed declarations back into a lookup key or a normalized text. A
 * Parser holds one current token, `tok_`, which `Advance` lexes on demand from `pos_`. Every Parse
 * step expects `tok_` to sit on its first token and leaves it on the first token it did not
 * consume. `ParseMethod` and `ParseConstant` go down through `ParseName`, `ParseParameter`,
 * `ParseType` and `ParseLiteral`. The first `Fail` records an offset and message in `error_`,
 * every caller returns false at once, and the public entry points move that error out with
 * `TakeError`.
 */
#include "language/declaration.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "language/names.h"

namespace tavhost {
namespace {

// Checks the six C whitespace characters directly, so lexing does not depend on the process
// locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters count, so a byte above 0x7F never starts or continues a name and ends up at
// the "unexpected character" error.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

char Lower(char c) { return LowerASCII(c); }
char Upper(char c) { return UpperASCII(c); }
// The qualification is needed because an unqualified `Lower` here would find the local
// `Lower(char)` and stop looking, hiding the string overload from names.h.
std::string LowerCopy(std::string_view s) { return tavhost::Lower(s); }

// Reserved everywhere: none of them can name a method, parameter, type or constant.
constexpr std::string_view kKeywords[] = {"as",         "byref",    "byval", "extends", "assigns",
                                          "paramarray", "optional", "nil",   "true",    "false"};

// Matching ignores letter case, so "As", "NIL" and "ByRef" are all keywords.
bool IsKeyword(std::string_view word) {
    for (std::string_view k : kKeywords) {
        if (EqualsNoCase(word, k)) return true;
    }
    return false;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Printable ASCII is shown quoted. Any other byte is shown as two hex digits, for example a tab
// gives "byte 0x09". The cast to unsigned char keeps the shift and mask in the range 0 to 15 for
// bytes at or above 0x80.
std::string DescribeChar(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) return Quoted(std::string_view(&c, 1));
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// `Radix` is '&' plus any name characters, checked later by `ParseRadix`. `Minus` is a token of
// its own, so a space may stand between a sign and its number.
enum class Tok { End, Name, Number, String, Radix, LParen, RParen, Comma, Equals, Dot, Minus };

// `text` views into the text being parsed, so that text must outlive the Parser. Every value kept
// in a result is copied into a std::string.
struct Token {
    Tok kind = Tok::End;
    std::size_t offset = 0;
    std::string_view text;
};

// Recursive descent over a token stream that is lexed on demand, so that the
// error reported is always the first one in reading order. Every step returns
// false once an error is recorded and the caller unwinds.
class Parser {
public:
    // No token is read yet; `ExpectNonEmpty` reads the first one.
    explicit Parser(std::string_view text) : text_(text) {}

    // Both work from `pos_` 0 with no reset of `pos_` or `tok_`, so each is called once on a
    // freshly built Parser.
    bool ParseMethod(Declaration& d);
    bool ParseConstant(ConstantDeclaration& c);
    // Moves the recorded error out; it holds something only after a Parse call has returned false.
    DeclarationError TakeError() { return std::move(error_); }

private:
    bool Advance();
    bool Fail(std::size_t offset, std::string message);
    std::string Found() const;
    bool AtKeyword(std::string_view keyword) const {
        return tok_.kind == Tok::Name && EqualsNoCase(tok_.text, keyword);
    }
    bool ExpectNonEmpty();
    bool ParseName(std::string& out, const char* what);
    bool ParseParameter(Parameter& p, std::size_t index);
    bool ParseType(std::string& type, bool& isArray, std::size_t& arrayOffset);
    bool ParseLiteral(Literal& lit, const std::string& what);
    bool ParseNumber(Literal& lit, bool negative, std::size_t signOffset);
    bool ParseRadix(Literal& lit);
    bool ExpectEnd(const char* what);

    std::string_view text_;
    // Next byte to lex, always one past the end of `tok_`.
    std::size_t pos_ = 0;
    Token tok_;
    // Set only by `Fail`; the first failure is the one kept, because every caller unwinds at once.
    DeclarationError error_;
    // Where the name of the parameter parsed last stands, for the duplicate check.
    std::size_t parameterNameOffset_ = 0;
    // "assigns" and "paramarray" belong on the last parameter, which shows
    // only at the next comma; this keeps where such a keyword stood.
    const char* lastOnlyWord_ = nullptr;
    // Offset of the recorded keyword, used as the error position when a comma follows that
    // parameter.
    std::size_t lastOnlyOffset_ = 0;
};

// Always returns false, so callers write `return Fail(...)`. The message gets the offset appended,
// for example "empty declaration at offset 0".
bool Parser::Fail(std::size_t offset, std::string message) {
    error_.offset = offset;
    error_.message = std::move(message) + " at offset " + std::to_string(offset);
    return false;
}

std::string Parser::Found() const {
    if (tok_.kind == Tok::End) return "the end of the text";
    return Quoted(tok_.text);
}

// Skips whitespace, then lexes one token starting at `pos_` into `tok_`. At the end of the text it
// yields End with empty text and still returns true. It returns false only for a lexing error,
// which it records itself.
bool Parser::Advance() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    tok_.offset = start;
    tok_.text = std::string_view();
    if (pos_ == text_.size()) {
        tok_.kind = Tok::End;
        return true;
    }
    const char c = text_[pos_];
    if (IsNameStart(c)) {
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        tok_.kind = Tok::Name;
    } else if (IsDigit(c)) {
        while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        // The dot is taken only when a digit follows it, so "1." leaves the '.' for the check
        // below.
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
            ++pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        }
        // The exponent is taken only when digits follow the optional sign. "1e" therefore leaves
        // 'e' unconsumed and is rejected below.
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
            if (p < text_.size() && IsDigit(text_[p])) {
                pos_ = p;
                while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
            }
        }
        // A number that runs straight into letters, digits, underscores or dots is reported as one
        // malformed span covering all of them. "12abc" gives '12abc', and "3.4.5" lexes 3.4, sees
        // '.', and quotes '3.4.5'.
        if (pos_ < text_.size() && (IsNameChar(text_[pos_]) || text_[pos_] == '.')) {
            std::size_t end = pos_;
            while (end < text_.size() && (IsNameChar(text_[end]) || text_[end] == '.')) ++end;
            return Fail(start, "malformed number " + Quoted(text_.substr(start, end - start)));
        }
        tok_.kind = Tok::Number;
    } else if (c == '"') {
        ++pos_;
        for (;;) {
            // An unterminated string is reported at its opening quote, not at the end of the text.
            if (pos_ == text_.size()) return Fail(start, "unterminated string");
            if (text_[pos_] == '"') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            ++pos_;
        }
        tok_.kind = Tok::String;
    } else if (c == '&') {
        ++pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        tok_.kind = Tok::Radix;
    } else {
        switch (c) {
            case '(': tok_.kind = Tok::LParen; break;
            case ')': tok_.kind = Tok::RParen; break;
            case ',': tok_.kind = Tok::Comma; break;
            case '=': tok_.kind = Tok::Equals; break;
            case '.': tok_.kind = Tok::Dot; break;
            case '-': tok_.kind = Tok::Minus; break;
            default: return Fail(start, "unexpected character " + DescribeChar(c));
        }
        ++pos_;
    }
    // Only a successful token gets its text; End keeps the empty view set above.
    tok_.text = text_.substr(start, pos_ - start);
    return true;
}

bool Parser::ExpectNonEmpty() {
    if (!Advance()) return false;
    // Text that is empty or all whitespace is reported at offset 0, however long the whitespace
    // is.
    if (tok_.kind == Tok::End) return Fail(0, "empty declaration");
    return true;
}

// On success the name is copied and the parser advances, so `tok_` is whatever follows the name.
bool Parser::ParseName(std::string& out, const char* what) {
    if (tok_.kind != Tok::Name) return Fail(tok_.offset, std::string("expected ") + what + ", found " + Found());
    if (IsKeyword(tok_.text)) {
        return Fail(tok_.offset, std::string("expected ") + what + ", found the keyword " + Quoted(tok_.text));
    }
    out = std::string(tok_.text);
    return Advance();
}

// Joins the dotted parts without spaces, so "Foo . Bar ( )" gives type "Foo.Bar" with isArray true
// and arrayOffset at the '('. When no parentheses follow, arrayOffset is left as the caller set
// it.
bool Parser::ParseType(std::string& type, bool& isArray, std::size_t& arrayOffset) {
    // The current token is "as".
    if (!Advance()) return false;
    if (tok_.kind != Tok::Name || IsKeyword(tok_.text)) {
        return Fail(tok_.offset, "expected a type after 'as', found " + Found());
    }
    type = std::string(tok_.text);
    if (!Advance()) return false;
    while (tok_.kind == Tok::Dot) {
        if (!Advance()) return false;
        if (tok_.kind != Tok::Name || IsKeyword(tok_.text)) {
            return Fail(tok_.offset, "expected a name after '.' in type " + Quoted(type) + ", found " + Found());
        }
        type += '.';
        type += tok_.text;
        if (!Advance()) return false;
    }
    isArray = false;
    if (tok_.kind == Tok::LParen) {
        arrayOffset = tok_.offset;
        if (!Advance()) return false;
        if (tok_.kind != Tok::RParen) {
            return Fail(tok_.offset, "expected ')' after '(' of the array type " + Quoted(type) + ", found " + Found());
        }
        isArray = true;
        if (!Advance()) return false;
    }
    return true;
}

// Accumulates digits of a power-of-two radix; false when the value needs more
// than 64 bits.
bool AccumulateRadix(std::string_view digits, unsigned bitsPerDigit, std::uint64_t& value) {
    value = 0;
    for (char d : digits) {
        if ((value >> (64 - bitsPerDigit)) != 0) return false;
        const unsigned v = IsDigit(d) ? static_cast<unsigned>(d - '0') : static_cast<unsigned>(Lower(d) - 'a' + 10);
        value = (value << bitsPerDigit) | v;
    }
    return true;
}

// Checks run in this order: a prefix letter, at least one digit, each digit valid for the radix,
// the colour length, then the 64-bit fit. For example "&hff" gives Hex with value 255 and spelling
// "&hFF", and "&C00ff00" gives spelling "&c00FF00".
bool Parser::ParseRadix(Literal& lit) {
    const std::string_view text = tok_.text;
    const std::size_t at = tok_.offset;
    // Rejects a lone '&' and a '&' followed by a digit or underscore before looking at which
    // letter it is.
    if (text.size() < 2 || !IsLetter(text[1])) {
        return Fail(at, "expected 'c', 'h', 'o' or 'b' after '&' in " + Quoted(text));
    }
    const char prefix = Lower(text[1]);
    const std::string_view digits = text.substr(2);
    unsigned bits = 0;
    const char* what = nullptr;
    switch (prefix) {
        case 'c': lit.kind = LiteralKind::Colour; bits = 4; what = "hex"; break;
        case 'h': lit.kind = LiteralKind::Hex; bits = 4; what = "hex"; break;
        case 'o': lit.kind = LiteralKind::Octal; bits = 3; what = "octal"; break;
        case 'b': lit.kind = LiteralKind::Binary; bits = 1; what = "binary"; break;
        default: return Fail(at, "unknown literal prefix " + Quoted(text.substr(0, 2)));
    }
    if (digits.empty()) return Fail(at, "expected " + std::string(what) + " digits after " + Quoted(text.substr(0, 2)));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const char d = digits[i];
        // For octal and binary the upper bound is '0' plus 2^bits, so binary allows '0' to '1' and
        // octal allows '0' to '7'.
        const bool ok = bits == 4 ? (IsDigit(d) || (Lower(d) >= 'a' && Lower(d) <= 'f'))
                                  : (d >= '0' && d < static_cast<char>('0' + (1 << bits)));
        // The offset points at the bad digit itself: in "&b102" at offset 0, the '2' is reported
        // at offset 4.
        if (!ok) return Fail(at + 2 + i, DescribeChar(d) + " is not a valid " + what + " digit in " + Quoted(text));
    }
    // A colour needs exactly 6 or 8 digits, which is at most 32 bits, so the 64-bit check below
    // never rejects a colour.
    if (prefix == 'c' && digits.size() != 6 && digits.size() != 8) {
        return Fail(at, "a colour needs 6 or 8 hex digits (&cRRGGBB or &cRRGGBBAA), found " +
                            std::to_string(digits.size()) + " in " + Quoted(text));
    }
    std::uint64_t value = 0;
    if (!AccumulateRadix(digits, bits, value)) return Fail(at, "literal " + Quoted(text) + " does not fit in 64 bits");
    lit.integerValue = static_cast<std::int64_t>(value);
    // Rebuilds the spelling with a lower-case prefix and upper-case digits, so the letter case
    // written in the text does not matter.
    lit.spelling = "&";
    lit.spelling += prefix;
    for (char d : digits) lit.spelling += Upper(d);
    return Advance();
}

// When negative, `signOffset` is where the '-' stood. Errors then point at the sign, and the
// spelling gets no gap even if the text had "- 5".
bool Parser::ParseNumber(Literal& lit, bool negative, std::size_t signOffset) {
    const std::string_view text = tok_.text;
    const std::size_t at = negative ? signOffset : tok_.offset;
    lit.spelling = negative ? "-" + std::string(text) : std::string(text);
    // Any '.', 'e' or 'E' makes the literal a decimal; the lexer has already ensured the digits
    // around them are well formed.
    if (text.find_first_of(".eE") != std::string_view::npos) {
        lit.kind = LiteralKind::Decimal;
        double value = 0.0;
        // The text carries no sign, so the negation is applied afterwards. A value such as "1e999"
        // makes from_chars report result_out_of_range.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            return Fail(at, "decimal " + Quoted(lit.spelling) + " is out of range");
        }
        lit.decimalValue = negative ? -value : value;
        return Advance();
    }
    lit.kind = LiteralKind::Integer;
    // The magnitude may reach 2^63 only when negated.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (char d : text) {
        const auto digit = static_cast<std::uint64_t>(d - '0');
        // Rejects exactly when magnitude*10+digit would exceed the limit, without overflowing.
        // With magnitude 922337203685477580 and digit 8, positive gives (…807-8)/10 = …579 and
        // fails, while negative gives (…808-8)/10 = …580 and passes.
        if (magnitude > (limit - digit) / 10) {
            return Fail(at, "integer " + Quoted(lit.spelling) + " does not fit in 64 bits");
        }
        magnitude = magnitude * 10 + digit;
    }
    // The subtraction wraps in unsigned arithmetic, so 2^63 becomes INT64_MIN through the cast
    // without any signed overflow.
    lit.integerValue = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return Advance();
}

bool Parser::ParseLiteral(Literal& lit, const std::string& what) {
    // Resets every field so nothing set earlier in the Literal survives; only the fields of the
    // chosen kind are then filled in.
    lit = Literal();
    switch (tok_.kind) {
        case Tok::Minus: {
            const std::size_t sign = tok_.offset;
            if (!Advance()) return false;
            // A minus must be followed directly by a decimal number, so "-&hFF", "-x" and "-true"
            // are rejected here.
            if (tok_.kind != Tok::Number) return Fail(tok_.offset, "expected a number after '-', found " + Found());
            return ParseNumber(lit, true, sign);
        }
        case Tok::Number: return ParseNumber(lit, false, tok_.offset);
        case Tok::Radix: return ParseRadix(lit);
        case Tok::String: {
            lit.kind = LiteralKind::String;
            lit.spelling = std::string(tok_.text);
            // Drops the two outer quotes and keeps one quote of each pair, so the token "a""b"
            // gives stringValue a"b.
            const std::string_view inner = tok_.text.substr(1, tok_.text.size() - 2);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                lit.stringValue += inner[i];
                if (inner[i] == '"') ++i;  // the lexer only lets quotes through in pairs
            }
            return Advance();
        }
        case Tok::Name: {
            if (EqualsNoCase(tok_.text, "true") || EqualsNoCase(tok_.text, "false")) {
                lit.kind = LiteralKind::Boolean;
                // The spelling is lowered, so "TRUE" is spelt "true" and has value 1.
                lit.spelling = LowerCopy(tok_.text);
                lit.integerValue = lit.spelling == "true" ? 1 : 0;
                return Advance();
            }
            if (EqualsNoCase(tok_.text, "nil")) {
                lit.kind = LiteralKind::Nil;
                lit.spelling = "nil";
                return Advance();
            }
            // Keywords other than true, false and nil cannot stand as a value.
            if (IsKeyword(tok_.text)) {
                return Fail(tok_.offset, "expected " + what + ", found the keyword " + Quoted(tok_.text));
            }
            // A dotted name is kept as text, parts joined without spaces; it is not resolved here.
            lit.kind = LiteralKind::Constant;
            lit.spelling = std::string(tok_.text);
            if (!Advance()) return false;
            while (tok_.kind == Tok::Dot) {
                if (!Advance()) return false;
                if (tok_.kind != Tok::Name || IsKeyword(tok_.text)) {
                    return Fail(tok_.offset, "expected a name after '.' in " + Quoted(lit.spelling) + ", found " + Found());
                }
                lit.spelling += '.';
                lit.spelling += tok_.text;
                if (!Advance()) return false;
            }
            return true;
        }
        default: return Fail(tok_.offset, "expected " + what + ", found " + Found());
    }
}

// `index` is the parameter's position in the list, used for the "first parameter only" rule on
// "extends".
bool Parser::ParseParameter(Parameter& p, std::size_t index) {
    // "byval" is the passing every parameter has without "byref"; it is kept
    // only to catch the contradiction of both.
    bool byVal = false;
    const struct {
        const char* word;
        bool* flag;
    } modifiers[] = {{"byref", &p.byRef},     {"byval", &byVal},
                     {"extends", &p.extends}, {"assigns", &p.assigns},
                     {"paramarray", &p.paramArray}, {"optional", &p.optional}};
    // Modifiers may come in any order. The first name that is not a modifier ends the loop and is
    // read as the parameter name.
    while (tok_.kind == Tok::Name) {
        bool* flag = nullptr;
        const char* word = nullptr;
        for (const auto& m : modifiers) {
            if (EqualsNoCase(tok_.text, m.word)) {
                flag = m.flag;
                word = m.word;
            }
        }
        if (flag == nullptr) break;
        if (*flag) return Fail(tok_.offset, std::string("'") + word + "' given twice");
        *flag = true;
        // The conflict checks run after each modifier, so the error points at the modifier that
        // completes the conflict: in "byval byref x" it is at "byref".
        if (p.byRef && byVal) return Fail(tok_.offset, "a parameter cannot be both 'byref' and 'byval'");
        if (p.extends && p.assigns) return Fail(tok_.offset, "a parameter cannot be both 'extends' and 'assigns'");
        if (p.extends && index != 0) return Fail(tok_.offset, "'extends' is allowed only on the first parameter");
        if (p.paramArray && (p.extends || p.assigns)) {
            return Fail(tok_.offset, "'paramarray' cannot be combined with 'extends' or 'assigns'");
        }
        // Once set, the recorded keyword stays set; this is harmless because any comma after such
        // a parameter is an error in `ParseMethod`.
        if (p.assigns || p.paramArray) {
            lastOnlyOffset_ = tok_.offset;
            lastOnlyWord_ = p.assigns ? "assigns" : "paramarray";
        }
        if (!Advance()) return false;
    }
    // Recorded before `ParseName` advances, so a duplicate-name error in `ParseMethod` points at
    // this parameter's name.
    parameterNameOffset_ = tok_.offset;
    if (!ParseName(p.name, "a parameter name")) return false;
    std::size_t arrayOffset = 0;
    if (tok_.kind == Tok::LParen) {
        arrayOffset = tok_.offset;
        if (!Advance()) return false;
        if (tok_.kind != Tok::RParen) {
            return Fail(tok_.offset, "expected ')' after '(' of the array parameter " + Quoted(p.name) + ", found " + Found());
        }
        p.isArray = true;
        if (!Advance()) return false;
    }
    if (!AtKeyword("as")) {
        return Fail(tok_.offset, "parameter " + Quoted(p.name) + " needs 'as' and a type, found " + Found());
    }
    bool typeIsArray = false;
    std::size_t typeArrayOffset = 0;
    if (!ParseType(p.type, typeIsArray, typeArrayOffset)) return false;
    // Both "x() as T()" forms together are rejected at the type's '('.
    if (typeIsArray && p.isArray) {
        return Fail(typeArrayOffset, "parameter " + Quoted(p.name) + " is marked as an array twice");
    }
    // `arrayOffset` takes whichever array marker was written, for the paramarray error below.
    if (typeIsArray) arrayOffset = typeArrayOffset;
    p.isArray = p.isArray || typeIsArray;
    if (p.paramArray && p.isArray) {
        return Fail(arrayOffset, "paramarray " + Quoted(p.name) + " takes the element type, not an array type");
    }
    // A default value does not require "optional", and "optional" does not require a default; the
    // two are not tied here.
    if (tok_.kind == Tok::Equals) {
        if (p.paramArray) return Fail(tok_.offset, "paramarray " + Quoted(p.name) + " cannot have a default value");
        if (!Advance()) return false;
        Literal value;
        if (!ParseLiteral(value, "a default value for parameter " + Quoted(p.name))) return false;
        p.defaultValue = std::move(value);
    }
    return true;
}

bool Parser::ExpectEnd(const char* what) {
    if (tok_.kind == Tok::End) return true;
    // A stray ')' gets its own message rather than the generic "unexpected" one.
    if (tok_.kind == Tok::RParen) return Fail(tok_.offset, "')' without a matching '('");
    return Fail(tok_.offset, "unexpected " + Found() + " after the " + what);
}

bool Parser::ParseMethod(Declaration& d) {
    if (!ExpectNonEmpty()) return false;
    if (!ParseName(d.name, "a method name")) return false;
    // Writing "Name()" sets `hasParameterList` even when the list is empty; `CanonicalText` keeps
    // those parentheses.
    if (tok_.kind == Tok::LParen) {
        d.hasParameterList = true;
        if (!Advance()) return false;
        if (tok_.kind != Tok::RParen) {
            const char* unclosed = "missing ')' to close the parameter list";
            for (;;) {
                // Reached when the text ends right after "(" or after a comma, as in "F(a as
                // integer,".
                if (tok_.kind == Tok::End) return Fail(tok_.offset, unclosed);
                Parameter p;
                if (!ParseParameter(p, d.parameters.size())) return false;
                // Names are compared case-insensitively, so "F(a as integer, A as string)" fails
                // at the 'A'.
                for (const Parameter& earlier : d.parameters) {
                    if (EqualsNoCase(earlier.name, p.name)) {
                        return Fail(parameterNameOffset_, "duplicate parameter name " + Quoted(p.name));
                    }
                }
                d.parameters.push_back(std::move(p));
                if (tok_.kind == Tok::RParen) break;
                if (tok_.kind == Tok::End) return Fail(tok_.offset, unclosed);
                if (tok_.kind != Tok::Comma) {
                    return Fail(tok_.offset, "expected ',' or ')' after parameter " + Quoted(d.parameters.back().name) +
                                                 ", found " + Found());
                }
                // A comma after a parameter marked assigns or paramarray fails at that keyword,
                // not at the comma.
                if (lastOnlyWord_ != nullptr) {
                    return Fail(lastOnlyOffset_, std::string("'") + lastOnlyWord_ + "' is allowed only on the last parameter");
                }
                if (!Advance()) return false;
            }
        }
        if (!Advance()) return false;  // past ')'
    }
    // A return type is optional; without "as" the return type stays empty.
    if (AtKeyword("as")) {
        std::size_t arrayOffset = 0;
        if (!ParseType(d.returnType, d.returnsArray, arrayOffset)) return false;
    }
    return ExpectEnd("declaration");
}

// The type is optional but '=' and a value are required, so "k as integer" alone fails.
bool Parser::ParseConstant(ConstantDeclaration& c) {
    if (!ExpectNonEmpty()) return false;
    if (!ParseName(c.name, "a constant name")) return false;
    if (AtKeyword("as")) {
        bool isArray = false;
        std::size_t arrayOffset = 0;
        if (!ParseType(c.type, isArray, arrayOffset)) return false;
        // A constant's type may not be an array; the error points at the type's '('.
        if (isArray) return Fail(arrayOffset, "constant " + Quoted(c.name) + " cannot have an array type");
    }
    if (tok_.kind != Tok::Equals) {
        return Fail(tok_.offset, "constant " + Quoted(c.name) + " needs '=' and a value, found " + Found());
    }
    if (!Advance()) return false;
    if (!ParseLiteral(c.value, "a value for constant " + Quoted(c.name))) return false;
    return ExpectEnd("constant value");
}

// Puts the array marker after the type, so an array of Integer is written "Integer()".
void AppendType(std::string& out, const std::string& type, bool isArray) {
    out += type;
    if (isArray) out += "()";
}

}  // namespace

// The result holds either the parsed declaration or the first error found, never both.
std::variant<Declaration, DeclarationError> ParseMethodDeclaration(std::string_view text) {
    Parser parser(text);
    Declaration d;
    if (!parser.ParseMethod(d)) return parser.TakeError();
    return d;
}

std::variant<ConstantDeclaration, DeclarationError> ParseConstantDeclaration(std::string_view text) {
    Parser parser(text);
    ConstantDeclaration c;
    if (!parser.ParseConstant(c)) return parser.TakeError();
    return c;
}

// Lowers the name and types and writes the modifiers in a fixed order. Parameter names,
// "optional", defaults and the parentheses are left out, so "Ticks" and "Ticks()" both give
// "ticks()". For example "F(extends x as Foo, ByRef n() as Integer) as String" gives "f(extends
// foo,byref integer()) as string".
std::string SignatureKey(const Declaration& d) {
    std::string key = LowerCopy(d.name);
    key += '(';
    for (std::size_t i = 0; i < d.parameters.size(); ++i) {
        const Parameter& p = d.parameters[i];
        if (i != 0) key += ',';
        if (p.extends) key += "extends ";
        if (p.assigns) key += "assigns ";
        if (p.byRef) key += "byref ";
        if (p.paramArray) key += "paramarray ";
        AppendType(key, LowerCopy(p.type), p.isArray);
    }
    key += ')';
    if (!d.returnType.empty()) {
        key += " as ";
        AppendType(key, LowerCopy(d.returnType), d.returnsArray);
    }
    return key;
}

bool SameSignature(const Declaration& a, const Declaration& b) { return SignatureKey(a) == SignatureKey(b); }

// Modifiers come out in the fixed order extends, assigns, optional, byref, paramarray whatever
// order they were written in, and "byval" is dropped. For example "F( ByVal Optional x as Integer
// = &hff )" gives "F(optional x as Integer = &hFF)".
std::string CanonicalText(const Declaration& d) {
    std::string out = d.name;
    // The parentheses appear when the text had them, even with no parameters inside.
    if (d.hasParameterList || !d.parameters.empty()) {
        out += '(';
        for (std::size_t i = 0; i < d.parameters.size(); ++i) {
            const Parameter& p = d.parameters[i];
            if (i != 0) out += ", ";
            if (p.extends) out += "extends ";
            if (p.assigns) out += "assigns ";
            if (p.optional) out += "optional ";
            if (p.byRef) out += "byref ";
            if (p.paramArray) out += "paramarray ";
            out += p.name;
            out += " as ";
            AppendType(out, p.type, p.isArray);
            if (p.defaultValue) {
                out += " = ";
                out += p.defaultValue->spelling;
            }
        }
        out += ')';
    }
    if (!d.returnType.empty()) {
        out += " as ";
        AppendType(out, d.returnType, d.returnsArray);
    }
    return out;
}

// No array marker is written because `ParseConstant` never accepts an array type.
std::string CanonicalText(const ConstantDeclaration& c) {
    std::string out = c.name;
    if (!c.type.empty()) {
        out += " as ";
        out += c.type;
    }
    out += " = ";
    out += c.value.spelling;
    return out;
}

}  // namespace tavhost
