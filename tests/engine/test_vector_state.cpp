#include <gtest/gtest.h>

#include "engine/vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace plenvu {
namespace {

// Code built for AVX keeps 256-bit values in registers; the clear must not
// take their upper halves with it.
__attribute__((target("avx"))) float SumAcrossTheClear(float x) {
  const __m256 v = _mm256_set_ps(x, 2 * x, 3 * x, 4 * x, 5 * x, 6 * x, 7 * x, 8 * x);
  ClearUpperVectorState();
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, _mm256_add_ps(v, v));
  float sum = 0;
  for (float f : lanes) sum += f;
  return sum;
}

TEST(ClearUpperVectorState, KeepsTheValuesOfCodeBuiltForAvx) {
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "no AVX";
  volatile float x = 1.0f;
  EXPECT_EQ(SumAcrossTheClear(x), 72.0f);
}

}  // namespace
}  // namespace plenvu
#endif
