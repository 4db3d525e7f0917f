#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/parallel.h"
#include "engine/value_clamp.h"

namespace plenvu {

void SharpenValue(TmatrixHSV& plane, std::uint8_t amount) {
  if (amount == 0 || plane.Empty()) return;
  TMatrix smooth;
  ConvolveValuePlane(plane, smooth, SmoothKernel());
  const double darker = 6.0 * amount / 100.0, lighter = 3.0 * amount / 100.0;
  const int w = plane.Width(), h = plane.Height();
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(w) * h))
  for (int y = 0; y < h; ++y) {
    THsvF* px = plane.Row(y);
    const float* s = smooth.Row(y);
    for (int x = 0; x < w; ++x) {
      const double v = px[x].V;
      const double moved = v - (s[x] - v) * (v <= s[x] ? darker : lighter);
      // Darker pixels can be pushed below black as well as lighter ones past white.
      px[x].V = float(Limit255(moved));
    }
  }
}

}  // namespace plenvu
