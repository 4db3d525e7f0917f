#include <algorithm>
#include <utility>

#include "engine/filters/filters.h"
#include "engine/parallel.h"

namespace plenvu {

namespace {

// Mean and spread of one 3 x 3 block of the 5 x 5 neighbourhood n, whose
// top-left cell is (c0, r0).
struct BlockStats {
  double mean, variance;
};

inline BlockStats Block(const float (&n)[5][5], int c0, int r0) {
  double sum = 0;
  for (int r = r0; r < r0 + 3; ++r)
    for (int c = c0; c < c0 + 3; ++c) sum += n[r][c];
  const double m = sum / 9.0;
  double sq = 0;
  for (int r = r0; r < r0 + 3; ++r)
    for (int c = c0; c < c0 + 3; ++c) sq += (m - n[r][c]) * (m - n[r][c]);
  return {m, sq / 9.0};
}

inline float KuwaharaAt(const float* const* rows, const int (&xs)[5]) {
  float n[5][5];
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) n[r][c] = rows[r][xs[c]];
  // Upper-left, upper-right, lower-left, lower-right: each has the pixel as
  // a corner. Strict comparisons keep the lower-numbered block on a tie.
  const BlockStats blocks[4] = {Block(n, 0, 0), Block(n, 2, 0), Block(n, 0, 2), Block(n, 2, 2)};
  BlockStats best = blocks[0];
  for (int b = 1; b < 4; ++b)
    if (blocks[b].variance < best.variance) best = blocks[b];
  return float(best.mean);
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
