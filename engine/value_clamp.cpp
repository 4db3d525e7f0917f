#include "engine/value_clamp.h"

namespace plenvu {

void ClampValuePlane(TmatrixHSV& plane, float limit) {
  THsvF* px = plane.Data();
  const long n = long(plane.Size());
  float top = -1e30f;
#pragma omp parallel for reduction(max : top) schedule(static)
  for (long i = 0; i < n; ++i) top = std::max(top, px[i].V);
  ClampValuePlaneWithTop(plane, top, limit);
}

void ClampValuePlaneWithTop(TmatrixHSV& plane, float top, float limit) {
  if (!(top >= limit)) return;
  THsvF* px = plane.Data();
  const long n = long(plane.Size());
#pragma omp parallel for schedule(static)
  for (long i = 0; i < n; ++i) px[i].V = ClampIntoValueRange(px[i].V, limit);
}

void ClampValuePlane(TMatrix& values, float limit) {
  const float* v = values.Data();
  const long n = long(values.Size());
  float top = -1e30f;
#pragma omp parallel for reduction(max : top) schedule(static)
  for (long i = 0; i < n; ++i) top = std::max(top, v[i]);
  ClampValuePlaneWithTop(values, top, limit);
}

void ClampValuePlaneWithTop(TMatrix& values, float top, float limit) {
  if (!(top >= limit)) return;
  float* v = values.Data();
  const long n = long(values.Size());
#pragma omp parallel for schedule(static)
  for (long i = 0; i < n; ++i) v[i] = ClampIntoValueRange(v[i], limit);
}

}  // namespace plenvu
