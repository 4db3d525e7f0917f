#include "editor/tools/levels_strip.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace plenvu {

namespace {

int Rounded(float v) {
  if (!std::isfinite(v)) return 0;
  return int(std::nearbyint(std::clamp(double(v), -1e6, 1e6)));
}

}  // namespace

TPanelRozhist::TPanelRozhist(QWidget* parent) : QWidget(parent) {
  setObjectName("FLevelsStrip");
  resize(width(), 17);
}

void TPanelRozhist::SetLevelsRange(float middle, float maximum, float minimum) {
  middle_ = Rounded(middle);
  maximum_ = Rounded(maximum);
  minimum_ = Rounded(minimum);
  if (isVisible()) update();
}

void TPanelRozhist::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(Qt::black);
  p.drawLine(0, 2, width() - 1, 2);
  p.setBrush(Qt::black);
  const auto at = [this](int v) { return int(std::nearbyint(double(v) * width() / 255)); };
  const int lo = at(minimum_), mid = at(middle_), hi = at(maximum_);
  // The minimum's triangle is right-angled towards the right, the maximum's towards the left.
  const QPoint minimum[] = {{lo, 2}, {lo, 12}, {lo + 5, 12}};
  const QPoint middle[] = {{mid, 2}, {mid - 5, 12}, {mid + 5, 12}};
  const QPoint maximum[] = {{hi, 2}, {hi, 12}, {hi - 5, 12}};
  p.drawPolygon(minimum, 3);
  p.drawPolygon(middle, 3);
  p.drawPolygon(maximum, 3);
}

}  // namespace plenvu
