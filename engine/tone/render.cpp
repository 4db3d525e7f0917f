#include "engine/engine.h"
#include "engine/tone/render_pixel.h"

namespace plenvu {

void Engine::RenderHsvToBitmap(Bitmap32& bitmap) {
  const int w = ResultHsv.Width(), h = ResultHsv.Height();
  if (bitmap.Width() != w || bitmap.Height() != h) bitmap.SetSizeForOverwrite(w, h);
  const bool haveEdges = !ResultHsv.Empty() && EdgePlane.Width() == w && EdgePlane.Height() == h;
  const RenderPlan plan = MakeRenderPlan(Params, haveEdges);
  // The mean read-outs of a preview are counted in the same pass.
  const bool measure = !host_->FullResolution();
  MeanCounter means;
#pragma omp parallel
  {
    MeanCounter local;
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      const THsvF* in = ResultHsv.Row(y);
      const float* edges = haveEdges ? EdgePlane.Row(y) : nullptr;
      Color32* out = bitmap.Scanline(y);
      for (int x = 0; x < w; ++x) {
        out[x] = RenderPixel(plan, in[x], edges ? edges[x] : 0.0f);
        if (measure) local.Add(out[x]);
      }
    }
    if (measure) {
#pragma omp critical(plenvu_render_means_merge)
      means.Merge(local);
    }
  }
  if (measure) {
    LastMeans = means.Result();
    host_->ShowMeanIndicators(LastMeans.meanBrightness, LastMeans.meanSaturation);
  }
}

}  // namespace plenvu
