#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/curve_sampling.h"
#include "engine/weight_curves.h"

namespace plenvu {
namespace {

struct CurveCase {
  const char* name;
  float (*curve)(float);
  float x;
  double expected;
};

TEST(WeightCurves, HandComputedValues) {
  const double logNorm = double(float(std::log10(256.0)));
  const CurveCase cases[] = {
      {"LinearUp 0", WeightLinearUp, 0, 0},
      {"LinearUp 255", WeightLinearUp, 255, 1},
      {"LinearDown 51", WeightLinearDown, 51, 0.8},
      {"ParabolaValley 0", WeightParabolaValley, 0, 1},
      {"ParabolaValley 127.5", WeightParabolaValley, 127.5f, 0},
      {"ParabolaPeak 127.5", WeightParabolaPeak, 127.5f, 1},
      {"ParabolaPeak 0", WeightParabolaPeak, 0, 0},
      {"ParabolaPeak 255", WeightParabolaPeak, 255, 0},
      {"LogUp -5", WeightLogUp, -5, 0},
      {"LogUp 255", WeightLogUp, 255, 1},
      {"LogUp 9", WeightLogUp, 9, 1.0 / logNorm},
      {"LogDown 9", WeightLogDown, 9, 1.0 - 1.0 / logNorm},
      {"LogUpMirrored 255", WeightLogUpMirrored, 255, 1},
      {"LogUpMirrored 246", WeightLogUpMirrored, 246, 1.0 - 1.0 / logNorm},
      {"LogDownMirrored 246", WeightLogDownMirrored, 246, 1.0 / logNorm},
      {"SigmoidUp 0", WeightSigmoidUp, 0, 0},
      {"SigmoidUp 127.5", WeightSigmoidUp, 127.5f, 0.5},
      {"SigmoidUp 255", WeightSigmoidUp, 255, 1},
      {"SigmoidDown 0", WeightSigmoidDown, 0, 1},
      {"SigmoidDown 255", WeightSigmoidDown, 255, 0},
      {"SigmoidDeviation 0", WeightSigmoidDeviation, 0, 0},
      {"SigmoidDeviation 255", WeightSigmoidDeviation, 255, 1},  // as written: 2 - 1
      {"SigmoidDeviation 127.5", WeightSigmoidDeviation, 127.5f, 0.5},
      {"PowerBump 0", WeightPowerBump, 0, 0},
      {"PowerBump -10", WeightPowerBump, -10, 0},
      {"PowerBump 20", WeightPowerBump, 20, 0.8730982018 * std::exp(-1.0)},
      {"PowerBumpMirrored 255", WeightPowerBumpMirrored, 255, 0},
      {"PowerBumpMirrored 235", WeightPowerBumpMirrored, 235, 0.8730982018 * std::exp(-1.0)},
  };
  for (const CurveCase& c : cases) EXPECT_NEAR(c.curve(c.x), c.expected, 2e-7) << c.name;
}

TEST(WeightCurves, PowerBumpPeaksNearThirty) {
  EXPECT_NEAR(WeightPowerBump(30), 0.358, 5e-4);
  EXPECT_LT(WeightPowerBump(29), WeightPowerBump(30));
  EXPECT_LT(WeightPowerBump(31), WeightPowerBump(30));
}

TEST(WeightCurves, QuickPowerBumpIsTheCurveToTheBit) {
  // Every float of 0..2^12 a prime stride apart (the curve is 0 in float far
  // before the end), every float of one binade whole, and the values no
  // picture should hold. (All 2^32 floats agree as well; too slow to run here.)
  const auto expectSame = [](float x) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(WeightPowerBumpQuick(x)), std::bit_cast<std::uint32_t>(WeightPowerBump(x)))
        << std::hexfloat << x;
  };
  for (std::uint32_t b = 0; b <= std::bit_cast<std::uint32_t>(4096.0f); b += 251) expectSame(std::bit_cast<float>(b));
  for (std::uint32_t b = std::bit_cast<std::uint32_t>(16.0f); b < std::bit_cast<std::uint32_t>(32.0f); ++b)
    expectSame(std::bit_cast<float>(b));
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(), 1e30f, 0.99999994e30f, 1e38f,
                  std::numeric_limits<float>::max(), 14000.0f, 20.0f, 30.0f, 255.0f, -1.0f})
    expectSame(x);
}

