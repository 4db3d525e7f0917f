/*
 * Draws only through QPainter::fillRect, using the exclusive right/bottom convention so shapes
 * meet without overlapping. Lines and rectangles reduce to GdiFill calls or one-pixel fills.
 */
#include "framework/controls/gdi_paint.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace plenvu {

void GdiFill(QPainter& p, int l, int t, int r, int b, const QColor& color) {
  // An empty or inverted rectangle draws nothing.
  if (r > l && b > t) p.fillRect(QRect(l, t, r - l, b - t), color);
}

void GdiLine(QPainter& p, int x0, int y0, int x1, int y1, const QColor& color) {
  if (x0 == x1 && y0 == y1) return;
  if (y0 == y1) {
    // The start point is kept and the end point dropped in either direction. x0 = 5 to x1 = 2
    // fills columns 3..5, and x0 = 2 to x1 = 5 fills columns 2..4.
    GdiFill(p, std::min(x0, x1 + 1), y0, std::max(x0 + 1, x1), y0 + 1, color);
    return;
  }
  if (x0 == x1) {
    GdiFill(p, x0, std::min(y0, y1 + 1), x0 + 1, std::max(y0 + 1, y1), color);
    return;
  }
  // Bresenham; the loop stops before plotting the end point.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    p.fillRect(QRect(x0, y0, 1, 1), color);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void GdiRectangle(QPainter& p, int l, int t, int r, int b, const QColor& pen, const QColor& brush) {
  if (r <= l || b <= t) return;
  // The whole box is filled in the pen colour first, then the inside in the brush colour. A box
  // only two pixels wide or high therefore shows the pen colour alone.
  GdiFill(p, l, t, r, b, pen);
  GdiFill(p, l + 1, t + 1, r - 1, b - 1, brush);
}

}  // namespace plenvu
