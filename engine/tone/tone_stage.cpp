#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/filters/filters.h"
#include "engine/pixel_loop.h"
#include "engine/round_half_even.h"
#include "engine/tone/tone_chain_wide.h"
#include "engine/tone/tone_table_steps.h"
#include "engine/tone/value_plane.h"
#include "engine/vector_state.h"

namespace plenvu {

bool Engine::ToneTablesNeedLevelsRange() const {
  return Controls.Setter_Rmax.Moved() || Controls.Setter_Rmin.Moved();
}

void Engine::BuildToneTables() {
  float lo = 255.0f, hi = 0.0f;
  if (Whole.pixels > 0) {
    lo = Whole.minV;
    hi = Whole.maxV;
  } else if (ToneTablesNeedLevelsRange()) {
    const THsvF* px = SourceHsv.Data();
    const long n = long(SourceHsv.Size());
#pragma omp parallel for reduction(min : lo) reduction(max : hi) schedule(static)
    for (long i = 0; i < n; ++i) {
      lo = std::min(lo, px[i].V);
      hi = std::max(hi, px[i].V);
    }
  }
  BuildToneTables(lo, hi);
}

void Engine::BuildToneTables(float lowestV, float highestV) {
  const TAdjustParams& p = Params;
  const ToneControls& c = Controls;
  ResetValueTable(ValueLut);
  ResetSaturationTable(SaturationLut);

  if (ToneTablesNeedLevelsRange())
    ApplyLevelsRange(ValueLut, lowestV, highestV, c.Setter_Rmin.value, c.Setter_Rmax.value);
  if (p.LevelsMid != 128.0f) ApplyLevelsMiddle(ValueLut, p.LevelsMid, p.LevelsKnee, MaxValue, MinValue);
  if (p.Gamma0 != 1.0f) ApplyGamma0(ValueLut, p.Gamma0);
  if (p.Gamma != 1.0f) ApplyBandGamma(ValueLut, p.Gamma, c.gamma);
  if (p.Brightness != 0.0f || p.Contrast != 1.0f)
    ApplyBrightnessContrast(ValueLut, p.Brightness, p.Contrast, c.contrast);
  if (p.Multiply > 0.0f) ApplyMultiply(ValueLut, p.Multiply, c.multiply);
  if (p.SquareBlend != 100.0f) ApplySquareBlend(ValueLut, p.SquareBlend);
  if (p.LogLift > 0.0f) ApplyLogLift(ValueLut, p.LogLift);
  if (p.Saturation != 1.0f) ApplySaturationFactor(SaturationLut, p.Saturation);
}

void Engine::MapThroughTables() {
  ResultHsv.ResizeForOverwrite(SourceHsv.Width(), SourceHsv.Height());
  MapThroughTables(SourceHsv, ResultHsv);
}

void Engine::MapThroughTables(const TmatrixHSV& in, TmatrixHSV& out) const {
  const int w = in.Width(), h = in.Height();
  const ToneTable& vl = ValueLut;
  const ToneTable& sl = SaturationLut;
  const bool wide = WideChainAvailable();
  WideChainTables tables;
  tables.value = vl.data();
  tables.saturation = sl.data();
  // Pixel by pixel (or four by four), so `out` may be `in`.
#pragma omp parallel for schedule(dynamic, 16)
  for (int y = 0; y < h; ++y) {
    const THsvF* from = in.Row(y);
    THsvF* to = out.Row(y);
    float top = 0.0f;  // not wanted here
    for (int x = wide ? WideMapRow(tables, from, to, w, top) : 0; x < w; ++x)
      to[x] = MapPixelThroughTables(from[x], vl, sl);
  }
}

ToneTable Engine::EqualizationTable(double pixelCount) const {
  ToneTable e;
  double running = 0;  // in index order: the cumulative sum stays serial
  for (int i = 0; i < kToneEntries; ++i) {
    running += ValueHistogram[i];
    const double x = i / 4.0;
    double v = 255.0 * (running / pixelCount);
    v = (1.0 - std::log(1.0 + x / 100.0)) * (v - x) + x;
    v = x - (x - v) * Params.Equalization;
    e[i] = float(v);
  }
  return e;
}

void Engine::EqualizeHistogram() {
  const auto equalize = [&](auto& plane) {
    if (plane.Size() == 0) return;
    const ToneTable e = EqualizationTable(CountedPixels(double(plane.Size())));
    MapEachValue(plane, [&](float v) { return EqualizedValue(e, v); });
  };
  if (valueOnly_)
    equalize(valueOnly_->values);
  else
    equalize(ResultHsv);
}

void Engine::ApplyLogCorrection() {
  BuildLogCorrectionTable(ValueLut, Params.LogCorrection);
  const ToneTable& lut = ValueLut;
  const auto correct = [&](float v) { return LogCorrectedValue(lut, v); };
  if (valueOnly_)
    MapEachValue(valueOnly_->values, correct);
  else
    MapEachValue(ResultHsv, correct);
}

void Engine::ApplyToneStage() {
  ClearUpperVectorState();
  BuildToneTables();
  MapThroughTables();
  ApplyToneSteps();
}

void Engine::ShowCaption(int width, const char* text) {
  host_->ShowRenderProgress(width, text);
  // The caption may have painted on this thread.
  ClearUpperVectorState();
}

void Engine::ApplyToneSteps() {
  const TAdjustParams& p = Params;
  ValueOnlyPlane* valueOnly = valueOnly_.get();
  ApplyPixelEffects();
  if (p.DetailAmount > 0.0f) {
    if (valueOnly)
      DetailFilterV(
          valueOnly->values, [&](int y, float* s) { valueOnly->Saturations(y, SaturationLut, s); }, p.DetailAmount,
          p.DetailCentreWeight, Controls.detail, Controls.sbKowahar);
    else
      DetailFilterV(ResultHsv, p.DetailAmount, p.DetailCentreWeight, Controls.detail, Controls.sbKowahar);
  }
  if (p.Equalization > 0.0f) {
    ShowCaption(175, "histogram...");
    EqualizeHistogram();
  }
  if (ToneTablesNeedLevelsRange()) ShowCaption(180, "histogram...");
  if (p.LogCorrection != 100.0f) {
    ShowCaption(125, "korekta log...");
    ApplyLogCorrection();
  }
  if (p.Hdr > 0.0f) {
    ShowCaption(127, "HDR...");
    // The preview keeps the contrast measure for the next step; a full-size
    // picture has no memory to spare for it.
    HdrContrastMemo* memo = host_->FullResolution() ? nullptr : &hdrMemo_;
    if (valueOnly) {
      // The pass reads V alone: from the picture itself where it holds it
      // through a table; else where the picture can be made again, its
      // memory goes to the contrast measure meanwhile.
      const bool remake = valueOnly->spare != nullptr;
      if (valueOnly->palette) {
        HdrTonePass(*valueOnly->source, valueOnly->palette->data(), p.Hdr, valueOnly->values, *host_);
        valueOnly->palette.reset();
      } else {
        if (remake) *valueOnly->spare = Bitmap32();
        HdrTonePass(valueOnly->values, p.Hdr, BlurPlane, *host_, memo);
      }
      // Sharpening changes V after it: where S was raised is kept aside,
      // marked as the sharpening reads each row.
      if (p.SharpenAmount != 0)
        valueOnly->StartMarkingRaised();
      else
        valueOnly->raisedByValue = true;
      if (remake) {
        // Made again a band at a time as the render comes to its rows, each
        // band while the encoder writes the ones before; the contrast
        // measure's memory is given back meanwhile.
        ReleaseAside(BlurPlane);
        valueOnly->freed = true;
      }
    } else {
      HdrTonePass(ResultHsv, p.Hdr, BlurPlane, *host_, memo);
    }
  }
  if (p.SharpenAmount != 0) {
    ShowCaption(110, "ostrzenie...");
    if (valueOnly && !valueOnly->raised.empty())
      SharpenValue(valueOnly->values, p.SharpenAmount,
                   [valueOnly](int y, const float* v) { valueOnly->MarkRaised(y, v); });
    else if (valueOnly)
      SharpenValue(valueOnly->values, p.SharpenAmount);
    else
      SharpenValue(ResultHsv, p.SharpenAmount);
  }
  if (p.SkyOn) {
    if (valueOnly)
      valueOnly->sky = PrepareSky(valueOnly->values.Width(), valueOnly->values.Height(), true);
    else
      ApplySky();
  }
  host_->RedrawHistogram();
}

}  // namespace plenvu
