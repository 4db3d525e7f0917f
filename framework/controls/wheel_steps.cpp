/*
 * Gathers a wheel's vertical deltas across events and hands back whole notches, keeping the
 * unspent part for the next event.
 */
#include "framework/controls/wheel_steps.h"

#include <QWheelEvent>

namespace plenvu {

int WheelSteps::Add(int delta) {
  if ((delta > 0 && gathered_ < 0) || (delta < 0 && gathered_ > 0)) gathered_ = 0;
  gathered_ += delta;
  // For example, 180 from zero gives 1 step and keeps 60; then -200 first clears those 60, giving
  // -1 step and keeping -80.
  const int steps = gathered_ / kNotch;  // toward zero: the remainder keeps its sign
  gathered_ -= steps * kNotch;
  return steps;
}

int WheelSteps::Take(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) {
    e->ignore();
    return 0;
  }
  e->accept();
  return Add(delta);
}

}  // namespace plenvu
