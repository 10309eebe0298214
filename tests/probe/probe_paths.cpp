// The test plug-in: folder-item paths, memory blocks, four-character codes,
// the clock and the debug log.
#include <cstring>
#include <cwchar>
#include <string>

#include "blocks_and_paths.h"

namespace {

// Copies a terminated view into the caller's buffer, cut to fit.
template <class Unit>
int32_t CopyOut(const Unit* view, Unit* out, size_t capacity) {
    if (!view) return -1;
    size_t length = 0;
    while (view[length]) ++length;
    size_t copied = length < capacity ? length : capacity - 1;
    std::memcpy(out, view, copied * sizeof(Unit));
    out[copied] = 0;
    return static_cast<int32_t>(length);
}

}  // namespace

extern "C" {

// Each answers the view's length in its units, or -1 when the view gives none.
int32_t probe_PathUnix(TAVIfolderItemStruct* item, char* out, size_t capacity) {
    twPath path(item);
    return CopyOut(GetUnixPath(path), out, capacity);
}

int32_t probe_PathWChar(TAVIfolderItemStruct* item, wchar_t* out, size_t capacity, int32_t* lengthWChar) {
    twPath path(item);
    *lengthWChar = path.LengthWChar();
    return CopyOut(GetWChar(path), out, capacity);
}

int32_t probe_PathUTF16(TAVIfolderItemStruct* item, uint16_t* out, size_t capacity) {
    twPath path(item);
    return CopyOut(GetUTF16(path), out, capacity);
}

// Whether later asks of one view answer from what the first one made.
bool probe_PathKeepsItsFirstAnswer(TAVIfolderItemStruct* item) {
    twPath path(item);
    const char* first = path.GetUnixPath();
    const wchar_t* wide = path.GetWChar();
    return first && first == path.GetUnixPath() && first == path.GetNative() && wide == path.GetWChar();
}

twPath* probe_PathOpen(TAVIfolderItemStruct* item) { return new twPath(item); }
void probe_PathClose(twPath* path) { delete path; }

// Views of every item in one chain, their paths joined by line feeds in
// chain order; answers the number of views in the chain.
int32_t probe_PathChain(TAVIfolderItemStruct** items, int32_t count, char* out, size_t capacity) {
    twPath* chain = nullptr;
    for (int32_t i = 0; i < count; ++i) AddPathChain(chain, new twPath(items[i]));
    std::string joined;
    int32_t views = 0;
    for (twPath* path = chain; path; path = path->next, ++views) {
        const char* text = path->GetUnixPath();
        joined += text ? text : "(none)";
        joined += '\n';
    }
    FreePathChain(chain);
    std::strncpy(out, joined.c_str(), capacity - 1);
    out[capacity - 1] = 0;
    return views;
}

TAVImemoryBlockStruct* probe_TAVINewMemoryBlock(int64_t size) { return TAVINewMemoryBlock(size); }

TAVImemoryBlockStruct* probe_TAVIBuildMemoryblock(const void* data, int64_t length) {
    return TAVIBuildMemoryblock(data, length);
}

int64_t probe_TAVINewMemoryBlockWork(int64_t size, TAVImemoryBlockStruct** block) {
    TAVINewMemoryBlockRequest request{size, nullptr};
    int64_t result = TAVINewMemoryBlockWork(&request);
    *block = request.block;
    return result;
}

bool probe_FrameworkIsMemoryBlock(TAVIobjectStruct* object) { return IsMemoryBlock(object); }
bool probe_FrameworkIsFolderItem(TAVIobjectStruct* object) { return IsFolderItem(object); }

TAVIstringStruct* probe_BuildOSTypeString(uint32_t code) { return TAVIBuildOSTypeString(code); }
uint32_t probe_StringToOSType(TAVIstringStruct* string) { return TAVIstringToOSType(string); }

long double probe_LinuxGetTime() { return LinuxGetTime(); }
int64_t probe_TickCount() { return TickCount(); }

void probe_DebugLog(TAVIstringStruct* string) { DebugLog(string); }

}  // extern "C"
