/*
 * Renders the whole tone stage straight from the source bitmap into the result bitmap, a pixel at
 * a time, when ToneChainWorksPerPixel allows it. An optional first sweep counts the source's V
 * histogram and range, and then the tables are built. A second sweep takes each pixel through the
 * source stage, the tables, equalization, log correction and the render. Per-thread tallies and
 * means are merged under one named critical section.
 */
#include <optional>

#include "engine/engine.h"
#include "engine/render_pixel.h"
#include "engine/source_pixel.h"
#include "engine/tone_table_steps.h"

namespace plenvu {

// Per pixel only when the render is unlocked and there is no edge term, no step that reads
// neighbours, no sky and no pixel effect.
bool Engine::ToneChainWorksPerPixel() const {
  const TAdjustParams& p = Params;
  const bool edges = p.EdgeDarken > 0.0f || p.EdgeValueDarken > 0.0f;
  const bool neighbours = p.DetailAmount > 0.0f || p.Hdr > 0.0f || p.SharpenAmount != 0;
  return !host_->RenderLocked() && !edges && !neighbours && !p.SkyOn && !AnyPixelEffectActive();
}

void Engine::RenderToneChain(const Bitmap32& source, Bitmap32& result) {
  const TAdjustParams& p = Params;
  const int w = source.Width(), h = source.Height();
  const SourcePlan plan = MakeSourcePlan(*this);

  // The levels steps and the equalization read the source's histogram or
  // V range before any pixel is mapped: those are counted in a sweep of
  // their own. Otherwise the one sweep counts them on the way.
  const bool countFirst = ToneTablesNeedLevelsRange() || p.LevelsMid != 128.0f || p.Equalization > 0.0f;
  SourceTally total;
  // The levels middle step reads MinValue and MaxValue, and it forces this sweep. Without the
  // sweep, the stale values are passed but never read.
  if (countFirst) {
#pragma omp parallel
    {
      SourceTally local;
#pragma omp for schedule(dynamic, 16)
      for (int y = 0; y < h; ++y) {
        const Color32* in = source.Scanline(y);
        for (int x = 0; x < w; ++x) local.Add(SourcePixel(plan, in[x]).V);
      }
#pragma omp critical(plenvu_chain_merge)
      local.MergeInto(total);
    }
    ValueHistogram = total.bins;
    MaxValue = total.maxV;
    MinValue = total.minV;
  }

  // The tone stage's tables, captions and order.
  BuildToneTables(MinValue, MaxValue);
  // These copies are taken before BuildLogCorrectionTable overwrites ValueLut, so the mapping
  // keeps the tone table while logTable reads the log one.
  const ToneTable valueTable = ValueLut, saturationTable = SaturationLut;
  const bool equalize = p.Equalization > 0.0f;
  ToneTable equalization{};
  if (equalize) {
    host_->ShowRenderProgress(175, "histogram...");
    // Taking the product in double keeps a large picture's pixel count from overflowing int.
    equalization = EqualizationTable(double(w) * h);
  }
  if (ToneTablesNeedLevelsRange()) host_->ShowRenderProgress(180, "histogram...");
  const bool logCorrect = p.LogCorrection != 100.0f;
  if (logCorrect) {
    host_->ShowRenderProgress(125, "korekta log...");
    BuildLogCorrectionTable(ValueLut, p.LogCorrection);
  }
  const ToneTable& logTable = ValueLut;
  const RenderPlan render = MakeRenderPlan(p, false);
  const bool measure = !host_->FullResolution();

  // When result is source nothing is resized, and each pixel is read before it is written.
  if (&result != &source && (result.Width() != w || result.Height() != h)) result.SetSizeForOverwrite(w, h);
  SourceTally counted;
  MeanCounter means;
#pragma omp parallel
  {
    SourceTally local;
    std::optional<MeanCounter> localMeans;
    if (measure) localMeans.emplace();
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      const Color32* in = source.Scanline(y);
      Color32* out = result.Scanline(y);
      for (int x = 0; x < w; ++x) {
        const THsvF s = SourcePixel(plan, in[x]);
        // The count is taken from the source stage's V before the tables, as the first sweep takes
        // it.
        if (!countFirst) local.Add(s.V);
        THsvF px = MapPixelThroughTables(s, valueTable, saturationTable);
        if (equalize) px.V = EqualizedValue(equalization, px.V);
        if (logCorrect) px.V = LogCorrectedValue(logTable, px.V);
        out[x] = RenderPixel(render, px, 0.0f);
        if (measure) localMeans->Add(out[x]);
      }
    }
#pragma omp critical(plenvu_chain_merge)
    {
      if (!countFirst) local.MergeInto(counted);
      if (measure) means.Merge(*localMeans);
    }
  }
  // Stored only after the sweep, because the tables in use were built without these values.
  if (!countFirst) {
    ValueHistogram = counted.bins;
    MaxValue = counted.maxV;
    MinValue = counted.minV;
  }
  host_->RedrawHistogram();
  // Means are measured only below full resolution, matching the preview-only memo in the tone
  // stage.
  if (measure) {
    LastMeans = means.Result();
    host_->ShowMeanIndicators(LastMeans.meanBrightness, LastMeans.meanSaturation);
  }
}

}  // namespace plenvu
