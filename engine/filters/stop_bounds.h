#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/weight_curves.h"

namespace plenvu {

// Whether a walk stops at a cell holds exactly when the cell lies at or
// below `low` or at or above `high` (NaN: never). A float compare per cell in
// place of a subtraction in double.
struct StopBounds {
  float low, high;
  bool Stops(float v) const { return v <= low || v >= high; }
};

struct Threshold : StopBounds {
  double v0, upper, lower;
  explicit Threshold(float v) : v0(v), upper(6.0 + double(WeightLogDownQuick(v))), lower(-0.2 * upper) {
    low = LastOf([&](float c) { return v0 - double(c) > upper; }, float(v0 - upper), false);
    high = LastOf([&](float c) { return v0 - double(c) < lower; }, float(v0 - lower), true);
  }

 private:
  // v0 - c rounds monotonically in c, so each condition holds on one end of
  // the floats: from -inf up to a last float, or (`up`) from a first float on
  // to +inf. Returns that float, NaN when it holds nowhere. `guess` lies at
  // or next to it unless something is not finite.
  template <class Holds>
  static float LastOf(Holds&& holds, float guess, bool up) {
    const float inf = std::numeric_limits<float>::infinity();
    const float outward = up ? -inf : inf;  // from where it holds towards where it does not
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The next float towards `to`, as std::nextafter gives it, without the call.
    const auto step = [](float c, float to) {
      if (c == to) return c;
      if (c == 0) return to > 0 ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
      const std::uint32_t b = std::bit_cast<std::uint32_t>(c);
      return std::bit_cast<float>((c > 0) == (to > c) ? b + 1 : b - 1);
    };
    // Mostly the answer is `guess` or the float past it on the side where the
    // condition holds: both neighbours looked at at once, as the first round
    // of the search below would, without a branch on each.
    if (std::isnormal(guess)) {
      const std::uint32_t b = std::bit_cast<std::uint32_t>(guess);
      // On the side of zero a normal float's neighbour has the bits one less.
      const bool outwardUp = (guess > 0) == !up;
      const float out = std::bit_cast<float>(outwardUp ? b + 1 : b - 1);
      const float in = std::bit_cast<float>(outwardUp ? b - 1 : b + 1);
      const bool holdsIn = holds(in), holdsGuess = holds(guess), holdsOut = holds(out);
      if (holdsIn && !holdsOut) return holdsGuess ? guess : in;
    }
    if (std::isfinite(guess)) {
      float c = guess;
      for (int i = 0; i < 4; ++i) {
        if (holds(c)) {
          const float next = step(c, outward);
          if (next == c || !holds(next)) return c;
          c = next;
        } else {
          const float next = step(c, -outward);
          if (holds(next)) return next;
          if (next == c) return nan;
          c = next;
        }
      }
    }
    // Halving over the floats in order, -inf to +inf as whole numbers.
    const auto key = [](float f) {
      const std::int32_t b = std::bit_cast<std::int32_t>(f);
      return b < 0 ? std::int32_t(0x80000000u - std::uint32_t(b)) : b;
    };
    const auto value = [](std::int32_t k) {
      return std::bit_cast<float>(k < 0 ? std::int32_t(0x80000000u - std::uint32_t(k)) : k);
    };
    std::int64_t in = up ? key(inf) : key(-inf), out = up ? key(-inf) : key(inf);
    if (!holds(value(std::int32_t(in)))) return nan;
    if (holds(value(std::int32_t(out)))) return value(std::int32_t(out));
    while (in - out > 1 || out - in > 1) {
      const std::int64_t mid = (in + out) / 2;
      (holds(value(std::int32_t(mid))) ? in : out) = mid;
    }
    return value(std::int32_t(in));
  }
};

}  // namespace plenvu
