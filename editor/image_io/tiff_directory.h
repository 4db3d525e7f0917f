#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plenvu {

// The fields of a little-endian TIFF image file directory that the reader uses.
// Absent fields keep these defaults.
struct TiffDirectory {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerSample = 1;  // the first value
  std::uint32_t samplesPerPixel = 1;
  std::uint32_t compression = 1;
  std::uint32_t photometric = 0;
  std::uint32_t fillOrder = 1;
  std::uint32_t orientation = 1;  // read, never applied
  std::uint32_t rowsPerStrip = 0xFFFFFFFFu;
  std::uint32_t planarConfiguration = 1;
  bool horizontalPredictor = false;
  std::vector<std::uint16_t> colorMap;  // red table, green table, blue table
  std::vector<std::uint32_t> stripOffsets;
  std::vector<std::uint32_t> stripByteCounts;
  std::uint32_t nextDirectory = 0;  // read, not followed

  std::uint32_t BitsPerPixel() const { return samplesPerPixel * bitsPerSample; }
};

// Parses the first directory of a little-endian ("II") TIFF file. Every offset,
// count and type size is checked against the file before it is read; nullopt
// for another kind of file, or when the directory or one of the arrays the
// reader needs lies outside the file.
std::optional<TiffDirectory> ParseTiffDirectory(std::span<const std::uint8_t> file);

}  // namespace plenvu
