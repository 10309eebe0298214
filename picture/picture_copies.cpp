/*
 * Whole host pictures are copied, given masks, and drawn into one another here. Each copy function
 * comes down to CopyUnmasked or CopyWithAlpha. Those draw through DrawAt00 and
 * GraphicsDrawPicture, which call the destination's graphics object "DrawPicture" and fall back to
 * OwnCopy, a row-by-row copy between same-size true-colour GD images. Host methods are looked up
 * by their declaration text on every call and cast to the typedefs below. Temporary pictures are
 * held in twFreeLater, and TakeObject passes a result on to the caller.
 */
#include "picture_copies.h"

#include <gd.h>

#include <cstring>

#include "free_later.h"
#include "picture_editor.h"

// The size check comes first, so the host is never asked for a picture past PictureSizeAllowed; 32
// asks for the plain 32-bit kind.
TAVIpictureStruct* NewPlainPicture(int32_t width, int32_t height) {
    return PictureSizeAllowed(width, height) ? TAVINewPicture(width, height, 32) : nullptr;
}

namespace {

// Host members reached by declaration: the host looks them up by this exact text.
const char kAlphaProperty[] = "HasAlphaChannel";
const char kWidthProperty[] = "Width";
const char kHeightProperty[] = "Height";
const char kPictureClass[] = "Picture";
const char kConstructorDeclaration[] = "Constructor(width as integer, height as integer)";
const char kCopyMaskDeclaration[] = "CopyMask as Picture";
const char kMaskSetterDeclaration[] = "Mask(assigns newMask As Picture)";
// The defaults of -10000 for sw and sh are part of the text only; every caller here passes all ten
// values.
const char kDrawPictureDeclaration[] =
    "DrawPicture(Image as Picture, x as Integer, y as Integer, w as Integer, h as Integer, sx as Integer = 0, "
    "sy as Integer = 0, sw as Integer = -10000, sh as Integer = -10000)";

// Host methods are cast to these: the object the method belongs to comes first, then the declared
// parameters in order.
typedef void (*PictureConstructor)(TAVIobjectStruct* picture, int32_t width, int32_t height);
typedef TAVIpictureStruct* (*MaskCopier)(TAVIobjectStruct* picture);
typedef void (*MaskSetter)(TAVIobjectStruct* picture, TAVIpictureStruct* mask);
typedef void (*PictureDrawer)(TAVIgraphicsStruct* graphics, TAVIpictureStruct* image, int32_t x, int32_t y,
                              int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh);

// The whole of `source` from the origin into `dest`, unscaled; the part
// outside either picture is left out.
bool DrawAt00(TAVIpictureStruct* dest, TAVIpictureStruct* source, int32_t w, int32_t h) {
    // Destination and source regions are the same w x h at the origin, which is the one case
    // OwnCopy can take over when there is no graphics object.
    return GraphicsDrawPicture(dest, source, 0, 0, w, h, 0, 0, w, h);
}

// Which mask CopyUnmasked puts on its copy: none, the source's own saved mask, or the one passed
// in.
enum class MaskOfCopy { None, Source, Given };

// A plain 32-bit copy of the pixels under the mask, with the source's mask,
// a given mask or none. The source's mask is taken off for the drawing, so
// that the copy gets every pixel, and put back on every path.
TAVIpictureStruct* CopyUnmasked(TAVIpictureStruct* picture, int32_t w, int32_t h, MaskOfCopy which,
                                TAVIpictureStruct* given) {
    // false reads the existing mask without making one; with no mask it is null, and nothing is
    // taken off or put back.
    twFreeLater saved(TAVIGetPictureMask(picture, false));
    if (saved.Object()) AssignMask(picture, nullptr);
    // The copy is made only after the mask is off; when it can't be made, the mask still goes back
    // below and null is returned.
    TAVIpictureStruct* copy = NewPlainPicture(w, h);
    if (copy) {
        DrawAt00(copy, picture, w, h);
        TAVIpictureStruct* mask = which == MaskOfCopy::Source ? saved.Object() : which == MaskOfCopy::Given ? given : nullptr;
        if (mask) {
            // true makes the copy's mask, which is then drawn from the chosen mask at the same w x
            // h.
            twFreeLater copyMask(TAVIGetPictureMask(copy, true));
            if (copyMask.Object()) DrawAt00(copyMask.Object(), mask, w, h);
        }
    }
    if (saved.Object()) AssignMask(picture, saved.Object());
    return copy;
}

// The alpha flavour: a new alpha picture with the pixels drawn in.
TAVIpictureStruct* CopyWithAlpha(TAVIpictureStruct* picture, int32_t w, int32_t h) {
    // NewPictureWithAlphaChannel answers null on older hosts, so this flavour yields nil there and
    // does not fall back to a plain copy.
    TAVIpictureStruct* copy = NewPictureWithAlphaChannel(w, h);
    if (copy) DrawAt00(copy, picture, w, h);
    return copy;
}

// The same picture with one more reference, so callers release it just as they would a new copy.
TAVIpictureStruct* NewReference(TAVIpictureStruct* picture) {
    TAVILockObject(picture);
    return picture;
}

}  // namespace

