/*
 * Runs the filters' row loops four pixels at a time, in doubles in AVX2 registers, when the CPU
 * supports AVX2 and WideFilterRowsAllowed() holds. Each Wide* function handles the whole groups of
 * four it can and returns the first x it left undone, so the caller's scalar loop starts there and
 * finishes the row. The stubs below return the scalar loop's own starting x, which leaves the
 * whole row to it. Results reach either the V of THsvF pixels or a plain float row through the
 * StoreValues overloads.
 */
#include "engine/filters/wide_rows.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#define PLENVU_WIDE_FILTER_ROWS 1
#include <immintrin.h>

#include "engine/hsv_lanes.h"
#endif

namespace plenvu {

// A writable switch, read on every WideFilterRows() call, so setting it to false sends later rows
// back to the scalar code.
bool& WideFilterRowsAllowed() {
  static bool allowed = true;
  return allowed;
}

#if PLENVU_WIDE_FILTER_ROWS

bool WideFilterRows() {
  // The CPU check is made once per process; only the switch is read each time.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && WideFilterRowsAllowed();
}

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// Limit255 of four doubles: NaN and anything below 0 to +0, -0 kept.
inline __m256d Limit255x4(__m256d v) {
  // The compare mask is all ones only for v >= 0, and -0 counts as that, so ANDing with it turns
  // NaN and negatives into +0. For example -3 gives 0 and 300 gives 255.
  const __m256d kept = _mm256_and_pd(v, _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GE_OQ));
  return _mm256_blendv_pd(kept, _mm256_set1_pd(255.0), _mm256_cmp_pd(v, _mm256_set1_pd(255.0), _CMP_GT_OQ));
}

inline __m256d Load4(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }

// Four results into the V of four consecutive pixels.
inline void StoreValues(__m256d v, THsvF* px) { StoreValue4(px, _mm256_cvtpd_ps(v)); }
inline void StoreValues(__m256d v, float* values) { _mm_storeu_ps(values, _mm256_cvtpd_ps(v)); }

}  // namespace

int WideValuesOf(const THsvF* px, float* v, int width) {
  int x = 0;
  // x stops at the last multiple of four that fits, so up to three pixels stay for the caller.
  for (; x + 4 <= width; x += 4) _mm_storeu_ps(v + x, LoadHsv4(px + x).v);
  return x;
}

int WideConvolution3Row(const double (&k)[3][3], double divisor, const float* r0, const float* r1, const float* r2,
                        float* out, int width) {
  __m256d kk[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) kk[i][j] = _mm256_set1_pd(k[i][j]);
  const __m256d div = _mm256_set1_pd(divisor);
  int x = 1;
  // Pixels x..x+3 read columns x-1..x+4, so the last pixel done is at most width-2. For width 10
  // the loop does 1..8 and returns 9, and the caller does columns 0 and 9.
  for (; x + 4 <= width - 1; x += 4) {
    __m256d acc = _mm256_setzero_pd();
    for (int i = 0; i < 3; ++i) {
      const int c = x - 1 + i;
      // The kernel is indexed [column][row], so k[i][j] weights column offset i-1 of row j.
      acc = _mm256_add_pd(acc, _mm256_mul_pd(Load4(r0 + c), kk[i][0]));
      acc = _mm256_add_pd(acc, _mm256_mul_pd(Load4(r1 + c), kk[i][1]));
      acc = _mm256_add_pd(acc, _mm256_mul_pd(Load4(r2 + c), kk[i][2]));
    }
    // The sum is divided before it is limited, so the result always lies in 0..255.
    _mm_storeu_ps(out + x, _mm256_cvtpd_ps(Limit255x4(_mm256_div_pd(acc, div))));
  }
  return x;
}

