// Rotation by any angle: a quarter turn brings the angle within 45 degrees
// of upright, then three shears (along the rows, the columns, the rows) turn
// the rest. Each shear pass renders a whole host picture that the next pass
// reads; a call holds at most the pre-turned source and one intermediate.
#include <cmath>

#include "free_later.h"
#include "picture_copies.h"
#include "picture_editor.h"
#include "picture_methods.h"
#include "shear.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kWhite = 0xFFFFFFFF;

double Radians(double degrees) { return degrees * kPi / 180; }

// Brings the angle into [0, 360), as subtracting or adding 360 until it is
// there would: each of those steps is exact, and so is fmod. An angle that
// is not a number, or infinite, has no place in that range.
bool ReduceAngle(double& angle) {
    if (!std::isfinite(angle)) return false;
    if (angle >= 360) angle = std::fmod(angle, 360.0);
    if (angle < 0) {
        angle = std::fmod(angle, 360.0);
        if (angle < 0) angle += 360;
    }
    return true;
}

enum class PreTurn { None, Quarter, Half, ThreeQuarters };

// The quarter turn that leaves a remaining angle in (-45, 45], or none for
// angles already there (above 315 they act as the negative angle they equal).
PreTurn PreTurnFor(double angle) {
    if (angle > 45 && angle <= 135) return PreTurn::Quarter;
    if (angle > 135 && angle <= 225) return PreTurn::Half;
    if (angle > 225 && angle <= 315) return PreTurn::ThreeQuarters;
    return PreTurn::None;
}

constexpr double kPreTurnDegrees[] = {0, 90, 180, 270};

// A row pass: row y of `source` sheared by offsetOf(y), asked for the rows in
// order, into a writer whose alpha follows the original reader.
template <class OffsetOf>
TAVIpictureStruct* ShearRows(PictureReader& source, const PictureReader& original, int32_t width, int32_t height,
                             Channels background, OffsetOf offsetOf) {
    PictureWriter writer;
    if (!writer.NewPictureWriter(original, width, height)) return nullptr;
    for (int32_t y = 0; y < height; ++y) {
        const Offset o = Split(offsetOf(y));
        twShearLine(y, o.whole, o.fraction, RedOf(background), GreenOf(background), BlueOf(background),
                    AlphaOf(background), source, writer);
    }
    return writer.RenderPictureWriter();
}

TAVIpictureStruct* ShearRotate(PictureReader& reader, double angle, Channels background) {
    const double r = Radians(angle);
    const double s = std::sin(r), c = std::cos(r), t = std::tan(r * 0.5);
    const int32_t sw = reader.width, sh = reader.height;

    // Pass 1: rows moved by (y + 0.5) t, counted from the edge the turn
    // lifts, so that no offset is negative.
    const int32_t w1 = sw + static_cast<int32_t>(sh * std::fabs(t));
    twFreeLater pass1(ShearRows(reader, reader, w1, sh, background, [t, sh](int32_t y) {
        return t >= 0 ? (y + 0.5) * t : (y - sh + 0.5) * t;
    }));
    if (!pass1.Object()) return nullptr;

    // Pass 2: columns, by a running offset that starts at the column the
    // turn lowers most.
    const int32_t h = static_cast<int32_t>(sh * c + sw * std::fabs(s)) + 1;
    twFreeLater pass2;
    {
        PictureReader columns;
        if (!columns.GetPictureReader(pass1.Object())) return nullptr;
        PictureWriter writer;
        if (!writer.NewPictureWriter(reader, columns.width, h)) return nullptr;
        const double d = s > 0 ? (sw - 1) * s : (sw - columns.width) * -s;
        twShearColumns(columns, writer, d, s, background);
        pass2.SetObject(writer.RenderPictureWriter());
    }
    pass1.Release();
    if (!pass2.Object()) return nullptr;

    // Pass 3: rows again, by a running offset stepped once per row.
    PictureReader rows;
    if (!rows.GetPictureReader(pass2.Object())) return nullptr;
    const int32_t w3 = static_cast<int32_t>(sw * c + sh * std::fabs(s)) + 1;
    double e = s >= 0 ? -t * ((sw - 1) * s) : t * ((1 - h) - (sw - 1) * s);
    return ShearRows(rows, reader, w3, h, background, [&e, t](int32_t) {
        const double current = e;
        e = e + t;
        return current;
    });
}

}  // namespace

