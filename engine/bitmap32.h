#pragma once

#include <cstdint>
#include <vector>

#include "engine/uninitialised_allocator.h"

namespace plenvu {

// 0xAARRGGBB, the same layout as a 32-bit ARGB raster.
using Color32 = std::uint32_t;

constexpr Color32 MakeColor32(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
  return (Color32(a) << 24) | (Color32(r) << 16) | (Color32(g) << 8) | Color32(b);
}
constexpr unsigned AlphaOf(Color32 c) { return c >> 24; }
constexpr unsigned RedOf(Color32 c) { return (c >> 16) & 0xFF; }
constexpr unsigned GreenOf(Color32 c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(Color32 c) { return c & 0xFF; }

// Opaque black: what a cleared work bitmap holds.
constexpr Color32 ClearColour = 0xFF000000u;

// A 32-bit ARGB bitmap, row-major, rows top to bottom.
class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height, Color32 fill = ClearColour) { SetSize(width, height, fill); }

  // Negative sizes count as 0; the content after a resize is `fill`.
  void SetSize(int width, int height, Color32 fill = ClearColour);
  // The same size rules, but the pixels are left unset: for a writer that
  // sets every one of them.
  void SetSizeForOverwrite(int width, int height);
  void Clear(Color32 colour = ClearColour);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  Color32 Pixel(int x, int y) const { return bits_[std::size_t(y) * width_ + x]; }
  void SetPixel(int x, int y, Color32 c) { bits_[std::size_t(y) * width_ + x] = c; }

  Color32* Scanline(int y) { return bits_.data() + std::size_t(y) * width_; }
  const Color32* Scanline(int y) const { return bits_.data() + std::size_t(y) * width_; }
  Color32* Bits() { return bits_.data(); }
  const Color32* Bits() const { return bits_.data(); }

  bool operator==(const Bitmap32& o) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color32, UninitialisedAllocator<Color32>> bits_;
};

}  // namespace plenvu
