#pragma once

#include <QWidget>

#include <functional>

namespace plenvu {

enum class LevelsMarker { Minimum, Middle, Maximum };

// The strip's markers in value units 0..255. The initial values are where a
// right click puts a marker back; the current ones are where it stands.
struct LevelsMarkers {
  int initialMinimum = 0, initialMaximum = 255, initialMiddle = 128;
  int minimum = 0, middle = 128, maximum = 255;
  bool operator==(const LevelsMarkers&) const = default;
};

// Smallest gap a drag leaves between the middle and either other marker.
inline constexpr int kLevelsGap = 20;

// A left drag of one marker to `value`: the minimum stays at least the gap
// below the middle, the middle at least the gap from both others, the maximum
// at least the gap above the middle and at most 255.
LevelsMarkers DragMarker(LevelsMarkers markers, LevelsMarker marker, int value);
// A right click: the marker goes back to its initial value; the middle goes
// back to 128 and pushes the others out to the gap when they are closer.
LevelsMarkers ResetMarker(LevelsMarkers markers, LevelsMarker marker);

// The levels strip under the histogram: three markers (minimum, middle,
// maximum) kept in step with the preview's value range after every render.
// The window creates it hidden and never shows it, so only the marker update
// is live; its picture, mouse handling and preview are there for when it is
// shown.
class TPanelRozhist : public QWidget {
  Q_OBJECT
 public:
  explicit TPanelRozhist(QWidget* parent = nullptr);

  // Each value, rounded half to even, becomes both the initial and the
  // current value of its marker; repaints only while visible.
  void SetLevelsRange(float middle, float maximum, float minimum);

  const LevelsMarkers& Markers() const { return markers_; }
  int InitialMinimum() const { return markers_.initialMinimum; }
  int InitialMiddle() const { return markers_.initialMiddle; }
  int InitialMaximum() const { return markers_.initialMaximum; }
  int Minimum() const { return markers_.minimum; }
  int Middle() const { return markers_.middle; }
  int Maximum() const { return markers_.maximum; }
  bool Dragging(LevelsMarker marker) const { return dragging_[int(marker)]; }
  float Scale() const { return scale_; }  // pixels per value unit

  // At each step of a left drag, with the markers as they now stand: the
  // window shows the picture through them at once.
  std::function<void(const LevelsMarkers&)> OnDragPreview;
  // After a right click has put a marker back: the window renders again.
  std::function<void()> OnReset;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int MarkerX(int value) const;
  // The marker whose 5-pixel zone holds x, or -1.
  int MarkerAt(int x) const;
  void UpdateScale() { scale_ = float(width() - 1) / 255.0f; }

  LevelsMarkers markers_;
  bool dragging_[3] = {false, false, false};
  float scale_ = 0;
};

}  // namespace plenvu
