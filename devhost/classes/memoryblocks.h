// The host class "MemoryBlock": objects that keep their size and data address
// in their body, where plug-ins written for hosts before 2017.0 read them.
#ifndef TAVORA_DEVHOST_CLASSES_MEMORYBLOCKS_H
#define TAVORA_DEVHOST_CLASSES_MEMORYBLOCKS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "tavi_host.h"

namespace tavhost {

// A block holding a copy of `bytes`, owned by the caller; null when the host
// cannot allocate it.
TAVImemoryBlockStruct* NewMemoryBlock(std::string_view bytes);
std::string MemoryBlockBytes(TAVImemoryBlockStruct* block);
// The block's bytes where they lie, valid while the block lives and keeps its size.
std::string_view MemoryBlockView(TAVImemoryBlockStruct* block);
// Where the block's data lies, as the host knows it whatever its version.
void* MemoryBlockData(TAVImemoryBlockStruct* block);

namespace services {

// A block of `size` zero bytes, owned by the caller; null for a negative size
// or when the host cannot allocate it.
TAVImemoryBlockStruct* NewMemoryBlock(int32_t size);

}  // namespace services

}  // namespace tavhost

#endif
