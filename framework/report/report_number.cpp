/*
 * Decides whether a cell is a number by parsing it with all spaces removed; `value` is written
 * only on success.
 */
#include "framework/report/report_number.h"

#include "framework/text/text_utils.h"

namespace plenvu {

bool ReadsAsNumber(std::string_view cell, double* value) {
  const std::string digits = RemoveChars(Trim(cell), " ");
  double v = 0;
  if (!ParseDouble(digits, v)) return false;
  if (value) *value = v;
  return true;
}

}  // namespace plenvu
