#include <omp.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/value_clamp.h"
#include "engine/weight_curves.h"
#include "engine/parallel.h"
#include "engine/row_bands.h"
#include "engine/vector_state.h"

namespace plenvu {

namespace {

// A walk's weight falls to exactly 0 at 255 steps, so a walk stopped that
// far away only counts towards the mean; the steps up to here matter.
constexpr int kLongestWeightedWalk = 254;

struct Threshold {
  double v0, upper, lower;
  // Whether a walk stops at a cell holds exactly when the cell lies at or
  // below `low` or at or above `high` (NaN: never). A float compare per cell
  // in place of a subtraction in double.
  float low, high;
  explicit Threshold(float v) : Threshold(v, WeightLogDown(v)) {}
  // With the curve's value at v already known (a remembered curve's).
  Threshold(float v, float logDown) : v0(v), upper(6.0 + double(logDown)), lower(-0.2 * upper) {
    low = LastOf([&](float c) { return v0 - double(c) > upper; }, float(v0 - upper), false);
    high = LastOf([&](float c) { return v0 - double(c) < lower; }, float(v0 - lower), true);
  }
  bool Stops(float v) const { return v <= low || v >= high; }

 private:
  // v0 - c rounds monotonically in c, so each condition holds on one end of
  // the floats: from -inf up to a last float, or (`up`) from a first float on
  // to +inf. Returns that float, NaN when it holds nowhere. `guess` lies at
  // or next to it unless something is not finite.
  template <class Holds>
  static float LastOf(Holds&& holds, float guess, bool up) {
    const float inf = std::numeric_limits<float>::infinity();
    const float outward = up ? -inf : inf;  // from where it holds towards where it does not
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The next float towards `to`, as std::nextafter gives it, without the call.
    const auto step = [](float c, float to) {
      if (c == to) return c;
      if (c == 0) return to > 0 ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
      const std::uint32_t b = std::bit_cast<std::uint32_t>(c);
      return std::bit_cast<float>((c > 0) == (to > c) ? b + 1 : b - 1);
    };
    if (std::isfinite(guess)) {
      float c = guess;
      for (int i = 0; i < 4; ++i) {
        if (holds(c)) {
          const float next = step(c, outward);
          if (next == c || !holds(next)) return c;
          c = next;
        } else {
          const float next = step(c, -outward);
          if (holds(next)) return next;
          if (next == c) return nan;
          c = next;
        }
      }
    }
    // Halving over the floats in order, -inf to +inf as whole numbers.
    const auto key = [](float f) {
      const std::int32_t b = std::bit_cast<std::int32_t>(f);
      return b < 0 ? std::int32_t(0x80000000u - std::uint32_t(b)) : b;
    };
    const auto value = [](std::int32_t k) {
      return std::bit_cast<float>(k < 0 ? std::int32_t(0x80000000u - std::uint32_t(k)) : k);
    };
    std::int64_t in = up ? key(inf) : key(-inf), out = up ? key(-inf) : key(inf);
    if (!holds(value(std::int32_t(in)))) return nan;
    if (holds(value(std::int32_t(out)))) return value(std::int32_t(out));
    while (in - out > 1 || out - in > 1) {
      const std::int64_t mid = (in + out) / 2;
      (holds(value(std::int32_t(mid))) ? in : out) = mid;
    }
    return value(std::int32_t(in));
  }
};

// Thresholds remembered for the values last asked, like RememberedCurve:
// one per thread.
class RememberedThresholds {
 public:
  RememberedThresholds() : slots_(kSlots) {}
  const Threshold& operator()(float v) {
    const std::uint32_t key = std::bit_cast<std::uint32_t>(v);
    Slot& s = slots_[(key * 0x9E3779B1u) >> (32 - kBits)];
    if (!s.used || s.key != key) {
      s.threshold = Threshold(v, logDown_(v));
      s.key = key, s.used = true;
    }
    return s.threshold;
  }

