// Host strings: bytes with an encoding code, reference-counted, converted with iconv.
#include <iconv.h>


#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classes/strings.h"

#include "classes/encodings.h"
#include "classes/globals.h"
#include "classes/objects.h"
#include "core/host.h"
#include "core/layout.h"
#include "core/room.h"


namespace tavhost {

// Undoes the poisoning that Destroy leaves on the record, so the object's memory can be freed or
// reused without the sanitizer reporting it.
HostString::~HostString() { TAV_UNPOISON(&record, sizeof record); }

// Runs when the string dies: the buffer is freed and nulled, and the record is poisoned so any
// later read through the handle is caught.
void HostString::Destroy() {
    std::free(record.buffer);
    record.buffer = nullptr;
    // A plug-in that reads a released string trips the sanitizer here.
    TAV_POISON(&record, sizeof record);
}

// Shows at most the first 24 bytes of a live string, with an ellipsis when it is longer; a 30-byte
// string shows 24 bytes then "...". A dead string shows only its serial.
std::string HostString::Describe() const {
    std::string text = "string #" + std::to_string(serial);
    if (alive) {
        std::string_view shown = view().substr(0, 24);
        text += " \"" + std::string(shown) + (record.length > 24 ? "...\"" : "\"");
    }
    return text;
}

namespace {

// A string of `buffer` (its text at buffer + 1, room for a NUL after it),
// given its length byte and NUL, into the ledger.
HostString* Registered(char* buffer, uint32_t length, uint32_t encoding) {
    // The length byte saturates at 255, so a 300-byte string still stores 255 there; the full
    // length lives in record.length.
    buffer[0] = static_cast<char>(length > 255 ? 255 : length);
    buffer[length + 1] = 0;
    // The ledger takes ownership keyed by the record's address, which is the handle plug-ins see;
    // the returned pointer stays valid only while the ledger keeps the string.
    auto string = std::make_unique<HostString>();
    string->record.buffer = buffer;
    string->record.length = length;
    string->record.encoding = encoding;
    HostString* raw = string.get();
    Host::Instance().ledger().Add(&raw->record, std::move(string));
    return raw;
}

}  // namespace

HostString* MakeString(const void* bytes, uint32_t length, uint32_t encoding) {
    // Refused allocation answers null before anything is allocated.
    if (!Host::Instance().AllocationAllowed()) return nullptr;
    // Text at buffer + 1 and a NUL after it; calloc keeps large empty results cheap.
    size_t size = static_cast<size_t>(length) + 2;
    // With no bytes the text is `length` zero bytes rather than uninitialised memory.
    char* buffer = static_cast<char*>(bytes ? std::malloc(size) : std::calloc(size, 1));
    if (!buffer) return nullptr;
    if (bytes) std::memcpy(buffer + 1, bytes, length);
    return Registered(buffer, length, encoding);
}

// Takes ownership of a malloc'd buffer that must hold length + 2 bytes, because Registered writes
// the length byte at 0 and a NUL at length + 1; on refusal the buffer is freed here.
HostString* AdoptString(char* buffer, uint32_t length, uint32_t encoding) {
    if (!Host::Instance().AllocationAllowed()) {
        std::free(buffer);
        return nullptr;
    }
    return Registered(buffer, length, encoding);
}

HostString* LiveString(TAVIstringStruct* handle, const char* service) {
    // A null handle answers null before the ledger is asked.
    if (!handle) return nullptr;
    return static_cast<HostString*>(Host::Instance().ledger().Find(handle, ValueKind::String, service));
}

namespace {
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
// On a little-endian host the "other" order is big-endian, and the reverse on a big-endian one.
constexpr const char* kUTF16Swapped = kLittleEndian ? "UTF-16BE" : "UTF-16LE";
constexpr const char* kUTF32Swapped = kLittleEndian ? "UTF-32BE" : "UTF-32LE";

// Wide text may arrive with a byte-order mark. Read in the native order, the
// mark is U+FEFF; read as U+FFFE it says the text is in the other order. A
// conversion into another encoding takes the order from the mark and drops
// it; the iconv name of the order found is returned.
const char* TakeByteOrderMark(std::string_view& bytes, uint32_t encoding) {
    // Example on a little-endian host: bytes FF FE read as 0xFEFF, native order, so the mark is
    // dropped and the encoding's own name is used; bytes FE FF read as 0xFFFE, so the mark is
    // dropped and "UTF-16BE" is used.
    if (encoding == kTAVIEncodingUTF16 && bytes.size() >= 2) {
        uint16_t first;
        std::memcpy(&first, bytes.data(), sizeof first);
        if (first == 0xFEFF || first == 0xFFFE) bytes.remove_prefix(2);
        if (first == 0xFFFE) return kUTF16Swapped;
    }
    if (encoding == kTAVIEncodingUTF32 && bytes.size() >= 4) {
        uint32_t first;
        std::memcpy(&first, bytes.data(), sizeof first);
        if (first == 0x0000FEFFu || first == 0xFFFE0000u) bytes.remove_prefix(4);
        if (first == 0xFFFE0000u) return kUTF32Swapped;
    }
    // Any other encoding, or wide text without a mark, keeps its bytes untouched.
    return IconvName(encoding);
}
}  // namespace

const char* IconvName(uint32_t encoding) {
    const EncodingInfo* info = EncodingByCode(encoding);
    return info ? info->iconvName : nullptr;
}

// With equal encodings the bytes are copied as they are, a byte-order mark included, and iconv is
// never opened.
bool ConvertBytes(std::string_view bytes, uint32_t from, uint32_t to, std::string& out) {
    out.clear();
    if (from == to) {
        out.assign(bytes);
        return true;
    }
    const char* fromName = TakeByteOrderMark(bytes, from);
    const char* toName = IconvName(to);
    if (!fromName || !toName) return false;
    iconv_t converter = iconv_open(toName, fromName);
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    // The first guess is four output bytes per input byte plus 8; 10 input bytes start with 48.
    out.resize(bytes.size() * 4 + 8);
    char* inPtr = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        // A call that returns without error is retried until all input is consumed.
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) continue;
        // Anything but a full output buffer (an invalid or incomplete sequence) fails the whole
        // conversion.
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        // The buffer doubles while keeping the bytes written so far; outPtr is rebuilt because
        // resize may move the data.
        size_t used = static_cast<size_t>(outPtr - out.data());
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
    }
    iconv_close(converter);
    // On failure the output is left empty.
    out.resize(ok ? static_cast<size_t>(outPtr - out.data()) : 0);
    return ok;
}

