#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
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

constexpr int kBlock = 16;  // cells per block of a line's block extremes

// Extremes of one line over the cells a walk may visit (1..n-2), each kept
// NaN-free because a NaN cell never stops a walk:
// - prefix and suffix extremes, for the unweighted far end of a walk and for
//   a weighted stretch that reaches the end of the line;
// - extremes within aligned windows of kLongestWeightedWalk cells, so that a
//   whole weighted stretch is judged with two reads;
// - extremes of aligned blocks of kBlock cells, to cross calm parts of a
//   stretch that does hold a stop a block at a time.
class LineExtremes {
 public:
  void Build(const float* a, int n) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::size_t size = std::size_t(std::max(n, 0));
    for (auto* v : {&preMin_, &winPreMin_, &winSufMin_, &sufMin_}) v->assign(size, inf);
    for (auto* v : {&preMax_, &winPreMax_, &winSufMax_, &sufMax_}) v->assign(size, -inf);
    blockMin_.assign((size + kBlock - 1) / kBlock, inf);
    blockMax_.assign(blockMin_.size(), -inf);
    constexpr int K = kLongestWeightedWalk;
    float mn = inf, mx = -inf, wmn = inf, wmx = -inf;
    for (int k = 1; k <= n - 2; ++k) {
      if (k % K == 0) wmn = inf, wmx = -inf;
      const float v = a[k];
      if (v < mn) mn = v;
      if (v > mx) mx = v;
      if (v < wmn) wmn = v;
      if (v > wmx) wmx = v;
      preMin_[k] = mn, preMax_[k] = mx;
      winPreMin_[k] = wmn, winPreMax_[k] = wmx;
      float& bmn = blockMin_[k / kBlock];
      float& bmx = blockMax_[k / kBlock];
      if (v < bmn) bmn = v;
      if (v > bmx) bmx = v;
    }
    mn = inf, mx = -inf, wmn = inf, wmx = -inf;
    for (int k = n - 2; k >= 1; --k) {
      if (k % K == K - 1) wmn = inf, wmx = -inf;
      const float v = a[k];
      if (v < mn) mn = v;
      if (v > mx) mx = v;
      if (v < wmn) wmn = v;
      if (v > wmx) wmx = v;
      sufMin_[k] = mn, sufMax_[k] = mx;
      winSufMin_[k] = wmn, winSufMax_[k] = wmx;
    }
    last_ = n - 2;
  }

  // Whether some cell of lo..hi (inside 1..n-2) stops the walk. The range
  // either touches an end of the line or is kLongestWeightedWalk long. A set
  // of cells holds a stopping cell exactly when its minimum or maximum stops
  // (d is monotone in the cell value), so the answer equals a cell-by-cell look.
  bool RangeStops(int lo, int hi, const Threshold& th) const {
    float mn, mx;
    if (lo == 1) {
      mn = preMin_[hi], mx = preMax_[hi];
    } else if (hi == last_) {
      mn = sufMin_[lo], mx = sufMax_[lo];
    } else {  // one window: lo and hi lie in the same or in neighbouring aligned windows
      mn = std::min(winSufMin_[lo], winPreMin_[hi]);
      mx = std::max(winSufMax_[lo], winPreMax_[hi]);
    }
    return th.Stops(mn) || th.Stops(mx);
  }
  bool BlockStops(int block, const Threshold& th) const {
    return th.Stops(blockMin_[block]) || th.Stops(blockMax_[block]);
  }

 private:
  std::vector<float> preMin_, preMax_, sufMin_, sufMax_;
  std::vector<float> winPreMin_, winPreMax_, winSufMin_, winSufMax_;
  std::vector<float> blockMin_, blockMax_;
  int last_ = 0;
};

