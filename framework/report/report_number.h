#pragma once

#include <string_view>

namespace plenvu {

// The reports' number rule: a cell is a number when, trimmed and with all
// blanks removed, it reads as one with "." as the decimal separator
// ("1 234.50" is a number, "1 234,50" is not).
bool ReadsAsNumber(std::string_view cell, double* value = nullptr);

}  // namespace plenvu
