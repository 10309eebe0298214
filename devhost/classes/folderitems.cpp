// Folder items of the host: objects of the class "FolderItem" that name a path
// in the real file system, which need not exist. The path is the item's
// "NativePath"; its "Name", "DisplayName" and "Parent" are filled when the
// item is made, the parent items up to the root with them.
#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "classes/folderitems.h"

#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "core/room.h"

namespace tavhost {

namespace {

constexpr const char kClassName[] = "FolderItem";
constexpr const char kTrueItem[] = "TrueItem(Index as integer) as Folderitem";

bool IsFolderItem(HostObject* object) {
    HostClass* cls = FindClass(kClassName);
    return object && cls && object->cls->IsA(cls);
}

// An absolute path without a trailing separator (the root keeps its one).
std::string Normalize(std::string path) {
    if (path.empty() || path[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        std::string base = cwd ? cwd : "/";
        std::free(cwd);
        path = path.empty() ? base : base + "/" + path;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string NameOf(const std::string& path) {
    if (path == "/") return path;
    return path.substr(path.rfind('/') + 1);
}

// A file name is any bytes; what is shown of it is text: every byte that is
// no part of UTF-8 shows as U+FFFD.
std::string DisplayNameOf(const std::string& name) {
    gchar* valid = g_utf8_make_valid(name.data(), static_cast<gssize>(name.size()));
    std::string shown = valid ? valid : "";
    g_free(valid);
    return shown;
}

// The parent's path; empty for the root, which has none.
std::string ParentOf(const std::string& path) {
    if (path == "/") return {};
    size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

TAVIstringStruct* UTF8String(const std::string& text) {
    return services::BuildStringWithEncoding(text.data(), static_cast<uint32_t>(text.size()), kTAVIEncodingUTF8);
}

void SetStringProperty(TAVIobjectStruct* item, const char* name, const std::string& value) {
    TAVIstringStruct* string = UTF8String(value);
    services::SetProperty<TAVIstringStruct*>(item, name, string);
    services::UnlockString(string);
}

TAVIfolderItemStruct* MakeFolderItem(const std::string& path) {
    HostClass* cls = FindClass(kClassName);
    HostObject* object = cls ? MakeObject(cls) : nullptr;
    if (!object) return nullptr;
    TAVIfolderItemStruct* item = object->handle;
    SetStringProperty(item, "NativePath", path);
    SetStringProperty(item, "Name", NameOf(path));
    SetStringProperty(item, "DisplayName", DisplayNameOf(NameOf(path)));
    std::string parentPath = ParentOf(path);
    if (!parentPath.empty()) {
        TAVIfolderItemStruct* parent = MakeFolderItem(parentPath);
        services::SetProperty<TAVIobjectStruct*>(item, "Parent", parent);
        services::UnlockObject(parent);
    }
    return item;
}

std::string PathOf(TAVIfolderItemStruct* item, const char* service) {
    HostObject* object = LiveObject(item, service);
    if (!IsFolderItem(object)) return {};
    TAVIstringStruct* path = nullptr;
    if (!services::GetProperty<TAVIstringStruct*>(item, "NativePath", &path) || !path) return {};
    std::string text(LiveString(path, service)->view());
    services::UnlockString(path);
    return text;
}

}  // namespace

namespace services {

// The path as a new UTF-8 string; null for anything but a folder item.
TAVIstringStruct* PathFromFolderItem(TAVIfolderItemStruct* item) {
    if (!item || !IsFolderItem(LiveObject(item, "TAVIpathFromFolderItem"))) return nullptr;
    return UTF8String(PathOf(item, "TAVIpathFromFolderItem"));
}

// "TrueItem(Index as integer) as Folderitem": the index-th entry (from 1) of
// a folder in name order, links not followed; nil past the last entry or for
// an item that is no readable folder.
TAVIfolderItemStruct* FolderItemTrueItem(TAVIfolderItemStruct* self, int32_t index) {
    std::string path = PathOf(self, "FolderItem.TrueItem");
    if (path.empty() || index < 1) return nullptr;
    DIR* folder = opendir(path.c_str());
    if (!folder) return nullptr;
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(folder);
    if (static_cast<size_t>(index) > names.size()) return nullptr;
    std::sort(names.begin(), names.end());
    return MakeFolderItem(path == "/" ? "/" + names[index - 1] : path + "/" + names[index - 1]);
}

}  // namespace services

namespace {

void StartFolderItems() {
    HostClass* cls = AddClass(kClassName, FindClass("Object"));
    cls->AddProperty("NativePath", "String");
    cls->AddProperty("Name", "String");
    cls->AddProperty("DisplayName", "String");
    cls->AddProperty("Parent", kClassName);
    cls->AddMethod(kTrueItem, reinterpret_cast<TAVIfunction>(&services::FolderItemTrueItem));
}

void AddFolderItemServices(ServiceTable& table) {
    using namespace services;
    table.insert({
        TAV_PROVIDE(TAVIpathFromFolderItem, PathFromFolderItem),
    });
}

}  // namespace

const Room folderItemsRoom{"folder items", &AddFolderItemServices, &StartFolderItems};

TAVIfolderItemStruct* NewFolderItem(std::string_view path) {
    return MakeFolderItem(Normalize(std::string(path)));
}

std::string FolderItemPath(TAVIfolderItemStruct* item) { return PathOf(item, "FolderItemPath"); }

}  // namespace tavhost
