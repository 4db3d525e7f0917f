#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/filters/wide_rows.h"
#include "engine/parallel.h"
#include "engine/row_bands.h"
#include "engine/weight_curves.h"

namespace plenvu {

namespace {

// The logarithmic weighting is remembered per saturation: a plane holds few
// distinct ones after the saturation table, and log10 costs far more than a
// look-up.
using RememberedLogDown = RememberedCurve<WeightLogDown>;

float DetailWeight(DetailButton weighting, float s, RememberedLogDown* logDown) {
  const float x = float(256.0 * s);
  switch (weighting) {
    case DetailButton::sb_fgL10: return WeightLinearDown(x);
    case DetailButton::sb_fgE10b: return (*logDown)(x);
    case DetailButton::sb_fg: break;
  }
  return 1.0f;
}

// `saturations(y, px, s)` gives row y's S, from its pixels `px` or into `s`.
template <class Plane, class Saturations>
void Detail(Plane& plane, const Saturations& saturations, float amount, float centreWeight, DetailButton weighting,
            bool kuwahara) {
  if (!(amount > 0) || plane.Empty()) return;
  const int w = plane.Width(), h = plane.Height();
  const RowConvolution kernel(SymmetricKernel3x3(-3.0f, -2.0f, centreWeight), w);
  // A band of rows at a time. The convolution reads V as it was before the
  // band changed it; the smoothing reads the convolution two rows around.
  const int reach = kuwahara ? 2 : 0;
  RowHalo<float> before(w, h, 1 + reach);
  const int bandRows = BandRows(w, h);
  std::vector<float> conv(std::size_t(w) * (bandRows + 2 * reach));
  std::vector<float> smoothed(kuwahara ? std::size_t(w) * bandRows : 0);
  const bool logWeights = weighting == DetailButton::sb_fgE10b;
  PerThread<std::optional<RememberedLogDown>> logCurves;
  if (logWeights) logCurves = PerThread<std::optional<RememberedLogDown>>(std::in_place);
  // Each thread's row of S, for a weighting that reads it.
  const bool weighted = weighting != DetailButton::sb_fg;
  PerThread<std::vector<float>> saturationRows(std::size_t(weighted ? w : 0));
  const bool wideRows = WideFilterRows();
  // Without a weighting every pixel moves by `amount`: four at a time.
  const bool wide = weighting == DetailButton::sb_fg && wideRows;
  ForEachBand(w, h, [&](int y0, int y1) {
    before.Advance(y0, y1, [&](int y, float* v) {
      const auto* px = plane.Row(y);
      for (int x = wideRows ? WideValuesOf(px, v, w) : 0; x < w; ++x) v[x] = ValueOf(px[x]);
    });
    // Convolution rows c0..c1-1, the ones the band's rows read.
    const int c0 = std::max(0, y0 - reach), c1 = std::min(h, y1 + reach);
    const auto convRow = [&](int y) { return conv.data() + std::size_t(std::clamp(y, 0, h - 1) - c0) * w; };
    const auto convolve = [&](int y) {
      const float* rows[3] = {before.Row(y - 1), before.Row(y), before.Row(y + 1)};
      kernel.Floats(rows, convRow(y));
    };
    const auto blend = [&](int y) {
      RememberedLogDown* logDown = logWeights ? &*logCurves.Mine() : nullptr;
      const float* c = convRow(y);
      if (kuwahara) {
        const float* rows[5] = {convRow(y - 2), convRow(y - 1), convRow(y), convRow(y + 1), convRow(y + 2)};
        float* s = smoothed.data() + std::size_t(y - y0) * w;
        KuwaharaRow(rows, w, s);
        c = s;
      }
      auto* px = plane.Row(y);
      const float* sat = weighted ? saturations(y, px, saturationRows.Mine().data()) : nullptr;
      for (int x = wide ? WideDetailRow(before.Row(y), c, double(amount), px, w) : 0; x < w; ++x) {
        const double wgt = double(amount) * (sat ? DetailWeight(weighting, sat[x], logDown) : 1.0f);
        float& v = ValueOf(px[x]);
        v = float(v + (c[x] - double(v)) * wgt);
      }
    };
    // Rows in pairs as threads come free: on a busy machine a thread that
    // loses its core holds the band back by two rows, not by its share.
    if (!kuwahara) {
      // Each row reads its own convolution row alone: one sweep.
#pragma omp parallel for schedule(dynamic, 2) if (WorthThreads(std::int64_t(w) * (y1 - y0)))
      for (int y = y0; y < y1; ++y) {
        convolve(y);
        blend(y);
      }
      return;
    }
#pragma omp parallel for schedule(dynamic, 2) if (WorthThreads(std::int64_t(w) * (c1 - c0)))
    for (int y = c0; y < c1; ++y) convolve(y);
#pragma omp parallel for schedule(dynamic, 2) if (WorthThreads(std::int64_t(w) * (y1 - y0)))
    for (int y = y0; y < y1; ++y) blend(y);
  });
}

}  // namespace

void DetailFilterV(TmatrixHSV& plane, float amount, float centreWeight, DetailButton weighting,
                   bool kuwahara) {
  const auto saturations = [w = plane.Width()](int, const THsvF* px, float* s) {
    for (int x = 0; x < w; ++x) s[x] = px[x].S;
    return s;
  };
  Detail(plane, saturations, amount, centreWeight, weighting, kuwahara);
}

void DetailFilterV(TMatrix& values, const std::function<void(int y, float* s)>& saturationRow, float amount,
                   float centreWeight, DetailButton weighting, bool kuwahara) {
  const auto saturations = [&](int y, const float*, float* s) {
    saturationRow(y, s);
    return s;
  };
  Detail(values, saturations, amount, centreWeight, weighting, kuwahara);
}

}  // namespace plenvu
