/*
 * Turns the text written for each parameter of a plug-in call, or the parameter's declared
 * default, into the Slot that is passed for it. ArgumentFromText picks a reading by the
 * parameter's type category: whole numbers go through ParseWhole, FitWhole and StoreWhole, and
 * strings, text and objects are made on the host and recorded in an ArgumentValues. That
 * ArgumentValues holds their references until ReleaseAll drops them or Disown forgets them. Files
 * are read by ReadFileInto straight into the host storage that will hold them, and every rejection
 * is thrown as an ArgumentRefused carrying its message.
 */
#include "invoke/arguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "classes/arrays.h"
#include "classes/encodings.h"
#include "classes/folderitems.h"
#include "classes/memoryblocks.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "classes/text.h"
#include "classes/textencodings.h"
#include "core/host.h"
#include "graphics/pictures.h"
#include "graphics/png.h"
#include "language/names.h"

namespace tavhost {

namespace {

// Bad input never yields a null or zero slot: the message leaves as an exception, and callers such
// as the bad lambdas below never return.
[[noreturn]] void Refuse(std::string message) { throw ArgumentRefused{std::move(message)}; }

// A whole number as read: a signed decimal value, or a bit pattern from hex,
// octal, binary or colour digits.
struct Whole {
    // Set only for a decimal number written with a leading minus; a pattern is never negative.
    bool negative = false;
    uint64_t magnitude = 0;
    bool pattern = false;
};

// The number when it fits the type: a value within the type's range, or a
// pattern of no more bits than the type has.
std::optional<Whole> FitWhole(const Whole& w, const CallType& type) {
    // A mask of type.bits ones, such as 0xFF for 8 bits; shifting 1 left by 64 would be undefined,
    // so 64 bits is handled apart.
    const uint64_t all = type.bits == 64 ? ~uint64_t{0} : (uint64_t{1} << type.bits) - 1;
    // A pattern only has to fit the width, so "&hFF" fits an 8-bit signed type and is stored as
    // the bits of -1.
    if (w.pattern) return w.magnitude <= all ? std::optional<Whole>(w) : std::nullopt;
    if (type.category == TypeCategory::Signed) {
        const uint64_t positive = all >> 1;
        // For 8 bits, positive is 127, so a negative value may reach magnitude 128: -128 fits and
        // -129 does not.
        if (w.negative ? w.magnitude > positive + 1 : w.magnitude > positive) return std::nullopt;
        return w;
    }
    // Unsigned and colour types accept "-0" but no other negative number.
    if (w.negative && w.magnitude != 0) return std::nullopt;
    return w.magnitude <= all ? std::optional<Whole>(w) : std::nullopt;
}

void StoreWhole(Slot& slot, const Whole& w, const CallType& type) {
    // 0 - magnitude gives the two's-complement bits of a negative value: magnitude 7 gives
    // ...FFF9, and SetBits is told the type's width.
    slot.SetBits(w.negative ? 0 - w.magnitude : w.magnitude, type.bits);
}

// The value of an ASCII digit or letter as a digit, or 36 for anything else.
unsigned DigitValue(char c) {
    // Letters give 10 to 35, so the 36 for anything else fails every base this file uses.
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    const char lower = LowerASCII(c);
    if (lower >= 'a' && lower <= 'z') return static_cast<unsigned>(lower - 'a' + 10);
    return 36;
}

bool ReadDigits(std::string_view digits, unsigned base, uint64_t& value) {
    // Empty digits fail, so "" and a bare "-" are refused.
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        const unsigned d = DigitValue(c);
        if (d >= base) return false;
        // Checks before multiplying that value * base + d stays within 64 bits: in base 10 with d
        // = 6 the limit is 1844674407370955160, so any larger value is refused.
        if (value > (~uint64_t{0} - d) / base) return false;
        value = value * base + d;
    }
    return true;
}

// "42", "-7", "&hFF", "0xFF", "&o17", "&b101", and "&cRRGGBB" when colours are allowed.
std::optional<Whole> ParseWhole(std::string_view text, bool colour) {
    Whole w;
    // Lower-casing lets "&HFF", "0XFF" and "&C..." match the prefixes below.
    const std::string lower = Lower(text);
    std::string_view t = lower;
    // A prefix counts only when at least one character follows it; "&h" alone is read as decimal
    // and fails on the '&'.
    const std::string_view prefix = t.size() > 2 ? t.substr(0, 2) : std::string_view{};
    unsigned base = 10;
    if (prefix == "&h" || prefix == "0x") base = 16;
    else if (prefix == "&o") base = 8;
    else if (prefix == "&b") base = 2;
    else if (colour && prefix == "&c") {
        // "&c" must be followed by six or eight digits, making the whole text 8 or 10 characters
        // long.
        if (t.size() != 8 && t.size() != 10) return std::nullopt;
        base = 16;
    }
    if (base != 10) {
        w.pattern = true;
        t.remove_prefix(2);
    } else if (!t.empty() && t[0] == '-') {
        w.negative = true;
        t.remove_prefix(1);
    }
    if (!ReadDigits(t, base, w.magnitude)) return std::nullopt;
    return w;
}

// An open file descriptor, closed when it goes.
struct OpenFile {
    int fd;
    ~OpenFile() {
        // Standard input (descriptor 0, used for "-") and a failed open (-1) are left unclosed.
        if (fd > STDIN_FILENO) close(fd);
    }
};

[[noreturn]] void Unreadable(const std::string& path) { Refuse("cannot read " + path + ": " + std::strerror(errno)); }

// Sizes are checked against INT32_MAX, the most a host value can hold.
constexpr const char* kPastTheHostsSize = " holds more than the 2 GiB a host value can have";

// What a pipe holds, in malloc'd storage with a byte free before it and one
// after, as a host string keeps its text. Grown by doubling with realloc,
// which moves a large block by remapping its pages rather than copying them.
struct Unsized {
    // Freed with std::free because the block comes from realloc; the bytes start at buffer + 1.
    std::unique_ptr<char, decltype(&std::free)> buffer{nullptr, &std::free};
    size_t size = 0;
};

Unsized ReadToTheEnd(int fd, const std::string& path) {
    Unsized bytes;
    size_t room = 0;
    for (;;) {
        if (bytes.size == room) {
            // Room starts at 64 KiB and then doubles; the extra 2 bytes are the spare byte before
            // the data and the one after.
            room = std::max<size_t>(room * 2, 1 << 16);
            char* grown = static_cast<char*>(std::realloc(bytes.buffer.get(), room + 2));
            if (!grown) Refuse(path + " does not fit in memory");
            // release before reset stops the unique_ptr from freeing the old block, which realloc
            // has already moved or freed; when realloc fails, the old block stays owned and is
            // freed as bytes unwinds.
            bytes.buffer.release();
            bytes.buffer.reset(grown);
        }
        // Reads past the leading spare byte into whatever room is left.
        const ssize_t got = read(fd, bytes.buffer.get() + 1 + bytes.size, room - bytes.size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Unreadable(path);
        if (got == 0) return bytes;
        bytes.size += static_cast<size_t>(got);
        // Checked after every read, so a pipe is refused as soon as it passes the host's size.
        if (bytes.size > INT32_MAX) Refuse(path + kPastTheHostsSize);
    }
}

// Reads `path` ("-" for standard input) into the storage that `make(size)`
// hands out for its whole size. A regular file is read straight into it,
// with no copy between; a pipe, whose size is known only at its end, is read
// to its end first, and then `take(Unsized)` is offered its storage: when it
// answers false, `make` is used and the bytes are copied.
template <class Make, class Take>
void ReadFileInto(const std::string& path, Make make, Take take) {
    OpenFile file{path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) Unreadable(path);
    struct stat status {};
    // If fstat fails, the file takes the pipe path, just as a non-regular file does.
    if (fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(status.st_size);
        if (size > INT32_MAX) Refuse(path + kPastTheHostsSize);
        // make is called once, for the whole size, before any byte is read; for an empty file the
        // loop never runs.
        char* at = make(static_cast<size_t>(size));
        for (size_t done = 0; done < size;) {
            const ssize_t got = read(file.fd, at + done, size - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) Unreadable(path);
            // A read that ends before the size fstat gave means the file shrank, and is refused
            // rather than left partly filled.
            if (got == 0) Refuse(path + " became shorter while it was read");
            done += static_cast<size_t>(got);
        }
        return;
    }
    Unsized bytes = ReadToTheEnd(file.fd, path);
    // A true answer means take has claimed the buffer by releasing it from bytes.
    if (take(bytes)) return;
    char* at = make(bytes.size);
    // Skips the leading spare byte; an empty result is not copied, because make may return null
    // for size 0.
    if (bytes.size) std::memcpy(at, bytes.buffer.get() + 1, bytes.size);
}

template <class Make>
void ReadFileInto(const std::string& path, Make make) {
    // This form never adopts the pipe's storage, so pipe data is always copied into make's
    // storage.
    ReadFileInto(path, make, [](Unsized&) { return false; });
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    ReadFileInto(path, [&](size_t size) {
        // The string is sized first and then read into in place; &bytes[0] is valid even for size
        // 0.
        bytes.resize(size);
        return &bytes[0];
    });
    return bytes;
}

// Pairs of hex digits, which spaces and colons may separate: "00 FF", "de:ad".
std::optional<std::string> ParseHexBytes(std::string_view digits) {
    std::string bytes;
    // Holds the first digit of a pair, or -1 between pairs; separators are skipped even inside a
    // pair, so "d e" gives the byte 0xDE.
    int high = -1;
    for (char c : digits) {
        if (c == ' ' || c == ':') continue;
        const unsigned v = DigitValue(c);
        if (v >= 16) return std::nullopt;
        if (high < 0) {
            high = static_cast<int>(v);
        } else {
            bytes += static_cast<char>(high << 4 | static_cast<int>(v));
            high = -1;
        }
    }
    // An odd count of digits is refused, and empty input gives an empty string.
    if (high >= 0) return std::nullopt;
    return bytes;
}

// Objects and pointers accept nil in any case, whereas strings and text take only the exact
// lower-case word.
bool IsNil(std::string_view text) { return EqualsNoCase(text, "nil"); }

// The categories that may take a nil default; Text is not among them, so a nil default for Text is
// refused.
bool IsReference(const CallType& type) {
    return type.category == TypeCategory::String || type.category == TypeCategory::Object ||
           type.category == TypeCategory::Pointer;
}

bool HasPrefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// "Int32:1,2,3" for parameter `p`: an array kept in `values`, each element
// read as an argument of the element type would be. The array holds its own
// reference on a String element.
TAVIobjectStruct* ArrayFromText(const Parameter& p, const std::string& written, ArgumentValues& values) {
    const size_t colon = written.find(':');
    const int32_t code = ArrayElementCodeNamed(std::string_view(written).substr(0, colon));
    // The type name is whatever comes before the first colon, or all of the text when there is no
    // colon.
    if (colon == std::string::npos || code < 0)
        Refuse("\"array:" + written + "\" for " + DescribeParameter(p) +
               ": expected array:TYPE:V1,V2,... with TYPE the name of an array element type");
    std::vector<std::string> texts;
    // Running up to and including the end makes a trailing comma give an empty last element:
    // "1,2," gives three texts.
    for (size_t at = colon + 1; at <= written.size();) {
        const size_t comma = std::min(written.find(',', at), written.size());
        texts.push_back(written.substr(at, comma - at));
        at = comma + 1;
    }
    // "Int32:" splits into one empty text, which stands for an array of no elements.
    if (texts.size() == 1 && texts[0].empty()) texts.clear();
    // NewArray is given the last index, so an empty array passes -1; the array is kept with the
    // other arguments so it is released with them.
    TAVIarrayStruct* array = values.Keep(NewArray(code, static_cast<int32_t>(texts.size()) - 1));
    if (!array) Refuse("cannot make the array for " + DescribeParameter(p));
    Parameter element;
    element.type = ArrayElementName(code);
    const CallType elementType = CallTypeOf(element.type, false);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each element is named like "a(2)" so that a refusal points at that element.
        element.name = p.name + "(" + std::to_string(i) + ")";
        // The element's own value is released with the other arguments once
        // the array holds its reference.
        const Slot value = ArgumentFromText(element, elementType, texts[i], values);
        // Copies only the element's size from the front of the slot.
        std::memcpy(ArrayElementAddress(array, static_cast<int32_t>(i)), &value,
                    ArrayElementSize(code));
        if (elementType.category == TypeCategory::String && value.pointer)
            services::LockString(static_cast<TAVIstringStruct*>(value.pointer));
        if (elementType.category == TypeCategory::Text && value.pointer)
            Host::Instance().ledger().Retain(value.pointer, ValueKind::Text, "array argument");
    }
    return array;
}

// "WIDTHxHEIGHT": the graphics object of a new picture of that size, which
// holds the picture; one reference for the caller.
TAVIobjectStruct* GraphicsFromText(const Parameter& p, const std::string& size) {
    // The first x or X splits the two sizes; "100x" leaves the height empty and is refused.
    const size_t x = size.find_first_of("xX");
    Whole width, height;
    auto whole = [](std::string_view digits, Whole& out) {
        auto read = ParseWhole(digits, false);
        // Spellings such as "&h10", zero and anything above 32767 are all refused.
        if (!read || read->negative || read->pattern || read->magnitude == 0 || read->magnitude > 32767) return false;
        out = *read;
        return true;
    };
    if (x == std::string::npos || !whole(std::string_view(size).substr(0, x), width) ||
        !whole(std::string_view(size).substr(x + 1), height))
        Refuse("\"graphics:" + size + "\" for " + DescribeParameter(p) +
               ": expected graphics:WIDTHxHEIGHT, each 1 to 32767");
    TAVIpictureStruct* picture =
        NewHostPicture(static_cast<int32_t>(width.magnitude), static_cast<int32_t>(height.magnitude));
    if (!picture) Refuse("the host cannot make a picture of " + size + " for " + DescribeParameter(p));
    TAVIobjectStruct* graphics = PictureGraphics(picture);
    // The caller's picture reference is dropped here, leaving the graphics object as the picture's
    // holder.
    Host::Instance().Release(picture);
    if (!graphics) Refuse("this host gives pictures no graphics object, for " + DescribeParameter(p));
    return graphics;
}

}  // namespace

