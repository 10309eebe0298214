// The methods qvrpicture adds to the host class "Picture". Each takes the
// picture instance first; pictures come back with one reference for the
// caller, and every failure is nil or false: none of them raises.
#ifndef TAVORA_QVRPICTURE_PICTURE_METHODS_H
#define TAVORA_QVRPICTURE_PICTURE_METHODS_H

#include <cstdint>

#include "binding.h"

class PictureReader;
class PictureWriter;

// Rotation. Angles are degrees, counter-clockwise as displayed.
TAVIpictureStruct* twRotate(TAVIpictureStruct* picture, double angle, uint32_t background);
TAVIpictureStruct* RotateImageAndMaskQVR(TAVIpictureStruct* picture, double angle, bool cut);
TAVIpictureStruct* twRotateImageAndMask(TAVIpictureStruct* picture, int32_t width, double angle, int32_t height,
                                        bool cut);
TAVIpictureStruct* twRotate90(TAVIpictureStruct* picture);
TAVIpictureStruct* twRotate180(TAVIpictureStruct* picture);
TAVIpictureStruct* twRotate270(TAVIpictureStruct* picture);
int64_t twRotateMemory(TAVIpictureStruct* picture, double angle);

// Shears row `row` of the reader's picture into the same row of the writer,
// moved by offset + fraction pixels, over the background's channels.
void twShearLine(int32_t row, int32_t offset, double fraction, uint8_t red, uint8_t green, uint8_t blue,
                 uint8_t alpha, PictureReader& reader, PictureWriter& writer);

// Mirrors into a new picture, and in place.
TAVIpictureStruct* MirrorQVR(TAVIpictureStruct* picture);
TAVIpictureStruct* VMirrorQVR(TAVIpictureStruct* picture);
TAVIpictureStruct* HMirrorQVR(TAVIpictureStruct* picture);
bool MirrorPictureQVR(TAVIpictureStruct* picture);
bool VMirrorPictureQVR(TAVIpictureStruct* picture);
bool HMirrorPictureQVR(TAVIpictureStruct* picture);

// Copies and bitmaps.
TAVIpictureStruct* twClonePicture(TAVIpictureStruct* picture);
TAVIpictureStruct* twClonePicture2(TAVIpictureStruct* picture, int32_t width, int32_t height);
TAVIpictureStruct* twClonePictureMask(TAVIpictureStruct* picture, TAVIpictureStruct* newMask);
TAVIpictureStruct* twClonePictureMask2(TAVIpictureStruct* picture, TAVIpictureStruct* newMask, int32_t width,
                                       int32_t height);
TAVIpictureStruct* twBitmapPicture(TAVIpictureStruct* picture);

// The class extension of "Picture" as this host should see it.
TAVIclassDefinition* PictureExtensionFor(double hostVersion);

#endif
