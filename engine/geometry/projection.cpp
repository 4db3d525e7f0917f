/*
 * Builds keystone passes as row steps: each step maps every destination pixel of a row to a source
 * position, which a mirror sampler reads. The vertical pass shifts whole rows by a parabolic
 * offset and leans the columns about the middle row. The horizontal pass is its transpose: it
 * shifts columns and leans the rows about the middle column. With both counters set, the vertical
 * pass is rendered whole first, and the horizontal pass reads its result.
 */
#include "engine/geometry/projection.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/geometry/geometry_target.h"
#include "engine/geometry/mirror_sampler.h"
#include "engine/weight_curves.h"

namespace plenvu {

namespace {

// Per-line tables of one pass, 32-bit floats as the maths stores them:
// the parabolic offset along the pass axis and the lean across it.
struct PassTables {
  std::vector<float> offset, tangent;
};

// offsetCount lines get the bump of `steps` at the middle; leanCount lines
// lean from +k at the first to -k at the last.
PassTables MakePassTables(int offsetCount, int leanCount, double steps, double k) {
  PassTables t;
  t.offset.resize(offsetCount);
  t.tangent.resize(leanCount);
  for (int i = 0; i < offsetCount; ++i)
    t.offset[i] = float(double(WeightParabolaPeak(float(double(i) / offsetCount * 255.0))) * steps);
  for (int i = 0; i < leanCount; ++i) {
    const float angle =
        float((2.0 * double(WeightLinearDown(float(double(i) / leanCount * 255.0))) - 1.0) * k);
    t.tangent[i] = float(std::tan(double(angle)));
  }
  return t;
}

PreparedStep VerticalPass(GeometryContext& ctx, double py, const SourceView& src) {
  const int w = src.width, h = src.height;
  // Reduces to py·π/h radians; for example, py 10 and h 1000 give k ≈ 0.0314.
  const double kv = 2.0 * py / h * std::numbers::pi / 2.0;
  return {&ctx, MirrorSampler(src, ctx),
          [t = MakePassTables(h, w, py, kv), halfH = h / 2.0](int r, int x0, int x1, double* xs, double* ys) {
            const double sy = r + double(t.offset[r]);
            // The lever is the row's distance from halfH plus its offset. A column's shift is the
            // lever times that column's tangent, so rows far from the middle move furthest.
            const double lever = r - halfH + double(t.offset[r]);
            for (int c = x0; c < x1; ++c) {
              xs[c - x0] = c + lever * double(t.tangent[c]);
              ys[c - x0] = sy;
            }
          }};
}

PreparedStep HorizontalPass(GeometryContext& ctx, double px, const SourceView& src) {
  const int w = src.width, h = src.height;
  // Reduces to px·π/(8w), an eighth of the vertical angle for the same count and size; for
  // example, px 10 and w 1000 give k ≈ 0.00393.
  const double kh = 2.0 * px / w * std::numbers::pi / 16.0;
  return {&ctx, MirrorSampler(src, ctx),
          [t = MakePassTables(w, h, px, kh), halfW = w / 2.0](int r, int x0, int x1, double* xs, double* ys) {
            // Here the tangent is per row and the offset per column, the reverse of the vertical
            // pass's tables.
            const double tan = t.tangent[r];
            for (int c = x0; c < x1; ++c) {
              const double off = t.offset[c];
              xs[c - x0] = c + off;
              ys[c - x0] = r + (c - halfW + off) * tan;
            }
          }};
}

// Steps are preview pixels; at full resolution they scale, unrounded.
double StepScale(const GeometryContext& ctx) {
  return ctx.FFullResolution ? double(ctx.FPreviewToFullScale) : 1.0;
}

}  // namespace

bool ProjectionActive(const GeometryContext& ctx, int projectionX, int projectionY) {
  return !ctx.FRenderLock && (projectionX != 0 || projectionY != 0);
}

void ApplyProjection(GeometryContext& ctx, int projectionX, int projectionY,
                     const Bitmap32& source, Bitmap32& destination) {
  // Under the render lock or with an empty source, the destination is left untouched, not even
  // resized.
  if (ctx.FRenderLock || source.Empty()) return;
  Bitmap32 aliasCopy;
  const Bitmap32& src = PrepareGeometryTarget(source, destination, aliasCopy);
  if (projectionX == 0 && projectionY == 0) {
    destination = src;
    return;
  }
  // Declared at function scope so that it outlives the step that reads it when both counters are
  // set.
  Bitmap32 vertical;
  PrepareProjectionRows(ctx, projectionX, projectionY, src, &vertical)(RowTarget::Whole(destination));
}

PreparedStep PrepareProjectionRows(GeometryContext& ctx, int projectionX, int projectionY, const SourceView& source,
                               Bitmap32* vertical) {
  // The vertical pass is run whole now because any horizontal row may read any of its rows.
  // `vertical` must be non-null on this path.
  if (projectionY != 0 && projectionX != 0) {
    vertical->SetSizeForOverwrite(source.width, source.height);
    PrepareProjectionPass(ctx, projectionX, projectionY, true, source)(RowTarget::Whole(*vertical));
    return PrepareProjectionPass(ctx, projectionX, projectionY, false, *vertical);
  }
  // With one counter, the vertical pass runs if projectionY is set, else the horizontal one.
  return PrepareProjectionPass(ctx, projectionX, projectionY, projectionY != 0, source);
}

PreparedStep PrepareProjectionPass(GeometryContext& ctx, int projectionX, int projectionY, bool vertical,
                                   const SourceView& source) {
  // Counters are scaled as doubles, so 3 steps at a scale of 2.5 give 7.5 pixels.
  const double scale = StepScale(ctx);
  return vertical ? VerticalPass(ctx, projectionY * scale, source) : HorizontalPass(ctx, projectionX * scale, source);
}

void ApplyProjectionInPlace(GeometryContext& ctx, int projectionX, int projectionY, Bitmap32& picture,
                            Bitmap32& spare) {
  if (ctx.FRenderLock || picture.Empty() || (projectionX == 0 && projectionY == 0)) return;
  // `spare` is resized only when its size differs, so repeated renders at one size reuse its
  // storage.
  if (spare.Width() != picture.Width() || spare.Height() != picture.Height())
    spare.SetSizeForOverwrite(picture.Width(), picture.Height());
  if (projectionY != 0 && projectionX != 0) {
    // The picture is read only by the vertical pass, so the horizontal one may overwrite it.
    PrepareProjectionPass(ctx, projectionX, projectionY, true, picture)(RowTarget::Whole(spare));
    PrepareProjectionPass(ctx, projectionX, projectionY, false, spare)(RowTarget::Whole(picture));
    return;
  }
  PrepareProjectionRows(ctx, projectionX, projectionY, picture, nullptr)(RowTarget::Whole(spare));
  // The swap leaves the result in `picture` and the old picture in `spare`, without copying
  // pixels.
  std::swap(picture, spare);
}

}  // namespace plenvu
