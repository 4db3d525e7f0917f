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
  int first = INT_MAX, last = INT_MIN;
#pragma omp parallel for schedule(dynamic, 4) reduction(min : first) reduction(max : last) \
    if (std::int64_t(width) * (y1 - y0) >= 32768)
  for (int y = y0; y < y1; ++y) {
    double xs[kMirroredSpanColumns], ys[kMirroredSpanColumns];
    for (int x0 = 0; x0 < width; x0 += kMirroredSpanColumns) {
      const int x1 = std::min(width, x0 + kMirroredSpanColumns);
      position(y, x0, x1, xs, ys);
      for (int i = 0; i < x1 - x0; ++i) {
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
