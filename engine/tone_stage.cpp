/*
 * Builds a value table and a saturation table from Params and Controls, maps every pixel of
 * SourceHsv through them into ResultHsv, then runs the optional value passes on ResultHsv in a
 * fixed order. ApplyToneStage is the entry point. BuildToneTables must run before
 * MapThroughTables, because the mapping reads ValueLut and SaturationLut. ApplyLogCorrection later
 * rebuilds ValueLut, so the tone curve is gone by then. Each optional step is skipped while its
 * parameter sits at its neutral value.
 */
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/filters.h"
#include "engine/pixel_loop.h"
#include "engine/round_half_even.h"
#include "engine/tone_table_steps.h"

namespace plenvu {

namespace {

// Index of a value rounded to a whole number first: round(V) * 4, within
// the table; NaN goes to 0.
int RoundedValueIndex(float v) {
  // Half-even rounding, then four entries per whole value: V = 100.5 rounds to 100, giving index
  // 400; V = 300 gives 1020; a negative V or NaN fails r > 0 and gives 0.
  const double r = RoundHalfEven(double(v));
  if (!(r > 0)) return 0;
  return r >= 255 ? 1020 : int(r) * 4;
}

}  // namespace

void Engine::BuildToneTables() {
  const TAdjustParams& p = Params;
  const ToneControls& c = Controls;
  ResetValueTable(ValueLut);
  ResetSaturationTable(SaturationLut);

  // The plane is scanned for its lowest and highest V only when a levels setter has moved. The min
  // and max reductions let each thread keep its own extremes, which are merged after the loop.
  if (c.Setter_Rmax.Moved() || c.Setter_Rmin.Moved()) {
    float lo = 255.0f, hi = 0.0f;
    const THsvF* px = SourceHsv.Data();
    const long n = long(SourceHsv.Size());
#pragma omp parallel for reduction(min : lo) reduction(max : hi) schedule(static)
    for (long i = 0; i < n; ++i) {
      lo = std::min(lo, px[i].V);
      hi = std::max(hi, px[i].V);
    }
    ApplyLevelsRange(ValueLut, lo, hi, c.Setter_Rmin.value, c.Setter_Rmax.value);
  }
  // Every step below works on the same ValueLut in this fixed order, so reordering them changes
  // the resulting curve.
  if (p.LevelsMid != 128.0f) ApplyLevelsMiddle(ValueLut, p.LevelsMid, p.LevelsKnee, MaxValue, MinValue);
  if (p.Gamma0 != 1.0f) ApplyGamma0(ValueLut, p.Gamma0);
  if (p.Gamma != 1.0f) ApplyBandGamma(ValueLut, p.Gamma, c.gamma);
  if (p.Brightness != 0.0f || p.Contrast != 1.0f)
    ApplyBrightnessContrast(ValueLut, p.Brightness, p.Contrast, c.contrast);
  if (p.Multiply > 0.0f) ApplyMultiply(ValueLut, p.Multiply, c.multiply);
  if (p.SquareBlend != 100.0f) ApplySquareBlend(ValueLut, p.SquareBlend);
  if (p.LogLift > 0.0f) ApplyLogLift(ValueLut, p.LogLift, LogNorm);
  if (p.Saturation != 1.0f) ApplySaturationFactor(SaturationLut, p.Saturation);
}

void Engine::MapThroughTables() {
  const int w = SourceHsv.Width(), h = SourceHsv.Height();
  ResultHsv.Resize(w, h);
  const ToneTable& vl = ValueLut;
  const ToneTable& sl = SaturationLut;
#pragma omp parallel for schedule(dynamic, 16)
  for (int y = 0; y < h; ++y) {
    const THsvF* in = SourceHsv.Row(y);
    THsvF* out = ResultHsv.Row(y);
    // Hue is copied unchanged, and only S and V go through the tables. Each row is written by one
    // thread, so rows need no locking.
    for (int x = 0; x < w; ++x) out[x] = {in[x].H, sl[SaturationIndex(in[x].S)], vl[ValueIndex(in[x].V)]};
  }
}

// Builds an equalising table from the cumulative ValueHistogram and maps every V of ResultHsv
// through it. For example, at i = 400 (x = 100) with half the pixels counted, v starts at 127.5.
// The weight 1 - ln 2 ≈ 0.307 gives v ≈ 108.4, and Equalization 0.5 then gives about 104.2.
void Engine::EqualizeHistogram() {
  const double n = double(ResultHsv.Size());
  // An empty plane returns here, before running / n would divide by zero.
  if (n == 0) return;
  ToneTable e;
  double running = 0;  // in index order: the cumulative sum stays serial
  for (int i = 0; i < kToneEntries; ++i) {
    running += ValueHistogram[i];
    const double x = i / 4.0;
    double v = 255.0 * (running / n);
    // The pull toward the equalised value weakens as x grows. It is full at x = 0, zero near x ≈
    // 171.8, and negative above that.
    v = (1.0 - std::log(1.0 + x / 100.0)) * (v - x) + x;
    // Equalization scales the distance from the identity: 0 leaves x, and 1 keeps the blended
    // curve.
    v = x - (x - v) * Params.Equalization;
    e[i] = float(v);
  }
  ForEachPixel(ResultHsv, [&](THsvF& px, int, int) {
    px.V = std::clamp(e[RoundedValueIndex(px.V)], 0.0f, 255.0f);
  });
}

void Engine::ApplyLogCorrection() {
  // Overwrites the tone curve in ValueLut, which MapThroughTables has already used.
  BuildLogCorrectionTable(ValueLut, Params.LogCorrection);
  const ToneTable& lut = ValueLut;
  ForEachPixel(ResultHsv, [&](THsvF& px, int, int) { px.V = lut[RoundedValueIndex(px.V)]; });
}

void Engine::ApplyToneStage() {
  const TAdjustParams& p = Params;
  BuildToneTables();
  MapThroughTables();
  ApplyPixelEffects();
  if (p.DetailAmount > 0.0f)
    DetailFilterV(ResultHsv, p.DetailAmount, p.DetailCentreWeight, Controls.detail, Controls.sbKowahar);
  if (p.Equalization > 0.0f) {
    host_->ShowRenderProgress(175, "histogram...");
    EqualizeHistogram();
  }
  // Only the progress caption is shown here; no pass runs.
  if (Controls.Setter_Rmax.Moved() || Controls.Setter_Rmin.Moved())
    host_->ShowRenderProgress(180, "histogram...");
  if (p.LogCorrection != 100.0f) {
    host_->ShowRenderProgress(125, "korekta log...");
    ApplyLogCorrection();
  }
  if (p.Hdr > 0.0f) {
    host_->ShowRenderProgress(127, "HDR...");
    HdrTonePass(ResultHsv, p.Hdr, BlurPlane, *host_);
  }
  if (p.SharpenAmount != 0) {
    host_->ShowRenderProgress(110, "ostrzenie...");
    SharpenValue(ResultHsv, p.SharpenAmount);
  }
  if (p.SkyOn) ApplySky();
  // Runs after every pass, so the histogram shows the final V plane.
  host_->RedrawHistogram();
}

}  // namespace plenvu
