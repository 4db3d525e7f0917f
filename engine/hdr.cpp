#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/filters.h"
#include "engine/gaussian.h"
#include "engine/value_clamp.h"
#include "engine/weight_curves.h"
#include "engine/parallel.h"

namespace plenvu {

namespace {

// A walk's weight falls to exactly 0 at 255 steps, so a walk stopped that
// far away only counts towards the mean; the steps up to here matter.
constexpr int kLongestWeightedWalk = 254;

struct Threshold {
  double v0, upper, lower;
  explicit Threshold(float v) : v0(v), upper(6.0 + double(WeightLogDown(v))), lower(-0.2 * upper) {}
  // The same expression as the step-by-step walk, so that both agree to the bit.
  bool Stops(double v) const {
    const double d = v0 - v;
    return d > upper || d < lower;
  }
};

struct WalkSum {
  double sum = 0;
  int count = 0;
  float Mean() const { return count ? float(sum / count) : 0.0f; }
};

const float* WalkWeights() {
  static const std::vector<float> w = [] {
    std::vector<float> t(kLongestWeightedWalk + 1);
    for (int d = 0; d <= kLongestWeightedWalk; ++d) t[d] = WeightLogDownMirrored(float(d));
    return t;
  }();
  return w.data();
}

// Prefix and suffix minima and maxima of one line over the cells a walk may
// visit (1..n-2). NaN cells never stop a walk, so they are skipped here too.
struct LineExtremes {
  std::vector<float> preMin, preMax, sufMin, sufMax;

  void Build(const float* a, int n) {
    const float inf = std::numeric_limits<float>::infinity();
    preMin.assign(std::size_t(std::max(n, 0)), inf);
    preMax.assign(preMin.size(), -inf);
    sufMin.assign(preMin.size(), inf);
    sufMax.assign(preMin.size(), -inf);
    float mn = inf, mx = -inf;
    for (int k = 1; k <= n - 2; ++k) {
      if (a[k] < mn) mn = a[k];
      if (a[k] > mx) mx = a[k];
      preMin[k] = mn;
      preMax[k] = mx;
    }
    mn = inf, mx = -inf;
    for (int k = n - 2; k >= 1; --k) {
      if (a[k] < mn) mn = a[k];
      if (a[k] > mx) mx = a[k];
      sufMin[k] = mn;
      sufMax[k] = mx;
    }
  }
};

// One walk along a line of n cells from cell p in direction dir (-1 or +1),
// over cells 1..n-2. Steps one at a time up to the last weighted distance;
// whether a cell further on would stop it is read from the line's extremes.
inline void Walk(const float* a, int n, int p, int dir, const Threshold& th,
                 const LineExtremes& ext, const float* weights, WalkSum& acc) {
  const int available = dir < 0 ? p - 1 : n - 2 - p;
  const int steps = std::min(available, kLongestWeightedWalk);
  const float* cell = a + p;
  for (int dist = 1; dist <= steps; ++dist) {
    const double d = th.v0 - double(cell[dir * dist]);
    if (d > th.upper || d < th.lower) {
      acc.sum += double(weights[dist]) * d;
      ++acc.count;
      return;
    }
  }
  if (available > kLongestWeightedWalk) {
    const int k = p + dir * (kLongestWeightedWalk + 1);
    const float mn = dir < 0 ? ext.preMin[k] : ext.sufMin[k];
    const float mx = dir < 0 ? ext.preMax[k] : ext.sufMax[k];
    // Some later cell stops the walk exactly when the extreme one does; its
    // weight is 0, so it adds to the count only.
    if (th.Stops(mn) || th.Stops(mx)) ++acc.count;
  }
}

// Runs body(begin, end) over [0, total) in a few slices, each in parallel,
// reporting after each slice on the calling thread.
constexpr int kSlicesPerPhase = 32;
constexpr int kTileColumns = 16;

int SliceCount(int total, bool threads) {
  return threads ? std::max(1, std::min(kSlicesPerPhase, total)) : 1;
}

template <class Body>
void InSlices(int total, bool threads, const std::function<void()>& afterSlice, Body body) {
  const int slices = SliceCount(total, threads);
  for (int s = 0; s < slices; ++s) {
    const int begin = int(std::int64_t(total) * s / slices);
    const int end = int(std::int64_t(total) * (s + 1) / slices);
    body(begin, end);
    if (afterSlice) afterSlice();
  }
}

}  // namespace

float LocalContrastAt(const TmatrixHSV& plane, int x, int y) {
  const int w = plane.Width(), h = plane.Height();
  const Threshold th(plane(x, y).V);
  WalkSum acc;
  const int dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& dir : dirs) {
    for (int i = x + dir[0], j = y + dir[1], dist = 1;
         (dir[0] == 0 || (i >= 1 && i <= w - 2)) && (dir[1] == 0 || (j >= 1 && j <= h - 2));
         i += dir[0], j += dir[1], ++dist) {
      const double d = th.v0 - double(plane(i, j).V);
      if (d > th.upper || d < th.lower) {
        acc.sum += double(WeightLogDownMirrored(float(dist))) * d;
        ++acc.count;
        break;
      }
    }
  }
  return acc.Mean();
}

