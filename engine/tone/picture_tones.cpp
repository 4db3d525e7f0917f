#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/filters/gaussian.h"
#include "engine/row_bands.h"
#include "engine/tone/source_pixel.h"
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

void Engine::RenderTones(const Bitmap32& source, Bitmap32& result) {
  ClearUpperVectorState();
  if (ToneChainWorksPerPixel() || host_->RenderLocked()) {
    RenderTonesKeepingPlanes(source, result);
    return;
  }
  const bool edges = Params.EdgeDarken > 0.0f || Params.EdgeValueDarken > 0.0f;
  const bool inPlace = &result == &source;
  // The preview's planes and memos go: a full-size picture needs the memory
  // more, and the next preview render makes them again. So do the picture's
  // planes, however the render ends.
  DropPlanes();
  struct DropAtEnd {
    Engine& e;
    ~DropAtEnd() { e.DropPlanes(); }
  } dropAtEnd{*this};
  // One plane of the picture: the source stage's, mapped in place. No RGB
  // plane and no edge plane beside it.
  const SourcePlan plan = MakeSourcePlan(*this);
  ConvertSource(source, plan, SourceHsv, nullptr);
  UseWholeCounts();
  const int w = SourceHsv.Width(), h = SourceHsv.Height();
  if (edges) {
    if (inPlace) {
      // The source is read for the last time: the edge plane goes into its
      // memory, a float in place of each pixel, until the render replaces it.
      static_assert(sizeof(Color32) == sizeof(float));
      EdgeBands(source, plan, [&](int y0, int y1, const float* band) {
        for (int y = y0; y < y1; ++y)
          std::memcpy(result.Scanline(y), band + std::size_t(y - y0) * w, sizeof(float) * w);
      });
    }
  } else if (inPlace) {
    result = Bitmap32();  // not read again; made anew by the render
  }
  BuildToneTables();
  ResultHsv = std::move(SourceHsv);
  SourceHsv = TmatrixHSV();
  MapThroughTables(ResultHsv, ResultHsv);
  ApplyToneSteps();
  BlurPlane = TMatrix();

  if (result.Width() != w || result.Height() != h) result.SetSizeForOverwrite(w, h);
  std::optional<MeanCounter> means;
  if (!host_->FullResolution()) means.emplace();
  MeanCounter* counter = means ? &*means : nullptr;
  if (!edges) {
    RenderHsvRows(result, 0, h, false, {}, counter);
  } else if (inPlace) {
    RenderHsvRows(
        result, 0, h, true,
        [&](int y, float* edge) {
          // Copied out: the render writes this row over it.
          std::memcpy(edge, result.Scanline(y), sizeof(float) * w);
          return edge;
        },
        counter);
  } else {
    // The source is not ours to write: its edges are made again, a band of
    // rows at a time, as the render reaches them.
    EdgeBands(source, plan, [&](int y0, int y1, const float* band) {
      RenderHsvRows(
          result, y0, y1, true, [&](int y, float*) { return band + std::size_t(y - y0) * w; }, counter);
    });
  }
  if (means) ShowMeans(*means);
}

void Engine::DropPlanes() {
  SourceRgb = TmatrixRGB();
  SourceHsv = TmatrixHSV();
  ResultHsv = TmatrixHSV();
  EdgePlane = TMatrix();
  BlurPlane = TMatrix();
  sourceMemo_.reset();
  hdrMemo_ = HdrContrastMemo();
}

template <class Sink>
void Engine::EdgeBands(const Bitmap32& source, const SourcePlan& plan, Sink&& sink) const {
  const int w = source.Width(), h = source.Height();
  const RowConvolution laplacian(SymmetricKernel3x3(-1.0f, -1.0f, 9.0f), w);
  RowHalo<TRgbF> rgb(w, h, 1);
  std::vector<float> edges(std::size_t(w) * BandRows(w, h));
  ForEachBand(w, h, [&](int y0, int y1) {
    rgb.Advance(y0, y1, [&](int y, TRgbF* row) {
      const Color32* in = source.Scanline(y);
      for (int x = 0; x < w; ++x) {
        const THsvF o = SourcePixel(plan, in[x]);
        HsvToRgb(o.H, o.S, o.V, row[x].R, row[x].G, row[x].B);
      }
    });
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(w) * (y1 - y0)))
    for (int y = y0; y < y1; ++y) {
      const TRgbF* rows[3] = {rgb.Row(y - 1), rgb.Row(y), rgb.Row(y + 1)};
      laplacian.Rgb(rows, edges.data() + std::size_t(y - y0) * w);
    }
    sink(y0, y1, edges.data());
  });
}

}  // namespace plenvu
