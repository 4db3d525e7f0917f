#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vendor_controls/graphics/vnd_bitmap.h"

namespace plenvu::vendor {

// A bitmap as a complete BMP file image: "BM", the 14-byte file header, then the device-independent
// bitmap. Written as 24 bits per pixel, bottom-up.
std::vector<std::uint8_t> EncodeBmp(const VndBitmap& bitmap);

// The length of the BMP file image at the start of `bytes`, from its file header; throws VendorError when
// the bytes do not start one.
std::size_t BmpImageSize(std::span<const std::uint8_t> bytes);
// Reads uncompressed images of 1, 4, 8 (with their colour table), 24 and 32 bits per pixel, bottom-up or
// top-down; anything else, or an image that its bytes do not hold, throws VendorError.
VndBitmap DecodeBmp(std::span<const std::uint8_t> bytes);

}  // namespace plenvu::vendor
