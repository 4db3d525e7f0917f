/*
 * Clamps the V channel of a plane into [0.01, limit - 0.01], but only when its highest V reaches
 * limit. Clamp finds that highest V with a parallel max reduction. The WithTop entry points take
 * it from a caller that already knows it.
 */
#include "engine/value_clamp.h"

namespace plenvu {

namespace {

template <class Plane>
void ClampWithTop(Plane& plane, float top, float limit) {
  // The negated test also returns on a NaN top, and on the -1e30 start value that an empty plane
  // leaves.
  if (!(top >= limit)) return;
  auto* px = plane.Data();
  const long n = long(plane.Size());
#pragma omp parallel for schedule(static)
  // ValueOf picks out V both from an HSV pixel and from a plain value plane.
  for (long i = 0; i < n; ++i) ValueOf(px[i]) = ClampIntoValueRange(ValueOf(px[i]), limit);
}

template <class Plane>
void Clamp(Plane& plane, float limit) {
  const auto* px = plane.Data();
  const long n = long(plane.Size());
  float top = -1e30f;
#pragma omp parallel for reduction(max : top) schedule(static)
  for (long i = 0; i < n; ++i) top = std::max(top, ValueOf(px[i]));
  ClampWithTop(plane, top, limit);
}

}  // namespace

void ClampValuePlane(TmatrixHSV& plane, float limit) { Clamp(plane, limit); }
void ClampValuePlaneWithTop(TmatrixHSV& plane, float top, float limit) { ClampWithTop(plane, top, limit); }
void ClampValuePlaneWithTop(TMatrix& values, float top, float limit) { ClampWithTop(values, top, limit); }

}  // namespace plenvu
