#include "engine/parallel.h"
#include "engine/resample.h"

#include <algorithm>
#include <cmath>

namespace plenvu {

struct AreaAverageTap {
  int index;
  float weight;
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

// One destination row: the source rows under it, each first averaged across
// (into `row`), then down (into `acc`). `row` and `acc` hold width * 4 floats.
void MakeAreaAverageRow(const Color32* src, int src_width, const std::vector<Tap>& down,
                        const std::vector<std::vector<Tap>>& across, std::vector<float>& row, std::vector<float>& acc,
                        Color32* out) {
  const int width = int(across.size());
  std::fill(acc.begin(), acc.end(), 0.0f);
  for (const Tap& ty : down) {
    const Color32* line = src + std::size_t(ty.index) * src_width;
    for (int x = 0; x < width; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (const Tap& tx : across[x]) {
        const Color32 c = line[tx.index];
        a += tx.weight * AlphaOf(c);
        r += tx.weight * RedOf(c);
        g += tx.weight * GreenOf(c);
        b += tx.weight * BlueOf(c);
      }
      float* o = &row[std::size_t(x) * 4];
      o[0] = a, o[1] = r, o[2] = g, o[3] = b;
    }
    for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += ty.weight * row[i];
  }
  for (int x = 0; x < width; ++x) {
    const float* v = &acc[std::size_t(x) * 4];
    auto byte = [](float f) { return unsigned(std::clamp(std::nearbyint(f), 0.0f, 255.0f)); };
    out[x] = MakeColor32(byte(v[1]), byte(v[2]), byte(v[3]), byte(v[0]));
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
  const auto xs = CoverageTaps(src.Width(), full_width, left, width);
  const auto ys = CoverageTaps(src.Height(), full_height, top, height);

  PerThread<std::vector<float>> rows(std::size_t(width) * 4), accs(std::size_t(width) * 4);
#pragma omp parallel
  {
    std::vector<float>& row = rows.Mine();
    std::vector<float>& acc = accs.Mine();
#pragma omp for schedule(static)
    for (int y = 0; y < height; ++y) MakeAreaAverageRow(src.Bits(), src.Width(), ys[y], xs, row, acc, dst.Scanline(y));
  }
  return dst;
}

AreaAverageRows::AreaAverageRows(int src_width, int src_height, int width, int height)
    : src_width_(src_width),
      across_(CoverageTaps(src_width, width, 0, width)),
      down_(CoverageTaps(src_height, height, 0, height)),
      row_(std::size_t(width) * 4),
      acc_(std::size_t(width) * 4) {}

AreaAverageRows::~AreaAverageRows() = default;

int AreaAverageRows::SourceRowsFor(int y) const {
  int rows = 0;
  for (const Tap& t : down_[std::size_t(y)]) rows = std::max(rows, t.index + 1);
  return rows;
}

void AreaAverageRows::Make(const Color32* src, int y, Color32* out) {
  MakeAreaAverageRow(src, src_width_, down_[std::size_t(y)], across_, row_, acc_, out);
}

}  // namespace plenvu
