// What the host keeps for each picture, shared by the picture and graphics
// halves of the room.
#ifndef TAVORA_DEVHOST_GRAPHICS_PICTURE_RECORD_H
#define TAVORA_DEVHOST_GRAPHICS_PICTURE_RECORD_H

#include <cstdint>

#include "core/service_table.h"
#include "graphics/storage.h"

namespace tavhost {
struct HostObject;
}

namespace tavhost::graphics {

struct PictureRecord {
    HostObject* object = nullptr;
    Storage storage;  // no ops: a picture whose constructor has not run or failed
    uint32_t kind = kPictureBitmap;
    TAVIpictureStruct* mask = nullptr;  // one reference held
    int32_t heldLocks = 0;
    // The host's copy of the pixels it draws from, until the pixels change.
    bool cached = false;
    Pixels cache;
};

constexpr const char* kPictureClass = "Picture";
constexpr const char* kGraphicsClass = "Graphics";

// The record of a live picture; anything else is a problem of `service`.
PictureRecord* RecordOf(TAVIpictureStruct* picture, const char* service);
// What drawing the picture starts from: the host's copy of its pixels.
const Pixels& DrawingPixels(PictureRecord& record);
// The host changed the pixels itself.
void PixelsDrawn(PictureRecord& record);
bool IsBitmapKind(uint32_t kind);
PictureCounts& Counters();

// The graphics half (graphics.cpp).
void AddGraphicsClass();
void AddGraphicsServices(ServiceTable& table);

}  // namespace tavhost::graphics

#endif
