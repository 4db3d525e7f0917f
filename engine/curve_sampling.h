#pragma once

#include <span>

namespace plenvu {

struct CurvePoint {
  float x = 0.0f, y = 0.0f;
  bool operator==(const CurvePoint&) const = default;
};

// Fills every point of `points` (n + 1 of them) with a curve from (0, 0) to
// (length, 0): a straight line when offset is 0, otherwise a cubic Bezier
// whose control points sit at height `offset` around `middle`.
void SampleEdgeCurve(std::span<CurvePoint> points, float length, float middle, float offset);

// The y of a sampled curve (ascending x) at x, by linear interpolation;
// 0 with fewer than two points and past the last point.
float InterpolateCurve(std::span<const CurvePoint> points, float x);

}  // namespace plenvu