void LocalContrastPlane(const TmatrixHSV& plane, TMatrix& out,
                        const std::function<void(int, int)>& progress) {
  const int w = plane.Width(), h = plane.Height();
  out.Resize(w, h);
  if (plane.Empty()) return;
  const float* weights = WalkWeights();
  const int tiles = (w + kTileColumns - 1) / kTileColumns;
  const bool threads = WorthThreads(std::int64_t(w) * h);
  const int totalSlices = SliceCount(h, threads) + SliceCount(tiles, threads);
  int doneSlices = 0;
  const std::function<void()> report = [&] {
    if (progress) progress(++doneSlices, totalSlices);
  };

  // Left and right walks, row by row; kept as the first half of every sum so
  // that the order of additions matches the step-by-step walk.
  std::vector<double> sumLR(plane.Size());
  std::vector<std::uint8_t> countLR(plane.Size());
  // V of every column, contiguous, for the up and down walks.
  TMatrix columns(h, w);
  InSlices(h, threads, report, [&](int y0, int y1) {
#pragma omp parallel if (threads)
    {
      std::vector<float> line(static_cast<std::size_t>(w));
      LineExtremes ext;
#pragma omp for schedule(dynamic, 1)
      for (int y = y0; y < y1; ++y) {
        const THsvF* row = plane.Row(y);
        for (int x = 0; x < w; ++x) line[x] = row[x].V;
        for (int x = 0; x < w; ++x) columns(y, x) = line[x];
        ext.Build(line.data(), w);
        for (int x = 0; x < w; ++x) {
          const Threshold th(line[x]);
          WalkSum acc;
          Walk(line.data(), w, x, -1, th, ext, weights, acc);
          Walk(line.data(), w, x, +1, th, ext, weights, acc);
          sumLR[std::size_t(y) * w + x] = acc.sum;
          countLR[std::size_t(y) * w + x] = std::uint8_t(acc.count);
        }
      }
    }
  });

  // Up and down walks, a tile of columns at a time.
  InSlices(tiles, threads, report, [&](int t0, int t1) {
#pragma omp parallel if (threads)
    {
      std::vector<LineExtremes> ext(kTileColumns);
#pragma omp for schedule(dynamic, 1)
      for (int t = t0; t < t1; ++t) {
        const int x0 = t * kTileColumns, x1 = std::min(w, x0 + kTileColumns);
        for (int x = x0; x < x1; ++x) ext[x - x0].Build(columns.Row(x), h);
        for (int y = 0; y < h; ++y) {
          for (int x = x0; x < x1; ++x) {
            const float* col = columns.Row(x);
            const Threshold th(col[y]);
            WalkSum acc{sumLR[std::size_t(y) * w + x], countLR[std::size_t(y) * w + x]};
            Walk(col, h, y, -1, th, ext[x - x0], weights, acc);
            Walk(col, h, y, +1, th, ext[x - x0], weights, acc);
            out(x, y) = acc.Mean();
          }
        }
      }
    }
  });
}

void HdrTonePass(TmatrixHSV& plane, float hdr, TMatrix& blurPlane, EngineHost& host) {
  if (!(hdr > 0) || plane.Empty()) return;
  const int w = plane.Width(), h = plane.Height();
  // The gauge counts each column once per pass, two passes.
  struct Progress {
    EngineHost& host;
    Progress(EngineHost& hst, int maximum) : host(hst) { host.ProgressStart("HDR: ", maximum); }
    ~Progress() { host.ProgressEnd(); }
  } progress(host, 2 * w);

  const bool threads = WorthThreads(std::int64_t(w) * h);
  TMatrix contrast;
  LocalContrastPlane(plane, contrast, [&](int done, int total) {
    host.ProgressStep(int(std::int64_t(w) * done / total));
  });

  const double amount = hdr;
#pragma omp parallel for schedule(static) if (threads)
  for (int y = 0; y < h; ++y) {
    float* e = contrast.Row(y);
    const THsvF* px = plane.Row(y);
    for (int x = 0; x < w; ++x) {
      const double c = e[x];
      e[x] = c < 0   ? float(c * amount)
             : c > 0 ? float(double(WeightLogDownMirrored(px[x].V)) * c * amount * 3.0)
                     : 0.0f;
    }
  }
  GaussianBlurPlane(contrast, blurPlane, 4);
  contrast = TMatrix();

#pragma omp parallel for schedule(static) if (threads)
  for (int y = 0; y < h; ++y) {
    THsvF* px = plane.Row(y);
    const float* f = blurPlane.Row(y);
    for (int x = 0; x < w; ++x) {
      const double bump = WeightPowerBump(px[x].V);
      px[x].V = float(double(px[x].V) + double(f[x]) * 18.0 * (bump * bump));
    }
  }
  host.ProgressStep(2 * w);
  ClampValuePlane(plane, 255.0f);

#pragma omp parallel for schedule(static) if (threads)
  for (int y = 0; y < h; ++y) {
    THsvF* px = plane.Row(y);
    for (int x = 0; x < w; ++x)
      if (px[x].V > 0.001f) px[x].S = std::min(float(double(px[x].S) * 1.1), 1.0f);
  }
}

}  // namespace plenvu
