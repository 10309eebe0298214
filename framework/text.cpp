/*
 * Wraps host strings so plug-in code can read them in seven encodings, and builds host strings
 * from plug-in text. A twText locks one host string, classifies its encoding, and fills each view
 * lazily on its first read. Pure-ASCII text shares one terminated byte buffer across the five byte
 * views and is widened for UTF-16 and UTF-32. Other views are fetched from the host through string
 * data or conversion, then terminated, aligned, byte-swapped or stripped of a byte-order mark as
 * needed. Release undoes every lock, held record and heap copy, and runs before a new string is
 * taken and in the destructor. The builders check lengths against the 31-bit limit and pass UTF-16
 * and UTF-32 through the host's converting builder when the host version allows it, otherwise
 * falling back to tagged strings.
 */
#include "text.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <memory>

#include "errors.h"

namespace {

// An empty, terminated text in any unit width.
alignas(4) const uint32_t kEmpty[2] = {0, 0};

// The encoding of each view, in the order of twText's view indices.
const uint32_t kViewEncodings[] = {kTAVIEncodingWindows1252, kTAVIEncodingMacRoman, kTAVIEncodingASCII,
                                   kTAVIEncodingUTF8,        kTAVIEncodingLatin1,   kTAVIEncodingUTF16,
                                   kTAVIEncodingUTF32};

// Whether the host converts text in this encoding itself: it hands out
// converted bytes as string data and turns what it built into UTF-8. Older
// hosts convert one host string into another.
bool HostConverts(uint32_t encoding) {
    // UTF-32 has a first converting host version of its own; every other encoding shares
    // kFirstHostConvertingStrings.
    return HostVersion() >= (encoding == kTAVIEncodingUTF32 ? kFirstHostConvertingUTF32 : kFirstHostConvertingStrings);
}

// Host strings are at most 31 bits long.
bool FitsHostString(int64_t length) { return length > 0 && length <= INT32_MAX; }

// Encodings whose lower half is ASCII, so that pure-ASCII text is ASCII.
bool ASCIICompatible(uint32_t encoding) {
    return encoding == kTAVIEncodingMacRoman || encoding == kTAVIEncodingLatin1 ||
           encoding == kTAVIEncodingWindows1252 || encoding == kTAVIEncodingASCII || encoding == kTAVIEncodingUTF8;
}

// Fewer code points than this are converted on the stack.
constexpr size_t kStackCodePoints = 200;

// Reverses the bytes of a 2-byte or 4-byte unit, so 0xFFFE becomes 0xFEFF; any width other than 2
// takes the 32-bit swap.
template <class Unit>
Unit ByteSwapped(Unit unit) {
    if constexpr (sizeof(Unit) == 2) return static_cast<Unit>(__builtin_bswap16(unit));
    else return static_cast<Unit>(__builtin_bswap32(unit));
}

// Builds in an encoding through the host's own builder, then converts to
// UTF-8, which every host version reads. Null when the builder is missing.
TAVIstringStruct* BuildWideThenUTF8(const void* data, uint32_t length, uint32_t encoding) {
    // The wide string is unlocked only after conversion succeeds, so a failed conversion still
    // hands the caller a string rather than nothing.
    TAVIstringStruct* wide = TAVIBuildStringWithEncoding(data, length, encoding);
    if (!wide) return nullptr;
    TAVIstringStruct* utf8 = TAVIConvertString(wide, kTAVIEncodingUTF8);
    // A host that cannot convert (a lone surrogate) still keeps the text.
    if (!utf8) return wide;
    TAVIUnlockString(wide);
    return utf8;
}

// Only whole units are text; less than one unit is none.
TAVIstringStruct* BuildUTF16(const void* data, uint32_t length) {
    // Rounds down to whole 2-byte units: 5 bytes become 4, and a single byte becomes 0, which
    // yields null.
    length -= length % 2;
    if (length == 0) return nullptr;
    if (HostConverts(kTAVIEncodingUTF16)) {
        if (TAVIstringStruct* string = BuildWideThenUTF8(data, length, kTAVIEncodingUTF16)) return string;
    }
    // Reached when the host does not convert, or when its builder gave nothing: the bytes are
    // simply tagged as UTF-16.
    return BuildTaggedString(data, length, kTAVIEncodingUTF16);
}

TAVIstringStruct* BuildUTF32(const void* data, uint32_t length) {
    length -= length % 4;
    if (length == 0) return nullptr;
    if (HostConverts(kTAVIEncodingUTF32)) {
        if (TAVIstringStruct* string = BuildWideThenUTF8(data, length, kTAVIEncodingUTF32)) return string;
    }
    // Without host conversion the text is decoded here into UTF-16. Each code point takes at most
    // two units, so 2*count+1 units hold the result plus a NUL; below 200 code points the 401-unit
    // stack buffer is enough.
    size_t count = length / 4;
    uint16_t stackUnits[2 * kStackCodePoints + 1];
    std::unique_ptr<uint16_t[]> heapUnits;
    uint16_t* units = stackUnits;
    if (count >= kStackCodePoints) {
        heapUnits.reset(new uint16_t[2 * count + 1]);
        units = heapUnits.get();
    }
    size_t written = UTF32ToUTF16(data, count, units);
    units[written] = 0;
    // Surrogate values are dropped during decoding, so input made only of them writes nothing and
    // nothing is built.
    if (written == 0) return nullptr;
    return BuildUTF16(units, static_cast<uint32_t>(written * 2));
}

TAVIstringStruct* BuildUnicodeString(const void* data, int64_t length, unsigned encoding) {
    // Zero or negative lengths, and lengths above INT32_MAX, give null.
    if (!data || !FitsHostString(length)) return nullptr;
    auto bytes = static_cast<uint32_t>(length);
    bool eightBit = encoding == kTAVIEncodingMacRoman || encoding == kTAVIEncodingLatin1 ||
                    encoding == kTAVIEncodingWindows1252 || encoding == kTAVIEncodingNone;
    // Eight-bit or untagged text with no byte above 0x7F is retagged as ASCII; "abc" in MacRoman,
    // for example, is built as ASCII.
    if (eightBit && IsASCII(static_cast<const unsigned char*>(data), bytes)) encoding = kTAVIEncodingASCII;
    if (encoding == kTAVIEncodingUTF16) return BuildUTF16(data, bytes);
    if (encoding == kTAVIEncodingUTF32) return BuildUTF32(data, bytes);
    return BuildTaggedString(data, bytes, encoding);
}

}  // namespace

