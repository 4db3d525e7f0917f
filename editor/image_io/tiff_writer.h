#pragma once

#include <cstdint>
#include <vector>

#include "engine/bitmap32.h"

namespace plenvu {

// An uncompressed, little-endian, single-strip baseline RGB TIFF (87.7 pixels
// per inch, Software "PlenvuPro"): the header and its arrays, the strip at 40,
// then the 15-entry directory. Width and height are 16-bit fields, so a side
// above 65535 is refused with ImageFileError, as is an empty picture.
std::vector<std::uint8_t> EncodeTiff(const Bitmap32& picture);

inline constexpr int kTiffMaxSide = 65535;

}  // namespace plenvu
