/*
 * Checks the colour-temperature-to-RGB conversion against precomputed values. It also checks the
 * limiting of temperatures to 1000..40000 K and of channels to 0..255, and the per-channel
 * lightening done by colour filters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/colour/colour_temperature.h"

namespace plenvu {
namespace {

// Above 6600 K, red and green fall while blue stays 255. Below it, red stays 255 and blue reaches
// 0 by 1900 K.
TEST(KelvinToRgb, HandComputedTemperatures) {
  const struct {
    float kelvin, r, g, b;
  } cases[] = {
      {6600, 255, 255, 255},  // exactly white: green's logarithm passes 255 and is limited
      {6550, 255, 254.872314f, 251.295471f},
      {1000, 255, 67.9204178f, 0},
      {500, 255, 67.9204178f, 0},  // limited to 1000 K
      {1900, 255, 131.766144f, 0},
      {2000, 255, 136.868332f, 13.9040699f},
      {3000, 255, 177.200272f, 109.917244f},
      {30000, 158.877289f, 190.473862f, 255},
      {40000, 151.674377f, 185.529266f, 255},
      {50000, 151.674377f, 185.529266f, 255},  // limited to 40000 K
  };
  for (const auto& c : cases) {
    float r, g, b;
    KelvinToRgb(c.kelvin, r, g, b);
    SCOPED_TRACE(c.kelvin);
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_FLOAT_EQ(g, c.g);
    EXPECT_FLOAT_EQ(b, c.b);
  }
}

TEST(KelvinToRgb, NeutralSettingIsNotWhite) {
  float r, g, b;
  KelvinToRgb(6550, r, g, b);
  EXPECT_NE(g, 255.0f);
  EXPECT_NE(b, 255.0f);
}

TEST(KelvinToRgb, ResultsStayInRangeOverTheSetterAndBeyond) {
  // Negative, zero, NaN and very large inputs, and values on either side of 6600 K, must all still
  // give every channel within 0..255.
  for (float k : {-100.0f, 0.0f, std::nanf(""), 3000.0f, 6599.0f, 6601.0f, 1e9f}) {
    float r, g, b;
    KelvinToRgb(k, r, g, b);
    for (float c : {r, g, b}) {
      EXPECT_GE(c, 0.0f) << k;
      EXPECT_LE(c, 255.0f) << k;
    }
  }
}

// Each channel moves toward 255 by its opacity percent, so 100 + (255 - 100) * 50 / 100 = 177.5.
TEST(ApplyColorFilters, LightensEachChannelByItsOpacity) {
  const struct {
    float in[3], opacity[3], out[3];
  } cases[] = {
      {{100, 50, 20}, {50, 0, 0}, {177.5f, 50, 20}},
      {{100, 50, 20}, {0, 0, 0}, {100, 50, 20}},
      {{100, 50, 20}, {100, 100, 100}, {255, 255, 255}},
      {{0, 255, 10}, {10, 10, 20}, {25.5f, 255, 59}},
  };
  for (const auto& c : cases) {
    float r = c.in[0], g = c.in[1], b = c.in[2];
    ApplyColorFilters(r, g, b, c.opacity[0], c.opacity[1], c.opacity[2]);
    EXPECT_FLOAT_EQ(r, c.out[0]);
    EXPECT_FLOAT_EQ(g, c.out[1]);
    EXPECT_FLOAT_EQ(b, c.out[2]);
  }
}

}  // namespace
}  // namespace plenvu
