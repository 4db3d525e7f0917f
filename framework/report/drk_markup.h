#pragma once

#include <string_view>

#include "framework/report/drk_canvas.h"

namespace plenvu {

// Draws one line of lightly tagged text from (x, y): "<b>", "<i>", "<u>" and
// their closing tags switch the style, "<color=\"red\">" (or yellow, green,
// black, blue, or a number in blue-green-red order) sets the colour until
// "</color>". Tags are matched in any letter case; a "<" that starts no tag is
// drawn. Returns the x where the line ends.
int DrawMarkupText(TDrkCanvas& canvas, const TDrkFont& font, int x, int y, std::string_view text);

}  // namespace plenvu
