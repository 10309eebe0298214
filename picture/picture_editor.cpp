/*
 * A PictureEditor binds to a host picture so its pixel rows can be read or written.
 * GetPictureEditorInternal tries the back ends in turn: cairo (the only one for alpha pictures), a
 * GDK pixmap, then a GD image off the desktop, and for reading alone it tries once more on a
 * host-drawn copy. Each back end that succeeds calls Bind, and clear undoes a binding in the
 * reverse order of its parts. A writer either binds a new or given picture, or, when the binding
 * would be a packed RGB pixmap, uses a zeroed buffer of its own. RenderPictureWriter turns either
 * into the caller's picture.
 */
#include "picture_editor.h"

#include "data.h"
#include "free_later.h"
#include "gdk_calls.h"
#include "loaders.h"
#include "picture_copies.h"

// Both flags stay false until CheckApplication runs; GetPictureEditor runs it while neither is
// set.
bool IsDesktop = false;
bool IsConsole = false;

void CheckApplication() {
    // A desktop application wins, and a web application counts as console. When none of the three
    // classes exists, both flags stay false and the check runs again on the next GetPictureEditor.
    bool desktop = TAVIGetClassRef("Application") != nullptr;
    bool web = TAVIGetClassRef("WebApplication") != nullptr;
    bool console = TAVIGetClassRef("ConsoleApplication") != nullptr;
    if (desktop)
        IsDesktop = true;
    else if (console || web)
        IsConsole = true;
}

PictureEditor::PictureEditor()
    : rowBytes(0),
      width(0),
      height(0),
      bytesPerPixel(0),
      pixelFormat(kFormatUnbound),
      currentRowPointer(nullptr),
      description(),
      ownedBuffer(nullptr),
      base(nullptr),
      currentRow(0),
      picture(nullptr),
      pixbuf(nullptr),
      cairoSurface(nullptr),
      rowTable(nullptr),
      hasAlpha(false),
      readAccess(false),
      writeAccess(false),
      descriptionLocked(false) {}

// clear drops the picture and its lock first; the owned buffer, if any, goes after.
PictureEditor::~PictureEditor() {
    clear();
    FreeOwnedBuffer();
}

PictureReader::~PictureReader() = default;
PictureWriter::~PictureWriter() = default;

void PictureEditor::FreeOwnedBuffer() {
    if (!ownedBuffer) return;
    // The row pointers are reset only when they point at this buffer, so no pointer into freed
    // memory is left.
    if (base == ownedBuffer) base = currentRowPointer = nullptr;
    FreeMemoryNow(ownedBuffer);
    ownedBuffer = nullptr;
}

// The new picture is locked before the old one is unlocked, so setting the same picture again
// never lets it go in between.
TAVIpictureStruct* PictureEditor::setPicture(TAVIpictureStruct* newPicture) {
    TAVIpictureStruct* previous = picture;
    if (newPicture) TAVILockObject(newPicture);
    if (previous) TAVIUnlockObject(previous);
    picture = newPicture;
    return previous;
}

void PictureEditor::UnlockThePicture(PictureEditor*, TAVIpictureStruct* locked) {
    TAVIUnlockPictureDescription(locked);
}

// The surface's pixels were written behind cairo's back; it must read them anew.
static void MarkSurfaceDirty(cairo_surface_t* surface) {
    if (surface && loaded::_cairo_surface_mark_dirty) loaded::_cairo_surface_mark_dirty(surface);
}

void PictureEditor::clear() {
    if (pixbuf) {
        // The pixbuf is released through the same PixbufCalls that handed it out; the pointer is
        // forgotten either way.
        if (const GdkPixbufCalls* gdk = PixbufCalls()) gdk->unref(pixbuf);
        pixbuf = nullptr;
    }
    if (descriptionLocked) {
        // The description is unlocked while the editor still holds its reference, which is dropped
        // last below.
        if (picture) UnlockThePicture(this, picture);
        descriptionLocked = false;
    }
    if (writeAccess) {
        // Only a binding that may have written clears the host's cache and marks the cairo surface
        // dirty; a read-only binding leaves both as they are.
        if (picture) TAVIPictureClearCache(picture);
        if (cairoSurface) {
            MarkSurfaceDirty(cairoSurface);
            cairoSurface = nullptr;
        }
    }
    if (picture) {
        TAVIUnlockObject(picture);
        picture = nullptr;
    }
}

void PictureEditor::Bind(TAVIpictureStruct* bound, int32_t format, uint8_t* firstRow, int32_t stride, int32_t rows,
                         int32_t columns) {
    // Back ends call Bind after locking the description, so the binding takes a reference and
    // records the lock for clear to undo.
    setPicture(bound);
    descriptionLocked = true;
    pixelFormat = format;
    bytesPerPixel = LayoutOf(format).bytesPerPixel;
    base = currentRowPointer = firstRow;
    rowBytes = stride;
    width = columns;
    height = rows;
    currentRow = 0;
    // What another back end held is not this binding's.
    rowTable = nullptr;
    cairoSurface = nullptr;
}

bool PictureEditor::GetPictureEditor(TAVIpictureStruct* target, bool read, bool write) {
    // Whatever was bound before is released before the new target is looked at.
    clear();
    FreeOwnedBuffer();
    if (!target) return false;
    readAccess = read;
    writeAccess = write;
    if (!IsConsole && !IsDesktop) CheckApplication();
    // Kinds 0, 1 and 3 are drawn by the host on demand: there are no pixels
    // to write into.
    if (write) {
        uint32_t kind = TAVIGetPictureType(target);
        if (kind == 0 || kind == 1 || kind == 3) return false;
    }
    return GetPictureEditorInternal(target, read, write, 1);
}

