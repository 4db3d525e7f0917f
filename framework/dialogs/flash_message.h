#pragma once

#include <string>
#include <string_view>

#include <QSize>

class QFontMetrics;

namespace plenvu {

// Shows `text` (lines separated by carriage returns) in a borderless blue
// window for `seconds`, letting other handlers run meanwhile, then closes it.
void FlashMessage(const std::string& text, double seconds);
// "Wykonano" for half a second: the acknowledgement after a copy.
void FlashDone();

// Size of the flash window for the text, measured with the font it is drawn in.
QSize FlashWindowSize(std::string_view text, const QFontMetrics& fm);

// Multiplies every flash wait; tests set 0 so the wait only runs the event
// loop once.
double& FlashWaitScale();

}  // namespace plenvu
