#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/bitmap32.h"

namespace plenvu {

// What the histogram panels show of a displayed bitmap: one bin per 8-bit
// V = max(R, G, B), the cumulative curve on 0..255 and the V range.
struct HistogramReadout {
  std::array<int, 256> bins{};
  std::array<int, 256> cumulative{};  // round(255 * (bins 0..i) / pixel count)
  int smallestValue = 255;
  int largestValue = 0;
};

// Mean brightness and mean saturation of a displayed bitmap, in percent.
struct MeanReadout {
  double meanBrightness = 0.0;
  double meanSaturation = 0.0;
};

// Displayed pixels counted per (largest, smallest) channel pair. S depends
// on nothing else, so the means are summed from these counts in one fixed
// order and come out the same for any thread count. One per thread, merged.
class MeanCounter {
 public:
  MeanCounter() : pairs_(256 * 256, 0) {}
  void Add(Color32 c) {
    const unsigned r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    const unsigned mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const unsigned mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    ++pairs_[mx * 256 + mn];
  }
  void Merge(const MeanCounter& other);
  MeanReadout Result() const;

 private:
  std::vector<std::uint64_t> pairs_;
};

HistogramReadout MeasureHistogram(const Bitmap32& display);
MeanReadout MeasureMeans(const Bitmap32& display);

// Left edge of a mean marker: round(percent / 2 - 1).
int MeanMarkerLeft(double percent);

}  // namespace plenvu
