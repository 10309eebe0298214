// Pictures of desktop applications drawn with cairo: the description hands
// out the picture's cairo context, whose target is an image surface whose
// pixels are the picture's own.
#include "loaders.h"
#include "picture_copies.h"
#include "picture_editor.h"

bool PictureEditor::GetPictureEditorCairoContext(TAVIpictureStruct* target, bool, bool, bool withAlpha) {
    if (!TAVILockPictureDescriptionX(target, &description, kDescriptionCairoContext)) return false;
    IsDesktop = true;
    auto* context = static_cast<cairo_t*>(description.handle);
    cairo_surface_t* surface = nullptr;
    if (context && description.pictureType == kDescriptionCairoContext && LoadCairo())
        surface = loaded::_cairo_get_target(context);
    if (surface) {
        uint8_t* data = loaded::_cairo_image_surface_get_data(surface);
        int columns = loaded::_cairo_image_surface_get_width(surface);
        int rows = loaded::_cairo_image_surface_get_height(surface);
        int stride = loaded::_cairo_image_surface_get_stride(surface);
        int format = loaded::_cairo_image_surface_get_format(surface);
        // Only surfaces of 32-bit pixels are read as such: rows of any other
        // format are shorter than the layer would walk.
        bool wordPixels = format == kCairoFormatARGB32 || format == kCairoFormatRGB24;
        if (data && columns > 0 && rows > 0 && stride > 0 && wordPixels && stride / 4 >= columns) {
            Bind(target, withAlpha ? kFormatCairoARGB : kFormatCairoRGB, data, stride, rows, columns);
            cairoSurface = surface;
            return true;
        }
    }
    TAVIUnlockPictureDescription(target);
    return false;
}