TAVIstringStruct* ArgumentValues::String(std::string_view bytes, uint32_t encoding) {
    // Each new value goes on the list that ReleaseAll walks.
    strings_.push_back(NewString(bytes, encoding));
    return strings_.back();
}

RuntimeText* ArgumentValues::Text(std::string_view utf8) {
    texts_.push_back(NewText(utf8));
    return texts_.back();
}

TAVIobjectStruct* ArgumentValues::TextEncoding(uint32_t code) {
    objects_.push_back(NewTextEncoding(code));
    return objects_.back();
}

// Records a reference the caller already owns; null is passed through and not recorded.
TAVIstringStruct* ArgumentValues::Adopt(TAVIstringStruct* string) {
    if (string) strings_.push_back(string);
    return string;
}

// Returns its argument so a making call can be wrapped in place; null is not recorded.
TAVIobjectStruct* ArgumentValues::Keep(TAVIobjectStruct* object) {
    if (object) objects_.push_back(object);
    return object;
}

// Forgets every value without releasing it, so the references stay with whatever now holds them.
void ArgumentValues::Disown() {
    strings_.clear();
    texts_.clear();
    objects_.clear();
}

// Releases everything and then empties the lists, so a second call releases nothing.
void ArgumentValues::ReleaseAll() {
    for (TAVIstringStruct* s : strings_) Host::Instance().Release(s);
    for (RuntimeText* t : texts_) Host::Instance().Release(t);
    for (TAVIobjectStruct* o : objects_) Host::Instance().Release(o);
    strings_.clear();
    texts_.clear();
    objects_.clear();
}

