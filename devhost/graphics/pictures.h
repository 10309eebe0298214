// Pictures and graphics of the host: the classes "Picture" and "Graphics",
// the picture services, and what tests and the tool use to make pictures,
// look at their pixels and watch how plug-ins lock them.
//
// Where a picture's pixels live depends on the kind of host (HostConfig):
//   desktop                 a cairo image surface, RGB24 for a plain picture and
//                           ARGB32 for one with an alpha channel; its
//                           description (type 12) hands out a cairo context
//   desktop, pixmapPictures plain pictures are GdkPixmaps on the display
//                           (description type 6 only); pictures with an alpha
//                           channel stay cairo surfaces
//   console and web         GD true-colour images (description type 10); no
//                           graphics object unless consoleGraphics is set
// A picture's description can be locked only as its own type. Every lock
// granted is held until "unlockPictureDescription"; a picture must hold none
// when it dies. On hosts before 2012.0 a failed lock still holds the picture,
// as those runtimes did (plug-ins for them unlock after a failure); from
// 2012.0 on it holds nothing. An unlock of a picture holding no lock is a
// problem in the ledger.
//
// Colours as the host keeps them:
//   - cairo ARGB32 surfaces hold plain channels, never premultiplied: the
//     word is A<<24 | R<<16 | G<<8 | B with A = 255 opaque. Drawing
//     premultiplies copies for cairo and gives the result back plain.
//   - GD images keep GD's own 7-bit alpha: 0 opaque, 127 transparent.
//   - A mask is a plain picture of the same size: white is transparent,
//     black opaque, grey partly so; a mask pixel's opacity is
//     255 - (R + G + B) / 3. Where a mask does not reach, the picture is opaque.
//   - New plain pictures and new masks are opaque white; new pictures with
//     an alpha channel are transparent black (all bits zero).
//
// Drawing ("DrawPicture") composites the source over the destination with
// the destination's own library (cairo, GDK pixbuf compositing, GD alpha
// blending), scaling with nearest-neighbour sampling when the sizes differ;
// the source's mask or alpha channel decides its transparency. The host
// keeps a copy of each picture's pixels for drawing it: a plug-in that
// changes pixels through a description makes the change visible to drawing
// with TAVIPictureClearCache, as on the runtime, and to cairo, behind whose
// back it wrote, with cairo_surface_mark_dirty: the host never marks a
// plug-in's surface for it.
#ifndef TAVORA_DEVHOST_GRAPHICS_PICTURES_H
#define TAVORA_DEVHOST_GRAPHICS_PICTURES_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tavi_host.h"

namespace tavhost {

// Kinds of picture, as "PluginPictureGetType" answers them.
enum PictureKind : uint32_t {
    kPictureVector = 0,          // drawing commands: not a bitmap, its pixels can't be reached or written
    kPictureImageSet = 1,        // one image in several resolutions: not a bitmap, can't be reached or written
    kPictureBitmap = 2,          // a bitmap a program may change: new pictures, masks, pictures from buffers
    kPictureReadOnlyBitmap = 3,  // a bitmap that can't be changed (an image of a file): readable, no graphics
};

// Description types, the word a lock is asked for.
enum : uint32_t { kDescriptionPixmap = 6, kDescriptionGD = 10, kDescriptionCairo = 12 };

// Pixels as the host moves them between pictures, PNG files and tests:
// 0xAARRGGBB words, row by row, with straight (not premultiplied) alpha and
// A = 255 opaque. A GD alpha a reads as A = o << 1 | o >> 6, o = 127 - a.
struct Pixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;