// Because the failed case is unlocked here, callers such as OwnCopy pair
// TAVIUnlockPictureDescription only with a true answer.
bool TAVILockPictureDescriptionX(TAVIpictureStruct* picture, TAVIpictureDescription* description, uint32_t type) {
    bool locked = TAVILockPictureDescription(picture, description, type);
    if (!locked) TAVIUnlockPictureDescriptionAfterFailure(picture);
    return locked;
}

void TAVIUnlockPictureDescriptionAfterFailure(TAVIpictureStruct* picture) {
    // Only hosts older than kFirstHostReleasingFailedPictureLocks get the extra unlock; later
    // hosts are left alone.
    if (HostVersion() < kFirstHostReleasingFailedPictureLocks) TAVIUnlockPictureDescription(picture);
}

// A failed read leaves 0, which the copy functions' size checks then turn into nil.
int32_t GetPictureWidth(TAVIpictureStruct* picture) {
    int32_t value = 0;
    if (!picture || !TAVIGetPropValueInteger(picture, kWidthProperty, &value)) return 0;
    return value;
}

int32_t GetPictureHeight(TAVIpictureStruct* picture) {
    int32_t value = 0;
    if (!picture || !TAVIGetPropValueInteger(picture, kHeightProperty, &value)) return 0;
    return value;
}

bool PictureHasAlphaChannel(TAVIpictureStruct* picture) {
    bool value = false;
    if (!picture || !TAVIGetPropValueBoolean(picture, kAlphaProperty, &value)) return false;
    return value;
}

TAVIpictureStruct* NewPictureWithAlphaChannel(int32_t width, int32_t height) {
    // Sides below 1 and hosts older than kFirstHostWithAlphaPictures get null before any instance
    // is made; there is no upper bound here, unlike the three-argument form.
    if (width <= 0 || height <= 0 || HostVersion() < kFirstHostWithAlphaPictures) return nullptr;
    // The instance is made unconstructed; its declared constructor is then found and run on it,
    // the way a program makes one.
    twFreeLater made(TAVInewInstance(kPictureClass));
    if (!made.Object()) return nullptr;
    // Construction carries the constructor and its arguments through the single data pointer the
    // exception handler passes on.
    struct Construction {
        PictureConstructor construct;
        TAVIobjectStruct* picture;
        int32_t width, height;
    } call{reinterpret_cast<PictureConstructor>(TAVILoadObjectMethod(made.Object(), kConstructorDeclaration)),
           made.Object(), width, height};
    if (!call.construct) return nullptr;
    // The constructor raises when the host has no memory for the pixels; the
    // handler keeps that from reaching the program, which gets nil instead.
    auto construct = [](void* data) noexcept {
        auto* c = static_cast<Construction*>(data);
        c->construct(c->picture, c->width, c->height);
    };
    // A non-zero answer means the constructor raised; the half-made instance stays in made and is
    // not handed out.
    if (TAVICallFunctionWithExceptionHandler(construct, &call) != 0) return nullptr;
    return made.TakeObject();
}

TAVIpictureStruct* NewPictureWithAlphaChannel(int32_t width, int32_t height, bool withAlpha) {
    if (!PictureSizeAllowed(width, height)) return nullptr;
    if (withAlpha)
        if (TAVIpictureStruct* made = NewPictureWithAlphaChannel(width, height)) return made;
    return NewPlainPicture(width, height);
}

TAVIpictureStruct* CopyMask(TAVIpictureStruct* picture) {
    if (!picture) return nullptr;
    // Looked up on every call; a host without the method gives nil.
    auto copier = reinterpret_cast<MaskCopier>(TAVILoadObjectMethod(picture, kCopyMaskDeclaration));
    return copier ? copier(picture) : nullptr;
}

