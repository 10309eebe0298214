// The host side of style-data decoding: "StyleDataQVR" objects built from the
// runs the pure decoders find, gathered in a "StyleDataListQVR", and the
// setters that keep an object's colour and text fields consistent.
#include <memory>
#include <new>
#include <vector>

#include "data.h"
#include "errors.h"
#include "style_data.h"
#include "util_methods.h"

// The list's items; each holds one reference the list gives back when it goes.
struct StyleItems {
    std::vector<TAVIobjectStruct*> objects;
};

namespace {

constexpr const char kStyleDataClass[] = "StyleDataQVR";
constexpr const char kStyleDataListClass[] = "StyleDataListQVR";
// Font names in Windows style data are in the system script.
constexpr uint32_t kFontNameEncoding = kTAVIEncodingMacRoman;

StyleData* DataOf(TAVIobjectStruct* instance) { return static_cast<StyleData*>(TAVIGetPluginData(instance)); }
StyleDataList* ListOf(TAVIobjectStruct* instance) {
    return static_cast<StyleDataList*>(TAVIGetPluginData(instance));
}

void Replace(TAVIstringStruct*& field, TAVIstringStruct* value) {
    if (value) TAVILockString(value);
    if (field) TAVIUnlockString(field);
    field = value;
}

int32_t ByteLength(TAVIstringStruct* string) {
    twData bytes(string);
    return static_cast<int32_t>(bytes.Length());
}

// Empty pieces stay nil, as every empty string field of the object.
TAVIstringStruct* Piece(const char* bytes, size_t offset, size_t length, uint32_t encoding) {
    if (!bytes || length == 0) return nullptr;
    return BuildTaggedString(bytes + offset, static_cast<uint32_t>(length), encoding);
}

// A new "StyleDataQVR" holding the run; null when the host could not make
// the instance or a string the run has, so that no object stands for a run
// it only partly holds.
TAVIobjectStruct* NewStyleObject(const styledata::StyleRun& run, const twData& text, uint32_t textEncoding,
                                 const twData& styles, bool keepsTextLength) {
    TAVIobjectStruct* object = TAVInewInstance(kStyleDataClass);
    StyleData* data = object ? DataOf(object) : nullptr;
    if (!data) {
        if (object) TAVIUnlockObject(object);
        return nullptr;
    }
    data->bold = run.bold;
    data->italic = run.italic;
    data->underline = run.underline;
    data->outline = run.outline;
    data->shadow = run.shadow;
    data->condense = run.condense;
    data->extend = run.extend;
    data->colorAvailable = run.colorAvailable;
    data->fontAvailable = run.fontAvailable;
    data->textOffset = run.textOffset;
    data->textHeight = run.textHeight;
    data->fontID = run.fontID;
    data->textSize = run.textSize;
    data->textColor = static_cast<uint32_t>(run.textColor);
    data->red = run.red;
    data->green = run.green;
    data->blue = run.blue;
    data->style = run.style;
    bool whole = true;
    if (run.fontAvailable && run.fontNameLength != 0) {
        data->fontName = Piece(styles.GetData(), run.fontNameOffset, run.fontNameLength, kFontNameEncoding);
        whole = data->fontName != nullptr;
    }
    if (run.hasText && run.textLength != 0 && text.GetData()) {
        data->text = Piece(text.GetData(), run.textStart, run.textLength, textEncoding);
        whole = whole && data->text != nullptr;
        if (keepsTextLength && data->text) data->textLength = static_cast<int32_t>(run.textLength);
    }
    if (!whole) {
        // The object's end releases what it holds.
        TAVIUnlockObject(object);
        return nullptr;
    }
    return object;
}

using Decoder = std::vector<styledata::StyleRun> (*)(const uint8_t*, size_t, size_t);

// One object per run, gathered in a list; nil when there is no run, or when
// the host runs out of memory for any object: every byte pair of Windows
// style data can be a run, so hostile data would otherwise go on asking a
// host that has nothing left. Only Mac runs tell their text's length: a
// Windows run's TextLength stays 0.
TAVIobjectStruct* Decompile(Decoder decode, bool keepsTextLength, TAVIstringStruct* text, TAVIstringStruct* styles) {
    twData textBytes(text);
    twData styleBytes(styles);
    const uint32_t textEncoding = text ? TAVIGetStringEncoding(text) : kTAVIEncodingNone;
    const std::vector<styledata::StyleRun> runs =
        decode(reinterpret_cast<const uint8_t*>(styleBytes.GetData()), styleBytes.Length(), textBytes.Length());
    if (runs.empty()) return nullptr;

    std::unique_ptr<StyleItems> items(new (std::nothrow) StyleItems);
    if (!items) return nullptr;
    const auto dropAll = [&] {
        for (TAVIobjectStruct* object : items->objects) TAVIUnlockObject(object);
        return nullptr;
    };
    try {
        items->objects.reserve(runs.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (const styledata::StyleRun& run : runs) {
        TAVIobjectStruct* object = NewStyleObject(run, textBytes, textEncoding, styleBytes, keepsTextLength);
        if (!object) return dropAll();
        items->objects.push_back(object);
    }
    TAVIobjectStruct* list = TAVInewInstance(kStyleDataListClass);
    StyleDataList* data = list ? ListOf(list) : nullptr;
    if (!data) {
        if (list) TAVIUnlockObject(list);
        return dropAll();
    }
    data->count = static_cast<int32_t>(items->objects.size());
    data->items = items.release();
    return list;
}

}  // namespace

TAVIobjectStruct* DecompileMacStyleDataQVR(TAVIstringStruct* text, TAVIstringStruct* styles) {
    return Decompile(&styledata::DecodeMacStyleData, true, text, styles);
}

TAVIobjectStruct* DecompileWinStyleDataQVR(TAVIstringStruct* text, TAVIstringStruct* styles) {
    return Decompile(&styledata::DecodeWinStyleData, false, text, styles);
}

void StyleDataDestructor(TAVIobjectStruct* instance) {
    StyleData* data = DataOf(instance);
    Replace(data->fontName, nullptr);
    Replace(data->text, nullptr);
}

// A font number names another font than the one named before.
void StyleDataSetFontID(TAVIobjectStruct* instance, intptr_t, int32_t value) {
    StyleData* data = DataOf(instance);
    data->fontID = value;
    Replace(data->fontName, nullptr);
}

// The assigned name is kept, so that a program reads back what it wrote.
void StyleDataSetFontName(TAVIobjectStruct* instance, intptr_t, TAVIstringStruct* value) {
    Replace(DataOf(instance)->fontName, value);
}

void StyleDataSetTextColor(TAVIobjectStruct* instance, intptr_t, uint32_t value) {
    StyleData* data = DataOf(instance);
    constexpr int32_t kByteTo16Bits = 257;
    data->textColor = value;
    data->red = static_cast<int32_t>(value >> 16 & 0xFF) * kByteTo16Bits;
    data->green = static_cast<int32_t>(value >> 8 & 0xFF) * kByteTo16Bits;
    data->blue = static_cast<int32_t>(value & 0xFF) * kByteTo16Bits;
    data->colorAvailable = true;
}

namespace {

void SetComponent(TAVIobjectStruct* instance, int32_t StyleData::*component, int32_t value) {
    StyleData* data = DataOf(instance);
    data->*component = value;
    data->textColor = static_cast<uint32_t>(styledata::TextColorOf(data->red, data->green, data->blue));
    data->colorAvailable = true;
}

}  // namespace

void StyleDataSetRed(TAVIobjectStruct* instance, intptr_t, int32_t value) {
    SetComponent(instance, &StyleData::red, value);
}
void StyleDataSetGreen(TAVIobjectStruct* instance, intptr_t, int32_t value) {
    SetComponent(instance, &StyleData::green, value);
}
void StyleDataSetBlue(TAVIobjectStruct* instance, intptr_t, int32_t value) {
    SetComponent(instance, &StyleData::blue, value);
}

void StyleDataSetText(TAVIobjectStruct* instance, intptr_t, TAVIstringStruct* value) {
    StyleData* data = DataOf(instance);
    Replace(data->text, value);
    data->textLength = value ? ByteLength(value) : 0;
}

void StyleDataListDestructor(TAVIobjectStruct* instance) {
    StyleDataList* data = ListOf(instance);
    if (data->items) {
        for (TAVIobjectStruct* object : data->items->objects)
            if (object) TAVIUnlockObject(object);
        delete data->items;
    }
    data->items = nullptr;
    data->count = 0;
}

// 1-based; the index is checked against the items held, not against Count,
// which a program may have overwritten.
TAVIobjectStruct* StyleDataListStyle(TAVIobjectStruct* instance, int32_t index) {
    StyleDataList* data = ListOf(instance);
    const int64_t length = data->items ? static_cast<int64_t>(data->items->objects.size()) : 0;
    if (index < 1 || index > length) {
        RaiseOutOfBoundsException(index, 1, length + 1, "index", "Item");
        return nullptr;
    }
    TAVIobjectStruct* object = data->items->objects[static_cast<size_t>(index - 1)];
    if (object) TAVILockObject(object);
    return object;
}
