#pragma once

#include <string>

namespace plenvu {

// The text-input window: true when closed with OK, `value` then holds the
// typed text; otherwise `value` is left as it was.
bool InputQueryDialog(const std::string& caption, const std::string& prompt, std::string& value, int max_length);
// Asks for a line of text under the caption "Podaj"; "" when cancelled, even
// with a non-empty default.
std::string InputText(const std::string& prompt, const std::string& default_text, int max_length);
// Asks for an integer (any value, no range); -1 when cancelled.
int InputInteger(const std::string& prompt, int value);

}  // namespace plenvu
