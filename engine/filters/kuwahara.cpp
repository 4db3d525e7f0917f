#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/filters/filters.h"
#include "engine/parallel.h"

namespace plenvu {

namespace {

// Block spreads are compared as 9 * sum(v^2) - sum(v)^2, 81 times the
// variance, in whole numbers: through a rounded mean two blocks of equal
// spread can come out in either order and hand the tie to the higher block.
// In units of 2^-40 every float of a V plane (0..255) from 2^-17 up is whole,
// and nine squares stay well inside 128 bits up to 2^20.
using Wide = __int128;
constexpr double kUnit = 1099511627776.0;           // 2^40
constexpr double kLargest = 1152921504606846976.0;  // 2^60, 2^20 in units

inline std::int64_t InUnits(float v) {
  const double u = double(v) * kUnit;
  // Only values no V plane holds (and NaN) are limited, to keep this defined.
  // Below 2^-17 the conversion drops what lies under a unit.
  return std::int64_t(u <= kLargest ? (u >= -kLargest ? u : -kLargest) : kLargest);
}

// One column of three rows: its sum for the mean, and in units for the spread.
// Blocks share columns, so a row of blocks is built from a row of these.
struct ColumnSums {
  double sum = 0;
  std::int64_t units = 0;
  Wide squares = 0;
};

inline ColumnSums Column(const float* const* rows, int firstRow, int x) {
  ColumnSums c;
  for (int r = firstRow; r < firstRow + 3; ++r) {
    const float v = rows[r][x];
    const std::int64_t u = InUnits(v);
    c.sum += v;
    c.units += u;
    c.squares += Wide(u) * u;
  }
  return c;
}

struct BlockStats {
  double sum;
  Wide spread;
};

inline BlockStats Block(const ColumnSums& a, const ColumnSums& b, const ColumnSums& c) {
  const Wide units = Wide(a.units) + b.units + c.units;
  return {a.sum + b.sum + c.sum, 9 * (a.squares + b.squares + c.squares) - units * units};
}

// The pixel's value from the upper (rows 0..2) and lower (rows 2..4) column
// sums of its five columns `xs`.
inline float KuwaharaAt(const ColumnSums* upper, const ColumnSums* lower, const int (&xs)[5]) {
  // Upper-left, upper-right, lower-left, lower-right: each has the pixel as
  // a corner. Strict comparisons keep the lower-numbered block on a tie.
  const BlockStats blocks[4] = {Block(upper[xs[0]], upper[xs[1]], upper[xs[2]]),
                                Block(upper[xs[2]], upper[xs[3]], upper[xs[4]]),
                                Block(lower[xs[0]], lower[xs[1]], lower[xs[2]]),
                                Block(lower[xs[2]], lower[xs[3]], lower[xs[4]])};
  int best = 0;
  for (int b = 1; b < 4; ++b)
    if (blocks[b].spread < blocks[best].spread) best = b;
  return float(blocks[best].sum / 9.0);
}

inline void Columns(int x, int w, int (&xs)[5]) {
  for (int c = 0; c < 5; ++c) xs[c] = std::clamp(x - 2 + c, 0, w - 1);
}

void RowsAround(const TMatrix& plane, int y, const float* (&rows)[5]) {
  for (int r = 0; r < 5; ++r) rows[r] = plane.Row(std::clamp(y - 2 + r, 0, plane.Height() - 1));
}

}  // namespace

float KuwaharaPixel(const TMatrix& plane, int x, int y) {
  int xs[5];
  Columns(x, plane.Width(), xs);
  const float* rows[5];
  RowsAround(plane, y, rows);
  ColumnSums upper[5], lower[5];
  for (int c = 0; c < 5; ++c) {
    upper[c] = Column(rows, 0, xs[c]);
    lower[c] = Column(rows, 2, xs[c]);
  }
  return KuwaharaAt(upper, lower, {0, 1, 2, 3, 4});
}

void KuwaharaRow(const float* const* rows, int width, float* out) {
  std::vector<ColumnSums> upper(static_cast<std::size_t>(width)), lower(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    upper[x] = Column(rows, 0, x);
    lower[x] = Column(rows, 2, x);
  }
  for (int x = 0; x < width; ++x) {
    int xs[5];
    Columns(x, width, xs);
    out[x] = KuwaharaAt(upper.data(), lower.data(), xs);
  }
}

void KuwaharaFilter(const TMatrix& in, TMatrix& out) {
  if (&in == &out) {
    TMatrix result;
    KuwaharaFilter(in, result);
    out = std::move(result);
    return;
  }
  const int w = in.Width(), h = in.Height();
  out.Resize(w, h);
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(w) * h * 25))
  for (int y = 0; y < h; ++y) {
    const float* rows[5];
    RowsAround(in, y, rows);
    KuwaharaRow(rows, w, out.Row(y));
  }
}

}  // namespace plenvu
