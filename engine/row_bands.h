#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/parallel.h"

namespace plenvu {

// Pixels per band of a neighbourhood filter that runs a band of rows at a
// time, at the least. A picture of up to eight bands, such as any preview,
// goes in one band and so in a few sweeps. Tests make it small to see many
// bands on small pictures.
inline int& BandPixels() {
  static int pixels = 1 << 18;
  return pixels;
}

// Bands a larger picture is cut into, at the most: each band's threads wait
// at its end for their slowest one, and a full-size photo in bands of a few
// dozen rows spent a tenth of its filters' time waiting so. Its scratch stays
// a small part of the picture.
constexpr int kMostBands = 32;

// Rows per band: BandPixels() worth or a kMostBands-th of the picture, and
// never fewer than a 16384th of BandPixels().
inline int BandRows(int width, int height) {
  const std::int64_t area = std::int64_t(width) * height;
  if (area <= 8 * std::int64_t(BandPixels())) return std::max(height, 1);
  const std::int64_t pixels = std::max<std::int64_t>(BandPixels(), area / kMostBands);
  const int rows = int(std::max(pixels >> 14, pixels / std::max(width, 1)));
  return std::max(1, std::min(rows, height));
}

// Calls band(y0, y1) for consecutive bands of rows covering 0..height-1.
template <class Band>
void ForEachBand(int width, int height, Band&& band) {
  const int rows = BandRows(width, height);
  for (int y0 = 0; y0 < height; y0 += rows) band(y0, std::min(height, y0 + rows));
}

// The rows of a picture as they were before an in-place neighbourhood filter
// changed any, for bands taken top to bottom: while a band y0..y1-1 is
// written, rows y0-radius .. y1-1+radius (within the picture) read as they
// were. Row r lives at slot r mod capacity; each row is loaded once, while
// it is still untouched, by load(y, row) filling `width` cells.
template <class T>
class RowHalo {
 public:
  RowHalo(int width, int height, int radius)
      : width_(width), height_(height), radius_(radius),
        capacity_(BandRows(width, height) + 2 * radius),
        rows_(std::size_t(std::max(width, 0)) * std::size_t(capacity_)) {}

  // Loads the rows that band y0..y1-1 reads and no earlier band did.
  template <class Load>
  void Advance(int y0, int y1, Load&& load) {
    const int from = std::max(loadedTo_, std::max(0, y0 - radius_));
    const int to = std::min(height_, y1 + radius_);
    const int w = width_;
    // In pairs as threads come free, as the filters' own rows.
#pragma omp parallel for schedule(dynamic, 2) if (WorthThreads(std::int64_t(w) * (to - from)))
    for (int y = from; y < to; ++y) load(y, Slot(y));
    loadedTo_ = std::max(loadedTo_, to);
  }

  // Row y clamped into the picture; it must lie in the current band's reach.
  const T* Row(int y) const { return const_cast<RowHalo*>(this)->Slot(std::clamp(y, 0, height_ - 1)); }

 private:
  T* Slot(int y) { return rows_.data() + std::size_t(y % capacity_) * std::size_t(width_); }

  int width_, height_, radius_, capacity_;
  std::vector<T> rows_;
  int loadedTo_ = 0;
};

}  // namespace plenvu
