/*
 * Tests the steps that build the value and saturation tone tables. Each test starts from an
 * identity value table (entries 0..1020 at quarter steps of V, so entry 400 is 100) or a
 * saturation table in steps of 1/1020, applies one step and checks chosen entries against that
 * step's formula. ClampLut's limits of 0.01..254.99 appear in several checks. The last block
 * checks RoundHalfEven against std::nearbyint over halves, eighths, large magnitudes, NaN and
 * infinity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tone/tone_table_steps.h"
#include "engine/weight_curves.h"

namespace plenvu {
namespace {

ToneTable Identity() {
  ToneTable t;
  ResetValueTable(t);
  return t;
}

// These are the limits ClampLut keeps, checked on every entry.
void ExpectClamped(const ToneTable& t) {
  for (float v : t) {
    EXPECT_GE(v, 0.01f);
    EXPECT_LE(v, 254.99f);
  }
}

TEST(ToneTables, ResetAndIndexing) {
  ToneTable v = Identity(), s;
  ResetSaturationTable(s);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1020], 255.0f);
  EXPECT_EQ(v[3], 0.75f);
  EXPECT_EQ(s[1020], 1.0f);
  EXPECT_FLOAT_EQ(s[510], 0.5f);
  struct Case {
    double v;
    int index;
  } cases[] = {{255, 1020},   {0.125, 0},    {0.375, 2},      {-3, 0},   {300, 1020}, {NAN, 0},
               {127.6, 510},  {0.625, 2},    {254.875, 1020}, {254.625, 1018},
               {std::nextafter(0.125, 1.0), 1}, {INFINITY, 1020}, {-INFINITY, 0}};
  for (const Case& c : cases) EXPECT_EQ(ValueIndex(c.v), c.index) << c.v;
  EXPECT_EQ(SaturationIndex(1.0), 1020);
  EXPECT_EQ(SaturationIndex(NAN), 0);
  EXPECT_EQ(SaturationIndex(-0.5), 0);
}

TEST(ToneTables, ClampLutLimitsAndNaN) {
  ToneTable t = Identity();
  t[5] = NAN;
  t[6] = -4;
  t[7] = 1e9f;
  ClampLut(t);
  ExpectClamped(t);
  // NaN and anything at or below 0.01 become 0.01, a huge value becomes 254.99, and entries in
  // range such as [400] keep their value.
  EXPECT_EQ(t[5], 0.01f);
  EXPECT_EQ(t[0], 0.01f);
  EXPECT_EQ(t[7], 254.99f);
  EXPECT_EQ(t[400], 100.0f);
}

TEST(ToneTables, BrightnessMinus100) {
  ToneTable t = Identity();
  ApplyBrightnessContrast(t, -100, 1, ContrastButton::sbCont);
  ExpectClamped(t);
  // A brightness of -100 moves every V down by 100: entries up to V 100 hit the 0.01 floor, and V
  // 200 becomes 100.
  for (int i = 0; i <= 400; ++i) EXPECT_EQ(t[i], 0.01f) << i;
  EXPECT_FLOAT_EQ(t[800], 100.0f);
}

TEST(ToneTables, ContrastBands) {
  // Below 1 the buttons are ignored.
  ToneTable a = Identity(), b = Identity();
  // Below 1 the contrast is a plain factor whatever the button, so 100 becomes 50.
  ApplyBrightnessContrast(a, 0, 0.5f, ContrastButton::sbCont);
  ApplyBrightnessContrast(b, 0, 0.5f, ContrastButton::sbContL10);
  EXPECT_EQ(a, b);
  EXPECT_FLOAT_EQ(a[400], 50.0f);
  // 1.5 with the linear-down band: dark entries nearly x1.5, bright nearly x1.
  ToneTable c = Identity();
  ApplyBrightnessContrast(c, 0, 1.5f, ContrastButton::sbContL10);
  // The linear-down weight is close to 1 at V 2 and close to 0 at V 250.
  EXPECT_NEAR(c[8] / 2.0, 1.5, 0.01);
  EXPECT_NEAR(c[1000] / 250.0, 1.0, 0.01);
  EXPECT_FLOAT_EQ(c[400], float((WeightLinearDown(100) * 0.5 + 1) * 100));
}

TEST(ToneTables, GammaStepsAndLift) {
  ToneTable t = Identity();
  ApplyGamma0(t, 2);
  const double v = 255 * std::sqrt(100 / 255.0);
  EXPECT_FLOAT_EQ(t[400], float(v + v / (1 + v)));
  ExpectClamped(t);

  // Power-bump band: entries up to 15 get exponent 1, only the lift term.
  ToneTable g = Identity();
  ApplyBandGamma(g, 2, GammaButton::sbGammaM010);
  // Indexes 4, 20 and 60 are V 1, 5 and 15, all inside the band with exponent 1.
  for (int i : {4, 20, 60}) {
    const double x = i / 4.0;
    EXPECT_FLOAT_EQ(g[i], float(x + x / (1 + x))) << i;
  }
  EXPECT_GT(g[400], 100 + 100 / 101.0);  // the bump raises mid-dark entries

  // Full band: the same as the plain gamma.
  ToneTable f = Identity();
  ApplyBandGamma(f, 2, GammaButton::sbGamma);
  // The full band gives the same table as ApplyGamma0.
  EXPECT_EQ(f, t);
}

TEST(ToneTables, LevelsRange) {
  ToneTable t = Identity();
  ApplyLevelsRange(t, 50, 150, 10, 200);
  EXPECT_FLOAT_EQ(t[400], 105.0f);  // (100-50)/100*190+10
  EXPECT_EQ(t[0], 0.0f);            // -85 limited to 0
  EXPECT_EQ(t[1020], 255.0f);       // 390 limited to 255
  // A single-valued image (lo = hi) leaves the table as it was.
  ToneTable u = Identity();
  ApplyLevelsRange(u, 80, 80, 10, 200);
  EXPECT_EQ(u, Identity());
}

TEST(ToneTables, LevelsMiddle) {
  ToneTable t = Identity();
  // V 100 lies left of the knee at 128, so it scales by 64 / 128.
  ApplyLevelsMiddle(t, 64, 128, 255, 0);
  EXPECT_FLOAT_EQ(t[400], 50.0f);                                  // 64/128*100
  EXPECT_FLOAT_EQ(t[800], float((255 - 64) / 128.0 * 200 + 128 - 255));  // right of the knee
  ExpectClamped(t);
  ToneTable z = Identity();
  // A knee of 0 could divide by zero; the clamp checks show that no NaN is left.
  ApplyLevelsMiddle(z, 64, 0, 255, 0);  // a zero knee cannot leave NaN behind
  ExpectClamped(z);
}

TEST(ToneTables, MultiplySquareBlendLogLift) {
  ToneTable m = Identity();
  ApplyMultiply(m, 100, MultiplyButton::sbMnoz);
  EXPECT_FLOAT_EQ(m[400], float(100 * 100 / 255.0));  // full blend is v*v/255
  ToneTable s = Identity();
  ApplySquareBlend(s, 100);
  EXPECT_FLOAT_EQ(s[400], 100.0f);
  // ApplySquareBlend(s, 100) left s unchanged, so blend 0 now gives the full square.
  ApplySquareBlend(s, 0);
  EXPECT_FLOAT_EQ(s[400], float(100 * 100 / 255.0));
  ToneTable l = Identity();
  const float norm = float(std::log10(256.0));
  ApplyLogLift(l, 1);
  const double u = 100, d = 255 * std::log10(101.0) / norm - u, k = d / 156 + 1, w = u * k + d;
  // The table keeps w less 80% of its lift, that is u plus 20% of (w - u).
  EXPECT_FLOAT_EQ(l[400], float(w - (w - u) * 0.8));
  ExpectClamped(l);
}

TEST(ToneTables, SaturationFactorAndLogCorrection) {
  ToneTable s;
  ResetSaturationTable(s);
  ApplySaturationFactor(s, 1.5f);
  EXPECT_EQ(s[1020], 1.0f);
  // 340 / 1020 is one third, and times 1.5 this gives 0.5; [1020] is capped at 1.
  EXPECT_FLOAT_EQ(s[340], 0.5f);
  // A negative factor leaves every entry at 0.
  ApplySaturationFactor(s, -1);
  EXPECT_EQ(s[500], 0.0f);

  ToneTable n;
  BuildLogCorrectionTable(n, 100);  // neutral: the identity, clamped
  EXPECT_EQ(n[400], 100.0f);
  EXPECT_EQ(n[0], 0.01f);
  ToneTable c;
  BuildLogCorrectionTable(c, 200);
  // LogCorrection 200 is 100 above neutral, which gives the 100/400 scale.
  const double x = 100, d = (255 * std::log10(101.0) / std::log10(256.0) - x) * 100 / 400;
  EXPECT_FLOAT_EQ(c[400], float((x + d) * (d / 156 + 1)));
  ExpectClamped(c);
}

}  // namespace
}  // namespace plenvu

#include "engine/round_half_even.h"

namespace plenvu {
namespace {

TEST(RoundHalfEven, AgreesWithNearbyint) {
  const double fixed[] = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999999999999994, 127.5, 1020.5, 254.5,
                          -0.0, 4503599627370495.5, 4503599627370497.0, 1e300, -1e300, 3.0e15 + 0.5};
  // Each value must match std::nearbyint in the default rounding mode, -0.0 and the very large
  // values included.
  for (double v : fixed) EXPECT_EQ(RoundHalfEven(v), std::nearbyint(v)) << v;
  for (int i = -4000; i <= 4000; ++i) {
    // Every eighth from -500 to 500, which covers each half-way point in that range.
    const double v = i / 8.0;
    EXPECT_EQ(RoundHalfEven(v), std::nearbyint(v)) << v;
  }
  EXPECT_TRUE(std::isnan(RoundHalfEven(NAN)));
  EXPECT_EQ(RoundHalfEven(INFINITY), INFINITY);
}

}  // namespace
}  // namespace plenvu