// ---- Pure conversions

bool IsASCII(const unsigned char* data, unsigned length) {
    // Empty input counts as ASCII.
    for (unsigned i = 0; i < length; ++i)
        if (data[i] & 0x80) return false;
    return true;
}

// Values are read with memcpy, so unaligned input works; they are taken in native byte order. out
// must hold up to 2*count units.
size_t UTF32ToUTF16(const void* values, size_t count, uint16_t* out) {
    const auto* bytes = static_cast<const unsigned char*>(values);
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t value;
        std::memcpy(&value, bytes + i * 4, sizeof value);
        if (value < 0x10000) {
            // Surrogate code points are skipped and produce no output.
            if (value >= 0xD800 && value <= 0xDFFF) continue;
            out[written++] = static_cast<uint16_t>(value);
        } else if (value <= 0x10FFFF) {
            // 0xD7C0 + (v >> 10) equals 0xD800 + ((v - 0x10000) >> 10). For U+1F600 this gives
            // 0xD83D, and the low unit is 0xDC00 | 0x200 = 0xDE00.
            out[written++] = static_cast<uint16_t>(0xD7C0 + (value >> 10));
            out[written++] = static_cast<uint16_t>(0xDC00 | (value & 0x3FF));
        } else {
            // Values above 0x10FFFF become U+FFFD.
            out[written++] = 0xFFFD;
        }
    }
    return written;
}

