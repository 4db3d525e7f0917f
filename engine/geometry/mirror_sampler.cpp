#include "engine/geometry/mirror_sampler.h"

namespace plenvu {

Color32 SampleMirrored(GeometryContext& ctx, const Bitmap32& source, double x, double y) {
  if (source.Empty()) return 0;
  OvershootAccumulator acc;
  const Color32 c = MirrorSampler(source, ctx)(x, y, acc);
  if (!ctx.FFullResolution) acc.MergeInto(ctx.FOvershootRect);
  return c;
}

void PreparedStep::RowsRead(int width, int y0, int y1, int& lo, int& hi) const {
  const int height = sample.Height();
  int first = INT_MAX, last = INT_MIN;
#pragma omp parallel for schedule(dynamic, 4) reduction(min : first) reduction(max : last) \
    if (std::int64_t(width) * (y1 - y0) >= 32768)
  for (int y = y0; y < y1; ++y) {
    double xs[kMirroredSpanColumns], ys[kMirroredSpanColumns];
    for (int x0 = 0; x0 < width; x0 += kMirroredSpanColumns) {
      const int x1 = std::min(width, x0 + kMirroredSpanColumns);
      position(y, x0, x1, xs, ys);
      const int n = x1 - x0;
      double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
      for (int i = 1; i < n; ++i) {
        minX = std::min(minX, xs[i]), maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
      }
      if (minX >= 0 && maxX <= width - 1 && minY >= 0 && maxY <= height - 1) {
        // Nothing folds: a position y reads row round(256 y) / 256 and the
        // one below only off the grid, so the span reads within these
        // (quantising is monotone; at most one row more than it needs).
        first = std::min(first, int(minY));
        last = std::max(last, std::min(height - 1, int(maxY) + 1));
        continue;
      }
      for (int i = 0; i < n; ++i) {
        int a, b;
        sample.RowsRead(xs[i], ys[i], a, b);
        if (a <= b) first = std::min(first, a), last = std::max(last, b);
      }
    }
  }
  lo = first == INT_MAX ? 1 : first;
  hi = last == INT_MIN ? 0 : last;
}

}  // namespace plenvu
