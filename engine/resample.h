#pragma once

#include "engine/bitmap32.h"

namespace plenvu {

// Area-averaging ("halftone") scale: every destination pixel is the
// coverage-weighted mean of the source pixels under it. Used for the preview
// source, the sky picture and the scaled output. Enlarging falls back to the
// same weights, which then reduce to nearest-neighbour blocks.
Bitmap32 ScaleAreaAverage(const Bitmap32& src, int width, int height);

// The width x height part at (left, top) of the full_width x full_height
// picture that ScaleAreaAverage would make, without the rest: the same pixels,
// where the whole would be far larger than the part.
Bitmap32 ScaleAreaAveragePart(const Bitmap32& src, int full_width, int full_height, int left, int top, int width,
                              int height);

}  // namespace plenvu
