// Pictures of the host: the class "Picture", its masks, description locks,
// kinds and pictures built from buffers, over the storage back ends.
#include "graphics/pictures.h"

#include <algorithm>
#include <optional>
#include <set>

#include "classes/exceptions.h"
#include "classes/objects.h"
#include "core/host.h"
#include "core/layout.h"
#include "core/room.h"
#include "graphics/picture_record.h"

namespace tavhost {

using graphics::PictureRecord;
using graphics::Storage;
using graphics::StorageOps;

namespace {

// The inclusive upper bound per side that SizeAllowed checks. The constructor's exception text
// states the same range.
constexpr int32_t kLargestSide = 32767;
// Hosts before this one kept a picture held when its description lock failed.
constexpr double kFirstHostReleasingFailedLocks = 2012.0;
// New opaque pictures start white, and new pictures with alpha start fully transparent (see
// Allocate).
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTransparent = 0x00000000u;

constexpr const char* kConstructor = "Constructor(width as integer, height as integer)";
constexpr const char* kCopyMask = "CopyMask as Picture";
constexpr const char* kMaskSetter = "Mask(assigns newMask As Picture)";

// Memory layout of a picture object: the common header, then a pointer to its separately allocated
// record. StartPictures sizes the class body from this struct.
struct PictureObject {
    TAVIobjectStruct header;
    PictureRecord* record;
};

// Every record from ConstructPicture until DestroyPicture. The lock reports at the end of the file
// walk it.
std::set<PictureRecord*> gLive;
PictureCounts gCounts;
// Countdowns set by FailPictureAllocation and FailDescriptionLock, where 0 means off. With 3, the
// third allocation or lock from then on is refused, and the countdown then stays at 0.
int32_t gFailAllocationIn = 0;
int32_t gFailLockIn = 0;

// Counts one event down to the hook's; true when this is the one.
bool HookFires(int32_t& countdown) { return countdown > 0 && --countdown == 0; }

// Once DestroyPicture has run, this returns null.
PictureRecord* Record(const HostObject& object) { return reinterpret_cast<const PictureObject*>(object.handle)->record; }

const StorageOps& BackEndFor(bool alpha) {
    const HostConfig& config = Host::Instance().config();
    // Non-desktop apps always use GD storage. On the desktop, only opaque pictures may get a
    // pixmap, and only when the config asks for it; the rest get cairo.
    if (config.app != AppKind::Desktop) return graphics::kGDStorage;
    if (!alpha && config.pixmapPictures) return graphics::kPixmapStorage;
    return graphics::kCairoStorage;
}

bool SizeAllowed(int32_t width, int32_t height) {
    // Both ends are inclusive: 1x32767 passes, while 0x10 and 32768x1 fail.
    return width >= 1 && height >= 1 && width <= kLargestSide && height <= kLargestSide;
}

// Gives the record pixels of its own, filled as a new picture of its flavour.
bool Allocate(PictureRecord& record, int32_t width, int32_t height, bool alpha) {
    if (!SizeAllowed(width, height)) return false;
    const auto& limit = Host::Instance().config().pictureByteLimit;
    // Computed in 64 bits at 4 bytes per pixel, because 32767x32767x4 does not fit in 32 bits. The
    // hook is evaluated first, so every size-valid allocation advances its countdown.
    bool refused = HookFires(gFailAllocationIn) || (limit && uint64_t(width) * uint64_t(height) * 4 > *limit);
    const StorageOps& ops = BackEndFor(alpha);
    Storage storage;
    // Refusals and back-end failures are counted alike. In both cases the record keeps whatever
    // storage it had.
    if (refused || !ops.create(storage, width, height, alpha, alpha ? kTransparent : kWhite)) {
        ++gCounts.failedAllocations;
        return false;
    }
    storage.ops = &ops;
    // The old pixels are destroyed only after the new ones exist, so a failed reallocation leaves
    // the picture as it was.
    if (record.storage.ops) record.storage.ops->destroy(record.storage);
    record.storage = storage;
    record.cached = false;
    ++gCounts.allocations;
    return true;
}

void ConstructPicture(HostObject& object) {
    // The record starts with no storage ops. It gets pixels later, from the constructor or from
    // MakePicture.
    auto* record = new PictureRecord;
    record->object = &object;
    reinterpret_cast<PictureObject*>(object.handle)->record = record;
    gLive.insert(record);
}

void DestroyPicture(HostObject& object) {
    PictureRecord* record = Record(object);
    Host& host = Host::Instance();
    // When a host stops every value goes at once, the mask perhaps first.
    if (!host.stopping()) {
        if (record->heldLocks > 0)
            host.ledger().Problem(object.Describe() + " was released holding " + std::to_string(record->heldLocks) +
                                  " description lock(s)");
        if (record->mask) host.Release(record->mask);
    }
    // Whether or not the host is stopping, the storage is destroyed and the record freed.
    if (record->storage.ops) record->storage.ops->destroy(record->storage);
    gLive.erase(record);
    delete record;
    // Clears the pointer so that Record returns null for this object afterwards.
    reinterpret_cast<PictureObject*>(object.handle)->record = nullptr;
}

// A new picture object of `kind` with pixels, one reference for the caller;
// null when the pixels can't be had.
TAVIpictureStruct* MakePicture(uint32_t kind, int32_t width, int32_t height, bool alpha) {
    TAVIpictureStruct* picture = NewObject(graphics::kPictureClass);
    if (!picture) return nullptr;
    // ConstructPicture has already run inside NewObject, so the record exists at this point.
    PictureRecord* record = graphics::RecordOf(picture, "newPicture");
    record->kind = kind;
    if (!Allocate(*record, width, height, alpha)) {
        // Drops the only reference the caller would have had, so no picture without pixels is
        // handed out.
        Host::Instance().Release(picture);
        return nullptr;
    }
    return picture;
}

// Keeps one reference on `mask` (or none) as the picture's mask.
void AttachMask(PictureRecord& record, TAVIpictureStruct* mask) {
    // Locking the new mask before releasing the old one keeps a reassigned mask alive: when mask
    // equals old, the count ends where it began.
    if (mask) services::LockObject(mask);
    TAVIpictureStruct* old = std::exchange(record.mask, mask);
    if (old) Host::Instance().Release(old);
}

// Both an alpha channel and an attached mask count as transparency.
uint8_t TransparencyFlag(const PictureRecord& record) { return record.storage.alpha || record.mask ? 1 : 0; }

// ---------------------------------------------------------------------------
// Members of the class "Picture".

class PictureProperty final : public PropertyAccess {
public:
    enum Which { Width, Height, HasAlphaChannel };
    explicit PictureProperty(Which which) : which_(which) {}

