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
// The second half of ClampValuePlane, for a plane whose highest V is `top`.
void ClampValuePlaneWithTop(TmatrixHSV& plane, float top, float limit = 255.0f);
// The same on a plane of V alone.
void ClampValuePlaneWithTop(TMatrix& values, float top, float limit = 255.0f);

// `fn(pixel, x, y)` on every pixel, then ClampValuePlane, with the highest V
// found in the same sweep: a step that may push V past 255 costs one pass
// over the plane, not two. The pixels come out as from the two calls.
template <class Fn>
void ForEachPixelThenClamp(TmatrixHSV& plane, Fn&& fn) {
  const int w = plane.Width(), h = plane.Height();
  float top = -1e30f;
#pragma omp parallel for schedule(dynamic, 16) reduction(max : top)
  for (int y = 0; y < h; ++y) {
    THsvF* row = plane.Row(y);
    for (int x = 0; x < w; ++x) {
      fn(row[x], x, y);
      top = std::max(top, row[x].V);
    }
  }
  ClampValuePlaneWithTop(plane, top);
}

}  // namespace plenvu
