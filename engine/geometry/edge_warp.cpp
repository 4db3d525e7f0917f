#include "engine/geometry/edge_warp.h"

#include <vector>

#include "engine/geometry/corner_warp.h"
#include "engine/curve_sampling.h"
#include "engine/geometry/geometry_target.h"
#include "engine/geometry/mirror_sampler.h"

namespace plenvu {

namespace {

// Points of the curves rebuilt for a full-resolution pass.
constexpr int kFullCurvePoints = 101;

// One side of the picture: whether and how far its midpoint moved across the
// edge (signed as the frame window draws the curve's bump) and where along
// the edge it sits.
struct Side {
  bool moved = false;
  double depth = 0;     // destination pixels
  double position = 0;  // along the edge, destination pixels
};

// Whether a side moved is decided on the preview values, and its depth is the
// preview depth times the scale: measured against the scaled W - 1 and H - 1
// an unmoved right or bottom side would bend in the saved file.
std::array<Side, 4> MakeSides(const ProjectionFrame& f, int previewW, int previewH, double s) {
  std::array<Side, 4> sides;
  sides[kLeftEdge] = {f.L.x != 0, f.L.x * s, f.L.y * s};
  sides[kTopEdge] = {f.T.y != 0, f.T.y * s, f.T.x * s};
  sides[kRightEdge] = {f.R.x != previewW - 1, (f.R.x - (previewW - 1)) * s, f.R.y * s};
  sides[kBottomEdge] = {f.B.y != previewH - 1, (f.B.y - (previewH - 1)) * s, f.B.x * s};
  return sides;
}

// The curve read once per row (left, right) or column (top, bottom) instead of
// a search per pixel.
std::vector<float> CurveAlong(const std::vector<CurvePoint>& curve, int length) {
  std::vector<float> values(length);
  for (int i = 0; i < length; ++i) values[i] = InterpolateCurve(curve, float(i));
  return values;
}

// Shift of each line of one side: 0 where the side did not move, so pixel
// positions stay exact. Left and top move by -(curve - depth / 2), right and
// bottom by -curve - ((W - 1) - R.x) / 2 (likewise H): with the depth signed as
// the curve's own offset, both are depth / 2 - curve.
std::vector<double> SideShift(const Side& side, const std::vector<CurvePoint>& curve, int length) {
  std::vector<double> shift(length, 0.0);
  if (!side.moved) return shift;
  const std::vector<float> c = CurveAlong(curve, length);
  for (int i = 0; i < length; ++i) shift[i] = -(double(c[i]) - side.depth / 2);
  return shift;
}

// 1 at the border falling to 0 at the centre line, on both halves.
std::vector<double> FadeToCentre(int length) {
  std::vector<double> weight(length, 0.0);
  const int half = (length - 1) / 2;
  const double hw = (length - 1) / 2.0;
  if (hw == 0) return weight;  // a single line is its own centre
  for (int i = 0; i < length; ++i) weight[i] = i <= half ? 1 - i / hw : (i - hw) / hw;
  return weight;
}

}  // namespace

bool EdgeMidpointsMoved(const GeometryContext& ctx, const ProjectionFrame& frame) {
  return !ctx.FRenderLock && !frame.MidpointsAtIdentity(ctx.PreviewWidth, ctx.PreviewHeight);
}

void WarpEdgeMidpoints(GeometryContext& ctx, const ProjectionFrame& frame,
                       const Bitmap32& source, Bitmap32& destination) {
  if (ctx.FRenderLock || source.Empty()) return;
  Bitmap32 aliasCopy;
  const Bitmap32& src = PrepareGeometryTarget(source, destination, aliasCopy);
  if (!EdgeMidpointsMoved(ctx, frame)) {
    destination = src;
    return;
  }
  PrepareEdgeRows(ctx, frame, src)(RowTarget::Whole(destination));
}

PreparedStep PrepareEdgeRows(GeometryContext& ctx, const ProjectionFrame& frame, const SourceView& src) {
  const int w = src.width, h = src.height;
  const double s = FrameScale(ctx, w);
  const std::array<Side, 4> sides = MakeSides(frame, ctx.PreviewWidth, ctx.PreviewHeight, s);

  // The preview uses the frame window's curves; full size redraws them finer
  // through the scaled midpoints.
  std::array<std::vector<CurvePoint>, 4> fullCurves;
  const std::array<std::vector<CurvePoint>, 4>* curves = &frame.Curves;
  if (ctx.FFullResolution) {
    for (int side = 0; side < 4; ++side) {
      const bool alongWidth = side == kTopEdge || side == kBottomEdge;
      fullCurves[side].assign(kFullCurvePoints, {});
      SampleEdgeCurve(fullCurves[side], float(alongWidth ? w : h), float(sides[side].position),
                      float(sides[side].depth));
    }
    curves = &fullCurves;
  }
  // x := x + shift(y) * weight(x), y := y + shift(x) * weight(y).
  const std::vector<double> left = SideShift(sides[kLeftEdge], (*curves)[kLeftEdge], h);
  const std::vector<double> right = SideShift(sides[kRightEdge], (*curves)[kRightEdge], h);
  const std::vector<double> top = SideShift(sides[kTopEdge], (*curves)[kTopEdge], w);
  const std::vector<double> bottom = SideShift(sides[kBottomEdge], (*curves)[kBottomEdge], w);
  const std::vector<double> columnWeight = FadeToCentre(w), rowWeight = FadeToCentre(h);
  const int hx = (w - 1) / 2, hy = (h - 1) / 2;

  return {&ctx, MirrorSampler(src, ctx),
          [left, right, top, bottom, columnWeight, rowWeight, hx, hy](int y, int x0, int x1, double* xs, double* ys) {
            const double* verticalShift = y <= hy ? top.data() : bottom.data();
            const double yWeight = rowWeight[y];
            for (int x = x0; x < x1; ++x) {
              const double horizontalShift = x <= hx ? left[y] : right[y];
              xs[x - x0] = x + horizontalShift * columnWeight[x];
              ys[x - x0] = y + verticalShift[x] * yWeight;
            }
          }};
}

}  // namespace plenvu