bool PictureEditor::GetPictureEditor(TAVIpictureStruct* target) {
    // Here a packed RGB binding answers false but stays bound until clear or the next
    // GetPictureEditor.
    return GetPictureEditor(target, true, true) && pixelFormat != kFormatPackedRGB;
}

bool PictureEditor::GetPictureEditorInternal(TAVIpictureStruct* target, bool read, bool write, int attempt) {
    // Stored for NewPictureWriter(source, ...), which matches the source's flavour.
    hasAlpha = PictureHasAlphaChannel(target);
    if (hasAlpha) {
        // Only cairo keeps an alpha channel; a pixmap would lose it.
        if (!IsConsole && GetPictureEditorCairoContext(target, read, write, true)) return true;
    } else if (!IsConsole) {
        if (GetPictureEditorCairoContext(target, read, write, false)) return true;
        if (GetPictureEditorGdkPixmap(target, read, write)) return true;
    }
    if (!IsDesktop && GetPictureEditorGDImagePtr(target, read, write)) return true;
    // The copy is tried only once (attempt 1), never on a console, and only for reading alone.
    if (IsConsole || attempt != 1 || !read || write) return false;
    // Reading alone can make do with a copy the host draws, which binds where
    // the picture itself does not; the editor's reference keeps it alive.
    twFreeLater copy(ClonePicture(target));
    if (!copy.Object()) return false;
    return GetPictureEditorInternal(copy.Object(), true, false, 2);
}

TAVIpictureStruct* PictureEditor::RenderPictureWriter() {
    TAVIpictureStruct* result = nullptr;
    if (picture) {
        // An extra reference for the caller; clear below drops the editor's own.
        TAVILockObject(picture);
        TAVIPictureClearCache(picture);
        MarkSurfaceDirty(cairoSurface);
        result = picture;
    } else if (ownedBuffer) {
        // Pixel type 1 is rows of packed red, green and blue bytes. The host
        // copies them, so the buffer is ours to free.
        result = TAVIBuildPictureFromBuffer(width, height, 1, ownedBuffer, rowBytes);
        FreeOwnedBuffer();
    }
    // After this the editor is unbound either way; with nothing bound, the result is null.
    clear();
    return result;
}

// ---- Writers

bool PictureWriter::NewPictureWriter(int32_t columns, int32_t rows) {
    if (!PictureSizeAllowed(columns, rows)) return false;
    twFreeLater created(TAVINewPicture(columns, rows, 32));
    if (!created.Object()) return false;
    // Bound for writing only; the picture survives twFreeLater through the editor's own reference.
    if (!GetPictureEditor(created.Object(), false, true)) return false;
    // Writes into a pixmap's copy would be lost: write into our own buffer.
    if (pixelFormat == kFormatPackedRGB) return NewPictureWriterLinux(columns, rows);
    return true;
}

bool PictureWriter::NewPictureWriterWithAlphaChannel(int32_t columns, int32_t rows) {
    if (!PictureSizeAllowed(columns, rows)) return false;
    twFreeLater created(NewPictureWithAlphaChannel(columns, rows));
    if (!created.Object()) return false;
    return GetPictureEditor(created.Object(), false, true);
}

bool PictureWriter::NewPictureWriter(int32_t columns, int32_t rows, bool withAlpha) {
    // When the alpha writer fails, a plain writer is tried.
    if (withAlpha && NewPictureWriterWithAlphaChannel(columns, rows)) return true;
    return NewPictureWriter(columns, rows);
}

bool PictureWriter::NewPictureWriter(const PictureEditor& source, int32_t columns, int32_t rows) {
    // The alpha flavour follows the source's hasAlpha, with no fallback to a plain picture.
    if (source.hasAlpha) return NewPictureWriterWithAlphaChannel(columns, rows);
    return NewPictureWriter(columns, rows);
}

bool PictureWriter::NewPictureWriter(TAVIpictureStruct* target, int32_t columns, int32_t rows) {
    // The target is reused only when it is at least columns x rows; otherwise a new picture of
    // that size is made.
    if (target && GetPictureWidth(target) >= columns && GetPictureHeight(target) >= rows &&
        GetPictureEditor(target, false, true)) {
        // clear in NewPictureWriterLinux then drops the target, so the writes go to a new picture
        // from the buffer.
        if (pixelFormat == kFormatPackedRGB) return NewPictureWriterLinux(columns, rows);
        return true;
    }
    return NewPictureWriter(columns, rows);
}

bool PictureWriter::NewPictureWriterLinux(int32_t columns, int32_t rows) {
    clear();
    FreeOwnedBuffer();
    if (!PictureSizeAllowed(columns, rows)) return false;
    // 3 bytes a pixel: 100 columns x 50 rows gives a stride of 300 and, with the spare row, 51 x
    // 300 = 15300 bytes, counted in 64 bits.
    int32_t stride = 3 * columns;
    // One spare row beyond the last, zeroed like the rest.
    auto* buffer = static_cast<uint8_t*>(AllocateClearMemory(int64_t(rows + 1) * stride));
    if (!buffer) return false;
    rowBytes = stride;
    width = columns;
    height = rows;
    bytesPerPixel = 3;
    pixelFormat = kFormatPackedRGB;
    // ownedBuffer marks the rows as this editor's to free; with no picture bound,
    // RenderPictureWriter builds its result from them.
    ownedBuffer = base = currentRowPointer = buffer;
    currentRow = 0;
    return true;
}
