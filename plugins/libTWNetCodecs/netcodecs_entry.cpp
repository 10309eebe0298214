// libTWNetCodecs: Base64, quoted-printable and URL-component encodings of host
// strings, registered as six global methods.
//
// Each method reads the raw bytes of its argument, measures the exact result,
// asks the host for a string of that length and fills it in place. Encoders
// mark their result ASCII; decoders hand the raw bytes to the host's
// DefineEncoding with the caller's encoding.
#include <climits>
#include <cstddef>

#include "codecs.h"
#include "described.h"
#include "guarded_entry.h"
#include "retry_binding.h"

namespace {

TAVIresolver gHost = nullptr;

auto registerVersion = TAVI_RETRY_SERVICE(RegisterPluginVersion);
auto registerMethod = TAVI_RETRY_SERVICE(TAVIRegisterMethod);
auto buildString = TAVI_RETRY_SERVICE(originalTAVIBuildString);
auto stringBytes = TAVI_RETRY_SERVICE(TAVIGetStringContents);
auto lockString = TAVI_RETRY_SERVICE(TAVILockString);
auto unlockString = TAVI_RETRY_SERVICE(TAVIUnlockString);
auto setEncoding = TAVI_RETRY_SERVICE(TAVISetStringEncoding);
auto loadGlobalMethod = TAVI_RETRY_SERVICE(TAVILoadFrameworkMethod);

// Host global methods, loaded by declaration and kept once found.
template <class Fn>
Fn GlobalMethod(Fn& slot, const char* declaration) {
    if (!slot) {
        if (auto load = loadGlobalMethod.Get(gHost)) slot = reinterpret_cast<Fn>(load(nullptr, declaration));
    }
    return slot;
}

TAVILenB_fn lenB = nullptr;
TAVIDefineEncoding_fn defineEncoding = nullptr;

void Release(TAVIstringStruct* s) {
    if (auto unlock = unlockString.Get(gHost)) unlock(s);
}

// Holds one reference on the argument while its bytes are read.
class ArgumentBytes {
public:
    explicit ArgumentBytes(TAVIstringStruct* s) : string_(s) {
        if (auto lock = lockString.Get(gHost)) lock(s);
        auto bytes = stringBytes.Get(gHost);
        auto length = GlobalMethod(lenB, TAVI_LENB_DECLARATION);
        data_ = bytes ? reinterpret_cast<const uint8_t*>(bytes(s)) : nullptr;
        int32_t n = (data_ && length) ? length(s) : 0;
        size_ = n > 0 ? static_cast<size_t>(n) : 0;
    }
    ~ArgumentBytes() { Release(string_); }
    ArgumentBytes(const ArgumentBytes&) = delete;
    ArgumentBytes& operator=(const ArgumentBytes&) = delete;

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    TAVIstringStruct* string_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A new host string of exactly `length` bytes to be filled in place; null when
// the length cannot be a host string or the host cannot make it.
TAVIstringStruct* NewResult(size_t length, uint8_t** bytesOut) {
    auto build = buildString.Get(gHost);
    auto bytes = stringBytes.Get(gHost);
    if (!build || !bytes || length > static_cast<size_t>(INT32_MAX)) return nullptr;
    TAVIstringStruct* result = build(nullptr, static_cast<uint32_t>(length));
    if (!result) return nullptr;
    *bytesOut = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes(result)));
    if (!*bytesOut) {
        Release(result);
        return nullptr;
    }
    (*bytesOut)[length] = 0;
    return result;
}

TAVIstringStruct* FinishEncoded(TAVIstringStruct* result) {
    if (auto set = setEncoding.Get(gHost)) set(result, kTAVIEncodingASCII);
    return result;
}

// The decoded bytes take the caller's encoding through the host; without
// DefineEncoding they stay as raw bytes.
TAVIstringStruct* FinishDecoded(TAVIstringStruct* raw, TAVIobjectStruct* encoding) {
    auto define = GlobalMethod(defineEncoding, TAVI_DEFINE_ENCODING_DECLARATION);
    if (!define) return raw;
    TAVIstringStruct* defined = define(raw, encoding);
    Release(raw);
    return defined;
}

template <class Measure, class Fill>
TAVIstringStruct* Encode(TAVIstringStruct* data, Measure measure, Fill fill) {
    if (!data) return nullptr;
    ArgumentBytes in(data);
    size_t length = measure(in.data(), in.size());
    uint8_t* out = nullptr;
    TAVIstringStruct* result = NewResult(length, &out);
    if (!result) return nullptr;
    fill(in.data(), in.size(), out);
    return FinishEncoded(result);
}

template <class Measure, class Fill>
TAVIstringStruct* Decode(TAVIstringStruct* data, TAVIobjectStruct* encoding, Measure measure, Fill fill) {
    if (!data) return nullptr;
    TAVIstringStruct* result;
    {
        ArgumentBytes in(data);
        size_t length = measure(in.data(), in.size());
        uint8_t* out = nullptr;
        result = NewResult(length, &out);
        if (!result) return nullptr;
        fill(in.data(), in.size(), out);
    }
    return FinishDecoded(result, encoding);
}