    Pixels() = default;
    Pixels(int32_t w, int32_t h, uint32_t fill = 0) : width(w), height(h), argb(size_t(w) * size_t(h), fill) {}
    uint32_t& at(int32_t x, int32_t y) { return argb[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int32_t x, int32_t y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// ---------------------------------------------------------------------------
// Making and reading pictures from the host side (tests, the tool).

// A picture as a program's "New Picture" makes it, with one reference for
// the caller: with `alpha` the kind the constructor makes. Null when it
// can't be made (size outside 1..32767, the allocation limit, no display).
TAVIpictureStruct* NewHostPicture(int32_t width, int32_t height, bool alpha = false);
// A picture of any kind (test hook): vector pictures and image sets have
// pixels the host draws but no description; a read-only bitmap locks but
// has no graphics object. Filled as a new picture of its flavour.
TAVIpictureStruct* NewPictureOfKind(uint32_t kind, int32_t width, int32_t height, bool alpha = false);

// The picture's pixels as they stand (read fresh, not the drawing copy).
bool ReadPicturePixels(TAVIpictureStruct* picture, Pixels& out);
// Replaces every pixel; the sizes must agree.
bool WritePicturePixels(TAVIpictureStruct* picture, const Pixels& in);

int32_t PictureWidth(TAVIpictureStruct* picture);
int32_t PictureHeight(TAVIpictureStruct* picture);
bool PictureHasAlpha(TAVIpictureStruct* picture);
// The picture's mask, borrowed (no reference for the caller); null if none.
TAVIpictureStruct* PictureMask(TAVIpictureStruct* picture);
// The description type the picture locks as; 0 for kinds with no description.
uint32_t PictureDescriptionType(TAVIpictureStruct* picture);
// The picture's graphics object, as a program's Picture.Graphics gives it,
// with one reference for the caller; null for a picture without one (only
// bitmaps a program may change have one, and on console and web hosts only
// with consoleGraphics).
TAVIgraphicsStruct* PictureGraphics(TAVIpictureStruct* picture);
// Whether a host object is a picture (of the class "Picture").
bool IsPicture(TAVIobjectStruct* object);

// ---------------------------------------------------------------------------
// Graphics objects and the display's native drawing. Every graphics object
// has the methods "Handle(graphicsType As Integer) As Integer" (1000: its
// GdkDrawable, 1001: a GdkGC of it; 0 for other types and for pictures that
// are not GdkPixmaps) and "FillOval(x as Integer, y as Integer, w As Integer,
// h As Integer)" (filled in ForeColor, with hard edges, by the picture's own
// library or by GDK); its origin reads as (0, 0) unless set.

// A graphics object with no picture that draws straight on a GdkDrawable (a
// control's pixmap), with one reference for the caller; it holds a GObject
// reference on the drawable. `shiftX`, `shiftY` are added to the window
// coordinates of pictures drawn through "TAVIDrawPicturePrimitive";
// `placeX`, `placeY` to the coordinates of its own drawing methods, which
// are the control's (its top-left corner on the drawable).
TAVIgraphicsStruct* NewDrawableGraphics(void* drawable, int32_t shiftX, int32_t shiftY, int32_t placeX = 0,
                                        int32_t placeY = 0);
void SetGraphicsOrigin(TAVIgraphicsStruct* graphics, int32_t x, int32_t y);
// The flag of the latest "TAVIDrawPicturePrimitive" call of this host; -1 before any.
int32_t LastPicturePrimitiveFlag();

// ---------------------------------------------------------------------------
// Watching plug-ins (counters start at zero with every host).

struct PictureCounts {
    uint64_t allocations = 0;        // pictures given pixels (new pictures, masks, copies, buffers)
    uint64_t failedAllocations = 0;  // refused by the byte limit, the hook below or the library
    uint64_t locks = 0;              // description locks granted
    uint64_t failedLocks = 0;
    uint64_t unlocks = 0;            // that released a held lock
    uint64_t unmatchedUnlocks = 0;   // of a picture holding no lock (also a ledger problem)
    uint64_t cacheClears = 0;        // TAVIPictureClearCache
    uint64_t draws = 0;              // DrawPicture calls that drew
};
const PictureCounts& PictureCounters();

// The drawing settings of graphics objects read through the property
// services, by name ("TextFont"), oldest first; the oldest leave once
// kSettingReadsKept are logged. A graphics object keeps ForeColor, Bold,
// Italic, Underline, TextUnit, TextSize and TextFont; a new one has black
// (&c000000), plain text, TextUnit 1 (pixels), TextSize 12 and TextFont "System".
inline constexpr size_t kSettingReadsKept = 256;
const std::deque<std::string>& GraphicsSettingReads();

// Description locks a picture holds; over all live pictures when null.
int32_t HeldDescriptionLocks(TAVIpictureStruct* picture = nullptr);
// "Picture #12 (20x10) holds 1 description lock(s)", one per picture still locked.
std::vector<std::string> PicturesStillLocked();

// Test hooks, cleared with every host: the `nth` picture allocation (or
// description lock) from now fails, 1 being the next; 0 cancels. Allocations
// are counted from those of a size the host makes (1..32767 on each side),
// locks from every lock asked of a live picture.
void FailPictureAllocation(int32_t nth);
void FailDescriptionLock(int32_t nth);

}  // namespace tavhost

#endif
