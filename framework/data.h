// Raw bytes of host strings and memory blocks, taken as they are, and the
// framework's own memory functions. Nothing here converts text or creates host
// objects.
#ifndef TAVORA_FRAMEWORK_DATA_H
#define TAVORA_FRAMEWORK_DATA_H

#include <cstddef>
#include <cstdint>

#include "binding.h"

// Hosts before 2017.0 let plug-ins read string records and memory-block
// objects directly; later ones only through their services.
bool HostRecordsReadDirectly();

// The bytes of a string in its own encoding, for a caller that holds a
// reference on it. When the host hands them out as string data, `record` is
// filled and `held` set, and the caller disposes of it with
// TAVIDisposeStringData once done with the bytes. A null string, or one the
// host gives no bytes for, has none: null and 0.
void ReadStringBytes(TAVIstringStruct* string, char** data, uint32_t* length, TAVIstringData* record, bool* held);

// A view of the raw bytes of one host string or memory block. It holds one
// reference on what it views and drops it when destroyed, so no exit path of
// a plug-in method can leak it.
class twData {
public:
    twData() { Clear(); }
    // The string's bytes in its own encoding; a null string views nothing.
    explicit twData(TAVIstringStruct* string);
    // `length` bytes from `offset` into the block; a length of 0 means up to
    // the block's end. The view never reaches past the end of a block of
    // known size: it is cut there, and an offset beyond the end views
    // nothing. A null block, or one without data, views nothing.
    twData(TAVImemoryBlockStruct* block, unsigned offset, unsigned length);
    ~twData();
    twData(const twData&) = delete;
    twData& operator=(const twData&) = delete;

    // The first byte, null when the view is empty because there is nothing to
    // view; and the byte count.
    char* GetData() const { return data_; }
    uint32_t Length() const { return length_; }
    TAVIstringStruct* GetString() const { return string_; }
    TAVImemoryBlockStruct* GetMemoryBlock() const { return block_; }

    // Zeroes every member without releasing anything.
    void Clear();
    // Forgets the string and the block without releasing them: the caller has
    // taken over their references. The bytes stay viewable until destruction.
    void leak();

    twData* next;

private:
    TAVIstringStruct* string_;
    TAVImemoryBlockStruct* block_;
    TAVIstringData record_;  // hosts from 2017.0: the bytes, held until destruction
    bool recordHeld_;
    char* data_;
    uint32_t length_;
};

// Chains of heap views, freed together.
void AddDataChain(twData*& head, twData* item);
void FreeDataChain(twData* head);
// The first view in the chain of that string or block, or null.
twData* RecylceData(twData* chain, TAVIstringStruct* string);
twData* RecylceData(twData* chain, TAVImemoryBlockStruct* block);

// Memory functions. Sizes are 64-bit; anything that does not fit in 31 bits
// (or is negative) is refused up front, and nothing throws.
void* AllocateClearMemory(int64_t size);  // zero-filled; null for 0
// Resizes a block from AllocateClearMemory, moving it if needed. Null for a
// size of 0 or out of range, or when the memory is not there; the old block is
// then left as it was and still belongs to the caller.
void* ResizeMemory(void* p, int64_t size);
void FreeMemoryNow(void* p);  // null allowed
void MoveMemory(void* destination, const void* source, int64_t count);
void FillMemory(void* destination, int byte, int64_t count);
void ClearMemory(void* destination, int64_t count);

// A handle: a heap block whose first word is the data length, followed by
// the data. The handle addresses the length word.
typedef uint32_t* twHandle;

constexpr int64_t kMaxHandleLength = 0x7FFFFFF0;

// A zeroed handle of `length` data bytes; null for a negative length or one
// that does not fit in 32 bits, or when the memory is not there.
twHandle allocateHandle(int64_t length);
void* lockHandle(twHandle handle);  // the data, 4 bytes after the length word
void unlockHandle(twHandle handle);
uint32_t getHandleSize(twHandle handle);
// The resized handle. Null means the old handle is gone: a length that is
// negative or above kMaxHandleLength, or a resize the memory cannot satisfy,
// frees it.
twHandle resizeHandle(twHandle handle, int64_t length);
void freeHandle(twHandle handle);

// Frees one heap pointer when the scope ends, unless it was reset to null.
class fmFreeMemoryLater {
public:
    explicit fmFreeMemoryLater(void* pointer = nullptr) : pointer_(pointer) {}
    ~fmFreeMemoryLater() { FreeMemoryNow(pointer_); }
    fmFreeMemoryLater(const fmFreeMemoryLater&) = delete;
    fmFreeMemoryLater& operator=(const fmFreeMemoryLater&) = delete;

    // Holds `pointer` from now on; what was held before is not freed.
    void Reset(void* pointer = nullptr) { pointer_ = pointer; }
    void* Get() const { return pointer_; }

private:
    void* pointer_;
};

// A memory block's size and data address: 0 or null for a null block.
int32_t MyTAVIMemoryBlockGetSize(TAVImemoryBlockStruct* block);
void* MyTAVIMemoryBlockGetPtr(TAVImemoryBlockStruct* block);

#endif
