#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace plenvu {

// Weight curves over a tone value x on 0..255: they confine an adjustment to
// a band of the tonal range. Evaluated in double, returned as float.

// log10(256) as a 32-bit float: the normaliser of the logarithmic curves.
inline const double kLogNormaliser = double(float(std::log10(256.0)));

inline float WeightLinearUp(float x) { return float(double(x) / 255.0); }
inline float WeightLinearDown(float x) { return float(1.0 - double(x) / 255.0); }

inline float WeightParabolaValley(float x) {
  const double d = double(x) - 127.5;
  return float(d * d / 16256.25);
}
inline float WeightParabolaPeak(float x) {
  return float(1.0 - double(WeightParabolaValley(float(255.0 - double(x)))));
}

inline float WeightLogUp(float x) {
  const double v = x > 0 ? double(x) : 0.0;  // also maps NaN to 0
  return float(std::log10(v + 1.0) / kLogNormaliser);
}
inline float WeightLogUpMirrored(float x) {
  return float(1.0 - double(WeightLogUp(float(255.0 - double(x)))));
}
inline float WeightLogDownMirrored(float x) { return float(1.0 - double(WeightLogUpMirrored(x))); }
inline float WeightLogDown(float x) { return float(1.0 - double(WeightLogUp(x))); }

namespace weight_curves_detail {

// For the quick logarithm below: per step c = 1 + i/256 of the mantissa,
// 1/c rounded and ln(c), the latter made with the library's log (within an
// ulp).
struct LogStep {
  double inverse, log;
};
inline const LogStep* LogSteps() {
  static const auto table = [] {
    struct {
      LogStep v[256];
    } t;
    for (int i = 0; i < 256; ++i) t.v[i] = {1.0 / (1.0 + i / 256.0), std::log(1.0 + i / 256.0)};
    return t;
  }();
  return table.v;
}

}  // namespace weight_curves_detail

// 1 / (ln(10) log10(256)), the latter as the curves round it.
inline const double kLogUpScale = 1.0 / (std::log(10.0) * kLogNormaliser);

// WeightLogUp to the bit for many distinct values at a fraction of the cost
// of log10: ln(v + 1) as e ln 2 + ln c + ln(1 + r), c = 1 + i/256 the table
// step at or below the mantissa m and r = (m - c) / c in [0, 2^-8) summed to
// r^6 (the rest is below 2^-50 of it). Every term is positive, so the sum
// lies within 1e-15 of the library's log10 relative to the result. When all
// of 1e-13 around the quick value rounds to one float, that float is the
// curve's; otherwise (a few in 10^6) and for values no picture holds the
// curve itself answers.
inline float WeightLogUpQuick(float x) {
  if (!(x > 0) || !(x < 1e30f)) return WeightLogUp(x);
  const double w = double(x) + 1.0;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(w);
  const int e = int(bits >> 52) - 1023;  // w >= 1: positive and normal
  const int i = int(bits >> 44) & 0xFF;
  const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  const weight_curves_detail::LogStep& step = weight_curves_detail::LogSteps()[i];
  const double r = (m - (1.0 + i / 256.0)) * step.inverse;  // the difference is exact
  const double r2 = r * r;
  const double log1pR = r * ((1.0 - r / 2) + r2 * ((1.0 / 3 - r / 4) + r2 * (1.0 / 5 - r / 6)));
  constexpr double kLn2 = 0.6931471805599453094;
  const double y = (e * kLn2 + step.log + log1pR) * kLogUpScale;
  const float low = float(y * (1.0 - 1e-13)), high = float(y * (1.0 + 1e-13));
  return low == high ? low : WeightLogUp(x);
}
inline float WeightLogDownQuick(float x) { return float(1.0 - double(WeightLogUpQuick(x))); }
inline float WeightLogDownMirroredQuick(float x) {
  return float(1.0 - double(float(1.0 - double(WeightLogUpQuick(float(255.0 - double(x)))))));
}

// Runs from 0 at black to 1 at white (1.03731472072755 is 1/tanh(2)).
inline float WeightSigmoidUp(float x) {
  return float((std::tanh(4.0 * double(x) / 255.0 - 2.0) * 1.03731472072755 + 1.0) / 2.0);
}
inline float WeightSigmoidDeviation(float x) {
  return float(2.0 * double(WeightLinearUp(x)) - double(WeightSigmoidUp(x)));
}
inline float WeightSigmoidDown(float x) { return float(1.0 - double(WeightSigmoidUp(x))); }

// A bump peaking near x = 30; 0 for x <= 0, where the power has no real value.
inline float WeightPowerBump(float x) {
  if (!(x > 0)) return 0.0f;
  const double u = double(x) / 20.0;
  return float(0.8730982018 * std::pow(u, 1.5) * std::exp(-u));
}
inline float WeightPowerBumpMirrored(float x) { return WeightPowerBump(float(255.0 - double(x))); }

// WeightPowerBump to the bit with u * sqrt(u) for pow(u, 1.5): the two lie
// within a few units of the last place of each other, and so do the
// products with the same exp(-u). When all of 1e-13 around the quick value
// rounds to one float, that float is the curve's; otherwise (some in 10^6)
// the curve itself answers.
inline float WeightPowerBumpQuick(float x) {
  if (!(x > 0) || !(x < 1e30f)) return WeightPowerBump(x);
  const double u = double(x) / 20.0;
  const double y = 0.8730982018 * (u * std::sqrt(u)) * std::exp(-u);
  const float low = float(y * (1.0 - 1e-13)), high = float(y * (1.0 + 1e-13));
  return low == high ? low : WeightPowerBump(x);
}

// A weight curve remembered for the values last asked, exactly: a tone plane
// holds few distinct values (a table's 1021 after the tone tables), and pow,
// exp and log10 cost far more than a look-up. One per thread.
template <float (*Curve)(float)>
class RememberedCurve {
 public:
  RememberedCurve() : slots_(kSlots) {}
  float operator()(float x) {
    const std::uint32_t key = std::bit_cast<std::uint32_t>(x);
    Slot& s = slots_[(key * 0x9E3779B1u) >> (32 - kBits)];
    if (!s.used || s.key != key) s = {key, Curve(x), true};
    return s.value;
  }

 private:
  static constexpr int kBits = 12, kSlots = 1 << kBits;
  struct Slot {
    std::uint32_t key = 0;
    float value = 0;
    bool used = false;
  };
  std::vector<Slot> slots_;
};

}  // namespace plenvu
