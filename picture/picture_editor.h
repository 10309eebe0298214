// Direct pixel access to host pictures.
//
// A host picture is opaque; its pixels are reached through the host's
// picture-description lock, which hands out a platform handle: a cairo
// context, a GdkPixmap or a GD true-colour image, depending on the kind of
// host application. An editor binds one picture through whichever back end
// can take it and then knows its width, height, row stride, bytes per pixel
// and pixel-format code; the algorithms above branch on that code alone.
//
// Editors live on the stack of one operation and are never copied. Binding
// first clears whatever the editor held; a bound editor holds one reference
// on its picture, possibly the description lock and possibly a pixel copy,
// all released by clear() or the destructor.
#ifndef TAVORA_PICTURE_PICTURE_EDITOR_H
#define TAVORA_PICTURE_PICTURE_EDITOR_H

#include <cstdint>

#include "binding.h"
#include "foreign_types.h"
#include "pixel_formats.h"

// What kind of host application runs the plug-in, decided once and only
// ever changing from false to true: a desktop application hands out cairo
// contexts and pixmaps, a console or web application GD images.
extern bool IsDesktop;
extern bool IsConsole;
// Classifies the host by the application classes it has.
void CheckApplication();

// Picture description types the layer asks the host for.
enum PictureDescriptionType : uint32_t {
    kDescriptionGdkPixmap = 6,
    kDescriptionGDImage = 10,
    kDescriptionCairoContext = 12
};

// The largest picture side a writer makes.
constexpr int32_t kMaxPictureSide = 32767;
inline bool PictureSideAllowed(int32_t side) { return side >= 1 && side <= kMaxPictureSide; }
// And the most pixel bytes (4 a pixel): what a signed 32-bit count reaches, as
// cairo's surfaces do. A 32-bit host has no room for more, and GD would
// otherwise go on allocating rows by the gigabyte before it ran out.
constexpr uint64_t kMaxPictureBytes = 0x7FFFFFFF;
inline bool PictureSizeAllowed(int32_t columns, int32_t rows) {
    return PictureSideAllowed(columns) && PictureSideAllowed(rows) &&
           uint64_t(columns) * uint64_t(rows) * 4 <= kMaxPictureBytes;
}

class PictureEditor {
public:
    PictureEditor();
    virtual ~PictureEditor();
    PictureEditor(const PictureEditor&) = delete;
    PictureEditor& operator=(const PictureEditor&) = delete;

    // Binds the picture with the requested access; false leaves the editor
    // unbound and holding nothing.
    bool GetPictureEditor(TAVIpictureStruct* picture, bool read, bool write);
    // In-place editing: read and write, and never the pixmap's private copy,
    // whose changes would not reach the picture.
    bool GetPictureEditor(TAVIpictureStruct* picture);
    bool GetPictureEditorInternal(TAVIpictureStruct* picture, bool read, bool write, int attempt);
    bool GetPictureEditorCairoContext(TAVIpictureStruct* picture, bool read, bool write, bool withAlpha);
    bool GetPictureEditorGdkPixmap(TAVIpictureStruct* picture, bool read, bool write);
    bool GetPictureEditorGDImagePtr(TAVIpictureStruct* picture, bool read, bool write);
    // Back ends of the other platforms; none of them binds on Linux.
    bool GetPictureEditorGDIPlusBitmap(TAVIpictureStruct*, bool, bool) { return false; }
    bool GetPictureEditorDrawableD2D(TAVIpictureStruct*, bool, bool) { return false; }
    bool GetPictureEditorWin32Bitmap(TAVIpictureStruct*, bool, bool) { return false; }
    bool GetPictureEditorGWorld(TAVIpictureStruct*, bool, bool) { return false; }
    bool GetPictureEditorCGBitmapContext(TAVIpictureStruct*, bool, bool, bool) { return false; }

    // The first byte of a row. Rows past the last one answer row 0, so that
    // stepping past the end starts over; GD images keep every row on its own.
    uint8_t* GetRow(int32_t row) {
        currentRow = row;
        if (row >= height) return base;
        if (pixelFormat == kFormatGD) return rowTable[row];
        return base + static_cast<intptr_t>(row) * rowBytes;
    }
    // The row after the one last asked for, made current.
    uint8_t* AddPixelRow() {
        currentRowPointer = GetRow(currentRow + 1);
        return currentRowPointer;
    }

