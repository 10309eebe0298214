// The declarations qvrtext registers: one extension of "Graphics" with its
// two methods, neither of them marked for console programs.
#include "described.h"
#include "registration.h"
#include "rotated_text.h"

namespace {

// The descriptions promise what rotated_text.cpp does: a nil graphics object makes CheckGraphics
// raise NilObjectException with the message "Graphics is nil", and a nil text returns before any
// check, so a description edited here must still match that code.
TAV_DESCRIBING("", "Rotated text on the host's graphics objects, which Linux does not draw: both methods raise an exception a program can catch.")
TAV_DESCRIBING("Graphics", "The host's graphics class, given the rotated-text methods; a nil graphics object raises NilObjectException \"Graphics is nil\".")

TAVImethodDefinition gGraphicsMethods[] = {
    {Fn<DrawRotatedText>(), nullptr,
     TAV_DESCRIBED("DrawRotatedTextQVR(Rotation as double, text as string, x as integer, y as integer, "
                   "Center as Boolean = false, alpha as double = 1.0, NoSwapY as boolean = false, "
                   "FontWidth as Integer = 0)",
                   "Would draw text at an angle; on Linux it reads the graphics' text settings and raises "
                   "\"Not supported on Linux\" instead, drawing nothing (a nil text does nothing).",
                   "NilObjectException, UnsupportedOperationException"),
     0, 0, nullptr},
    {Fn<MeasureRotatedText>(), nullptr,
     TAV_DESCRIBED("MeasureRotatedTextQVR(text as string, byref Width as double, byref Height as double, "
                   "FontWidth as Integer = 0) as Boolean",
                   "Would measure text drawn at an angle; on Linux it sets Width and Height to 0, raises "
                   "\"Not supported on Linux\" and answers false (a nil text only answers false).",
                   "NilObjectException, UnsupportedOperationException"),
     0, 0, nullptr},
};

// Fields are positional, so a slot added or moved shifts every later one. The method count comes
// from the array itself, 2 today, so a method added to gGraphicsMethods is counted without
// touching this record.
TAVIclassDefinition gGraphicsExtension = {
    kTAVIRecordVersionCurrent, "Graphics", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gGraphicsMethods, sizeof gGraphicsMethods / sizeof gGraphicsMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

}  // namespace

// The record is a namespace-scope object that lasts the whole process, and this call's result is
// what PluginEntry hands to MyPluginEnde.
int32_t RegisterTextDeclarations() { return MyTAVIRegisterClassExtension(&gGraphicsExtension); }
