#pragma once

#include <string>
#include <string_view>

namespace plenvu {

// How the safe writer (StringToFile) holds the new content until it replaces
// the target.
enum class TemporaryFile {
  // A file without a name (O_TMPFILE), named only once complete: a save
  // killed half-way leaves nothing behind. Where the file system has no such
  // files, a fresh random name is used instead.
  Unnamed,
  // A fresh random hidden name beside the target from the start.
  Named,
};

// StringToFile with the kind of temporary file chosen; for the tests of both ways.
void ReplaceFileContent(std::string_view bytes, const std::string& path, TemporaryFile kind);

}  // namespace plenvu
