// Text values of the host: Unicode text, kept as UTF-8 and reference-counted
// in the ledger like strings. Plug-ins name encodings for them by name.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "classes/text.h"

#include "classes/encodings.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

// A Text value owned by the ledger once MakeText adds it; its one field holds the characters as
// UTF-8.
struct HostText final : HostValue {
    HostText() : HostValue(ValueKind::Text) {}
    // Swapping with a fresh string frees the buffer itself, not just its length.
    void Destroy() override { std::string().swap(utf8); }
    std::string Describe() const override {
        std::string text = "text #" + std::to_string(serial);
        // Shows at most 24 bytes, so a 30-byte text prints its first 24 followed by ..." and the
        // text appears only while alive is set.
        if (alive) text += " \"" + utf8.substr(0, 24) + (utf8.size() > 24 ? "...\"" : "\"");
        return text;
    }

    std::string utf8;
};

// The handle plug-ins see is the value's own address.
RuntimeText* HandleOf(HostText* text) { return reinterpret_cast<RuntimeText*>(text); }

// A null handle gives null without a lookup; any other handle must be found in the ledger as a
// Text.
HostText* LiveText(RuntimeText* handle, const char* service) {
    if (!handle) return nullptr;
    return static_cast<HostText*>(Host::Instance().ledger().Find(handle, ValueKind::Text, service));
}

// Gives null, with nothing allocated, when the host refuses allocations; otherwise the ledger
// takes ownership and the plug-in sees the value's address.
RuntimeText* MakeText(std::string utf8) {
    if (!Host::Instance().AllocationAllowed()) return nullptr;
    auto text = std::make_unique<HostText>();
    text->utf8 = std::move(utf8);
    HostText* raw = text.get();
    Host::Instance().ledger().Add(raw, std::move(text));
    return HandleOf(raw);
}

// The encodings Text services take, by their internet names.
std::optional<uint32_t> CodeForName(const char* name) {
    // A null name and a name the encoding table does not know both give no code.
    const EncodingInfo* info = name ? EncodingByInternetName(name) : nullptr;
    return info ? std::optional<uint32_t>(info->code) : std::nullopt;
}

// Text is Unicode: bytes that do not decode make no Text.
bool ToUTF8(std::string_view bytes, uint32_t from, std::string& utf8) {
    // UTF-8 input is only checked: converting it to UTF-32 fails on malformed bytes, the converted
    // copy is thrown away and the input is kept as it came.
    if (from == kTAVIEncodingUTF8) {
        std::string check;
        if (!ConvertBytes(bytes, kTAVIEncodingUTF8, kTAVIEncodingUTF32, check)) return false;
        utf8.assign(bytes);
        return true;
    }
    return ConvertBytes(bytes, from, kTAVIEncodingUTF8, utf8);
}

// Passed to both FillDataRecord and DisposeDataRecord, so a record is disposed under the same mark
// this service filled it with.
constexpr uintptr_t kTextDataMark = 0x54444154;  // marks records the Text service filled

}  // namespace

namespace services {

RuntimeText* BuildText(const void* bytes, uint32_t length, const char* encodingName) {
    std::optional<uint32_t> code = CodeForName(encodingName);
    // Fails for an unknown encoding, for null bytes with a nonzero length and for lengths above
    // 0x7FFFFFF0; null bytes with length 0 make empty Text.
    if (!code || (!bytes && length > 0) || length > 0x7FFFFFF0u) return nullptr;
    std::string utf8;
    std::string_view input(static_cast<const char*>(bytes), bytes ? length : 0);
    if (!ToUTF8(input, *code, utf8)) return nullptr;
    return MakeText(std::move(utf8));
}

void LockText(RuntimeText* text) {
    if (text) Host::Instance().ledger().Retain(text, ValueKind::Text, "PluginLockText");
}

void UnlockText(RuntimeText* text) {
    if (text) Host::Instance().ledger().Release(text, ValueKind::Text, "PluginUnlockText");
}

// A dead handle, an unknown name or a character the target cannot hold gives false with out
// untouched; on success out holds a converted copy for DisposeTextData.
bool GetTextData(RuntimeText* handle, const char* encodingName, TAVIstringData* out) {
    if (!out) return false;
    HostText* text = LiveText(handle, "PluginGetTextData");
    std::optional<uint32_t> code = CodeForName(encodingName);
    if (!text || !code) return false;
    std::string converted;
    if (!ConvertBytes(text->utf8, kTAVIEncodingUTF8, *code, converted)) return false;
    return FillDataRecord(converted, kTextDataMark, out);
}

void DisposeTextData(TAVIstringData* data) { DisposeDataRecord(data, kTextDataMark, "PluginDisposeTextData"); }

int32_t CompareText(RuntimeText* a, RuntimeText* b) {
    // Like strings, Text compares without regard to letter case; nil is empty.
    auto text = [](RuntimeText* handle) {
        HostText* value = LiveText(handle, "PluginCompareText");
        return value ? Lower(value->utf8) : std::string();
    };
    // Both sides are lowered copies and a dead or nil handle is empty, so "ABC" against "abd"
    // compares "abc" with "abd"; any size of result is folded to -1, 0 or 1.
    int result = text(a).compare(text(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// A String property read as Text, as the language converts it.
bool GetPropValueText(TAVIobjectStruct* object, const char* property, RuntimeText** out) {
    if (!out) return false;
    TAVIstringStruct* string = nullptr;
    if (!GetProperty<TAVIstringStruct*>(object, property, &string)) return false;
    std::string utf8;
    bool ok = true;
    // A nil or dead string leaves utf8 empty with ok still true, so it reads as empty Text.
    if (HostString* value = LiveString(string, "PluginGetPropValueText"))
        ok = ToUTF8(value->view(), value->record.encoding, utf8);
    // The string GetProperty handed back is unlocked before either return, whether or not its
    // bytes converted.
    if (string) UnlockString(string);
    if (!ok) return false;
    *out = MakeText(std::move(utf8));
    return true;
}

}  // namespace services

namespace {

void AddTextServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_PROVIDE(TAVIBuildText, BuildText),
        TAV_PROVIDE(TAVILockText, LockText),
        TAV_PROVIDE(TAVIUnlockText, UnlockText),
        TAV_PROVIDE(TAVIGetTextData, GetTextData),
        TAV_PROVIDE(TAVIDisposeTextData, DisposeTextData),
        TAV_PROVIDE(TAVICompareText, CompareText),
        TAV_PROVIDE(TAVIGetPropValueText, GetPropValueText),
    });
}

}  // namespace

// Only services are added; the start step is empty as Text needs no host class.
const Room textRoom{"text", &AddTextServices, [] {}};

RuntimeText* NewText(std::string_view utf8) { return MakeText(std::string(utf8)); }

std::string TextUTF8(RuntimeText* handle) {
    HostText* text = LiveText(handle, "TextUTF8");
    return text ? text->utf8 : std::string();
}


}  // namespace tavhost