    int32_t GetBytesPerPixel() const { return LayoutOf(pixelFormat).bytesPerPixel; }
    int32_t GetRedOffset() const { return LayoutOf(pixelFormat).red; }
    int32_t GetGreenOffset() const { return LayoutOf(pixelFormat).green; }
    int32_t GetBlueOffset() const { return LayoutOf(pixelFormat).blue; }

    // Holds a reference on the new picture (if any) instead of the old one;
    // answers the old one, which may be gone by then.
    TAVIpictureStruct* setPicture(TAVIpictureStruct* newPicture);
    // Releases every binding: the pixel copy, the description lock (after
    // which the host's cache is cleared for a writer) and the reference.
    // Sizes and format stay as they were.
    void clear();
    // Finishes a writer: the bound picture, or a new picture built from the
    // writer's own buffer, with one reference for the caller; nil when the
    // writer holds neither. The writer is unbound afterwards.
    TAVIpictureStruct* RenderPictureWriter();
    static void UnlockThePicture(PictureEditor* editor, TAVIpictureStruct* picture);

    int32_t rowBytes;
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;
    int32_t pixelFormat;
    uint8_t* currentRowPointer;
    TAVIpictureDescription description;
    uint8_t* ownedBuffer;
    uint8_t* base;
    int32_t currentRow;
    TAVIpictureStruct* picture;
    GdkPixbuf* pixbuf;
    cairo_surface_t* cairoSurface;
    uint8_t** rowTable;
    bool hasAlpha;
    bool readAccess;
    bool writeAccess;
    bool descriptionLocked;

protected:
    // A writer's own buffer goes when the writer renders, binds anew or is
    // destroyed: the host copies it into the picture it builds.
    void FreeOwnedBuffer();

private:
    // Takes the binding state common to every back end.
    void Bind(TAVIpictureStruct* bound, int32_t format, uint8_t* firstRow, int32_t stride, int32_t rows,
              int32_t columns);
};

// The row addresses GetRow answers for rows inside a bound picture, without
// making any of them current: for loops that jump between rows.
class RowAddresses {
public:
    explicit RowAddresses(const PictureEditor& editor)
        : base_(editor.base),
          stride_(editor.rowBytes),
          table_(editor.pixelFormat == kFormatGD ? editor.rowTable : nullptr) {}
    uint8_t* operator[](int32_t row) const { return table_ ? table_[row] : base_ + intptr_t(row) * stride_; }

private:
    uint8_t* base_;
    intptr_t stride_;
    uint8_t** table_;
};

class PictureReader : public PictureEditor {
public:
    ~PictureReader() override;
    bool GetPictureReader(TAVIpictureStruct* source) { return GetPictureEditor(source, true, false); }
};

class PictureWriter : public PictureEditor {
public:
    ~PictureWriter() override;

    // A new picture of that size, 1 to 32767 pixels each way.
    bool NewPictureWriter(int32_t columns, int32_t rows);
    // With `withAlpha`, a picture with alpha channel when the host can make
    // one, else a plain one.
    bool NewPictureWriter(int32_t columns, int32_t rows, bool withAlpha);
    bool NewPictureWriterWithAlphaChannel(int32_t columns, int32_t rows);
    // A picture of that size with an alpha channel exactly when the source has one.
    bool NewPictureWriter(const PictureEditor& source, int32_t columns, int32_t rows);
    bool NewPictureWriter(const PictureReader& source) { return NewPictureWriter(source, source.width, source.height); }
    bool NewPictureWriter(const PictureWriter& source) { return NewPictureWriter(source, source.width, source.height); }
    // Writes into an existing picture at least that large, else into a new one.
    bool NewPictureWriter(TAVIpictureStruct* target, int32_t columns, int32_t rows);
    // Writes into a buffer of packed red, green and blue bytes, with one spare
    // zeroed row, that the host turns into a picture when rendered.
    bool NewPictureWriterLinux(int32_t columns, int32_t rows);
};

#endif
