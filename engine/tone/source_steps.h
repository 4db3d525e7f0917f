#pragma once

#include <algorithm>

#include "engine/planes.h"
#include "engine/tone_controls.h"
#include "engine/weight_curves.h"

namespace plenvu {

// Per-pixel colour-channel corrections of the source stage. Each works on
// one pixel's R, G, B in place (or returns one channel); pure and inline
// because they run once per pixel.

inline float MaxOf(const TRgbF& c) { return std::max(c.R, std::max(c.G, c.B)); }
inline float MinOf(const TRgbF& c) { return std::min(c.R, std::min(c.G, c.B)); }

// Each channel into 0..255.
inline void ClampRgb(TRgbF& c) {
  c.R = std::clamp(c.R, 0.0f, 255.0f);
  c.G = std::clamp(c.G, 0.0f, 255.0f);
  c.B = std::clamp(c.B, 0.0f, 255.0f);
}

// Band weights of the colour-temperature correction: one factor by the
// pixel's largest channel, one by its blue (1 where the button asks for none).
inline float KelvinMaxWeight(float m, KelvinButton byMax) {
  switch (byMax) {
    case KelvinButton::sbKelvin: break;
    case KelvinButton::sbKelvinE10a: return WeightLogDownMirrored(m);
    case KelvinButton::sbKelvinV010: return WeightParabolaPeak(m);
    case KelvinButton::sbKelvinL10: return WeightLinearDown(m);
  }
  return 1.0f;
}
inline float KelvinBlueWeight(float b, KelvinBlueButton byBlue) {
  switch (byBlue) {
    case KelvinBlueButton::sbKelvin_b: break;
    case KelvinBlueButton::sbKelvin_bE10a: return WeightLogDownMirrored(b);
    case KelvinBlueButton::sbKelvin_bS10a: return WeightSigmoidDown(b);
    case KelvinBlueButton::sbKelvin_bL10: return WeightLinearDown(b);
  }
  return 1.0f;
}
// Their product, the band weight.
inline float KelvinMaskWeight(float maxWeight, float blueWeight) {
  return float(double(maxWeight) * double(blueWeight));
}

// The pixel under the Kelvin gains of its channels, weighted by the band
// (`w`) and kept off the bright blues (`s`, the sigmoid of its blue); each
// channel within 0..255.
inline void ApplyKelvin(TRgbF& px, const float (&gain)[3], double w, double s) {
  const auto channel = [&](float g, float c) {
    return float(std::clamp(double(c) * (w * (double(g) - 1.0) * s + 1.0), 0.0, 255.0));
  };
  px = {channel(gain[0], px.R), channel(gain[1], px.G), channel(gain[2], px.B)};
}

enum class Channel { R, G, B };

// Pushes all three channels away from the largest (g > 1) or towards it
// (g < 1), in proportion to how close the chosen channel is to the largest.
inline void ApplyChannelGamma(TRgbF& px, Channel channel, bool protectGreen, float g) {
  const double m = MaxOf(px);
  if (m == 0.0) return;
  const double n = MinOf(px);
  if (n == m) return;
  if (protectGreen && m == px.G) return;
  const double c = channel == Channel::R ? px.R : channel == Channel::G ? px.G : px.B;
  const double k = (double(g) - 1.0) * (c - n) / (m - n);
  px.R = float(px.R - (m - px.R) * k);
  px.G = float(px.G - (m - px.G) * k);
  px.B = float(px.B - (m - px.B) * k);
  ClampRgb(px);
}

inline void ApplyPolarizingFilter(TRgbF& px, float amount) {
  const double m = MaxOf(px);
  px.R = float(px.R - (m - px.R) * amount);
  px.G = float(px.G - (m - px.G) * amount);
  px.B = float(px.B - (m - px.B) * amount);
  ClampRgb(px);
}

// Blend of each non-zero channel with its square.
inline void ApplySquareBlendRgb(TRgbF& px, float amount) {
  auto blend = [amount](float& c) {
    if (c != 0.0f) c = float((double(c) * c / 255.0 - c) * amount + c);
  };
  blend(px.R);
  blend(px.G);
  blend(px.B);
}

// Warm tint towards `tint`, strongest in the mid-tones of low blue.
inline void ApplyTint(TRgbF& px, float amount, const TRgbF& tint) {
  const double r = px.R, g = px.G, b = px.B;
  const double m = MaxOf(px);
  const double w = WeightLogUpMirrored(float(m));
  double a = w * amount * (1.0 + w);
  a = (1.0 - b / 255.0) * a * 4.0;
  if (r > 0 && m == r)
    a = a * g * b / (r * r);
  else if (b > 0 && m == b)
    a = a * (g + r) / (2.0 * b);  // 2B alone: always positive in this branch
  px.R = float((1.0 - a) * r + a * tint.R);
  px.G = float((1.0 - a) * g + a * tint.G);
  px.B = float((1.0 - a) * b + a * tint.B);
}

// A channel's mid-point curve on the 8-bit input; used only when m differs
// from 128 (the formula is not the identity there).
inline float MidPointCurve(int c, float m) {
  const double x = c;
  return c >= 129 ? float((255.0 - m) / 128.0 * x + 2.0 * m - 255.0) : float(m / 128.0 * x);
}

// Hue-dependent lift of dark values, never above 255.
inline float ShadowLiftValue(float h, float v, float lift) {
  const double k = (double(lift) - (double(h) - 1.0) / 2.0) * (1.0 - double(v) / 255.0) * lift + 1.0;
  return float(std::min(double(v) * k, 255.0));
}

// Gains that move the colour of a black body at `kelvin` to neutral: the
// mean of its non-zero channels over each channel (1 for a zero channel).
TRgbF ComputeKelvinGains(float kelvin);

}  // namespace plenvu
