#include "engine/bitmap32.h"

#include <algorithm>

namespace plenvu {

void Bitmap32::SetSize(int width, int height, Color32 fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  bits_.assign(std::size_t(width_) * height_, fill);
}

void Bitmap32::SetSizeForOverwrite(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  // Emptied first, so that a reallocation does not copy pixels about to be overwritten.
  bits_.clear();
  bits_.resize(std::size_t(width_) * height_);
}

void Bitmap32::Clear(Color32 colour) { std::fill(bits_.begin(), bits_.end(), colour); }

}  // namespace plenvu
