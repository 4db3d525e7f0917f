#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/bitmap32.h"

namespace plenvu {

struct ThumbnailSize {
  int width;
  int height;
  bool operator==(const ThumbnailSize&) const = default;
};

// The longer side becomes `longerSide` (never enlarged), the other follows,
// rounded half to even and at least 1.
ThumbnailSize ThumbnailSizeFor(int width, int height, int longerSide);

// A JPEG thumbnail of a JPEG picture: decoded already reduced by libjpeg, then
// area-averaged to its size, stored without a JFIF header (EXIF's rule).
inline constexpr int kExifThumbnailSide = 200;
std::vector<std::uint8_t> MakeJpegThumbnail(std::span<const std::uint8_t> jpeg,
                                            int longerSide = kExifThumbnailSide);

// The reduction (1, 2, 4 or 8) MakeJpegThumbnail decodes a width x height
// picture with, and its second half: the thumbnail of the picture so
// decoded, for a caller that decoded it already.
int ThumbnailReduction(int width, int height, int longerSide = kExifThumbnailSide);
std::vector<std::uint8_t> JpegThumbnailOfReduced(const Bitmap32& reduced, int width, int height,
                                                 int longerSide = kExifThumbnailSide);

}  // namespace plenvu
