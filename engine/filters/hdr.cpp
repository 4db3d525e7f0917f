#include <omp.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/bitmap32.h"
#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/filters/stop_bounds.h"
#include "engine/filters/hdr_wide.h"
#include "engine/filters/wide_rows.h"
#include "engine/value_clamp.h"
#include "engine/weight_curves.h"
#include "engine/parallel.h"
#include "engine/vector_state.h"

namespace plenvu {

namespace {

// A walk's weight falls to exactly 0 at 255 steps, so a walk stopped that
// far away only counts towards the mean; the steps up to here matter.
constexpr int kLongestWeightedWalk = 254;

// The stop bounds remembered for the values last asked, like
// RememberedCurve: one per thread. Only the bounds are kept, so that the
// slots take a third of the room and more of them stay near at hand; every
// slot starts out holding 0's.
//
// A photo past sharpening holds millions of distinct values and misses far
// more often than it hits: for a line that follows one that missed often,
// the bounds of a stretch are worked out before its walks, the values not
// remembered together, four at a time where the processor allows.
class RememberedThresholds {
 public:
  // Cells a line's bounds are worked out for at a time.
  static constexpr int kBatch = 256;

  RememberedThresholds() : slots_(kSlots, Slot{0, Threshold(0.0f)}) {}

  const StopBounds& operator()(float v) {
    const std::uint32_t key = std::bit_cast<std::uint32_t>(v);
    Slot& s = SlotOf(key);
    if (s.key != key) {
      s = {key, Threshold(v)};
      ++misses_;
    }
    return s.bounds;
  }

  // Whether the next line's bounds go by Fill.
  bool Batched() const { return batched_; }
  // After each line of `n` cells: a miss in every sixteen cells or more
  // costs more one at a time than the batch's pass over the slots.
  void LineDone(int n) {
    batched_ = misses_ * 16 > n;
    misses_ = 0;
  }

  // The bounds of a[begin..end) (at most kBatch cells) into out[0..), except
  // those of a cell holding the very value of the one before it, whose
  // walks follow from its neighbour's (see WalkLine): theirs are left as
  // they were.
  void Fill(const float* a, int begin, int end, StopBounds* out) {
    int missed[kBatch];
    int misses = 0;
    for (int p = begin; p < end; ++p) {
      const std::uint32_t key = std::bit_cast<std::uint32_t>(a[p]);
      const Slot& s = SlotOf(key);
      out[p - begin] = s.bounds;
      missed[misses] = p;
      misses += (s.key != key) & (p == begin || key != std::bit_cast<std::uint32_t>(a[p - 1]));
    }
    misses_ += misses;
    if (misses) WorkOut(a, missed, misses, begin, out);
  }

 private:
  // Kept out of the walks' loop, which is fastest compiled whole.
  [[gnu::noinline]] void WorkOut(const float* a, const int* missed, int misses, int begin, StopBounds* out) {
    float values[kBatch];
    StopBounds bounds[kBatch];
    for (int i = 0; i < misses; ++i) values[i] = a[missed[i]];
    int unsettled[kBatch];
    int scalar = 0;
    if (WideFilterRows()) {
      scalar = WideStopBounds(values, misses, bounds, unsettled);
    } else {
      for (int i = 0; i < misses; ++i) unsettled[i] = i;
      scalar = misses;
    }
    for (int i = 0; i < scalar; ++i) bounds[unsettled[i]] = Threshold(values[unsettled[i]]);
    for (int i = 0; i < misses; ++i) {
      const std::uint32_t key = std::bit_cast<std::uint32_t>(values[i]);
      SlotOf(key) = {key, bounds[i]};
      out[missed[i] - begin] = bounds[i];
    }
  }

