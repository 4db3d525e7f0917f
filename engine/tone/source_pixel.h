#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/bitmap32.h"
#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/planes.h"
#include "engine/tone/source_steps.h"
#include "engine/colour/white_balance.h"

namespace plenvu {

// Everything the source stage's per-pixel work needs, decided once per call.
struct SourcePlan {
  std::array<std::array<float, 256>, 3> mid;  // 8-bit channel -> float after its mid-point curve
  bool beyondWhiteBalance = false;            // any such step but the white balance
  bool whiteBalance = false;
  float wbR = 1, wbG = 1, wbB = 1;
  bool respectSky = false;
  bool kelvin = false;
  float kelvinGain[3] = {1, 1, 1};
  KelvinButton kelvinByMax{};
  KelvinBlueButton kelvinByBlue{};
  // Without the white balance before it, the Kelvin step sees each
  // channel's mid-point curve of its byte: its weights by byte, per channel
  // by the largest channel, by blue, and the sigmoid of blue.
  bool kelvinByByte = false;
  std::array<std::array<float, 256>, 3> kelvinMaxWeight{};
  std::array<float, 256> kelvinBlueWeight{}, kelvinSigmoid{};
  float gammaR = 1, gammaG = 1, gammaB = 1;
  bool protectGreen = false;
  bool squareBlend = false;
  float squareBlendAmount = 0;
  bool tint = false;
  float tintAmount = 0;
  TRgbF tintColour;
  bool greyFilter = false;
  float greyFilterAmount = 0;
  double greyExponent = 1;  // 1 / (2 * GreyFilter + 1)
  float polarizer = 0;
  float shadowLift = 0;
  bool operator==(const SourcePlan&) const = default;
  // Any step of CorrectChannels before its clamp.
  bool AnyCorrection() const { return whiteBalance || beyondWhiteBalance; }
};

SourcePlan MakeSourcePlan(const Engine& e);

// The channel corrections of one pixel, bitmap pixel c through the
// mid-point curves, in their fixed order, ending in the clamp that the HSV
// conversion expects.
inline void CorrectChannels(const SourcePlan& plan, Color32 c, TRgbF& px) {
  if (plan.whiteBalance) WhiteBalancePixel(px.R, px.G, px.B, plan.wbR, plan.wbG, plan.wbB, plan.respectSky);
  if (plan.kelvin) {
    const float m = MaxOf(px);
    if (plan.kelvinByByte) {
      const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
      const float byMax = m == px.R   ? plan.kelvinMaxWeight[0][r]
                          : m == px.G ? plan.kelvinMaxWeight[1][g]
                                      : plan.kelvinMaxWeight[2][b];
      ApplyKelvin(px, plan.kelvinGain, KelvinMaskWeight(byMax, plan.kelvinBlueWeight[b]), plan.kelvinSigmoid[b]);
    } else {
      ApplyKelvin(px, plan.kelvinGain,
                  KelvinMaskWeight(KelvinMaxWeight(m, plan.kelvinByMax), KelvinBlueWeight(px.B, plan.kelvinByBlue)),
                  WeightSigmoidDown(px.B));
    }
  }
  if (plan.gammaR != 1.0f) ApplyChannelGamma(px, Channel::R, false, plan.gammaR);
  if (plan.gammaG != 1.0f) ApplyChannelGamma(px, Channel::G, plan.protectGreen, plan.gammaG);
  if (plan.gammaB != 1.0f) ApplyChannelGamma(px, Channel::B, false, plan.gammaB);
  if (plan.squareBlend) ApplySquareBlendRgb(px, plan.squareBlendAmount);
  if (plan.tint) ApplyTint(px, plan.tintAmount, plan.tintColour);
  if (plan.greyFilter) {
    float h, s, v;
    RgbToHsv(px.R, px.G, px.B, h, s, v);
    const float v2 = float(std::min(255.0 * std::pow(double(v) / 255.0, plan.greyExponent), 255.0));
    HsvToRgb(h, s, v2, px.R, px.G, px.B);
    const double t = double(plan.greyFilterAmount) * v2 / 255.0 * (1.0 - double(px.B) / 255.0);
    px.R = float((1.0 - t) * px.R + 60.0 * t);
    px.G = float((1.0 - t) * px.G + 60.0 * t);
    px.B = float((1.0 - t) * px.B + 60.0 * t);
  }
  if (plan.polarizer > 0.0f) ApplyPolarizingFilter(px, plan.polarizer);
  // The tint and grey steps can leave the range; the conversion wants 0..255.
  ClampRgb(px);
}

// One bitmap pixel through the whole source stage: the mid-point curves, the
// channel corrections, HSV and the shadow lift.
inline THsvF SourcePixel(const SourcePlan& plan, Color32 c) {
  TRgbF px{plan.mid[0][RedOf(c)], plan.mid[1][GreenOf(c)], plan.mid[2][BlueOf(c)]};
  if (plan.AnyCorrection())
    CorrectChannels(plan, c, px);
  else
    ClampRgb(px);
  THsvF o;
  RgbToHsv(px.R, px.G, px.B, o.H, o.S, o.V);
  if (plan.shadowLift > 0.0f) o.V = ShadowLiftValue(o.H, o.V, plan.shadowLift);
  return o;
}

// One thread's share of the histogram and V range the source stage leaves
// behind. Counts add and max/min merge in any order, so the totals do not
// depend on the thread count.
struct SourceTally {
  ValueBins bins{};
  float maxV = 0.0f, minV = 255.0f;

  void Add(float v) {
    maxV = std::max(maxV, v);
    minV = std::min(minV, v);
    ++bins[ValueIndex(v)];
  }
  void MergeInto(SourceTally& total) const {
    for (int i = 0; i < kToneEntries; ++i) total.bins[i] += bins[i];
    total.maxV = std::max(total.maxV, maxV);
    total.minV = std::min(total.minV, minV);
  }
  // Into the engine's histogram and V range.
  void StoreIn(Engine& e) const {
    e.ValueHistogram = bins;
    e.MaxValue = maxV;
    e.MinValue = minV;
  }
};

// What a source stage converted, under which corrections, and the histogram
// and range it left.
struct SourceStageMemo {
  bool valid = false;
  Bitmap32 bitmap;
  SourcePlan plan;
  bool edges = false;
  SourceTally tally;
};

}  // namespace plenvu
