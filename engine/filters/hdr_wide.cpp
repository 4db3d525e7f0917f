#include "engine/filters/hdr_wide.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#define PLENVU_WIDE_HDR 1
#include <immintrin.h>

#endif

namespace plenvu {

#if PLENVU_WIDE_HDR

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// The low halves of four 64-bit lanes side by side.
inline __m128i Narrow(__m256i v) {
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}
inline __m128 Narrow(__m256d mask) { return _mm_castsi128_ps(Narrow(_mm256_castpd_si256(mask))); }

inline __m256d Widen(__m128 v) { return _mm256_cvtps_pd(v); }

// Lanes with 0 < x < 1e30, where WeightLogUpQuick takes its quick way.
inline int InQuickRange(__m128 x) {
  return _mm_movemask_ps(
      _mm_and_ps(_mm_cmp_ps(x, _mm_setzero_ps(), _CMP_GT_OQ), _mm_cmp_ps(x, _mm_set1_ps(1e30f), _CMP_LT_OQ)));
}

// WeightLogUpQuick's quick value of four values in its quick range, with in
// `settled` the lanes where it is the curve's.
inline __m128 LogUpQuick4(__m128 x, int& settled) {
  const __m256d w = _mm256_add_pd(Widen(x), _mm256_set1_pd(1.0));
  const __m256i bits = _mm256_castpd_si256(w);
  const __m128i e = _mm_sub_epi32(Narrow(_mm256_srli_epi64(bits, 52)), _mm_set1_epi32(1023));
  const __m128i i = Narrow(_mm256_and_si256(_mm256_srli_epi64(bits, 44), _mm256_set1_epi64x(0xFF)));
  const double* steps = reinterpret_cast<const double*>(weight_curves_detail::LogSteps());
  const __m128i at = _mm_slli_epi32(i, 1);
  // The masked gathers, with every lane on, as the plain ones leave GCC warning of an unset source.
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m256d inverse = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), steps, at, all, 8);
  const __m256d stepLog = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), steps + 1, at, all, 8);
  const __m256i one = _mm256_set1_epi64x(0x3FF0000000000000);
  const __m256d m =
      _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFF)), one));
  // 1 + i/256: the mantissa's top eight bits alone.
  const __m256d c =
      _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000FF00000000000)), one));
  const __m256d r = _mm256_mul_pd(_mm256_sub_pd(m, c), inverse);
  const __m256d r2 = _mm256_mul_pd(r, r);
  const __m256d fifth = _mm256_sub_pd(_mm256_set1_pd(1.0 / 5), _mm256_div_pd(r, _mm256_set1_pd(6.0)));
  const __m256d third = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(1.0 / 3), _mm256_mul_pd(r, _mm256_set1_pd(0.25))),
                                      _mm256_mul_pd(r2, fifth));
  const __m256d first = _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(r, _mm256_set1_pd(0.5))),
                                      _mm256_mul_pd(r2, third));
  const __m256d log1pR = _mm256_mul_pd(r, first);
  constexpr double kLn2 = 0.6931471805599453094;
  const __m256d sum = _mm256_add_pd(
      _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(e), _mm256_set1_pd(kLn2)), stepLog), log1pR);
  const __m256d y = _mm256_mul_pd(sum, _mm256_set1_pd(kLogUpScale));
  const __m128 low = _mm256_cvtpd_ps(_mm256_mul_pd(y, _mm256_set1_pd(1.0 - 1e-13)));
  const __m128 high = _mm256_cvtpd_ps(_mm256_mul_pd(y, _mm256_set1_pd(1.0 + 1e-13)));
  settled = _mm_movemask_ps(_mm_cmp_ps(low, high, _CMP_EQ_OQ));
  return low;
}

// float(1 - double(v)), as the curves turn one over.
inline __m128 Flip(__m128 v) { return _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_set1_pd(1.0), Widen(v))); }