bool AssignMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask) {
    if (!picture) return false;
    auto setter = reinterpret_cast<MaskSetter>(TAVILoadObjectMethod(picture, kMaskSetterDeclaration));
    if (!setter) return false;
    setter(picture, mask);
    return true;
}

bool GraphicsDrawPicture(TAVIgraphicsStruct* graphics, TAVIpictureStruct* dest, TAVIpictureStruct* source,
                         int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                         int32_t sh) {
    // The host draw needs both a graphics object and a source; without either, or without a
    // DrawPicture method, OwnCopy is tried.
    if (graphics && source) {
        if (auto draw = reinterpret_cast<PictureDrawer>(TAVILoadObjectMethod(graphics, kDrawPictureDeclaration))) {
            // The host draw returns nothing, so true means only that it was called.
            draw(graphics, source, x, y, w, h, sx, sy, sw, sh);
            return true;
        }
    }
    return OwnCopy(dest, source, x, y, w, h, sx, sy, sw, sh);
}

bool GraphicsDrawPicture(TAVIpictureStruct* dest, TAVIpictureStruct* source, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    // The destination's graphics object is held for the call; a nil dest gives none, and OwnCopy
    // then answers false for it.
    twFreeLater graphics(dest ? TAVIGetPictureGraphics(dest) : nullptr);
    return GraphicsDrawPicture(graphics.Object(), dest, source, x, y, w, h, sx, sy, sw, sh);
}

bool OwnCopy(TAVIpictureStruct* dest, TAVIpictureStruct* source, int32_t x, int32_t y, int32_t w, int32_t h,
             int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    // Only a whole unscaled copy qualifies. (0,0,10,10) from (0,0,10,10) passes, while a draw at
    // x=5 or with sw=20 answers false.
    if (!dest || !source || x || y || sx || sy || w != sw || h != sh) return false;
    TAVIpictureDescription from{};
    // The source is locked first and unlocked on every path after; the destination is unlocked
    // only when its own lock held.
    if (!TAVILockPictureDescriptionX(source, &from, kDescriptionGDImage)) return false;
    bool copied = false;
    TAVIpictureDescription to{};
    if (TAVILockPictureDescriptionX(dest, &to, kDescriptionGDImage)) {
        auto* in = static_cast<gdImage*>(from.handle);
        auto* out = static_cast<gdImage*>(to.handle);
        // The lock may hand back another description type, so both types are checked again. The
        // whole image is copied, not w x h, and that is why the sizes must match exactly.
        if (from.pictureType == kDescriptionGDImage && to.pictureType == kDescriptionGDImage &&
            IsTrueColorImage(in) && IsTrueColorImage(out) && in->sx == out->sx && in->sy == out->sy) {
            // Each row is copied through its own row-table entry at 4 bytes a pixel: a 100 x 50
            // image takes 50 copies of 400 bytes.
            for (int r = 0; r < in->sy; ++r) std::memcpy(out->tpixels[r], in->tpixels[r], size_t(in->sx) * 4);
            copied = true;
        }
        TAVIUnlockPictureDescription(dest);
    }
    TAVIUnlockPictureDescription(source);
    // The destination's cache is cleared whether or not any rows were copied.
    TAVIPictureClearCache(dest);
    return copied;
}

// ---- Copies

TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture) {
    // A nil picture or an unreadable size gives 0 x 0 and so nil.
    return DuplicatePicture(picture, GetPictureWidth(picture), GetPictureHeight(picture));
}

TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    if (!picture || width <= 0 || height <= 0) return nullptr;
    // An alpha source keeps its alpha channel; any other source gets a mask-flavoured copy that
    // carries the source's own mask.
    if (PictureHasAlphaChannel(picture)) return CopyWithAlpha(picture, width, height);
    return CopyUnmasked(picture, width, height, MaskOfCopy::Source, nullptr);
}

TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture, TAVIpictureStruct* newMask) {
    // A nil mask means the ordinary copy, which keeps the source's flavour; the nil-picture check
    // follows, because that path checks for nil itself.
    if (!newMask) return DuplicatePicture(picture);
    if (!picture) return nullptr;
    return DuplicatePicture(picture, newMask, GetPictureWidth(picture), GetPictureHeight(picture));
}

