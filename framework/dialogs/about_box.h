#pragma once

#include <string>

namespace plenvu {

// The information box: maker, product, version, year, contact lines, remark.
// An empty name stands for the application's title.
void ShowAboutBox(const std::string& name);
// Its text, lines separated by carriage returns.
std::string AboutText(const std::string& name, const std::string& version, const std::string& year);

}  // namespace plenvu
