#pragma once

// Four HSV (or RGB) pixels (48 bytes) as three registers of H, S and V (or
// R, G and B) and back, by
// three loads or stores and a few blends, for the four-pixel rows of the
// tone stages and the filters: inserting and extracting lane by lane costs
// them more than their arithmetic. For code built for AVX2 only.

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "engine/planes.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace plenvu {

static_assert(sizeof(THsvF) == 3 * sizeof(float) && sizeof(TRgbF) == 3 * sizeof(float));

struct HsvLanes {
  __m128 h, s, v;
};

// In memory a0 = H0 S0 V0 H1, a1 = S1 V1 H2 S2, a2 = V2 H3 S3 V3. Each
// channel is gathered by two blends in an order that one shuffle (its own
// inverse) puts right.
template <class Pixel>
inline HsvLanes LoadHsv4(const Pixel* p) {
  const float* f = reinterpret_cast<const float*>(p);
  const __m128 a0 = _mm_loadu_ps(f), a1 = _mm_loadu_ps(f + 4), a2 = _mm_loadu_ps(f + 8);
  const __m128 h = _mm_blend_ps(_mm_blend_ps(a0, a1, 0b0100), a2, 0b0010);  // H0 H3 H2 H1
  const __m128 s = _mm_blend_ps(_mm_blend_ps(a1, a0, 0b0010), a2, 0b0100);  // S1 S0 S3 S2
  const __m128 v = _mm_blend_ps(_mm_blend_ps(a2, a1, 0b0010), a0, 0b0100);  // V2 V1 V0 V3
  return {_mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 2, 3, 0)), _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1)),
          _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2))};
}

inline void StoreHsv4(THsvF* p, const HsvLanes& l) {
  const __m128 h = _mm_shuffle_ps(l.h, l.h, _MM_SHUFFLE(1, 2, 3, 0));
  const __m128 s = _mm_shuffle_ps(l.s, l.s, _MM_SHUFFLE(2, 3, 0, 1));
  const __m128 v = _mm_shuffle_ps(l.v, l.v, _MM_SHUFFLE(3, 0, 1, 2));
  float* f = &p->H;
  _mm_storeu_ps(f, _mm_blend_ps(_mm_blend_ps(h, s, 0b0010), v, 0b0100));
  _mm_storeu_ps(f + 4, _mm_blend_ps(_mm_blend_ps(s, v, 0b0010), h, 0b0100));
  _mm_storeu_ps(f + 8, _mm_blend_ps(_mm_blend_ps(v, h, 0b0010), s, 0b0100));
}

// The V of four pixels replaced, H and S written back as they are.
inline void StoreValue4(THsvF* p, __m128 value) {
  const __m128 v = _mm_shuffle_ps(value, value, _MM_SHUFFLE(3, 0, 1, 2));  // V2 V1 V0 V3
  float* f = &p->H;
  _mm_storeu_ps(f, _mm_blend_ps(_mm_loadu_ps(f), v, 0b0100));
  _mm_storeu_ps(f + 4, _mm_blend_ps(_mm_loadu_ps(f + 4), v, 0b0010));
  _mm_storeu_ps(f + 8, _mm_blend_ps(_mm_loadu_ps(f + 8), v, 0b1001));
}

}  // namespace plenvu

#pragma GCC pop_options

#endif
