/*
 * Splits "/"-separated paths as plain text.
 */
#include "framework/text/file_names.h"

namespace plenvu {

std::string ExtractFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileDir(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  // "a/b/c" gives "a/b", "/a" gives "/", and "c" gives "".
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

std::string ExtractFileExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const std::size_t dot = name.find_last_of('.');
  // Uses only the last dot of the name: "a.tar.gz" gives ".gz", and ".bashrc" is all extension, so
  // FileNameWithoutExt returns "" for it.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FileNameWithoutExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

}  // namespace plenvu
