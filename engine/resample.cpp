#include "engine/parallel.h"
#include "engine/resample.h"

#include <algorithm>
#include <cmath>

namespace plenvu {
namespace {

struct Tap {
  int index;
  float weight;
};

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
    for (int y = 0; y < height; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (const Tap& ty : ys[y]) {
        const Color32* line = src.Scanline(ty.index);
        for (int x = 0; x < width; ++x) {
          float a = 0, r = 0, g = 0, b = 0;
          for (const Tap& tx : xs[x]) {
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
      Color32* out = dst.Scanline(y);
      for (int x = 0; x < width; ++x) {
        const float* v = &acc[std::size_t(x) * 4];
        auto byte = [](float f) { return unsigned(std::clamp(std::nearbyint(f), 0.0f, 255.0f)); };
        out[x] = MakeColor32(byte(v[1]), byte(v[2]), byte(v[3]), byte(v[0]));
      }
    }
  }
  return dst;
}

}  // namespace plenvu