// Writes at most count values, one per unit or one per surrogate pair.
size_t UTF16ToUTF32(const uint16_t* units, size_t count, uint32_t* out) {
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        uint16_t unit = units[i];
        bool last = i + 1 == count;
        if (!last && unit >= 0xD800 && unit <= 0xDBFF) {
            uint16_t low = units[i + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For the pair 0xD83D 0xDE00: (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
                out[written++] = (static_cast<uint32_t>(unit - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
                ++i;
            }
            // An unpaired high surrogate goes; the unit after it is text of its own.
            continue;
        }
        // A lone low surrogate is dropped unless it is the last unit; the last unit, whatever its
        // value, is copied as it stands.
        if (!last && unit >= 0xDC00 && unit <= 0xDFFF) continue;
        out[written++] = unit;
    }
    return written;
}

// ---- twText

twText::twText(TAVIstringStruct* string) {
    // A length of -1 marks a view as not yet filled, and Get fills it on demand. A null string
    // leaves everything unfilled, so every view then reads as empty text.
    std::memset(views_, 0, sizeof views_);
    for (View& view : views_) view.length = -1;
    if (!string) return;
    // This lock is the object's own reference, and Release drops it.
    TAVILockString(string);
    string_ = string;
    Classify();
}

// The copy locks the same host string again and classifies it anew; views are not shared, so the
// copy fetches its converted data itself.
twText::twText(const twText& other) : twText(other.string_) {}

twText& twText::operator=(const twText& other) {
    if (this == &other) return *this;
    // The new reference first: both may be the same host string.
    TAVIstringStruct* string = other.string_;
    if (string) TAVILockString(string);
    Release();
    string_ = string;
    if (string) Classify();
    return *this;
}

twText::~twText() { Release(); }

// Passing the string already held keeps every filled view. Otherwise the new string is locked
// before the old one is released, the same order operator= uses.
void twText::SetText(TAVIstringStruct* string) {
    if (string == string_) return;
    if (string) TAVILockString(string);
    Release();
    string_ = string;
    if (string) Classify();
}

// Each view may own a converted host string, a held string-data record and a heap copy. All are
// released here, and the views are reset to unfilled so the object can take another string.
void twText::Release() {
    for (View& view : views_) {
        if (view.converted) TAVIUnlockString(view.converted);
        if (view.recordHeld) TAVIDisposeStringData(&view.record);
        std::free(view.heap);
    }
    std::memset(views_, 0, sizeof views_);
    for (View& view : views_) view.length = -1;
    ForgetRaw();
    if (string_) TAVIUnlockString(string_);
    string_ = nullptr;
    encoding_ = kTAVIEncodingNone;
    asciiOnly_ = false;
    failed_ = false;
}

void twText::Classify() {
    // Hosts before 2017.0 keep the code in the string record's fifth word.
    encoding_ = HostRecordsReadDirectly() ? string_->encoding : TAVIGetStringEncoding(string_);
    // For ASCII-compatible encodings, pure-ASCII bytes let all five byte views share the raw bytes
    // without asking the host to convert.
    if (ASCIICompatible(encoding_)) {
        const OwnBytes& raw = Raw();
        if (IsASCII(reinterpret_cast<const unsigned char*>(raw.data), raw.length)) SetTextIsASCIIOnly();
    } else if (encoding_ == kTAVIEncodingNone) {
        HandleTextWithoutEncoding();
    }
}

// The copy is stored only in kASCII's heap slot, so Release frees it once even though five views
// point at it. The calloc of length+4 zeroed bytes supplies the terminator.
void twText::SetTextIsASCIIOnly() {
    asciiOnly_ = true;
    const OwnBytes& raw = Raw();
    const char* bytes = raw.data;
    auto length = static_cast<int32_t>(raw.length);
    if (!bytes) {
        bytes = reinterpret_cast<const char*>(kEmpty);
        length = 0;
    } else if (bytes[length] != 0) {
        // Every byte view hands out terminated text; one copy serves all five.
        char* copy = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 4, 1));
        if (copy) {
            std::memcpy(copy, bytes, static_cast<size_t>(length));
            views_[kASCII].heap = copy;
            bytes = copy;
        } else {
            bytes = reinterpret_cast<const char*>(kEmpty);
            length = 0;
            failed_ = true;
        }
    }
    for (ViewIndex index : {kWindows, kMacRoman, kASCII, kUTF8, kLatin1}) {
        views_[index].data = bytes;
        views_[index].length = length;
    }
}

void twText::HandleTextWithoutEncoding() {
    const OwnBytes& raw = Raw();
    uint32_t length = raw.length;
    if (length == 0 || IsASCII(reinterpret_cast<const unsigned char*>(raw.data), length)) {
        SetTextIsASCIIOnly();
        return;
    }
    // Bytes above 0x7F without an encoding are taken as Windows-1252, the
    // superset of Latin-1 that such strings come from in practice. The
    // trial allocation tells whether converting them can work at all.
    void* trial = std::malloc(static_cast<size_t>(length) + 4);
    // On failure the views stay unfilled; failed_ records it, and later reads still go to the
    // host.
    if (!trial) {
        failed_ = true;
        return;
    }
    std::free(trial);
    ConvertTextWithoutEncoding(raw);
}

