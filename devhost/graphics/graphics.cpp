// Graphics objects of pictures: the class "Graphics", which draws pictures
// into the picture it belongs to through that picture's own library, and
// keeps the drawing settings a program sets and reads: the colour and the
// text style. A new graphics object draws black text, 12 pixels high
// (TextUnit 1, pixels), plain, in the font "System".
#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <utility>

#include "classes/exceptions.h"
#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "graphics/picture_record.h"

namespace tavhost::graphics {

namespace {

constexpr const char* kDrawPicture =
    "DrawPicture(Image as Picture, x as Integer, y as Integer, w as Integer, h as Integer, sx as Integer = 0, "
    "sy as Integer = 0, sw as Integer = -10000, sh as Integer = -10000)";
// A source width or height of this means the source's own.
constexpr int32_t kWholeSource = -10000;
// A scaled drawing works on a copy of the source area; one larger than this
// is not drawn.
constexpr uint64_t kLargestScaledArea = uint64_t{1} << 26;

// The drawing settings, with the values a new graphics object starts with.
struct Setting {
    const char* name;
    const char* type;
    int64_t initial;            // numbers and booleans
    const char* initialString;  // strings
};

const Setting kSettings[] = {
    {"ForeColor", "Color", 0x000000, nullptr},
    {"Bold", "Boolean", 0, nullptr},
    {"Italic", "Boolean", 0, nullptr},
    {"Underline", "Boolean", 0, nullptr},
    {"TextUnit", "Integer", 1, nullptr},  // pixels
    {"TextSize", "Integer", 12, nullptr},
    {"TextFont", "String", 0, "System"},
};

std::deque<std::string> gSettingReads;

// A setting kept in the object's table like any property, with each read
// logged, so that what a plug-in asks of a graphics object can be watched.
class SettingAccess final : public PropertyAccess {
public:
    explicit SettingAccess(const char* name) : name_(name) {}

    bool Get(HostObject* object, PropertyValue& value) const override {
        if (!object) return false;
        gSettingReads.push_back(name_);
        if (gSettingReads.size() > kSettingReadsKept) gSettingReads.pop_front();
        ReadTableValue(*object, name_, value);
        return true;
    }

