// The test plug-in: the picture layer's editors, writers and picture copies,
// for what the picture plug-in's methods do not show on their own.
#include <malloc.h>

#include <cstring>

#include "loaders.h"
#include "picture_copies.h"
#include "picture_editor.h"
#include "probe_reports.h"

namespace {

// Copies the editor's format, size, row stride and alpha flag into the report, which starts from
// default values. The remaining checks run only when the editor bound a picture, because they read
// its rows.
void Report(PictureEditor& editor, bool bound, ProbeEditorReport* out) {
    *out = ProbeEditorReport{};
    out->bound = bound;
    out->pixelFormat = editor.pixelFormat;
    out->width = editor.width;
    out->height = editor.height;
    out->rowBytes = editor.rowBytes;
    out->bytesPerPixel = editor.GetBytesPerPixel();
    out->hasAlpha = editor.hasAlpha;
    if (!bound) return;
    uint8_t* first = editor.GetRow(0);
    // Asks for rows at and beyond the height (height and height + 5). The report records whether
    // both answers are the pointer for row zero.
    out->rowPastEndIsRowZero = editor.GetRow(editor.height) == first && editor.GetRow(editor.height + 5) == first;
    // The answer is discarded. The call comes first so that AddPixelRow is tested right after the
    // last row was asked for.
    editor.GetRow(editor.height - 1);
    out->addPixelRowWrapsToZero = editor.AddPixelRow() == first;
    // Both flags start true and are ANDed once per row, so a single mismatching row clears each
    // one. For zero rows they stay true.
    out->rowsContiguous = out->rowsFromTable = true;
    for (int32_t r = 0; r < editor.height; ++r) {
        uint8_t* row = editor.GetRow(r);
        // Contiguous means row r starts r × rowBytes past base. For example, row 3 with rowBytes
        // 64 starts at base + 192.
        out->rowsContiguous &= row == editor.base + intptr_t(r) * editor.rowBytes;
        // This check fails for every row when there is no row table.
        out->rowsFromTable &= editor.rowTable && row == editor.rowTable[r];
    }
    // The row after the last one in the owned buffer is checked to be all zero. With height 10 and
    // rowBytes 40, that spare row starts at byte 400. The buffer's usable size is recorded
    // alongside.
    if (editor.ownedBuffer) {
        const uint8_t* spare = editor.ownedBuffer + intptr_t(editor.height) * editor.rowBytes;
        out->bufferBytes = malloc_usable_size(editor.ownedBuffer);
        out->spareRowZero = true;
        for (int32_t i = 0; i < editor.rowBytes; ++i) out->spareRowZero &= spare[i] == 0;
    }
    // The first pixel is unpacked by the rules of the editor's own pixel format.
    WithPixelFormat(editor.pixelFormat, [&](auto rules) { out->firstPixel = rules.Unpack(first); });
}

}  // namespace

extern "C" {

// The accessor tables for a format code.
void probe_PixelLayout(int32_t code, int32_t* bytes, int32_t* red, int32_t* green, int32_t* blue) {
    // Only the format code is set, so the four answers come from the accessor tables for that code
    // alone, with no picture bound.
    PictureEditor editor;
    editor.pixelFormat = code;
    *bytes = editor.GetBytesPerPixel();
    *red = editor.GetRedOffset();
    *green = editor.GetGreenOffset();
    *blue = editor.GetBlueOffset();
}

// Binds a reader (or an in-place editor) and reports what it bound.
bool probe_BindReader(TAVIpictureStruct* picture, ProbeEditorReport* out) {
    PictureReader reader;
    bool bound = reader.GetPictureReader(picture);
    // The report is written even when binding fails. In that case it holds only the fields copied
    // before the bound check.
    Report(reader, bound, out);
    return bound;
}
bool probe_BindInPlace(TAVIpictureStruct* picture, ProbeEditorReport* out) {
    PictureEditor editor;
    bool bound = editor.GetPictureEditor(picture);
    Report(editor, bound, out);
    return bound;
}

// Makes a writer, fills it with one colour through its pack rule and renders it.
enum ProbeWriterKind { kProbeWriterPlain, kProbeWriterAlpha, kProbeWriterOwnBuffer, kProbeWriterInto };

TAVIpictureStruct* probe_WriteFilled(int32_t kind, TAVIpictureStruct* target, int32_t width, int32_t height,
                                     uint32_t channels, ProbeEditorReport* out) {
    PictureWriter writer;
    bool made = false;
    // A kind outside the four cases leaves `made` false. The function then reports an unbound
    // writer and answers null.
    switch (kind) {
        case kProbeWriterPlain: made = writer.NewPictureWriter(width, height); break;
        case kProbeWriterAlpha: made = writer.NewPictureWriter(width, height, true); break;
        case kProbeWriterOwnBuffer: made = writer.NewPictureWriterLinux(width, height); break;
        case kProbeWriterInto: made = writer.NewPictureWriter(target, width, height); break;
    }
    Report(writer, made, out);
    if (!made) return nullptr;
    // Every pixel of every row gets the same packed value. Pixels sit kBytes apart, so with three
    // pixels of 4 bytes they start at offsets 0, 4 and 8 of the row.
    WithPixelFormat(writer.pixelFormat, [&](auto rules) {
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = writer.GetRow(y);
            for (int32_t x = 0; x < width; ++x) rules.Pack(row + x * rules.kBytes, channels);
        }
    });
    return writer.RenderPictureWriter();
}

