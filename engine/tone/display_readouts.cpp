/*
 * Measures a displayed bitmap for its panels: a histogram of each pixel's largest channel with its
 * cumulative curve and range, and the mean brightness and saturation. Each thread counts rows into
 * its own tables, which are merged under a critical section before the totals are read.
 */
#include "engine/parallel.h"
#include "engine/tone/display_readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/colour/colour_convert.h"

namespace plenvu {

HistogramReadout MeasureHistogram(const Bitmap32& display) {
  HistogramReadout r;
  const int w = display.Width(), h = display.Height();
  // An empty bitmap returns the defaults: no counts, smallest 255, largest 0.
  if (display.Empty()) return r;
  int smallest = 255, largest = 0;
#pragma omp parallel
  {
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
    // With 4 pixels, 2 of them in bin 0, cumulative[0] is nearbyint(127.5) = 128; the last entry
    // is always 255.
    r.cumulative[i] = int(std::nearbyint(255.0 * double(running) / n));
  }
  return r;
}

void MeanCounter::Merge(const MeanCounter& other) {
  for (std::size_t i = 0; i < pairs_.size(); ++i) pairs_[i] += other.pairs_[i];
}

MeanReadout MeanCounter::Result() const {
  MeanReadout r;
  double n = 0, sumV = 0, sumS = 0;
  for (unsigned mx = 0; mx < 256; ++mx) {
    for (unsigned mn = 0; mn <= mx; ++mn) {
      // A pixel may be counted in either table (see AddRow), so both counts are added.
      const std::uint64_t count = std::uint64_t(pairs_[PairIndex(mx, mn)]) + pairs_[kPairs + PairIndex(mx, mn)];
      if (!count) continue;
      float h, s, v;
      // Saturation depends only on the largest and smallest channel, so (mx, mn, mn) stands for
      // every pixel of the pair.
      RgbToHsv(float(mx), float(mn), float(mn), h, s, v);
      n += double(count);
      sumV += double(mx) * double(count);
      sumS += double(s) * double(count);
    }
  }
  if (n == 0) return r;
  r.meanBrightness = sumV / n / 255.0 * 100.0;
  r.meanSaturation = sumS / n * 100.0;
  return r;
}

MeanReadout MeasureMeans(const Bitmap32& display) {
  const int w = display.Width(), h = display.Height();
  MeanCounter total;
  PerThread<MeanCounter> locals;
#pragma omp parallel if (!display.Empty())
  {
    MeanCounter& local = locals.Mine();
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      local.AddRow(display.Scanline(y), w);
    }
#pragma omp critical(plenvu_means_merge)
    total.Merge(local);
  }
  return total.Result();
}

// Example: 50 percent gives round(24) = 24.
int MeanMarkerLeft(double percent) { return int(std::nearbyint(percent / 2.0 - 1.0)); }

}  // namespace plenvu
