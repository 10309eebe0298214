// Pictures of desktop applications kept as a GdkPixmap on the X server. Its
// pixels are reached only through a copy into a pixbuf: reading works,
// writing into the copy never reaches the picture.
#include "gdk_calls.h"
#include "picture_copies.h"
#include "picture_editor.h"

bool PictureEditor::GetPictureEditorGdkPixmap(TAVIpictureStruct* target, bool, bool) {
    if (!TAVILockPictureDescriptionX(target, &description, kDescriptionGdkPixmap)) return false;
    IsDesktop = true;
    auto* pixmap = static_cast<GdkDrawable*>(description.handle);
    const GdkPixbufCalls* gdk = nullptr;
    if (pixmap && description.pictureType == kDescriptionGdkPixmap && description.width > 0 &&
        description.height > 0)
        gdk = PixbufCalls();
    if (gdk) {
        // Without a destination GDK makes a pixbuf of packed red, green and
        // blue bytes, no alpha.
        GdkPixbuf* copy = gdk->getFromDrawable(nullptr, pixmap, nullptr, 0, 0, 0, 0, description.width,
                                               description.height);
        uint8_t* pixels = copy ? gdk->getPixels(copy) : nullptr;
        if (pixels) {
            Bind(target, kFormatPackedRGB, pixels, gdk->getRowstride(copy), description.height, description.width);
            pixbuf = copy;
            return true;
        }
        if (copy) gdk->unref(copy);
    }
    TAVIUnlockPictureDescription(target);
    return false;
}