// A writer destroyed before it renders.
bool probe_AbandonWriter(int32_t kind, int32_t width, int32_t height) {
    // The writer leaves scope without RenderPictureWriter. The answer says only whether it was
    // made.
    PictureWriter writer;
    return kind == kProbeWriterOwnBuffer ? writer.NewPictureWriterLinux(width, height)
                                         : writer.NewPictureWriter(width, height);
}

bool probe_LoadGTK() { return LoadGTK(); }
bool probe_LoadCairo() { return LoadCairo(); }
bool probe_IsDesktop() { return IsDesktop; }
bool probe_IsConsole() { return IsConsole; }

int32_t probe_PictureWidth(TAVIpictureStruct* picture) { return GetPictureWidth(picture); }
bool probe_PictureHasAlphaChannel(TAVIpictureStruct* picture) { return PictureHasAlphaChannel(picture); }
TAVIpictureStruct* probe_NewPictureWithAlphaChannel(int32_t width, int32_t height) {
    return NewPictureWithAlphaChannel(width, height);
}
TAVIpictureStruct* probe_NewPictureWithAlphaChannel3(int32_t width, int32_t height, bool withAlpha) {
    return NewPictureWithAlphaChannel(width, height, withAlpha);
}
TAVIpictureStruct* probe_CopyMask(TAVIpictureStruct* picture) { return CopyMask(picture); }
bool probe_AssignMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask) { return AssignMask(picture, mask); }
bool probe_OwnCopy(TAVIpictureStruct* dest, TAVIpictureStruct* source, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    return OwnCopy(dest, source, x, y, w, h, sx, sy, sw, sh);
}
bool probe_GraphicsDrawPicture(TAVIpictureStruct* dest, TAVIpictureStruct* source, int32_t w, int32_t h) {
    // Source and destination use the same rectangle, at the origin and w by h in size, so the
    // picture is copied without scaling.
    return GraphicsDrawPicture(dest, source, 0, 0, w, h, 0, 0, w, h);
}
TAVIpictureStruct* probe_DuplicatePicture(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    return DuplicatePicture(picture, width, height);
}
TAVIpictureStruct* probe_ClonePicture(TAVIpictureStruct* picture) { return ClonePicture(picture); }
TAVIpictureStruct* probe_ConvertToPictureWithMask(TAVIpictureStruct* picture, int32_t width, int32_t height) {
    return ConvertToPictureWithMask(picture, width, height);
}
bool probe_AddPictureMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask) { return AddPictureMask(picture, mask); }
TAVIpictureStruct* probe_CreatePictureWithMask(TAVIpictureStruct* picture, TAVIpictureStruct* mask, bool copy) {
    return CreatePictureWithMask(picture, mask, copy);
}
TAVIpictureStruct* probe_BitmapPicture(TAVIpictureStruct* picture) { return BitmapPicture(picture); }

}  // extern "C"
