#pragma once

#include <array>
#include <string>
#include <vector>

#include "editor/steering/output_size.h"
#include "engine/bitmap32.h"

class QPainter;

namespace plenvu {

// The seven guide lines of eighths across an extent: round(i * extent / 8),
// half to even.
std::array<int, 7> GuideLines(int extent);

struct CropLine {
  bool vertical = false;
  int at = 0;
  bool red = false;  // the saved picture would be enlarged along this line's side
  bool operator==(const CropLine&) const = default;
};

// The crop's lines inside a w x h view: only the edges that leave a border.
// With output scaling on, the longer side's lines turn red while that side is
// shorter than the requested longer side in preview pixels.
std::vector<CropLine> CropLines(const IntRect& crop, int w, int h, bool scale_on, int longer_side,
                                float preview_to_full);

struct ViewPoint {
  int x = 0, y = 0;
  bool operator==(const ViewPoint&) const = default;
};

// Where the projection centre marker stands.
ViewPoint ProjectionCentre(int w, int h, int projection_x, int projection_y);

// The cursor (a CursorNumber) that a pointer at (x, y) gets: crop edges first,
// then the rotation quarters, the projection centre and the projection band.
int CursorZone(int x, int y, const IntRect& crop, int w, int h, int projection_x, int projection_y);

// The caption's read-out of one pixel: hue, saturation, value and the share
// of each channel.
std::string PixelReadout(Color32 pixel);

struct OverlayState {
  int width = 0, height = 0;  // the view's bitmap
  IntRect crop;
  bool scaleOn = false;
  int longerSide = 0;
  float previewToFull = 1.0f;
  int projectionX = 0, projectionY = 0;
  std::string title;
};

// Guide grid, crop lines, projection centre marker and the title, in that order.
void PaintOverlay(QPainter& p, const OverlayState& s);

}  // namespace plenvu
