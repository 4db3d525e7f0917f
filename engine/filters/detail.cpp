#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/weight_curves.h"
#include "engine/parallel.h"

namespace plenvu {

namespace {

float DetailWeight(DetailButton weighting, float s) {
  const float x = float(256.0 * s);
  switch (weighting) {
    case DetailButton::sb_fgL10: return WeightLinearDown(x);
    case DetailButton::sb_fgE10b: return WeightLogDown(x);
    case DetailButton::sb_fg: break;
  }
  return 1.0f;
}

}  // namespace

void DetailFilterV(TmatrixHSV& plane, float amount, float centreWeight, DetailButton weighting,
                   bool kuwahara) {
  if (!(amount > 0) || plane.Empty()) return;
  TMatrix conv;
  ConvolveValuePlane(plane, conv, SymmetricKernel3x3(-3.0f, -2.0f, centreWeight));
  if (kuwahara) KuwaharaFilter(conv, conv);
  const int w = plane.Width(), h = plane.Height();
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(w) * h))
  for (int y = 0; y < h; ++y) {
    THsvF* px = plane.Row(y);
    const float* c = conv.Row(y);
    for (int x = 0; x < w; ++x) {
      const double wgt = double(amount) * DetailWeight(weighting, px[x].S);
      px[x].V = float(px[x].V + (c[x] - double(px[x].V)) * wgt);
    }
  }
}

}  // namespace plenvu
