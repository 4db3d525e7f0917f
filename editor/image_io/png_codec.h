#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/bitmap32.h"

namespace plenvu {

// PNG through libpng. Every colour type and bit depth loads as 8-bit opaque ARGB;
// transparent parts are laid over white, as a viewer shows them, because the
// program works on opaque pictures. Throws ImageFileError with libpng's reason.
Bitmap32 DecodePng(std::span<const std::uint8_t> data);

// 8-bit RGB without alpha: the program's output is always opaque.
std::vector<std::uint8_t> EncodePng(const Bitmap32& picture);

}  // namespace plenvu