  static constexpr int kBits = 12, kSlots = 1 << kBits;
  struct Slot {
    std::uint32_t key;
    StopBounds bounds;
  };
  Slot& SlotOf(std::uint32_t key) { return slots_[(key * 0x9E3779B1u) >> (32 - kBits)]; }
  std::vector<Slot> slots_;
  int misses_ = 0;
  bool batched_ = false;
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

// The least and the largest value of a set of cells, NaN left out (a NaN
// cell never stops a walk); an empty set is {+inf, -inf}.
struct Extremes {
  float min, max;
};

// Whether some cell of a set stops the walk: d is monotone in the cell value,
// so one does exactly when the least or the largest does. An empty set
// (+inf, -inf) stops nothing whatever the threshold.
inline bool Stops(const Extremes& e, const StopBounds& th) { return e.min <= th.low || e.max >= th.high; }

// Extremes of one line over the cells a walk may visit (1..n-2), the least
// and the largest of a set side by side so that one read gives both, within
// aligned windows of kLongestWeightedWalk cells: from the window's start to
// each cell and from each cell to the window's end, and of whole windows
// before and after each window. A whole weighted stretch is judged with two
// reads, as is the far end of a walk.
class LineExtremes {
 public:
  // Room for lines of up to `n` cells: Build then allocates nothing, as a
  // thread of a parallel region must not.
  explicit LineExtremes(int n = 0) {
    const std::size_t size = std::size_t(std::max(n, 0));
    winPre_.reserve(size);
    winSuf_.reserve(size);
    before_.reserve(size / kLongestWeightedWalk + 1);
    after_.reserve(size / kLongestWeightedWalk + 1);
  }

  // Only cells 1..n-2 are ever asked for; the others keep what they held.
  void Build(const float* a, int n) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::size_t size = std::size_t(std::max(n, 0));
    winPre_.resize(size);
    winSuf_.resize(size);
    before_.resize(size / kLongestWeightedWalk + 1);
    after_.resize(size / kLongestWeightedWalk + 1);
    last_ = n - 2;
    if (last_ < 1) return;
    constexpr int K = kLongestWeightedWalk;
    // Aligned windows of K cells, the first and last cut to 1..n-2.
    Extremes whole{inf, -inf};
    for (int start = 0, window = 0; start <= last_; start += K, ++window) {
      before_[std::size_t(window)] = whole;
      float wmn = inf, wmx = -inf;
      for (int k = std::max(start, 1), end = std::min(start + K - 1, last_); k <= end; ++k) {
        const float v = a[k];
        if (v < wmn) wmn = v;
        if (v > wmx) wmx = v;
        winPre_[k] = {wmn, wmx};
      }
      whole = Union(whole, {wmn, wmx});
    }
    whole = {inf, -inf};
    for (int start = last_ / K * K, window = last_ / K; start >= 0; start -= K, --window) {
      after_[std::size_t(window)] = whole;
      float wmn = inf, wmx = -inf;
      for (int k = std::min(start + K - 1, last_), end = std::max(start, 1); k >= end; --k) {
        const float v = a[k];
        if (v < wmn) wmn = v;
        if (v > wmx) wmx = v;
        winSuf_[k] = {wmn, wmx};
      }
      whole = Union(whole, {wmn, wmx});
    }
  }

  // Whether some cell of lo..hi (inside 1..n-2) stops the walk. The range
  // either touches an end of the line or is at most kLongestWeightedWalk
  // long. When it lies inside one window and touches neither of its ends
  // the answer is for that whole window: a "yes" may then be wrong, a "no"
  // never is.
  bool RangeStops(int lo, int hi, const StopBounds& th) const {
    constexpr int K = kLongestWeightedWalk;
    if (lo == 1) return Stops(Union(before_[std::size_t(hi / K)], winPre_[hi]), th);
    if (hi == last_) return Stops(Union(winSuf_[lo], after_[std::size_t(lo / K)]), th);
    // One window: lo and hi lie in the same or in neighbouring aligned windows.
    return Stops(Union(winSuf_[lo], winPre_[hi]), th);
  }

