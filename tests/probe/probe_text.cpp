// The test plug-in: host strings as text, and text back into host strings.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "probe_reports.h"
#include "text.h"

namespace {

// Fills a report from one view getter called twice, the matching Nil getter and the matching
// Length getter. The address comes from the first call, and stable compares it with the second.
// When the view is null or the length is negative it returns before copying, so bytes stays empty
// and terminated stays false. Otherwise it copies length * sizeof(Unit) bytes: a UTF-16 view of
// length 3 gives 6 bytes. It then reads the one unit at index length to set terminated.
template <class Unit>
void Report(const Unit* text, const Unit* again, const Unit* nil, int32_t length, ProbeTextView* out) {
    out->address = reinterpret_cast<uintptr_t>(text);
    out->stable = text == again;
    out->nil = nil == nullptr;
    out->length = length;
    if (!text || length < 0) return;
    out->bytes.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length) * sizeof(Unit));
    out->terminated = text[length] == 0;
}

}  // namespace

extern "C" {

// These exports are found by name through the plug-in's symbol table. NewText and CopyText
// allocate with new, so each twText they answer is freed with probe_DeleteText. AssignText goes
// through twText's copy assignment.
twText* probe_NewText(TAVIstringStruct* string) { return new twText(string); }
twText* probe_CopyText(twText* text) { return new twText(*text); }
void probe_AssignText(twText* to, twText* from) { *to = *from; }
void probe_SetText(twText* text, TAVIstringStruct* string) { text->SetText(string); }
TAVIstringStruct* probe_TextString(twText* text) { return text->GetText(); }
void probe_DeleteText(twText* text) { delete text; }

// One view of the text by name: "UTF8", "ASCII", "Windows", "MacRoman",
// "Latin1", "UTF16", "UTF32", "WChar", "Native", "Password", and the free
// functions "free UTF8" ... "free UTF32".
void probe_ReadView(twText* text, const char* view, ProbeTextView* out) {
    // Each branch calls its getter twice so that Report can tell whether the view's address is
    // stable. "Native" is checked against the UTF-8 Nil getter and length, and "Password" against
    // the Windows ones. Each "free" function is paired with the member Nil and Length getters of
    // its own encoding. An unknown name throws before asciiOnly and failed are set.
    std::string v = view;
    if (v == "UTF8") Report(text->GetUTF8(), text->GetUTF8(), text->GetUTF8Nil(), text->LengthUTF8(), out);
    else if (v == "ASCII") Report(text->GetASCII(), text->GetASCII(), text->GetASCIINil(), text->LengthASCII(), out);
    else if (v == "Windows")
        Report(text->GetWindows(), text->GetWindows(), text->GetWindowsNil(), text->LengthWindows(), out);
    else if (v == "MacRoman")
        Report(text->GetMacRoman(), text->GetMacRoman(), text->GetMacRomanNil(), text->LengthMacRoman(), out);
    else if (v == "Latin1")
        Report(text->GetLatin1(), text->GetLatin1(), text->GetLatin1Nil(), text->LengthLatin1(), out);
    else if (v == "UTF16") Report(text->GetUTF16(), text->GetUTF16(), text->GetUTF16Nil(), text->LengthUTF16(), out);
    else if (v == "UTF32") Report(text->GetUTF32(), text->GetUTF32(), text->GetUTF32Nil(), text->LengthUTF32(), out);
    else if (v == "WChar") Report(text->GetWChar(), text->GetWChar(), text->GetWCharNil(), text->LengthWChar(), out);
    else if (v == "Native") Report(text->GetNative(), text->GetNative(), text->GetUTF8Nil(), text->LengthUTF8(), out);
    else if (v == "Password") Report(GetPassword(*text), GetPassword(*text), text->GetWindowsNil(), text->LengthWindows(), out);
    else if (v == "free UTF8") Report(GetUTF8(*text), GetUTF8(*text), text->GetUTF8Nil(), text->LengthUTF8(), out);
    else if (v == "free ASCII") Report(GetASCII(*text), GetASCII(*text), text->GetASCIINil(), text->LengthASCII(), out);
    else if (v == "free Windows")
        Report(GetWindows(*text), GetWindows(*text), text->GetWindowsNil(), text->LengthWindows(), out);
    else if (v == "free MacRoman")
        Report(GetMacRoman(*text), GetMacRoman(*text), text->GetMacRomanNil(), text->LengthMacRoman(), out);
    else if (v == "free Latin1") Report(GetLatin1(*text), GetLatin1(*text), text->GetLatin1Nil(), text->LengthLatin1(), out);
    else if (v == "free UTF16") Report(GetUTF16(*text), GetUTF16(*text), text->GetUTF16Nil(), text->LengthUTF16(), out);
    else if (v == "free UTF32") Report(GetUTF32(*text), GetUTF32(*text), text->GetUTF32Nil(), text->LengthUTF32(), out);
    else throw std::invalid_argument("no view named " + v);
    // These are read after the getters have run, so they describe the text as the view calls left
    // it.
    out->asciiOnly = text->IsASCIIOnly();
    out->failed = text->Failed();
}

// Heap views of the strings pushed onto a chain in order; answers the
// strings as the chain lists them, then frees the chain.
void probe_TextChain(const std::vector<TAVIstringStruct*>* strings, std::vector<TAVIstringStruct*>* order) {
    // The chain starts empty. Each string gets a heap twText pushed in the order of strings. The
    // walk follows next, so order records the chain's own order, which the test compares with the
    // push order. FreeTextChain then frees the items this function allocated.
    twText* chain = nullptr;
    for (TAVIstringStruct* string : *strings) AddTextChain(chain, new twText(string));
    for (twText* item = chain; item; item = item->next) order->push_back(item->GetText());
    FreeTextChain(chain);
}

bool probe_IsASCII(const std::string* bytes) {
    // The std::string's size is narrowed to unsigned for IsASCII.
    return IsASCII(reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<unsigned>(bytes->size()));
}

TAVIstringStruct* probe_BuildUnicodeString(const void* data, int64_t length, unsigned encoding) {
    return TAVIBuildUnicodeString(data, length, encoding);
}

TAVIstringStruct* probe_BuildUnicodeStringUTF16(const void* data, int64_t length) {
    return TAVIBuildUnicodeStringUTF16(data, length);
}

TAVIstringStruct* probe_BuildUnicodeStringUTF32(const void* data, int64_t length) {
    return TAVIBuildUnicodeStringUTF32(data, length);
}

// max is passed through as given, so the framework alone decides what a zero or negative limit
// means.
TAVIstringStruct* probe_CString2TWmax(const char* s, unsigned encoding, int max) { return CString2TWmax(s, encoding, max); }
TAVIstringStruct* probe_UnicodeCString16(const uint16_t* s) { return UnicodeCString2TW(s); }
// The wchar_t overload of UnicodeCString2TW; the line above reaches its uint16_t overload.
TAVIstringStruct* probe_UnicodeCString32(const wchar_t* s) { return UnicodeCString2TW(s); }
size_t probe_StringLength(const uint32_t* s) { return StringLength(s); }

RuntimeText* probe_BuildText(const char* data, int64_t length, unsigned encoding) {
    return MyTAVIBuildText(data, length, encoding);
}

// The host's Text services, through the framework's bindings.
bool probe_TextData(RuntimeText* text, const char* encodingName, std::string* bytes) {
    // data is zero-initialised, so when the getter answers false nothing needs disposing and bytes
    // is left untouched. On success the bytes are copied out before TAVIDisposeTextData, because
    // the copy reads data.data.
    TAVIstringData data{};
    if (!TAVIGetTextData(text, encodingName, &data)) return false;
    bytes->assign(static_cast<const char*>(data.data), data.length);
    TAVIDisposeTextData(&data);
    return true;
}
int32_t probe_CompareText(RuntimeText* a, RuntimeText* b) { return TAVICompareText(a, b); }
RuntimeText* probe_PropertyText(TAVIobjectStruct* object, const char* property) {
    RuntimeText* text = nullptr;
    // The answer is null when the host refuses the property, whatever the getter left in text.
    return TAVIGetPropValueText(object, property, &text) ? text : nullptr;
}
void probe_LockText(RuntimeText* text) { TAVILockText(text); }
void probe_UnlockText(RuntimeText* text) { TAVIUnlockText(text); }

// kind: "cstring", "cstring with length", "host string".
void probe_PString(const char* kind, const void* source, int length, ProbePString* out) {
    std::string k = kind;
    // The report copies Length() + 8 bytes starting at Get(). For Length() 3 that is 11 bytes: the
    // length byte, the three bytes and seven more, which the test expects to be zero. Without a
    // buffer, only length and hasBuffer are set.
    auto report = [out](const twPString& p) {
        out->length = p.Length();
        out->hasBuffer = p.Get() != nullptr;
        if (p.Get()) out->buffer.assign(reinterpret_cast<const char*>(p.Get()), static_cast<size_t>(p.Length()) + 8);
    };
    // Each twPString is a temporary that lives until report returns, so its buffer is read while
    // it still exists.
    if (k == "cstring") report(twPString(static_cast<const char*>(source)));
    else if (k == "cstring with length") report(twPString(static_cast<const char*>(source), length));
    else if (k == "host string") report(twPString(static_cast<TAVIstringStruct*>(const_cast<void*>(source))));
    else throw std::invalid_argument("no source kind " + k);
}

void probe_UTF32ToUTF16(const std::vector<uint32_t>* values, std::vector<uint16_t>* units) {
    // The output gets room for two units per value, the most a UTF-16 form of one code point
    // needs. The room is pre-filled with 0xAAAA so that units the converter left alone stand out.
    // The vector is then cut to the count it returned: 3 values give 6 units of room, and an
    // answer of 4 keeps 4.
    units->assign(values->size() * 2, 0xAAAA);
    units->resize(UTF32ToUTF16(values->data(), values->size(), units->data()));
}

void probe_UTF16ToUTF32(const std::vector<uint16_t>* units, std::vector<uint32_t>* values) {
    // One value per unit is the most the conversion can yield. 0xAAAAAAAA marks untouched slots,
    // and the resize keeps only the count the converter answered.
    values->assign(units->size(), 0xAAAAAAAA);
    values->resize(UTF16ToUTF32(units->data(), units->size(), values->data()));
}

}  // extern "C"
