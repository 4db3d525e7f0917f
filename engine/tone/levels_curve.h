#pragma once

#include "engine/bitmap32.h"

namespace plenvu {

// The levels strip's own preview while a marker is dragged: the value of
// every pixel through two straight pieces, 0 to the minimum and 128 to the
// middle, then on towards the maximum. Hue and saturation stay.
struct LevelsCurve {
  int minimum = 0, middle = 128, maximum = 255;
  double operator()(double v) const {
    return v < 129 ? (middle - minimum) / 128.0 * v + minimum : (maximum - middle) / 128.0 * v + 2.0 * middle - maximum;
  }
};

// `source` through the curve into `out`, resized to match; opaque.
void ApplyLevelsCurve(const Bitmap32& source, Bitmap32& out, const LevelsCurve& curve);

}  // namespace plenvu