void twText::ConvertTextWithoutEncoding(const OwnBytes& bytes) {
    // The bytes are rebuilt as a Windows-1252 string through this file's own builder.
    TAVIstringStruct* rebuilt = TAVIBuildUnicodeString(bytes.data, bytes.length, kTAVIEncodingWindows1252);
    if (!rebuilt) {
        failed_ = true;
        return;
    }
    // The view keeps the rebuilt string's one reference in place of its own
    // on the original; `bytes` belong to the original and go with it.
    ForgetRaw();
    TAVIUnlockString(string_);
    string_ = rebuilt;
    encoding_ = kTAVIEncodingWindows1252;
    const OwnBytes& raw = Raw();
    // ForgetRaw cleared the cache, so Raw now reads the rebuilt string's bytes.
    if (IsASCII(reinterpret_cast<const unsigned char*>(raw.data), raw.length)) SetTextIsASCIIOnly();
}

const twText::OwnBytes& twText::Raw() {
    // The bytes are read once and cached until ForgetRaw. raw_.held tells whether a string-data
    // record must be disposed afterwards.
    if (!raw_.read) {
        ReadStringBytes(string_, &raw_.data, &raw_.length, &raw_.record, &raw_.held);
        raw_.read = true;
    }
    return raw_;
}

void twText::ForgetRaw() {
    if (raw_.held) TAVIDisposeStringData(&raw_.record);
    std::memset(&raw_, 0, sizeof raw_);
}

// A failed view still reads as terminated empty text; failed_ keeps the fact that it failed.
void twText::Fail(View& view) {
    view.data = kEmpty;
    view.length = 0;
    failed_ = true;
}

const void* twText::Get(ViewIndex index) {
    View& view = views_[index];
    // A view is filled only once; every later call returns the cached pointer.
    if (view.length < 0) {
        if (!string_) {
            view.data = kEmpty;
            view.length = 0;
        } else if (index == kUTF16) {
            ConvertUTF16();
        } else if (index == kUTF32) {
            ConvertUTF32();
        } else {
            ConvertBytes(index);
        }
    }
    return view.data;
}

bool twText::FetchConverted(View& view, uint32_t encoding, bool useStringData, const void** data,
                            uint32_t* bytes) {
    // The string-data route leaves a record held in the view, and Release disposes of it. Null
    // data counts as 0 bytes.
    if (useStringData) {
        if (!TAVIGetStringData(string_, encoding, &view.record)) return false;
        view.recordHeld = true;
        *data = view.record.data;
        *bytes = view.record.data ? view.record.length : 0;
        return true;
    }
    TAVIstringStruct* converted = TAVIConvertString(string_, encoding);
    if (!converted) return false;
    // The converted string is kept so Release can unlock it; the returned bytes point into it.
    view.converted = converted;
    // Only hosts before 2012.0 (2013.0 for UTF-32) get here, and they let
    // plug-ins read the record: the text starts one byte into the buffer.
    *data = converted->buffer ? converted->buffer + 1 : nullptr;
    *bytes = converted->buffer ? converted->length : 0;
    return true;
}

void twText::ConvertBytes(ViewIndex index) {
    View& view = views_[index];
    // On hosts whose records are read directly, the UTF-8 view of ASCII or UTF-8 text uses the
    // string's own bytes with no conversion.
    bool ownBytes = index == kUTF8 && HostRecordsReadDirectly() &&
                    (encoding_ == kTAVIEncodingASCII || encoding_ == kTAVIEncodingUTF8);
    if (ownBytes) {
        const OwnBytes& raw = Raw();
        view.data = raw.data;
        view.length = static_cast<int32_t>(raw.length);
    } else {
        const void* data = nullptr;
        uint32_t bytes = 0;
        // The encoding is looked up by view index, so the order of kViewEncodings must follow
        // twText's view indices.
        if (!FetchConverted(view, kViewEncodings[index], HostConverts(kViewEncodings[index]), &data, &bytes)) {
            Fail(view);
            return;
        }
        view.data = data;
        view.length = static_cast<int32_t>(bytes);
    }
    if (!view.data) {
        view.data = kEmpty;
        view.length = 0;
    }
    // Both routes end with a terminator check; UTF-8 reaches it through WorkaroundUTF8Bug.
    if (index == kUTF8) WorkaroundUTF8Bug();
    else Terminate(view);
}

