#pragma once

#include <memory>

#include "framework/notify_event.h"

namespace plenvu {

class TForm1;

// Keeps, before each command, the state of `form` that a command may change:
// the adjustment values and gains, every setter, slider, check box and
// button, the geometry and its frame, the crop and output size, the macro
// being recorded. A command short of memory gets it all back, without the
// controls' handlers running, and the preview of that state shown again.
// Made once the window has all its controls; the form outlives it.
std::unique_ptr<KeepCommandState> KeepStateOfCommands(TForm1& form);

}  // namespace plenvu
