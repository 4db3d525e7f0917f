/*
 * Tests the corner warp and the edge-midpoint warp on a 40 x 30 frame in preview pixels. Both the
 * identity frame and midpoints moved only along their edges give copies. A moved corner reads the
 * mirrored source and records overshoot, and the middle-preserving mode changes only the moved
 * corner's quadrant. CornersMoved and EdgeMidpointsMoved check each frame's moves. The
 * table-driven edge warp must match a per-pixel reference built on SampleMirrored, and bending one
 * side must leave the other half exact, also at full resolution. Last, every step in
 * kGeometryOrder must leave its destination alone when the source is empty.
 */
#include <gtest/gtest.h>

#include "engine/geometry/corner_warp.h"
#include "engine/curve_sampling.h"
#include "engine/geometry/edge_warp.h"
#include "engine/geometry/geometry_stage.h"
#include "tests/engine/geometry/geometry_fixtures.h"
#include "engine/geometry/mirror_sampler.h"

namespace plenvu {
namespace {

constexpr int kW = 40, kH = 30;

ProjectionFrame IdentityFrame(int w = kW, int h = kH) {
  ProjectionFrame f;
  f.Reset(w, h);
  return f;
}

// A midpoint moved across its edge, with its curve drawn as the frame window does.
void BendSide(ProjectionFrame& f, EdgeSide side, int depth, int w = kW, int h = kH) {
  // Depth is the midpoint's offset across its edge: the coordinate itself on the left and top, and
  // an offset from w - 1 or h - 1 on the right and bottom, so right depth -6 puts R.x at 33.
  switch (side) {
    case kLeftEdge: f.L.x = depth; break;
    case kTopEdge: f.T.y = depth; break;
    case kRightEdge: f.R.x = w - 1 + depth; break;
    case kBottomEdge: f.B.y = h - 1 + depth; break;
  }
  // The curve is sampled over the edge's length, the midpoint's position along the edge, and the
  // depth.
  const bool alongWidth = side == kTopEdge || side == kBottomEdge;
  const FramePoint m = side == kLeftEdge ? f.L : side == kTopEdge ? f.T : side == kRightEdge ? f.R : f.B;
  SampleEdgeCurve(f.Curves[side], float(alongWidth ? w : h), float(alongWidth ? m.x : m.y),
                  float(depth));
}

TEST(Warps, AtIdentityBothPredicatesAreFalseAndBothCopy) {
  const Bitmap32 src = test::NoiseBitmap(kW, kH);
  const ProjectionFrame frame = IdentityFrame();
  for (bool full : {false, true})
    for (bool middle : {false, true}) {
      SCOPED_TRACE(testing::Message() << "full=" << full << " middle=" << middle);
      // At full resolution the frame still holds preview pixels.
      GeometryContext ctx = full ? test::FullContext(kW, kH, 3) : test::PreviewContext(kW, kH);
      ctx.sbMiddleNar = middle;
      const Bitmap32 input = full ? test::NoiseBitmap(3 * kW, 3 * kH) : src;
      EXPECT_FALSE(CornersMoved(ctx, frame));
      EXPECT_FALSE(EdgeMidpointsMoved(ctx, frame));
      // Destinations start 1 x 1 filled, so equality shows each warp replaced size and pixels.
      Bitmap32 a(1, 1, 5), b(1, 1, 5);
      WarpCorners(ctx, frame, input, a);
      WarpEdgeMidpoints(ctx, frame, input, b);
      EXPECT_EQ(a, input);
      EXPECT_EQ(b, input);
    }
}

TEST(WarpCorners, MovedTopLeftCornerReadsMirroredSource) {
  const Bitmap32 src = test::CoordinateBitmap(kW, kH);
  ProjectionFrame frame = IdentityFrame();
  // TL moved 10 inward: destination (0, 0) reads x = -10, which folds to column 10 and records 10
  // as the left overshoot.
  frame.TL = {10, 0};
  GeometryContext ctx = test::PreviewContext(kW, kH);
  ASSERT_TRUE(CornersMoved(ctx, frame));
  Bitmap32 dst;
  WarpCorners(ctx, frame, src, dst);
  EXPECT_EQ(dst.Pixel(0, 0), src.Pixel(10, 0));  // read at (-10, 0), mirrored
  EXPECT_EQ(ctx.FOvershootRect.Left, 10);
}

TEST(WarpCorners, MiddlePreservingModeMovesOnlyTheQuadrantsOfTheMovedCorner) {
  const Bitmap32 src = test::NoiseBitmap(kW, kH);
  // Quadrant limits, 19 and 14 for 40 x 30.
  const int hx = (kW - 1) / 2, hy = (kH - 1) / 2;
  Bitmap32 a, b;
  for (FramePoint tl : {FramePoint{6, 4}, FramePoint{-3, 9}}) {
    ProjectionFrame frame = IdentityFrame();
    frame.TL = tl;
    GeometryContext ctx = test::PreviewContext(kW, kH);
    ctx.sbMiddleNar = true;
    // The first pass writes a while it is still empty and the second writes b, each with a
    // different top-left corner.
    WarpCorners(ctx, frame, src, a.Empty() ? a : b);
  }
  int changedTopLeft = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The bottom-right quadrant is the same under either corner, so the corner's move does not
      // reach it.
      if (x > hx && y > hy) {
        EXPECT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
      }
      // Counts differing pixels so the test fails if neither corner moved the top-left quadrant.
      if (x <= hx && y <= hy) changedTopLeft += a.Pixel(x, y) != b.Pixel(x, y);
    }
  EXPECT_GT(changedTopLeft, 0);
}

TEST(WarpEdgeMidpoints, MidpointMovedOnlyAlongItsEdgeCopies) {
  const Bitmap32 src = test::NoiseBitmap(kW, kH);
  ProjectionFrame frame = IdentityFrame();
  // Both moves run along their edges, and the predicate still reports them, but the warp uses only
  // L.x and B.y, as the reference shows, so the picture is copied.
  frame.L.y = 5;
  frame.B.x = 3;
  GeometryContext ctx = test::PreviewContext(kW, kH);
  ASSERT_TRUE(EdgeMidpointsMoved(ctx, frame));
  Bitmap32 dst;
  WarpEdgeMidpoints(ctx, frame, src, dst);
  EXPECT_EQ(dst, src);
}

TEST(WarpEdgeMidpoints, MovedBackThePredicateIsFalseWhateverTheCurveHolds) {
  ProjectionFrame frame = IdentityFrame();
  BendSide(frame, kTopEdge, 7);
  // The midpoint goes back to the identity value while the curve stays bent; the predicate must
  // follow the midpoint, not the curve.
  frame.T = IdentityMidpoints(kW, kH)[1];
  GeometryContext ctx = test::PreviewContext(kW, kH);
  EXPECT_FALSE(EdgeMidpointsMoved(ctx, frame));
}

// The warp as first written: a curve search per pixel.
Bitmap32 ReferenceEdgeWarp(GeometryContext& ctx, const ProjectionFrame& f, const Bitmap32& src) {
  // Integer halves pick the side a pixel belongs to, while the exact halves scale the weights: hw
  // is 19.5 for width 40.
  const int w = src.Width(), h = src.Height(), hx = (w - 1) / 2, hy = (h - 1) / 2;
  const double hw = (w - 1) / 2.0, hh = (h - 1) / 2.0;
  Bitmap32 dst(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double X = x, Y = y;
      if (x <= hx) {
        // Left shift is the curve at y minus half of L.x, fading linearly from full weight at x =
        // 0 to zero at x = hw.
        if (f.L.x != 0) X = x - (InterpolateCurve(f.Curves[kLeftEdge], float(y)) - f.L.x / 2.0) * (1 - x / hw);
      } else if (f.R.x != w - 1) {
        // Right shift is the negated curve minus half the midpoint's inward offset, weighted by (x
        // - hw) / hw, which is 1 at x = w - 1.
        const double d = -double(InterpolateCurve(f.Curves[kRightEdge], float(y))) - ((w - 1) - f.R.x) / 2.0;
        X = x + d * ((x - hw) / hw);
      }
      if (y <= hy) {
        if (f.T.y != 0) Y = y - (InterpolateCurve(f.Curves[kTopEdge], float(x)) - f.T.y / 2.0) * (1 - y / hh);
      } else if (f.B.y != h - 1) {
        const double d = -double(InterpolateCurve(f.Curves[kBottomEdge], float(x))) - ((h - 1) - f.B.y) / 2.0;
        Y = y + d * ((y - hh) / hh);
      }
      // Reading through SampleMirrored makes folds and overshoot records comparable with the fast
      // warp.
      dst.SetPixel(x, y, SampleMirrored(ctx, src, X, Y));
    }
  return dst;
}

TEST(WarpEdgeMidpoints, CurveTablesAgreeWithPerPixelSearch) {
  const Bitmap32 src = test::NoiseBitmap(kW, kH);
  ProjectionFrame frame = IdentityFrame();
  // All four sides bent, right and bottom inward: R.x = 33 and B.y = 25.
  BendSide(frame, kLeftEdge, 8);
  BendSide(frame, kTopEdge, 5);
  BendSide(frame, kRightEdge, -6);
  BendSide(frame, kBottomEdge, -4);
  GeometryContext fast = test::PreviewContext(kW, kH);
  GeometryContext slow = fast;
  Bitmap32 dst;
  WarpEdgeMidpoints(fast, frame, src, dst);
  EXPECT_EQ(dst, ReferenceEdgeWarp(slow, frame, src));
  EXPECT_EQ(fast.FOvershootRect, slow.FOvershootRect);
  // Guards against the equality passing because both paths simply copied.
  EXPECT_NE(dst, src);
}

TEST(WarpEdgeMidpoints, OnlyTheMovedSideBends) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    // At full resolution the source is 160 x 120 for a 40 x 30 frame at scale 4.
    const int scale = full ? 4 : 1;
    const Bitmap32 src = test::NoiseBitmap(kW * scale, kH * scale);
    ProjectionFrame frame = IdentityFrame();
    BendSide(frame, kLeftEdge, 6);
    GeometryContext ctx = full ? test::FullContext(kW, kH, 4) : test::PreviewContext(kW, kH);
    Bitmap32 dst;
    WarpEdgeMidpoints(ctx, frame, src, dst);
    // The half boundary hx is 19 in preview and 79 at full resolution.
    const int w = src.Width(), hx = (w - 1) / 2;
    // The right half, unmoved, stays exact; at full resolution too, where the
    // scaled right midpoint is not at W - 1 of the big picture.
    for (int y = 0; y < src.Height(); ++y)
      for (int x = hx + 1; x < w; ++x) ASSERT_EQ(dst.Pixel(x, y), src.Pixel(x, y)) << x << "," << y;
    // The left edge's middle row must change, so the check is not passing on a warp that did
    // nothing.
    EXPECT_NE(dst.Pixel(0, src.Height() / 2), src.Pixel(0, src.Height() / 2));
  }
}

}  // namespace
}  // namespace plenvu

namespace plenvu {
namespace {

// Sets rotation, both projection counters, a moved corner and a moved top midpoint, so that every
// step in kGeometryOrder is active on the frame.
TEST(GeometrySteps, EmptySourceLeavesTheDestinationAlone) {
  TAdjustParams params;
  params.RotationDeg = 4.0f;
  params.ProjectionX = 1;
  params.ProjectionY = 2;
  ProjectionFrame frame = IdentityFrame();
  frame.TL = {3, 3};
  frame.T.y = 4;
  GeometryContext ctx = test::PreviewContext(kW, kH);
  for (GeometryStep step : kGeometryOrder) {
    SCOPED_TRACE(int(step));
    // Each step is checked as active, so an unchanged destination shows the empty source was
    // skipped, not an inactive step.
    ASSERT_TRUE(GeometryStepActive(step, ctx, params, frame));
    Bitmap32 dst(2, 2, 0x55555555u);
    const Bitmap32 before = dst;
    ApplyGeometryStep(step, ctx, params, frame, Bitmap32(), dst);
    EXPECT_EQ(dst, before);
  }
}

}  // namespace
}  // namespace plenvu
