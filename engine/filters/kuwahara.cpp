#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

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
constexpr double kUnit = 1099511627776.0;      // 2^40
constexpr double kLargest = 1152921504606846976.0;  // 2^60, 2^20 in units

inline std::int64_t InUnits(float v) {
  const double u = double(v) * kUnit;
  // Only values no V plane holds (and NaN) are limited, to keep this defined.
  return std::int64_t(std::nearbyint(u <= kLargest ? (u >= -kLargest ? u : -kLargest) : kLargest));
}

// Sum and spread of one 3 x 3 block of the 5 x 5 neighbourhood, whose
// top-left cell is (c0, r0).
struct BlockStats {
  double sum;
  Wide spread;
};

inline BlockStats Block(const float (&n)[5][5], const std::int64_t (&u)[5][5], int c0, int r0) {
  double sum = 0;
  Wide units = 0, squares = 0;
  for (int r = r0; r < r0 + 3; ++r)
    for (int c = c0; c < c0 + 3; ++c) {
      sum += n[r][c];
      units += u[r][c];
      squares += Wide(u[r][c]) * u[r][c];
    }
  return {sum, 9 * squares - units * units};
}

inline float KuwaharaAt(const float* const* rows, const int (&xs)[5]) {
  float n[5][5];
  std::int64_t u[5][5];
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      n[r][c] = rows[r][xs[c]];
      u[r][c] = InUnits(n[r][c]);
    }
  // Upper-left, upper-right, lower-left, lower-right: each has the pixel as
  // a corner. Strict comparisons keep the lower-numbered block on a tie.
  const BlockStats blocks[4] = {Block(n, u, 0, 0), Block(n, u, 2, 0), Block(n, u, 0, 2), Block(n, u, 2, 2)};
  BlockStats best = blocks[0];
  for (int b = 1; b < 4; ++b)
    if (blocks[b].spread < best.spread) best = blocks[b];
  return float(best.sum / 9.0);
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
  return KuwaharaAt(rows, xs);
}

void KuwaharaRow(const float* const* rows, int width, float* out) {
  for (int x = 0; x < width; ++x) {
    int xs[5];
    Columns(x, width, xs);
    out[x] = KuwaharaAt(rows, xs);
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
