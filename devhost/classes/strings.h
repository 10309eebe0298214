// Host strings: bytes with an encoding code, reference-counted, converted with iconv.
#ifndef TAVORA_DEVHOST_CLASSES_STRINGS_H
#define TAVORA_DEVHOST_CLASSES_STRINGS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ledger.h"
#include "tavi_host.h"

namespace tavhost {

// A string record whose text lives at buffer + 1, followed by a NUL, as old
// plug-ins read it directly. The first buffer byte is the length, cut to 255.
struct HostString final : HostValue {
    HostString() : HostValue(ValueKind::String) {}
    ~HostString() override;
    void Destroy() override;
    std::string Describe() const override;

    const char* bytes() const { return record.buffer + 1; }
    char* mutableBytes() { return record.buffer + 1; }
    std::string_view view() const { return {bytes(), record.length}; }

    TAVIstringStruct record{};
};

// Builds the string's storage; `bytes` null gives zeroed bytes.
HostString* MakeString(const void* bytes, uint32_t length, uint32_t encoding);
// Builds a string on `buffer`, which it takes over: malloc'd storage with
// the text at buffer + 1 and room for the NUL after it. Null, with the
// buffer freed, when the host makes no value.
HostString* AdoptString(char* buffer, uint32_t length, uint32_t encoding);
HostString* LiveString(TAVIstringStruct* handle, const char* service);

// A host string the caller owns until it releases it.
TAVIstringStruct* NewString(std::string_view bytes, uint32_t encoding = kTAVIEncodingNone);
std::string Bytes(TAVIstringStruct* string);
uint32_t Encoding(TAVIstringStruct* string);

// iconv names of host encoding codes; null for a code the host cannot convert.
// A string without encoding is read as ISO-8859-1, so any byte converts and
// the result is valid in its target.
const char* IconvName(uint32_t encoding);
// Converts bytes between host encodings; false when a byte cannot be converted.
bool ConvertBytes(std::string_view bytes, uint32_t from, uint32_t to, std::string& out);

// A string-data record holding a copy of `bytes`, marked as filled by the
// service that `mark` names; the ledger counts it until it is disposed.
bool FillDataRecord(std::string_view bytes, uintptr_t mark, TAVIstringData* out);
void DisposeDataRecord(TAVIstringData* data, uintptr_t mark, const char* service);

namespace services {

TAVIstringStruct* BuildStringWithEncoding(const void* bytes, uint32_t length, uint32_t encoding);
void LockString(TAVIstringStruct* string);
void UnlockString(TAVIstringStruct* string);

}  // namespace services

}  // namespace tavhost

#endif
