/*
 * Converts a whole RGB plane to HSV, one independent pixel per loop step.
 */
#include "engine/colour/colour_convert.h"

#include <cstdint>

#include "engine/parallel.h"

namespace plenvu {

void RgbImageToHsv(const TmatrixRGB& rgb, TmatrixHSV& hsv) {
  // Sized first, so both raw pointers cover n pixels.
  hsv.Resize(rgb.Width(), rgb.Height());
  const std::size_t n = rgb.Size();
  const TRgbF* in = rgb.Data();
  THsvF* out = hsv.Data();
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(n)))
  for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n); ++i) out[i] = RgbToHsv(in[i]);
}

}  // namespace plenvu
