#include "editor/steering/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace plenvu {

namespace {

constexpr int kSize = 32;
constexpr int kHot = 16;

using Stroke = std::vector<QPointF>;  // one polyline

// An arrow head at `tip` pointing away from `from`.
Stroke Head(QPointF from, QPointF tip) {
  const QPointF d = tip - from;
  const double len = std::hypot(d.x(), d.y());
  const QPointF u = d / len, n(-u.y(), u.x());
  return {tip - 5 * u + 4 * n, tip, tip - 5 * u - 4 * n};
}

// A straight double-headed arrow.
std::vector<Stroke> DoubleArrow(QPointF a, QPointF b) { return {{a, b}, Head(b, a), Head(a, b)}; }

// A quarter-circle arrow about the hot spot, turning one way or the other.
std::vector<Stroke> TurnArrow(bool left) {
  Stroke arc;
  for (int i = 0; i <= 12; ++i) {
    const double a = std::numbers::pi * (0.25 + 0.5 * i / 12.0);
    arc.push_back({kHot + (left ? -1 : 1) * 10 * std::cos(a), kHot + 10 - 10 * std::sin(a) - 4});
  }
  const QPointF end = arc.back(), before = arc[arc.size() - 2];
  return {arc, Head(before, end), {{kHot - 2.0, double(kHot)}, {kHot + 2.0, double(kHot)}}};
}

std::vector<Stroke> Append(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A crop edge: the edge itself and an arrow across it.
std::vector<Stroke> CropEdge(bool vertical_edge) {
  if (vertical_edge)
    return Append({{{double(kHot), 6.0}, {double(kHot), 26.0}}}, DoubleArrow({6, kHot}, {26, kHot}));
  return Append({{{6.0, double(kHot)}, {26.0, double(kHot)}}}, DoubleArrow({kHot, 6}, {kHot, 26}));
}

std::vector<Stroke> Strokes(int number) {
  switch (number) {
    case crRL: return TurnArrow(true);
    case crRP: return TurnArrow(false);
    case crKP:  // a keystone with the vertical arrow through it
      return Append({{{8, 10}, {24, 10}, {27, 22}, {5, 22}, {8, 10}}}, DoubleArrow({kHot, 3}, {kHot, 29}));
    case crKPP: return Append(DoubleArrow({kHot, 3}, {kHot, 29}), DoubleArrow({3, kHot}, {29, kHot}));
    case crK_L:
    case crK_R: return CropEdge(true);
    case crK_T:
    case crK_B: return CropEdge(false);
    case crK_K: return {{{6, 10}, {6, 6}, {10, 6}}, {{22, 26}, {26, 26}, {26, 22}}, {{14, 16}, {18, 16}}};
    case crK_HDR: return {{{8, 24}, {8, 8}, {24, 8}, {24, 24}, {8, 24}}, {{8, 24}, {24, 8}}};
    case crNLT:
    case crNLT2: return DoubleArrow({6, 6}, {26, 26});
    case crNRT:
    case crNRT2: return DoubleArrow({26, 6}, {6, 26});
    case crK_DLR: return DoubleArrow({4, kHot}, {28, kHot});
    case crK_DTB: return DoubleArrow({kHot, 4}, {kHot, 28});
    default: return {};
  }
}

// White lines with a black rim, readable on any photo.
QCursor Draw(const std::vector<Stroke>& strokes) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 3.0}, {QColor(Qt::white), 1.2}}) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Stroke& s : strokes) p.drawPolyline(s.data(), int(s.size()));
  }
  p.end();
  return QCursor(pixmap, kHot, kHot);
}

}  // namespace

QCursor NamedCursor(int number) {
  if (number == crCross) return QCursor(Qt::CrossCursor);
  // Never freed: a pixmap must not outlive the application object.
  static auto& drawn = *new std::map<int, QCursor>;
  auto it = drawn.find(number);
  if (it != drawn.end()) return it->second;
  const std::vector<Stroke> strokes = Strokes(number);
  const QCursor cursor = strokes.empty() ? QCursor(Qt::ArrowCursor) : Draw(strokes);
  drawn.emplace(number, cursor);
  return cursor;
}

}  // namespace plenvu