std::string DescribeParameter(const Parameter& p) {
    return "parameter " + p.name + " as " + p.type + (p.isArray ? "()" : "");
}

std::optional<double> RealFromText(std::string_view text) {
    double value = 0;
    // The whole text must be consumed, so "1.5x" fails; no leading '+' or spaces are accepted, and
    // the result does not depend on the locale.
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

// The bytes an argument writes: hex:DIGITS and file:PATH give raw bytes (no
// encoding), text:BYTES and anything else its own UTF-8 bytes. Null for bad
// hex digits.
struct WrittenBytes {
    std::string bytes;
    bool raw;
};

std::optional<WrittenBytes> BytesFromText(std::string_view text) {
    // These prefixes are case-sensitive, so "HEX:00" is passed as six bytes of text.
    if (text.substr(0, 4) == "hex:") {
        auto bytes = ParseHexBytes(text.substr(4));
        if (!bytes) return std::nullopt;
        return WrittenBytes{std::move(*bytes), true};
    }
    if (text.substr(0, 5) == "file:") return WrittenBytes{ReadFile(std::string(text.substr(5))), true};
    // text: lets literal text start like a prefix: "text:hex:00" gives the six bytes "hex:00", and
    // "text:nil" gives the three bytes "nil".
    if (text.substr(0, 5) == "text:") text.remove_prefix(5);
    return WrittenBytes{std::string(text), false};
}

bool IsFile(std::string_view text) { return text.substr(0, 5) == "file:"; }

// A file's bytes read into a host string of their size, without encoding;
// one reference for the caller.
TAVIstringStruct* StringFromFile(const Parameter& p, const std::string& path) {
    TAVIstringStruct* string = nullptr;
    auto refused = [&](size_t size) {
        Refuse("the host cannot make a string of " + std::to_string(size) + " bytes for " + DescribeParameter(p));
    };
    ReadFileInto(
        path,
        [&](size_t size) {
            // The string is made at the file's size with no bytes yet, and the file is read
            // straight into its storage.
            HostString* made = MakeString(nullptr, static_cast<uint32_t>(size), kTAVIEncodingNone);
            if (!made) refused(size);
            string = &made->record;
            return made->mutableBytes();
        },
        [&](Unsized& bytes) {
            // A pipe's buffer, with its spare byte on each side, becomes the string's storage
            // instead of being copied.
            HostString* made = AdoptString(bytes.buffer.release(), static_cast<uint32_t>(bytes.size),
                                           kTAVIEncodingNone);
            if (!made) refused(bytes.size);
            string = &made->record;
            return true;
        });
    return string;
}

// A file's bytes read into a memory block of their size; one reference for the caller.
TAVIobjectStruct* MemoryBlockFromFile(const Parameter& p, const std::string& path) {
    TAVIobjectStruct* block = nullptr;
    // If the read fails after the block is made, the block is released before the refusal goes on.
    try {
        ReadFileInto(path, [&](size_t size) {
            block = services::NewMemoryBlock(static_cast<int32_t>(size));
            if (!block) Refuse("the host cannot make a memory block of " + std::to_string(size) + " bytes for " +
                               DescribeParameter(p));
            // A block of no bytes may have no data to read into.
            return size ? static_cast<char*>(MemoryBlockData(block)) : nullptr;
        });
    } catch (...) {
        if (block) Host::Instance().Release(block);
        throw;
    }
    return block;
}

}  // namespace

