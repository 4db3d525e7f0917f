#pragma once

#include <cstdint>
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

}  // namespace plenvu
