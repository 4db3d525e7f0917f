#include "engine/parallel.h"
#include "engine/resample.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace plenvu {

struct AreaAverageTap {
  int index;
  float weight;
};

// The taps of every destination cell in one block, each cell padded to the
// same count with taps of weight 0 on its last source cell, so that the loop
// over a cell's taps runs a count the compiler knows. A zero tap adds +0 to a
// sum that is never negative: every sum stays the same to the bit.
struct AreaAverageCells {
  int count = 1;
  std::vector<int> index;
  std::vector<float> weight;
};

namespace {

using Tap = AreaAverageTap;

// For each destination cell from `first_cell` on (`count` of them), the
// source cells it covers and by how much, normalised so the weights of one
// cell sum to 1.
std::vector<std::vector<Tap>> CoverageTaps(int src, int dst, int first_cell, int count) {
  std::vector<std::vector<Tap>> taps(count);
  const double step = double(src) / dst;
  for (int i = 0; i < count; ++i) {
    const int d = first_cell + i;
    std::vector<Tap>& cell = taps[i];
    const double lo = d * step;
    const double hi = std::min(double(src), (d + 1) * step);
    const int first = int(std::floor(lo));
    const int last = std::min(src - 1, int(std::ceil(hi)) - 1);
    double total = 0;
    for (int s = first; s <= last; ++s) {
      const double w = std::min(hi, s + 1.0) - std::max(lo, double(s));
      if (w > 0) {
        cell.push_back({s, float(w)});
        total += w;
      }
    }
    if (cell.empty()) cell.push_back({std::clamp(first, 0, src - 1), 1.0f}), total = 1;
    for (Tap& t : cell) t.weight = float(t.weight / total);
  }
  return taps;
}

// A pixel's four channels as floats, in the order of its bytes in memory
// (blue, green, red, alpha on this machine's little-endian Color32).
using Lanes = float __attribute__((vector_size(16)));

inline Lanes Channels(Color32 c) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi32_si128(int(c));
  return Lanes(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
#else
  return Lanes{float(BlueOf(c)), float(GreenOf(c)), float(RedOf(c)), float(AlphaOf(c))};
#endif
}

AreaAverageCells Flatten(const std::vector<std::vector<Tap>>& cells) {
  AreaAverageCells flat;
  for (const auto& cell : cells) flat.count = std::max(flat.count, int(cell.size()));
  flat.index.reserve(cells.size() * std::size_t(flat.count));
  flat.weight.reserve(cells.size() * std::size_t(flat.count));
  for (const auto& cell : cells)
    for (int k = 0; k < flat.count; ++k) {
      const bool real = k < int(cell.size());
      flat.index.push_back(real ? cell[std::size_t(k)].index : cell.back().index);
      flat.weight.push_back(real ? cell[std::size_t(k)].weight : 0.0f);
    }
  return flat;
}

// One source row averaged across into `row` (4 floats a cell), each cell's
// taps in their order; kCount is the taps' count, or 0 for any count.
template <int kCount>
void AverageAcross(const Color32* line, const AreaAverageCells& across, int width, float* row) {
  const int count = kCount > 0 ? kCount : across.count;
  const int* index = across.index.data();
  const float* weight = across.weight.data();
  for (int x = 0; x < width; ++x, index += count, weight += count) {
    Lanes sum = {0, 0, 0, 0};
    for (int k = 0; k < count; ++k) sum += weight[k] * Channels(line[index[k]]);
    std::memcpy(row + std::size_t(x) * 4, &sum, sizeof sum);
  }
}

// One destination row: the source rows under it, each first averaged across
// (into `row`), then down (into `acc`). `row` and `acc` hold width * 4 floats.
void MakeAreaAverageRow(const Color32* src, int src_width, const std::vector<Tap>& down, const AreaAverageCells& across,
                        std::vector<float>& row, std::vector<float>& acc, Color32* out) {
  const int width = int(acc.size() / 4);
  std::fill(acc.begin(), acc.end(), 0.0f);
  for (const Tap& ty : down) {
    const Color32* line = src + std::size_t(ty.index) * src_width;
    switch (across.count) {
      case 1: AverageAcross<1>(line, across, width, row.data()); break;
      case 2: AverageAcross<2>(line, across, width, row.data()); break;
      case 3: AverageAcross<3>(line, across, width, row.data()); break;
      case 4: AverageAcross<4>(line, across, width, row.data()); break;
      case 5: AverageAcross<5>(line, across, width, row.data()); break;
      case 6: AverageAcross<6>(line, across, width, row.data()); break;
      case 7: AverageAcross<7>(line, across, width, row.data()); break;
      case 8: AverageAcross<8>(line, across, width, row.data()); break;
      default: AverageAcross<0>(line, across, width, row.data()); break;
    }
    for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += ty.weight * row[i];
  }
  for (int x = 0; x < width; ++x) {
    const float* v = &acc[std::size_t(x) * 4];
    auto byte = [](float f) { return unsigned(std::clamp(std::nearbyint(f), 0.0f, 255.0f)); };
    out[x] = MakeColor32(byte(v[2]), byte(v[1]), byte(v[0]), byte(v[3]));
  }
}

}  // namespace

Bitmap32 ScaleAreaAverage(const Bitmap32& src, int width, int height) {
  if (!src.Empty() && width == src.Width() && height == src.Height()) return src;
  return ScaleAreaAveragePart(src, width, height, 0, 0, width, height);
}

Bitmap32 ScaleAreaAveragePart(const Bitmap32& src, int full_width, int full_height, int left, int top, int width,
                              int height) {
  Bitmap32 dst;
  if (src.Empty() || full_width <= 0 || full_height <= 0 || width <= 0 || height <= 0) return dst;
  dst.SetSize(width, height);
  const AreaAveragePart part(src.Width(), src.Height(), full_width, full_height, left, top, width, height);
  PerThread<AreaAveragePart::Rows> rows(part.WorkingRows());
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) part.Make(src.Bits(), y, rows.Mine(), dst.Scanline(y));
  return dst;
}

AreaAveragePart::AreaAveragePart(int src_width, int src_height, int full_width, int full_height, int left, int top,
                                 int width, int height)
    : src_width_(src_width),
      width_(width),
      across_(std::make_unique<AreaAverageCells>(Flatten(CoverageTaps(src_width, full_width, left, width)))),
      down_(CoverageTaps(src_height, full_height, top, height)) {}

AreaAveragePart::~AreaAveragePart() = default;

AreaAveragePart::Rows AreaAveragePart::WorkingRows() const {
  return {std::vector<float>(std::size_t(width_) * 4), std::vector<float>(std::size_t(width_) * 4)};
}

void AreaAveragePart::Make(const Color32* src, int y, Rows& rows, Color32* out) const {
  MakeAreaAverageRow(src, src_width_, down_[std::size_t(y)], *across_, rows.across, rows.down, out);
}

int AreaAveragePart::SourceRowsFor(int y) const {
  int rows = 0;
  for (const Tap& t : down_[std::size_t(y)]) rows = std::max(rows, t.index + 1);
  return rows;
}

}  // namespace plenvu