Slot ArgumentFromText(const Parameter& p, const CallType& type, const std::string& text, ArgumentValues& values) {
    Slot slot{};
    auto bad = [&](const char* expected) -> Slot {
        Refuse("\"" + text + "\" for " + DescribeParameter(p) + ": expected " + expected);
    };
    switch (type.category) {
        case TypeCategory::Signed:
        case TypeCategory::Unsigned:
        case TypeCategory::Colour: {
            const bool colour = type.category == TypeCategory::Colour;
            auto whole = ParseWhole(text, colour);
            // Parsing and fitting are separate, so "300" for an 8-bit unsigned type parses but is
            // then refused.
            if (whole) whole = FitWhole(*whole, type);
            if (!whole) return bad(colour ? "&cRRGGBB or an integer" : "an integer within its range");
            StoreWhole(slot, *whole, type);
            return slot;
        }
        case TypeCategory::Real: {
            auto real = RealFromText(text);
            if (!real) return bad("a number");
            // A 32-bit real is rounded from the double that was read.
            if (type.bits == 32) slot.f32 = static_cast<float>(*real);
            else slot.f64 = *real;
            return slot;
        }
        case TypeCategory::Boolean:
            // Either word is accepted in any case; the zeroed slot already holds false.
            if (EqualsNoCase(text, "true")) slot.u8 = 1;
            else if (!EqualsNoCase(text, "false")) return bad("true or false");
            return slot;
        case TypeCategory::String:
        case TypeCategory::Text: {
            // Only the exact word: "NIL" is three bytes of text, not a missing string.
            if (text == "nil") return slot;
            if (type.category == TypeCategory::String && IsFile(text)) {
                slot.pointer = values.Adopt(StringFromFile(p, text.substr(5)));
                return slot;
            }
            std::optional<WrittenBytes> written = BytesFromText(text);
            if (!written) return bad("pairs of hex digits after hex:");
            if (type.category == TypeCategory::Text) slot.pointer = values.Text(written->bytes);
            else slot.pointer = values.String(written->bytes, written->raw ? kTAVIEncodingNone : kTAVIEncodingUTF8);
            return slot;
        }
        case TypeCategory::Object:
            if (IsNil(text)) return slot;
            if (type.textEncoding) {
                std::optional<uint32_t> code;
                // A name is tried first, then a number that fits in 32 unsigned bits, so "256" or
                // "&h100" gives code 256.
                if (const EncodingInfo* named = EncodingByAnyName(text)) code = named->code;
                else if (auto whole = ParseWhole(text, false)) {
                    if (auto word = FitWhole(*whole, CallType{TypeCategory::Unsigned, 32, false}))
                        code = static_cast<uint32_t>(word->magnitude);
                }
                if (!code) return bad("an encoding name, a numeric code or nil");
                slot.pointer = values.TextEncoding(*code);
                return slot;
            }
            if (type.picture) {
                // The png: prefix is matched in any case, and the path after it is passed on as
                // written.
                if (text.size() < 4 || !EqualsNoCase(std::string_view(text).substr(0, 4), "png:"))
                    return bad("png:PATH or nil");
                std::string error;
                TAVIpictureStruct* picture = PictureFromPng(text.substr(4), error);
                if (!picture) Refuse(error);
                slot.pointer = values.Keep(picture);
                return slot;
            }
            if (type.folderItem) {
                if (!HasPrefix(text, "path:")) return bad("path:PATH or nil");
                slot.pointer = values.Keep(NewFolderItem(text.substr(5)));
                return slot;
            }
            // file: is read at the file's size, while hex: and text come from BytesFromText below.
            if (type.memoryBlock && IsFile(text)) {
                slot.pointer = values.Keep(MemoryBlockFromFile(p, text.substr(5)));
                return slot;
            }
            if (type.memoryBlock) {
                std::optional<WrittenBytes> written = BytesFromText(text);
                if (!written) return bad("pairs of hex digits after hex:");
                slot.pointer = values.Keep(NewMemoryBlock(written->bytes));
                return slot;
            }
            if (type.variant) {
                if (!HasPrefix(text, "array:")) return bad("array:TYPE:V1,V2,... or nil");
                slot.pointer = ArrayFromText(p, text.substr(6), values);
                return slot;
            }
            if (type.graphics) {
                if (!HasPrefix(text, "graphics:")) return bad("graphics:WIDTHxHEIGHT or nil");
                slot.pointer = values.Keep(GraphicsFromText(p, text.substr(9)));
                return slot;
            }
            // "new" makes an object of the parameter's own class; it is not offered for array
            // parameters.
            if (!p.isArray && EqualsNoCase(text, "new")) {
                TAVIobjectStruct* object = NewObject(p.type);
                if (!object) Refuse("the host has no class " + p.type + " to make for " + DescribeParameter(p));
                slot.pointer = values.Keep(object);
                return slot;
            }
            return bad(p.isArray ? "nil" : "nil or new");
        case TypeCategory::Pointer:
            if (IsNil(text)) return slot;
            return bad("nil");
        case TypeCategory::Void:
        case TypeCategory::Currency: break;
    }
    // A scaled 64-bit number has no faithful spelling as an argument, so it
    // is refused rather than guessed.
    Refuse("cannot pass " + DescribeParameter(p));
}

