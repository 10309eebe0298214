// The declarations qvrtext registers: one extension of "Graphics" with its
// two methods, neither of them marked for console programs.
#include "registration.h"
#include "rotated_text.h"

namespace {


TAVImethodDefinition gGraphicsMethods[] = {
    {Fn<DrawRotatedText>(), nullptr,
     "DrawRotatedTextQVR(Rotation as double, text as string, x as integer, y as integer, Center as Boolean = false, "
     "alpha as double = 1.0, NoSwapY as boolean = false, FontWidth as Integer = 0)",
     0, 0, nullptr},
    {Fn<MeasureRotatedText>(), nullptr,
     "MeasureRotatedTextQVR(text as string, byref Width as double, byref Height as double, FontWidth as Integer = 0) "
     "as Boolean",
     0, 0, nullptr},
};

TAVIclassDefinition gGraphicsExtension = {
    kTAVIRecordVersionCurrent, "Graphics", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0, gGraphicsMethods, sizeof gGraphicsMethods / sizeof gGraphicsMethods[0],
    nullptr, 0, {}, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, {},
};

}  // namespace

int32_t RegisterTextDeclarations() { return MyTAVIRegisterClassExtension(&gGraphicsExtension); }
