#include "engine/geometry/corner_warp.h"

#include "engine/geometry/geometry_target.h"
#include "engine/geometry/mirror_sampler.h"

namespace plenvu {

namespace {

// The frame's corners scaled to the destination, as reals.
struct ScaledCorners {
  double tlx, tly, trx, try_, blx, bly, brx, bry;
};

ScaledCorners ScaleCorners(const ProjectionFrame& f, double s) {
  return {f.TL.x * s, f.TL.y * s, f.TR.x * s, f.TR.y * s,
          f.BL.x * s, f.BL.y * s, f.BR.x * s, f.BR.y * s};
}

// The right and bottom displacements are measured against W and H, not
// W - 1 and H - 1, so that side moves by up to a pixel even at identity: kept,
// the preview has always looked that way.
auto BilinearPositions(const ScaledCorners& k, double W, double H) {
  return [k, W, H](int y, int x0, int x1, double* xs, double* ys) {
    const double v = y / H;
    for (int x = x0; x < x1; ++x) {
      const double u = x / W;
      const double sx = x - (1 - u) * (1 - v) * k.tlx + u * (1 - v) * (W - k.trx) -
                        (1 - u) * v * k.blx + u * v * (W - k.brx);
      const double sy = y - (1 - u) * (1 - v) * k.tly - u * (1 - v) * k.try_ +
                        (1 - u) * v * (H - k.bly) + u * v * (H - k.bry);
      xs[x - x0] = sx;
      ys[x - x0] = sy;
    }
  };
}

// Each half moves only by its own side's corners, fading linearly to the
// centre line; halves split at (W - 1) div 2 and (H - 1) div 2.
auto MiddlePreservingPositions(const ScaledCorners& k, int w, int h) {
  const int hx = (w - 1) / 2, hy = (h - 1) / 2;
  const double W = w, H = h;
  return [k, hx, hy, W, H](int y, int x0, int x1, double* xs, double* ys) {
    const double v = y / H;
    const bool top = y <= hy;
    const double leftPull = (1 - v) * k.tlx + v * k.blx;
    const double rightPull = (1 - v) * (W - k.trx) + v * (W - k.brx);
    for (int x = x0; x < x1; ++x) {
      const double u = x / W;
      const double sx = x <= hx ? x - (1 - 2 * u) * leftPull : x + (2 * u - 1) * rightPull;
      const double sy = top ? y - (1 - 2 * v) * ((1 - u) * k.tly + u * k.try_)
                            : y + (2 * v - 1) * ((1 - u) * (H - k.bly) + u * (H - k.bry));
      xs[x - x0] = sx;
      ys[x - x0] = sy;
    }
  };
}

}  // namespace

double FrameScale(const GeometryContext& ctx, int destinationWidth) {
  if (!ctx.FFullResolution || ctx.PreviewWidth <= 0) return 1.0;
  return double(destinationWidth) / ctx.PreviewWidth;
}

bool CornersMoved(const GeometryContext& ctx, const ProjectionFrame& frame) {
  return !ctx.FRenderLock && !frame.CornersAtIdentity(ctx.PreviewWidth, ctx.PreviewHeight);
}

void WarpCorners(GeometryContext& ctx, const ProjectionFrame& frame, const Bitmap32& source,
                 Bitmap32& destination) {
  if (ctx.FRenderLock || source.Empty()) return;
  Bitmap32 aliasCopy;
  const Bitmap32& src = PrepareGeometryTarget(source, destination, aliasCopy);
  if (!CornersMoved(ctx, frame)) {
    destination = src;
    return;
  }
  PrepareCornerRows(ctx, frame, src)(RowTarget::Whole(destination));
}

PreparedStep PrepareCornerRows(GeometryContext& ctx, const ProjectionFrame& frame, const SourceView& source) {
  const ScaledCorners k = ScaleCorners(frame, FrameScale(ctx, source.width));
  const int w = source.width, h = source.height;
  if (ctx.sbMiddleNar) return {&ctx, MirrorSampler(source, ctx), MiddlePreservingPositions(k, w, h)};
  return {&ctx, MirrorSampler(source, ctx), BilinearPositions(k, w, h)};
}

}  // namespace plenvu
