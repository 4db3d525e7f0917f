#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/filters/filters.h"
#include "engine/filters/wide_rows.h"
#include "engine/parallel.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define PLENVU_WIDE_KUWAHARA 1
#include <immintrin.h>
#endif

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
// sums of its five columns, left to right.
inline float KuwaharaAt(const ColumnSums* upper, const ColumnSums* lower) {
  // Upper-left, upper-right, lower-left, lower-right: each has the pixel as
  // a corner. Strict comparisons keep the lower-numbered block on a tie.
  const BlockStats blocks[4] = {Block(upper[0], upper[1], upper[2]), Block(upper[2], upper[3], upper[4]),
                                Block(lower[0], lower[1], lower[2]), Block(lower[2], lower[3], lower[4])};
  int best = 0;
  for (int b = 1; b < 4; ++b)
    if (blocks[b].spread < blocks[best].spread) best = b;
  return float(blocks[best].sum / 9.0);
}

inline void Columns(int x, int w, int (&xs)[5]) {
  for (int c = 0; c < 5; ++c) xs[c] = std::clamp(x - 2 + c, 0, w - 1);
}

// One pixel from its five rows, column by column in whole units.
float ExactKuwaharaAt(const float* const* rows, int width, int x) {
  int xs[5];
  Columns(x, width, xs);
  ColumnSums upper[5], lower[5];
  for (int c = 0; c < 5; ++c) {
    upper[c] = Column(rows, 0, xs[c]);
    lower[c] = Column(rows, 2, xs[c]);
  }
  return KuwaharaAt(upper, lower);
}

#if PLENVU_WIDE_KUWAHARA
#pragma GCC push_options
#pragma GCC target("avx2")

// The inner pixels four at a time. Each block's spread is first taken in
// doubles with a bound on its rounding error: where that settles every
// comparison the choice is the one whole units make; a pixel whose blocks
// come too close (a tie) is done again in whole units. A block whose nine
// units are all equal has no spread at all, exactly, so that flat stretches
// (clipped at 0 or 255) settle without it.
constexpr int kChunk = 256;  // pixels per pass over the column sums, a multiple of 4

// InUnits of four values, as doubles: whole numbers of at most 2^60.
inline __m256d Units4(__m256d v) {
  const __m256d largest = _mm256_set1_pd(kLargest);
  const __m256d u = _mm256_mul_pd(v, _mm256_set1_pd(kUnit));
  const __m256d limited = _mm256_max_pd(_mm256_blendv_pd(largest, u, _mm256_cmp_pd(u, largest, _CMP_LE_OQ)),
                                        _mm256_set1_pd(-kLargest));
  return _mm256_round_pd(limited, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// One half (upper or lower) of a chunk's columns.
struct alignas(32) HalfColumns {
  double sum[kChunk + 4];      // the values, added as Column adds them
  double units[kChunk + 4];    // in units, in any order
  double squares[kChunk + 4];  // in units, in any order
  double lowest[kChunk + 4], highest[kChunk + 4];
};

void FillColumns(const float* r0, const float* r1, const float* r2, int count, HalfColumns& c) {
  for (int j = 0; j < count; j += 4) {
    const __m256d v0 = _mm256_cvtps_pd(_mm_loadu_ps(r0 + j)), v1 = _mm256_cvtps_pd(_mm_loadu_ps(r1 + j)),
                  v2 = _mm256_cvtps_pd(_mm_loadu_ps(r2 + j));
    _mm256_store_pd(c.sum + j, _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_setzero_pd(), v0), v1), v2));
    const __m256d u0 = Units4(v0), u1 = Units4(v1), u2 = Units4(v2);
    _mm256_store_pd(c.units + j, _mm256_add_pd(_mm256_add_pd(u0, u1), u2));
    _mm256_store_pd(c.squares + j, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(u0, u0), _mm256_mul_pd(u1, u1)),
                                                 _mm256_mul_pd(u2, u2)));
    _mm256_store_pd(c.lowest + j, _mm256_min_pd(_mm256_min_pd(u0, u1), u2));
    _mm256_store_pd(c.highest + j, _mm256_max_pd(_mm256_max_pd(u0, u1), u2));
  }
}

