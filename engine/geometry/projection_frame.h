#pragma once

#include <array>
#include <vector>

#include "engine/curve_sampling.h"

namespace plenvu {

struct FramePoint {
  int x = 0, y = 0;
  bool operator==(const FramePoint&) const = default;
};

enum EdgeSide { kLeftEdge, kTopEdge, kRightEdge, kBottomEdge };

// Points of the edge curves the frame window draws.
constexpr int kEdgeCurvePoints = 51;

// The program's one perspective frame, in preview pixels: four corners that
// the corner warp pulls, four edge midpoints and the curves through them that
// bend the sides. The frame window and the corner setters write it; the warps
// read it (and scale it themselves at full resolution).
struct ProjectionFrame {
  FramePoint TL, TR, BL, BR;  // corners
  FramePoint L, T, R, B;      // edge midpoints
  // Indexed by EdgeSide: (position along the edge, bump) in ascending x.
  std::array<std::vector<CurvePoint>, 4> Curves;

  // Every point at its identity for a w x h preview, the curves straight.
  void Reset(int w, int h);
  bool CornersAtIdentity(int w, int h) const;
  bool MidpointsAtIdentity(int w, int h) const;

  bool operator==(const ProjectionFrame&) const = default;
};

// The identity points: the preview's own corners and the middles of its sides.
std::array<FramePoint, 4> IdentityCorners(int w, int h);    // TL, TR, BL, BR
std::array<FramePoint, 4> IdentityMidpoints(int w, int h);  // L, T, R, B

}  // namespace plenvu
