/*
 * Measures a displayed bitmap for the read-out panels. MeasureHistogram bins V = max(R, G, B) per
 * pixel in thread-private arrays merged under a named critical section, then derives the V range
 * and the cumulative curve. MeasureMeans counts pixels by their (largest, smallest) channel pair
 * and turns the counts into mean brightness and saturation in a fixed order. Both return default
 * read-outs for an empty bitmap.
 */
#include "engine/display_readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/colour_convert.h"

namespace plenvu {

HistogramReadout MeasureHistogram(const Bitmap32& display) {
  HistogramReadout r;
  const int w = display.Width(), h = display.Height();
  if (display.Empty()) return r;
  int smallest = 255, largest = 0;
#pragma omp parallel
  {
    // Private per thread so the pixel loop needs no atomics; integer counts merge to the same
    // totals in any order.
    std::array<int, 256> bins{};
    int lo = 255, hi = 0;
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      const Color32* row = display.Scanline(y);
      for (int x = 0; x < w; ++x) {
        const Color32 c = row[x];
        const int v = int(std::max(RedOf(c), std::max(GreenOf(c), BlueOf(c))));
        ++bins[v];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
#pragma omp critical(plenvu_histogram_merge)
    {
      for (int i = 0; i < 256; ++i) r.bins[i] += bins[i];
      smallest = std::min(smallest, lo);
      largest = std::max(largest, hi);
    }
  }
  r.smallestValue = smallest;
  r.largestValue = largest;
  const double n = double(w) * h;
  long long running = 0;
  for (int i = 0; i < 256; ++i) {
    running += r.bins[i];
    // For 1000 pixels with 500 counted, 255 * 0.5 = 127.5 rounds to 128 under the default
    // round-to-nearest-even mode.
    r.cumulative[i] = int(std::nearbyint(255.0 * double(running) / n));
  }
  return r;
}

MeanReadout MeasureMeans(const Bitmap32& display) {
  MeanReadout r;
  const int w = display.Width(), h = display.Height();
  if (display.Empty()) return r;
  // S depends only on the largest and smallest channel, so the pixels are
  // counted per (largest, smallest) pair and summed in one fixed order: the
  // means come out the same for any thread count.
  std::vector<std::uint64_t> pairs(256 * 256, 0);
#pragma omp parallel
  {
    std::vector<std::uint32_t> local(256 * 256, 0);
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      const Color32* row = display.Scanline(y);
      for (int x = 0; x < w; ++x) {
        const Color32 c = row[x];
        const unsigned rr = RedOf(c), gg = GreenOf(c), bb = BlueOf(c);
        const unsigned mx = std::max(rr, std::max(gg, bb)), mn = std::min(rr, std::min(gg, bb));
        // Index mx * 256 + mn; mn <= mx always, so only the lower triangle is used.
        ++local[mx * 256 + mn];
      }
    }
#pragma omp critical(plenvu_means_merge)
    for (std::size_t i = 0; i < local.size(); ++i) pairs[i] += local[i];
  }
  double sumV = 0, sumS = 0;
  // mx = 0 is only black, whose V and S are both 0, so it adds nothing to either sum.
  for (unsigned mx = 1; mx < 256; ++mx) {
    for (unsigned mn = 0; mn <= mx; ++mn) {
      const std::uint64_t count = pairs[mx * 256 + mn];
      if (!count) continue;
      float hh, s, v;
      // (mx, mn, mn) has the same S = (mx - mn) / mx as any pixel with that largest and smallest
      // channel: (200, 50) gives 0.75.
      RgbToHsv(float(mx), float(mn), float(mn), hh, s, v);
      sumV += double(mx) * double(count);
      sumS += double(s) * double(count);
    }
  }
  const double n = double(w) * h;
  r.meanBrightness = sumV / n / 255.0 * 100.0;
  r.meanSaturation = sumS / n * 100.0;
  return r;
}

// 50 % gives round(24) = 24 and 100 % gives 49.
int MeanMarkerLeft(double percent) { return int(std::nearbyint(percent / 2.0 - 1.0)); }

}  // namespace plenvu