// The spread of four blocks of columns j..j+2 in doubles, its error bound
// and its sum.
struct Blocks4 {
  __m256d spread, error, sum;
};

inline Blocks4 BlocksAt(const HalfColumns& c, int j) {
  const auto three = [&](const double* a) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(a + j), _mm256_loadu_pd(a + j + 1)), _mm256_loadu_pd(a + j + 2));
  };
  const __m256d units = three(c.units), squares = three(c.squares);
  const __m256d lowest =
      _mm256_min_pd(_mm256_min_pd(_mm256_loadu_pd(c.lowest + j), _mm256_loadu_pd(c.lowest + j + 1)),
                    _mm256_loadu_pd(c.lowest + j + 2));
  const __m256d highest =
      _mm256_max_pd(_mm256_max_pd(_mm256_loadu_pd(c.highest + j), _mm256_loadu_pd(c.highest + j + 1)),
                    _mm256_loadu_pd(c.highest + j + 2));
  const __m256d flat = _mm256_cmp_pd(lowest, highest, _CMP_EQ_OQ);
  const __m256d spread = _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(9.0), squares), _mm256_mul_pd(units, units));
  // The sums of nine squares and of nine values, the square and the
  // difference together err by less than 300 ulp of the squares' sum
  // (the square of the sum is at most nine times that): 2^-42 is seven
  // times that and covers the rounding of the comparisons too.
  const __m256d error = _mm256_mul_pd(squares, _mm256_set1_pd(0x1p-42));
  return {_mm256_andnot_pd(flat, spread), _mm256_andnot_pd(flat, error), three(c.sum)};
}

// The blocks of a chunk's half by their first column: pixel i of the chunk
// has blocks i and i + 2, and each block serves two pixels.
struct alignas(32) HalfBlocks {
  double spread[kChunk + 4], error[kChunk + 4], sum[kChunk + 4];

  void Fill(const HalfColumns& c, int n) {
    const auto four = [&](int j) {
      const Blocks4 b = BlocksAt(c, j);
      _mm256_storeu_pd(spread + j, b.spread);
      _mm256_storeu_pd(error + j, b.error);
      _mm256_storeu_pd(sum + j, b.sum);
    };
    for (int j = 0; j < n; j += 4) four(j);
    four(n - 2);  // blocks n and n + 1, which the last pixels also read
  }
  Blocks4 At(int j) const {
    return {_mm256_loadu_pd(spread + j), _mm256_loadu_pd(error + j), _mm256_loadu_pd(sum + j)};
  }
};