    bool Get(HostObject* object, PropertyValue& value) const override {
        if (!object) return false;
        const Storage& storage = Record(*object)->storage;
        switch (which_) {
            case Width: value.integer = storage.width; break;
            case Height: value.integer = storage.height; break;
            case HasAlphaChannel: value.integer = storage.alpha ? 1 : 0; break;
        }
        return true;
    }
    // All three properties are read-only.
    bool Set(HostObject*, const PropertyValue&) const override { return false; }

private:
    Which which_;
};

// "Constructor(width as integer, height as integer)": a picture with an
// alpha channel, transparent throughout.
void PictureConstructor(TAVIobjectStruct* self, int32_t width, int32_t height) {
    PictureRecord* record = graphics::RecordOf(self, "Picture.Constructor");
    if (!record) return;
    // Size is checked here to raise the specific exception. Allocate rechecks it and then handles
    // the limit, the hook and back-end failures.
    if (!SizeAllowed(width, height)) {
        RaiseNew("InvalidArgumentException", "A picture is 1 to 32767 pixels wide and high");
        return;
    }
    // The constructor always asks for alpha. On failure, any earlier storage stays.
    if (!Allocate(*record, width, height, true))
        RaiseNew("OutOfMemoryException", "Not enough memory for a picture of " + std::to_string(width) + "x" +
                                             std::to_string(height));
}

// "CopyMask as Picture": a new copy of the mask; for a picture with an alpha
// channel, a mask made from it. Nil when there is neither.
TAVIpictureStruct* PictureCopyMask(TAVIobjectStruct* self) {
    PictureRecord* record = graphics::RecordOf(self, "Picture.CopyMask");
    if (!record || !record->storage.ops) return nullptr;
    Pixels grey;
    if (record->storage.alpha) {
        record->storage.ops->read(record->storage, grey);
        for (uint32_t& p : grey.argb) {
            // Grey is the inverse of alpha: opaque (255) gives black 0, transparent gives white
            // 255, and alpha 64 gives 191.
            uint32_t level = 255 - graphics::AlphaOf(p);
            p = graphics::Argb(255, level, level, level);
        }
    } else if (PictureRecord* mask = record->mask ? graphics::RecordOf(record->mask, "Picture.CopyMask") : nullptr) {
        if (!mask->storage.ops) return nullptr;
        // A mask's own pixels are copied unchanged.
        mask->storage.ops->read(mask->storage, grey);
    } else {
        return nullptr;
    }
    // The copy is a new opaque picture, separate from the mask, and its one reference goes to the
    // caller.
    TAVIpictureStruct* copy = MakePicture(kPictureBitmap, grey.width, grey.height, false);
    if (copy) WritePicturePixels(copy, grey);
    return copy;
}

// "Mask(assigns newMask As Picture)": the picture keeps that very picture as
// its mask; nil detaches it.
void PictureSetMask(TAVIobjectStruct* self, TAVIpictureStruct* newMask) {
    PictureRecord* record = graphics::RecordOf(self, "Picture.Mask");
    if (!record) return;
    // A dead or non-picture newMask, or the picture itself, is ignored without an exception.
    if (newMask && !graphics::RecordOf(newMask, "Picture.Mask")) return;
    if (newMask == self) return;
    // Only attaching is refused for alpha pictures; nil still detaches.
    if (newMask && record->storage.alpha) {
        RaiseNew("UnsupportedOperationException", "A picture with an alpha channel has no mask");
        return;
    }
    AttachMask(*record, newMask);
}

// ---------------------------------------------------------------------------
// Services.

namespace pictureServices {

TAVIpictureStruct* NewPicture(int32_t width, int32_t height, int32_t depth) {
    // Only true-colour pictures are made here.
    if (depth != 32 && depth != 24) return nullptr;
    return MakePicture(kPictureBitmap, width, height, false);
}

uint32_t GetPictureType(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "PluginPictureGetType");
    // Anything that is not a live picture reports the vector kind.
    return record ? record->kind : kPictureVector;
}

TAVIpictureStruct* GetPictureMask(TAVIpictureStruct* picture, bool create) {
    PictureRecord* record = graphics::RecordOf(picture, "TAVIGetPictureMask");
    // Alpha pictures and pictures whose constructor never ran get no mask.
    if (!record || record->storage.alpha || !record->storage.ops) return nullptr;
    if (!record->mask && create) {
        TAVIpictureStruct* mask = MakePicture(kPictureBitmap, record->storage.width, record->storage.height, false);
        if (!mask) return nullptr;
        AttachMask(*record, mask);
        // AttachMask took its own reference, so dropping MakePicture's leaves the record as the
        // sole holder.
        Host::Instance().Release(mask);
    }
    // The caller receives one reference of its own, whether the mask is new or existing.
    if (record->mask) services::LockObject(record->mask);
    return record->mask;
}

bool Lock(TAVIpictureStruct* picture, TAVIpictureDescription* description, std::optional<uint32_t> type,
          const char* service) {
    PictureRecord* record = graphics::RecordOf(picture, service);
    if (!record || !description) return false;
    const StorageOps* ops = record->storage.ops;
    bool refused = HookFires(gFailLockIn);
    // Refused for the hook, for missing storage, for non-bitmap kinds, or for a type different
    // from the back end's. The type is checked only when one was asked for.
    if (refused || !ops || !graphics::IsBitmapKind(record->kind) || (type && *type != ops->descriptionType)) {
        ++gCounts.failedLocks;
        // On hosts below that version a failed lock still counts as held, so the caller's matching
        // unlock keeps the count balanced.
        if (HostVersion() < kFirstHostReleasingFailedLocks) ++record->heldLocks;
        return false;
    }
    ops->prepareForLock(record->storage);
    *description = TAVIpictureDescription{};
    description->pictureType = ops->descriptionType;
    description->handle = ops->handle(record->storage);
    description->width = record->storage.width;
    description->height = record->storage.height;
    description->flagWord = TransparencyFlag(*record);
    // Each success must be matched by UnlockPictureDescription; DestroyPicture reports any locks
    // left over.
    ++record->heldLocks;
    ++gCounts.locks;
    return true;
}

bool LockPictureDescription(TAVIpictureStruct* picture, TAVIpictureDescription* description, uint32_t type) {
    return Lock(picture, description, type, "TAVILockPictureDescription");
}

bool LockPictureDescriptionWithNativeType(TAVIpictureStruct* picture, TAVIpictureDescription* description) {
    return Lock(picture, description, std::nullopt, "lockPictureDescription");
}

void UnlockPictureDescription(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "unlockPictureDescription");
    if (!record) return;
    // An unlock with no lock held is counted and reported, and the count never goes below 0.
    if (record->heldLocks > 0) {
        --record->heldLocks;
        ++gCounts.unlocks;
        return;
    }
    ++gCounts.unmatchedUnlocks;
    Host::Instance().ledger().Problem("unlockPictureDescription: " + record->object->Describe() +
                                      " holds no description lock");
}

// Drops only the host's copy, and the next DrawingPixels reads the storage again.
void PictureClearCache(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "TAVIPictureClearCache");
    if (!record) return;
    ++gCounts.cacheClears;
    record->cached = false;
    record->cache = Pixels();
    // The runtime leaves a cairo surface's state alone: a plug-in that wrote
    // its pixels behind cairo's back marks it dirty itself.
}

