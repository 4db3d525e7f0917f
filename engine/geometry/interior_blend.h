#pragma once

#include "engine/bitmap32.h"

namespace plenvu {

// What the four-at-a-time blend needs of a source bitmap.
struct InteriorBlendSource {
  const Color32* bits;  // row firstRow
  int stride;
  int firstRow;
  double wLast, hLast;  // the last column and row
  int wMax256, hMax256;  // the same in 1/256 pixel
};

// True when the processor runs BlendInteriorRun.
bool InteriorBlendAvailable();

// Blends positions (xs[i], ys[i]) four at a time for as long as all four lie
// inside the picture with a column and a row to their right and below, where
// the mirroring sampler would neither fold nor record anything and its blend
// reads all four neighbours. The same quantising and the same exact integer
// sums as the sampler, so each pixel is the sampler's bit for bit. Returns how
// many leading positions it did (a multiple of 4); the caller samples the
// next ones itself.
int BlendInteriorRun(const InteriorBlendSource& src, const double* xs, const double* ys, Color32* out, int count);

}  // namespace plenvu