    bool Set(HostObject* object, const PropertyValue& value) const override {
        if (!object) return false;
        WriteTableValue(*object, name_, value);
        return true;
    }

private:
    const char* name_;
};

void ConstructGraphics(HostObject& object) {
    for (const Setting& setting : kSettings) {
        PropertyValue value;
        value.integer = setting.initial;
        TAVIstringStruct* string = setting.initialString ? NewString(setting.initialString, kTAVIEncodingUTF8) : nullptr;
        if (string) value.reference = LiveString(string, "Graphics");
        WriteTableValue(object, setting.name, value);
        if (string) Host::Instance().Release(string);
    }
}

TAVIpictureStruct*& PictureOf(const HostObject& object) { return BodyOf(object).picture; }

void DestroyGraphics(HostObject& object) {
    GraphicsObject& body = BodyOf(object);
    TAVIpictureStruct* picture = std::exchange(body.picture, nullptr);
    if (picture && !Host::Instance().stopping()) Host::Instance().Release(picture);
    ReleaseNativeHandles(body);
}

// A mask pixel's opacity: white is transparent, black opaque.
uint32_t MaskOpacity(uint32_t maskPixel) { return 255 - (RedOf(maskPixel) + GreenOf(maskPixel) + BlueOf(maskPixel)) / 3; }

// The source's area (sx, sy, sw, sh) as drawing sees it: the mask folded
// into the alpha, and transparent where the area leaves the picture.
}  // namespace

Pixels SourceArea(PictureRecord& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    const Pixels& pixels = DrawingPixels(source);
    PictureRecord* mask = source.mask ? RecordOf(source.mask, "DrawPicture") : nullptr;
    const Pixels* maskPixels = mask && !source.storage.alpha ? &DrawingPixels(*mask) : nullptr;
    Pixels area(sw, sh, 0);
    for (int32_t y = 0; y < sh; ++y) {
        int32_t py = sy + y;
        if (py < 0 || py >= pixels.height) continue;
        for (int32_t x = 0; x < sw; ++x) {
            int32_t px = sx + x;
            if (px < 0 || px >= pixels.width) continue;
            uint32_t p = pixels.at(px, py);
            if (maskPixels && px < maskPixels->width && py < maskPixels->height) {
                uint32_t alpha = MultiplyUnit(AlphaOf(p), MaskOpacity(maskPixels->at(px, py)));
                p = (p & 0x00FFFFFFu) | alpha << 24;
            }
            area.at(x, y) = p;
        }
    }
    return area;
}

// "DrawPicture(Image as Picture, x, y, w, h, sx = 0, sy = 0, sw = -10000, sh = -10000)"
void DrawPicture(TAVIobjectStruct* self, TAVIpictureStruct* image, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    HostObject* graphics = LiveObjectOf(self, kGraphicsClass, "Graphics.DrawPicture");
    if (!graphics) return;
    if (!image) {
        RaiseNew("NilObjectException", "DrawPicture was given no picture");
        return;
    }
    PictureRecord* source = RecordOf(image, "Graphics.DrawPicture");
    PictureRecord* target = RecordOf(PictureOf(*graphics), "Graphics.DrawPicture");
    if (!source || !target || !source->storage.ops || !target->storage.ops) return;
    if (sw == kWholeSource) sw = source->storage.width;
    if (sh == kWholeSource) sh = source->storage.height;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    if (w == sw && h == sh) {
        // Unscaled, only the part of the area inside the source can show.
        int32_t left = std::max(sx, 0), top = std::max(sy, 0);
        int32_t right = std::min(sx + sw, source->storage.width), bottom = std::min(sy + sh, source->storage.height);
        if (right <= left || bottom <= top) return;
        x += left - sx;
        y += top - sy;
        sx = left;
        sy = top;
        w = sw = right - left;
        h = sh = bottom - top;
    } else if (uint64_t(sw) * uint64_t(sh) > kLargestScaledArea) {
        return;
    }
    try {
        Pixels area = SourceArea(*source, sx, sy, sw, sh);
        target->storage.ops->draw(target->storage, area, Placement{x, y, w, h});
    } catch (const std::bad_alloc&) {
        return;
    }
    PixelsDrawn(*target);
    ++Counters().draws;
}

namespace {

// A graphics object draws only into a bitmap a program may change; console
// and web hosts have none unless the configuration asks for them.
TAVIgraphicsStruct* GetPictureGraphics(TAVIpictureStruct* picture) {
    PictureRecord* record = RecordOf(picture, "pluginPictureGraphicsGetter");
    if (!record || !record->storage.ops || record->kind != kPictureBitmap) return nullptr;
    const HostConfig& config = Host::Instance().config();
    if (config.app != AppKind::Desktop && !config.consoleGraphics) return nullptr;
    TAVIgraphicsStruct* graphics = NewObject(kGraphicsClass);
    if (!graphics) return nullptr;
    HostObject* object = LiveObject(graphics, "pluginPictureGraphicsGetter");
    services::LockObject(picture);
    PictureOf(*object) = picture;
    return graphics;
}

}  // namespace

GraphicsObject& BodyOf(const HostObject& graphics) { return *reinterpret_cast<GraphicsObject*>(graphics.handle); }

void AddGraphicsClass() {
    HostClass* cls = AddClass(kGraphicsClass, FindClass("Object"));
    cls->bodySize = sizeof(GraphicsObject) - sizeof(TAVIobjectStruct);
    cls->constructBody = &ConstructGraphics;
    cls->destroyBody = &DestroyGraphics;
    gSettingReads.clear();
    for (const Setting& setting : kSettings)
        cls->AddProperty(setting.name, setting.type, std::make_shared<SettingAccess>(setting.name));
    cls->AddMethod(kDrawPicture, reinterpret_cast<TAVIfunction>(&DrawPicture));
    AddNativeDrawing(*cls);
}

void AddGraphicsServices(ServiceTable& table) {
    table.insert({
        TAV_PROVIDE(TAVIGetPictureGraphics, GetPictureGraphics),
    });
    AddNativeDrawingServices(table);
}

}  // namespace tavhost::graphics

namespace tavhost {

const std::deque<std::string>& GraphicsSettingReads() { return graphics::gSettingReads; }

TAVIgraphicsStruct* PictureGraphics(TAVIpictureStruct* picture) { return graphics::GetPictureGraphics(picture); }

}  // namespace tavhost
