// The declarations qvrpicture registers: one class extension of "Picture",
// its methods in the order the host lists them.
#include "picture_methods.h"
#include "registration.h"

namespace {


// Every method works in console applications too.
constexpr uint32_t kFlags = kConsoleBitSafe;

// Before 2011.04 colours have no fourth byte to default.
const char kRotateDeclaration[] = "RotateQVR(angle as double, background as color = &cFFFFFFFF) as picture";
const char kRotateDeclarationWithoutAlpha[] = "RotateQVR(angle as double, background as color = &cFFFFFF) as picture";

TAVImethodDefinition gPictureMethods[] = {
    {Fn<twRotate>(), nullptr, kRotateDeclaration, kFlags, 0, nullptr},
    {Fn<RotateImageAndMaskQVR>(), nullptr, "RotateImageAndMaskQVR(angle as double, cut as boolean = False) as picture", kFlags, 0, nullptr},
    {Fn<twRotate90>(), nullptr, "Rotate90QVR as picture", kFlags, 0, nullptr},
    {Fn<twRotate180>(), nullptr, "Rotate180QVR as picture", kFlags, 0, nullptr},
    {Fn<twRotate270>(), nullptr, "Rotate270QVR as picture", kFlags, 0, nullptr},
    {Fn<twRotateMemory>(), nullptr, "RotateMemoryQVR(angle as double) as Int64", kFlags, 0, nullptr},
    {Fn<MirrorQVR>(), nullptr, "MirrorQVR as picture", kFlags, 0, nullptr},
    {Fn<VMirrorQVR>(), nullptr, "VMirrorQVR as picture", kFlags, 0, nullptr},
    {Fn<HMirrorQVR>(), nullptr, "HMirrorQVR as picture", kFlags, 0, nullptr},
    {Fn<MirrorPictureQVR>(), nullptr, "MirrorPictureQVR as boolean", kFlags, 0, nullptr},
    {Fn<VMirrorPictureQVR>(), nullptr, "VMirrorPictureQVR as boolean", kFlags, 0, nullptr},
    {Fn<HMirrorPictureQVR>(), nullptr, "HMirrorPictureQVR as boolean", kFlags, 0, nullptr},
    {Fn<twClonePicture>(), nullptr, "CloneQVR as picture", kFlags, 0, nullptr},
    {Fn<twClonePicture2>(), nullptr, "CloneQVR(width as integer, height as integer) as picture", kFlags, 0, nullptr},
    {Fn<twClonePictureMask>(), nullptr, "CloneQVR(NewMask as Picture) as picture", kFlags, 0, nullptr},
    {Fn<twClonePictureMask2>(), nullptr, "CloneQVR(NewMask as Picture, width as integer, height as integer) as picture", kFlags, 0, nullptr},
    {Fn<twBitmapPicture>(), nullptr, "BitmapQVR as picture", kFlags, 0, nullptr},
};

TAVIclassDefinition gPictureExtension = {
    kTAVIRecordVersionCurrent, "Picture", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0,
    gPictureMethods, sizeof gPictureMethods / sizeof gPictureMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

}  // namespace

TAVIclassDefinition* PictureExtensionFor(double hostVersion) {
    gPictureMethods[0].declaration =
        hostVersion < kFirstHostWithAlphaPictures ? kRotateDeclarationWithoutAlpha : kRotateDeclaration;
    return &gPictureExtension;
}
