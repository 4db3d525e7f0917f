#pragma once

namespace plenvu {

// Round to the nearest integer, ties to even: the same result as
// std::nearbyint in the default rounding mode, without a library call in
// the per-pixel loops. Adding and removing 2^52 leaves no fraction bits, so
// the hardware's own ties-to-even rounding does the work. Values of 2^52 and
// more are already whole; NaN stays NaN.
inline double RoundHalfEven(double v) {
  constexpr double kShift = 4503599627370496.0;  // 2^52
  if (v >= 0) return v < kShift ? (v + kShift) - kShift : v;
  if (v < 0) return v > -kShift ? (v - kShift) + kShift : v;
  return v;
}

}  // namespace plenvu
