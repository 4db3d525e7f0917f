#pragma once

#include <algorithm>
#include <cstdint>

namespace plenvu {

// Rounding half to even, the same results as std::nearbyint in the default
// rounding mode, without its library call in the per-pixel loops. Adding and
// removing 2^52 leaves no fraction bits, so the hardware's own ties-to-even
// rounding does the work.
inline constexpr double kRoundingShift = 4503599627370496.0;  // 2^52

// Only for 0 <= v < 2^52, where no sign test is needed.
inline double RoundNonNegativeHalfEven(double v) { return (v + kRoundingShift) - kRoundingShift; }

// Any value: those of 2^52 and more are already whole; NaN stays NaN.
inline double RoundHalfEven(double v) {
  if (v >= 0) return v < kRoundingShift ? RoundNonNegativeHalfEven(v) : v;
  if (v < 0) return v > -kRoundingShift ? (v - kRoundingShift) + kRoundingShift : v;
  return v;
}

// 0 below 0 (and for NaN), 255 from 255 on, otherwise rounded half to even.
inline std::uint8_t ClampToByte(double x) {
  const double v = x > 0 ? std::min(x, 255.0) : 0.0;
  return std::uint8_t(RoundNonNegativeHalfEven(v));
}

}  // namespace plenvu
