#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/bitmap32.h"

namespace plenvu {

// The reader's own English message boxes.
inline constexpr const char* kTiffShortReadMessage = "File not quite readed";
inline constexpr const char* kTiffShortReadCaption = "Error!";
inline constexpr const char* kTiffFailedMessage = "Picture reading failed!";
inline constexpr const char* kTiffFailedCaption = "Error";

struct TiffReadResult {
  Bitmap32 picture;     // rows never placed keep ClearColour
  int rowsPlaced = 0;
  bool Complete() const { return !picture.Empty() && rowsPlaced == picture.Height(); }
};

// The first image of a little-endian TIFF: uncompressed or LZW (with or without
// the horizontal predictor), 1, 4 or 8 bits (grey or palette), 24-bit RGB or
// 32-bit RGBA (alpha dropped). Pure: bytes in, picture and row count out; a
// malformed file of any kind gives an incomplete result, never a read outside
// `file` nor an allocation from an unchecked size.
TiffReadResult ReadTiff(std::span<const std::uint8_t> file);

// Reads the file and refuses an incomplete picture: ImageFileError with the
// reader's message and caption ("File not quite readed" when the file could not
// be read to its end, "Picture reading failed!" when rows are missing).
Bitmap32 LoadTiffFile(const std::string& path);

}  // namespace plenvu
