#pragma once

#include <cstdint>
#include <vector>

namespace plenvu::vendor {

// A colour as the library keeps it: 0x00RRGGBB, the top byte unused.
using VndColour = std::uint32_t;

// The library's own plain bitmap: rows top to bottom, one colour per pixel. It stands apart from the
// program's bitmaps because the library shares no types with the program it is built into.
class VndBitmap {
 public:
  VndBitmap() = default;
  VndBitmap(int width, int height, VndColour fill = 0);  // negative sizes count as 0

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  VndColour Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int x, int y, VndColour c) { pixels_[Index(x, y)] = c & 0xFFFFFF; }
  const std::vector<VndColour>& Pixels() const { return pixels_; }

  bool operator==(const VndBitmap&) const = default;

 private:
  std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }
  int width_ = 0, height_ = 0;
  std::vector<VndColour> pixels_;
};

}  // namespace plenvu::vendor
