#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/bitmap32.h"

namespace plenvu {

// PNG through libpng. Every colour type and bit depth loads as 8-bit opaque ARGB;
// transparent parts are laid over white, blended as the samples are stored, as
// a viewer shows them, because the program works on opaque pictures. 16-bit samples v become round(v / 257), as
// sRGB-encoded as 8-bit ones, unless a gAMA or sRGB chunk says otherwise.
// Throws ImageFileError with libpng's reason; a size the data cannot hold is
// refused before anything is allocated.
Bitmap32 DecodePng(std::span<const std::uint8_t> data);

// 8-bit RGB without alpha: the program's output is always opaque.
std::vector<std::uint8_t> EncodePng(const Bitmap32& picture);

}  // namespace plenvu
