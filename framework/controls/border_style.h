#pragma once

namespace plenvu {

// A control's frame: none, or the single sunken line of the desktop.
enum class TBorderStyle { bsNone, bsSingle };

}  // namespace plenvu
