/*
 * Reads a JPEG's EXIF orientation and turns a decoded bitmap upright by it. The orientation falls
 * back to 1 on any parse failure, and UprightPicture copies each upright pixel along a fixed walk
 * through the stored pixels.
 */
#include "editor/image_io/exif_orientation.h"

#include <algorithm>
#include <utility>

#include "editor/image_io/exif_block.h"
#include "editor/image_io/jpeg_markers.h"

namespace plenvu {

int JpegExifOrientation(std::span<const std::uint8_t> jpeg) {
  const auto payload = JpegExifPayload(jpeg);
  if (!payload) return 1;
  const auto block = ExifBlock::Parse(*payload);
  if (!block) return 1;
  const std::optional<std::uint32_t> orientation = block->Number(ExifIfd::Image, exif_tag::kOrientation);
  // A tag present but outside 1..8, such as 0 or 9, reads as normal, like a missing one.
  return orientation && *orientation >= 1 && *orientation <= 8 ? int(*orientation) : 1;
}

Bitmap32 UprightPicture(Bitmap32 stored, int orientation) {
  // Orientation 1, any value outside 2..8 and an empty bitmap come back unchanged.
  if (orientation < 2 || orientation > 8 || stored.Empty()) return stored;
  const std::ptrdiff_t w = stored.Width(), h = stored.Height();
  // Where the upright pixel (x, y) lies in the stored rows: first + x * alongX + y * alongY.
  struct Walk {
    std::ptrdiff_t first, alongX, alongY;
  };
  // Indexed by orientation minus 2: for 6 with w = 4, h = 3, upright (0, 0) is stored index 8, the
  // bottom row's first pixel, and x steps up the rows by -w.
  const Walk walks[] = {
      {w - 1, -1, w},                 // 2
      {(h - 1) * w + w - 1, -1, -w},  // 3
      {(h - 1) * w, 1, -w},           // 4
      {0, w, 1},                      // 5
      {(h - 1) * w, -w, 1},           // 6
      {(h - 1) * w + w - 1, -w, -1},  // 7
      {w - 1, w, -1},                 // 8
  };
  const Walk walk = walks[orientation - 2];
  const bool turned = orientation >= 5;
  Bitmap32 upright;
  // Orientations 5 to 8 swap the sides, so a 4 by 3 stored picture becomes 3 wide and 4 tall.
  upright.SetSizeForOverwrite(int(turned ? h : w), int(turned ? w : h));
  const Color32* in = stored.Bits();
  // In tiles: a turned picture is read across its rows, and a tile's rows stay in the cache.
  constexpr int kTile = 64;
  for (int top = 0; top < upright.Height(); top += kTile)
    for (int left = 0; left < upright.Width(); left += kTile) {
      const int bottom = std::min(top + kTile, upright.Height()), right = std::min(left + kTile, upright.Width());
      for (int y = top; y < bottom; ++y) {
        Color32* out = upright.Scanline(y);
        const Color32* from = in + walk.first + y * walk.alongY + left * walk.alongX;
        for (int x = left; x < right; ++x, from += walk.alongX) out[x] = *from;
      }
    }
  return upright;
}

}  // namespace plenvu