void twText::WorkaroundUTF8Bug() {
    // Some hosts hand out UTF-8 without the NUL after it.
    Terminate(views_[kUTF8]);
}

void twText::Terminate(View& view) {
    const char* bytes = static_cast<const char*>(view.data);
    // Checks the byte just after the text. When it is zero nothing is copied; otherwise a zeroed
    // copy of length+4 bytes replaces any earlier heap copy of this view.
    if (bytes[view.length] == 0) return;
    char* copy = static_cast<char*>(std::calloc(static_cast<size_t>(view.length) + 4, 1));
    if (!copy) {
        Fail(view);
        return;
    }
    std::memcpy(copy, bytes, static_cast<size_t>(view.length));
    std::free(view.heap);
    view.heap = copy;
    view.data = copy;
}

// Relies on the kASCII view that SetTextIsASCIIOnly filled. Each byte becomes one unit, so "Hi"
// becomes 0x0048 0x0069; the calloc leaves a zero unit after the text.
void twText::WidenASCII(ViewIndex index) {
    View& view = views_[index];
    const auto* bytes = reinterpret_cast<const unsigned char*>(views_[kASCII].data);
    size_t length = static_cast<size_t>(views_[kASCII].length);
    if (length == 0) {
        view.data = kEmpty;
        view.length = 0;
        return;
    }
    if (index == kUTF16) {
        auto* units = static_cast<uint16_t*>(std::calloc(length + 2, sizeof(uint16_t)));
        if (!units) return Fail(view);
        for (size_t i = 0; i < length; ++i) units[i] = bytes[i];
        view.heap = units;
    } else {
        auto* values = static_cast<uint32_t*>(std::calloc(length + 1, sizeof(uint32_t)));
        if (!values) return Fail(view);
        for (size_t i = 0; i < length; ++i) values[i] = bytes[i];
        view.heap = values;
    }
    view.data = view.heap;
    view.length = static_cast<int32_t>(length);
}

namespace {

// Makes `data` (count units, owned by the view when it is `*heap`) a
// terminated, aligned, native-order text without a byte-order mark. A copy
// is made when the host's bytes are not aligned or not followed by a zero
// unit, or when they must be swapped; it replaces `*heap`. False when the
// memory for a copy is not there.
template <class Unit>
bool FinishWide(const void*& data, size_t& count, void*& heap, bool mustCopy, Unit swappedMark, Unit mark) {
    if (!data || count == 0) {
        data = kEmpty;
        count = 0;
        return true;
    }
    // A buffer the view already owns is changed in place rather than copied.
    bool owned = data == heap;
    bool aligned = reinterpret_cast<uintptr_t>(data) % alignof(Unit) == 0;
    Unit after = 0;
    // The unit after the text is read only when the data is aligned and no copy is forced.
    if (aligned && !mustCopy) after = static_cast<const Unit*>(data)[count];
    if (!owned && (mustCopy || !aligned || after != 0)) {
        // count+2 zeroed units leave room for the terminator after the text.
        auto* copy = static_cast<Unit*>(std::calloc(count + 2, sizeof(Unit)));
        if (!copy) return false;
        std::memcpy(copy, data, count * sizeof(Unit));
        std::free(heap);
        heap = copy;
        data = copy;
        owned = true;
    }
    const Unit* units = static_cast<const Unit*>(data);
    // A leading 0xFFFE in UTF-16 is a mark read in the wrong byte order; every unit is swapped, in
    // place when the buffer is owned.
    if (units[0] == swappedMark) {
        // The text is in the other byte order.
        Unit* swapped = static_cast<Unit*>(owned ? heap : std::calloc(count + 2, sizeof(Unit)));
        if (!swapped) return false;
        for (size_t i = 0; i < count; ++i) swapped[i] = ByteSwapped(units[i]);
        if (!owned) {
            std::free(heap);
            heap = swapped;
        }
        data = swapped;
        units = swapped;
    }
    // The mark is skipped by advancing one unit. The terminator stays where it was, so a lone mark
    // leaves empty text.
    if (units[0] == mark) {
        data = units + 1;
        --count;
    }
    return true;
}

}  // namespace

