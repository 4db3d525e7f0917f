#pragma once

#include <QWidget>

namespace plenvu {

// The levels strip under the histogram: three markers (minimum, middle,
// maximum) kept in step with the preview's value range after every render.
// The window creates it hidden and never shows it, so only the marker update
// is live; its picture is kept for when it is shown.
class TPanelRozhist : public QWidget {
  Q_OBJECT
 public:
  explicit TPanelRozhist(QWidget* parent = nullptr);

  // Each value, rounded half to even, becomes its marker's value; repaints
  // only while visible.
  void SetLevelsRange(float middle, float maximum, float minimum);

  int Minimum() const { return minimum_; }
  int Middle() const { return middle_; }
  int Maximum() const { return maximum_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int minimum_ = 0, middle_ = 128, maximum_ = 255;
};

}  // namespace plenvu
