// Memory blocks of the host: objects of the class "MemoryBlock" that keep
// their size and data address in their body, where plug-ins written for
// hosts before 2017.0 read them directly.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "classes/memoryblocks.h"

#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "core/layout.h"
#include "core/room.h"

namespace tavhost {

namespace {

// A memory-block object: the two header words, then its body. The host keeps
// the size and address in its own words; bytes 24 and 28 repeat them for
// plug-ins that read them directly, on hosts before 2017.0 only.
struct MemoryBlockObject {
    TAVIobjectStruct header;
    uint32_t ownsData;      // byte 8: the data was allocated by the host
    int32_t size;           // byte 12; -1 when unknown (a block made from a pointer)
    void* data;             // byte 16
    uint32_t reserved;      // byte 20
    int32_t publishedSize;  // byte 24
    void* publishedData;    // byte 28
};
#if defined(__i386__)
static_assert(offsetof(MemoryBlockObject, publishedSize) == 24 && offsetof(MemoryBlockObject, publishedData) == 28,
              "plug-ins read a memory block's size at byte 24 and its data address at byte 28");
#endif

constexpr double kFirstHostWithoutDirectBlocks = 2017.0;

// The words old plug-ins read, written again whenever the block changes.
void Publish(MemoryBlockObject* block) {
    if (HostVersion() < kFirstHostWithoutDirectBlocks) {
        KeepWord(block->publishedSize, block->size);
        KeepWord(block->publishedData, block->data);
    } else {
        RetireWord(block->publishedSize);
        RetireWord(block->publishedData);
    }
}

constexpr const char* kClassName = "MemoryBlock";
constexpr const char* kConstructor = "Constructor(bytes as Integer)";

MemoryBlockObject* Body(TAVIobjectStruct* handle) { return reinterpret_cast<MemoryBlockObject*>(handle); }

// The memory block behind a handle, or null (recorded as a problem of
// `service`) when it is not a live memory block.
MemoryBlockObject* LiveBlock(TAVImemoryBlockStruct* handle, const char* service) {
    HostObject* object = LiveObject(handle, service);
    if (!object) return nullptr;
    HostClass* cls = FindClass(kClassName);
    if (!cls || !object->cls->IsA(cls)) {
        Host::Instance().ledger().Problem(std::string(service) + ": " + object->Describe() + " is not a memory block");
        return nullptr;
    }
    return Body(handle);
}

void FreeData(MemoryBlockObject* block) {
    if (block->ownsData) std::free(block->data);
    block->ownsData = 0;
    block->data = nullptr;
    block->size = 0;
    Publish(block);
}

// Gives the block `size` zeroed bytes of its own; false when the host cannot
// allocate them, and the block then has none.
bool Allocate(MemoryBlockObject* block, int32_t size) {
    FreeData(block);
    if (size < 0) return false;
    const auto& limit = Host::Instance().config().memoryBlockByteLimit;
    if (limit && static_cast<uint32_t>(size) > *limit) return false;
    // An empty block still has an address.
    void* data = std::calloc(size > 0 ? static_cast<size_t>(size) : 1, 1);
    if (!data) return false;
    block->data = data;
    block->size = size;
    block->ownsData = 1;
    Publish(block);
    return true;
}

void DestroyBlock(HostObject& object) {
    MemoryBlockObject* block = Body(object.handle);
    FreeData(block);
    UnpoisonWords(block, sizeof *block);
}

TAVImemoryBlockStruct* MakeBlock() {
    HostClass* cls = FindClass(kClassName);
    if (!cls) return nullptr;
    HostObject* object = MakeObject(cls);
    if (!object) return nullptr;
    Publish(Body(object->handle));
    return object->handle;
}

}  // namespace

namespace services {

TAVImemoryBlockStruct* NewMemoryBlock(int32_t size) {
    if (size < 0) return nullptr;
    TAVImemoryBlockStruct* handle = MakeBlock();
    if (!handle) return nullptr;
    if (!Allocate(Body(handle), size)) {
        UnlockObject(handle);
        return nullptr;
    }
    return handle;
}

TAVImemoryBlockStruct* PtrToMemoryBlock(void* data) {
    if (!data) return nullptr;
    TAVImemoryBlockStruct* handle = MakeBlock();
    if (!handle) return nullptr;
    // The memory stays the caller's; its size is not known.
    Body(handle)->data = data;
    Body(handle)->size = -1;
    Publish(Body(handle));
    return handle;
}

int32_t MemoryBlockGetSize(TAVImemoryBlockStruct* handle) {
    MemoryBlockObject* block = LiveBlock(handle, "memoryBlockGetSize");
    return block ? block->size : 0;
}

void* MemoryBlockGetPtr(TAVImemoryBlockStruct* handle) {
    MemoryBlockObject* block = LiveBlock(handle, "memoryBlockGetPtr");
    return block ? block->data : nullptr;
}

// "Constructor(bytes as Integer)": a block made with the class's constructor
// gets its bytes here; one the host cannot satisfy keeps a size of 0.
void MemoryBlockConstructor(TAVIobjectStruct* self, int32_t bytes) {
    if (MemoryBlockObject* block = LiveBlock(self, "MemoryBlock.Constructor")) Allocate(block, bytes);
}

}  // namespace services

namespace {

void StartMemoryBlocks() {
    HostClass* cls = AddClass(kClassName, FindClass("Object"));
    cls->bodySize = sizeof(MemoryBlockObject) - sizeof(TAVIobjectStruct);
    cls->destroyBody = &DestroyBlock;
    cls->AddMethod(kConstructor, reinterpret_cast<TAVIfunction>(&services::MemoryBlockConstructor));
}

void AddMemoryBlockServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_PROVIDE(TAVINewMemoryBlockOriginal, services::NewMemoryBlock),
        TAV_PROVIDE(TAVIPtrToMemoryBlock, PtrToMemoryBlock),
        TAV_PROVIDE(TAVIMemoryBlockGetSize, MemoryBlockGetSize),
        TAV_PROVIDE(TAVIMemoryBlockGetPtr, MemoryBlockGetPtr),
    });
}

}  // namespace

const Room memoryBlocksRoom{"memory blocks", &AddMemoryBlockServices, &StartMemoryBlocks};

TAVImemoryBlockStruct* NewMemoryBlock(std::string_view bytes) {
    if (bytes.size() > INT32_MAX) return nullptr;
    TAVImemoryBlockStruct* handle = services::NewMemoryBlock(static_cast<int32_t>(bytes.size()));
    if (handle && !bytes.empty()) std::memcpy(Body(handle)->data, bytes.data(), bytes.size());
    return handle;
}

void* MemoryBlockData(TAVImemoryBlockStruct* handle) {
    MemoryBlockObject* block = LiveBlock(handle, "MemoryBlockData");
    return block ? block->data : nullptr;
}

std::string_view MemoryBlockView(TAVImemoryBlockStruct* handle) {
    MemoryBlockObject* block = LiveBlock(handle, "MemoryBlockView");
    if (!block || !block->data || block->size <= 0) return {};
    return {static_cast<const char*>(block->data), static_cast<size_t>(block->size)};
}

std::string MemoryBlockBytes(TAVImemoryBlockStruct* handle) {
    MemoryBlockObject* block = LiveBlock(handle, "MemoryBlockBytes");
    if (!block || !block->data || block->size <= 0) return std::string();
    return std::string(static_cast<const char*>(block->data), static_cast<size_t>(block->size));
}

}  // namespace tavhost