int WideConvolution3RgbRow(const double (&k)[3][3], double divisor, const TRgbF* r0, const TRgbF* r1,
                           const TRgbF* r2, float* out, int width) {
  __m256d kk[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) kk[i][j] = _mm256_set1_pd(k[i][j]);
  const __m256d div = _mm256_set1_pd(divisor);
  const TRgbF* rows[3] = {r0, r1, r2};
  int x = 1;
  for (; x + 4 <= width - 1; x += 4) {
    HsvLanes taps[3][3];  // [column][row], R G B in the H S V lanes
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) taps[i][j] = LoadHsv4(rows[j] + x - 1 + i);
    __m128 limited[3];
    for (int ch = 0; ch < 3; ++ch) {
      const auto channel = [&](const HsvLanes& l) { return _mm256_cvtps_pd(ch == 0 ? l.h : ch == 1 ? l.s : l.v); };
      __m256d acc = _mm256_setzero_pd();
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) acc = _mm256_add_pd(acc, _mm256_mul_pd(channel(taps[i][j]), kk[i][j]));
      limited[ch] = _mm256_cvtpd_ps(Limit255x4(_mm256_div_pd(acc, div)));
    }
    // std::max(R, std::max(G, B)), -0 and +0 kept as it keeps them.
    _mm_storeu_ps(out + x, _mm_max_ps(_mm_max_ps(limited[2], limited[1]), limited[0]));
  }
  return x;
}

namespace {

template <class Out>
int SharpenRow(const float* v, const float* s, double darker, double lighter, Out* px, int width) {
  const __m256d dark = _mm256_set1_pd(darker), light = _mm256_set1_pd(lighter);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m256d value = Load4(v + x), smooth = Load4(s + x);
    // NaN compares false here, so it takes the lighter factor, as the scalar v <= s test does.
    const __m256d factor = _mm256_blendv_pd(light, dark, _mm256_cmp_pd(value, smooth, _CMP_LE_OQ));
    // Uses the scalar order v - (s - v) * factor. For v=100, s=110 and darker=3 this gives 70
    // before limiting.
    const __m256d moved = _mm256_sub_pd(value, _mm256_mul_pd(_mm256_sub_pd(smooth, value), factor));
    StoreValues(Limit255x4(moved), px + x);
  }
  return x;
}

template <class Out>
int DetailRow(const float* v, const float* c, double weight, Out* px, int width) {
  const __m256d wgt = _mm256_set1_pd(weight);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m256d value = Load4(v + x);
    // Computes v + (c - v) * weight with no limit. For v=100, c=120 and weight 0.5 this gives 110.
    StoreValues(_mm256_add_pd(value, _mm256_mul_pd(_mm256_sub_pd(Load4(c + x), value), wgt)), px + x);
  }
  return x;
}

}  // namespace

int WideSharpenRow(const float* v, const float* s, double darker, double lighter, THsvF* px, int width) {
  return SharpenRow(v, s, darker, lighter, px, width);
}
int WideSharpenRow(const float* v, const float* s, double darker, double lighter, float* values, int width) {
  return SharpenRow(v, s, darker, lighter, values, width);
}
int WideDetailRow(const float* v, const float* c, double weight, THsvF* px, int width) {
  return DetailRow(v, c, weight, px, width);
}
int WideDetailRow(const float* v, const float* c, double weight, float* values, int width) {
  return DetailRow(v, c, weight, values, width);
}

#pragma GCC pop_options

#else

bool WideFilterRows() { return false; }
// Returns 1, the convolution loops' starting column.
int WideConvolution3Row(const double (&)[3][3], double, const float*, const float*, const float*, float*, int) {
  return 1;
}
int WideValuesOf(const THsvF*, float*, int) { return 0; }
int WideConvolution3RgbRow(const double (&)[3][3], double, const TRgbF*, const TRgbF*, const TRgbF*, float*, int) {
  return 1;
}
int WideSharpenRow(const float*, const float*, double, double, THsvF*, int) { return 0; }
int WideSharpenRow(const float*, const float*, double, double, float*, int) { return 0; }
int WideDetailRow(const float*, const float*, double, THsvF*, int) { return 0; }
int WideDetailRow(const float*, const float*, double, float*, int) { return 0; }

#endif

// Plain floats are copied whole, in both builds, and width is returned so the caller's loop has
// nothing left to do.
int WideValuesOf(const float* values, float* v, int width) {
  std::copy_n(values, width, v);
  return width;
}

}  // namespace plenvu