 private:
  static constexpr int kBits = 12, kSlots = 1 << kBits;
  struct Slot {
    std::uint32_t key = 0;
    bool used = false;
    Threshold threshold{0.0f, 0.0f};
  };
  std::vector<Slot> slots_;
  RememberedCurve<WeightLogDown> logDown_;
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
  // Room for lines of up to `n` cells: Build then allocates nothing, as a
  // thread of a parallel region must not.
  explicit LineExtremes(int n = 0) {
    const std::size_t size = std::size_t(std::max(n, 0));
    for (auto* v : {&preMin_, &winPreMin_, &winSufMin_, &sufMin_, &preMax_, &winPreMax_, &winSufMax_, &sufMax_})
      v->reserve(size);
    blockMin_.reserve((size + kBlock - 1) / kBlock);
    blockMax_.reserve((size + kBlock - 1) / kBlock);
  }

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


// How a walk ended, in a byte: kNoStop, the distance 1..kLongestWeightedWalk
// of its stopping cell, or kFarStop beyond that, where the weight is 0.
constexpr std::uint8_t kNoStop = 0;
constexpr std::uint8_t kFarStop = kLongestWeightedWalk + 1;

// The first cell of lo..hi, counting up, that stops the walk, or -1.
inline int FirstStopUp(const float* a, int lo, int hi, const Threshold& th) {
  const __m128 low = _mm_set1_ps(th.low), high = _mm_set1_ps(th.high);
  int k = lo;
  for (; k + 3 <= hi; k += 4) {
    const __m128 v = _mm_loadu_ps(a + k);
    const unsigned m = unsigned(_mm_movemask_ps(_mm_or_ps(_mm_cmple_ps(v, low), _mm_cmpge_ps(v, high))));
    if (m) return k + std::countr_zero(m);
  }
  for (; k <= hi; ++k)
    if (th.Stops(a[k])) return k;
  return -1;
}

// The first cell of hi down to lo that stops the walk, or -1.
inline int FirstStopDown(const float* a, int hi, int lo, const Threshold& th) {
  const __m128 low = _mm_set1_ps(th.low), high = _mm_set1_ps(th.high);
  int k = hi;
  for (; k - 3 >= lo; k -= 4) {
    const __m128 v = _mm_loadu_ps(a + k - 3);
    const unsigned m = unsigned(_mm_movemask_ps(_mm_or_ps(_mm_cmple_ps(v, low), _mm_cmpge_ps(v, high))));
    if (m) return k - 3 + (31 - std::countl_zero(m));
  }
  for (; k >= lo; --k)
    if (th.Stops(a[k])) return k;
  return -1;
}

// One walk along a line of n cells from cell p in direction dir (-1 or +1),
// over cells 1..n-2. The weighted stretch (up to kLongestWeightedWalk steps)
// is searched for its first stopping cell only when it holds one; beyond it
// only whether some cell stops the walk matters.
inline std::uint8_t WalkEnd(const float* a, int n, int p, int dir, const Threshold& th, const LineExtremes& ext) {
  const int available = dir < 0 ? p - 1 : n - 2 - p;
  const int steps = std::min(available, kLongestWeightedWalk);
  if (steps > 0) {
    const int first = p + dir, last = p + dir * steps;
    if (ext.RangeStops(std::min(first, last), std::max(first, last), th)) {
      // A whole block inside the stretch, entered at its first cell, is
      // skipped when it holds no stop; cells are looked at four at a time.
      if (dir > 0) {
        for (int k = first; k <= last;) {
          const int blockEnd = (k / kBlock + 1) * kBlock - 1;
          if (k % kBlock == 0 && blockEnd <= last && !ext.BlockStops(k / kBlock, th)) {
            k += kBlock;
            continue;
          }
          const int end = std::min(last, blockEnd);
          const int found = FirstStopUp(a, k, end, th);
          if (found >= 0) return std::uint8_t(found - p);
          k = end + 1;
        }
      } else {
        for (int k = first; k >= last;) {
          const int blockStart = (k / kBlock) * kBlock;
          if (k % kBlock == kBlock - 1 && blockStart >= last && !ext.BlockStops(k / kBlock, th)) {
            k -= kBlock;
            continue;
          }
          const int end = std::max(last, blockStart);
          const int found = FirstStopDown(a, k, end, th);
          if (found >= 0) return std::uint8_t(p - found);
          k = end - 1;
        }
      }
    }
  }
  // Some cell further on stops the walk: its weight is 0, so it adds to the
  // count only.
  if (available > kLongestWeightedWalk) {
    const int far = p + dir * (kLongestWeightedWalk + 1);
    if (ext.RangeStops(dir < 0 ? 1 : far, dir < 0 ? far : n - 2, th)) return kFarStop;
  }
  return kNoStop;
}

// A walk's share of the pixel's sum, as the step-by-step walk adds it;
// `stop(distance)` is the value of the stopping cell.
template <class Stop>
inline void AddWalk(std::uint8_t end, Stop&& stop, double v0, const float* weights, WalkSum& acc) {
  if (end == kNoStop) return;
  if (end != kFarStop) acc.sum += double(weights[end]) * (v0 - double(stop(int(end))));
  ++acc.count;
}

// The left and right walks of a pixel, kept in the cell of the contrast plane
// until the up and down walks have been added.
inline float PackRowWalks(std::uint8_t left, std::uint8_t right) {
  return std::bit_cast<float>(std::uint32_t(left) | std::uint32_t(right) << 8);
}
inline void UnpackRowWalks(float cell, std::uint8_t& left, std::uint8_t& right) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(cell);
  left = std::uint8_t(bits), right = std::uint8_t(bits >> 8);
}

constexpr int kTileColumns = 16;
constexpr int kRunRows = 64;

// The extremes of a tile's columns, each with room for a column of `n` cells.
struct TileExtremes {
  explicit TileExtremes(int n) {
    lines.reserve(kTileColumns);
    for (int i = 0; i < kTileColumns; ++i) lines.emplace_back(n);
  }
  std::vector<LineExtremes> lines;
};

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
    if (report_ && done > reported_) {
      report_(offset_ + done, total_);
      ClearUpperVectorState();
    }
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

namespace {

// LocalContrastPlane of a plane of pixels or of V alone.
template <class Plane>
void ContrastPlane(const Plane& plane, TMatrix& out, const std::function<void(int, int)>& progress) {
  const int w = plane.Width(), h = plane.Height();
  out.Resize(w, h);
  if (plane.Empty()) return;
  const float* weights = WalkWeights();
  const int tiles = (w + kTileColumns - 1) / kTileColumns;
  const bool threads = WorthThreads(std::int64_t(w) * h);

  // Left and right walks, row by row. How each ended is kept in the pixel's
  // own cell of `out`: the sum is made in the step-by-step order later, with
  // no plane of partial sums beside the picture.
  SharedProgress rowsDone(progress, 0, h + tiles);
  PerThread<std::vector<float>> lines(static_cast<std::size_t>(w));
  PerThread<LineExtremes> extremes(w);
  PerThread<RememberedThresholds> rowThresholds;
#pragma omp parallel if (threads)
  {
    std::vector<float>& line = lines.Mine();
    LineExtremes& ext = extremes.Mine();
    RememberedThresholds& threshold = rowThresholds.Mine();
#pragma omp for schedule(dynamic, 1)
    for (int y = 0; y < h; ++y) {
      const auto* row = plane.Row(y);
      for (int x = 0; x < w; ++x) line[x] = ValueOf(row[x]);
      ext.Build(line.data(), w);
      float* cells = out.Row(y);
      for (int x = 0; x < w; ++x) {
        const Threshold& th = threshold(line[x]);
        cells[x] = PackRowWalks(WalkEnd(line.data(), w, x, -1, th, ext), WalkEnd(line.data(), w, x, +1, th, ext));
      }
      rowsDone.ItemDone();
    }
  }
  rowsDone.Finish(h);

  // Up and down walks, a tile of columns at a time, each column copied out
  // contiguous for its walks.
  SharedProgress tilesDone(progress, h, h + tiles);
  PerThread<TileExtremes> tileExtremes(h);
  PerThread<std::vector<float>> tileColumns(std::size_t(kTileColumns) * h);
  PerThread<RememberedThresholds> columnThresholds;
  PerThread<std::vector<WalkSum>> runShares(std::size_t(kTileColumns) * kRunRows);
  PerThread<std::vector<float>> runEnds(std::size_t(kTileColumns) * kRunRows);
#pragma omp parallel if (threads)
  {
    std::vector<LineExtremes>& ext = tileExtremes.Mine().lines;
    std::vector<float>& columns = tileColumns.Mine();
    RememberedThresholds& threshold = columnThresholds.Mine();
    std::vector<WalkSum>& shares = runShares.Mine();
    std::vector<float>& ends = runEnds.Mine();
#pragma omp for schedule(dynamic, 1)
    for (int t = 0; t < tiles; ++t) {
      const int x0 = t * kTileColumns, x1 = std::min(w, x0 + kTileColumns);
      const auto column = [&](int x) { return columns.data() + std::size_t(x - x0) * h; };
      for (int y = 0; y < h; ++y) {
        const auto* row = plane.Row(y);
        for (int x = x0; x < x1; ++x) column(x)[y] = ValueOf(row[x]);
      }
      for (int x = x0; x < x1; ++x) ext[x - x0].Build(column(x), h);
      // A run of rows at a time: first the row walks' shares, whose stopping
      // cells lie anywhere in the rows, with reads that wait on nothing but
      // the run's ends, then the column walks.
      for (int r0 = 0; r0 < h; r0 += kRunRows) {
        const int r1 = std::min(h, r0 + kRunRows);
        const auto at = [&](int x, int y) { return std::size_t(y - r0) * kTileColumns + std::size_t(x - x0); };
        for (int y = r0; y < r1; ++y) std::copy(out.Row(y) + x0, out.Row(y) + x1, ends.data() + at(x0, y));
        for (int y = r0; y < r1; ++y) {
          const auto* row = plane.Row(y);
          for (int x = x0; x < x1; ++x) {
            std::uint8_t left, right;
            UnpackRowWalks(ends[at(x, y)], left, right);
            WalkSum& acc = shares[at(x, y)];
            acc = WalkSum();
            const double v0 = column(x)[y];
            AddWalk(left, [&](int d) { return ValueOf(row[x - d]); }, v0, weights, acc);
            AddWalk(right, [&](int d) { return ValueOf(row[x + d]); }, v0, weights, acc);
          }
        }
        for (int y = r0; y < r1; ++y) {
          float* cells = out.Row(y);
          for (int x = x0; x < x1; ++x) {
            const float* col = column(x);
            const Threshold& th = threshold(col[y]);
            WalkSum acc = shares[at(x, y)];
            const LineExtremes& e = ext[x - x0];
            AddWalk(WalkEnd(col, h, y, -1, th, e), [&](int d) { return col[y - d]; }, th.v0, weights, acc);
            AddWalk(WalkEnd(col, h, y, +1, th, e), [&](int d) { return col[y + d]; }, th.v0, weights, acc);
            cells[x] = acc.Mean();
          }
        }
      }
      tilesDone.ItemDone();
    }
  }
  tilesDone.Finish(tiles);
}

template <class Plane>
bool SameValues(const Plane& plane, const HdrContrastMemo& memo) {
  if (plane.Width() != memo.width || plane.Height() != memo.height || memo.values.size() != plane.Size())
    return false;
  // Bit for bit: a NaN or a -0 must count as a change like any other.
  const auto* px = plane.Data();
  const float* v = memo.values.data();
  for (std::size_t i = 0; i < plane.Size(); ++i)
    if (std::bit_cast<std::uint32_t>(ValueOf(px[i])) != std::bit_cast<std::uint32_t>(v[i])) return false;
  return true;
}

// HdrTonePass up to its clamp of V, on a plane of pixels or of V alone.
template <class Plane>
void HdrValuePass(Plane& plane, float hdr, TMatrix& blurPlane, EngineHost& host, HdrContrastMemo* memo) {
  const int w = plane.Width(), h = plane.Height();
  // The gauge counts each column once per pass, two passes.
  struct Progress {
    EngineHost& host;
    Progress(EngineHost& hst, int maximum) : host(hst) {
      host.ProgressStart("HDR: ", maximum);
      ClearUpperVectorState();
    }
    ~Progress() { host.ProgressEnd(); }
  } progress(host, 2 * w);

  const bool threads = WorthThreads(std::int64_t(w) * h);
  TMatrix contrast;
  if (memo && SameValues(plane, *memo)) {
    contrast = memo->contrast;
    host.ProgressStep(w);
    ClearUpperVectorState();
  } else {
    ContrastPlane(plane, contrast, [&](int done, int total) {
      host.ProgressStep(int(std::int64_t(w) * done / total));
    });
    if (memo) {
      // Matches nothing until it is whole: a copy that runs out of memory
      // must not leave new values beside an old measure.
      memo->width = memo->height = 0;
      memo->values.resize(plane.Size());
      for (std::size_t i = 0; i < plane.Size(); ++i) memo->values[i] = ValueOf(plane.Data()[i]);
      memo->contrast = contrast;
      memo->width = w, memo->height = h;
    }
  }

  const double amount = hdr;
  PerThread<RememberedCurve<WeightLogDownMirrored>> weights;
#pragma omp parallel if (threads)
  {
    RememberedCurve<WeightLogDownMirrored>& weight = weights.Mine();
#pragma omp for schedule(static)
    for (int y = 0; y < h; ++y) {
      float* e = contrast.Row(y);
      const auto* px = plane.Row(y);
      for (int x = 0; x < w; ++x) {
        const double c = e[x];
        e[x] = c < 0   ? float(c * amount)
               : c > 0 ? float(double(weight(ValueOf(px[x]))) * c * amount * 3.0)
                       : 0.0f;
      }
    }
  }

  // The smoothing goes into the contrast plane itself, a band of rows at a
  // time with the rows around the band kept as they were, and each smoothed
  // row moves V at once.
  const RowConvolution smooth(BuildGaussKernel(3, 4), w);
  RowHalo<float> before(w, h, 1);
  ForEachBand(w, h, [&](int y0, int y1) {
    before.Advance(y0, y1, [&](int y, float* row) { std::copy_n(contrast.Row(y), w, row); });
    PerThread<RememberedCurve<WeightPowerBump>> powerBumps;
#pragma omp parallel if (WorthThreads(std::int64_t(w) * (y1 - y0)))
    {
      RememberedCurve<WeightPowerBump>& powerBump = powerBumps.Mine();
#pragma omp for schedule(static)
      for (int y = y0; y < y1; ++y) {
        const float* rows[3] = {before.Row(y - 1), before.Row(y), before.Row(y + 1)};
        float* f = contrast.Row(y);
        smooth.Floats(rows, f);
        auto* px = plane.Row(y);
        for (int x = 0; x < w; ++x) {
          float& v = ValueOf(px[x]);
          const double bump = powerBump(v);
          v = float(double(v) + double(f[x]) * 18.0 * (bump * bump));
        }
      }
    }
  });
  blurPlane = std::move(contrast);
  host.ProgressStep(2 * w);
  ClearUpperVectorState();
  ClampValuePlane(plane, 255.0f);
}

}  // namespace

void LocalContrastPlane(const TmatrixHSV& plane, TMatrix& out, const std::function<void(int, int)>& progress) {
  ContrastPlane(plane, out, progress);
}

void HdrTonePass(TmatrixHSV& plane, float hdr, TMatrix& blurPlane, EngineHost& host, HdrContrastMemo* memo) {
  if (!(hdr > 0) || plane.Empty()) return;
  HdrValuePass(plane, hdr, blurPlane, host, memo);
  const int w = plane.Width(), h = plane.Height();
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(w) * h))
  for (int y = 0; y < h; ++y) {
    THsvF* px = plane.Row(y);
    for (int x = 0; x < w; ++x)
      if (px[x].V > 0.001f) px[x].S = std::min(float(double(px[x].S) * 1.1), 1.0f);
  }
}

void HdrTonePass(TMatrix& values, float hdr, TMatrix& blurPlane, EngineHost& host, HdrContrastMemo* memo) {
  if (!(hdr > 0) || values.Empty()) return;
  HdrValuePass(values, hdr, blurPlane, host, memo);
}

}  // namespace plenvu
