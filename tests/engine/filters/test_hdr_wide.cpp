#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/filters/hdr_wide.h"
#include "engine/filters/wide_rows.h"
#include "engine/weight_curves.h"

namespace plenvu {
namespace {

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Floats either side of the values where the quick logarithm lies nearest a
// float's rounding boundary and leaves the answer to the curve itself.
const float kRoundingEdges[] = {0x1.3a7022p-34f, 0x1.74b05cp-23f, 0x1.823facp-13f, 0x1.6d42cep-4f, 0x1.7b7462p+6f,
                                0x1.4649c8p+7f,  0x1.85ff94p+7f,  0x1.f9c08ap+7f,  0x1.fd2fc2p+7f};

std::vector<float> Around(float x, int floats) {
  std::vector<float> v;
  const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
  for (std::uint32_t n = b - std::uint32_t(floats); n <= b + std::uint32_t(floats); ++n)
    v.push_back(std::bit_cast<float>(n));
  return v;
}

// What a V plane past sharpening holds, and what it never should: noise of
// full precision over the range, its ends, values next to the quick
// logarithm's rounding edges (for the mirrored curve: values mirrored onto
// them), the floats around the value whose lower bound's first guess is 0,
// denormals, negatives, the ends of the quick range, infinities and NaN.
std::vector<float> TestValues() {
  std::vector<float> v;
  std::mt19937 rng(424242);
  std::uniform_real_distribution<float> any(0.0f, 255.0f);
  for (int i = 0; i < 4000; ++i) v.push_back(any(rng));
  for (float edge : kRoundingEdges) {
    for (float x : Around(edge, 4)) v.push_back(x);
    for (float x : Around(float(255.0 - double(edge)), 4)) v.push_back(x);
  }
  // v - (6 + WeightLogDown(v)) turns from negative to positive here.
  float lo = 6.0f, hi = 8.0f;
  while (std::nextafter(lo, hi) < hi) {
    const float mid = std::bit_cast<float>((std::bit_cast<std::uint32_t>(lo) + std::bit_cast<std::uint32_t>(hi)) / 2);
    (double(mid) - (6.0 + double(WeightLogDown(mid))) < 0 ? lo : hi) = mid;
  }
  for (float x : Around(lo, 40)) v.push_back(x);
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::min(), 1e-30f, 1.0f, 254.99998f, 255.0f, 255.00002f, 256.0f, 510.0f,
                  0.99999994e30f, 1e30f, 1e38f, std::numeric_limits<float>::max(), -1.0f, -1.3f, -254.0f, inf, -inf,
                  std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()})
    v.push_back(x);
  std::shuffle(v.begin() + 4000, v.end(), rng);
  return v;
}

// Runs `wide` over values[first, first + count) and checks each lane it
// settles against `expectSame(value, lane result)`; returns how many it
// settled. The unsettled positions must be each lane not settled, once, in
// order.
template <class Result, class Wide, class Expect>
int CheckLanes(const std::vector<float>& values, int first, int count, Wide&& wide, Expect&& expectSame) {
  std::vector<Result> out(std::size_t(count) + 1);
  std::vector<int> unsettled(std::size_t(count) + 1, -1);
  const int left = wide(values.data() + first, count, out.data(), unsettled.data());
  EXPECT_GE(left, 0);
  EXPECT_LE(left, count);
  std::vector<bool> settled(std::size_t(count), true);
  for (int i = 0; i < left; ++i) {
    EXPECT_TRUE(unsettled[i] >= 0 && unsettled[i] < count && (i == 0 || unsettled[i] > unsettled[i - 1]))
        << "position " << i << " of " << left;
    if (unsettled[i] >= 0 && unsettled[i] < count) settled[std::size_t(unsettled[i])] = false;
  }
  for (int i = 0; i < count; ++i)
    if (settled[std::size_t(i)]) expectSame(values[std::size_t(first + i)], out[std::size_t(i)], i);
  return count - left;
}

TEST(WideStopBounds, EveryLaneItSettlesHoldsThresholdsBounds) {
  if (!WideFilterRows()) GTEST_SKIP() << "no AVX2 here";
  const std::vector<float> values = TestValues();
  const auto expectSame = [](float v, const StopBounds& b, int lane) {
    const Threshold th(v);
    EXPECT_TRUE(SameBits(b.low, th.low) && SameBits(b.high, th.high))
        << std::hexfloat << v << " in lane " << lane % 4 << ": " << b.low << ", " << b.high << " instead of " << th.low
        << ", " << th.high;
  };
  const auto wide = [](const float* v, int n, StopBounds* out, int* unsettled) {
    return WideStopBounds(v, n, out, unsettled);
  };
  // The whole set, and short runs from every start that end in a part of four.
  const int all = int(values.size());
  const int settled = CheckLanes<StopBounds>(values, 0, all, wide, expectSame);
  EXPECT_GT(settled, all * 9 / 10) << "the quick way is taken for most photo values";
  EXPECT_LT(settled, all) << "the values the scalar code works out slowly are left to it";
  for (int first = 4000; first + 7 <= all; first += 3)
    for (int count = 1; count <= 7; ++count) CheckLanes<StopBounds>(values, first, count, wide, expectSame);
}

}  // namespace
}  // namespace plenvu
