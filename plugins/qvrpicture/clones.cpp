// Copies and bitmaps: the picture layer's own operations, as methods.
#include "picture_copies.h"
#include "picture_methods.h"

// Each clone forwards its arguments unchanged to the DuplicatePicture overload of the same shape,
// so the argument list alone picks the variant.
TAVIpictureStruct* twClonePicture(TAVIpictureStruct* picture) { return DuplicatePicture(picture); }

// Width and height pass through unchecked; any limits on them are the overload's own.
TAVIpictureStruct* twClonePicture2(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    return DuplicatePicture(picture, width, height);
}

TAVIpictureStruct* twClonePictureMask(TAVIpictureStruct* picture, TAVIpictureStruct* newMask) {
    return DuplicatePicture(picture, newMask);
}

TAVIpictureStruct* twClonePictureMask2(TAVIpictureStruct* picture, TAVIpictureStruct* newMask, int32_t width,
                                       int32_t height) {
    return DuplicatePicture(picture, newMask, width, height);
}

TAVIpictureStruct* twBitmapPicture(TAVIpictureStruct* picture) { return BitmapPicture(picture); }
