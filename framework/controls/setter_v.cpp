/*
 * Draws a narrow vertical slider on a property panel whose value stays in [0, 1]. KnobRow maps the
 * value to a row with a 3-pixel margin at the top, flipped for so_up, and ValueAtRow inverts that
 * mapping. A press fires OnInitChange. A right press resets to value0, and a left press near the
 * knob grabs it so drags follow the pointer. A left release away from the knob jumps the value
 * there. Every release fires OnFinishChange, and the wheel wraps each step in its own start and
 * end events.
 */
#include "framework/controls/setter_v.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "framework/controls/gdi_paint.h"

namespace plenvu {

namespace {

constexpr int kGrabDistance = 5;
const QColor kMiddleMark(181, 230, 29);

int RowOf(const QPointF& pos) { return int(std::floor(pos.y())); }

}  // namespace

TSetterV::TSetterV(QWidget* parent) : TQelPropsPanel(parent) { resize(12, 107); }

void TSetterV::SetValue(double v) {
  // NaN becomes 0 and other values are clamped. OnChange fires even when the value is unchanged.
  value_ = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
  update();
  Fire(OnChange, this);
}

void TSetterV::SetValue0(double v) {
  value0_ = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
  SetValue(value0_);
}

void TSetterV::SetSliderColor(const QColor& c) {
  sliderColor_ = c;
  update();
}

void TSetterV::SetLineColor(const QColor& c) {
  lineColor_ = c;
  update();
}

void TSetterV::SetOrientation(TSetterOrientation o) {
  // Only so_left and so_right are kept. Any other value draws wings on both sides.
  orientation_ = (o == TSetterOrientation::so_left || o == TSetterOrientation::so_right) ? o
                                                                                          : TSetterOrientation::so_middle;
  update();
}

void TSetterV::SetDirection(TSetterOrientation d) {
  // Every direction other than so_up counts as so_down.
  direction_ = d == TSetterOrientation::so_up ? d : TSetterOrientation::so_down;
  update();
}

int TSetterV::KnobRow() const {
  const double part = direction_ == TSetterOrientation::so_up ? 1 - value_ : value_;
  // With Travel 100, value 0.25 gives row 28 going down, and 0.75 × 100 + 3 = 78 with so_up.
  return int(std::nearbyint(part * Travel())) + 3;
}

// The inverse of KnobRow, so the knob stays under the pointer while dragged.
// A slider too short to have a travel gives 0 rather than dividing by nothing.
double TSetterV::ValueAtRow(int row) const {
  if (Travel() <= 0) return 0;
  // Row 28 with Travel 100 gives 0.25. Rows outside the track give values outside [0, 1], which
  // SetValue clamps.
  const double part = double(row - 3) / Travel();
  return direction_ == TSetterOrientation::so_up ? 1 - part : part;
}

void TSetterV::PaintControl(QPainter& p) {
  const int h = height();
  p.fillRect(rect(), palette().color(QPalette::Window));
  // A slider without travel shows only its background.
  if (Travel() <= 0) return;
  GdiFill(p, 5, 0, 7, h, lineColor_);
  const int k = KnobRow();
  GdiFill(p, 3, k - 3, 9, k + 4, sliderColor_);
  // so_middle draws both wings, while so_left and so_right draw only their own side plus a point
  // pixel.
  const bool left = orientation_ != TSetterOrientation::so_right;
  const bool right = orientation_ != TSetterOrientation::so_left;
  if (left) {
    GdiLine(p, 2, k - 2, 2, k + 3, sliderColor_);
    GdiLine(p, 1, k - 1, 1, k + 2, sliderColor_);
  }
  if (right) {
    GdiLine(p, 9, k - 2, 9, k + 3, sliderColor_);
    GdiLine(p, 10, k - 1, 10, k + 2, sliderColor_);
  }
  if (orientation_ == TSetterOrientation::so_left) GdiFill(p, 0, k, 1, k + 1, sliderColor_);
  if (orientation_ == TSetterOrientation::so_right) GdiFill(p, 11, k, 12, k + 1, sliderColor_);
  // The middle orientation marks the knob's row with a green line across it.
  if (orientation_ == TSetterOrientation::so_middle) GdiLine(p, 2, k, 9, k, kMiddleMark);
}

void TSetterV::mousePressEvent(QMouseEvent* e) {
  e->accept();
  const int row = RowOf(e->position());
  // buttons() reports every button held, so a right button held during a left press still counts
  // as a reset.
  const Qt::MouseButtons buttons = e->buttons();
  GuardEvent([&] {
    Fire(OnInitChange, this);
    leftPressed_ = buttons & Qt::LeftButton;
    grabbed_ = false;
    if (buttons & Qt::RightButton)
      SetValue(value0_);
    else  // the knob is caught where it is drawn
      grabbed_ = std::abs(row - KnobRow()) < kGrabDistance;
  });
}

void TSetterV::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  const int row = RowOf(e->position());
  // Without a grab, moving changes nothing.
  if (grabbed_) GuardEvent([&] { SetValue(ValueAtRow(row)); });
}

void TSetterV::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  const int row = RowOf(e->position());
  GuardEvent([&] {
    // After a grab the value has already followed the pointer, so the release only ends the drag.
    if (grabbed_)
      grabbed_ = false;
    else if (leftPressed_)
      SetValue(ValueAtRow(row));
    leftPressed_ = false;
    // OnFinishChange fires on every release, including after a right-button reset.
    Fire(OnFinishChange, this);
  });
}

// As the value setter: one row per notch.
void TSetterV::wheelEvent(QWheelEvent* e) {
  const int steps = wheel_.Take(e);
  if (steps == 0) return;
  GuardEvent([&] {
    Fire(OnInitChange, this);
    // One notch moves one row: with Travel 100, that is 0.01. A positive step always raises the
    // value, whatever the direction.
    const double step = Travel() > 0 ? 1.0 / Travel() : 0.0;
    SetValue(value_ + steps * step);
    Fire(OnFinishChange, this);
  });
}

}  // namespace plenvu
