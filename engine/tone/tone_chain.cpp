#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "engine/parallel.h"
#include "engine/tone/render_pixel.h"
#include "engine/tone/source_pixel.h"
#include "engine/tone/tone_chain_wide.h"
#include "engine/tone/tone_table_steps.h"
#include "engine/value_clamp.h"
#include "engine/vector_state.h"

namespace plenvu {

// Everything a pixel of the sweep reads, prepared before it starts.
struct ToneChainPlan {
  SourcePlan source;
  ToneTable value, saturation, equalization, logCorrection;
  RenderPlan render;
  bool tally, equalize, logCorrect;
  bool wide;  // the everyday case, four pixels at a time
  // The tables for the four-pixel rows, and value by saturation after the
  // tables with its whole-picture clamp (when the largest V it gives
  // reaches 255), which the pixel-by-pixel rows read from here too.
  WideChainTables wideTables;
  SourceTally counted;  // of the bands mapped so far
};

namespace {

// The four-pixel row does the everyday case only: a source stage it does
// and none of the render's colour terms.
bool WideChainFits(const ToneChainPlan& plan) {
  const RenderPlan& r = plan.render;
  return !r.filters && !r.toneHue && !r.toneGrey && !r.edgeValue && !r.edgeDarken && WideSourceFits(plan.source);
}

void SourceTallyRow(const SourcePlan& plan, const Color32* in, int w, SourceTally& tally) {
  for (int x = 0; x < w; ++x) tally.Add(SourcePixel(plan, in[x]).V);
}

SourceTally TallySource(const SourcePlan& plan, const Bitmap32& source) {
  const int w = source.Width(), h = source.Height();
  SourceTally total;
#pragma omp parallel
  {
    SourceTally local;
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) SourceTallyRow(plan, source.Scanline(y), w, local);
#pragma omp critical(plenvu_chain_merge)
    local.MergeInto(total);
  }
  return total;
}

// A source pixel through the value and saturation tables and the value
// effect, before its clamp.
THsvF MappedWithValueEffect(const ToneChainPlan& plan, const THsvF& source) {
  THsvF px = MapPixelThroughTables(source, plan.value, plan.saturation);
  const WideChainTables& t = plan.wideTables;
  if (t.valueBySaturation) px.V = ValueBySaturation(px.V, px.S, t.valueBySaturationFactor);
  return px;
}

// Whether the value effect's clamp acts: some V after it reaches 255, which
// needs the whole picture before the sweep. `rowTop(y, top)` merges row y's
// largest V into top. Rows after the first that reaches 255 are skipped.
template <class RowTop>
bool SomeValueReaches255(int h, RowTop&& rowTop) {
  std::atomic<bool> reached{false};
#pragma omp parallel for schedule(dynamic, 16)
  for (int y = 0; y < h; ++y) {
    if (reached.load(std::memory_order_relaxed)) continue;
    float top = -1e30f;
    rowTop(y, top);
    if (top >= 255.0f) reached.store(true, std::memory_order_relaxed);
  }
  return reached.load();
}

// One row of the three stages, pixel by pixel in their order. The switches
// are read once per row, so the loop keeps them in registers.
void ChainRow(const ToneChainPlan& plan, const Color32* in, Color32* out, int w, SourceTally& tally,
              MeanCounter* means) {
  const bool count = plan.tally, equalize = plan.equalize, logCorrect = plan.logCorrect;
  const RenderPlan render = plan.render;
  const int wide = plan.wide ? WideChainRow(plan.wideTables, in, out, w, count ? &tally : nullptr) : 0;
  for (int x = wide; x < w; ++x) {
    const THsvF s = SourcePixel(plan.source, in[x]);
    if (count) tally.Add(s.V);
    THsvF px = MappedWithValueEffect(plan, s);
    if (plan.wideTables.clampValue) px.V = ClampIntoValueRange(px.V, 255.0f);
    if (equalize) px.V = EqualizedValue(plan.equalization, px.V);
    if (logCorrect) px.V = LogCorrectedValue(plan.logCorrection, px.V);
    out[x] = RenderPixel(render, px, 0.0f);
  }
  if (means) means->AddRow(out, w);
}

// The largest V of a row after the tables and the value effect, before its
// clamp, merged as the plane's clamp looks for it.
void TopOfRow(const ToneChainPlan& plan, const Color32* in, int w, float& top) {
  const int wide = plan.wide ? WideChainTopRow(plan.wideTables, in, w, top) : 0;
  for (int x = wide; x < w; ++x) {
    top = std::max(top, MappedWithValueEffect(plan, SourcePixel(plan.source, in[x])).V);
  }
}

bool ValueEffectClamps(const ToneChainPlan& plan, const Bitmap32& source) {
  const int w = source.Width();
  return SomeValueReaches255(source.Height(),
                             [&](int y, float& top) { TopOfRow(plan, source.Scanline(y), w, top); });
}

}  // namespace

