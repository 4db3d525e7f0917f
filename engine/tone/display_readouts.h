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
  MeanCounter() : pairs_(2 * kPairs, 0) {}
  void Add(Color32 c) { ++pairs_[PairIndex(c)]; }
  // A row: neighbours often fall on the same pair, so every other pixel
  // counts into a second table, and no count waits for the one before.
  void AddRow(const Color32* row, int n) {
    std::uint32_t* second = pairs_.data() + kPairs;
    int x = 0;
    for (; x + 1 < n; x += 2) {
      ++pairs_[PairIndex(row[x])];
      ++second[PairIndex(row[x + 1])];
    }
    if (x < n) Add(row[x]);
  }
  void Merge(const MeanCounter& other);
  MeanReadout Result() const;

 private:
  // Only pairs with mn <= mx occur: a triangle of counts, small enough for
  // the cache, in the order the result adds them; two of them (see AddRow).
  // A picture has fewer than 2^31 pixels.
  static constexpr unsigned kPairs = 256 * 257 / 2;
  static unsigned PairIndex(unsigned mx, unsigned mn) { return mx * (mx + 1) / 2 + mn; }
  static unsigned PairIndex(Color32 c) {
    const unsigned r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    const unsigned mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const unsigned mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    return PairIndex(mx, mn);
  }
  std::vector<std::uint32_t> pairs_;
};

HistogramReadout MeasureHistogram(const Bitmap32& display);
MeanReadout MeasureMeans(const Bitmap32& display);

// Left edge of a mean marker: round(percent / 2 - 1).
int MeanMarkerLeft(double percent);

}  // namespace plenvu
