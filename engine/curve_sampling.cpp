/*
 * Samples an edge curve, flat or bulged by a cubic Bezier, into a caller's array of points, and
 * reads y back by piecewise-linear lookup.
 */
#include "engine/curve_sampling.h"

#include <cstddef>

namespace plenvu {

void SampleEdgeCurve(std::span<CurvePoint> points, float length, float middle, float offset) {
  if (points.empty()) return;
  const std::size_t n = points.size() - 1;
  if (n == 0) {
    points[0] = {};
    return;
  }
  const double len = length, mid = middle, off = offset;
  if (offset == 0.0f) {
    // Even spacing: length 10 with 5 points gives x = 0, 2.5, 5, 7.5, 10.
    for (std::size_t i = 0; i <= n; ++i) points[i] = {float(len / double(n) * double(i)), 0.0f};
    return;
  }
  // Both control points at height offset keep the ends at y = 0; y = 3ut * offset peaks at 0.75 *
  // offset when t = 0.5.
  const double p1x = 2.0 * mid / 3.0;
  const double p2x = mid + 2.0 * (len - mid) / 3.0;
  for (std::size_t i = 0; i <= n; ++i) {
    const double t = double(i) / double(n), u = 1.0 - t;
    const double a = 3.0 * u * u * t, b = 3.0 * u * t * t;
    points[i] = {float(a * p1x + b * p2x + t * t * t * len), float(a * off + b * off)};
  }
}

float InterpolateCurve(std::span<const CurvePoint> points, float x) {
  if (points.size() < 2) return 0.0f;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const CurvePoint& l = points[i];
    const CurvePoint& r = points[i + 1];
    // The first segment whose right end reaches x is used, so an x before the first point
    // extrapolates along the first segment.
    if (r.x < x) continue;
    // A vertical segment has no slope; its left y is returned.
    if (r.x == l.x) return l.y;
    return float(double(l.y) + (double(r.y) - l.y) * (double(x) - l.x) / (double(r.x) - l.x));
  }
  return 0.0f;
}

}  // namespace plenvu
