// Strings and memory blocks as bytes: the names and tags of encodings, a
// case-insensitive hash, the XOR of every byte, four-character codes, copies
// between strings and memory blocks, and the addresses of host values. Nothing
// here converts text, and nothing raises: a nil argument or a failed
// allocation gives nil.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

#include "blocks_and_paths.h"
#include "byte_checks.h"
#include "data.h"
#include "text.h"
#include "util_methods.h"

namespace {

constexpr char kFailedToGetEncoding[] = "Failed to get encoding.";
constexpr char kNoEncoding[] = "No Encoding";
constexpr char kUnknownEncoding[] = "Unknown Encoding";

// Names and messages go back as ASCII, which every encoding reads alike.
TAVIstringStruct* NameString(const char* name) {
    return TAVIBuildUnicodeString(name, static_cast<int64_t>(std::strlen(name)), kTAVIEncodingASCII);
}

const char* NameOfCode(uint32_t code) {
    if (code == kTAVIEncodingNone) return kNoEncoding;
    const char* name = EncodingNameFor(code);
    return name ? name : kUnknownEncoding;
}

// The bytes of a string the caller holds, in its own encoding. Where the host
// lends its own bytes (its C string and LenB) they are read in place, which
// keeps the copies below to one pass over the bytes; otherwise the raw view
// reads them as the host version allows.
class StringBytes {
public:
    explicit StringBytes(TAVIstringStruct* string) {
        if (!string) return;
        uint32_t length = kLengthUnknown;
        const char* bytes = TAVIGetStringContents(string, &length);
        if (bytes && length != kLengthUnknown) {
            data_ = bytes;
            length_ = length;
            return;
        }
        view_.emplace(string);
        data_ = view_->GetData();
        length_ = data_ ? view_->Length() : 0;
    }

    const char* data() const { return data_; }
    uint32_t length() const { return length_; }

private:
    // LenB never answers this; it tells that the host gave no length.
    static constexpr uint32_t kLengthUnknown = UINT32_MAX;

    std::optional<twData> view_;
    const char* data_ = nullptr;
    uint32_t length_ = 0;
};

// A new string of the bytes with that tag; an empty one too, which the
// framework's builders leave to their callers.
TAVIstringStruct* TaggedCopy(const char* bytes, uint32_t length, uint32_t encoding) {
    if (!bytes && length > 0) return nullptr;
    return BuildTaggedString(length > 0 ? bytes : "", length, encoding);
}

// A new block holding a copy of the bytes; nil when the host cannot make it,
// without the exception the framework's builder raises.
TAVImemoryBlockStruct* BlockCopy(const char* bytes, int64_t length) {
    if (!bytes && length > 0) return nullptr;
    TAVImemoryBlockStruct* block = TAVINewMemoryBlock(length);
    if (!block) return nullptr;
    void* data = MyTAVIMemoryBlockGetPtr(block);
    if (length == 0) return block;
    if (!data) {
        TAVIUnlockObject(block);
        return nullptr;
    }
    std::memcpy(data, bytes, static_cast<size_t>(length));
    return block;
}

// The bytes of a block the caller holds. Its size is negative when the host
// does not know it (a block made from a pointer).
struct BlockBytes {
    explicit BlockBytes(TAVImemoryBlockStruct* block)
        : data(static_cast<const char*>(MyTAVIMemoryBlockGetPtr(block))), size(MyTAVIMemoryBlockGetSize(block)) {}
    const char* data;
    int32_t size;
};

// How many of the first `length` bytes of a block may be read. A length
// beyond the block's size is deliberately cut to the size, not refused: the
// copy never reads past the block's end, and a program that asks for more
// gets everything there is. A block of unknown size is read as far as the
// program says, as the program vouches for the memory it made the block
// from. A negative length reads nothing (nil).
std::optional<uint32_t> ReadableLength(const BlockBytes& block, int32_t length) {
    if (length < 0) return std::nullopt;
    if (block.size < 0) return static_cast<uint32_t>(length);
    return static_cast<uint32_t>(std::min(length, block.size));
}

// Each byte after rotating the hash three bits to the left, case folded in
// the process's character locale; the count of bytes, plus one, starts it.
uint32_t Hash32(const unsigned char* bytes, int count) {
    uint32_t hash = static_cast<uint32_t>(count) + 1;
    for (int i = 0; i < count; ++i)
        hash = ((hash << 3) | (hash >> 29)) ^ static_cast<uint32_t>(std::tolower(bytes[i]));
    return hash;
}

template <class Handle>
int32_t AddressOf(Handle* handle) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle));
}

}  // namespace

// ---- Encoding names and tags

