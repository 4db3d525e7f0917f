/*
 * Times the geometry steps on a 24-megapixel noise picture, as a full-resolution save runs them:
 * rotation, projection, and the corner and edge warps. It also times one rotation step through the
 * preview pipeline at 800 x 600. FullPicture builds the picture once, and every full-size
 * benchmark shares it, along with the context from FullResolutionContext and the frame from
 * MovedFrame.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/geometry/corner_warp.h"
#include "engine/curve_sampling.h"
#include "engine/geometry/edge_warp.h"
#include "engine/preview_pipeline.h"
#include "engine/geometry/projection.h"
#include "engine/geometry/rotation.h"

namespace plenvu {
namespace {

constexpr int kFullW = 6000, kFullH = 4000;
// The full width is six times the preview width, so FPreviewToFullScale below comes to 6000 / 1000
// = 6.
constexpr int kPreviewW = 1000, kPreviewH = 667;

Bitmap32 NoisePicture(int w, int h) {
  Bitmap32 b(w, h);
  std::uint32_t s = 1;
  for (int y = 0; y < h; ++y) {
    Color32* row = b.Scanline(y);
    for (int x = 0; x < w; ++x) {
      // This is a linear congruential step. s >> 8 keeps the upper 24 bits, so each pixel gets its
      // top byte set and its other bytes from the generator.
      s = s * 1664525u + 1013904223u;
      row[x] = 0xFF000000u | (s >> 8);
    }
  }
  return b;
}

const Bitmap32& FullPicture() {
  // The picture is made on the first call and kept for the run; later calls return the same
  // picture.
  static const Bitmap32 picture = NoisePicture(kFullW, kFullH);
  return picture;
}

GeometryContext FullResolutionContext() {
  GeometryContext ctx;
  ctx.FFullResolution = true;
  ctx.PreviewWidth = kPreviewW;
  ctx.PreviewHeight = kPreviewH;
  ctx.FPreviewToFullScale = float(kFullW) / kPreviewW;
  ctx.FillSinLeft = 0.2f;
  ctx.FillSinRight = -0.1f;
  return ctx;
}

// A frame as the user leaves it: corners pulled in, two sides bent.
ProjectionFrame MovedFrame() {
  ProjectionFrame f;
  // Reset lays the frame over the whole preview before the corners and midpoints are moved. With
  // 1000 x 667 this puts TR at (979, 5), L at (12, 333) and B at (500, 657).
  f.Reset(kPreviewW, kPreviewH);
  f.TL = {25, 10};
  f.TR = {kPreviewW - 1 - 20, 5};
  f.L = {12, kPreviewH / 2};
  f.B = {kPreviewW / 2, kPreviewH - 1 - 9};
  // Bent curves are sampled along the left edge, over the preview's height, and along the bottom
  // edge, over its width, through the moved midpoints.
  SampleEdgeCurve(f.Curves[kLeftEdge], kPreviewH, float(f.L.y), 12.0f);
  SampleEdgeCurve(f.Curves[kBottomEdge], kPreviewW, float(f.B.x), -9.0f);
  return f;
}

void BM_Rotation_24MP(benchmark::State& state) {
  GeometryContext ctx = FullResolutionContext();
  Bitmap32 out;
  for (auto _ : state) ApplyRotation(ctx, 7.5f, FullPicture(), out);
}
BENCHMARK(BM_Rotation_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProjectionBothCounters_24MP(benchmark::State& state) {
  GeometryContext ctx = FullResolutionContext();
  Bitmap32 out;
  for (auto _ : state) ApplyProjection(ctx, 4, -6, FullPicture(), out);
}
BENCHMARK(BM_ProjectionBothCounters_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProjectionVertical_24MP(benchmark::State& state) {
  GeometryContext ctx = FullResolutionContext();
  Bitmap32 out;
  for (auto _ : state) ApplyProjection(ctx, 0, -6, FullPicture(), out);
}
BENCHMARK(BM_ProjectionVertical_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarpCorners_24MP(benchmark::State& state) {
  GeometryContext ctx = FullResolutionContext();
  // range(0) switches sbMiddleNar off for one run and on for the other.
  ctx.sbMiddleNar = state.range(0) != 0;
  const ProjectionFrame frame = MovedFrame();
  Bitmap32 out;
  for (auto _ : state) WarpCorners(ctx, frame, FullPicture(), out);
}
BENCHMARK(BM_WarpCorners_24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarpEdgeMidpoints_24MP(benchmark::State& state) {
  GeometryContext ctx = FullResolutionContext();
  const ProjectionFrame frame = MovedFrame();
  Bitmap32 out;
  for (auto _ : state) WarpEdgeMidpoints(ctx, frame, FullPicture(), out);
}
BENCHMARK(BM_WarpEdgeMidpoints_24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// One mouse-drag step of a rotation on an 800 x 600 preview.
void BM_RotationDragStep_800x600(benchmark::State& state) {
  GeometryContext ctx;
  ctx.PreviewWidth = 800;
  ctx.PreviewHeight = 600;
  Engine engine;
  ProjectionFrame frame;
  frame.Reset(800, 600);
  PreviewBitmaps bitmaps;
  bitmaps.PreviewSource = NoisePicture(800, 600);
  PreviewPipeline pipeline(engine, ctx, frame, bitmaps);
  float angle = 0.5f;
  for (auto _ : state) {
    engine.Params.RotationDeg = angle;
    // The angle climbs in 0.5-degree steps up to 30 and then starts again at 0.5, so each step
    // renders a different angle from the last.
    angle = angle >= 30.0f ? 0.5f : angle + 0.5f;
    // Each step resets the overshoot and starts again from the untouched preview source, so no
    // step builds on the one before.
    ctx.ResetOvershoot();
    pipeline.SetCurrentBitmap(bitmaps.PreviewSource);
    pipeline.RenderGeometryOnly();
  }
}
// Seven repetitions are run, and only their aggregates are reported.
BENCHMARK(BM_RotationDragStep_800x600)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace plenvu
