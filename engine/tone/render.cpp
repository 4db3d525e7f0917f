#include <algorithm>
#include <vector>

#include "engine/parallel.h"
#include "engine/engine.h"
#include "engine/tone/render_pixel.h"
#include "engine/tone/tone_chain_wide.h"
#include "engine/vector_state.h"

namespace plenvu {

void Engine::RenderHsvToBitmap(Bitmap32& bitmap) {
  ClearUpperVectorState();
  const int w = ResultHsv.Width(), h = ResultHsv.Height();
  if (bitmap.Width() != w || bitmap.Height() != h) bitmap.SetSizeForOverwrite(w, h);
  const bool haveEdges = !ResultHsv.Empty() && EdgePlane.Width() == w && EdgePlane.Height() == h;
  // The mean read-outs of a preview are counted in the same pass.
  std::optional<MeanCounter> means;
  if (!host_->FullResolution()) means.emplace();
  RenderHsvRows(
      bitmap, 0, h, haveEdges, [&](int y, float*) { return EdgePlane.Row(y); }, means ? &*means : nullptr);
  if (means) ShowMeans(*means);
}

void Engine::RenderHsvRows(Bitmap32& bitmap, int y0, int y1, bool haveEdges,
                           const std::function<const float*(int, float*)>& edgeRow, MeanCounter* means) {
  const int w = ResultHsv.Width();
  const RenderPlan plan = MakeRenderPlan(Params, haveEdges);
  // Without the edge terms the edge plane is not read at all.
  const bool readEdges = plan.edgeValue || plan.edgeDarken;
  // The everyday plan, HSV to bytes alone, goes four pixels at a time.
  const bool wide = !plan.filters && !plan.toneHue && !plan.toneGrey && !plan.edgeValue && !plan.edgeDarken &&
                    WideChainAvailable();
  PerThread<std::optional<MeanCounter>> locals(means ? std::optional(MeanCounter()) : std::nullopt);
  PerThread<std::vector<float>> scratches(readEdges ? std::size_t(w) : 0);
#pragma omp parallel
  {
    std::optional<MeanCounter>& local = locals.Mine();
    std::vector<float>& scratch = scratches.Mine();
#pragma omp for schedule(dynamic, 16)
    for (int y = y0; y < y1; ++y) {
      const THsvF* in = ResultHsv.Row(y);
      const float* edges = readEdges ? edgeRow(y, scratch.data()) : nullptr;
      Color32* out = bitmap.Scanline(y);
      for (int x = wide ? WideRenderRow(in, out, w) : 0; x < w; ++x)
        out[x] = RenderPixel(plan, in[x], edges ? edges[x] : 0.0f);
      if (local) local->AddRow(out, w);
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
