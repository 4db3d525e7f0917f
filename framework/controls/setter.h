#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

#include "framework/notify_event.h"
#include "framework/controls/wheel_steps.h"

namespace plenvu {

// The vertical value setter of the tool column: a shaded drum on the left that
// the user rolls with the mouse and a thin value bar on the right. It keeps one
// value inside [min, max] and reports the start of a change (OnInitChange), each
// step (OnChange) and the end (OnFinishChange). A drag fires OnInitChange at the
// press, so the editor can prepare the geometry once, then only OnChange per move.
class TSetter : public QWidget {
  Q_OBJECT
 public:
  explicit TSetter(QWidget* parent = nullptr);

  float Value() const { return value_; }
  // Clamps into [min, max] and fires OnChange, also when the value is unchanged:
  // replay, undo and start-up rely on every write reaching the handler.
  void SetValue(float v);
  float Min() const { return min_; }
  void SetMin(float v);  // pushes max up when needed; no event
  float Max() const { return max_; }
  void SetMax(float v);  // pushes min down when needed; no event
  float Value0() const { return value0_; }
  // The value a reset returns to; setting it also moves the value there.
  void SetValue0(float v);
  QColor HColor() const { return hColor_; }
  void SetHColor(const QColor& c);

  TNotifyEvent OnChange;
  TNotifyEvent OnInitChange;
  TNotifyEvent OnFinishChange;
  std::string valName;  // carried for the owner, never read here

  // The drum and bar pictures as last drawn (transparent when nothing is drawn).
  const QImage& DrumImage() const { return drum_; }
  const QImage& BarImage() const { return bar_; }
  static constexpr int kBarWidth = 7;
  static constexpr int kMinWidth = 20;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  enum class Area { None, Drum, Bar };
  Area AreaAt(int x) const;
  int DrumWidth() const { return width() - 8; }

  void imRotateMouseDown(Qt::MouseButton button, int row);
  void imRotateMouseMove(Qt::MouseButtons buttons, int row);
  void imRotateMouseUp();
  void imValueMouseDown(Qt::MouseButton button, int row);
  void imValueMouseMove(Qt::MouseButtons buttons, int row);
  void imValueMouseUp();
  void WheelStep(int steps);

  float Clamp(float v) const;
  float BarValueAt(int row) const;
  void RangeChanged();
  float Angle() const;
  int Radius() const { return height() / 2; }
  float PixelsPerUnit() const;
  void FitImages();
  void Redraw();
  void DrawDrum();
  void DrawBar();

  float min_ = 0, max_ = 100, value_ = 0, value0_ = 0;
  int lastDrumY_ = 0, lastBarY_ = 0;
  bool moved_ = false;
  float pressOffset_ = 0, pressAngle_ = 0;
  QColor hColor_{255, 0, 0};
  Area pressed_ = Area::None;
  QImage drum_, bar_;
  WheelSteps wheel_;
};

// The wheel's step: a hundredth of the range, rounded half to even.
float SetterWheelStep(float min, float max);

}  // namespace plenvu