void twText::ConvertUTF16() {
    View& view = views_[kUTF16];
    if (asciiOnly_) return WidenASCII(kUTF16);
    bool viaStringData = HostConverts(kTAVIEncodingUTF16);
    const void* data = nullptr;
    uint32_t bytes = 0;
    if (!FetchConverted(view, kTAVIEncodingUTF16, viaStringData, &data, &bytes)) return Fail(view);
    // An odd trailing byte is dropped by the division.
    size_t count = bytes / sizeof(uint16_t);
    // A converted string's record promises one NUL byte, not a zero unit.
    if (!FinishWide<uint16_t>(data, count, view.heap, !viaStringData, 0xFFFE, 0xFEFF)) return Fail(view);
    view.data = data;
    view.length = static_cast<int32_t>(count);
}

void twText::ConvertUTF32() {
    View& view = views_[kUTF32];
    if (asciiOnly_) return WidenASCII(kUTF32);
    bool viaStringData = HostConverts(kTAVIEncodingUTF32);
    const void* data = nullptr;
    uint32_t bytes = 0;
    size_t count = 0;
    bool mustCopy = !viaStringData;
    if (FetchConverted(view, kTAVIEncodingUTF32, viaStringData, &data, &bytes)) {
        count = bytes / sizeof(uint32_t);
    } else {
        // The host cannot make UTF-32: decode its UTF-16.
        const uint16_t* units = GetUTF16();
        size_t unitCount = static_cast<size_t>(LengthUTF16());
        auto* values = static_cast<uint32_t*>(std::calloc(unitCount + 4 + 1, sizeof(uint32_t)));
        if (!values) return Fail(view);
        count = UTF16ToUTF32(units, unitCount, values);
        view.heap = values;
        data = values;
        mustCopy = false;
    }
    if (!FinishWide<uint32_t>(data, count, view.heap, mustCopy, 0xFFFE0000u, 0x0000FEFFu)) return Fail(view);
    // After any swap and mark removal, a leading value 0x0000FFFE is also skipped.
    if (count > 0 && static_cast<const uint32_t*>(data)[0] == 0x0000FFFEu) {
        data = static_cast<const uint32_t*>(data) + 1;
        --count;
    }
    view.data = data;
    view.length = static_cast<int32_t>(count);
}

// Each view gets GetX (filled on demand), GetXNil (null whenever the length is 0, which covers
// both empty and failed text), LengthX (units for the wide views, bytes for the byte views) and a
// free function wrapping GetX.
#define TW_TEXT_VIEW(Name, Type, Index)                                                     \
    const Type* twText::Get##Name() { return static_cast<const Type*>(Get(Index)); }        \
    const Type* twText::Get##Name##Nil() {                                                  \
        const Type* text = Get##Name();                                                     \
        return views_[Index].length > 0 ? text : nullptr;                                   \
    }                                                                                       \
    int32_t twText::Length##Name() {                                                        \
        Get(Index);                                                                         \
        return views_[Index].length;                                                        \
    }                                                                                       \
    const Type* Get##Name(twText& text) { return text.Get##Name(); }
TW_TEXT_VIEW(UTF8, char, kUTF8)
TW_TEXT_VIEW(ASCII, char, kASCII)
TW_TEXT_VIEW(Windows, char, kWindows)
TW_TEXT_VIEW(MacRoman, char, kMacRoman)
TW_TEXT_VIEW(Latin1, char, kLatin1)
TW_TEXT_VIEW(UTF16, uint16_t, kUTF16)
TW_TEXT_VIEW(UTF32, uint32_t, kUTF32)
#undef TW_TEXT_VIEW

const char* GetPassword(twText& text) { return text.GetWindows(); }

// Pushes at the front. The chain owns its items, and FreeTextChain deletes them, so each must come
// from new.
void AddTextChain(twText*& head, twText* item) {
    if (!item) return;
    item->next = head;
    head = item;
}

void FreeTextChain(twText* head) {
    while (head) {
        twText* next = head->next;
        delete head;
        head = next;
    }
}

// ---- twPString

twPString::twPString(const char* s, int length) { Set(s, length); }

// The length stops at the first NUL or at kMaxLength, whichever comes first.
twPString::twPString(const char* s) { Set(s, s ? static_cast<int64_t>(strnlen(s, kMaxLength)) : 0); }

