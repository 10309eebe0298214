// Shearing lines of pixels by a fractional offset: the one resampling step of
// arbitrary rotation, linear along the line and nothing across it.
#ifndef TAVORA_QVRPICTURE_SHEAR_H
#define TAVORA_QVRPICTURE_SHEAR_H

#include <cmath>
#include <cstdint>

#include "picture_editor.h"

// An offset as a whole number of pixels (the floor) and the fraction beyond.
struct Offset {
    int32_t whole;
    double fraction;
};
inline Offset Split(double offset) {
    const double whole = std::floor(offset);
    return {static_cast<int32_t>(whole), offset - whole};
}

// Shears every column x of the reader's picture into column x of the writer,
// by the offsets d, d - step, d - 2 step, ... (one running value, stepped
// once per column). Rows of the writer that no column reaches hold the
// background.
void twShearColumns(PictureReader& reader, PictureWriter& writer, double firstOffset, double step,
                    Channels background);

#endif
