// ScreenshotFromStringQVR through the host, on a console host's pictures.
// Input: width, height and row bytes as small signed numbers (bytes 0 and 1,
// and bytes 2-3 little-endian), the string after them. The answer is nil or a
// picture of the width and height asked for.
#include "graphics/pictures.h"
#include "host_path.h"

namespace {

using FromString = TAVIpictureStruct* (*)(int32_t, int32_t, int32_t, TAVIstringStruct*);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto fromString = fuzz::StartedMember<FromString>("qvrscreenshot", "ScreenshotFromStringQVR", 4);
    if (size < 4) return 0;
    const int32_t width = int8_t(data[0]), height = int8_t(data[1]), rowBytes = int16_t(data[2] | data[3] << 8);
    const uint64_t mark = fuzz::LedgerMark();
    {
        fuzz::Values values;
        TAVIstringStruct* string = values.String(std::string_view(reinterpret_cast<const char*>(data + 4), size - 4));
        auto* picture = reinterpret_cast<TAVIpictureStruct*>(
            values.Keep(reinterpret_cast<TAVIobjectStruct*>(fromString(width, height, rowBytes, string))));
        if (picture) FUZZ_CHECK(tavhost::PictureWidth(picture) == width && tavhost::PictureHeight(picture) == height);
    }
    fuzz::CheckLedgerSince(mark);
    return 0;
}
