#pragma once

#include <functional>
#include <string_view>

#include "framework/text/text_utils.h"

namespace plenvu {

// Splits a text into lines at its line breaks (CR LF, CR or LF) and wraps each
// at blanks so that it fits `width` as measured by `measure`. A word wider than
// the width is broken between characters; every line holds at least one
// character, so a zero width still ends.
StringList WrapText(std::string_view text, int width, const std::function<int(std::string_view)>& measure);
// The end of the UTF-8 character that starts at byte `i`: where a word too
// wide for a line may be cut.
std::size_t NextCharEnd(std::string_view s, std::size_t i);

}  // namespace plenvu