// Supplies an omitted argument from the declared default literal; with no default, the slot is
// zero.
Slot DefaultArgument(const Parameter& p, const CallType& type, ArgumentValues& values) {
    Slot slot{};
    if (!p.defaultValue) return slot;
    const Literal& d = *p.defaultValue;
    auto bad = [&]() -> Slot {
        Refuse("cannot supply the default " + d.spelling + " of " + DescribeParameter(p) + "; pass it");
    };
    if (d.kind == LiteralKind::Nil) {
        if (IsReference(type)) return slot;
        return bad();
    }
    switch (type.category) {
        case TypeCategory::Signed:
        case TypeCategory::Unsigned:
        case TypeCategory::Colour: {
            std::optional<Whole> whole;
            if (d.kind == LiteralKind::Integer) {
                const uint64_t bits = static_cast<uint64_t>(d.integerValue);
                // A negative default is stored as its magnitude: -5 becomes bits ending in FB, and
                // 0 - bits gives back 5.
                whole = d.integerValue < 0 ? Whole{true, 0 - bits, false} : Whole{false, bits, false};
            } else if (d.kind == LiteralKind::Hex || d.kind == LiteralKind::Octal || d.kind == LiteralKind::Binary ||
                       d.kind == LiteralKind::Colour) {
                // Hex, octal, binary and colour defaults fit as bit patterns, just as the same
                // spellings do when typed.
                whole = Whole{false, static_cast<uint64_t>(d.integerValue), true};
            }
            if (whole) whole = FitWhole(*whole, type);
            if (!whole) return bad();
            StoreWhole(slot, *whole, type);
            return slot;
        }
        case TypeCategory::Real: {
            double value;
            if (d.kind == LiteralKind::Decimal) value = d.decimalValue;
            else if (d.kind == LiteralKind::Integer) value = static_cast<double>(d.integerValue);
            else return bad();
            if (type.bits == 32) slot.f32 = static_cast<float>(value);
            else slot.f64 = value;
            return slot;
        }
        case TypeCategory::Boolean:
            if (d.kind != LiteralKind::Boolean) return bad();
            // Any nonzero boolean default is stored as 1.
            slot.u8 = d.integerValue != 0;
            return slot;
        case TypeCategory::String:
            if (d.kind != LiteralKind::String) return bad();
            // A string default becomes a UTF-8 host string, held in values like any typed
            // argument.
            slot.pointer = values.String(d.stringValue, kTAVIEncodingUTF8);
            return slot;
        // Every other category refuses a non-nil default, and asks for the argument to be passed
        // instead.
        default: return bad();
    }
}

}  // namespace tavhost
