// Folder-item helpers of qvrutil: the parts of an item's name, its path as
// display names, the size of the file system that holds it, the working
// directory, and the Mac-only members, which refuse on this system.
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>

#include "arrays.h"
#include "blocks_and_paths.h"
#include "errors.h"
#include "free_later.h"
#include "text.h"
#include "util_methods.h"

namespace {

constexpr const char kNilItem[] = "folderitem is nil";
constexpr const char kNilBlock[] = "memoryblock is nil";
constexpr const char kMacOnly[] = "Only for Mac OS.";
constexpr const char kMac32Only[] = "Only for Mac OS with 32 bit.";
// What a display path reserves before it grows: most paths fit at once.
constexpr size_t kDisplayPathReserve = 1000;

void Raise(const char* className, const char* message) { RaiseException(className, message, kTAVIEncodingASCII); }

// A string property of the item with the reference the host hands over;
// null when it cannot be read or is nil.
TAVIstringStruct* StringProperty(TAVIobjectStruct* object, const char* name) {
    TAVIstringStruct* value = nullptr;
    if (!object || !TAVIGetPropValue(object, name, &value)) return nullptr;
    return value;
}

TAVIobjectStruct* Parent(TAVIobjectStruct* object) {
    TAVIobjectStruct* parent = nullptr;
    if (!TAVIGetPropValue(object, "Parent", &parent)) return nullptr;
    return parent;
}

TAVIstringStruct* UTF8String(const char* bytes, size_t length) {
    return TAVIBuildUnicodeString(bytes, static_cast<int64_t>(length), kTAVIEncodingUTF8);
}

// The byte offset of the dot that starts the name's extension, or -1. A
// leading dot marks a hidden name, not an extension.
int64_t ExtensionDot(const char* name, size_t length) {
    const void* dot = memrchr(name, '.', length);
    if (!dot || dot == name) return -1;
    return static_cast<const char*>(dot) - name;
}

// The file system statistics of the item's path, or false when the item has
// no path or the system cannot tell.
bool VolumeOf(TAVIfolderItemStruct* item, struct statvfs64* out) {
    twPath path(item);
    const char* unixPath = path.GetUnixPath();
    return unixPath && statvfs64(unixPath, out) == 0;
}

// Block counts are in fragments, the unit the file system counts in; a
// product beyond the largest Int64 is shown as that.
int64_t VolumeBytes(TAVIfolderItemStruct* item, fsblkcnt64_t statvfs64::*blocks) {
    if (!item) {
        Raise("NilObjectException", kNilItem);
        return 0;
    }
    struct statvfs64 volume;
    if (!VolumeOf(item, &volume)) return -1;
    unsigned long unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
    uint64_t bytes;
    if (__builtin_mul_overflow(static_cast<uint64_t>(volume.*blocks), static_cast<uint64_t>(unit), &bytes) ||
        bytes > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(bytes);
}

// The item's display name in UTF-8, when it has one.
bool AppendDisplayName(TAVIobjectStruct* object, std::string& path) {
    TAVIstringStruct* name = StringProperty(object, "DisplayName");
    if (!name) return false;
    twText text(name);
    TAVIUnlockString(name);
    path.append(text.GetUTF8(), static_cast<size_t>(text.LengthUTF8()));
    return true;
}

// The display names of the object's parents, the topmost first, each followed
// by the separator. A parent stays referenced until the names above it are in.
void AppendParents(TAVIobjectStruct* object, twText& separator, std::string& path) {
    twFreeLater parent(Parent(object));
    if (!parent.Object()) return;
    AppendParents(parent.Object(), separator, path);
    if (AppendDisplayName(parent.Object(), path))
        path.append(separator.GetUTF8(), static_cast<size_t>(separator.LengthUTF8()));
}

int64_t InKilobytes(int64_t bytes) { return bytes > 0 ? bytes >> 10 : bytes; }

}  // namespace

TAVIstringStruct* VolumeUUIDQVR(TAVIfolderItemStruct*) { return nullptr; }

TAVIstringStruct* DisplayPathQVR(TAVIfolderItemStruct* item, TAVIstringStruct* delimiter) {
    if (!item) return nullptr;
    return WithHostExceptions(
        [&]() -> TAVIstringStruct* {
            twText separator(delimiter);
            std::string path;
            path.reserve(kDisplayPathReserve);
            AppendParents(item, separator, path);
            AppendDisplayName(item, path);
            return UTF8String(path.data(), path.size());
        },
        static_cast<TAVIstringStruct*>(nullptr));
}

TAVIstringStruct* NameExtensionQVR(TAVIfolderItemStruct* item) {
    TAVIstringStruct* name = StringProperty(item, "Name");
    if (!name) return nullptr;
    twFreeLater release(nullptr, name);
    twText text(name);
    const char* bytes = text.GetUTF8();
    const size_t length = static_cast<size_t>(text.LengthUTF8());
    int64_t dot = ExtensionDot(bytes, length);
    if (dot < 0) return nullptr;
    return UTF8String(bytes + dot + 1, length - static_cast<size_t>(dot) - 1);
}

TAVIstringStruct* NameWithoutExtensionQVR(TAVIfolderItemStruct* item) {
    TAVIstringStruct* name = StringProperty(item, "Name");
    if (!name) return nullptr;
    twText text(name);
    const char* bytes = text.GetUTF8();
    int64_t dot = ExtensionDot(bytes, static_cast<size_t>(text.LengthUTF8()));
    // A name without an extension goes back as it is, with the reference
    // its read handed over.
    if (dot < 0) return name;
    twFreeLater release(nullptr, name);
    return UTF8String(bytes, static_cast<size_t>(dot));
}

int64_t VolumeSizeKBQVR(TAVIfolderItemStruct* item) { return InKilobytes(VolumeSizeQVR(item)); }

int64_t VolumeSizeQVR(TAVIfolderItemStruct* item) { return VolumeBytes(item, &statvfs64::f_blocks); }

int64_t VolumeFreeSizeKBQVR(TAVIfolderItemStruct* item) { return InKilobytes(VolumeFreeSizeQVR(item)); }

// What unprivileged programs may still write, not the root reserve.
int64_t VolumeFreeSizeQVR(TAVIfolderItemStruct* item) { return VolumeBytes(item, &statvfs64::f_bavail); }

TAVImemoryBlockStruct* FSSpecQVR(TAVIfolderItemStruct*) {
    Raise("UnsupportedOperationException", kMac32Only);
    return nullptr;
}

TAVImemoryBlockStruct* FSRefQVR(TAVIfolderItemStruct*) {
    Raise("UnsupportedOperationException", kMacOnly);
    return nullptr;
}

TAVImemoryBlockStruct* FSRefNameQVR(TAVIfolderItemStruct*, TAVIstringStruct**) {
    Raise("UnsupportedOperationException", kMacOnly);
    return nullptr;
}

bool SetCurrentWorkingDirectoryQVR(TAVIfolderItemStruct* path) {
    if (!path) {
        Raise("NilObjectException", kNilItem);
        return false;
    }
    twPath view(path);
    const char* unixPath = view.GetUnixPath();
    return unixPath && chdir(unixPath) == 0;
}

namespace {

TAVIfolderItemStruct* RefuseBlock(TAVImemoryBlockStruct* block, const char* message) {
    if (!block) Raise("NilObjectException", kNilBlock);
    else Raise("UnsupportedOperationException", message);
    return nullptr;
}

}  // namespace

TAVIfolderItemStruct* NewFolderItemFSSpecQVR(TAVImemoryBlockStruct* fsspec) { return RefuseBlock(fsspec, kMac32Only); }

TAVIfolderItemStruct* NewFolderItemFSRefQVR(TAVImemoryBlockStruct* fsref) { return RefuseBlock(fsref, kMacOnly); }

TAVIfolderItemStruct* NewFolderItemFSRefNameQVR(TAVImemoryBlockStruct* fsref, TAVIstringStruct*) {
    return RefuseBlock(fsref, kMacOnly);
}
