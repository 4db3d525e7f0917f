/*
 * Turns the finished HSV plane, or a plane of V alone whose pixels are rebuilt row by row, into
 * opaque 32-bit bitmap rows. RenderHsvToBitmap sizes the bitmap and hands every row to
 * RenderHsvRows. RenderHsvRows builds one RenderPlan from Params and splits the rows over an
 * OpenMP team. For previews it also counts the mean read-outs per thread and merges them, and
 * ShowMeans then passes them to the host. RenderRow lets the four-pixel path take what it can and
 * finishes each row with RenderPixel.
 */
#include <algorithm>
#include <vector>

#include "engine/parallel.h"
#include "engine/engine.h"
#include "engine/tone/render_pixel.h"
#include "engine/tone/tone_chain_wide.h"
#include "engine/tone/value_plane.h"
#include "engine/vector_state.h"

namespace plenvu {

void Engine::RenderHsvToBitmap(Bitmap32& bitmap) {
  ClearUpperVectorState();
  const int w = ResultHsv.Width(), h = ResultHsv.Height();
  // The bitmap is resized only when its size differs; every pixel is overwritten below, so its old
  // contents need not survive.
  if (bitmap.Width() != w || bitmap.Height() != h) bitmap.SetSizeForOverwrite(w, h);
  const bool haveEdges = !ResultHsv.Empty() && EdgePlane.Width() == w && EdgePlane.Height() == h;
  // The mean read-outs of a preview are counted in the same pass.
  std::optional<MeanCounter> means;
  if (!host_->FullResolution()) means.emplace();
  RenderHsvRows(0, h, bitmap.Scanline(0), w, haveEdges ? EdgePlane.Row(0) : nullptr, means ? &*means : nullptr);
  if (means) ShowMeans(*means);
}

namespace {

// The everyday plan, HSV to bytes alone, goes four pixels at a time.
bool RendersWide(const RenderPlan& plan) {
  return !plan.filters && !plan.toneHue && !plan.toneGrey && !plan.edgeValue && !plan.edgeDarken &&
         WideChainAvailable();
}

void RenderRow(const RenderPlan& plan, bool wide, const THsvF* in, const float* edge, Color32* row, int w) {
  // x starts at the count of pixels WideRenderRow has already written, so the per-pixel loop only
  // finishes the tail; without the wide path it does the whole row.
  for (int x = wide ? WideRenderRow(in, row, w) : 0; x < w; ++x)
    row[x] = RenderPixel(plan, in[x], edge ? edge[x] : 0.0f);
}

}  // namespace

void Engine::RenderValueRowsInPlace(int y0, int y1, Color32* rows, std::ptrdiff_t stride, THsvF* scratch) {
  const RenderPlan plan = MakeRenderPlan(Params, false);
  const bool wide = RendersWide(plan);
  const int w = valueOnly_->values.Width();
  for (int y = y0; y < y1; ++y) {
    Color32* row = rows + std::ptrdiff_t(y - y0) * stride;
    // Pixels reads the row into scratch before RenderRow overwrites that same row, so these two
    // calls cannot swap places.
    valueOnly_->Pixels(y, row, SaturationLut, scratch);
    RenderRow(plan, wide, scratch, nullptr, row, w);
  }
}

void Engine::RenderHsvRows(int y0, int y1, Color32* out, std::ptrdiff_t stride, const float* edges,
                           MeanCounter* means) {
  // A plane of V alone gives each row's pixels made again from the source.
  const ValueOnlyPlane* valueOnly = valueOnly_.get();
  const int w = valueOnly ? valueOnly->values.Width() : ResultHsv.Width();
  const RenderPlan plan = MakeRenderPlan(Params, edges != nullptr);
  // Without the edge terms the edge plane is not read at all.
  const bool readEdges = plan.edgeValue || plan.edgeDarken;
  const bool wide = RendersWide(plan);
  // The per-thread counters are engaged only when means is given, so local is engaged exactly when
  // the merge below runs.
  PerThread<std::optional<MeanCounter>> locals(means ? std::optional(MeanCounter()) : std::nullopt);
  PerThread<std::vector<THsvF>> pixelRows(valueOnly ? std::size_t(w) : 0);
#pragma omp parallel
  {
    std::optional<MeanCounter>& local = locals.Mine();
    std::vector<THsvF>& pixels = pixelRows.Mine();
#pragma omp for schedule(dynamic, 16)
    for (int y = y0; y < y1; ++y) {
      // With a value-only plane each thread rebuilds row y into its own buffer of w pixels;
      // otherwise the row of ResultHsv is read directly.
      const THsvF* in = valueOnly ? pixels.data() : ResultHsv.Row(y);
      if (valueOnly) valueOnly->Pixels(y, SaturationLut, pixels.data());
      // The edge rows are read as one block of w floats per row, counted from y0; edge stays null
      // whenever the plan has no edge term.
      const float* edge = readEdges ? edges + std::size_t(y - y0) * w : nullptr;
      Color32* row = out + std::ptrdiff_t(y - y0) * stride;
      RenderRow(plan, wide, in, edge, row, w);
      if (local) local->AddRow(row, w);
    }
    if (means) {
#pragma omp critical(plenvu_render_means_merge)
      means->Merge(*local);
    }
  }
}

void Engine::ShowMeans(const MeanCounter& means) {
  LastMeans = means.Result();
  host_->ShowMeanIndicators(LastMeans.meanBrightness, LastMeans.meanSaturation);
}

}  // namespace plenvu