// Pixel type 1 is rows of packed R, G, B bytes. The host copies them into
// the new picture; the buffer stays the caller's, who frees it.
TAVIpictureStruct* BuildPictureFromBuffer(int32_t width, int32_t height, int32_t pixelType, void* buffer,
                                          int32_t rowBytes) {
    // Rows may be padded: width 10 needs rowBytes of at least 30, so 32 is accepted.
    if (pixelType != 1 || !buffer || !SizeAllowed(width, height) || rowBytes < 3 * width) return nullptr;
    TAVIpictureStruct* picture = MakePicture(kPictureBitmap, width, height, false);
    if (!picture) return nullptr;
    // Captures of a whole screen come this way: one pass where the storage can.
    PictureRecord* record = graphics::RecordOf(picture, "TAVIBuildPictureFromBuffer");
    // Used when the back end provides writeRgbRows; otherwise the buffer is converted pixel by
    // pixel.
    if (record && record->storage.ops && record->storage.ops->writeRgbRows) {
        record->storage.ops->writeRgbRows(record->storage, static_cast<const uint8_t*>(buffer), rowBytes);
        graphics::PixelsDrawn(*record);
        return picture;
    }
    Pixels pixels(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const auto* p = static_cast<const uint8_t*>(buffer) + size_t(y) * size_t(rowBytes);
        // Each triple becomes an opaque pixel: bytes R, G, B with alpha 255.
        for (int32_t x = 0; x < width; ++x, p += 3) pixels.at(x, y) = graphics::Argb(255, p[0], p[1], p[2]);
    }
    WritePicturePixels(picture, pixels);
    return picture;
}

