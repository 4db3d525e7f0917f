/*
 * Builds a bitmap of the clamped size with every pixel set to the fill colour, its top byte
 * cleared.
 */
#include "vendor_controls/graphics/vnd_bitmap.h"

#include <algorithm>

namespace plenvu::vendor {

VndBitmap::VndBitmap(int width, int height, VndColour fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(std::size_t(width_) * std::size_t(height_), fill & 0xFFFFFF) {}

}  // namespace plenvu::vendor
