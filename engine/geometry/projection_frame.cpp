/*
 * Gives the identity corners and midpoints of a w x h preview. Reset writes them together with
 * straight edge curves, and the two checks compare the frame's points against them exactly.
 */
#include "engine/geometry/projection_frame.h"

namespace plenvu {

std::array<FramePoint, 4> IdentityCorners(int w, int h) {
  return {{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}};
}

std::array<FramePoint, 4> IdentityMidpoints(int w, int h) {
  // For w 5 and h 4, integer halves give L (0,2), T (2,0), R (4,2), B (2,3).
  return {{{0, h / 2}, {w / 2, 0}, {w - 1, h / 2}, {w / 2, h - 1}}};
}

void ProjectionFrame::Reset(int w, int h) {
  const auto c = IdentityCorners(w, h);
  TL = c[0], TR = c[1], BL = c[2], BR = c[3];
  const auto m = IdentityMidpoints(w, h);
  L = m[0], T = m[1], R = m[2], B = m[3];
  for (int side = 0; side < 4; ++side) {
    const bool alongWidth = side == kTopEdge || side == kBottomEdge;
    Curves[side].assign(kEdgeCurvePoints, {});
    SampleEdgeCurve(Curves[side], float(alongWidth ? w : h), 0.0f, 0.0f);
  }
}

bool ProjectionFrame::CornersAtIdentity(int w, int h) const {
  return std::array<FramePoint, 4>{TL, TR, BL, BR} == IdentityCorners(w, h);
}

bool ProjectionFrame::MidpointsAtIdentity(int w, int h) const {
  return std::array<FramePoint, 4>{L, T, R, B} == IdentityMidpoints(w, h);
}

}  // namespace plenvu