// One walk along a line of n cells from cell p in direction dir (-1 or +1),
// over cells 1..n-2. The weighted stretch (up to kLongestWeightedWalk steps)
// is searched for its first stopping cell only when it holds one; beyond it
// only whether some cell stops the walk matters.
inline void Walk(const float* a, int n, int p, int dir, const Threshold& th,
                 const LineExtremes& ext, const float* weights, WalkSum& acc) {
  const int available = dir < 0 ? p - 1 : n - 2 - p;
  const int steps = std::min(available, kLongestWeightedWalk);
  if (steps > 0) {
    const int first = p + dir, last = p + dir * steps;
    if (ext.RangeStops(std::min(first, last), std::max(first, last), th)) {
      for (int k = first;;) {
        // A whole block inside the stretch, entered at its first cell: skip
        // it when it holds no stop.
        const bool blockStart = dir < 0
                                    ? (k % kBlock == kBlock - 1 && k - (kBlock - 1) >= last)
                                    : (k % kBlock == 0 && k + (kBlock - 1) <= last);
        if (blockStart && !ext.BlockStops(k / kBlock, th)) {
          k += dir * kBlock;
          continue;
        }
        const double d = th.v0 - double(a[k]);
        if (d > th.upper || d < th.lower) {
          acc.sum += double(weights[dir * (k - p)]) * d;
          ++acc.count;
          return;
        }
        k += dir;
      }
    }
  }
  // Some cell further on stops the walk: its weight is 0, so it adds to the
  // count only.
  if (available > kLongestWeightedWalk) {
    const int far = p + dir * (kLongestWeightedWalk + 1);
    if (ext.RangeStops(dir < 0 ? 1 : far, dir < 0 ? far : n - 2, th)) ++acc.count;
  }
}

constexpr int kTileColumns = 16;

// Progress of a parallel loop: every thread counts its finished items; the
// calling thread (team member 0) passes the count on after each of its own.
class SharedProgress {
 public:
  SharedProgress(const std::function<void(int, int)>& report, int offset, int total)
      : report_(report), offset_(offset), total_(total) {}
  void ItemDone() {
    const int done = done_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (omp_get_thread_num() == 0) Report(done);
  }
  void Finish(int items) { Report(items); }

 private:
  // Only on the calling thread.
  void Report(int done) {
    if (report_ && done > reported_) report_(offset_ + done, total_);
    reported_ = std::max(reported_, done);
  }

  const std::function<void(int, int)>& report_;
  int offset_, total_;
  int reported_ = 0;
  std::atomic<int> done_{0};
};

}  // namespace

float LocalContrastAt(const TmatrixHSV& plane, int x, int y) {
  const int w = plane.Width(), h = plane.Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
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

  // Left and right walks, row by row; their sum is kept as the first half of
  // every pixel's sum so that the additions come in the step-by-step order.
  std::vector<double> sumLR(plane.Size());
  std::vector<std::uint8_t> countLR(plane.Size());
  // V of every column, contiguous, for the up and down walks; copied in
  // small squares so that neither side is written across the whole plane.
  TMatrix columns(h, w);
  constexpr int kSquare = 64;
#pragma omp parallel for schedule(static) collapse(2) if (threads)
  for (int y0 = 0; y0 < h; y0 += kSquare)
    for (int x0 = 0; x0 < w; x0 += kSquare)
      for (int x = x0; x < std::min(w, x0 + kSquare); ++x)
        for (int y = y0; y < std::min(h, y0 + kSquare); ++y) columns(y, x) = plane(x, y).V;
  SharedProgress rowsDone(progress, 0, h + tiles);
#pragma omp parallel if (threads)
  {
    std::vector<float> line(static_cast<std::size_t>(w));
    LineExtremes ext;
#pragma omp for schedule(dynamic, 1)
    for (int y = 0; y < h; ++y) {
      const THsvF* row = plane.Row(y);
      for (int x = 0; x < w; ++x) line[x] = row[x].V;
      ext.Build(line.data(), w);
      for (int x = 0; x < w; ++x) {
        const Threshold th(line[x]);
        WalkSum acc;
        Walk(line.data(), w, x, -1, th, ext, weights, acc);
        Walk(line.data(), w, x, +1, th, ext, weights, acc);
        sumLR[std::size_t(y) * w + x] = acc.sum;
        countLR[std::size_t(y) * w + x] = std::uint8_t(acc.count);
      }
      rowsDone.ItemDone();
    }
  }
  rowsDone.Finish(h);

  // Up and down walks, a tile of columns at a time.
  SharedProgress tilesDone(progress, h, h + tiles);
#pragma omp parallel if (threads)
  {
    std::vector<LineExtremes> ext(kTileColumns);
#pragma omp for schedule(dynamic, 1)
    for (int t = 0; t < tiles; ++t) {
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
      tilesDone.ItemDone();
    }
  }
  tilesDone.Finish(tiles);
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
