/*
 * Implements folder-item path views, memory-block creation, four-character code conversion, a
 * clock and a standard-error log. A twPath locks its item when built, asks the host for the path
 * text only when an encoding is first wanted, and on destruction releases the item, its buffers
 * and the text. Views can be linked through next and freed as one chain. Memory blocks come either
 * from the host's builder or from a "MemoryBlock" instance and its looked-up constructor. Every
 * size is checked against the 32-bit limit before it reaches the host.
 */
#include "blocks_and_paths.h"

#include <sys/time.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <new>

#include "data.h"
#include "errors.h"

namespace {

// The largest block the host's 32-bit size can describe.
constexpr int64_t kMaxMemoryBlockSize = 0x7FFFFFFE;
// The host counts time in ticks, sixtieths of a second.
constexpr int kTicksPerSecond = 60;
// These strings are passed as method declarations to TAVILoadObjectMethod, which looks methods up
// by this text.
constexpr const char kMemoryBlockConstructor[] = "Constructor(bytes as Integer)";
constexpr const char kFolderItemMethod[] = "TrueItem(Index as integer) as Folderitem";

using MemoryBlockConstructor_fn = void (*)(TAVIobjectStruct* self, int32_t bytes);

// snprintf cuts the message to fit the 200-byte buffer, so a long number cannot overrun it.
void RaiseAllocationFailure(int64_t length) {
    char message[200];
    std::snprintf(message, sizeof message, "Failed to allocate a memoryblock with %lld bytes in size.",
                  static_cast<long long>(length));
    RaiseException("OutOfMemoryException", message, kTAVIEncodingASCII);
}

// A block of `length` bytes with an address, or null.
TAVImemoryBlockStruct* BlockWithData(int64_t length, void** data) {
    // A negative length, or one above 0x7FFFFFFE, comes back null here and ends as the allocation
    // failure.
    TAVImemoryBlockStruct* block = TAVINewMemoryBlock(length);
    if (!block) return nullptr;
    *data = MyTAVIMemoryBlockGetPtr(block);
    // A block with no address cannot be copied into, so the caller's reference is dropped rather
    // than handed out.
    if (*data) return block;
    TAVIUnlockObject(block);
    return nullptr;
}

}  // namespace

// ---- Paths

twPath::twPath(TAVIfolderItemStruct* item) {
    if (!item) return;
    TAVILockObject(item);
    item_ = item;
}

twPath::~twPath() {
    if (item_) TAVIUnlockObject(item_);
    for (void* buffer : buffers_) std::free(buffer);
    delete text_;
}

twText* twPath::Text() {
    // A cached text is reused. After a failed attempt text_ is still null, so the next call asks
    // the host again.
    if (text_ || !item_) return text_;
    TAVIstringStruct* path = TAVIpathFromFolderItem(item_);
    if (!path) return nullptr;
    // The view takes its own reference on the path; ours goes either way.
    text_ = new (std::nothrow) twText(path);
    TAVIUnlockString(path);
    return text_;
}

const char* twPath::GetUnixPath() {
    twText* text = Text();
    return text ? text->GetUTF8() : nullptr;
}

const wchar_t* twPath::GetWChar() {
    twText* text = Text();
    return text ? text->GetWChar() : nullptr;
}

const uint16_t* twPath::GetUTF16() {
    twText* text = Text();
    return text ? text->GetUTF16() : nullptr;
}

int32_t twPath::LengthWChar() {
    const wchar_t* path = GetWChar();
    return path ? static_cast<int32_t>(std::wcslen(path)) : 0;
}

const char* GetUnixPath(twPath& path) { return path.GetUnixPath(); }
const wchar_t* GetWChar(twPath& path) { return path.GetWChar(); }
const uint16_t* GetUTF16(twPath& path) { return path.GetUTF16(); }

void AddPathChain(twPath*& head, twPath* item) {
    if (!item) return;
    // Items are pushed at the head, so the chain runs newest first.
    item->next = head;
    head = item;
}

void FreePathChain(twPath* head) {
    while (head) {
        twPath* next = head->next;
        delete head;
        head = next;
    }
}

// ---- Memory blocks