int WideKuwaharaRow(const float* const* rows, int width, float* out) {
  if (width < 8) return 2;
  // Pixels x..x+3 read columns x-2..x+5: all inside the row up to here.
  const int innerEnd = 2 + (width - 4) / 4 * 4;
  HalfColumns upper, lower;
  HalfBlocks upperBlocks, lowerBlocks;
  // The whole-unit sums of the columns the pixels done again read, each
  // made once: where blocks tie they tie along a stretch.
  ColumnSums exactUpper[kChunk + 4], exactLower[kChunk + 4];
  bool exact[kChunk + 4];
  for (int x0 = 2; x0 < innerEnd; x0 += kChunk) {
    const int n = std::min(kChunk, innerEnd - x0);
    const int first = x0 - 2;
    FillColumns(rows[0] + first, rows[1] + first, rows[2] + first, n + 4, upper);
    FillColumns(rows[2] + first, rows[3] + first, rows[4] + first, n + 4, lower);
    upperBlocks.Fill(upper, n);
    lowerBlocks.Fill(lower, n);
    std::fill(exact, exact + n + 4, false);
    const auto exactAt = [&](int i) {
      for (int j = i; j < i + 5; ++j)
        if (!exact[j]) {
          exactUpper[j] = Column(rows, 0, first + j);
          exactLower[j] = Column(rows, 2, first + j);
          exact[j] = true;
        }
      return KuwaharaAt(exactUpper + i, exactLower + i);
    };
    for (int i = 0; i < n; i += 4) {
      // Upper-left, upper-right, lower-left, lower-right, as KuwaharaAt.
      const Blocks4 blocks[4] = {upperBlocks.At(i), upperBlocks.At(i + 2), lowerBlocks.At(i),
                                 lowerBlocks.At(i + 2)};
      Blocks4 best = blocks[0];
      __m256d unsettled = _mm256_setzero_pd();
      for (int b = 1; b < 4; ++b) {
        const Blocks4& o = blocks[b];
        const __m256d less = _mm256_cmp_pd(_mm256_add_pd(o.spread, o.error),
                                           _mm256_sub_pd(best.spread, best.error), _CMP_LT_OQ);
        const __m256d notLess = _mm256_cmp_pd(_mm256_sub_pd(o.spread, o.error),
                                              _mm256_add_pd(best.spread, best.error), _CMP_GE_OQ);
        unsettled = _mm256_or_pd(unsettled, _mm256_xor_pd(_mm256_or_pd(less, notLess),
                                                          _mm256_castsi256_pd(_mm256_set1_epi64x(-1))));
        best.spread = _mm256_blendv_pd(best.spread, o.spread, less);
        best.error = _mm256_blendv_pd(best.error, o.error, less);
        best.sum = _mm256_blendv_pd(best.sum, o.sum, less);
      }
      const int x = x0 + i;
      _mm_storeu_ps(out + x, _mm256_cvtpd_ps(_mm256_div_pd(best.sum, _mm256_set1_pd(9.0))));
      for (int redo = _mm256_movemask_pd(unsettled); redo; redo &= redo - 1)
        out[x + __builtin_ctz(redo)] = exactAt(i + __builtin_ctz(redo));
    }
  }
  return innerEnd;
}

#pragma GCC pop_options
#endif

void RowsAround(const TMatrix& plane, int y, const float* (&rows)[5]) {
  for (int r = 0; r < 5; ++r) rows[r] = plane.Row(std::clamp(y - 2 + r, 0, plane.Height() - 1));
}

}  // namespace

float KuwaharaPixel(const TMatrix& plane, int x, int y) {
  const float* rows[5];
  RowsAround(plane, y, rows);
  return ExactKuwaharaAt(rows, plane.Width(), x);
}

void KuwaharaRow(const float* const* rows, int width, float* out) {
  // The wide rows do the inner pixels, whose five columns need no clamping.
#if PLENVU_WIDE_KUWAHARA
  if (WideFilterRows()) {
    const int innerEnd = WideKuwaharaRow(rows, width, out);
    for (int x = 0; x < std::min(width, 2); ++x) out[x] = ExactKuwaharaAt(rows, width, x);
    for (int x = innerEnd; x < width; ++x) out[x] = ExactKuwaharaAt(rows, width, x);
    return;
  }
#endif
  // A stretch of pixels at a time, from the sums of its columns and the two
  // either side (clamped into the row), held on the stack: rows are made
  // inside parallel loops, where nothing may be allocated.
  constexpr int kStretch = 64;
  ColumnSums upper[kStretch + 4], lower[kStretch + 4];
  for (int x0 = 0; x0 < width; x0 += kStretch) {
    const int x1 = std::min(width, x0 + kStretch);
    for (int c = x0 - 2; c < x1 + 2; ++c) {
      const int column = std::clamp(c, 0, width - 1);
      upper[c - x0 + 2] = Column(rows, 0, column);
      lower[c - x0 + 2] = Column(rows, 2, column);
    }
    for (int x = x0; x < x1; ++x) out[x] = KuwaharaAt(upper + (x - x0), lower + (x - x0));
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
