#pragma once

#include <cstdint>
#include <span>

#include "engine/bitmap32.h"

namespace plenvu {

// The EXIF orientation of a JPEG, 1 to 8; 1 ("normal") when it has no EXIF
// block, no Orientation tag or a value outside 1..8.
int JpegExifOrientation(std::span<const std::uint8_t> jpeg);

// The picture as every viewer shows it: `stored` turned and mirrored as its
// EXIF orientation says (2 mirrored, 3 turned half round, 4 flipped, 5
// transposed, 6 turned clockwise, 7 transversed, 8 turned anticlockwise).
Bitmap32 UprightPicture(Bitmap32 stored, int orientation);

}  // namespace plenvu