bool Engine::ToneChainNeedsWholePicture() const {
  return ToneReadsPictureCounts() || Params.ValueBySaturation != 0.0f;
}

bool Engine::ToneTablesReadCounts() const { return ToneTablesNeedLevelsRange() || Params.LevelsMid != 128.0f; }

bool Engine::ToneReadsPictureCounts() const { return ToneTablesReadCounts() || Params.Equalization > 0.0f; }

void Engine::CountWhole(const Bitmap32& picture) {
  const SourceTally tally = TallySource(MakeSourcePlan(*this), picture);
  Whole = {tally.bins, tally.minV, tally.maxV, double(picture.Width()) * picture.Height()};
}

void Engine::UseWholeCounts() {
  if (Whole.pixels <= 0) return;
  ValueHistogram = Whole.histogram;
  MinValue = Whole.minV;
  MaxValue = Whole.maxV;
}

bool Engine::ToneChainWorksPerPixel() const {
  const TAdjustParams& p = Params;
  const bool edges = p.EdgeDarken > 0.0f || p.EdgeValueDarken > 0.0f;
  const bool neighbours = p.DetailAmount > 0.0f || p.Hdr > 0.0f || p.SharpenAmount != 0;
  return !host_->RenderLocked() && !edges && !neighbours && !p.SkyOn && !PixelEffectsBeyondTheToneChain();
}

std::unique_ptr<ToneChainPlan> Engine::PlanToneChain(const Bitmap32* source, int w, int h, bool counted) {
  const TAdjustParams& p = Params;
  auto planned = std::make_unique<ToneChainPlan>();
  ToneChainPlan& plan = *planned;
  plan.source = MakeSourcePlan(*this);

  // The levels steps and the equalization read the source's histogram or
  // V range before any pixel is mapped: those are counted in a sweep of
  // their own. Otherwise the one sweep counts them on the way.
  const bool countFirst = counted || ToneReadsPictureCounts();
  if (countFirst && !counted) {
    if (Whole.pixels > 0)
      UseWholeCounts();
    else
      TallySource(plan.source, *source).StoreIn(*this);
  }

  // The tone stage's tables, captions and order.
  BuildToneTables(MinValue, MaxValue);
  plan.value = ValueLut;
  plan.saturation = SaturationLut;
  plan.equalize = p.Equalization > 0.0f;
  if (plan.equalize) {
    ShowCaption(175, "histogram...");
    // Limited here once; EqualizedValue's own limit then changes nothing.
    plan.equalization = EqualizationTable(CountedPixels(double(w) * h));
    for (float& v : plan.equalization) v = std::clamp(v, 0.0f, 255.0f);
  }
  if (ToneTablesNeedLevelsRange()) ShowCaption(180, "histogram...");
  plan.logCorrect = p.LogCorrection != 100.0f;
  if (plan.logCorrect) {
    ShowCaption(125, "korekta log...");
    BuildLogCorrectionTable(ValueLut, p.LogCorrection);
    plan.logCorrection = ValueLut;
  }
  plan.render = MakeRenderPlan(p, false);
  plan.tally = !countFirst;
  plan.wide = WideChainFits(plan);
  plan.wideTables = WideSourceTables(plan.source);
  plan.wideTables.value = plan.value.data();
  plan.wideTables.saturation = plan.saturation.data();
  plan.wideTables.valueBySaturation = p.ValueBySaturation != 0.0f;
  plan.wideTables.valueBySaturationFactor = p.ValueBySaturation;
  plan.wideTables.equalization = plan.equalize ? plan.equalization.data() : nullptr;
  plan.wideTables.logCorrection = plan.logCorrect ? plan.logCorrection.data() : nullptr;
  return planned;
}

void Engine::RenderToneChain(const Bitmap32& source, Bitmap32& result) {
  ClearUpperVectorState();
  const int w = source.Width(), h = source.Height();
  const std::unique_ptr<ToneChainPlan> planned = PlanToneChain(&source, w, h);
  if (planned->wideTables.valueBySaturation) planned->wideTables.clampValue = ValueEffectClamps(*planned, source);
  const ToneChainPlan& plan = *planned;

  if (&result != &source && (result.Width() != w || result.Height() != h)) result.SetSizeForOverwrite(w, h);
  SourceTally counted;
  std::optional<MeanCounter> means;
  if (!host_->FullResolution()) means.emplace();
  PerThread<std::optional<MeanCounter>> threadMeans(means ? std::optional(MeanCounter()) : std::nullopt);
#pragma omp parallel
  {
    SourceTally local;
    std::optional<MeanCounter>& localMeans = threadMeans.Mine();
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y)
      ChainRow(plan, source.Scanline(y), result.Scanline(y), w, local, localMeans ? &*localMeans : nullptr);
#pragma omp critical(plenvu_chain_merge)
    {
      if (plan.tally) local.MergeInto(counted);
      if (means) means->Merge(*localMeans);
    }
  }
  if (plan.tally) counted.StoreIn(*this);
  host_->RedrawHistogram();
  if (means) ShowMeans(*means);
}

