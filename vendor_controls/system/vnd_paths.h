#pragma once

#include <string>
#include <string_view>

namespace plenvu::vendor {

// String and path helpers of the library. Paths use '/' on this system.
bool IsBlank(std::string_view text);  // empty or only blanks
std::string IncludeTrailingSeparator(std::string path);
std::string ExcludeTrailingSeparator(std::string path);
std::string ChangeExtension(std::string_view path, std::string_view extension);
std::string UpperAscii(std::string text);

// Folder kinds of the library's settings and list files.
enum class FolderKind : int { Windows = 0, System = 1, Program = 2, AsGiven = 3 };
// This system's counterparts of the Windows folders, without a trailing separator. The Windows folder is
// where system-wide settings files live, "/etc"; the System folder is where the shared libraries of the
// system live, "/usr/lib".
std::string WindowsFolder();
std::string SystemFolder();
std::string FolderOfKind(FolderKind kind, const std::string& executablePath, bool trailingSeparator);
// kind AsGiven keeps `given`; otherwise its file name goes into the folder of that kind. An empty `given`
// stands for the program's own name with ".LOG".
std::string LogFileName(const std::string& given, FolderKind kind, const std::string& executablePath);

}  // namespace plenvu::vendor
