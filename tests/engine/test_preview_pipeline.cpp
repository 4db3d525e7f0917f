/*
 * Tests of the preview pipeline: a fixture wires a fake host and a counting view to an engine, a
 * projection frame and four preview bitmaps, and each test drives one render entry point. The
 * tests then check which bitmap is current, what Display holds, and how many histogram redraws and
 * view changes were made. Expected pixels come from calling the geometry functions directly on a
 * fresh preview context, so the pipeline must match them bit for bit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry/corner_warp.h"
#include "engine/geometry/edge_warp.h"
#include "tests/engine/geometry/geometry_fixtures.h"
#include "engine/geometry/geometry_stage.h"
#include "engine/preview_pipeline.h"
#include "engine/geometry/projection.h"
#include "engine/geometry/rotation.h"

namespace plenvu {
namespace {

constexpr int kW = 48, kH = 36;

// The editor's side: the host reads the same render lock as the pipeline.
class FakeHost : public EngineHost {
 public:
  explicit FakeHost(const GeometryContext& ctx) : ctx_(ctx) {}
  // Holding a reference rather than a copy means setting FRenderLock on the fixture's context is
  // seen at once by the engine through this host.
  bool RenderLocked() const override { return ctx_.FRenderLock; }
  void RedrawHistogram() override { ++histograms; }
  int histograms = 0;

 private:
  const GeometryContext& ctx_;
};

class CountingView : public PreviewView {
 public:
  void BeginUpdate() override { ++depth; }
  void EndUpdate() override { --depth; }
  // A change must be reported only after every BeginUpdate has been closed by its EndUpdate, never
  // while the view is mid-update.
  void Changed() override {
    EXPECT_EQ(depth, 0);
    ++changes;
  }
  int depth = 0, changes = 0;
};

// Member order matters: ctx is built before host, which keeps a reference to it, and every member
// the pipeline takes is built before the pipeline itself.
struct PipelineFixture {
  GeometryContext ctx = test::PreviewContext(kW, kH);
  FakeHost host{ctx};
  Engine engine{&host};
  ProjectionFrame frame;
  PreviewBitmaps bitmaps;
  CountingView view;
  PreviewPipeline pipeline{engine, ctx, frame, bitmaps, &view};

  PipelineFixture() {
    frame.Reset(kW, kH);
    bitmaps.PreviewSource = test::NoiseBitmap(kW, kH);
    // Work buffers and Display start at the preview size, filled with ClearColour, before any
    // render.
    for (Bitmap32* b : {&bitmaps.WorkA, &bitmaps.WorkB, &bitmaps.WorkC, &bitmaps.Display})
      b->SetSize(kW, kH, ClearColour);
  }
  // Every kind of geometry and a tone adjustment switched on.
  void ActivateEverything() {
    // Rotation, projection, a moved top-left corner and a moved left midpoint make every geometric
    // step active; Brightness adds a tone stage.
    engine.Params.RotationDeg = 3.5f;
    engine.Params.ProjectionX = 2;
    engine.Params.ProjectionY = -3;
    engine.Params.Brightness = 20.0f;
    frame.TL = {4, 2};
    frame.L.x = 5;
  }
};

TEST(FreeWorkBuffer, RotatesSourceThenABCA) {
  PipelineFixture f;
  PreviewBitmaps& b = f.bitmaps;
  const struct {
    Bitmap32* current;
    Bitmap32* free;
  } cases[] = {
      {&b.PreviewSource, &b.WorkA}, {&b.WorkA, &b.WorkB}, {&b.WorkB, &b.WorkC}, {&b.WorkC, &b.WorkA}};
  for (const auto& c : cases) {
    f.pipeline.SetCurrentBitmap(*c.current);
    EXPECT_EQ(&f.pipeline.FreeWorkBuffer(), c.free);
  }
}

TEST(PreviewPipeline, NothingActiveShowsThePreviewSourceBitForBit) {
  PipelineFixture f;
  f.pipeline.RenderPreviewFull();
  EXPECT_EQ(&f.pipeline.CurrentBitmap(), &f.bitmaps.PreviewSource);
  EXPECT_EQ(f.bitmaps.Display, f.bitmaps.PreviewSource);
  // With nothing active, one redraw and one view change still come from the render itself.
  EXPECT_EQ(f.host.histograms, 1);
  EXPECT_EQ(f.view.changes, 1);
}

TEST(PreviewPipeline, RotationAndProjectionEndInWorkBufferB) {
  PipelineFixture f;
  f.engine.Params.RotationDeg = 5.0f;
  f.engine.Params.ProjectionY = 2;
  // Rotation writes A, projection reads A and writes B, so C is the next free buffer.
  f.pipeline.ApplyGeometryStage();
  EXPECT_EQ(&f.pipeline.CurrentBitmap(), &f.bitmaps.WorkB);
  EXPECT_EQ(&f.pipeline.FreeWorkBuffer(), &f.bitmaps.WorkC);

  // A fresh context keeps the reference run from sharing overshoot state with the pipeline's
  // context.
  GeometryContext ctx = test::PreviewContext(kW, kH);
  Bitmap32 rotated, projected;
  ApplyRotation(ctx, 5.0f, f.bitmaps.PreviewSource, rotated);
  ApplyProjection(ctx, 0, 2, rotated, projected);
  EXPECT_EQ(f.bitmaps.WorkA, rotated);
  EXPECT_EQ(f.bitmaps.WorkB, projected);
}

TEST(PreviewPipeline, EveryGeometricStepRunsInOrder) {
  PipelineFixture f;
  f.ActivateEverything();
  // With Brightness off only geometry runs; four steps rotate through A, B, C and back to A.
  f.engine.Params.Brightness = 0.0f;
  // Cleared so the overshoot rect can be compared with the one the reference steps record from the
  // same start.
  f.ctx.ResetOvershoot();
  f.pipeline.RenderPreviewFull();
  EXPECT_EQ(&f.pipeline.CurrentBitmap(), &f.bitmaps.WorkA);  // A, B, C, A

  GeometryContext ctx = test::PreviewContext(kW, kH);
  Bitmap32 expected = f.bitmaps.PreviewSource, next;
  for (GeometryStep step : kGeometryOrder) {
    ApplyGeometryStep(step, ctx, f.engine.Params, f.frame, expected, next);
    // After the swap, expected holds the output of the step just run and feeds the next one.
    std::swap(expected, next);
  }
  Bitmap32 shown;
  AssignOpaque(expected, shown);
  EXPECT_EQ(f.bitmaps.Display, shown);
  EXPECT_EQ(f.ctx.FOvershootRect, ctx.FOvershootRect);
}

TEST(PreviewPipeline, RenderGeometryOnlyStartsFromTheCallersBitmap) {
  PipelineFixture f;
  f.engine.Params.RotationDeg = -2.0f;
  f.engine.Params.Brightness = 30.0f;  // the tone stages do not run here
  // The render starts from this bitmap rather than from a prior tone result, so Brightness has no
  // effect.
  f.pipeline.SetCurrentBitmap(f.bitmaps.PreviewSource);
  f.pipeline.RenderGeometryOnly();
  GeometryContext ctx = test::PreviewContext(kW, kH);
  Bitmap32 rotated, shown;
  ApplyRotation(ctx, -2.0f, f.bitmaps.PreviewSource, rotated);
  AssignOpaque(rotated, shown);
  EXPECT_EQ(f.bitmaps.Display, shown);
  // No tone stage runs here, so there is no histogram redraw.
  EXPECT_EQ(f.host.histograms, 0);
  EXPECT_EQ(f.view.changes, 1);
}

TEST(PreviewPipeline, ToneAdjustmentRendersThroughTheEngine) {
  PipelineFixture f;
  f.engine.Params.Brightness = 40.0f;
  f.pipeline.RenderPreviewFull();
  EXPECT_NE(f.bitmaps.Display, f.bitmaps.PreviewSource);
  EXPECT_EQ(f.bitmaps.Display.Width(), kW);
  EXPECT_EQ(f.host.histograms, 2);  // end of the tone stage, end of the render
}

TEST(PreviewPipeline, PrerenderMakesTheToneResultCurrent) {
  PipelineFixture f;
  f.engine.Params.Brightness = 40.0f;
  const Bitmap32 displayBefore = f.bitmaps.Display;
  // The tone result lands in WorkA and becomes current, but Display is left as it was.
  f.pipeline.PrerenderForGeometry();
  EXPECT_EQ(&f.pipeline.CurrentBitmap(), &f.bitmaps.WorkA);
  EXPECT_NE(f.bitmaps.WorkA, f.bitmaps.PreviewSource);
  EXPECT_EQ(f.bitmaps.Display, displayBefore);
}

TEST(PreviewPipeline, RenderLockLeavesEveryTargetUntouchedAndEveryPredicateFalse) {
  PipelineFixture f;
  f.ActivateEverything();
  f.ctx.FRenderLock = true;
  f.pipeline.SetCurrentBitmap(f.bitmaps.WorkC);
  // The marker colour makes any write to the current buffer show up in the comparison below.
  f.bitmaps.WorkC.Clear(0x11223344u);
  const Bitmap32 a = f.bitmaps.WorkA, b = f.bitmaps.WorkB, c = f.bitmaps.WorkC;
  const Bitmap32 display = f.bitmaps.Display;

  EXPECT_FALSE(RotationActive(f.ctx, f.engine.Params.RotationDeg));
  EXPECT_FALSE(ProjectionActive(f.ctx, f.engine.Params.ProjectionX, f.engine.Params.ProjectionY));
  EXPECT_FALSE(CornersMoved(f.ctx, f.frame));
  EXPECT_FALSE(EdgeMidpointsMoved(f.ctx, f.frame));
  EXPECT_FALSE(f.pipeline.AnyGeometryActive());

  const std::vector<std::pair<std::string, std::function<void()>>> entryPoints = {
      {"RenderPreview", [&] { f.pipeline.RenderPreview(); }},
      {"RenderPreviewFull", [&] { f.pipeline.RenderPreviewFull(); }},
      {"RenderGeometryOnly", [&] { f.pipeline.RenderGeometryOnly(); }},
      {"PrerenderForGeometry", [&] { f.pipeline.PrerenderForGeometry(); }},
      {"ApplyRotation", [&] { ApplyRotation(f.ctx, 3.5f, f.bitmaps.PreviewSource, f.bitmaps.WorkA); }},
      {"ApplyProjection", [&] { ApplyProjection(f.ctx, 2, -3, f.bitmaps.PreviewSource, f.bitmaps.WorkA); }},
      {"WarpCorners", [&] { WarpCorners(f.ctx, f.frame, f.bitmaps.PreviewSource, f.bitmaps.WorkA); }},
      {"WarpEdgeMidpoints", [&] { WarpEdgeMidpoints(f.ctx, f.frame, f.bitmaps.PreviewSource, f.bitmaps.WorkA); }},
  };
  // The checks are cumulative: every entry point runs with the lock still set, so the counters
  // must stay at zero throughout.
  for (const auto& [name, run] : entryPoints) {
    SCOPED_TRACE(name);
    run();
    EXPECT_EQ(&f.pipeline.CurrentBitmap(), &f.bitmaps.WorkC);
    EXPECT_EQ(f.bitmaps.WorkA, a);
    EXPECT_EQ(f.bitmaps.WorkB, b);
    EXPECT_EQ(f.bitmaps.WorkC, c);
    EXPECT_EQ(f.bitmaps.Display, display);
    EXPECT_EQ(f.host.histograms, 0);
    EXPECT_EQ(f.view.changes, 0);
  }

  // Cleared, one full render shows the whole batch.
  f.ctx.FRenderLock = false;
  f.pipeline.RenderPreviewFull();
  EXPECT_NE(f.bitmaps.Display, display);
  EXPECT_GT(f.view.changes, 0);
}

TEST(PreviewPipeline, ShownPixelsAreOpaqueAfterGeometry) {
  PipelineFixture f;
  // A 20-degree turn leaves corners that the sampler reads as transparent.
  f.engine.Params.RotationDeg = 20.0f;
  f.pipeline.RenderPreviewFull();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(AlphaOf(f.bitmaps.Display.Pixel(x, y)), 255u);
  // The work bitmap keeps the see-through seams the sampler read.
  int seeThrough = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) seeThrough += AlphaOf(f.bitmaps.WorkA.Pixel(x, y)) < 255;
  EXPECT_GT(seeThrough, 0);
}

}  // namespace
}  // namespace plenvu
