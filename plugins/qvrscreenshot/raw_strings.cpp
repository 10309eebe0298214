// Raw screen strings: capturing into one has no Linux form; decoding one
// into a picture goes through the pure decoder into a picture writer.
#include <initializer_list>

#include "data.h"
#include "picture_editor.h"
#include "screenshot_decoding.h"
#include "screenshot_methods.h"

namespace {

TAVIstringStruct* NoScreenString(int32_t* width, int32_t* height, int32_t* rowBytes) {
    for (int32_t* size : {width, height, rowBytes})
        if (size) *size = 0;
    return nullptr;
}

}  // namespace

TAVIstringStruct* ScreenshotStringDisplayQVR(int32_t* width, int32_t* height, int32_t* rowBytes, int32_t) {
    return NoScreenString(width, height, rowBytes);
}

TAVIstringStruct* ScreenshotStringQVR(int32_t* width, int32_t* height, int32_t* rowBytes) {
    return NoScreenString(width, height, rowBytes);
}

TAVIpictureStruct* ScreenshotFromStringQVR(int32_t width, int32_t height, int32_t rowBytes, TAVIstringStruct* data) {
    const screenshot::RawSizes sizes{width, height, rowBytes};
    if (!screenshot::RawSizesValid(sizes)) return nullptr;
    twData bytes(data);
    if (!bytes.GetData() || !screenshot::RawStringHolds(sizes, bytes.Length())) return nullptr;
    PictureWriter writer;
    if (!writer.NewPictureWriter(width, height)) return nullptr;
    // The writer's rows from the top, wherever its back end keeps them.
    fmFreeMemoryLater table(AllocateClearMemory(int64_t(sizeof(uint8_t*)) * height));
    auto* rows = static_cast<uint8_t**>(table.Get());
    if (!rows) return nullptr;
    const RowAddresses rowAt(writer);
    for (int32_t row = 0; row < height; ++row) rows[row] = rowAt[row];
    if (!screenshot::DecodeRawPicture(reinterpret_cast<const uint8_t*>(bytes.GetData()), bytes.Length(), sizes,
                                      writer.pixelFormat, rows))
        return nullptr;
    return writer.RenderPictureWriter();
}
