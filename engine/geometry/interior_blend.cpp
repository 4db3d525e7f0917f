#include "engine/geometry/interior_blend.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define PLENVU_INTERIOR_BLEND 1
#include <immintrin.h>
#endif

namespace plenvu {

#if PLENVU_INTERIOR_BLEND

bool InteriorBlendAvailable() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// The four channels of two pixels as floats, one pixel per 128-bit half.
inline __m256 Channels2(Color32 a, Color32 b) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_setr_epi32(int(a), int(b), 0, 0)));
}

}  // namespace

int BlendInteriorRun(const InteriorBlendSource& src, const double* xs, const double* ys, Color32* out, int count) {
  const __m256d zero = _mm256_setzero_pd(), to256 = _mm256_set1_pd(256.0);
  const __m256d wLast = _mm256_set1_pd(src.wLast), hLast = _mm256_set1_pd(src.hLast);
  const __m128i wMax = _mm_set1_epi32(src.wMax256), hMax = _mm_set1_epi32(src.hMax256);
  const __m128i byte = _mm_set1_epi32(255), full = _mm_set1_epi32(256);
  const __m256i first2 = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  const __m256i last2 = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
  const __m256 inv65536 = _mm256_set1_ps(1.0f / 65536.0f);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d x = _mm256_loadu_pd(xs + i), y = _mm256_loadu_pd(ys + i);
    // On the doubles first: a negative position is folded by the sampler
    // even where it rounds to 0, and a huge one must not reach the conversion.
    const __m256d inside = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_GE_OQ), _mm256_cmp_pd(x, wLast, _CMP_LE_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(y, zero, _CMP_GE_OQ), _mm256_cmp_pd(y, hLast, _CMP_LE_OQ)));
    if (_mm256_movemask_pd(inside) != 15) break;
    // Rounded half to even, as the sampler's scalar conversion.
    const __m128i xi = _mm256_cvtpd_epi32(_mm256_mul_pd(x, to256));
    const __m128i yi = _mm256_cvtpd_epi32(_mm256_mul_pd(y, to256));
    const __m128i below = _mm_and_si128(_mm_cmplt_epi32(xi, wMax), _mm_cmplt_epi32(yi, hMax));
    if (_mm_movemask_ps(_mm_castsi128_ps(below)) != 15) break;

    const __m128i fx = _mm_and_si128(xi, byte), fy = _mm_and_si128(yi, byte);
    const __m128i gx = _mm_sub_epi32(full, fx), gy = _mm_sub_epi32(full, fy);
    // Weights up to 65536 and pixels up to 255: every product and sum is an
    // integer below 2^24, exact in float, so the order of the sums is free.
    const __m256 w00 = _mm256_castps128_ps256(_mm_cvtepi32_ps(_mm_mullo_epi32(gx, gy)));
    const __m256 w10 = _mm256_castps128_ps256(_mm_cvtepi32_ps(_mm_mullo_epi32(fx, gy)));
    const __m256 w01 = _mm256_castps128_ps256(_mm_cvtepi32_ps(_mm_mullo_epi32(gx, fy)));
    const __m256 w11 = _mm256_castps128_ps256(_mm_cvtepi32_ps(_mm_mullo_epi32(fx, fy)));

    alignas(16) int cx[4], cy[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cx), _mm_srli_epi32(xi, 8));
    _mm_store_si128(reinterpret_cast<__m128i*>(cy), _mm_srli_epi32(yi, 8));
    const Color32* p[4];
    for (int k = 0; k < 4; ++k) p[k] = src.bits + std::size_t(cy[k] - src.firstRow) * std::size_t(src.stride) + cx[k];
    const std::size_t s = std::size_t(src.stride);

    __m256 sum[2];
    for (int half = 0; half < 2; ++half) {
      const Color32* a = p[2 * half];
      const Color32* b = p[2 * half + 1];
      const __m256i lanes = half ? last2 : first2;
      __m256 v = _mm256_mul_ps(Channels2(a[0], b[0]), _mm256_permutevar8x32_ps(w00, lanes));
      v = _mm256_add_ps(v, _mm256_mul_ps(Channels2(a[1], b[1]), _mm256_permutevar8x32_ps(w10, lanes)));
      v = _mm256_add_ps(v, _mm256_mul_ps(Channels2(a[s], b[s]), _mm256_permutevar8x32_ps(w01, lanes)));
      v = _mm256_add_ps(v, _mm256_mul_ps(Channels2(a[s + 1], b[s + 1]), _mm256_permutevar8x32_ps(w11, lanes)));
      sum[half] = v;
    }
    const __m256i r01 = _mm256_cvtps_epi32(_mm256_mul_ps(sum[0], inv65536));
    const __m256i r23 = _mm256_cvtps_epi32(_mm256_mul_ps(sum[1], inv65536));
    // Packing works within 128-bit halves: pixels come out 0, 2, 1, 3.
    __m256i packed = _mm256_packs_epi32(r01, r23);
    packed = _mm256_packus_epi16(packed, packed);
    packed = _mm256_permutevar8x32_epi32(packed, order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
  }
  return i;
}

#pragma GCC pop_options

#else

bool InteriorBlendAvailable() { return false; }
int BlendInteriorRun(const InteriorBlendSource&, const double*, const double*, Color32*, int) { return 0; }

#endif

}  // namespace plenvu
