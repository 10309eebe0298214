// The host class "FolderItem": a path in the real file system, which need not exist.
#ifndef TAVORA_DEVHOST_CLASSES_FOLDERITEMS_H
#define TAVORA_DEVHOST_CLASSES_FOLDERITEMS_H

#include <string>
#include <string_view>

#include "tavi_host.h"

namespace tavhost {

// An item for `path` (relative paths are taken from the working folder), owned by the caller.
TAVIfolderItemStruct* NewFolderItem(std::string_view path);
std::string FolderItemPath(TAVIfolderItemStruct* item);

}  // namespace tavhost

#endif
