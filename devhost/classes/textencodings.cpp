// TextEncoding objects and the host's global method that tags a string with one.
#include "classes/textencodings.h"

#include <cstdio>

#include "classes/globals.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

constexpr const char* kClassName = kTextEncodingClassName;
constexpr char kCodeProperty[] = "Code";

// "DefineEncoding( s as String, enc as TextEncoding ) as String": the same
// bytes tagged with another encoding; nil for enc gives no encoding.
TAVIstringStruct* DefineEncoding(TAVIstringStruct* handle, TAVIobjectStruct* encoding) {
    HostString* string = LiveString(handle, "DefineEncoding");
    uint32_t code = kTAVIEncodingNone;
    if (encoding) {
        int32_t value = 0;
        if (!LiveObjectOf(encoding, kClassName, "DefineEncoding") ||
            !services::GetProperty<int32_t>(encoding, kCodeProperty, &value))
            return nullptr;
        code = static_cast<uint32_t>(value);
    }
    char call[48];
    std::snprintf(call, sizeof call, encoding ? "DefineEncoding(0x%X)" : "DefineEncoding(nil)", code);
    LogGlobalCall(call);
    if (!string) return nullptr;
    // Strings are values: one that nobody else holds can take the new
    // encoding in place; a shared one is copied.
    if (string->references == 1) {
        string->record.encoding = code;
        ++string->references;
        return handle;
    }
    return services::BuildStringWithEncoding(string->bytes(), string->record.length, code);
}

void StartTextEncodings() {
    HostClass* cls = AddClass(kClassName, FindClass("Object"));
    cls->AddProperty(kCodeProperty, "Integer");
    AddGlobalMethod(TAVI_DEFINE_ENCODING_DECLARATION, reinterpret_cast<TAVIfunction>(&DefineEncoding));
}

}  // namespace

const Room textEncodingsRoom{"text encodings", [](ServiceTable&) {}, &StartTextEncodings};

TAVIobjectStruct* NewTextEncoding(uint32_t code) {
    TAVIobjectStruct* encoding = NewObject(kClassName);
    if (encoding) services::SetProperty<int32_t>(encoding, kCodeProperty, static_cast<int32_t>(code));
    return encoding;
}

}  // namespace tavhost
