#pragma once

#include "engine/filters/stop_bounds.h"

namespace plenvu {

// The HDR contrast measure's work per value, four values at a time in AVX2
// registers when WideFilterRows() allows: each lane takes the scalar code's
// quick way with its operations in the same order and precision. A lane where the
// scalar code would leave its quick way (a value outside the quick range, a
// quick value too near a rounding edge, a bound not next to its guess) is
// not settled here: its position goes into `unsettled` and the caller asks
// the scalar code. Returns how many there are.

// Threshold(values[i]) into out[i], i < count.
int WideStopBounds(const float* values, int count, StopBounds* out, int* unsettled);

}  // namespace plenvu
