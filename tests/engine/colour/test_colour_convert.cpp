/*
 * Checks RGB-to-HSV and HSV-to-RGB conversion against hand-worked colours, the edge cases of hue
 * wrapping and undefined hue, an exhaustive 8-bit round trip, and the per-pixel image conversion.
 * Hue is a fraction of a turn in [0, 1), with -1 marking a grey whose hue is undefined. S is (max
 * - min) / max, and V is the largest channel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/colour/colour_convert.h"

namespace plenvu {
namespace {

// One colour given in both spaces; each test reads the pair in one direction only.
struct RgbHsvCase {
  TRgbF rgb;
  THsvF hsv;
};

TEST(RgbToHsv, HandComputedColours) {
  // For example, {200, 100, 150} has red as the largest channel and delta 100. Then (G - B) /
  // delta = -0.5, and divided by 6 that is -1/12, which wraps to 11/12; S = 100 / 200.
  const RgbHsvCase cases[] = {
      {{10, 10, 10}, {-1, 0, 10}},
      {{0, 0, 0}, {-1, 0, 0}},
      {{255, 0, 0}, {0, 1, 255}},
      {{0, 255, 0}, {2.0f / 6, 1, 255}},
      {{0, 0, 255}, {4.0f / 6, 1, 255}},
      {{255, 255, 0}, {1.0f / 6, 1, 255}},   // red and green tie: red counts as largest
      {{255, 0, 255}, {5.0f / 6, 1, 255}},   // negative hue wrapped by adding 1
      {{100, 50, 0}, {1.0f / 12, 1, 100}},
      {{200, 100, 150}, {11.0f / 12, 0.5f, 200}},
      {{0, 100, 200}, {(0 - 100) / 200.0f / 6 + 4.0f / 6, 1, 200}},
  };
  for (const auto& c : cases) {
    const THsvF got = RgbToHsv(c.rgb);
    SCOPED_TRACE(testing::Message() << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B);
    EXPECT_FLOAT_EQ(got.H, c.hsv.H);
    EXPECT_FLOAT_EQ(got.S, c.hsv.S);
    EXPECT_FLOAT_EQ(got.V, c.hsv.V);
  }
}

TEST(RgbToHsv, HueJustBelowRedIsStoredAsZeroNotOne) {
  // (G - B) / delta is a hair below 0; +1 rounds to exactly 1.0f as a float.
  const THsvF hsv = RgbToHsv(TRgbF{255, 0, 1e-6f});
  EXPECT_EQ(hsv.H, 0.0f);
  const TRgbF back = HsvToRgb(hsv);
  EXPECT_FLOAT_EQ(back.R, 255);
  EXPECT_NEAR(back.G, 0, 1e-3);
  EXPECT_NEAR(back.B, 0, 1e-3);
}

TEST(HsvToRgb, HandComputedColours) {
  // An H of -1 or an S of 0 gives the grey (V, V, V), whatever the other component is.
  const RgbHsvCase cases[] = {
      {{100, 100, 100}, {-1, 0.5f, 100}},
      {{255, 0, 127.5f}, {5.5f / 6, 1, 255}},
      {{50, 50, 50}, {0, 0, 50}},
      {{255, 255, 0}, {1.0f / 6, 1, 255}},
      {{0, 200, 200}, {0.5f, 1, 200}},
      {{100, 75, 50}, {1.0f / 12, 0.5f, 100}},
      // Sector 6 (H = 1) takes the last branch as sector 5 does: (V, p, q).
      {{255, 0, 255}, {1.0f, 1, 255}},
  };
  for (const auto& c : cases) {
    const TRgbF got = HsvToRgb(c.hsv);
    SCOPED_TRACE(testing::Message() << c.hsv.H << "," << c.hsv.S << "," << c.hsv.V);
    EXPECT_NEAR(got.R, c.rgb.R, 1e-4);
    EXPECT_NEAR(got.G, c.rgb.G, 1e-4);
    EXPECT_NEAR(got.B, c.rgb.B, 1e-4);
  }
}

TEST(HsvToRgb, NanHueGivesNoUndefinedSector) {
  const TRgbF got = HsvToRgb(THsvF{std::nanf(""), 0.5f, 100});
  EXPECT_EQ(got.R, 100.0f);  // the last branch: (V, p, q)
}

TEST(RgbHsv, EveryEightBitColourSurvivesTheRoundTrip) {
  long failures = 0;
  // Walks all 256^3 8-bit colours, so one counter replaces millions of separate expectations.
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        const THsvF hsv = RgbToHsv(TRgbF{float(r), float(g), float(b)});
        // A hue outside [0, 1) counts as a failure unless it is the grey marker -1. A channel that
        // does not round back to its starting integer is also a failure.
        if (!(hsv.H == -1.0f || (hsv.H >= 0.0f && hsv.H < 1.0f))) ++failures;
        const TRgbF back = HsvToRgb(hsv);
        if (std::nearbyint(back.R) != r || std::nearbyint(back.G) != g ||
            std::nearbyint(back.B) != b)
          ++failures;
      }
  EXPECT_EQ(failures, 0);
}

TEST(RgbImageToHsv, ConvertsEveryPixelAndTakesTheSize) {
  TmatrixRGB rgb(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) rgb(x, y) = TRgbF{float(40 * x), float(90 * y), 17};
  TmatrixHSV hsv;
  // hsv starts empty, so the call must size it from rgb.
  RgbImageToHsv(rgb, hsv);
  ASSERT_EQ(hsv.Width(), 3);
  ASSERT_EQ(hsv.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const THsvF want = RgbToHsv(rgb(x, y));
      EXPECT_EQ(hsv(x, y).H, want.H);
      EXPECT_EQ(hsv(x, y).S, want.S);
      EXPECT_EQ(hsv(x, y).V, want.V);
    }
}

}  // namespace
}  // namespace plenvu
