// PNG files in and out of pictures. Red, green and blue pass exactly, with
// no premultiplication, gamma or colour conversion; alpha maps to each back
// end's own convention (GD keeps 7 bits of it).
#ifndef TAVORA_DEVHOST_GRAPHICS_PNG_H
#define TAVORA_DEVHOST_GRAPHICS_PNG_H

#include <string>

#include "graphics/pictures.h"

namespace tavhost {

// Any PNG: palette, grey, 16-bit (scaled to 8) and transparency colours are
// widened to 8-bit RGBA; `hasAlpha` tells whether the file had alpha.
bool ReadPng(const std::string& path, Pixels& out, bool& hasAlpha, std::string& error);
// An 8-bit RGB file, or RGBA `withAlpha`.
bool WritePng(const std::string& path, const Pixels& pixels, bool withAlpha, std::string& error);

// A new picture of the PNG, one reference for the caller: with an alpha
// channel when the file has one, else plain. Null with a reason.
TAVIpictureStruct* PictureFromPng(const std::string& path, std::string& error);
// Writes the picture (RGBA when it has an alpha channel) and, when it has a
// mask, the mask beside it at MaskPathFor(path).
bool WritePicturePng(TAVIpictureStruct* picture, const std::string& path, std::string& error);
// "out.png" gives "out.mask.png"; a path without ".png" gets ".mask.png" added.
std::string MaskPathFor(const std::string& path);

}  // namespace tavhost

#endif
