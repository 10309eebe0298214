// Mirrors: into a new picture through both formats' rules, or in place by
// moving whole 32-bit pixels (in-place editing only ever binds 4-byte formats).
#include <cstring>

#include "data.h"
#include "picture_editor.h"
#include "picture_methods.h"
#include "pixel_rows.h"

namespace {

struct Flip {
    bool rows;     // row y lands on row h - 1 - y
    bool columns;  // column x lands on column w - 1 - x
};

// Null when the source cannot be read or the new picture cannot be made; otherwise every source
// row is written into the row destRow picks before the writer renders.
TAVIpictureStruct* MirroredCopy(TAVIpictureStruct* picture, Flip flip) {
    PictureReader reader;
    if (!reader.GetPictureReader(picture)) return nullptr;
    PictureWriter writer;
    if (!writer.NewPictureWriter(reader)) return nullptr;
    const int32_t w = reader.width, h = reader.height;
    RowAddresses in(reader), out(writer);
    // With h = 5 and rows flipped, source row 0 goes to out[4], row 1 to out[3], and row 2 stays
    // at out[2].
    auto destRow = [&](int32_t y) { return out[flip.rows ? h - 1 - y : y]; };
    // Rows move as raw bytes only when no pixel changes format and column order is kept; a
    // horizontal flip always takes the per-format path, even between equal formats.
    if (!flip.columns && reader.pixelFormat == writer.pixelFormat) {
        // The same format on both sides: rows move as bytes.
        for (int32_t y = 0; y < h; ++y) std::memcpy(destRow(y), in[y], size_t(w) * reader.bytesPerPixel);
    } else {
        WithPixelFormats(reader.pixelFormat, writer.pixelFormat, [&](auto inRules, auto outRules) {
            using In = decltype(inRules);
            using Out = decltype(outRules);
            for (int32_t y = 0; y < h; ++y) {
                if (flip.columns)
                    ReversePixels<In, Out>(in[y], destRow(y), w);
                else
                    CopyPixels<In, Out>(in[y], destRow(y), w);
            }
        });
    }
    return writer.RenderPictureWriter();
}

// Reverses the order of a row's 32-bit pixels in place.
void ReverseWords(uint8_t* row, int32_t w) {
    // Swaps pixel i with pixel w - 1 - i until the indices meet: for w = 5, 0 with 4 and 1 with 3,
    // leaving 2; w of 0 or 1 changes nothing.
    for (int32_t i = 0, j = w - 1; i < j; ++i, --j) {
        uint32_t left = LoadWord(row + 4 * i);
        StoreWord(row + 4 * i, LoadWord(row + 4 * j));
        StoreWord(row + 4 * j, left);
    }
}

// Row `dest` becomes `source` reversed; the two must not overlap.
void CopyReversedWords(const uint8_t* source, uint8_t* dest, int32_t w) {
    for (int32_t i = 0; i < w; ++i) std::memcpy(dest + 4 * i, source + 4 * (w - 1 - i), 4);
}

}  // namespace

TAVIpictureStruct* VMirrorQVR(TAVIpictureStruct* picture) { return MirroredCopy(picture, {true, false}); }
TAVIpictureStruct* HMirrorQVR(TAVIpictureStruct* picture) { return MirroredCopy(picture, {false, true}); }
TAVIpictureStruct* MirrorQVR(TAVIpictureStruct* picture) { return MirroredCopy(picture, {true, true}); }

// Swaps row k with row h - 1 - k through a scratch row of rowBytes, padding included; an odd
// height's middle row stays put. False when the rows or the scratch memory cannot be had.
bool VMirrorPictureQVR(TAVIpictureStruct* picture) {
    PictureEditor editor;
    if (!editor.GetPictureEditor(picture)) return false;
    fmFreeMemoryLater buffer(AllocateClearMemory(editor.rowBytes));
    if (!buffer.Get()) return false;
    const int32_t h = editor.height;
    for (int32_t k = 0; k < h / 2; ++k) {
        uint8_t* top = editor.GetRow(k);
        uint8_t* bottom = editor.GetRow(h - 1 - k);
        std::memcpy(buffer.Get(), top, editor.rowBytes);
        std::memcpy(top, bottom, editor.rowBytes);
        std::memcpy(bottom, buffer.Get(), editor.rowBytes);
    }
    return true;
}

bool HMirrorPictureQVR(TAVIpictureStruct* picture) {
    PictureEditor editor;
    if (!editor.GetPictureEditor(picture)) return false;
    // Rows are reached in order from row 0 through AddPixelRow, and each row's pixels are reversed
    // where they lie, so no scratch memory is needed.
    uint8_t* row = editor.GetRow(0);
    for (int32_t y = 0; y < editor.height; ++y) {
        ReverseWords(row, editor.width);
        row = editor.AddPixelRow();
    }
    return true;
}

// The top row is saved first because CopyReversedWords overwrites it with the reversed bottom row
// before the bottom row is rebuilt from the saved copy.
bool MirrorPictureQVR(TAVIpictureStruct* picture) {
    PictureEditor editor;
    if (!editor.GetPictureEditor(picture)) return false;
    fmFreeMemoryLater buffer(AllocateClearMemory(editor.rowBytes));
    if (!buffer.Get()) return false;
    auto* saved = static_cast<uint8_t*>(buffer.Get());
    const int32_t w = editor.width, h = editor.height;
    for (int32_t k = 0; k < h / 2; ++k) {
        uint8_t* top = editor.GetRow(k);
        uint8_t* bottom = editor.GetRow(h - 1 - k);
        std::memcpy(saved, top, size_t(w) * 4);
        CopyReversedWords(bottom, top, w);
        CopyReversedWords(saved, bottom, w);
    }
    // An odd height leaves a middle row that pairs with itself: for h = 5 the loop does rows 0 and
    // 4, then 1 and 3, and this line reverses row 2.
    if (h % 2) ReverseWords(editor.GetRow(h / 2), w);
    return true;
}