TAVIpictureStruct* DuplicatePicture(TAVIpictureStruct* picture, TAVIpictureStruct* newMask, int32_t width,
                                    int32_t height) {
    if (!newMask) return DuplicatePicture(picture, width, height);
    if (!picture || width <= 0 || height <= 0) return nullptr;
    // Always the mask flavour, whatever the source is.
    return CopyUnmasked(picture, width, height, MaskOfCopy::Given, newMask);
}

TAVIpictureStruct* DuplicatePictureWithoutMaskOrAlpha(TAVIpictureStruct* picture) {
    return DuplicatePictureWithoutMaskOrAlpha(picture, GetPictureWidth(picture), GetPictureHeight(picture));
}

TAVIpictureStruct* DuplicatePictureWithoutMaskOrAlpha(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    if (!picture || width <= 0 || height <= 0) return nullptr;
    if (PictureHasAlphaChannel(picture)) return CopyWithAlpha(picture, width, height);
    return CopyUnmasked(picture, width, height, MaskOfCopy::None, nullptr);
}

// The Clone names only forward: ClonePicture drops the mask, ClonePictureWithMask keeps it.
TAVIpictureStruct* ClonePicture(TAVIpictureStruct* picture) { return DuplicatePictureWithoutMaskOrAlpha(picture); }
TAVIpictureStruct* ClonePicture(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    return DuplicatePictureWithoutMaskOrAlpha(picture, width, height);
}
TAVIpictureStruct* ClonePictureWithMask(TAVIpictureStruct* picture) { return DuplicatePicture(picture); }
TAVIpictureStruct* ClonePictureWithMask(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    return DuplicatePicture(picture, width, height);
}

// The width and height are checked only by NewPlainPicture. The source's mask is not taken off
// before it is drawn here, unlike in CopyUnmasked.
TAVIpictureStruct* ConvertToPictureWithMask(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    if (!picture) return nullptr;
    TAVIpictureStruct* copy = NewPlainPicture(width, height);
    if (!copy) return nullptr;
    DrawAt00(copy, picture, width, height);
    // When CopyMask gives nil, the setter is called with nil, which leaves the copy without a
    // mask; the setter's answer is not checked.
    twFreeLater mask(CopyMask(picture));
    AssignMask(copy, mask.Object());
    return copy;
}

// ---- Masks

bool AddPictureMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask) {
    return AddPictureMask(picture, mask, GetPictureWidth(picture), GetPictureHeight(picture));
}

bool AddPictureMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || !picture) return false;
    // A nil mask counts as success, with nothing drawn.
    if (!mask) return true;
    // true makes the picture's mask when it has none, so the draw below always has a target once
    // this passes.
    twFreeLater own(TAVIGetPictureMask(picture, true));
    if (!own.Object()) return false;
    return DrawAt00(own.Object(), mask, width, height);
}

TAVIpictureStruct* CreatePictureWithMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask, bool copy) {
    return CreatePictureWithMask(picture, mask, copy, GetPictureWidth(picture), GetPictureHeight(picture));
}

TAVIpictureStruct* CreatePictureWithMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask, bool copy,
                                         int32_t width, int32_t height) {
    if (!picture) return nullptr;
    // With no mask, the picture itself comes back with one more reference, whatever copy says.
    if (!mask) return NewReference(picture);
    // Without copy, the mask is drawn into the picture's own mask; a failed draw gives nil and no
    // new reference.
    if (!copy) return AddPictureMask(picture, mask, width, height) ? NewReference(picture) : nullptr;
    twFreeLater made(NewPlainPicture(width, height));
    if (!made.Object()) return nullptr;
    // The new picture's mask is made before anything is drawn, so a failure here returns nil and
    // made is left to twFreeLater.
    twFreeLater madeMask(TAVIGetPictureMask(made.Object(), true));
    if (!madeMask.Object()) return nullptr;
    DrawAt00(made.Object(), picture, width, height);
    DrawAt00(madeMask.Object(), mask, width, height);
    return made.TakeObject();
}

TAVIpictureStruct* BitmapPicture(TAVIpictureStruct* picture) {
    if (!picture) return nullptr;
    // Kinds 0 and 1 get a copy through DuplicatePicture; any other kind, kind 3 included, comes
    // back as the same picture, referenced.
    if (TAVIGetPictureType(picture) <= 1) return DuplicatePicture(picture);
    return NewReference(picture);
}
