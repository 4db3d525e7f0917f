#pragma once

#include <cstddef>
#include <algorithm>
#include <vector>

#include "engine/uninitialised_allocator.h"

namespace plenvu {

struct TRgbF {
  float R = 0, G = 0, B = 0;
  bool operator==(const TRgbF&) const = default;
};

// H in [0, 1) as a fraction of the circle, exactly -1 for grey; S in 0..1; V in 0..255.
struct THsvF {
  float H = 0, S = 0, V = 0;
};

// The V of a pixel, or a plane's cell when the plane holds V alone: a step
// on V is written once for both kinds of plane.
inline float ValueOf(const THsvF& px) { return px.V; }
inline float ValueOf(const float& v) { return v; }
inline float& ValueOf(THsvF& px) { return px.V; }
inline float& ValueOf(float& v) { return v; }

// A contiguous width x height plane, row-major like Bitmap32. Indexing is
// (x, y): column first, as the maths is written.
template <class T>
class Plane {
 public:
  Plane() = default;
  Plane(int width, int height) { Resize(width, height); }

  // New cells are T{}; the ones kept keep their values.
  void Resize(int width, int height) {
    SetSize(width, height);
    data_.resize(CellCount(width_, height_), T{});
  }
  // The same size rules, but the cells are left unset: for a writer that
  // sets every one of them.
  void ResizeForOverwrite(int width, int height) {
    SetSize(width, height);
    // Emptied first, so that a reallocation does not copy cells about to be overwritten.
    data_.clear();
    data_.resize(CellCount(width_, height_));
  }
  void Fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return data_.empty(); }

  T& operator()(int x, int y) { return data_[std::size_t(y) * width_ + x]; }
  const T& operator()(int x, int y) const { return data_[std::size_t(y) * width_ + x]; }
  T* Row(int y) { return data_.data() + std::size_t(y) * width_; }
  const T* Row(int y) const { return data_.data() + std::size_t(y) * width_; }
  T* Data() { return data_.data(); }
  const T* Data() const { return data_.data(); }
  std::size_t Size() const { return data_.size(); }

 private:
  void SetSize(int width, int height) {
    if (width <= 0 || height <= 0) width = height = 0;
    width_ = width;
    height_ = height;
  }
  static std::size_t CellCount(int width, int height) { return std::size_t(width) * std::size_t(height); }

  int width_ = 0;
  int height_ = 0;
  std::vector<T, UninitialisedAllocator<T>> data_;
};

using TMatrix = Plane<float>;
using TmatrixRGB = Plane<TRgbF>;
using TmatrixHSV = Plane<THsvF>;

}  // namespace plenvu
