#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

}  // namespace plenvu