// Offscreen worlds of another platform; there are none here.
TAVIpictureStruct* BuildPictureFromGWorld(void*, bool) { return nullptr; }

}  // namespace pictureServices

void AddPictureServices(ServiceTable& table) {
    using namespace pictureServices;
    table.insert({
        TAV_PROVIDE(TAVINewPicture, NewPicture),
        TAV_PROVIDE(TAVIGetPictureType, GetPictureType),
        TAV_PROVIDE(TAVIGetPictureMask, GetPictureMask),
        TAV_PROVIDE(TAVILockPictureDescription, LockPictureDescription),
        TAV_PROVIDE(TAVILockPictureDescriptionWithNativeType, LockPictureDescriptionWithNativeType),
        TAV_PROVIDE(TAVIUnlockPictureDescription, UnlockPictureDescription),
        TAV_PROVIDE(TAVIPictureClearCache, PictureClearCache),
        TAV_PROVIDE(TAVIBuildPictureFromBuffer, BuildPictureFromBuffer),
        TAV_PROVIDE(TAVIBuildPictureFromGWorld, BuildPictureFromGWorld),
    });
    // The graphics half's services are registered along with the picture services.
    graphics::AddGraphicsServices(table);
}

void StartPictures() {
    // Starting clears the live set, the counters and both hooks before the class is registered
    // again.
    gLive.clear();
    gCounts = PictureCounts{};
    gFailAllocationIn = gFailLockIn = 0;

    HostClass* cls = AddClass(graphics::kPictureClass, FindClass("Object"));
    // The body excludes the header, which the host accounts for itself.
    cls->bodySize = sizeof(PictureObject) - sizeof(TAVIobjectStruct);
    cls->constructBody = &ConstructPicture;
    cls->destroyBody = &DestroyPicture;
    cls->AddProperty("Width", "Integer", std::make_shared<PictureProperty>(PictureProperty::Width));
    cls->AddProperty("Height", "Integer", std::make_shared<PictureProperty>(PictureProperty::Height));
    cls->AddProperty("HasAlphaChannel", "Boolean",
                     std::make_shared<PictureProperty>(PictureProperty::HasAlphaChannel));
    cls->AddMethod(kConstructor, reinterpret_cast<TAVIfunction>(&PictureConstructor));
    cls->AddMethod(kCopyMask, reinterpret_cast<TAVIfunction>(&PictureCopyMask));
    cls->AddMethod(kMaskSetter, reinterpret_cast<TAVIfunction>(&PictureSetMask));
    graphics::AddGraphicsClass();
}

}  // namespace