TAVIpictureStruct* twRotate(TAVIpictureStruct* picture, double angle, uint32_t background) {
    if (!ReduceAngle(angle)) return nullptr;
    if (angle == 0) return DuplicatePicture(picture);
    if (angle == 90) return twRotate90(picture);
    if (angle == 180) return twRotate180(picture);
    if (angle == 270) return twRotate270(picture);
    const PreTurn turn = PreTurnFor(angle);
    twFreeLater source;
    switch (turn) {
        case PreTurn::Quarter: source.SetObject(twRotate90(picture)); break;
        case PreTurn::Half: source.SetObject(twRotate180(picture)); break;
        case PreTurn::ThreeQuarters: source.SetObject(twRotate270(picture)); break;
        case PreTurn::None:
            if (picture) TAVILockObject(picture);
            source.SetObject(picture);
            break;
    }
    angle -= kPreTurnDegrees[static_cast<int>(turn)];
    PictureReader reader;
    if (!reader.GetPictureReader(source.Object())) return nullptr;
    return ShearRotate(reader, angle, ColorChannels(background));
}

TAVIpictureStruct* RotateImageAndMaskQVR(TAVIpictureStruct* picture, double angle, bool cut) {
    if (!picture) return nullptr;
    const int32_t w = GetPictureWidth(picture), h = GetPictureHeight(picture);
    if (!PictureHasAlphaChannel(picture)) return twRotateImageAndMask(picture, w, angle, h, cut);
    // The mask travels as a picture of its own, so the alpha becomes one.
    twFreeLater converted(ConvertToPictureWithMask(picture, w, h));
    if (!converted.Object()) return nullptr;
    return twRotateImageAndMask(converted.Object(), w, angle, h, cut);
}

TAVIpictureStruct* twRotateImageAndMask(TAVIpictureStruct* picture, int32_t width, double angle, int32_t height,
                                        bool cut) {
    twFreeLater rotated(twRotate(picture, angle, kWhite));
    if (!rotated.Object()) return nullptr;
    const int32_t rw = GetPictureWidth(rotated.Object()), rh = GetPictureHeight(rotated.Object());
    // The mask turns the same way; the corners no mask pixel covers stay
    // white, hiding what the rotation uncovered.
    auto rotateMask = [&]() -> TAVIpictureStruct* {
        twFreeLater mask(TAVIGetPictureMask(picture, false));
        return mask.Object() ? twRotate(mask.Object(), angle, kWhite) : nullptr;
    };
    if (!cut) {
        twFreeLater rotatedMask(rotateMask());
        if (rotatedMask.Object()) {
            twFreeLater target(TAVIGetPictureMask(rotated.Object(), true));
            if (target.Object()) GraphicsDrawPicture(target.Object(), rotatedMask.Object(), 0, 0, rw, rh, 0, 0, rw, rh);
        }
        return rotated.TakeObject();
    }
    // Cut back to the source's size around the centre; a side that shrank
    // (a quarter turn of an oblong) centres with a negative offset.
    twFreeLater out(NewPlainPicture(width, height));
    if (!out.Object()) return nullptr;
    const int32_t ox = (rw - width) / 2, oy = (rh - height) / 2;
    GraphicsDrawPicture(out.Object(), rotated.Object(), 0, 0, width, height, ox, oy, width, height);
    twFreeLater rotatedMask(rotateMask());
    if (rotatedMask.Object()) {
        twFreeLater target(TAVIGetPictureMask(out.Object(), true));
        if (target.Object())
            GraphicsDrawPicture(target.Object(), rotatedMask.Object(), 0, 0, width, height, ox, oy, width, height);
    }
    return out.TakeObject();
}

int64_t twRotateMemory(TAVIpictureStruct* picture, double angle) {
    const int64_t w = GetPictureWidth(picture), h = GetPictureHeight(picture);
    if (!ReduceAngle(angle)) return 0;
    if (angle == 0 || angle == 90 || angle == 180 || angle == 270) return w * h * 4;
    const PreTurn turn = PreTurnFor(angle);
    const bool sideways = turn == PreTurn::Quarter || turn == PreTurn::ThreeQuarters;
    const int64_t pre = turn == PreTurn::None ? 0 : w * h * 4;
    const int64_t srcH = sideways ? w : h, srcW = sideways ? h : w;
    angle -= kPreTurnDegrees[static_cast<int>(turn)];
    const double r = Radians(angle);
    const double s = std::fabs(std::sin(r)), c = std::cos(r), t = std::fabs(std::tan(r * 0.5));
    // The passes as the rotation sizes them, except that the estimate takes
    // the first pass's width where the rotation takes the source's.
    const int64_t w1 = static_cast<int64_t>(t * srcH) + srcW;
    const int64_t h2 = static_cast<int64_t>(srcH * c + w1 * s) + 1;
    const int64_t a = static_cast<int64_t>(c * h2 + w1 * s) + 1;
    const int64_t b = static_cast<int64_t>(c * w1 + h2 * s) + 1;
    return srcH * 4 * w1 + pre + w1 * 4 * h2 + a * b * 4;
}
