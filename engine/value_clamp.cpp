#include "engine/value_clamp.h"

#include <algorithm>

namespace plenvu {

void ClampValuePlane(TmatrixHSV& plane, float limit) {
  THsvF* px = plane.Data();
  const long n = long(plane.Size());
  float top = -1e30f;
#pragma omp parallel for reduction(max : top) schedule(static)
  for (long i = 0; i < n; ++i) top = std::max(top, px[i].V);
  if (!(top >= limit)) return;
  const float lo = 0.01f, hi = float(double(limit) - 0.01);
#pragma omp parallel for schedule(static)
  for (long i = 0; i < n; ++i) px[i].V = px[i].V >= lo ? std::min(px[i].V, hi) : lo;
}

}  // namespace plenvu
