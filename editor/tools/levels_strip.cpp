/*
 * Keeps three levels markers on a 0..255 scale, draws them as triangles on a thin strip and lets
 * the mouse drag or reset them. DragMarker and ResetMarker hold every rule on where markers may
 * stand. The widget turns pixels into values, keeps drag flags indexed by the LevelsMarker value,
 * and reports changes through OnDragPreview or OnReset. scale_ is set at construction and by
 * SetLevelsRange, and drags divide by it.
 */
#include "editor/tools/levels_strip.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "framework/notify_event.h"

namespace plenvu {

namespace {

// Non-finite input gives 0. The clamp keeps the int conversion in range, and nearbyint in the
// default rounding mode sends 2.5 to 2 and 3.5 to 4.
int Rounded(float v) {
  if (!std::isfinite(v)) return 0;
  return int(std::nearbyint(std::clamp(double(v), -1e6, 1e6)));
}

constexpr int kHitZone = 5;

}  // namespace

LevelsMarkers DragMarker(LevelsMarkers m, LevelsMarker marker, int value) {
  switch (marker) {
    // Clamped to 0 first, then the gap bound wins: with the middle at 128, a drag to 200 stops at
    // 108.
    case LevelsMarker::Minimum: m.minimum = std::min(std::max(value, 0), m.middle - kLevelsGap); break;
    case LevelsMarker::Middle:
      // A range narrower than two gaps leaves the middle no room: it stays.
      if (m.maximum - m.minimum >= 2 * kLevelsGap)
        m.middle = std::clamp(value, m.minimum + kLevelsGap, m.maximum - kLevelsGap);
      break;
    // Capped at 255, then held the gap above the middle: with the middle at 128, a drag to 100
    // gives 148.
    case LevelsMarker::Maximum: m.maximum = std::max(std::min(value, 255), m.middle + kLevelsGap); break;
  }
  return m;
}

LevelsMarkers ResetMarker(LevelsMarkers m, LevelsMarker marker) {
  switch (marker) {
    case LevelsMarker::Minimum: m.minimum = m.initialMinimum; break;
    case LevelsMarker::Maximum: m.maximum = m.initialMaximum; break;
    case LevelsMarker::Middle:
      // The middle returns to 128 whatever its initial value. With minimum 120 and maximum 140,
      // the next two lines move them to 108 and 148.
      m.middle = 128;
      m.minimum = std::min(m.minimum, m.middle - kLevelsGap);
      m.maximum = std::max(m.maximum, m.middle + kLevelsGap);
      break;
  }
  return m;
}

TPanelRozhist::TPanelRozhist(QWidget* parent) : QWidget(parent) {
  setObjectName("FLevelsStrip");
  resize(width(), 17);
  setMouseTracking(true);
  UpdateScale();
}

void TPanelRozhist::SetLevelsRange(float middle, float maximum, float minimum) {
  markers_.initialMiddle = markers_.middle = Rounded(middle);
  markers_.initialMaximum = markers_.maximum = Rounded(maximum);
  markers_.initialMinimum = markers_.minimum = Rounded(minimum);
  UpdateScale();
  if (isVisible()) update();
}

// On a 256-pixel strip, value 128 lands at pixel 129 (128.502 rounded).
int TPanelRozhist::MarkerX(int value) const { return int(std::nearbyint(double(value) * width() / 255)); }

int TPanelRozhist::MarkerAt(int x) const {
  // The middle first: its zone lies between the others' when they are close.
  const std::pair<LevelsMarker, int> zones[] = {{LevelsMarker::Middle, markers_.middle},
                                                {LevelsMarker::Minimum, markers_.minimum},
                                                {LevelsMarker::Maximum, markers_.maximum}};
  // The int returned is the LevelsMarker value (Minimum 0, Middle 1, Maximum 2), which
  // mousePressEvent uses to index dragging_.
  for (const auto& [marker, value] : zones)
    if (std::abs(x - MarkerX(value)) <= kHitZone) return int(marker);
  return -1;
}

void TPanelRozhist::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(Qt::black);
  p.drawLine(0, 2, width() - 1, 2);
  p.setBrush(Qt::black);
  const int lo = MarkerX(markers_.minimum), mid = MarkerX(markers_.middle), hi = MarkerX(markers_.maximum);
  // The minimum's triangle is right-angled towards the right, the maximum's towards the left.
  const QPoint minimum[] = {{lo, 2}, {lo, 12}, {lo + 5, 12}};
  const QPoint middle[] = {{mid, 2}, {mid - 5, 12}, {mid + 5, 12}};
  const QPoint maximum[] = {{hi, 2}, {hi, 12}, {hi - 5, 12}};
  p.drawPolygon(minimum, 3);
  p.drawPolygon(middle, 3);
  p.drawPolygon(maximum, 3);
}

void TPanelRozhist::mousePressEvent(QMouseEvent* e) {
  const int marker = MarkerAt(e->position().toPoint().x());
  if (marker < 0) return;
  if (e->button() == Qt::LeftButton) dragging_[marker] = true;
  if (e->button() == Qt::RightButton) {
    markers_ = ResetMarker(markers_, LevelsMarker(marker));
    update();
    if (OnReset) GuardEvent([this] { OnReset(); });
  }
}

void TPanelRozhist::mouseMoveEvent(QMouseEvent* e) {
  const int x = e->position().toPoint().x();
  for (int marker = 0; marker < 3; ++marker)
    if (dragging_[marker]) {
      // scale_ is floored at 0.001 so a strip 1 pixel wide or less never divides by zero; at width
      // 256 the scale is 1 and pixel 100 becomes value 100.
      markers_ = DragMarker(markers_, LevelsMarker(marker), Rounded(float(x / std::max(scale_, 1e-3f))));
      update();
      if (OnDragPreview) GuardEvent([this] { OnDragPreview(markers_); });
      return;
    }
  setCursor(MarkerAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

// A release of any button ends every drag.
void TPanelRozhist::mouseReleaseEvent(QMouseEvent*) { std::fill(std::begin(dragging_), std::end(dragging_), false); }

}  // namespace plenvu
