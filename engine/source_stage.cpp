/*
 * Engine::ApplySourceStage turns an 8-bit bitmap into the SourceRgb and SourceHsv planes. MakePlan
 * first reads every parameter and control once into a SourcePlan, including the mid-point curves
 * as 256-entry tables, so the parallel per-pixel loop only reads shared data. Each pixel is looked
 * up through the curves, corrected by CorrectChannels in a fixed order, converted to HSV and
 * optionally shadow-lifted. The RGB plane is written back from that HSV. A value histogram and the
 * V range are gathered per thread and merged. When an edge parameter is set, a 3x3 Laplacian of
 * SourceRgb then fills EdgePlane, which RenderHsvToBitmap reads.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/colour_convert.h"
#include "engine/colour_temperature.h"
#include "engine/engine.h"
#include "engine/gaussian.h"
#include "engine/source_steps.h"
#include "engine/white_balance.h"

namespace plenvu {

namespace {

// Everything the per-pixel loop needs, decided once per call.
struct SourcePlan {
  // A channel whose mid-point is exactly 128 gets the identity table, so it passes through as
  // float(c).
  std::array<std::array<float, 256>, 3> mid;  // 8-bit channel -> float after its mid-point curve
  bool whiteBalance = false;
  float wbR = 1, wbG = 1, wbB = 1;
  bool respectSky = false;
  bool kelvin = false;
  float kelvinGain[3] = {1, 1, 1};
  // The kelvin buttons are copied as they are and passed to every ApplyKelvinChannel call.
  KelvinButton kelvinByMax{};
  KelvinBlueButton kelvinByBlue{};
  float gammaR = 1, gammaG = 1, gammaB = 1;
  bool protectGreen = false;
  bool squareBlend = false;
  float squareBlendAmount = 0;
  bool tint = false;
  float tintAmount = 0;
  TRgbF tintColour;
  bool greyFilter = false;
  float greyFilterAmount = 0;
  // For GreyFilter 0.5 the exponent is 0.5, so V 64 becomes about 255 * sqrt(0.251) = 127.7.
  double greyExponent = 1;  // 1 / (2 * GreyFilter + 1)
  float polarizer = 0;
  float shadowLift = 0;
};

SourcePlan MakePlan(const Engine& e) {
  const TAdjustParams& p = e.Params;
  SourcePlan plan;
  const float mids[3] = {p.MidR, p.MidG, p.MidB};
  for (int ch = 0; ch < 3; ++ch)
    for (int c = 0; c < 256; ++c) plan.mid[ch][c] = mids[ch] != 128.0f ? MidPointCurve(c, mids[ch]) : float(c);
  // White balance is skipped only when all three gains are exactly 1.
  plan.whiteBalance = e.WbGainR != 1.0f || e.WbGainG != 1.0f || e.WbGainB != 1.0f;
  plan.wbR = e.WbGainR;
  plan.wbG = e.WbGainG;
  plan.wbB = e.WbGainB;
  plan.respectSky = e.Controls.sbSzanNieb;
  // A temperature of exactly 6550 skips the kelvin step, and the gains stay 1.
  plan.kelvin = p.Kelvin != 6550.0f;
  if (plan.kelvin) {
    const TRgbF g = ComputeKelvinGains(p.Kelvin);
    plan.kelvinGain[0] = g.R;
    plan.kelvinGain[1] = g.G;
    plan.kelvinGain[2] = g.B;
  }
  plan.kelvinByMax = e.Controls.kelvin;
  plan.kelvinByBlue = e.Controls.kelvinBlue;
  plan.gammaR = p.ChannelGammaR;
  plan.gammaG = p.ChannelGammaG;
  plan.gammaB = p.ChannelGammaB;
  plan.protectGreen = e.Controls.sb_b_g;
  plan.squareBlend = p.SquareBlendRgb > 0.0f;
  plan.squareBlendAmount = p.SquareBlendRgb;
  plan.tint = p.TintAmount > 0.0f;
  plan.tintAmount = p.TintAmount;
  plan.tintColour = {float(p.TintColor.R), float(p.TintColor.G), float(p.TintColor.B)};
  plan.greyFilter = p.GreyFilter > 0.0f;
  plan.greyFilterAmount = p.GreyFilter;
  plan.greyExponent = 1.0 / (2.0 * double(p.GreyFilter) + 1.0);
  plan.polarizer = p.Polarizer;
  plan.shadowLift = p.ShadowLift;
  return plan;
}

// The channel corrections of one pixel, in their fixed order, ending in
// the clamp that the HSV conversion expects.
inline void CorrectChannels(const SourcePlan& plan, TRgbF& px) {
  if (plan.whiteBalance) WhiteBalancePixel(px.R, px.G, px.B, plan.wbR, plan.wbG, plan.wbB, plan.respectSky);
  if (plan.kelvin) {
    // The pixel is copied first, so the green and blue gains see the original red and not the
    // already corrected one.
    const TRgbF before = px;
    px.R = ApplyKelvinChannel(before, plan.kelvinGain[0], before.R, plan.kelvinByMax, plan.kelvinByBlue);
    px.G = ApplyKelvinChannel(before, plan.kelvinGain[1], before.G, plan.kelvinByMax, plan.kelvinByBlue);
    px.B = ApplyKelvinChannel(before, plan.kelvinGain[2], before.B, plan.kelvinByMax, plan.kelvinByBlue);
  }
  if (plan.gammaR != 1.0f) ApplyChannelGamma(px, Channel::R, false, plan.gammaR);
  // The protectGreen control is passed only to the green channel's gamma step.
  if (plan.gammaG != 1.0f) ApplyChannelGamma(px, Channel::G, plan.protectGreen, plan.gammaG);
  if (plan.gammaB != 1.0f) ApplyChannelGamma(px, Channel::B, false, plan.gammaB);
  if (plan.squareBlend) ApplySquareBlendRgb(px, plan.squareBlendAmount);
  if (plan.tint) ApplyTint(px, plan.tintAmount, plan.tintColour);
  if (plan.greyFilter) {
    float h, s, v;
    RgbToHsv(px.R, px.G, px.B, h, s, v);
    // The new value is 255 * (V/255)^greyExponent, capped at 255.
    const float v2 = float(std::min(255.0 * std::pow(double(v) / 255.0, plan.greyExponent), 255.0));
    HsvToRgb(h, s, v2, px.R, px.G, px.B);
    // The pull toward 60 grows with the new value and shrinks with blue. Amount 0.5, v2 255 and B
    // 0 give t 0.5, so R 200 becomes 130.
    const double t = double(plan.greyFilterAmount) * v2 / 255.0 * (1.0 - double(px.B) / 255.0);
    px.R = float((1.0 - t) * px.R + 60.0 * t);
    px.G = float((1.0 - t) * px.G + 60.0 * t);
    px.B = float((1.0 - t) * px.B + 60.0 * t);
  }
  if (plan.polarizer > 0.0f) ApplyPolarizingFilter(px, plan.polarizer);
  // The tint and grey steps can leave the range; the conversion wants 0..255.
  ClampRgb(px);
}

}  // namespace

// The gains equalise the temperature's colour: each channel gets the mean of the non-zero channels
// divided by its own value. For (255, 200, 145) the mean is 200, giving gains of about (0.784, 1,
// 1.379). Zero channels get gain 1, so an all-zero colour gives no change.
TRgbF ComputeKelvinGains(float kelvin) {
  float c[3];
  KelvinToRgb(kelvin, c[0], c[1], c[2]);
  int nonZero = 0;
  double sum = 0;
  for (float v : c) {
    sum += v;
    nonZero += v != 0.0f;
  }
  const double mean = nonZero ? sum / nonZero : 0.0;
  float g[3];
  for (int i = 0; i < 3; ++i) g[i] = c[i] != 0.0f ? float(mean / c[i]) : 1.0f;
  return {g[0], g[1], g[2]};
}

void Engine::ApplySourceStage(const Bitmap32& bitmap) {
  // Under the lock the planes, histogram and range keep whatever they held before.
  if (host_->RenderLocked()) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  SourceRgb.Resize(w, h);
  SourceHsv.Resize(w, h);
  // The histogram and range are reset before the empty test. An empty bitmap leaves a zero
  // histogram, MaxValue 0 and MinValue 255, and both planes size 0.
  ValueHistogram.fill(0);
  MaxValue = 0.0f;
  MinValue = 255.0f;
  if (bitmap.Empty()) return;

  const SourcePlan plan = MakePlan(*this);
  float maxV = 0.0f, minV = 255.0f;
  // Every pixel is independent; the histogram and the range are merged from
  // per-thread copies, so the result does not depend on the thread count.
#pragma omp parallel
  {
    // Each thread starts its own zeroed bins and a range at the opposite extremes, so no thread
    // writes shared data in the loop.
    ValueBins bins{};
    float localMax = 0.0f, localMin = 255.0f;
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      const Color32* in = bitmap.Scanline(y);
      TRgbF* rgb = SourceRgb.Row(y);
      THsvF* hsv = SourceHsv.Row(y);
      for (int x = 0; x < w; ++x) {
        const Color32 c = in[x];
        // Each channel byte indexes its own mid-point table, so the curve costs one lookup per
        // channel.
        TRgbF px{plan.mid[0][RedOf(c)], plan.mid[1][GreenOf(c)], plan.mid[2][BlueOf(c)]};
        CorrectChannels(plan, px);
        THsvF& o = hsv[x];
        RgbToHsv(px.R, px.G, px.B, o.H, o.S, o.V);
        // The shadow lift changes only V. The RGB plane below is rebuilt from the lifted HSV, so
        // the two planes agree.
        if (plan.shadowLift > 0.0f) o.V = ShadowLiftValue(o.H, o.V, plan.shadowLift);
        localMax = std::max(localMax, o.V);
        localMin = std::min(localMin, o.V);
        HsvToRgb(o.H, o.S, o.V, rgb[x].R, rgb[x].G, rgb[x].B);
        ++bins[ValueIndex(o.V)];
      }
    }
#pragma omp critical(plenvu_source_merge)
    {
      // Sums of counts and max/min give the same result in any merge order, which is why the
      // thread count does not matter.
      for (int i = 0; i < kToneEntries; ++i) ValueHistogram[i] += bins[i];
      maxV = std::max(maxV, localMax);
      minV = std::min(minV, localMin);
    }
  }
  MaxValue = maxV;
  MinValue = minV;

  // The Laplacian is computed only when one of the edge parameters is above 0.
  if (Params.EdgeDarken > 0.0f || Params.EdgeValueDarken > 0.0f) ConvolveLaplacian3x3(SourceRgb, 9.0f);
}

// The kernel has -1 for every neighbour and `centre` in the middle, applied to each channel of the
// plane into EdgePlane.
void Engine::ConvolveLaplacian3x3(const TmatrixRGB& plane, float centre) {
  ConvolveRgb(plane, EdgePlane, SymmetricKernel3x3(-1.0f, -1.0f, centre));
}

}  // namespace plenvu