TAVIstringStruct* EncodeBase64(TAVIstringStruct* data, int32_t lineWrap) {
    return Encode(
        data, [=](const uint8_t*, size_t n) { return netcodecs::Base64EncodedLength(n, lineWrap); },
        [=](const uint8_t* in, size_t n, uint8_t* out) { netcodecs::Base64Encode(in, n, lineWrap, out); });
}

TAVIstringStruct* DecodeBase64(TAVIstringStruct* data, TAVIobjectStruct* encoding) {
    size_t symbols = 0;
    return Decode(
        data, encoding,
        [&](const uint8_t* in, size_t n) {
            symbols = netcodecs::Base64CountSymbols(in, n);
            return netcodecs::Base64DecodedLength(symbols);
        },
        [&](const uint8_t* in, size_t n, uint8_t* out) { netcodecs::Base64Decode(in, n, symbols, out); });
}

TAVIstringStruct* EncodeQuotedPrintable(TAVIstringStruct* data) {
    return Encode(data, netcodecs::QuotedPrintableEncodedLength, netcodecs::QuotedPrintableEncode);
}

TAVIstringStruct* DecodeQuotedPrintable(TAVIstringStruct* data, TAVIobjectStruct* encoding) {
    return Decode(data, encoding, netcodecs::QuotedPrintableDecodedLength, netcodecs::QuotedPrintableDecode);
}

TAVIstringStruct* EncodeURLComponent(TAVIstringStruct* data) {
    return Encode(data, netcodecs::URLComponentEncodedLength, netcodecs::URLComponentEncode);
}

TAVIstringStruct* DecodeURLComponent(TAVIstringStruct* data, TAVIobjectStruct* encoding) {
    return Decode(data, encoding, netcodecs::URLComponentDecodedLength, netcodecs::URLComponentDecode);
}

constexpr uint32_t kMethodFlags = 4;

TAV_DESCRIBING("", "Base64, quoted-printable and URL-component encoding and decoding of host strings' bytes; no method raises an exception.")

// This binding has no way to raise a host exception: a method that cannot
// get its memory answers nil (guarded_entry.h).
template <auto Function>
TAVIfunction Entry() {
    return tavi::Guarded<Function, &tavi::EscapeSilently>();
}

// Registered in this order; programs call them by these exact declarations.
TAVImethodDefinition gMethods[] = {
    {Entry<EncodeBase64>(), nullptr, TAV_DESCRIBED("EncodeBase64(data As String, lineWrap As Integer = 76) As String",
        "The bytes of data in Base64, an ASCII string, with CR LF after every lineWrap characters rounded down to a multiple of 4 (no breaks below 4); nil for nil data or when memory runs out.",
        ""), kMethodFlags, 0, nullptr},
    {Entry<DecodeBase64>(), nullptr, TAV_DESCRIBED("DecodeBase64(data As String, encoding as TextEncoding = nil) As String",
        "The bytes that the Base64 symbols of data stand for, other characters skipped, as a string of the given encoding (raw bytes when nil); nil for nil data or when memory runs out.",
        ""), kMethodFlags, 0, nullptr},
    {Entry<EncodeQuotedPrintable>(), nullptr, TAV_DESCRIBED("EncodeQuotedPrintable(data As String) As String",
        "The bytes of data in quoted-printable form, an ASCII string with soft line breaks keeping lines short; nil for nil data or when memory runs out.",
        ""), kMethodFlags, 0, nullptr},
    {Entry<DecodeQuotedPrintable>(), nullptr, TAV_DESCRIBED("DecodeQuotedPrintable(data As String, encoding as TextEncoding = nil) As String",
        "The bytes that quoted-printable data stands for, soft line breaks removed, as a string of the given encoding (raw bytes when nil); nil for nil data or when memory runs out.",
        ""), kMethodFlags, 0, nullptr},
    {Entry<EncodeURLComponent>(), nullptr, TAV_DESCRIBED("EncodeURLComponent(data As String) As String",
        "The bytes of data with every byte outside the URL-safe set written as %XX (a space as %20), an ASCII string; nil for nil data or when memory runs out.",
        ""), kMethodFlags, 0, nullptr},
    {Entry<DecodeURLComponent>(), nullptr, TAV_DESCRIBED("DecodeURLComponent(data As String, encoding as TextEncoding = nil) As String",
        "The bytes that data stands for with each %XX read as its byte, as a string of the given encoding (raw bytes when nil); nil for nil data or when memory runs out.",
        ""), kMethodFlags, 0, nullptr},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t TAVIPluginMain(TAVIresolver resolver) {
    gHost = resolver;
    // The records are in the current layout; a host we cannot tell that to
    // gets nothing rather than records it might misread.
    auto announce = registerVersion.Get(gHost);
    if (!announce) return 0;
    announce(kTAVIRecordVersionCurrent);
    int32_t result = 0;
    if (auto add = registerMethod.Get(gHost)) {
        for (TAVImethodDefinition& method : gMethods) result = add(&method);
    }
    return result;
}
