#pragma once

#include "engine/bitmap32.h"

namespace plenvu {

// Area-averaging ("halftone") scale: every destination pixel is the
// coverage-weighted mean of the source pixels under it. Used for the preview
// source, the sky picture and the scaled output. Enlarging falls back to the
// same weights, which then reduce to nearest-neighbour blocks.
Bitmap32 ScaleAreaAverage(const Bitmap32& src, int width, int height);

}  // namespace plenvu
