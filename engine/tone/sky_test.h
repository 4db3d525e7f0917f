#pragma once

#include <algorithm>

namespace plenvu {

// A bright bluish pixel: V above the threshold, B above 200 and blue
// leading or the pixel near neutral. Ties count as leading.
inline bool IsSkyPixel(float v, float r, float g, float b, float threshold) {
  if (!(v > threshold) || !(b > 200.0f)) return false;
  return (b >= r && b >= g) || (g >= r && double(g) - b < 10.0) || double(r) - b < 10.0;
}

// The stricter test of the sky-picture step: the near-neutral cases count
// only when their channel is the largest.
inline bool IsStrictSkyPixel(float v, float r, float g, float b, float threshold) {
  if (!(v > threshold) || !(b > 200.0f)) return false;
  if (b >= r && b >= g) return true;
  if (g >= r && g >= b && double(g) - b < 10.0) return true;
  return r >= g && r >= b && double(r) - b < 10.0;
}

}  // namespace plenvu