const Room graphicsRoom{"pictures and graphics", &AddPictureServices, &StartPictures};

// ---------------------------------------------------------------------------
// Shared with the graphics half.

namespace graphics {

PictureRecord* RecordOf(TAVIpictureStruct* picture, const char* service) {
    HostObject* object = LiveObjectOf(picture, kPictureClass, service);
    return object ? Record(*object) : nullptr;
}

const Pixels& DrawingPixels(PictureRecord& record) {
    // The copy is read at most once, then reused until PixelsDrawn, Allocate or PictureClearCache
    // invalidates it. A picture with no storage caches empty pixels.
    if (!record.cached) {
        if (record.storage.ops) record.storage.ops->read(record.storage, record.cache);
        else record.cache = Pixels();
        record.cached = true;
    }
    return record.cache;
}

void PixelsDrawn(PictureRecord& record) {
    record.cached = false;
    record.cache = Pixels();
}

// Both bitmap kinds may be locked; other kinds may not.
bool IsBitmapKind(uint32_t kind) { return kind == kPictureBitmap || kind == kPictureReadOnlyBitmap; }

PictureCounts& Counters() { return gCounts; }

}  // namespace graphics

// ---------------------------------------------------------------------------
// The host side, for tests and the tool.

TAVIpictureStruct* NewHostPicture(int32_t width, int32_t height, bool alpha) {
    return MakePicture(kPictureBitmap, width, height, alpha);
}

