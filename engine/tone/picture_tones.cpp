#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/filters/gaussian.h"
#include "engine/pixel_loop.h"
#include "engine/row_bands.h"
#include "engine/tone/source_pixel.h"
#include "engine/tone/value_plane.h"
#include "engine/vector_state.h"

namespace plenvu {

void Engine::RenderTonesKeepingPlanes(const Bitmap32& source, Bitmap32& result) {
  if (ToneChainWorksPerPixel()) {
    // Value by saturation needs a first pass for its clamp: from the kept
    // plane that pass and the sweep skip the conversion, which the source
    // stage does only when the picture or its corrections change.
    if (Params.ValueBySaturation != 0.0f) {
      ApplySourceStage(source);
      RenderTonesFromSourcePlane(result);
    } else {
      RenderToneChain(source, result);
    }
    return;
  }
  ApplySourceStage(source);
  ApplyToneStage();
  RenderHsvToBitmap(result);
}

namespace {

// The source stage's edge plane of a picture, made a band of rows at a time
// from the picture's rows as they are when the band is asked for: the rows
// a band reads are kept from the source before the band is written, so the
// render may write its result over the source's rows. Bands top to bottom.
class EdgeRows {
 public:
  EdgeRows(const Bitmap32& source, const SourcePlan& plan)
      : source_(source), plan_(plan), laplacian_(SymmetricKernel3x3(-1.0f, -1.0f, 9.0f), source.Width()),
        rgb_(source.Width(), source.Height(), 1) {}

  // Rows y0..y1-1, one after another; valid until the next call.
  const float* Make(int y0, int y1) {
    const int w = source_.Width(), h = source_.Height();
    edges_.resize(std::size_t(w) * (y1 - y0));
    // The halo holds a filter band's rows at most: a longer band goes in several.
    const int step = BandRows(w, h);
    for (int s0 = y0; s0 < y1; s0 += step) {
      const int s1 = std::min(y1, s0 + step);
      rgb_.Advance(s0, s1, [&](int y, TRgbF* row) {
        const Color32* in = source_.Scanline(y);
        for (int x = 0; x < w; ++x) {
          const THsvF o = SourcePixel(plan_, in[x]);
          HsvToRgb(o.H, o.S, o.V, row[x].R, row[x].G, row[x].B);
        }
      });
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(w) * (s1 - s0)))
      for (int y = s0; y < s1; ++y) {
        const TRgbF* rows[3] = {rgb_.Row(y - 1), rgb_.Row(y), rgb_.Row(y + 1)};
        laplacian_.Rgb(rows, edges_.data() + std::size_t(y - y0) * w);
      }
    }
    return edges_.data();
  }

 private:
  const Bitmap32& source_;
  const SourcePlan& plan_;
  const RowConvolution laplacian_;
  RowHalo<TRgbF> rgb_;
  std::vector<float> edges_;
};

// Rows a whole render makes at a time when it makes edges: their scratch
// stays small beside the picture.
constexpr int kEdgeRenderRows = 256;

}  // namespace

struct ToneRenderBands::Rows {
  SourcePlan plan;
  std::optional<EdgeRows> edges;
  std::optional<MeanCounter> means;
  // Where the source is made again: the rows made so far into it, and each
  // thread's row of pixels where blocks are rendered as they are made.
  int remade = 0;
  std::optional<PerThread<std::vector<THsvF>>> pixelRows;
};

ToneRenderBands::ToneRenderBands(Engine& engine, std::unique_ptr<Rows> rows)
    : engine_(engine), rows_(std::move(rows)) {}

ToneRenderBands::~ToneRenderBands() { engine_.DropPlanes(); }

void ToneRenderBands::Render(int y0, int y1, Color32* rows, std::ptrdiff_t stride) {
  if (y0 >= y1) return;
  MeanCounter* means = rows_->means ? &*rows_->means : nullptr;
  if (ValueOnlyPlane* valueOnly = engine_.valueOnly_.get(); valueOnly && valueOnly->freed) {
    const int w = valueOnly->values.Width(), h = valueOnly->values.Height();
    if (!rows_->edges && !means && stride == w) {
      // The band's source rows are made where its result goes, and each
      // block rendered over itself on the thread that made it, while it is
      // still in that thread's cache.
      valueOnly->remake(y0, y1, rows, [&](int first, int last) {
        engine_.RenderValueRowsInPlace(first, last, rows + std::ptrdiff_t(first - y0) * stride, stride,
                                       rows_->pixelRows->Mine().data());
      });
      return;
    }
    // The edges read the rows around each one: the source is made again
    // whole, down to the last row this band reads.
    if (rows_->remade == 0) valueOnly->spare->SetSizeForOverwrite(w, h);
    const int needed = std::min(h, rows_->edges ? y1 + 1 : y1);
    if (needed > rows_->remade) {
      valueOnly->remake(rows_->remade, needed, valueOnly->spare->Scanline(rows_->remade), {});
      rows_->remade = needed;
    }
  }
  engine_.RenderHsvRows(y0, y1, rows, stride, rows_->edges ? rows_->edges->Make(y0, y1) : nullptr, means);
}

