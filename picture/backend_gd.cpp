// Pictures of console and web applications: GD true-colour images, read at
// the library's public layout. Every row is allocated on its own and reached
// through the image's row table.
#include <gd.h>

#include "picture_copies.h"
#include "picture_editor.h"

bool IsTrueColorImage(const void* handle) {
    auto* image = static_cast<const gdImage*>(handle);
    return image && !image->pixels && image->trueColor && image->tpixels;
}

bool PictureEditor::GetPictureEditorGDImagePtr(TAVIpictureStruct* target, bool, bool) {
    if (!TAVILockPictureDescriptionX(target, &description, kDescriptionGDImage)) return false;
    IsConsole = true;
    auto* image = static_cast<gdImage*>(description.handle);
    // The description's size is walked over the image's rows: it must not
    // promise more than the image has.
    if (description.pictureType == kDescriptionGDImage && IsTrueColorImage(image) && description.width > 0 &&
        description.height > 0 && description.width <= image->sx && description.height <= image->sy) {
        auto** rows = reinterpret_cast<uint8_t**>(image->tpixels);
        Bind(target, kFormatGD, rows[0], 4 * description.width, description.height, description.width);
        rowTable = rows;
        return true;
    }
    TAVIUnlockPictureDescription(target);
    return false;
}
