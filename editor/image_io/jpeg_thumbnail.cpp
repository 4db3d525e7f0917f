#include "editor/image_io/jpeg_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_markers.h"
#include "engine/resample.h"

namespace plenvu {

namespace {

constexpr int kThumbnailQuality = 75;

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
  // The size from the frame header chooses the reduction before decoding.
  const std::optional<JpegFrameSize> size = JpegFrameSizeOf(jpeg);
  const Bitmap32 reduced = DecodeJpeg(jpeg, size ? ThumbnailReduction(size->width, size->height, longerSide) : 1);
  return size ? JpegThumbnailOfReduced(reduced, size->width, size->height, longerSide)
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