void ToneRenderBands::Finish() {
  if (rows_->means) engine_.ShowMeans(*rows_->means);
}

bool Engine::TonesRenderFromOnePlane() const { return !ToneChainWorksPerPixel() && !host_->RenderLocked(); }

namespace {

// The steps before HDR read no pixel beyond its V.
bool HdrFirstToReadPixels(const Engine& e) {
  const TAdjustParams& p = e.Params;
  return e.TonesRenderFromOnePlane() && p.Hdr > 0.0f &&
         !e.PixelEffectsBeyondTheToneChain() && p.ValueBySaturation == 0.0f && !(p.DetailAmount > 0.0f);
}

// The source stage's V of a pixel is its largest byte, as a float: no
// channel curve, correction or lift.
bool SourceValueIsLargestByte(const SourcePlan& plan) {
  if (plan.AnyCorrection() || plan.shadowLift > 0.0f) return false;
  for (const auto& curve : plan.mid)
    for (int c = 0; c < 256; ++c)
      if (curve[c] != float(c)) return false;
  return true;
}

// The source stage's tally of a picture whose V is each pixel's largest byte.
SourceTally TallyLargestBytes(const Bitmap32& picture) {
  const int w = picture.Width(), h = picture.Height();
  PerThread<std::array<std::int64_t, 256>> counts(std::array<std::int64_t, 256>{});
#pragma omp parallel if (WorthThreads(std::int64_t(w) * h))
  {
    std::array<std::int64_t, 256>& mine = counts.Mine();
#pragma omp for schedule(static)
    for (int y = 0; y < h; ++y) {
      const Color32* row = picture.Scanline(y);
      for (int x = 0; x < w; ++x) ++mine[std::max({RedOf(row[x]), GreenOf(row[x]), BlueOf(row[x])})];
    }
  }
  std::array<std::int64_t, 256> total{};
  counts.ForEach([&](const std::array<std::int64_t, 256>& c) {
    for (int b = 0; b < 256; ++b) total[std::size_t(b)] += c[std::size_t(b)];
  });
  SourceTally tally;
  for (int b = 0; b < 256; ++b) {
    if (total[std::size_t(b)] == 0) continue;
    const float v = float(b);
    tally.maxV = std::max(tally.maxV, v);
    tally.minV = std::min(tally.minV, v);
    tally.bins[ValueIndex(v)] += std::int32_t(total[std::size_t(b)]);
  }
  return tally;
}

// HdrReadsValuesFromThePicture under the source stage's `plan`.
bool HdrReadsValuesThrough(const Engine& e, const SourcePlan& plan) {
  return HdrFirstToReadPixels(e) && e.Host().FullResolution() && !e.ToneReadsPictureCounts() &&
         e.Params.LogCorrection == 100.0f && SourceValueIsLargestByte(plan);
}

}  // namespace

bool Engine::HdrReadsValuesFromThePicture() const { return HdrReadsValuesThrough(*this, MakeSourcePlan(*this)); }

bool Engine::TonesConvertPictureAsMade() const {
  const TAdjustParams& p = Params;
  return HdrFirstToReadPixels(*this) && !(p.EdgeDarken > 0.0f) && !(p.EdgeValueDarken > 0.0f) &&
         !HdrReadsValuesFromThePicture();
}

std::unique_ptr<ToneRenderBands> Engine::StartToneRenderBandsAsMade(int width, int height, Bitmap32& picture,
                                                                    RemakeRows make) {
  picture = Bitmap32();
  return StartBands(picture, &picture, std::move(make), width, height);
}

std::unique_ptr<ToneRenderBands> Engine::StartToneRenderBands(const Bitmap32& source) {
  return StartBands(source, nullptr, {}, -1, -1);
}