TAVImemoryBlockStruct* TAVINewMemoryBlock(int64_t size) {
    // The limit keeps the int32_t cast exact: 0x80000000 would otherwise arrive negative.
    if (size < 0 || size > kMaxMemoryBlockSize) return nullptr;
    return TAVINewMemoryBlockOriginal(static_cast<int32_t>(size));
}

TAVImemoryBlockStruct* TAVIBuildMemoryblock(const void* data, int64_t length) {
    if (!data || length <= 0) return nullptr;
    void* bytes = nullptr;
    TAVImemoryBlockStruct* block = nullptr;
    // A std::bad_alloc thrown during creation is handled the same way as a null block: both raise
    // the exception below.
    try {
        block = BlockWithData(length, &bytes);
    } catch (const std::bad_alloc&) {
        block = nullptr;
    }
    if (!block) {
        RaiseAllocationFailure(length);
        return nullptr;
    }
    // The length is now between 1 and 0x7FFFFFFE, so the size_t cast loses nothing.
    std::memcpy(bytes, data, static_cast<size_t>(length));
    return block;
}

int64_t TAVINewMemoryBlockWork(TAVINewMemoryBlockRequest* request) {
    if (!request) return 0;
    request->block = nullptr;
    // The constructor takes a 32-bit Integer: a larger count would arrive cut.
    if (request->size < 0 || request->size > kMaxMemoryBlockSize) return 0;
    TAVIobjectStruct* block = TAVInewInstance("MemoryBlock");
    if (!block) return 0;
    // Every memory block has the same constructor, so it is looked up once,
    // on the first block made.
    static const auto construct =
        reinterpret_cast<MemoryBlockConstructor_fn>(TAVILoadObjectMethod(block, kMemoryBlockConstructor));
    if (construct) construct(block, static_cast<int32_t>(request->size));
    const int64_t size = MyTAVIMemoryBlockGetSize(block);
    // A size below the request means the constructor was missing or made less than asked, so the
    // block is released.
    if (!construct || size < request->size) {
        TAVIUnlockObject(block);
        return 0;
    }
    request->block = block;
    return size;
}

bool IsMemoryBlock(TAVIobjectStruct* object) { return TAVIObjectIsA(object, "MemoryBlock"); }

bool IsFolderItem(TAVIobjectStruct* object) {
    // Any object whose class offers this method counts, whatever its class name.
    return object && TAVILoadObjectMethod(object, kFolderItemMethod) != nullptr;
}

// ---- Four-character codes

TAVIstringStruct* TAVIBuildOSTypeString(uint32_t code) {
    // Bytes go most significant first: code 0x41424344 gives 0x41, 0x42, 0x43, 0x44.
    const char bytes[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                           static_cast<char>(code >> 8), static_cast<char>(code)};
    const bool ascii = IsASCII(reinterpret_cast<const unsigned char*>(bytes), sizeof bytes);
    return BuildTaggedString(bytes, sizeof bytes, ascii ? kTAVIEncodingASCII : kTAVIEncodingMacRoman);
}

uint32_t TAVIstringToOSType(TAVIstringStruct* string) {
    twText text(string);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.GetMacRoman());
    const int32_t length = text.LengthMacRoman();
    uint32_t code = 0;
    // Missing bytes are filled with spaces. A two-byte "ab" gives 0x61622020, and bytes past the
    // fourth are ignored.
    for (int32_t i = 0; i < 4; ++i) code = code << 8 | (i < length ? bytes[i] : ' ');
    return code;
}

// ---- Clocks and the log

long double LinuxGetTime() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        timeval wall{};
        gettimeofday(&wall, nullptr);
        now.tv_sec = wall.tv_sec;
        // Microseconds are scaled to nanoseconds so both clocks reach the same sum below.
        now.tv_nsec = static_cast<long>(wall.tv_usec) * 1000;
    }
    return static_cast<long double>(now.tv_sec) + static_cast<long double>(now.tv_nsec) / 1e9L;
}

// The product is truncated toward zero: 2.51 seconds is 150.6, which becomes 150 ticks.
int64_t TickCount() { return static_cast<int64_t>(LinuxGetTime() * kTicksPerSecond); }

void DebugLog(TAVIstringStruct* string) {
    twText text(string);
    std::fprintf(stderr, "%s\n", text.GetUTF8());
    // Flushing makes each line appear at once, even when stderr is buffered.
    std::fflush(stderr);
}
