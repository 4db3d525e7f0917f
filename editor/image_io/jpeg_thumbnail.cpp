#include "editor/image_io/jpeg_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "editor/image_io/jpeg_codec.h"
#include "engine/resample.h"

namespace plenvu {

namespace {

constexpr int kThumbnailQuality = 75;

// The picture's size from its SOF marker, to choose the reduction before decoding.
bool JpegSize(std::span<const std::uint8_t> jpeg, int* width, int* height) {
  std::size_t i = 2;
  while (i + 9 < jpeg.size()) {
    if (jpeg[i] != 0xFF) return false;
    const std::uint8_t marker = jpeg[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      *height = jpeg[i + 5] << 8 | jpeg[i + 6];
      *width = jpeg[i + 7] << 8 | jpeg[i + 8];
      return true;
    }
    i += 2 + length;
  }
  return false;
}

}  // namespace

// libjpeg reduces by 1/8, 1/4 or 1/2 while decoding, rounding sizes up; the
// largest reduction that still leaves at least the thumbnail's side.
int ThumbnailReduction(int width, int height, int longerSide) {
  const int longer = std::max(width, height);
  for (int denominator : {8, 4, 2})
    if ((longer + denominator - 1) / denominator >= longerSide) return denominator;
  return 1;
}

ThumbnailSize ThumbnailSizeFor(int width, int height, int longerSide) {
  if (width <= 0 || height <= 0) return {0, 0};
  const int longer = std::max(width, height);
  if (longer <= longerSide) return {width, height};
  const double scale = double(longerSide) / longer;
  auto side = [&](int s) { return std::max(1, int(std::nearbyint(s * scale))); };
  return width >= height ? ThumbnailSize{longerSide, side(height)} : ThumbnailSize{side(width), longerSide};
}

std::vector<std::uint8_t> MakeJpegThumbnail(std::span<const std::uint8_t> jpeg, int longerSide) {
  int width = 0, height = 0;
  const bool sized = JpegSize(jpeg, &width, &height);
  const Bitmap32 reduced = DecodeJpeg(jpeg, sized ? ThumbnailReduction(width, height, longerSide) : 1);
  return sized ? JpegThumbnailOfReduced(reduced, width, height, longerSide)
               : JpegThumbnailOfReduced(reduced, reduced.Width(), reduced.Height(), longerSide);
}

std::vector<std::uint8_t> JpegThumbnailOfReduced(const Bitmap32& reduced, int width, int height, int longerSide) {
  // The reduced sizes are rounded up; the proportions come from the full picture.
  const ThumbnailSize size = ThumbnailSizeFor(width, height, longerSide);
  const Bitmap32 thumbnail = (size.width == reduced.Width() && size.height == reduced.Height())
                                 ? reduced
                                 : ScaleAreaAverage(reduced, size.width, size.height);
  return EncodeJpeg(thumbnail, kThumbnailQuality, false);
}

}  // namespace plenvu
