/*
 * String and path helpers for '/' paths, plus the folders the library uses for settings and log
 * files. LogFileName builds on ChangeExtension and FolderOfKind, and FolderOfKind uses the
 * trailing-separator helpers.
 */
#include "vendor_controls/system/vnd_paths.h"

#include <algorithm>

#include "framework/text/file_names.h"

namespace plenvu::vendor {

bool IsBlank(std::string_view text) {
  // An empty text counts as blank; only spaces count as blanks, not tabs.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string IncludeTrailingSeparator(std::string path) {
  // An empty path becomes "/".
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string ExcludeTrailingSeparator(std::string path) {
  // A lone "/" is kept as it is.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/opt/v1.2/run" becomes "/opt/v1.2/run.LOG",
  // while "run.bin" becomes "run.LOG".
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string result(hasExtension ? path.substr(0, dot) : path);
  return result += extension;
}

std::string UpperAscii(std::string text) {
  // ASCII only: other bytes may be parts of UTF-8 sequences and must stay as they are.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string WindowsFolder() { return "/etc"; }

std::string SystemFolder() { return "/usr/lib"; }

std::string FolderOfKind(FolderKind kind, const std::string& executablePath, bool trailingSeparator) {
  std::string folder = kind == FolderKind::Windows  ? WindowsFolder()
                       : kind == FolderKind::System ? SystemFolder()
                                                    : ExtractFileDir(executablePath);
  if (folder.empty()) return folder;  // a bare program name: the current folder, not the root
  return trailingSeparator ? IncludeTrailingSeparator(folder) : ExcludeTrailingSeparator(folder);
}

std::string LogFileName(const std::string& given, FolderKind kind, const std::string& executablePath) {
  const std::string name = given.empty() ? ChangeExtension(executablePath, ".LOG") : given;
  if (kind == FolderKind::AsGiven) return name;
  // Only the file-name part of name is used, so any folder in given is replaced by the folder of
  // that kind.
  return FolderOfKind(kind, executablePath, true) + ExtractFileName(name);
}

}  // namespace plenvu::vendor