// Threshold's LastOf where it is quick: `guess` normal and the answer it or
// its neighbour inwards. `holds` gives a mask of the lanes where the
// condition holds for four floats; `up` as in LastOf.
template <class Holds>
inline __m128 LastOf4(__m128 guess, bool up, Holds&& holds, int& settled) {
  const __m128i bits = _mm_castps_si128(guess);
  const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
  const __m128i normal = _mm_and_si128(_mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x007FFFFF)),
                                       _mm_cmplt_epi32(magnitude, _mm_set1_epi32(0x7F800000)));
  const __m128i positive = _mm_castps_si128(_mm_cmp_ps(guess, _mm_setzero_ps(), _CMP_GT_OQ));
  const __m128i outwardUp = up ? _mm_xor_si128(positive, _mm_set1_epi32(-1)) : positive;
  const __m128i step = _mm_or_si128(outwardUp, _mm_set1_epi32(1));  // -1 where outward is up, else 1
  const __m128 out = _mm_castsi128_ps(_mm_sub_epi32(bits, step));
  const __m128 in = _mm_castsi128_ps(_mm_add_epi32(bits, step));
  const __m256d holdsIn = holds(in), holdsGuess = holds(guess), holdsOut = holds(out);
  settled = _mm_movemask_ps(_mm_castsi128_ps(normal)) & _mm256_movemask_pd(holdsIn) & ~_mm256_movemask_pd(holdsOut);
  return _mm_blendv_ps(in, guess, Narrow(holdsGuess));
}

// Four lanes of Threshold; `settled` the lanes it took the quick way in.
inline void StopBounds4(__m128 x, __m128& low, __m128& high, int& settled) {
  int quick = 0, lowQuick = 0, highQuick = 0;
  const __m128 logUp = LogUpQuick4(x, quick);
  const __m256d v0 = Widen(x);
  const __m256d upper = _mm256_add_pd(_mm256_set1_pd(6.0), Widen(Flip(logUp)));
  const __m256d lower = _mm256_mul_pd(_mm256_set1_pd(-0.2), upper);
  low = LastOf4(_mm256_cvtpd_ps(_mm256_sub_pd(v0, upper)), false,
                [&](__m128 c) { return _mm256_cmp_pd(_mm256_sub_pd(v0, Widen(c)), upper, _CMP_GT_OQ); }, lowQuick);
  high = LastOf4(_mm256_cvtpd_ps(_mm256_sub_pd(v0, lower)), true,
                 [&](__m128 c) { return _mm256_cmp_pd(_mm256_sub_pd(v0, Widen(c)), lower, _CMP_LT_OQ); }, highQuick);
  settled = InQuickRange(x) & quick & lowQuick & highQuick;
}

// f(four values, results, settled lanes) over values[0..count) four at a
// time, the last four filled out with copies of a value; the lanes not
// settled listed in `unsettled`.
template <class Result, class Four>
int InFours(const float* values, int count, Result* out, int* unsettled, Four&& four) {
  int left = 0;
  for (int i = 0; i < count; i += 4) {
    const int lanes = std::min(4, count - i);
    __m128 x;
    if (lanes == 4) {
      x = _mm_loadu_ps(values + i);
    } else {
      float padded[4];
      for (int k = 0; k < 4; ++k) padded[k] = values[i + std::min(k, lanes - 1)];
      x = _mm_loadu_ps(padded);
    }
    Result results[4];
    int settled = 0;
    four(x, results, settled);
    for (int k = 0; k < lanes; ++k) {
      out[i + k] = results[k];
      unsettled[left] = i + k;
      left += (settled >> k & 1) ^ 1;
    }
  }
  return left;
}

}  // namespace

int WideStopBounds(const float* values, int count, StopBounds* out, int* unsettled) {
  return InFours(values, count, out, unsettled, [](__m128 x, StopBounds* results, int& settled) {
    __m128 low, high;
    StopBounds4(x, low, high, settled);
    float* pairs = reinterpret_cast<float*>(results);
    _mm_storeu_ps(pairs, _mm_unpacklo_ps(low, high));
    _mm_storeu_ps(pairs + 4, _mm_unpackhi_ps(low, high));
  });
}

#pragma GCC pop_options

#else

int WideStopBounds(const float*, int count, StopBounds*, int* unsettled) {
  for (int i = 0; i < count; ++i) unsettled[i] = i;
  return count;
}

#endif

}  // namespace plenvu
