// Stubs, replaced as the members are built.
#include "util_methods.h"

TAVIstringStruct* VolumeUUIDQVR(TAVIfolderItemStruct*) { return nullptr; }
TAVIstringStruct* DisplayPathQVR(TAVIfolderItemStruct*, TAVIstringStruct*) { return nullptr; }
TAVIstringStruct* NameExtensionQVR(TAVIfolderItemStruct*) { return nullptr; }
TAVIstringStruct* NameWithoutExtensionQVR(TAVIfolderItemStruct*) { return nullptr; }
int64_t VolumeSizeKBQVR(TAVIfolderItemStruct*) { return 0; }
int64_t VolumeSizeQVR(TAVIfolderItemStruct*) { return 0; }
int64_t VolumeFreeSizeKBQVR(TAVIfolderItemStruct*) { return 0; }
int64_t VolumeFreeSizeQVR(TAVIfolderItemStruct*) { return 0; }
TAVImemoryBlockStruct* FSSpecQVR(TAVIfolderItemStruct*) { return nullptr; }
TAVImemoryBlockStruct* FSRefQVR(TAVIfolderItemStruct*) { return nullptr; }
TAVImemoryBlockStruct* FSRefNameQVR(TAVIfolderItemStruct*, TAVIstringStruct**) { return nullptr; }
bool SetCurrentWorkingDirectoryQVR(TAVIfolderItemStruct*) { return 0; }
TAVIfolderItemStruct* NewFolderItemFSSpecQVR(TAVImemoryBlockStruct*) { return nullptr; }
TAVIfolderItemStruct* NewFolderItemFSRefQVR(TAVImemoryBlockStruct*) { return nullptr; }
TAVIfolderItemStruct* NewFolderItemFSRefNameQVR(TAVImemoryBlockStruct*, TAVIstringStruct*) { return nullptr; }