TAVIpictureStruct* NewPictureOfKind(uint32_t kind, int32_t width, int32_t height, bool alpha) {
    return MakePicture(kind, width, height, alpha);
}

bool ReadPicturePixels(TAVIpictureStruct* picture, Pixels& out) {
    PictureRecord* record = graphics::RecordOf(picture, "ReadPicturePixels");
    if (!record || !record->storage.ops) return false;
    // Reads the storage directly, not the host's cached copy.
    record->storage.ops->read(record->storage, out);
    return true;
}

bool WritePicturePixels(TAVIpictureStruct* picture, const Pixels& in) {
    PictureRecord* record = graphics::RecordOf(picture, "WritePicturePixels");
    // Sizes must match exactly; pixels are never scaled or cropped.
    if (!record || !record->storage.ops || in.width != record->storage.width || in.height != record->storage.height)
        return false;
    record->storage.ops->write(record->storage, in);
    graphics::PixelsDrawn(*record);
    return true;
}

int32_t PictureWidth(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "PictureWidth");
    return record ? record->storage.width : 0;
}

int32_t PictureHeight(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "PictureHeight");
    return record ? record->storage.height : 0;
}

bool PictureHasAlpha(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "PictureHasAlpha");
    return record && record->storage.alpha;
}

TAVIpictureStruct* PictureMask(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "PictureMask");
    return record ? record->mask : nullptr;
}

uint32_t PictureDescriptionType(TAVIpictureStruct* picture) {
    PictureRecord* record = graphics::RecordOf(picture, "PictureDescriptionType");
    if (!record || !record->storage.ops || !graphics::IsBitmapKind(record->kind)) return 0;
    return record->storage.ops->descriptionType;
}

bool IsPicture(TAVIobjectStruct* object) {
    HostObject* live = LiveObject(object, "IsPicture");
    HostClass* cls = FindClass(graphics::kPictureClass);
    // IsA also accepts subclasses of Picture.
    return live && cls && live->cls->IsA(cls);
}

const PictureCounts& PictureCounters() { return gCounts; }

int32_t HeldDescriptionLocks(TAVIpictureStruct* picture) {
    // A null picture asks for the total over every live picture.
    if (picture) {
        PictureRecord* record = graphics::RecordOf(picture, "HeldDescriptionLocks");
        return record ? record->heldLocks : 0;
    }
    int32_t held = 0;
    for (const PictureRecord* record : gLive) held += record->heldLocks;
    return held;
}

std::vector<std::string> PicturesStillLocked() {
    std::vector<std::pair<uint64_t, std::string>> locked;
    for (const PictureRecord* record : gLive) {
        if (record->heldLocks <= 0) continue;
        locked.emplace_back(record->object->serial,
                            record->object->Describe() + " (" + std::to_string(record->storage.width) + "x" +
                                std::to_string(record->storage.height) + ") holds " +
                                std::to_string(record->heldLocks) + " description lock(s)");
    }
    // Sorting by serial gives creation order, so reports come out the same from run to run.
    std::sort(locked.begin(), locked.end());
    std::vector<std::string> text;
    for (auto& entry : locked) text.push_back(std::move(entry.second));
    return text;
}

// Negative values turn the hook off; 1 fails the very next one.
void FailPictureAllocation(int32_t nth) { gFailAllocationIn = std::max(0, nth); }
void FailDescriptionLock(int32_t nth) { gFailLockIn = std::max(0, nth); }

}  // namespace tavhost