TAVIstringStruct* InternetNameQVR(TAVIobjectStruct* encoding) {
    int32_t code = 0;
    if (!encoding || !TAVIGetPropValueInteger(encoding, "Code", &code)) return NameString(kFailedToGetEncoding);
    return NameString(NameOfCode(static_cast<uint32_t>(code)));
}

TAVIstringStruct* EncodingNameQVR(TAVIstringStruct* text) {
    if (!text) return nullptr;
    return NameString(NameOfCode(TAVIGetStringEncoding(text)));
}

// A nil string is the empty string, which has no encoding.
uint32_t GetEncodingOfStringQVR(TAVIstringStruct* text) {
    return text ? TAVIGetStringEncoding(text) : kTAVIEncodingNone;
}

void SetEncodingOfStringQVR(TAVIstringStruct* text, uint32_t encoding) {
    if (text) TAVISetStringEncoding(text, encoding);
}

// ---- Hash and XOR

uint32_t GetHash32QVR(TAVIstringStruct* text) {
    StringBytes bytes(text);
    // Only what a Pascal string holds counts: the first 255 bytes, hashed in
    // place, so that the answer never depends on memory for a copy.
    return Hash32(reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(std::min<uint32_t>(bytes.length(), twPString::kMaxLength)));
}

TAVIstringStruct* BitwiseXORStringBytesQVR(TAVIstringStruct* text, int32_t key) {
    StringBytes bytes(text);
    if (bytes.length() == 0) return nullptr;
    // Room past the end lets the XOR run whole words to the last byte.
    fmFreeMemoryLater buffer(AllocateClearMemory(static_cast<int64_t>(bytes.length()) + 8));
    if (!buffer.Get()) return nullptr;
    auto* out = static_cast<uint8_t*>(buffer.Get());
    bytechecks::XorBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.length(), static_cast<uint8_t>(key),
                         out);
    return TaggedCopy(reinterpret_cast<const char*>(out), bytes.length(), kTAVIEncodingNone);
}

// ---- Four-character codes

TAVIstringStruct* StringFromOSTypeQVR(int32_t value) { return TAVIBuildOSTypeString(static_cast<uint32_t>(value)); }

int32_t OSTypeFromStringQVR(TAVIstringStruct* text) { return static_cast<int32_t>(TAVIstringToOSType(text)); }

// ---- Copies

TAVImemoryBlockStruct* StringToMemoryBlockQVR(TAVIstringStruct* text) {
    if (!text) return nullptr;
    StringBytes bytes(text);
    return BlockCopy(bytes.data(), bytes.length());
}

TAVIstringStruct* MemoryBlockToStringQVR(TAVImemoryBlockStruct* block) {
    if (!block) return nullptr;
    BlockBytes bytes(block);
    // Without a size there is no whole block to copy.
    if (bytes.size < 0) return nullptr;
    return TaggedCopy(bytes.data, static_cast<uint32_t>(bytes.size), kTAVIEncodingNone);
}

TAVIstringStruct* MemoryBlockToStringWithLengthQVR(TAVImemoryBlockStruct* block, int32_t length) {
    if (!block) return nullptr;
    BlockBytes bytes(block);
    std::optional<uint32_t> readable = ReadableLength(bytes, length);
    if (!readable) return nullptr;
    return TaggedCopy(bytes.data, *readable, kTAVIEncodingNone);
}

TAVIstringStruct* CloneStringQVR(TAVIstringStruct* text) {
    if (!text) return nullptr;
    StringBytes bytes(text);
    return TaggedCopy(bytes.data(), bytes.length(), TAVIGetStringEncoding(text));
}

TAVImemoryBlockStruct* CloneMemoryBlockQVR(TAVImemoryBlockStruct* block) {
    if (!block) return nullptr;
    BlockBytes bytes(block);
    if (bytes.size < 0) return nullptr;
    return BlockCopy(bytes.data, bytes.size);
}

TAVImemoryBlockStruct* CloneMemoryBlockWithLengthQVR(TAVImemoryBlockStruct* block, int32_t length) {
    if (!block) return nullptr;
    BlockBytes bytes(block);
    std::optional<uint32_t> readable = ReadableLength(bytes, length);
    if (!readable) return nullptr;
    return BlockCopy(bytes.data, *readable);
}

// ---- Addresses of host values

int32_t GetObjectMemoryAddressQVR(TAVIobjectStruct* object) { return AddressOf(object); }
int32_t GetStringMemoryAddressQVR(TAVIstringStruct* text) { return AddressOf(text); }
int32_t GetTextMemoryAddressQVR(RuntimeText* text) { return AddressOf(text); }
int32_t GetAutoMemoryAddressQVR(TAVIobjectStruct* value) { return AddressOf(value); }
