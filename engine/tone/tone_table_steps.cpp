/*
 * Builds the tone stage's value and saturation lookup tables a step at a time. Each Apply step
 * rewrites every entry in place from the entry's current value, so the steps compound in the order
 * the caller runs them. The two exceptions are ApplyLevelsRange and BuildLogCorrectionTable, which
 * work from the index (V = i/4) and so discard what came before. The band helpers turn a button
 * choice into a weight per value that confines how far gamma, contrast or multiply strays from
 * neutral.
 */
#include "engine/tone/tone_table_steps.h"

#include <algorithm>
#include <cmath>

#include "engine/value_clamp.h"
#include "engine/weight_curves.h"

namespace plenvu {

namespace {

// The weight w is applied as w * (gamma - 1) + 1, so 0 leaves gamma at 1 and 1 gives the full
// gamma. The M010 band first shifts v down by 15 with a floor of 0, so v = 10 is weighed as 0. A
// value outside the listed enumerators gets 1.0.
double GammaBandWeight(GammaButton band, float v) {
  switch (band) {
    case GammaButton::sbGamma: return 1.0;
    case GammaButton::sbGammaL10: return WeightLinearDown(v);
    case GammaButton::sbGammaL01: return WeightLinearUp(v);
    case GammaButton::sbGammaE10a: return WeightLogDownMirrored(v);
    case GammaButton::sbGammaE01a: return WeightLogUpMirrored(v);
    case GammaButton::sbGammaM010: return WeightPowerBump(std::max(float(double(v) - 15.0), 0.0f));
    case GammaButton::sbGammaE10b: return WeightLogDown(v);
    case GammaButton::sbGammaE01b: return WeightLogUp(v);
    case GammaButton::sbGammaV010: return WeightParabolaPeak(v);
  }
  return 1.0;
}

double ContrastBandWeight(ContrastButton band, float v) {
  switch (band) {
    case ContrastButton::sbCont: return 1.0;
    case ContrastButton::sbContL10: return WeightLinearDown(v);
    case ContrastButton::sbContM010: return WeightLogDown(v);
    case ContrastButton::sbContM001: return WeightPowerBumpMirrored(v);
    case ContrastButton::sbContV010: return WeightParabolaPeak(v);
  }
  return 1.0;
}

double MultiplyBandWeight(MultiplyButton band, float v) {
  switch (band) {
    case MultiplyButton::sbMnoz: return 1.0;
    case MultiplyButton::sbMnozL10: return WeightLinearDown(v);
    case MultiplyButton::sbMnozE10b: return WeightLogDown(v);
    // Squaring narrows the band: a sigmoid weight of 0.5 becomes 0.25.
    case MultiplyButton::sbMnozS10a: {
      const double w = WeightSigmoidDown(v);
      return w * w;
    }
  }
  return 1.0;
}

}  // namespace

void ResetValueTable(ToneTable& lut) {
  for (int i = 0; i < kToneEntries; ++i) lut[i] = float(i / 4.0);
}

void ResetSaturationTable(ToneTable& lut) {
  for (int i = 0; i < kToneEntries; ++i) lut[i] = float(i / 1020.0);
}

void ClampLut(ToneTable& lut, float limit) {
  for (float& v : lut) v = ClampIntoValueRange(v, limit);
}

// The negated test also returns on NaN bounds. Example: lo = 10, hi = 200, rmin = 1, rmax = 254
// gives a scale of 253/190 ≈ 1.33. V 10 maps to 1, V 200 to 254, and V 0 gives -12.3, which is
// clamped to 0.
void ApplyLevelsRange(ToneTable& lut, float lo, float hi, float rmin, float rmax) {
  if (!(hi > lo)) return;
  const double scale = (double(rmax) - rmin) / (double(hi) - lo);
  for (int i = 0; i < kToneEntries; ++i)
    lut[i] = float(std::clamp((i / 4.0 - lo) * scale + rmin, 0.0, 255.0));
}

void ApplyLevelsMiddle(ToneTable& lut, float mid, float knee, float maxValue, float minValue) {
  const double m = mid, k = knee;
  for (int i = 0; i < kToneEntries; ++i) {
    const double v = lut[i];
    lut[i] = i / 4.0 >= k ? float((maxValue - m) / k * v + 2.0 * m - maxValue)
                          : float((m - minValue) / k * v + minValue);
  }
  ClampLut(lut);
}

void ApplyGamma0(ToneTable& lut, float gamma) {
  for (float& v : lut) v = float(GammaWithLift(v, gamma));
  ClampLut(lut);
}

// The weight is read from the entry as it stands, so the band follows V after the earlier steps.
void ApplyBandGamma(ToneTable& lut, float gamma, GammaButton band) {
  for (float& v : lut) {
    const double g = band == GammaButton::sbGamma ? double(gamma)
                                                  : GammaBandWeight(band, v) * (double(gamma) - 1.0) + 1.0;
    v = float(GammaWithLift(v, g));
  }
  ClampLut(lut);
}

// Contrast below 1 applies evenly whatever the band, so the bands only confine a raise. Example:
// contrast 1.2 at weight 0.5 gives c' = 1.1.
void ApplyBrightnessContrast(ToneTable& lut, float brightness, float contrast, ContrastButton band) {
  const bool plain = contrast < 1.0f || band == ContrastButton::sbCont;
  for (float& v : lut) {
    const double c = plain ? double(contrast) : ContrastBandWeight(band, v) * (double(contrast) - 1.0) + 1.0;
    v = float(c * v + brightness);
  }
  ClampLut(lut);
}

// At m = 100 the factor is v/255, giving exactly v*v/255. At m = 0 v is unchanged.
void ApplyMultiply(ToneTable& lut, float multiply, MultiplyButton band) {
  for (float& v : lut) {
    const double m = MultiplyBandWeight(band, v) * multiply;
    v = float(((v / 255.0 - 1.0) / 100.0 * m + 1.0) * v);
  }
  ClampLut(lut);
}

// Example: v = 100 at 50 percent gives (77.5 + 100) * 100/255 ≈ 69.6.
void ApplySquareBlend(ToneTable& lut, float percent) {
  for (float& v : lut) v = float(((255.0 - v) * percent / 100.0 + v) * v / 255.0);
  ClampLut(lut);
}

// The divisor 256 - u is at least 1 while entries stay at or below 255, as the earlier clamps
// leave them.
void ApplyLogLift(ToneTable& lut, float lift) {
  for (float& v : lut) {
    const double u = v;
    const double d = 255.0 * std::log10(1.0 + u) / kLogNormaliser - u;
    const double k = d / (256.0 - u) * lift + 1.0;
    const double w = u * k + d;
    v = float(w - (w - u) * 0.8);
  }
  ClampLut(lut);
}

// No ClampLut here, since saturation is bounded to 0..1 directly: 0.8 times 1.5 gives 1.
void ApplySaturationFactor(ToneTable& lut, float factor) {
  for (float& s : lut) s = float(std::clamp(double(s) * factor, 0.0, 1.0));
}

// At correction 100, d is 0 and each entry is x, apart from the clamp moving the ends to 0.01 and
// 254.99.
void BuildLogCorrectionTable(ToneTable& lut, float correction) {
  for (int i = 0; i < kToneEntries; ++i) {
    const double x = i / 4.0;
    const double d = (255.0 * std::log10(1.0 + x) / std::log10(256.0) - x) * (double(correction) - 100.0) / 400.0;
    lut[i] = float((x + d) * (d / (256.0 - x) + 1.0));
  }
  ClampLut(lut);
}

}  // namespace plenvu
