#pragma once

#include <array>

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

HistogramReadout MeasureHistogram(const Bitmap32& display);
MeanReadout MeasureMeans(const Bitmap32& display);

// The markers' left edges and hints for the mean read-outs.
int MeanMarkerLeft(double percent);  // round(percent / 2 - 1)

}  // namespace plenvu
