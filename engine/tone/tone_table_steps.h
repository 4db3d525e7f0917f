#pragma once

#include <cmath>

#include "engine/engine.h"

namespace plenvu {

// The steps that build the value and saturation tables of the tone stage.
// Each works on all 1021 entries; the ones that say so end with ClampLut.

// V raised to 1/g, then the lift every gamma step adds: v + v / (1 + v).
inline double GammaWithLift(double v, double g) {
  v = 255.0 * std::pow(v / 255.0, 1.0 / g);
  return v + v / (1.0 + v);
}

void ResetValueTable(ToneTable& lut);       // entry i := i/4
void ResetSaturationTable(ToneTable& lut);  // entry i := i/1020

// Every entry into [0.01, limit - 0.01]; NaN goes to the lower bound.
void ClampLut(ToneTable& lut, float limit = 255.0f);

// Stretches the source range lo..hi onto rmin..rmax, results within 0..255.
// Does nothing when the range is empty (hi <= lo).
void ApplyLevelsRange(ToneTable& lut, float lo, float hi, float rmin, float rmax);
// Moves the middle marker: entries left of the knee scale from the smallest
// value, the others towards the largest. Then ClampLut.
void ApplyLevelsMiddle(ToneTable& lut, float mid, float knee, float maxValue, float minValue);
// Plain gamma, then the v + v/(1 + v) lift. Then ClampLut.
void ApplyGamma0(ToneTable& lut, float gamma);
// Gamma confined to the band the gamma buttons choose. Then ClampLut.
void ApplyBandGamma(ToneTable& lut, float gamma, GammaButton band);
// v := c' * v + brightness, c' confined by the contrast buttons when
// contrast is at least 1. Then ClampLut.
void ApplyBrightnessContrast(ToneTable& lut, float brightness, float contrast, ContrastButton band);
// Multiplicative blend towards v*v/255. Then ClampLut.
void ApplyMultiply(ToneTable& lut, float multiply, MultiplyButton band);
// Blend of v with v*v/255, `percent` of v at 100. Then ClampLut.
void ApplySquareBlend(ToneTable& lut, float percent);
// Logarithmic lift, of which a fifth of the change is kept. Then ClampLut.
void ApplyLogLift(ToneTable& lut, float lift);
// s := s * factor within 0..1.
void ApplySaturationFactor(ToneTable& lut, float factor);

// The table of the logarithmic correction, built from scratch. Then ClampLut.
void BuildLogCorrectionTable(ToneTable& lut, float correction);

}  // namespace plenvu
