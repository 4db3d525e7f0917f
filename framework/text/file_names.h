#pragma once

#include <string>
#include <string_view>

namespace plenvu {

// Parts of a "/"-separated path, taken as text: nothing is looked up on disk.
std::string ExtractFileName(std::string_view path);
std::string ExtractFileDir(std::string_view path);   // without the last "/"; "/" for the root, "" when none
std::string ExtractFileExt(std::string_view path);   // with the dot; "" when none
std::string FileNameWithoutExt(std::string_view path);

}  // namespace plenvu
