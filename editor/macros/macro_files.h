#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plenvu {

// Macro files: the stored macro text whole, code page 1250, extension ".qzm".
inline constexpr const char* kMacroFilter = "Makro programu Plenvu (*.qzm)|*.QZM";
inline constexpr std::size_t kMaxMacroFileSize = 1 << 20;

// Macro files live in the user's macro folder, where export goes, however the
// program runs. The menu lists that folder, then the program's own when it is
// another one: macro files kept beside the program are still offered.
std::vector<std::string> MacroMenuFolders(const std::string& user_folder, const std::string& program_folder);
// The name an export writes: the chosen name with its extension replaced by
// ".qzm", unless it is ".qzm" in other letters, or a macro file of that name
// with such an extension is there already.
std::string MacroExportPath(const std::string& chosen);
// The plain ".qzm" files of a folder (any case of the extension), in listing
// order; FIFOs, devices and links to them are left out.
std::vector<std::string> ListMacroFiles(const std::string& folder);
// A macro file's text as stored (code page 1250 or UTF-8, line ends dropped).
// Throws std::runtime_error with a Polish message when it cannot be read, is
// not a plain file or is too large to be a macro; it never waits for a writer.
std::string ReadMacroFile(const std::string& path);
// Writes the macro text as a macro file (code page 1250); throws on failure.
void WriteMacroFile(const std::string& text, const std::string& path);

}  // namespace plenvu