TEST(WeightCurves, QuickLogCurvesAreTheCurvesToTheBit) {
  // Every float of 0..256 a prime stride apart, every float of one binade
  // whole, floats of the whole range far apart, values next to those where
  // the quick value lies nearest a float's rounding boundary, and the values
  // no picture should hold. (All 2^32 floats agree as well; too slow to run
  // here.)
  const auto expectSame = [](float x) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(WeightLogUpQuick(x)), std::bit_cast<std::uint32_t>(WeightLogUp(x)))
        << std::hexfloat << x;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(WeightLogDownQuick(x)), std::bit_cast<std::uint32_t>(WeightLogDown(x)))
        << std::hexfloat << x;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(WeightLogDownMirroredQuick(x)),
              std::bit_cast<std::uint32_t>(WeightLogDownMirrored(x)))
        << std::hexfloat << x;
  };
  for (std::uint32_t b = 0; b <= std::bit_cast<std::uint32_t>(256.0f); b += 251) expectSame(std::bit_cast<float>(b));
  for (std::uint32_t b = std::bit_cast<std::uint32_t>(128.0f); b < std::bit_cast<std::uint32_t>(256.0f); b += 3)
    expectSame(std::bit_cast<float>(b));
  for (std::uint64_t b = 0; b < (std::uint64_t(1) << 32); b += 65521) expectSame(std::bit_cast<float>(std::uint32_t(b)));
  for (float x : {0x1.3a7022p-34f, 0x1.74b05cp-23f, 0x1.823facp-13f, 0x1.6d42cep-4f, 0x1.7b7462p+6f, 0x1.4649c8p+7f,
                  0x1.85ff94p+7f, 0x1.f9c08ap+7f, 0x1.fd2fc2p+7f}) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    for (std::uint32_t n = b - 4; n <= b + 4; ++n) expectSame(std::bit_cast<float>(n));
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.0f,
                  0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(), 1e30f, 0.99999994e30f, 1e38f,
                  std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 9.0f, 255.0f, 256.0f,
                  510.0f, -1.0f, -254.0f})
    expectSame(x);
}

TEST(WeightCurves, SigmoidStaysInUnitRangeAndRises) {
  float last = -1;
  for (int x = 0; x <= 255; ++x) {
    const float w = WeightSigmoidUp(float(x));
    EXPECT_GE(w, last);
    EXPECT_GE(w, -1e-7f);
    EXPECT_LE(w, 1.0f + 1e-7f);
    last = w;
  }
}

TEST(SampleEdgeCurve, StraightLineWithoutOffset) {
  std::vector<CurvePoint> pts(51);
  SampleEdgeCurve(pts, 100, 30, 0);
  for (int i = 0; i <= 50; ++i) {
    EXPECT_EQ(pts[i].y, 0.0f);
    EXPECT_FLOAT_EQ(pts[i].x, 2.0f * i);
  }
}

TEST(SampleEdgeCurve, BezierEndsAndTop) {
  std::vector<CurvePoint> pts(101);
  SampleEdgeCurve(pts, 200, 100, 40);
  EXPECT_EQ(pts.front().x, 0.0f);
  EXPECT_EQ(pts.front().y, 0.0f);
  EXPECT_FLOAT_EQ(pts.back().x, 200.0f);
  EXPECT_NEAR(pts.back().y, 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(pts[50].y, 30.0f);  // 0.75 * offset at t = 1/2
  EXPECT_FLOAT_EQ(pts[50].x, 112.5f);  // 3/8 (P1.x + P2.x) + 200/8
  std::vector<CurvePoint> one(1);
  SampleEdgeCurve(one, 10, 5, 3);  // a single point cannot divide by n = 0
  EXPECT_EQ(one[0].x, 0.0f);
}

TEST(InterpolateCurve, Cases) {
  const std::vector<CurvePoint> pts = {{0, 0}, {10, 5}, {10, 7}, {20, 1}};
  struct Case {
    float x;
    float expected;
  } cases[] = {
      {10, 5},     // at a sample: its y (first segment whose right end reaches x)
      {5, 2.5f},   // inside the first segment
      {15, 4},     // after the vertical step: from (10,7) to (20,1)
      {-2, -1},    // left of the first point: extrapolates
      {25, 0},     // past the last point
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(InterpolateCurve(pts, c.x), c.expected) << c.x;
  const std::vector<CurvePoint> twin = {{3, 4}, {3, 9}};
  EXPECT_EQ(InterpolateCurve(twin, 3), 4.0f);
  EXPECT_EQ(InterpolateCurve(std::vector<CurvePoint>{{1, 1}}, 1), 0.0f);
}

}  // namespace
}  // namespace plenvu