void Engine::RenderTonesFromSourcePlane(Bitmap32& result) {
  ClearUpperVectorState();
  const int w = SourceHsv.Width(), h = SourceHsv.Height();
  const std::unique_ptr<ToneChainPlan> planned = PlanToneChain(nullptr, w, h, true);
  ToneChainPlan& plan = *planned;
  // The tables' lookups four pixels at a time; the rest one by one.
  const bool wideMap = WideChainAvailable();
  const auto mapRow = [&](const THsvF* in, THsvF* out, float& top) {
    for (int x = wideMap ? WideMapRow(plan.wideTables, in, out, w, top) : 0; x < w; ++x) {
      THsvF px = MappedWithValueEffect(plan, in[x]);
      top = std::max(top, px.V);
      if (plan.wideTables.clampValue) px.V = ClampIntoValueRange(px.V, 255.0f);
      if (out) out[x] = px;
    }
  };
  if (plan.wideTables.valueBySaturation)
    plan.wideTables.clampValue =
        SomeValueReaches255(h, [&](int y, float& top) { mapRow(SourceHsv.Row(y), nullptr, top); });

  if (result.Width() != w || result.Height() != h) result.SetSizeForOverwrite(w, h);
  const RenderPlan& render = plan.render;
  const bool wide = !render.filters && !render.toneHue && !render.toneGrey && WideChainAvailable();
  std::optional<MeanCounter> means;
  if (!host_->FullResolution()) means.emplace();
  PerThread<std::optional<MeanCounter>> threadMeans(means ? std::optional(MeanCounter()) : std::nullopt);
  PerThread<std::vector<THsvF>> rows{std::vector<THsvF>(std::size_t(w))};
#pragma omp parallel
  {
    std::optional<MeanCounter>& localMeans = threadMeans.Mine();
    std::vector<THsvF>& row = rows.Mine();
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      float unused = 0.0f;
      mapRow(SourceHsv.Row(y), row.data(), unused);
      if (plan.equalize || plan.logCorrect)
        for (THsvF& px : row) {
          if (plan.equalize) px.V = EqualizedValue(plan.equalization, px.V);
          if (plan.logCorrect) px.V = LogCorrectedValue(plan.logCorrection, px.V);
        }
      Color32* out = result.Scanline(y);
      for (int x = wide ? WideRenderRow(row.data(), out, w) : 0; x < w; ++x)
        out[x] = RenderPixel(render, row[x], 0.0f);
      if (localMeans) localMeans->AddRow(out, w);
    }
    if (means) {
#pragma omp critical(plenvu_chain_merge)
      means->Merge(*localMeans);
    }
  }
  host_->RedrawHistogram();
  if (means) ShowMeans(*means);
}

ToneChainBands::ToneChainBands(Engine& engine, std::unique_ptr<ToneChainPlan> plan)
    : engine_(engine), plan_(std::move(plan)) {}

ToneChainBands::~ToneChainBands() = default;

void ToneChainBands::Map(Color32* first, std::ptrdiff_t stride, int width, int rows) {
  ClearUpperVectorState();
  ToneChainPlan& plan = *plan_;
  // Inside a loop's own threads (a block of rows as the geometry made it)
  // on the calling thread alone.
#pragma omp parallel if (WorthThreads(std::int64_t(width) * rows) && !omp_in_parallel())
  {
    SourceTally local;
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < rows; ++y) {
      Color32* row = first + std::ptrdiff_t(y) * stride;
      ChainRow(plan, row, row, width, local, nullptr);
    }
#pragma omp critical(plenvu_chain_merge)
    if (plan.tally) local.MergeInto(plan.counted);
  }
}

void ToneChainBands::Finish() {
  if (plan_->tally) plan_->counted.StoreIn(engine_);
  engine_.host_->RedrawHistogram();
}

std::unique_ptr<ToneChainBands> Engine::StartToneChainBands(int width, int height) {
  return std::unique_ptr<ToneChainBands>(new ToneChainBands(*this, PlanToneChain(nullptr, width, height)));
}

}  // namespace plenvu