// The caller owns the copy through the record until DisposeDataRecord frees it; the ledger counts
// each outstanding record.
bool FillDataRecord(std::string_view bytes, uintptr_t mark, TAVIstringData* out) {
    // Four zero bytes after the data terminate it in any unit width.
    char* copy = static_cast<char*>(std::calloc(bytes.size() + 4, 1));
    if (!copy) return false;
    std::memcpy(copy, bytes.data(), bytes.size());
    out->data = copy;
    out->length = static_cast<uint32_t>(bytes.size());
    out->hostPrivate[0] = mark;
    out->hostPrivate[1] = 0;
    out->hostPrivate[2] = 0;
    ++Host::Instance().ledger().outstandingStringData();
    return true;
}

void DisposeDataRecord(TAVIstringData* data, uintptr_t mark, const char* service) {
    if (!data) return;
    // Only a record whose first private word still holds this service's mark is freed.
    if (data->hostPrivate[0] != mark) {
        Host::Instance().ledger().Problem(std::string(service) + ": record not filled by this service, or disposed twice");
        return;
    }
    std::free(const_cast<void*>(data->data));
    data->data = nullptr;
    // Clearing the mark makes a second disposal land in the problem branch instead of freeing
    // twice.
    data->hostPrivate[0] = 0;
    --Host::Instance().ledger().outstandingStringData();
}

