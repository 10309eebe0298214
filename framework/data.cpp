#include "data.h"

#include <cstdlib>
#include <cstring>

namespace {

// Sizes the memory functions accept: positive and within 31 bits.
bool AllocatableSize(int64_t size) { return size > 0 && size <= INT32_MAX; }

// A byte count the copy and fill functions accept.
bool CopyableCount(int64_t count) { return count > 0 && static_cast<uint64_t>(count) <= SIZE_MAX; }

}  // namespace

bool HostRecordsReadDirectly() { return HostVersion() < kFirstHostWithOpaqueRecords; }

// ---- twData

void twData::Clear() {
    string_ = nullptr;
    block_ = nullptr;
    std::memset(&record_, 0, sizeof record_);
    recordHeld_ = false;
    data_ = nullptr;
    length_ = 0;
    next = nullptr;
}

void ReadStringBytes(TAVIstringStruct* string, char** data, uint32_t* length, TAVIstringData* record, bool* held) {
    *data = nullptr;
    *length = 0;
    *held = false;
    if (!string) return;
    if (HostRecordsReadDirectly()) {
        // The text starts one byte into the record's buffer.
        if (!string->buffer) return;
        *data = string->buffer + 1;
        *length = string->length;
        return;
    }
    // Newer hosts hand the bytes out in the string's own encoding, which is
    // no conversion at all.
    if (TAVIGetStringData(string, TAVIGetStringEncoding(string), record)) {
        *held = true;
        if (!record->data) return;
        *data = static_cast<char*>(const_cast<void*>(record->data));
        *length = record->length;
        return;
    }
    uint32_t contentsLength = 0;
    *data = const_cast<char*>(TAVIGetStringContents(string, &contentsLength));
    *length = *data ? contentsLength : 0;
}

twData::twData(TAVIstringStruct* string) {
    Clear();
    if (!string) return;
    TAVILockString(string);
    string_ = string;
    ReadStringBytes(string, &data_, &length_, &record_, &recordHeld_);
}

twData::twData(TAVImemoryBlockStruct* block, unsigned offset, unsigned length) {
    Clear();
    if (!block) return;
    TAVILockObject(block);
    block_ = block;
    char* start = static_cast<char*>(MyTAVIMemoryBlockGetPtr(block));
    if (!start) return;
    int32_t size = MyTAVIMemoryBlockGetSize(block);
    if (size < 0) {
        // A block of unknown size (made from a pointer): the caller vouches
        // for the range it names, and there is no whole size to take.
        data_ = start + offset;
        length_ = length;
        return;
    }
    uint32_t known = static_cast<uint32_t>(size);
    if (offset > known) return;
    uint32_t rest = known - offset;
    data_ = start + offset;
    length_ = (length == 0 || length > rest) ? rest : length;
}

twData::~twData() {
    if (string_) TAVIUnlockString(string_);
    if (block_) TAVIUnlockObject(block_);
    if (recordHeld_) TAVIDisposeStringData(&record_);
    Clear();
}

void twData::leak() {
    string_ = nullptr;
    block_ = nullptr;
}

void AddDataChain(twData*& head, twData* item) {
    if (!item) return;
    item->next = head;
    head = item;
}

void FreeDataChain(twData* head) {
    while (head) {
        twData* next = head->next;
        delete head;
        head = next;
    }
}

namespace {
// The first view in the chain whose string or block is `viewed`.
template <class Viewed>
twData* FirstViewOf(twData* chain, Viewed* viewed, Viewed* (twData::*whatItViews)() const) {
    if (!viewed) return nullptr;
    for (twData* item = chain; item; item = item->next)
        if ((item->*whatItViews)() == viewed) return item;
    return nullptr;
}
}  // namespace

twData* RecylceData(twData* chain, TAVIstringStruct* string) {
    return FirstViewOf(chain, string, &twData::GetString);
}

twData* RecylceData(twData* chain, TAVImemoryBlockStruct* block) {
    return FirstViewOf(chain, block, &twData::GetMemoryBlock);
}

// ---- Memory functions

void* AllocateClearMemory(int64_t size) {
    if (!AllocatableSize(size)) return nullptr;
    return std::calloc(static_cast<size_t>(size), 1);
}

void* ResizeMemory(void* p, int64_t size) {
    if (!AllocatableSize(size)) return nullptr;
    return std::realloc(p, static_cast<size_t>(size));
}

void FreeMemoryNow(void* p) { std::free(p); }

void MoveMemory(void* destination, const void* source, int64_t count) {
    if (!destination || !source || !CopyableCount(count)) return;
    std::memmove(destination, source, static_cast<size_t>(count));
}

void FillMemory(void* destination, int byte, int64_t count) {
    if (!destination || !CopyableCount(count)) return;
    std::memset(destination, byte, static_cast<size_t>(count));
}

void ClearMemory(void* destination, int64_t count) { FillMemory(destination, 0, count); }

// ---- Handles

namespace {
// The length word plus the data, or 0 when that is more than memory can address.
size_t HandleBytes(int64_t length) {
    uint64_t total = static_cast<uint64_t>(length) + sizeof(uint32_t);
    return total > SIZE_MAX ? 0 : static_cast<size_t>(total);
}
}  // namespace

twHandle allocateHandle(int64_t length) {
    if (length < 0 || length > static_cast<int64_t>(UINT32_MAX)) return nullptr;
    size_t bytes = HandleBytes(length);
    if (bytes == 0) return nullptr;
    auto handle = static_cast<twHandle>(std::calloc(bytes, 1));
    if (handle) *handle = static_cast<uint32_t>(length);
    return handle;
}

void* lockHandle(twHandle handle) { return handle ? handle + 1 : nullptr; }

void unlockHandle(twHandle) {}

uint32_t getHandleSize(twHandle handle) { return handle ? *handle : 0; }

twHandle resizeHandle(twHandle handle, int64_t length) {
    if (length < 0 || length > kMaxHandleLength) {
        std::free(handle);
        return nullptr;
    }
    auto resized = static_cast<twHandle>(std::realloc(handle, HandleBytes(length)));
    if (!resized) {
        // Null always means the old handle is gone, so the caller never has
        // to tell a refusal from a failure to keep it from leaking.
        std::free(handle);
        return nullptr;
    }
    *resized = static_cast<uint32_t>(length);
    return resized;
}

void freeHandle(twHandle handle) { std::free(handle); }

// ---- Memory blocks

int32_t MyTAVIMemoryBlockGetSize(TAVImemoryBlockStruct* block) {
    if (!block) return 0;
    if (!HostRecordsReadDirectly()) return TAVIMemoryBlockGetSize(block);
    int32_t size;
    std::memcpy(&size, reinterpret_cast<const char*>(block) + kTAVIMemoryBlockSizeOffset, sizeof size);
    return size;
}

void* MyTAVIMemoryBlockGetPtr(TAVImemoryBlockStruct* block) {
    if (!block) return nullptr;
    if (!HostRecordsReadDirectly()) return TAVIMemoryBlockGetPtr(block);
    void* data;
    std::memcpy(&data, reinterpret_cast<const char*>(block) + kTAVIMemoryBlockDataOffset, sizeof data);
    return data;
}
