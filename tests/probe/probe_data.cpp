// The test plug-in: raw bytes of host strings and memory blocks, and the
// framework's memory functions.
#include "data.h"

extern "C" {

twData* probe_NewDataOfString(TAVIstringStruct* string) { return new twData(string); }
twData* probe_NewDataOfBlock(TAVImemoryBlockStruct* block, unsigned offset, unsigned length) {
    return new twData(block, offset, length);
}
void probe_DeleteData(twData* data) { delete data; }
void probe_LeakData(twData* data) { data->leak(); }
const char* probe_DataBytes(twData* data) { return data->GetData(); }
uint32_t probe_DataLength(twData* data) { return data->Length(); }

// Views made on the stack, the way plug-in methods make them: answers the
// bytes they saw.
void probe_StackDataOfString(TAVIstringStruct* string, const char** bytes, uint32_t* length) {
    twData data(string);
    *bytes = data.GetData();
    *length = data.Length();
}

twData* probe_AddDataChain(twData* head, twData* item) {
    AddDataChain(head, item);
    return head;
}
void probe_FreeDataChain(twData* head) { FreeDataChain(head); }
twData* probe_RecycleString(twData* chain, TAVIstringStruct* string) { return RecylceData(chain, string); }
twData* probe_RecycleBlock(twData* chain, TAVImemoryBlockStruct* block) { return RecylceData(chain, block); }

TAVImemoryBlockStruct* probe_PtrToMemoryBlock(void* data) { return TAVIPtrToMemoryBlock(data); }
TAVImemoryBlockStruct* probe_NewMemoryBlock(int32_t size) { return TAVINewMemoryBlockOriginal(size); }

// A block made the way a program makes one: an instance of the class, then
// its constructor, found by declaration.
TAVImemoryBlockStruct* probe_ConstructMemoryBlock(int32_t size) {
    TAVIobjectStruct* block = TAVInewInstance("MemoryBlock");
    if (!block) return nullptr;
    auto constructor = reinterpret_cast<void (*)(TAVIobjectStruct*, int32_t)>(
        TAVILoadObjectMethod(block, "Constructor(bytes as Integer)"));
    if (!constructor) {
        TAVIUnlockObject(block);
        return nullptr;
    }
    constructor(block, size);
    return block;
}

bool probe_IsMemoryBlock(TAVIobjectStruct* object) { return TAVIObjectIsA(object, TAVIGetClassRef("MemoryBlock")); }
int32_t probe_BlockSize(TAVImemoryBlockStruct* block) { return MyTAVIMemoryBlockGetSize(block); }
void* probe_BlockPtr(TAVImemoryBlockStruct* block) { return MyTAVIMemoryBlockGetPtr(block); }

void* probe_AllocateClearMemory(int64_t size) { return AllocateClearMemory(size); }
void* probe_ResizeMemory(void* p, int64_t size) { return ResizeMemory(p, size); }
void probe_FreeMemoryNow(void* p) { FreeMemoryNow(p); }
void probe_MoveMemory(void* destination, const void* source, int64_t count) { MoveMemory(destination, source, count); }
void probe_FillMemory(void* destination, int byte, int64_t count) { FillMemory(destination, byte, count); }
void probe_ClearMemory(void* destination, int64_t count) { ClearMemory(destination, count); }

twHandle probe_allocateHandle(int64_t length) { return allocateHandle(length); }
void* probe_lockHandle(twHandle handle) {
    void* data = lockHandle(handle);
    unlockHandle(handle);
    return data;
}
uint32_t probe_getHandleSize(twHandle handle) { return getHandleSize(handle); }
twHandle probe_resizeHandle(twHandle handle, int64_t length) { return resizeHandle(handle, length); }
void probe_freeHandle(twHandle handle) { freeHandle(handle); }

// A scope that frees `p` on the way out unless it hands it back first.
void probe_FreeLater(void* p, bool handBack) {
    fmFreeMemoryLater guard(p);
    if (handBack) guard.Reset();
}

}  // extern "C"
