// Memory blocks, folder-item paths and small host helpers.
#ifndef TAVORA_FRAMEWORK_BLOCKS_AND_PATHS_H
#define TAVORA_FRAMEWORK_BLOCKS_AND_PATHS_H

#include <cstdint>

#include "binding.h"
#include "text.h"

// A view of a folder item's path, for handing to the system. It holds one
// reference on the item. The path is asked of the host on first demand and
// kept, with its other encodings, until the view is destroyed.
class twPath {
public:
    explicit twPath(TAVIfolderItemStruct* item = nullptr);
    ~twPath();
    twPath(const twPath&) = delete;
    twPath& operator=(const twPath&) = delete;

    // Null for a null item, or while the host gives no path for it (the next
    // call asks again).
    const char* GetUnixPath();
    const char* GetNative() { return GetUnixPath(); }
    const wchar_t* GetWChar();
    const uint16_t* GetUTF16();
    // Wide characters before the terminator; 0 without a path.
    int32_t LengthWChar();

    TAVIfolderItemStruct* GetItem() const { return item_; }

    twPath* next = nullptr;

private:
    twText* Text();

    TAVIfolderItemStruct* item_ = nullptr;
    // Buffers a path view may own; freed with the view.
    void* buffers_[3] = {};
    twText* text_ = nullptr;
};

const char* GetUnixPath(twPath& path);
const wchar_t* GetWChar(twPath& path);
const uint16_t* GetUTF16(twPath& path);

// Chains of heap views, freed together.
void AddPathChain(twPath*& head, twPath* item);
void FreePathChain(twPath* head);

// A new memory block of `size` zeroed bytes, one reference for the caller;
// null for a negative size, one above 0x7FFFFFFE, or when the host has none.
TAVImemoryBlockStruct* TAVINewMemoryBlock(int64_t size);

// A new memory block holding a copy of `length` bytes. Null without raising
// for null data or a length of 0 or less; when the host cannot make the block
// it raises "OutOfMemoryException" naming the size and answers null.
TAVImemoryBlockStruct* TAVIBuildMemoryblock(const void* data, int64_t length);

// A memory block made the way a program makes one: a "MemoryBlock" instance
// and its constructor. On success `block` receives it (one reference) and the
// block's size is answered; otherwise nothing is kept and the answer is 0.
struct TAVINewMemoryBlockRequest {
    int64_t size;
    TAVImemoryBlockStruct* block;
};
int64_t TAVINewMemoryBlockWork(TAVINewMemoryBlockRequest* request);

bool IsMemoryBlock(TAVIobjectStruct* object);
// Whatever answers the folder-item method "TrueItem" is a folder item.
bool IsFolderItem(TAVIobjectStruct* object);

// Four-character codes: the four bytes, most significant first, as a 4-byte
// string (ASCII, or MacRoman when a byte has its top bit set); and back, from
// the first up to four bytes of the string's MacRoman form, missing bytes
// read as spaces.
TAVIstringStruct* TAVIBuildOSTypeString(uint32_t code);
uint32_t TAVIstringToOSType(TAVIstringStruct* string);

// Seconds of the monotonic clock (the calendar clock if that cannot be read).
long double LinuxGetTime();
// Sixtieths of a second of the same clock, from an arbitrary start.
int64_t TickCount();

// The string's UTF-8 form and a line feed on standard error.
void DebugLog(TAVIstringStruct* string);

#endif