 private:
  static Extremes Union(const Extremes& a, const Extremes& b) {
    return {std::min(a.min, b.min), std::max(a.max, b.max)};
  }

  std::vector<Extremes> winPre_, winSuf_;
  std::vector<Extremes> before_, after_;  // of the whole windows before and after each window
  int last_ = 0;
};

// How a walk ended, in a byte: kNoStop, the distance 1..kLongestWeightedWalk
// of its stopping cell, or kFarStop beyond that, where the weight is 0.
constexpr std::uint8_t kNoStop = 0;
constexpr std::uint8_t kFarStop = kLongestWeightedWalk + 1;

// Cells a walk's first look covers, at once and without a branch per cell:
// most walks in a photo stop within them. Lines are read that far beyond
// both ends (see PaddedLine), the cells there masked off.
constexpr int kNearCells = 32;  // the bits of an unsigned

constexpr int kFirstCells = 8;  // looked at before the rest of the near cells

// Bit i set when cell a[i] (i < count, a multiple of 4) stops the walk.
template <int count>
inline unsigned NearStops(const float* a, const StopBounds& th) {
  const __m128 low = _mm_set1_ps(th.low), high = _mm_set1_ps(th.high);
  unsigned bits = 0;
  for (int i = 0; i < count; i += 4) {
    const __m128 v = _mm_loadu_ps(a + i);
    bits |= unsigned(_mm_movemask_ps(_mm_or_ps(_mm_cmple_ps(v, low), _mm_cmpge_ps(v, high)))) << i;
  }
  return bits;
}

// One walk along a line of n cells from cell p in direction dir (-1 or +1),
// over cells 1..n-2. `a` may be read kNearCells cells beyond both ends. The
// nearest cells are looked at first, a few at once and then the rest at
// once; the rest of the weighted stretch (up to kLongestWeightedWalk steps)
// is searched for its first stopping cell only when its extremes say it may
// hold one; beyond it only whether some cell stops the walk matters.
[[gnu::always_inline]] inline std::uint8_t WalkEnd(const float* a, int n, int p, int dir, const StopBounds& th,
                                                   const LineExtremes& ext) {
  const int available = dir < 0 ? p - 1 : n - 2 - p;
  const int steps = std::min(available, kLongestWeightedWalk);
  if (steps > 0) {
    const int nearSteps = std::min(steps, kNearCells);
    const unsigned inReach = nearSteps == kNearCells ? ~0u : (1u << nearSteps) - 1;
    if (dir > 0) {
      unsigned bits = NearStops<kFirstCells>(a + p + 1, th) & inReach;
      if (bits) return std::uint8_t(std::countr_zero(bits) + 1);
      bits = (NearStops<kNearCells - kFirstCells>(a + p + 1 + kFirstCells, th) << kFirstCells) & inReach;
      if (bits) return std::uint8_t(std::countr_zero(bits) + 1);
    } else {
      // Cell p - kNearCells + i at bit i: the nearest stop is the highest bit.
      const unsigned reach = inReach << (kNearCells - nearSteps);
      unsigned bits = (NearStops<kFirstCells>(a + p - kFirstCells, th) << (kNearCells - kFirstCells)) & reach;
      if (bits) return std::uint8_t(kNearCells - (31 - std::countl_zero(bits)));
      bits = NearStops<kNearCells - kFirstCells>(a + p - kNearCells, th) & reach;
      if (bits) return std::uint8_t(kNearCells - (31 - std::countl_zero(bits)));
    }
  }
  if (steps > kNearCells) {
    const int first = p + dir * (kNearCells + 1), last = p + dir * steps;
    if (ext.RangeStops(std::min(first, last), std::max(first, last), th)) {
      // It may hold a stop (see RangeStops): kNearCells cells at a time, the
      // last look cut at the end of the stretch.
      if (dir > 0) {
        for (int k = first; k <= last; k += kNearCells) {
          const int cells = last - k + 1;
          const unsigned bits =
              NearStops<kNearCells>(a + k, th) & (cells >= kNearCells ? ~0u : (1u << cells) - 1);
          if (bits) return std::uint8_t(k + std::countr_zero(bits) - p);
        }
      } else {
        for (int k = first; k >= last; k -= kNearCells) {
          // Cell k - kNearCells + 1 + i at bit i.
          const int cells = k - last + 1;
          const unsigned bits = NearStops<kNearCells>(a + k - kNearCells + 1, th) &
                                (cells >= kNearCells ? ~0u : ~0u << (kNearCells - cells));
          if (bits) return std::uint8_t(p - (k - kNearCells + 1 + (31 - std::countl_zero(bits))));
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

// Both walks of every cell of a line of n cells, cell by cell:
// emit(p, back, ahead) with how the walk towards cell 0 and the one towards
// cell n-1 ended. A cell holding the very value of the one before has its
// threshold, and unless that cell stops it (only a value far beyond any
// tone does) its walks follow from its neighbour's: the one back is a step
// longer, the one ahead a step shorter, with only the cell that comes into
// its weighted reach to look at. Calm parts of a picture, where walks run
// long, are mostly such runs.
template <class Emit>
[[gnu::always_inline]] inline void WalkLine(const float* a, int n, RememberedThresholds& thresholds,
                                            const LineExtremes& ext, Emit&& emit) {
  constexpr int kBatch = RememberedThresholds::kBatch;
  const bool batched = thresholds.Batched();
  StopBounds batch[kBatch];
  StopBounds th{};
  std::uint8_t back = kNoStop, ahead = kNoStop;
  for (int p = 0; p < n; ++p) {
    if (batched && p % kBatch == 0) thresholds.Fill(a, p, std::min(n, p + kBatch), batch);
    const bool same = p > 0 && std::bit_cast<std::uint32_t>(a[p]) == std::bit_cast<std::uint32_t>(a[p - 1]);
    // Back, kNoStop and kFarStop stay; one step beyond kLongestWeightedWalk
    // is kFarStop. A value far beyond any tone stops its own walks: the
    // walk ahead tells so (it stopped at once) except at the line's end.
    if (same && ahead != 1 && (ahead != kNoStop || !th.Stops(a[p]))) {
      if (back != kNoStop && back != kFarStop) ++back;
      if (ahead == kFarStop) {
        // The stop lies at least kLongestWeightedWalk cells on, inside the line.
        if (th.Stops(a[p + kLongestWeightedWalk])) ahead = kLongestWeightedWalk;
      } else if (ahead != kNoStop) {
        --ahead;
      }
    } else {
      if (!same) th = batched ? batch[p % kBatch] : thresholds(a[p]);
      back = WalkEnd(a, n, p, -1, th, ext);
      ahead = WalkEnd(a, n, p, +1, th, ext);
    }
    emit(p, back, ahead);
  }
  thresholds.LineDone(n);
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

// Cells of a line with kNearCells more on either side, which walks may read
// but never count: several lines of `n` cells may follow each other, each
// Stride(n) cells after the one before.
class PaddedLine {
 public:
  explicit PaddedLine(int n) : cells_(std::size_t(std::max(n, 0)) + 2 * kNearCells, 0.0f) {}
  static int Stride(int n) { return n + kNearCells; }
  float* Cells() { return cells_.data() + kNearCells; }

 private:
  std::vector<float> cells_;
};

constexpr int kTileColumns = 32;
constexpr int kRowsAhead = 8;

// Asks for the cache lines of [begin, end) ahead of their use.
template <class T>
inline void PrefetchRow(const T* begin, const T* end) {
  const char* const first = reinterpret_cast<const char*>(begin);
  const char* const last = reinterpret_cast<const char*>(end);
  for (const char* c = first; c < last; c += 64) _mm_prefetch(c, _MM_HINT_T0);
  _mm_prefetch(last - 1, _MM_HINT_T0);
}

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

// What the measure and the pass read as a cell's V: the cell's own.
struct OwnValue {
  template <class Cell>
  float operator()(const Cell& c) const {
    return ValueOf(c);
  }
};

// The rows of a picture whose V is a table of each pixel's largest byte.
struct PictureRows {
  const Bitmap32& picture;
  int Width() const { return picture.Width(); }
  int Height() const { return picture.Height(); }
  bool Empty() const { return picture.Empty(); }
  const Color32* Row(int y) const { return picture.Scanline(y); }
};
struct LargestByteValue {
  const float* palette;
  float operator()(Color32 c) const { return palette[std::max({RedOf(c), GreenOf(c), BlueOf(c)})]; }
};

// `plane` gives rows of cells, valueOf(cell) their V.
template <class Rows, class ValueAt>
void LocalContrastOf(const Rows& plane, const ValueAt& valueOf, TMatrix& out,
                     const std::function<void(int, int)>& progress) {
  const int w = plane.Width(), h = plane.Height();
  // Every cell is written by the row walks below, in parallel: filling it
  // first on one thread cost a tenth of a full-size HDR save.
  out.ResizeForOverwrite(w, h);
  if (plane.Empty()) return;
  const float* weights = WalkWeights();
  const int tiles = (w + kTileColumns - 1) / kTileColumns;
  const bool threads = WorthThreads(std::int64_t(w) * h);

  // Left and right walks, row by row. How each ended is kept in the pixel's
  // own cell of `out`: the sum is made in the step-by-step order later, with
  // no plane of partial sums beside the picture.
  SharedProgress rowsDone(progress, 0, h + tiles);
  PerThread<PaddedLine> lines(w);
  PerThread<LineExtremes> extremes(w);
  PerThread<RememberedThresholds> rowThresholds;
#pragma omp parallel if (threads)
  {
    float* const line = lines.Mine().Cells();
    LineExtremes& ext = extremes.Mine();
    RememberedThresholds& threshold = rowThresholds.Mine();
#pragma omp for schedule(dynamic, 1)
    for (int y = 0; y < h; ++y) {
      const auto* row = plane.Row(y);
      for (int x = 0; x < w; ++x) line[x] = valueOf(row[x]);
      ext.Build(line, w);
      float* cells = out.Row(y);
      WalkLine(line, w, threshold, ext, [&](int x, std::uint8_t left, std::uint8_t right) {
        cells[x] = PackRowWalks(left, right);
      });
      rowsDone.ItemDone();
    }
  }
  rowsDone.Finish(h);

  // Up and down walks, a tile of columns at a time: each column is copied
  // out contiguous and walked whole while its extremes are at hand, how its
  // walks ended kept beside the tile; then the sums, row by row.
  SharedProgress tilesDone(progress, h, h + tiles);
  PerThread<LineExtremes> columnExtremes(h);
  PerThread<PaddedLine> tileColumns(kTileColumns * PaddedLine::Stride(h));
  PerThread<std::vector<std::uint16_t>> tileEnds(std::size_t(kTileColumns) * h);
  PerThread<RememberedThresholds> columnThresholds;
#pragma omp parallel if (threads)
  {
    LineExtremes& ext = columnExtremes.Mine();
    float* const columns = tileColumns.Mine().Cells();
    std::uint16_t* const ends = tileEnds.Mine().data();
    RememberedThresholds& threshold = columnThresholds.Mine();
#pragma omp for schedule(dynamic, 1)
    for (int t = 0; t < tiles; ++t) {
      const int x0 = t * kTileColumns, x1 = std::min(w, x0 + kTileColumns);
      const auto column = [&](int x) { return columns + std::size_t(x - x0) * PaddedLine::Stride(h); };
      const auto endsAt = [&](int x, int y) { return ends + std::size_t(y) * kTileColumns + std::size_t(x - x0); };
      // The tile's part of a row is short and the rows lie far apart, too far
      // for the hardware to see the stream: the rows are fetched ahead.
      for (int y = 0; y < h; ++y) {
        if (y + kRowsAhead < h) PrefetchRow(plane.Row(y + kRowsAhead) + x0, plane.Row(y + kRowsAhead) + x1);
        const auto* row = plane.Row(y);
        for (int x = x0; x < x1; ++x) column(x)[y] = valueOf(row[x]);
      }
      for (int x = x0; x < x1; ++x) {
        const float* col = column(x);
        ext.Build(col, h);
        WalkLine(col, h, threshold, ext, [&](int y, std::uint8_t up, std::uint8_t down) {
          *endsAt(x, y) = std::uint16_t(up | down << 8);
        });
      }
      // The four walks' shares in the step-by-step order: left, right, up, down.
      for (int y = 0; y < h; ++y) {
        if (y + kRowsAhead < h) PrefetchRow(out.Row(y + kRowsAhead) + x0, out.Row(y + kRowsAhead) + x1);
        // The cells where the row walks a few rows on stopped lie anywhere
        // in their rows: they are asked for once their rows' ends are in.
        if (y + kRowsAhead / 2 < h) {
          const auto* row = plane.Row(y + kRowsAhead / 2);
          const float* cells = out.Row(y + kRowsAhead / 2);
          for (int x = x0; x < x1; ++x) {
            std::uint8_t left, right;
            UnpackRowWalks(cells[x], left, right);
            _mm_prefetch(reinterpret_cast<const char*>(row + std::max(x - left, 0)), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(row + std::min(x + right, w - 1)), _MM_HINT_T0);
          }
        }
        const auto* row = plane.Row(y);
        float* cells = out.Row(y);
        for (int x = x0; x < x1; ++x) {
          std::uint8_t left, right;
          UnpackRowWalks(cells[x], left, right);
          const std::uint16_t upDown = *endsAt(x, y);
          const float* col = column(x);
          const double v0 = col[y];
          WalkSum acc;
          AddWalk(left, [&](int d) { return valueOf(row[x - d]); }, v0, weights, acc);
          AddWalk(right, [&](int d) { return valueOf(row[x + d]); }, v0, weights, acc);
          AddWalk(std::uint8_t(upDown), [&](int d) { return col[y - d]; }, v0, weights, acc);
          AddWalk(std::uint8_t(upDown >> 8), [&](int d) { return col[y + d]; }, v0, weights, acc);
          cells[x] = acc.Mean();
        }
      }
      tilesDone.ItemDone();
    }
  }
  tilesDone.Finish(tiles);
}

}  // namespace

void LocalContrastPlane(const TmatrixHSV& plane, TMatrix& out, const std::function<void(int, int)>& progress) {
  LocalContrastOf(plane, OwnValue{}, out, progress);
}

void LocalContrastPlane(const TMatrix& values, TMatrix& out, const std::function<void(int, int)>& progress) {
  LocalContrastOf(values, OwnValue{}, out, progress);
}

namespace {


template <class Cell>
bool SameValues(const Plane<Cell>& plane, const HdrContrastMemo& memo) {
  if (plane.Width() != memo.width || plane.Height() != memo.height || memo.values.size() != plane.Size())
    return false;
  // Bit for bit: a NaN or a -0 must count as a change like any other.
  const Cell* px = plane.Data();
  const float* v = memo.values.data();
  for (std::size_t i = 0; i < plane.Size(); ++i)
    if (std::bit_cast<std::uint32_t>(ValueOf(px[i])) != std::bit_cast<std::uint32_t>(v[i])) return false;
  return true;
}

// Shows the pass's gauge while it lasts: each column once per half.
class HdrProgress {
 public:
  HdrProgress(EngineHost& host, int width) : host_(host), width_(width) {
    host_.ProgressStart("HDR: ", 2 * width);
    ClearUpperVectorState();
  }
  ~HdrProgress() { host_.ProgressEnd(); }
  // The measure's share, `done` of `total`.
  void Measured(int done, int total) { host_.ProgressStep(int(std::int64_t(width_) * done / total)); }
  void Step(int position) {
    host_.ProgressStep(position);
    ClearUpperVectorState();
  }

 private:
  EngineHost& host_;
  int width_;
};

// The contrast is weighted a row at a time as the smoothing needs it and
// smoothed into its own plane, in runs of rows each taken whole by one
// thread; each smoothed row moves V at once: moved(y, x, v, smoothedRow)
// with each pixel's new V, the smoothed row being `contrast`'s row y, whose
// cell x is read no more. A row is weighted before its V moves and smoothed
// after the row below is weighted, so the weights and the smoothing see the
// plane as it came in; the two rows around each run, which other threads
// write, are weighted beforehand. Returns the highest V that comes out.
template <class Rows, class ValueAt, class Moved>
float HdrSweep(const Rows& plane, const ValueAt& valueOf, TMatrix& contrast, double amount, bool threads,
               const Moved& moved) {
  const int w = plane.Width(), h = plane.Height();
  PerThread<RememberedCurve<WeightLogDownMirroredQuick>> weights;
  PerThread<RememberedCurve<WeightPowerBumpQuick>> powerBumps;
  const auto weighRow = [&](int y, float* row, RememberedCurve<WeightLogDownMirroredQuick>& weight) {
    const float* e = contrast.Row(y);
    const auto* px = plane.Row(y);
    for (int x = 0; x < w; ++x) {
      const double c = e[x];
      row[x] = c < 0   ? float(c * amount)
               : c > 0 ? float(double(weight(valueOf(px[x]))) * c * amount * 3.0)
                       : 0.0f;
    }
  };
  const RowConvolution smooth(BuildGaussKernel(3, 4), w);
  const int teams = threads ? omp_get_max_threads() : 1;
  const int runs = std::min(h, 4 * teams), runRows = (h + runs - 1) / runs;
  std::vector<float> edges(std::size_t(2) * std::size_t(runs) * std::size_t(w));  // above and below each run
  const auto edge = [&](int run, int side) {
    return edges.data() + (std::size_t(run) * 2 + std::size_t(side)) * std::size_t(w);
  };
  PerThread<std::vector<float>> rings(std::size_t(3) * std::size_t(w));
#pragma omp parallel for schedule(static) if (threads)
  for (int run = 0; run < runs; ++run) {
    const int y0 = std::min(h, run * runRows), y1 = std::min(h, y0 + runRows);
    if (y0 >= y1) continue;
    weighRow(std::max(y0 - 1, 0), edge(run, 0), weights.Mine());
    weighRow(std::min(y1, h - 1), edge(run, 1), weights.Mine());
  }
  float top = -1e30f;
#pragma omp parallel if (threads) reduction(max : top)
  {
    RememberedCurve<WeightLogDownMirroredQuick>& weight = weights.Mine();
    RememberedCurve<WeightPowerBumpQuick>& powerBump = powerBumps.Mine();
    float* const ring = rings.Mine().data();
#pragma omp for schedule(dynamic, 1)
    for (int run = 0; run < runs; ++run) {
      const int y0 = std::min(h, run * runRows), y1 = std::min(h, y0 + runRows);
      if (y0 >= y1) continue;
      float* slots[3] = {ring, ring + w, ring + 2 * w};
      const float* above = edge(run, 0);
      float* here = slots[0];
      weighRow(y0, here, weight);
      for (int y = y0; y < y1; ++y) {
        float* below = slots[(y - y0 + 1) % 3];
        const float* rows[3] = {above, here, y + 1 < y1 ? below : edge(run, 1)};
        if (y + 1 < y1) weighRow(y + 1, below, weight);
        float* f = contrast.Row(y);
        smooth.Floats(rows, f);
        const auto* px = plane.Row(y);
        for (int x = 0; x < w; ++x) {
          const float v0 = valueOf(px[x]);
          const double bump = powerBump(v0);
          const float v = float(double(v0) + double(f[x]) * 18.0 * (bump * bump));
          moved(y, x, v, f);
          top = std::max(top, v);
        }
        above = here;
        here = below;
      }
    }
  }
  return top;
}

// The pass on a plane of pixels, or of V alone, where S is left to the
// caller: it is raised wherever V comes out above 0.001.
template <class Cell>
void HdrPass(Plane<Cell>& plane, float hdr, TMatrix& blurPlane, EngineHost& host, HdrContrastMemo* memo) {
  constexpr bool pixels = std::is_same_v<Cell, THsvF>;
  if (!(hdr > 0) || plane.Empty()) return;
  const int w = plane.Width(), h = plane.Height();
  HdrProgress progress(host, w);
  const bool threads = WorthThreads(std::int64_t(w) * h);
  TMatrix contrast;
  if (memo && SameValues(plane, *memo)) {
    contrast = memo->contrast;
    progress.Step(w);
  } else {
    LocalContrastOf(plane, OwnValue{}, contrast, [&](int done, int total) { progress.Measured(done, total); });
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
  const float top = HdrSweep(plane, OwnValue{}, contrast, hdr, threads, [&](int y, int x, float v, float*) {
    Cell& px = plane.Row(y)[x];
    ValueOf(px) = v;
    if constexpr (pixels)
      if (v > 0.001f) px.S = HdrRaisedSaturation(px.S);
  });
  blurPlane = std::move(contrast);
  progress.Step(2 * w);

  // Once some V reaches 255 every V goes into the value range, after which
  // each lies above 0.001 and so has its S raised: those that did not yet
  // get it now.
  if (top >= 255.0f) {
#pragma omp parallel for schedule(static) if (threads)
    for (int y = 0; y < h; ++y) {
      Cell* px = plane.Row(y);
      for (int x = 0; x < w; ++x) {
        if constexpr (pixels)
          if (!(px[x].V > 0.001f)) px[x].S = HdrRaisedSaturation(px[x].S);
        ValueOf(px[x]) = ClampIntoValueRange(ValueOf(px[x]), 255.0f);
      }
    }
  }
}

}  // namespace

void HdrTonePass(TmatrixHSV& plane, float hdr, TMatrix& blurPlane, EngineHost& host, HdrContrastMemo* memo) {
  HdrPass(plane, hdr, blurPlane, host, memo);
}

void HdrTonePass(TMatrix& values, float hdr, TMatrix& blurPlane, EngineHost& host, HdrContrastMemo* memo) {
  HdrPass(values, hdr, blurPlane, host, memo);
}

void HdrTonePass(const Bitmap32& picture, const float* palette, float hdr, TMatrix& values, EngineHost& host) {
  const int w = picture.Width(), h = picture.Height();
  values = TMatrix();
  if (!(hdr > 0) || picture.Empty()) return;
  HdrProgress progress(host, w);
  const bool threads = WorthThreads(std::int64_t(w) * h);
  const PictureRows rows{picture};
  const LargestByteValue valueOf{palette};
  // The measure's plane takes the new V as each cell of it is read for the
  // last time: no plane of V is kept beside it.
  TMatrix contrast;
  LocalContrastOf(rows, valueOf, contrast, [&](int done, int total) { progress.Measured(done, total); });
  const float top =
      HdrSweep(rows, valueOf, contrast, hdr, threads, [](int, int x, float v, float* smoothed) { smoothed[x] = v; });
  values = std::move(contrast);
  progress.Step(2 * w);
  ClampValuePlaneWithTop(values, top);
}

}  // namespace plenvu
