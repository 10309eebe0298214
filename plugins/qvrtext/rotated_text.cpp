// Drawing and measuring text at an angle. On this system the plug-in does
// neither: both methods check their arguments, read the text settings a
// drawing would use, and raise "UnsupportedOperationException", which a
// program catches like any other. A nil text is no error: there is nothing
// to draw or measure.
#include "rotated_text.h"

#include "errors.h"
#include "free_later.h"

namespace {

constexpr const char* kNotSupported = "Not supported on Linux";

// What a drawing takes from the graphics object, with the value assumed for
// a setting the host does not hand out.
struct TextSettings {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    uint32_t foreColor = 0;
    int32_t textUnit = 1;
    int32_t textSize = 12;
    TAVIstringStruct* textFont = nullptr;  // with the reference the host handed over
};

// Measuring has no use for the colour.
TextSettings ReadTextSettings(TAVIgraphicsStruct* graphics, bool withColor) {
    TextSettings settings;
    TAVIGetPropValueBoolean(graphics, "Bold", &settings.bold);
    TAVIGetPropValueBoolean(graphics, "Italic", &settings.italic);
    TAVIGetPropValueBoolean(graphics, "Underline", &settings.underline);
    if (withColor) TAVIGetPropValueColor(graphics, "ForeColor", &settings.foreColor);
    TAVIGetPropValueInteger(graphics, "TextUnit", &settings.textUnit);
    TAVIGetPropValueInteger(graphics, "TextSize", &settings.textSize);
    if (!TAVIGetPropValueString(graphics, "TextFont", &settings.textFont)) settings.textFont = nullptr;
    return settings;
}

bool CheckGraphics(TAVIgraphicsStruct* graphics) {
    if (graphics) return true;
    RaiseException("NilObjectException", "Graphics is nil", kTAVIEncodingASCII);
    return false;
}

}  // namespace

void DrawRotatedText(TAVIgraphicsStruct* graphics, double, TAVIstringStruct* text, int32_t, int32_t, bool, double,
                     bool, int32_t) {
    if (!text || !CheckGraphics(graphics)) return;
    const TextSettings settings = ReadTextSettings(graphics, true);
    twFreeLater font(nullptr, settings.textFont);
    RaiseException("UnsupportedOperationException", kNotSupported, kTAVIEncodingASCII);
}

bool MeasureRotatedText(TAVIgraphicsStruct* graphics, TAVIstringStruct* text, double* width, double* height,
                        int32_t) {
    // The program's variables hold no size on any path that measures nothing.
    if (width) *width = 0.0;
    if (height) *height = 0.0;
    if (!text || !CheckGraphics(graphics)) return false;
    const TextSettings settings = ReadTextSettings(graphics, false);
    twFreeLater font(nullptr, settings.textFont);
    RaiseException("UnsupportedOperationException", kNotSupported, kTAVIEncodingASCII);
    return false;
}
