#include "engine/geometry/rotation.h"

#include <cmath>
#include <numbers>

#include "engine/geometry/geometry_target.h"
#include "engine/geometry/mirror_sampler.h"

namespace plenvu {

bool RotationActive(const GeometryContext& ctx, float rotationDeg) {
  return !ctx.FRenderLock && rotationDeg != 0.0f;
}

void ApplyRotation(GeometryContext& ctx, float rotationDeg, const Bitmap32& source,
                   Bitmap32& destination) {
  if (ctx.FRenderLock || source.Empty()) return;
  Bitmap32 aliasCopy;
  const Bitmap32& src = PrepareGeometryTarget(source, destination, aliasCopy);
  if (rotationDeg == 0.0f) {
    destination = src;
    return;
  }
  PrepareRotationRows(ctx, rotationDeg, src)(RowTarget::Whole(destination));
}

PreparedStep PrepareRotationRows(GeometryContext& ctx, float rotationDeg, const SourceView& source) {
  // The polar map (r, theta - angle) about the centre written as the affine
  // map it is: one sine and cosine per call instead of per pixel.
  const double a = double(rotationDeg) * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double cx = source.width / 2, cy = source.height / 2;
  return {&ctx, MirrorSampler(source, ctx), [c, s, cx, cy](int y, int x0, int x1, double* xs, double* ys) {
            const double dy = cy - y;  // up is positive
            const double baseX = cx + dy * s, baseY = cy - dy * c;
            for (int x = x0; x < x1; ++x) {
              const double dx = x - cx;
              xs[x - x0] = baseX + dx * c;
              ys[x - x0] = baseY + dx * s;
            }
          }};
}

}  // namespace plenvu
