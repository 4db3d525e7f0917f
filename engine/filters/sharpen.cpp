#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/filters/wide_rows.h"
#include "engine/parallel.h"
#include "engine/row_bands.h"
#include "engine/value_clamp.h"

namespace plenvu {

namespace {

template <class Plane>
void Sharpen(Plane& plane, std::uint8_t amount, const std::function<void(int y, const float* v)>& seen = {}) {
  if (amount == 0 || plane.Empty()) return;
  const double darker = 6.0 * amount / 100.0, lighter = 3.0 * amount / 100.0;
  const int w = plane.Width(), h = plane.Height();
  // The smoothing reads the neighbours as they were: a band of rows at a
  // time, with the rows around it kept from before the band changed them.
  const RowConvolution smooth(SmoothKernel(), w);
  RowHalo<float> before(w, h, 1);
  std::vector<float> smoothed(std::size_t(w) * BandRows(w, h));
  const bool wide = WideFilterRows();
  ForEachBand(w, h, [&](int y0, int y1) {
    before.Advance(y0, y1, [&](int y, float* v) {
      const auto* px = plane.Row(y);
      for (int x = wide ? WideValuesOf(px, v, w) : 0; x < w; ++x) v[x] = ValueOf(px[x]);
      if (seen) seen(y, v);
    });
    // Rows in pairs as threads come free: on a busy machine a thread that
    // loses its core holds the band back by two rows, not by its share.
#pragma omp parallel for schedule(dynamic, 2) if (WorthThreads(std::int64_t(w) * (y1 - y0)))
    for (int y = y0; y < y1; ++y) {
      const float* rows[3] = {before.Row(y - 1), before.Row(y), before.Row(y + 1)};
      float* s = smoothed.data() + std::size_t(y - y0) * w;
      smooth.Floats(rows, s);
      auto* px = plane.Row(y);
      for (int x = wide ? WideSharpenRow(rows[1], s, darker, lighter, px, w) : 0; x < w; ++x) {
        const double v = ValueOf(px[x]);
        const double moved = v - (s[x] - v) * (v <= s[x] ? darker : lighter);
        // Limited at black as well as at white: below 0 a pixel's own hue is
        // its darkest channel, and the colour filters and edge darkening after
        // this would lift it to the complementary colour instead of grey.
        ValueOf(px[x]) = float(Limit255(moved));
      }
    }
  });
}

}  // namespace

void SharpenValue(TmatrixHSV& plane, std::uint8_t amount) { Sharpen(plane, amount); }
void SharpenValue(TMatrix& values, std::uint8_t amount, const std::function<void(int y, const float* v)>& before) {
  Sharpen(values, amount, before);
}

}  // namespace plenvu