std::unique_ptr<ToneRenderBands> Engine::StartToneRenderBands(Bitmap32& picture, RemakeRows remake) {
  return StartBands(picture, &picture, std::move(remake), -1, -1);
}

std::unique_ptr<ToneRenderBands> Engine::StartBands(const Bitmap32& source, Bitmap32* spare, RemakeRows remake,
                                                    int unmadeWidth, int unmadeHeight) {
  ClearUpperVectorState();
  const bool unmade = unmadeWidth >= 0;
  const bool edges = Params.EdgeDarken > 0.0f || Params.EdgeValueDarken > 0.0f;
  // The preview's planes and memos go: a full-size picture needs the memory
  // more, and the next preview render makes them again. So do the picture's
  // planes, however the render ends: the bands drop them.
  DropPlanes();
  auto rows = std::make_unique<ToneRenderBands::Rows>();
  rows->plan = MakeSourcePlan(*this);
  std::unique_ptr<ToneRenderBands> bands(new ToneRenderBands(*this, std::move(rows)));
  ToneRenderBands::Rows& r = *bands->rows_;
  // One plane of the picture, of V alone: H and S are made again from the
  // source where they are read. No RGB plane and no edge plane beside it:
  // the edges are made from the source as the render reaches them.
  valueOnly_ = std::make_unique<ValueOnlyPlane>();
  valueOnly_->source = &source;
  valueOnly_->UsePlan(r.plan);
  const bool fromPicture = !unmade && HdrReadsValuesThrough(*this, r.plan);
  if (spare && remake && !fromPicture) {
    valueOnly_->spare = spare;
    valueOnly_->remake = std::move(remake);
    r.pixelRows.emplace(std::size_t(unmade ? unmadeWidth : source.Width()));
  }
  // Tables that read no counts are built first, and each V goes through
  // them as it is converted: no second sweep over the plane.
  const bool tablesFirst = !ToneTablesReadCounts();
  if (tablesFirst) BuildToneTables();
  const ToneTable* mapped = tablesFirst ? &ValueLut : nullptr;
  if (fromPicture) {
    // The tables are built first (they read no counts) and HDR reads
    // each V through them from the picture; only the tally is made now.
    valueOnly_->palette.emplace();
    for (int b = 0; b < 256; ++b) (*valueOnly_->palette)[std::size_t(b)] = ValueLut[ValueIndex(float(b))];
    TallyLargestBytes(source).StoreIn(*this);
  } else if (unmade) {
    valueOnly_->freed = true;
    ConvertValuesAsMade(unmadeWidth, unmadeHeight, valueOnly_->remake, r.plan, valueOnly_->values, mapped);
  } else {
    ConvertSourceValues(source, r.plan, valueOnly_->values, mapped);
  }
  UseWholeCounts();
  if (edges) r.edges.emplace(source, r.plan);
  if (!tablesFirst) {
    // The conversion's tally holds the range the levels read.
    BuildToneTables(MinValue, MaxValue);
    const ToneTable& lut = ValueLut;
    MapEachValue(valueOnly_->values, [&](float v) { return lut[ValueIndex(v)]; });
  }
  ApplyToneSteps();
  BlurPlane = TMatrix();
  if (!host_->FullResolution()) r.means.emplace();
  return bands;
}

void Engine::RenderTones(const Bitmap32& source, Bitmap32& result) {
  ClearUpperVectorState();
  if (!TonesRenderFromOnePlane()) {
    RenderTonesKeepingPlanes(source, result);
    return;
  }
  const int w = source.Width(), h = source.Height();
  const std::unique_ptr<ToneRenderBands> bands = StartToneRenderBands(source);
  // In place the rows go over the source's, which the edges have read by then.
  if (result.Width() != w || result.Height() != h) result.SetSizeForOverwrite(w, h);
  const int step = bands->rows_->edges ? kEdgeRenderRows : std::max(h, 1);
  for (int y0 = 0; y0 < h; y0 += step) bands->Render(y0, std::min(h, y0 + step), result.Scanline(y0), w);
  bands->Finish();
}

void Engine::DropPlanes() {
  valueOnly_.reset();
  SourceRgb = TmatrixRGB();
  SourceHsv = TmatrixHSV();
  ResultHsv = TmatrixHSV();
  EdgePlane = TMatrix();
  BlurPlane = TMatrix();
  sourceMemo_.reset();
  hdrMemo_ = HdrContrastMemo();
}

}  // namespace plenvu
