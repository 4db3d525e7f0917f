#pragma once

#include <QColor>

#include <string>

#include "framework/notify_event.h"
#include "framework/controls/props_panel.h"
#include "framework/controls/wheel_steps.h"

namespace plenvu {

enum class TSetterOrientation { so_left, so_right, so_up, so_down, so_middle };

// The narrow vertical slider: a track with a knob for a value in 0..1, arrow
// marks on the side given by Orientation, the top end 1 (so_up) or 0 (so_down).
// Events as the value setter: OnInitChange at the press or wheel notch,
// OnChange on every value write, OnFinishChange at the release.
class TSetterV : public TQelPropsPanel {
  Q_OBJECT
 public:
  explicit TSetterV(QWidget* parent = nullptr);

  double Value() const { return value_; }
  void SetValue(double v);  // clamped into 0..1; fires OnChange even when unchanged
  double Value0() const { return value0_; }
  void SetValue0(double v);  // clamped, then the value moves to it
  QColor SliderColor() const { return sliderColor_; }
  void SetSliderColor(const QColor& c);
  QColor LineColor() const { return lineColor_; }
  void SetLineColor(const QColor& c);
  // so_left and so_right are kept; anything else becomes so_middle.
  TSetterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TSetterOrientation o);
  // so_up is kept; anything else becomes so_down.
  TSetterOrientation Direction() const { return direction_; }
  void SetDirection(TSetterOrientation d);

  TNotifyEvent OnChange;
  TNotifyEvent OnInitChange;
  TNotifyEvent OnFinishChange;
  std::string valName;  // carried for the owner, never read here

  // Row of the knob's centre for the current value.
  int KnobRow() const;

 protected:
  void PaintControl(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  int Travel() const { return height() - 7; }  // rows the knob centre can move over
  double ValueAtRow(int row) const;

  double value_ = 0, value0_ = 0;
  QColor sliderColor_{0, 0, 0};
  QColor lineColor_{0x80, 0x80, 0x80};
  TSetterOrientation orientation_ = TSetterOrientation::so_right;
  TSetterOrientation direction_ = TSetterOrientation::so_up;
  bool grabbed_ = false;
  bool leftPressed_ = false;
  WheelSteps wheel_;
};

}  // namespace plenvu
