#pragma once

#include <algorithm>

#include "engine/planes.h"

namespace plenvu {

// Into 0..255; NaN goes to 0.
inline double Limit255(double v) { return v > 255.0 ? 255.0 : (v >= 0.0 ? v : 0.0); }

// Into [0.01, limit - 0.01]; NaN goes to the lower bound. The bound every
// value table and V plane is kept in after a step that may leave it.
inline float ClampIntoValueRange(float v, float limit) {
  const float lo = 0.01f, hi = float(double(limit) - 0.01);
  return v >= lo ? std::min(v, hi) : lo;
}

// Only when some V of the plane reaches `limit`: every V into
// [0.01, limit - 0.01]. Otherwise nothing is touched, not even V below 0.
void ClampValuePlane(TmatrixHSV& plane, float limit = 255.0f);

}  // namespace plenvu
