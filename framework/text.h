// Host strings as NUL-terminated text in a known encoding, and plug-in
// buffers back into host strings and Text values.
//
// Hosts from 2012.0 on convert through their string-data service, older ones
// through string conversion; the view hides which one runs.
#ifndef TAVORA_FRAMEWORK_TEXT_H
#define TAVORA_FRAMEWORK_TEXT_H

#include <cstddef>
#include <cstdint>

#include "binding.h"
#include "data.h"

static_assert(sizeof(wchar_t) == 4, "wide characters are UTF-32");

// A view of one host string in seven encodings, each converted on first
// demand and kept until the view is destroyed. It holds one reference on the
// string. Getters never return null (an empty or failed view is an empty,
// terminated string) except the Nil forms, which answer null for an empty
// view. Lengths are in units: bytes, 16-bit or 32-bit values.
class twText {
public:
    explicit twText(TAVIstringStruct* string = nullptr);
    // A copy refers to the same host string with its own reference and
    // starts with fresh, unconverted views.
    twText(const twText& other);
    twText& operator=(const twText& other);
    ~twText();

    // Views another string from now on; views of the old one are released,
    // so addresses handed out before are no longer valid. The same string
    // again changes nothing.
    void SetText(TAVIstringStruct* string);
    TAVIstringStruct* GetText() const { return string_; }

    const char* GetUTF8();
    const char* GetUTF8Nil();
    int32_t LengthUTF8();
    const char* GetASCII();
    const char* GetASCIINil();
    int32_t LengthASCII();
    const char* GetWindows();  // Windows-1252
    const char* GetWindowsNil();
    int32_t LengthWindows();
    const char* GetMacRoman();
    const char* GetMacRomanNil();
    int32_t LengthMacRoman();
    const char* GetLatin1();
    const char* GetLatin1Nil();
    int32_t LengthLatin1();
    // Native byte order, without a byte-order mark.
    const uint16_t* GetUTF16();
    const uint16_t* GetUTF16Nil();
    int32_t LengthUTF16();
    const uint32_t* GetUTF32();
    const uint32_t* GetUTF32Nil();
    int32_t LengthUTF32();
    const wchar_t* GetWChar() { return reinterpret_cast<const wchar_t*>(GetUTF32()); }
    const wchar_t* GetWCharNil() { return reinterpret_cast<const wchar_t*>(GetUTF32Nil()); }
    int32_t LengthWChar() { return LengthUTF32(); }
    // The system's own encoding.
    const char* GetNative() { return GetUTF8(); }

    // Every byte view is the string's own bytes: no byte has its top bit set
    // in an encoding whose low half is ASCII.
    bool IsASCIIOnly() const { return asciiOnly_; }
    // A conversion could not be made (its view is empty).
    bool Failed() const { return failed_; }

    twText* next = nullptr;

private:
    enum ViewIndex { kWindows, kMacRoman, kASCII, kUTF8, kLatin1, kUTF16, kUTF32, kViewCount };

    struct View {
        const void* data;
        int32_t length;                // in units; -1 until converted
        TAVIstringStruct* converted;   // older hosts: the converted string
        TAVIstringData record;         // newer hosts: the string-data record
        bool recordHeld;
        void* heap;                    // a copy the view made
    };

    // The string's own bytes, read once on demand and kept alive by the
    // view's reference on the string.
    struct OwnBytes {
        char* data;
        uint32_t length;
        TAVIstringData record;  // newer hosts hand the bytes out as string data
        bool held;
        bool read;
    };

    const OwnBytes& Raw();
    void ForgetRaw();
    void Classify();
    void SetTextIsASCIIOnly();
    void HandleTextWithoutEncoding();
    void ConvertTextWithoutEncoding(const OwnBytes& bytes);
    void Release();