// A string without data becomes an empty Pascal string.
twPString::twPString(TAVIstringStruct* string) {
    if (!string) return;
    twData bytes(string);
    Set(bytes.GetData() ? bytes.GetData() : "", bytes.Length());
}

twPString::~twPString() { std::free(buffer_); }

// A null s leaves buffer_ unset. The length is clamped to 0..kMaxLength; the buffer holds the
// length byte, then the bytes, then zero padding, so "abc" is stored as 3,'a','b','c',0.
void twPString::Set(const char* s, int64_t length) {
    if (!s) return;
    if (length < 0) length = 0;
    if (length > kMaxLength) length = kMaxLength;
    auto bytes = static_cast<size_t>(length);
    buffer_ = static_cast<unsigned char*>(std::calloc(bytes + 8, 1));
    if (!buffer_) return;
    buffer_[0] = static_cast<unsigned char>(bytes);
    std::memcpy(buffer_ + 1, s, bytes);
    length_ = static_cast<int>(bytes);
}

// ---- Builders

TAVIstringStruct* TAVIBuildUnicodeString(const void* data, int64_t length, unsigned encoding) {
    // BuildUnicodeString runs inside WithHostExceptions, with null typed as the string result.
    return WithHostExceptions([&] { return BuildUnicodeString(data, length, encoding); },
                              static_cast<TAVIstringStruct*>(nullptr));
}

// Unlike the UTF-32 builder, this one calls BuildUTF16 without WithHostExceptions.
TAVIstringStruct* TAVIBuildUnicodeStringUTF16(const void* data, int64_t length) {
    if (!data || !FitsHostString(length)) return nullptr;
    return BuildUTF16(data, static_cast<uint32_t>(length));
}

TAVIstringStruct* TAVIBuildUnicodeStringUTF32(const void* data, int64_t length) {
    if (!data || !FitsHostString(length)) return nullptr;
    return WithHostExceptions([&] { return BuildUTF32(data, static_cast<uint32_t>(length)); },
                              static_cast<TAVIstringStruct*>(nullptr));
}

TAVIstringStruct* CString2TWmax(const char* s, unsigned encoding, int max) {
    if (!s || max <= 0) return nullptr;
    // The text ends at the first NUL or after max bytes; an empty string gives length 0 and
    // therefore null.
    return TAVIBuildUnicodeString(s, static_cast<int64_t>(strnlen(s, static_cast<size_t>(max))), encoding);
}

TAVIstringStruct* UnicodeCString2TW(const uint16_t* s) {
    if (!s) return nullptr;
    size_t count = 0;
    while (s[count]) ++count;
    // Counts units up to the zero unit; the byte length is twice that count.
    return TAVIBuildUnicodeString(s, static_cast<int64_t>(count) * 2, kTAVIEncodingUTF16);
}

TAVIstringStruct* UnicodeCString2TW(const wchar_t* s) {
    if (!s) return nullptr;
    // wchar_t text is tagged as UTF-32 at four bytes per character.
    return TAVIBuildUnicodeString(s, static_cast<int64_t>(std::wcslen(s)) * 4, kTAVIEncodingUTF32);
}

// Counts the values before the first zero; null counts as 0.
size_t StringLength(const uint32_t* s) {
    if (!s) return 0;
    size_t count = 0;
    while (s[count]) ++count;
    return count;
}

const char* TextEncodingName(unsigned encoding) {
    // Untagged text is named ISO-8859-1; UTF-32 and any other code give null, which
    // MyTAVIBuildText refuses.
    switch (encoding) {
        case kTAVIEncodingMacRoman: return "macintosh";
        case kTAVIEncodingUTF16: return "UTF-16";
        case kTAVIEncodingLatin1: return "ISO-8859-1";
        case kTAVIEncodingWindows1252: return "windows-1252";
        case kTAVIEncodingASCII: return "US-ASCII";
        case kTAVIEncodingUTF8: return "UTF-8";
        case kTAVIEncodingNone: return "ISO-8859-1";
        default: return nullptr;
    }
}

RuntimeText* MyTAVIBuildText(const char* data, int64_t length, unsigned encoding) {
    const char* name = TextEncodingName(encoding);
    // Null data, a length outside 1..INT32_MAX, or an encoding without a name gives null before
    // the host is called.
    if (!data || !FitsHostString(length) || !name) return nullptr;
    return TAVIBuildText(data, static_cast<uint32_t>(length), name);
}
