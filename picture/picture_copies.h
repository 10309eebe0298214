// Host pictures as wholes: size and alpha flag, pictures with an alpha
// channel, copies with or without their mask, masks attached and copied, and
// one picture drawn into another. Everything here goes through host services
// (properties, methods found by declaration, a picture's graphics object),
// except one copy between GD images when no graphics object can draw.
//
// Host pictures come in two flavours: with an alpha channel ("HasAlphaChannel")
// or with a separate mask picture. Plain copies keep the flavour of their source.
//
// Every function that answers a picture hands the caller one reference; nil
// when it can't be made. None raises.
#ifndef TAVORA_PICTURE_PICTURE_COPIES_H
#define TAVORA_PICTURE_PICTURE_COPIES_H

#include <cstdint>

#include "binding.h"

// Locks the picture's description as that type. When the lock fails, hosts
// before 2012.0 still expect the unlock.
bool TAVILockPictureDescriptionX(TAVIpictureStruct* picture, TAVIpictureDescription* description, uint32_t type);
void TAVIUnlockPictureDescriptionAfterFailure(TAVIpictureStruct* picture);

// The handle of a GD description is a true-colour image: palette rows
// null, the true-colour flag set and a row table.
bool IsTrueColorImage(const void* handle);

// 0 (false) for nil, or when the property can't be read.
int32_t GetPictureWidth(TAVIpictureStruct* picture);
int32_t GetPictureHeight(TAVIpictureStruct* picture);
bool PictureHasAlphaChannel(TAVIpictureStruct* picture);

// A new plain 32-bit picture; nil for sizes past PictureSizeAllowed, which the
// host is then not asked for.
TAVIpictureStruct* NewPlainPicture(int32_t width, int32_t height);

// A new picture with an alpha channel, the way a program makes one; nil
// before 2011.04 and for sides below 1.
TAVIpictureStruct* NewPictureWithAlphaChannel(int32_t width, int32_t height);
// Sides of 1 to 32767; a picture with alpha channel when asked for and the
// host can make one, else a plain 32-bit picture.
TAVIpictureStruct* NewPictureWithAlphaChannel(int32_t width, int32_t height, bool withAlpha);

// The picture's "CopyMask as Picture"; nil when missing.
TAVIpictureStruct* CopyMask(TAVIpictureStruct* picture);
// The picture's mask setter; nil detaches the mask. False for a nil picture
// or a host without the setter.
bool AssignMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask);

// Draws the (sx, sy, sw, sh) region of `source` at (x, y, w, h) of `dest`
// through the graphics object; without one, the GD copy below.
bool GraphicsDrawPicture(TAVIgraphicsStruct* graphics, TAVIpictureStruct* dest, TAVIpictureStruct* source,
                         int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
// The same with the destination's own graphics object.
bool GraphicsDrawPicture(TAVIpictureStruct* dest, TAVIpictureStruct* source, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
// Copies a whole GD image into another of the same size: only an unscaled
// draw from the origin to the origin can be done this way.
bool OwnCopy(TAVIpictureStruct* dest, TAVIpictureStruct* source, int32_t x, int32_t y, int32_t w, int32_t h,
             int32_t sx, int32_t sy, int32_t sw, int32_t sh);

// Copies of the top-left w x h pixels (a larger size leaves the rest as the
// host makes a new picture), keeping the alpha channel or the mask.
TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture);
TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture, int32_t width, int32_t height);
// A mask-flavoured copy that takes `newMask` as its mask; a nil mask gives
// the plain copy.
TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture, TAVIpictureStruct* newMask);
TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture, TAVIpictureStruct* newMask, int32_t width,
                                    int32_t height);
// The visible pixels without the mask; an alpha picture stays one.
TAVIpictureStruct* DuplicatePictureWithoutMaskOrAlpha(TAVIpictureStruct* picture);
TAVIpictureStruct* DuplicatePictureWithoutMaskOrAlpha(TAVIpictureStruct* picture, int32_t width, int32_t height);
TAVIpictureStruct* ClonePicture(TAVIpictureStruct* picture);
TAVIpictureStruct* ClonePicture(TAVIpictureStruct* picture, int32_t width, int32_t height);
TAVIpictureStruct* ClonePictureWithMask(TAVIpictureStruct* picture);
TAVIpictureStruct* ClonePictureWithMask(TAVIpictureStruct* picture, int32_t width, int32_t height);

// A mask-flavoured copy of any picture: an alpha channel becomes a mask.
TAVIpictureStruct* ConvertToPictureWithMask(TAVIpictureStruct* picture, int32_t width, int32_t height);
// Draws `mask` into the picture's mask, made if missing. A nil mask is
// nothing to do.
bool AddPictureMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask);
bool AddPictureMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask, int32_t width, int32_t height);
// The picture with `mask`: a new copy with `copy`, else the picture itself
// with the mask drawn into its own.
TAVIpictureStruct* CreatePictureWithMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask, bool copy);
TAVIpictureStruct* CreatePictureWithMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask, bool copy,
                                         int32_t width, int32_t height);
// A picture the host keeps as pixels: a copy of a picture the host draws on
// demand (kinds 0 and 1), else the picture itself.
TAVIpictureStruct* BitmapPicture(TAVIpictureStruct* picture);

#endif
