// The declarations qvrpicture registers: one class extension of "Picture",
// its methods in the order the host lists them.
#include "described.h"
#include "picture_methods.h"
#include "registration.h"

namespace {

// The text under the empty name speaks for the plug-in's whole method set; the one under "Picture"
// goes with the class that gPictureExtension extends.
TAV_DESCRIBING("", "Turns, mirrors and copies the host's pictures, reading and writing their pixels through the cairo surface, GdkPixmap or GD image behind each; failures give nil, not exceptions.")
TAV_DESCRIBING("Picture", "The host's picture class, given rotation, mirroring and copying methods; each works on the picture it is called on.")

// Every method works in console applications too.
constexpr uint32_t kFlags = kConsoleBitSafe;

// Before 2011.04 colours have no fourth byte to default.
const char kRotateDeclaration[] = TAV_DESCRIBED("RotateQVR(angle as double, background as color = &cFFFFFFFF) as picture",
    "A new picture of this one turned counter-clockwise by angle degrees in three shears, the corners it uncovers filled with background, alpha byte included; nil when the picture cannot be read or made.",
    "");
// The same method and text shape as kRotateDeclaration, with the default background written in six
// hex digits instead of eight; PictureExtensionFor puts it in the table's first slot for a host
// version below kFirstHostWithAlphaPictures.
const char kRotateDeclarationWithoutAlpha[] = TAV_DESCRIBED("RotateQVR(angle as double, background as color = &cFFFFFF) as picture",
    "The same rotation for hosts whose colours have no alpha byte: a new picture turned counter-clockwise by angle degrees, the uncovered corners filled with background; nil on failure.",
    "");

// Order matters: PictureExtensionFor rewrites entry 0 by position, so RotateQVR must stay first.
// CloneQVR appears four times, told apart by the parameter lists in its declarations; each entry's
// function takes the picture first and then the declared parameters in the same order, and every
// entry carries kFlags.
TAVImethodDefinition gPictureMethods[] = {
    {Fn<twRotate>(), nullptr, kRotateDeclaration, kFlags, 0, nullptr},
    {Fn<RotateImageAndMaskQVR>(), nullptr, TAV_DESCRIBED("RotateImageAndMaskQVR(angle as double, cut as boolean = False) as picture",
        "A new picture of this one turned by angle degrees together with its mask (an alpha channel becomes a mask), cut back to the source's own size when cut is true; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twRotate90>(), nullptr, TAV_DESCRIBED("Rotate90QVR as picture",
        "A new picture of this one turned a quarter counter-clockwise, width and height swapped, pixel for pixel; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twRotate180>(), nullptr, TAV_DESCRIBED("Rotate180QVR as picture",
        "A new picture of this one turned upside down, pixel for pixel; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twRotate270>(), nullptr, TAV_DESCRIBED("Rotate270QVR as picture",
        "A new picture of this one turned a quarter clockwise, width and height swapped, pixel for pixel; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twRotateMemory>(), nullptr, TAV_DESCRIBED("RotateMemoryQVR(angle as double) as Int64",
        "The number of bytes the pictures of a rotation by angle degrees would take, reckoned from the sizes alone without rotating anything.",
        ""), kFlags, 0, nullptr},
    {Fn<MirrorQVR>(), nullptr, TAV_DESCRIBED("MirrorQVR as picture",
        "A new picture of this one mirrored both ways, which is a half turn; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<VMirrorQVR>(), nullptr, TAV_DESCRIBED("VMirrorQVR as picture",
        "A new picture of this one flipped top to bottom; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<HMirrorQVR>(), nullptr, TAV_DESCRIBED("HMirrorQVR as picture",
        "A new picture of this one flipped left to right; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<MirrorPictureQVR>(), nullptr, TAV_DESCRIBED("MirrorPictureQVR as boolean",
        "Mirrors this picture's own pixels both ways in place and answers true, or false when they cannot be reached.",
        ""), kFlags, 0, nullptr},
    {Fn<VMirrorPictureQVR>(), nullptr, TAV_DESCRIBED("VMirrorPictureQVR as boolean",
        "Flips this picture's own rows top to bottom in place and answers true, or false when they cannot be reached.",
        ""), kFlags, 0, nullptr},
    {Fn<HMirrorPictureQVR>(), nullptr, TAV_DESCRIBED("HMirrorPictureQVR as boolean",
        "Flips this picture's own pixels left to right in place and answers true, or false when they cannot be reached.",
        ""), kFlags, 0, nullptr},
    {Fn<twClonePicture>(), nullptr, TAV_DESCRIBED("CloneQVR as picture",
        "A new copy of this picture with its mask or alpha channel; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twClonePicture2>(), nullptr, TAV_DESCRIBED("CloneQVR(width as integer, height as integer) as picture",
        "A new copy of this picture of the given size, the top-left region copied unscaled (cropped, or padded as the host makes new pictures); nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twClonePictureMask>(), nullptr, TAV_DESCRIBED("CloneQVR(NewMask as Picture) as picture",
        "A new copy of this picture whose mask is drawn from NewMask, or a plain copy when NewMask is nil; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twClonePictureMask2>(), nullptr, TAV_DESCRIBED("CloneQVR(NewMask as Picture, width as integer, height as integer) as picture",
        "A new copy of this picture of the given size, unscaled, whose mask is drawn from NewMask; nil on failure.",
        ""), kFlags, 0, nullptr},
    {Fn<twBitmapPicture>(), nullptr, TAV_DESCRIBED("BitmapQVR as picture",
        "This picture in bitmap form: a bitmap copy of a picture the host keeps otherwise, or this same picture when it is a bitmap already.",
        ""), kFlags, 0, nullptr},
};

// The method count is taken from the array with sizeof, so adding or removing a method needs no
// other edit; the record is stamped with kTAVIRecordVersionCurrent, and every member past the
// method table is left null, zero or empty.
TAVIclassDefinition gPictureExtension = {
    kTAVIRecordVersionCurrent, "Picture", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0,
    gPictureMethods, sizeof gPictureMethods / sizeof gPictureMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

}  // namespace

// One static extension serves every call: the declaration chosen here is written into the shared
// table, so the host version of the latest call decides what every caller's pointer shows. For
// example, a host version below kFirstHostWithAlphaPictures gets the declaration whose default
// background has no alpha byte.
TAVIclassDefinition* PictureExtensionFor(double hostVersion) {
    // Only the declaration string changes; the function stays twRotate, which takes the background
    // as a uint32_t either way, so the two defaults reach it as different numbers.
    gPictureMethods[0].declaration =
        hostVersion < kFirstHostWithAlphaPictures ? kRotateDeclarationWithoutAlpha : kRotateDeclaration;
    return &gPictureExtension;
}