namespace services {

TAVIstringStruct* BuildString(const void* bytes, uint32_t length) {
    return BuildStringWithEncoding(bytes, length, kTAVIEncodingNone);
}

TAVIstringStruct* BuildStringWithEncoding(const void* bytes, uint32_t length, uint32_t encoding) {
    // Lengths above this limit answer null without allocating.
    if (length > 0x7FFFFFF0u) return nullptr;
    HostString* string = MakeString(bytes, length, encoding);
    return string ? &string->record : nullptr;
}

void LockString(TAVIstringStruct* string) {
    // A null handle is ignored, as in UnlockString.
    if (string) Host::Instance().ledger().Retain(string, ValueKind::String, "TAVILockString");
}

void UnlockString(TAVIstringStruct* string) {
    if (string) Host::Instance().ledger().Release(string, ValueKind::String, "TAVIUnlockString");
}

const char* StringGetCString(TAVIstringStruct* handle) {
    HostString* string = LiveString(handle, "StringGetCString");
    return string ? string->bytes() : nullptr;
}

void SetStringEncoding(TAVIstringStruct* handle, uint32_t encoding) {
    if (HostString* string = LiveString(handle, "TAVISetStringEncoding")) string->record.encoding = encoding;
}

uint32_t GetStringEncoding(TAVIstringStruct* handle) {
    HostString* string = LiveString(handle, "TAVIGetStringEncoding");
    // A null or unknown handle reads as no encoding.
    return string ? string->record.encoding : kTAVIEncodingNone;
}

// Converting into the string's own encoding yields a byte-for-byte copy; a failed conversion
// answers null.
TAVIstringStruct* ConvertString(TAVIstringStruct* handle, uint32_t encoding) {
    HostString* string = LiveString(handle, "TAVIConvertString");
    if (!string) return nullptr;
    std::string converted;
    if (!ConvertBytes(string->view(), string->record.encoding, encoding, converted)) return nullptr;
    return BuildStringWithEncoding(converted.data(), static_cast<uint32_t>(converted.size()), encoding);
}

// A null or unknown handle counts as an empty string.
TAVIstringStruct* AddStrings(TAVIstringStruct* a, TAVIstringStruct* b) {
    HostString* left = LiveString(a, "RuntimeAddString");
    HostString* right = LiveString(b, "RuntimeAddString");
    std::string_view leftBytes = left ? left->view() : std::string_view{};
    std::string_view rightBytes = right ? right->view() : std::string_view{};
    uint32_t leftCode = left ? left->record.encoding : kTAVIEncodingNone;
    uint32_t rightCode = right ? right->record.encoding : kTAVIEncodingNone;
    // An empty side takes the other's encoding; two encodings meet in UTF-8.
    if (leftBytes.empty()) leftCode = rightCode;
    if (rightBytes.empty()) rightCode = leftCode;
    std::string joined;
    uint32_t code = leftCode;
    if (leftCode == rightCode) {
        joined.append(leftBytes).append(rightBytes);
    } else {
        std::string leftUTF8, rightUTF8;
        // If either side cannot be converted to UTF-8 the sum is null.
        if (!ConvertBytes(leftBytes, leftCode, kTAVIEncodingUTF8, leftUTF8) ||
            !ConvertBytes(rightBytes, rightCode, kTAVIEncodingUTF8, rightUTF8))
            return nullptr;
        joined = leftUTF8 + rightUTF8;
        code = kTAVIEncodingUTF8;
    }
    return BuildStringWithEncoding(joined.data(), static_cast<uint32_t>(joined.size()), code);
}

int32_t StringCompare(TAVIstringStruct* a, TAVIstringStruct* b) {
    // The language compares strings without regard to letter case.
    auto text = [](TAVIstringStruct* handle) {
        HostString* string = LiveString(handle, "RuntimeStringCompare");
        if (!string) return std::string();
        std::string utf8;
        // When a side cannot be converted, its raw bytes are compared instead.
        if (!ConvertBytes(string->view(), string->record.encoding, kTAVIEncodingUTF8, utf8))
            utf8.assign(string->view());
        return Lower(utf8);
    };
    int result = text(a).compare(text(b));
    // The result is folded to -1, 0 or 1 whatever magnitude compare returned.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

namespace {
// DisposeDataRecord checks hostPrivate[0] against this value to recognise records filled by
// GetStringData.
constexpr uintptr_t kStringDataMark = 0x53444154;  // marks records the host filled
}

// The caller gets a copy in the requested encoding and must hand it back through
// DisposeStringData.
bool GetStringData(TAVIstringStruct* handle, uint32_t encoding, TAVIstringData* out) {
    if (!out) return false;
    HostString* string = LiveString(handle, "PluginGetStringData");
    if (!string) return false;
    std::string converted;
    if (!ConvertBytes(string->view(), string->record.encoding, encoding, converted)) return false;
    return FillDataRecord(converted, kStringDataMark, out);
}

void DisposeStringData(TAVIstringData* data) {
    DisposeDataRecord(data, kStringDataMark, "PluginDisposeStringData");
}

// Counts bytes, not characters; a null or unknown handle gives 0.
int32_t LenB(TAVIstringStruct* handle) {
    HostString* string = LiveString(handle, "LenB");
    return string ? static_cast<int32_t>(string->record.length) : 0;
}

}  // namespace services

namespace {

void AddStringServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_PROVIDE(originalTAVIBuildString, BuildString),
        TAV_PROVIDE(TAVIBuildStringWithEncoding, BuildStringWithEncoding),
        TAV_PROVIDE(TAVILockString, LockString),
        TAV_PROVIDE(TAVIUnlockString, UnlockString),
        TAV_PROVIDE(TAVIGetStringContents, StringGetCString),
        TAV_PROVIDE(TAVISetStringEncoding, SetStringEncoding),
        TAV_PROVIDE(TAVIGetStringEncoding, GetStringEncoding),
        TAV_PROVIDE(TAVIConvertString, ConvertString),
        TAV_PROVIDE(TAVIAddStrings, AddStrings),
        TAV_PROVIDE(TAVICompareStrings, StringCompare),
        TAV_PROVIDE(TAVIGetStringData, GetStringData),
        TAV_PROVIDE(TAVIDisposeStringData, DisposeStringData),
    });
}


// LenB is also offered to programs as a global method under its declaration.
void StartStrings() { AddGlobalMethod(TAVI_LENB_DECLARATION, reinterpret_cast<TAVIfunction>(&services::LenB)); }

}  // namespace

const Room stringsRoom{"strings", &AddStringServices, &StartStrings};

// A convenience for host code; the bytes are copied into a new string.
TAVIstringStruct* NewString(std::string_view bytes, uint32_t encoding) {
    return services::BuildStringWithEncoding(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
}

// A copy of the string's bytes in its own encoding, empty for a null or unknown handle.
std::string Bytes(TAVIstringStruct* handle) {
    HostString* string = LiveString(handle, "Bytes");
    return string ? std::string(string->view()) : std::string();
}

uint32_t Encoding(TAVIstringStruct* handle) {
    HostString* string = LiveString(handle, "Encoding");
    return string ? string->record.encoding : kTAVIEncodingNone;
}

}  // namespace tavhost
