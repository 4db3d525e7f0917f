#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plenvu {

// A whole-file read that may have ended early (an I/O error, a file shrinking
// while read): `complete` tells whether every byte of the file's size arrived.
struct FileBytes {
  std::vector<std::uint8_t> bytes;
  bool complete = false;
};

// Throws ImageFileError ("Nie można otworzyć pliku ...") only when the file
// cannot be opened or sized.
FileBytes ReadFileBytesPartial(const std::string& path);

// Also throws when the read ended early.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Writes `bytes` to a temporary file in the target's folder and renames it over
// the target only when complete, so a failed save never leaves a half-written
// file in place of a good one. Throws ImageFileError with a Polish message.
void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

// Polish reason for a file system error number ("brak uprawnień do zapisu", ...).
std::string FileErrorReason(int errorNumber);

}  // namespace plenvu
