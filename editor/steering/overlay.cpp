/*
 * Works out and paints the preview's overlay, and reads what lies under the pointer. PaintOverlay
 * draws from an OverlayState using GuideLines, CropLines and ProjectionCentre. CursorZone uses the
 * same crop and ProjectionCentre, so the lines and marker drawn are the ones hit-tested.
 * PixelReadout formats one pixel's values for the caption.
 */
#include "editor/steering/overlay.h"

#include <QFont>
#include <QPainter>

#include <cmath>

#include "editor/steering/cursors.h"
#include "engine/colour/colour_convert.h"
#include "framework/text/text_utils.h"

namespace plenvu {

std::array<int, 7> GuideLines(int extent) {
  std::array<int, 7> lines{};
  // An 800 extent gives 100 to 700; a 100 extent gives 12, 25, 38, 50, 62, 75, 88, ties rounding
  // to even.
  for (int i = 1; i <= 7; ++i) lines[i - 1] = int(std::nearbyint(i * (double(extent) / 8.0)));
  return lines;
}

std::vector<CropLine> CropLines(const IntRect& crop, int w, int h, bool scale_on, int longer_side,
                                float preview_to_full) {
  const int cw = crop.right - crop.left, ch = crop.bottom - crop.top;
  // n is the requested longer side in preview pixels: 3000 at a ratio of 5 gives 600. With scaling
  // off or no ratio, n stays 0 and no line turns red.
  const int n = scale_on && preview_to_full > 0 ? int(std::nearbyint(longer_side / double(preview_to_full))) : 0;
  // Sides are right minus left, and a square crop turns neither pair red.
  const bool red_columns = scale_on && cw > ch && cw < n;
  const bool red_rows = scale_on && ch > cw && ch < n;
  std::vector<CropLine> lines;
  // The start value's edges, at -1 and at w or h, draw nothing.
  if (crop.left > -1) lines.push_back({true, crop.left, red_columns});
  if (crop.right < w) lines.push_back({true, crop.right, red_columns});
  if (crop.top > -1) lines.push_back({false, crop.top, red_rows});
  if (crop.bottom < h) lines.push_back({false, crop.bottom, red_rows});
  return lines;
}

ViewPoint ProjectionCentre(int w, int h, int projection_x, int projection_y) {
  return {w / 2 - projection_x, h / 2 - projection_y};
}

int CursorZone(int x, int y, const IntRect& crop, int w, int h, int projection_x, int projection_y) {
  // Near means within 7 pixels either side. Crop edges are tried first, in the order left, right,
  // top, bottom, so where they crowd together the first in that order wins.
  auto near = [](int v, int edge) { return edge - 8 < v && v < edge + 8; };
  if (near(x, crop.left)) return crK_L;
  if (near(x, crop.right)) return crK_R;
  if (near(y, crop.top)) return crK_T;
  if (near(y, crop.bottom)) return crK_B;
  const int q = w / 4;
  if (x < q) return crRL;
  const ViewPoint c = ProjectionCentre(w, h, projection_x, projection_y);
  // The centre's 19 x 19 box is tried only outside the left quarter, so a centre moved into that
  // quarter shows the rotation cursor.
  if (c.x - 10 < x && x < c.x + 10 && c.y - 10 < y && y < c.y + 10) return crKPP;
  return x < 3 * q ? crKP : crRP;
}

std::string PixelReadout(Color32 pixel) {
  const unsigned r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
  float hue = 0, sat = 0, val = 0;
  RgbToHsv(float(r), float(g), float(b), hue, sat, val);
  // The tiny addend keeps a black pixel from dividing by zero; its shares show as 0.0%.
  const double total = double(r) + g + b + 0.0001;
  auto share = [&](unsigned c) { return " (" + FormatFixed(c / total * 100.0, 1) + "%)"; };
  return "      h=" + FormatFixed(hue, 2) + "  s=" + FormatFixed(sat * 100.0, 0) + "%  v=" + FormatFixed(val, 0) +
         "      r=" + std::to_string(r) + share(r) + "  g=" + std::to_string(g) + share(g) + "  b=" +
         std::to_string(b) + share(b);
}

void PaintOverlay(QPainter& p, const OverlayState& s) {
  p.save();
  // Lines are set pixels, not blended.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor grey(128, 128, 128);
  const std::array<int, 7> columns = GuideLines(s.width), rows = GuideLines(s.height);
  for (int i = 0; i < 7; ++i) {
    // The fourth line, at half the extent, is white.
    p.setPen(i == 3 ? Qt::white : grey);
    p.drawLine(columns[i], 0, columns[i], s.height - 1);
  }
  for (int i = 0; i < 7; ++i) {
    p.setPen(i == 3 ? Qt::white : grey);
    p.drawLine(0, rows[i], s.width - 1, rows[i]);
  }
  for (const CropLine& l : CropLines(s.crop, s.width, s.height, s.scaleOn, s.longerSide, s.previewToFull)) {
    p.setPen(l.red ? Qt::red : Qt::yellow);
    if (l.vertical)
      p.drawLine(l.at, 0, l.at, s.height - 1);
    else
      p.drawLine(0, l.at, s.width - 1, l.at);
  }
  // Back to blending for the marker and the title.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const ViewPoint c = ProjectionCentre(s.width, s.height, s.projectionX, s.projectionY);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawEllipse(QRect(c.x - 10, c.y - 10, 20, 20));
  p.fillRect(QRect(c.x - 3, c.y - 3, 6, 6), Qt::red);
  QFont font("Tahoma");
  font.setPointSize(9);
  p.setFont(font);
  p.setPen(Qt::red);
  p.drawText(QRect(10, 10, s.width, s.height), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(s.title));
  p.restore();
}

}  // namespace plenvu
