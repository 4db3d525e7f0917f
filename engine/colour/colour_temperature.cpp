/*
 * Maps a colour temperature to RGB by a piecewise fit in t = kelvin / 100, and lightens channels
 * by per-channel filter percentages.
 */
#include "engine/colour/colour_temperature.h"

#include <algorithm>
#include <cmath>

#include "engine/value_clamp.h"

namespace plenvu {

void KelvinToRgb(float kelvin, float& R, float& G, float& B) {
  // The fit is made for 1000..40000 K; NaN counts as the low end.
  const double k = kelvin >= 1000.0f ? std::min(double(kelvin), 40000.0) : 1000.0;
  const double t = k / 100.0;
  // At t = 66 (6600 K) red is 255 and blue takes its t >= 66 branch, also 255; green is 99.47 * ln
  // 66 - 161.12 ≈ 255.6, which Limit255 brings to 255.
  const double r = t <= 66 ? 255.0 : 329.698727446 * std::pow(t - 60.0, -0.1332047592);
  const double g = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661
                           : 288.1221695283 * std::pow(t - 60.0, -0.0755148492);
  // At t = 19 the log fit would give 138.52 * ln 9 - 305.04 ≈ -0.7, so blue is held at 0 up to
  // there.
  const double b = t >= 66 ? 255.0
                   : t <= 19 ? 0.0
                             : 138.5177312231 * std::log(t - 10.0) - 305.0447927307;
  R = float(Limit255(r));
  G = float(Limit255(g));
  B = float(Limit255(b));
}

void ApplyColorFilters(float& R, float& G, float& B, float opacityR, float opacityG,
                       float opacityB) {
  // With opacity 50 a channel of 100 becomes 100 + 155 * 0.5 = 177.5.
  auto lighten = [](float& c, float p) { c = float(c + (255.0 - c) * p / 100.0); };
  lighten(R, opacityR);
  lighten(G, opacityG);
  lighten(B, opacityB);
}

}  // namespace plenvu
