#pragma once

class QWheelEvent;

namespace plenvu {

// Turns a wheel's vertical angle deltas into whole steps: one step per notch
// of a mouse wheel (120 eighths of a degree), however finely a touchpad or a
// smooth-scrolling wheel splits that notch into events. Turning the other way
// drops what was gathered towards the last direction.
class WheelSteps {
 public:
  static constexpr int kNotch = 120;
  // The whole steps that `delta` completes: positive up, negative down.
  int Add(int delta);
  // The steps of a wheel event, accepted; a sideways scroll (no vertical
  // delta) is not a control's and goes on to its parent, with no step.
  int Take(QWheelEvent* e);

 private:
  int gathered_ = 0;
};

}  // namespace plenvu
