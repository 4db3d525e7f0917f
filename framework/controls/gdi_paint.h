#pragma once

#include <QColor>

class QPainter;

namespace plenvu {

// Pixel-exact drawing in the classic desktop manner: rectangles and lines
// leave out their right/bottom end, so adjoining shapes never overlap.

// Fills columns l..r-1 of rows t..b-1.
void GdiFill(QPainter& p, int l, int t, int r, int b, const QColor& color);
// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out.
void GdiLine(QPainter& p, int x0, int y0, int x1, int y1, const QColor& color);
// Outline in `pen` on the border of l..r-1 x t..b-1, the inside in `brush`.
void GdiRectangle(QPainter& p, int l, int t, int r, int b, const QColor& pen, const QColor& brush);

}  // namespace plenvu