    const void* Get(ViewIndex index);
    void ConvertBytes(ViewIndex index);
    void WorkaroundUTF8Bug();
    void Terminate(View& view);
    void WidenASCII(ViewIndex index);
    void ConvertUTF16();
    void ConvertUTF32();
    bool FetchConverted(View& view, uint32_t encoding, bool useStringData, const void** data, uint32_t* bytes);
    void Fail(View& view);

    TAVIstringStruct* string_ = nullptr;
    OwnBytes raw_{};
    uint32_t encoding_ = kTAVIEncodingNone;
    bool asciiOnly_ = false;
    bool failed_ = false;
    View views_[kViewCount];
};

const char* GetUTF8(twText& text);
const char* GetASCII(twText& text);
const char* GetWindows(twText& text);
const char* GetMacRoman(twText& text);
const char* GetLatin1(twText& text);
const uint16_t* GetUTF16(twText& text);
const uint32_t* GetUTF32(twText& text);
// Passwords go to interfaces that take Windows-1252.
const char* GetPassword(twText& text);

// Chains of heap views, freed together.
void AddTextChain(twText*& head, twText* item);
void FreeTextChain(twText* head);

// A Pascal string: a length byte (at most 255) and that many bytes, then zero
// bytes. Longer sources are cut to 255 bytes; a null source gives an empty
// holder without a buffer.
class twPString {
public:
    // What one length byte can count.
    static constexpr int kMaxLength = 255;

    twPString(const char* s, int length);
    explicit twPString(const char* s);
    // The string's raw bytes, whatever their encoding.
    explicit twPString(TAVIstringStruct* string);
    ~twPString();
    twPString(const twPString&) = delete;
    twPString& operator=(const twPString&) = delete;

    // The length byte followed by the bytes; null for an empty holder.
    const unsigned char* Get() const { return buffer_; }
    int Length() const { return length_; }

private:
    void Set(const char* s, int64_t length);

    unsigned char* buffer_ = nullptr;
    int length_ = 0;
};

// True when no byte has its top bit set (also for no bytes).
bool IsASCII(const unsigned char* data, unsigned length);

// New host strings from plug-in buffers; each carries one reference for the
// caller. Null for null data, a length of 0 or less, or one that does not fit
// in 31 bits: callers that need an empty string build it themselves. A C++
// exception thrown while building becomes a host exception and gives null.
TAVIstringStruct* TAVIBuildUnicodeString(const void* data, int64_t length, unsigned encoding);
TAVIstringStruct* TAVIBuildUnicodeStringUTF16(const void* data, int64_t length);
TAVIstringStruct* TAVIBuildUnicodeStringUTF32(const void* data, int64_t length);
// At most `max` bytes of `s`, up to its NUL.
TAVIstringStruct* CString2TWmax(const char* s, unsigned encoding, int max);
// A NUL-terminated UTF-16 or UTF-32 string.
TAVIstringStruct* UnicodeCString2TW(const uint16_t* s);
TAVIstringStruct* UnicodeCString2TW(const wchar_t* s);
// The number of values before the terminating zero (0 for null).
size_t StringLength(const uint32_t* s);

// A new host Text value; null for null data, a length of 0 or less or beyond
// 31 bits, or an encoding the Text builder has no name for (UTF-32).
RuntimeText* MyTAVIBuildText(const char* data, int64_t length, unsigned encoding);
// The name the Text builder knows an encoding by, or null.
const char* TextEncodingName(unsigned encoding);

// The pure conversions behind the views and builders.
//
// UTF-32 values to UTF-16 units; `out` has room for two units per value.
// Surrogate values are dropped, values beyond 0x10FFFF become U+FFFD.
// Answers the number of units written.
size_t UTF32ToUTF16(const void* values, size_t count, uint16_t* out);
// UTF-16 units to UTF-32 values; `out` has room for `count` values. Pairs
// combine; an unpaired surrogate is dropped, except as the last unit, where
// it is kept as its value. Answers the number of values written.
size_t UTF16ToUTF32(const uint16_t* units, size_t count, uint32_t* out);

#endif
