#include "framework/controls/wheel_steps.h"

namespace plenvu {

int WheelSteps::Add(int delta) {
  if ((delta > 0 && gathered_ < 0) || (delta < 0 && gathered_ > 0)) gathered_ = 0;
  gathered_ += delta;
  const int steps = gathered_ / kNotch;  // toward zero: the remainder keeps its sign
  gathered_ -= steps * kNotch;
  return steps;
}

}  // namespace plenvu
