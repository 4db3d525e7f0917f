#include <gtest/gtest.h>

#include "engine/planes.h"

namespace plenvu {
namespace {

// The planes' storage leaves cells unset until written: a resize must still
// keep the cells it keeps and give every new one its zero.
TEST(Plane, ResizeKeepsTheCellsItKeepsAndZeroesNewOnes) {
  TmatrixHSV hsv(3, 2);
  hsv.Fill(THsvF{0.5f, 0.25f, 7.0f});
  hsv.Resize(3, 1);
  hsv.Resize(3, 4);
  ASSERT_EQ(hsv.Size(), 12u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      const float expected = y == 0 ? 7.0f : 0.0f;
      EXPECT_EQ(hsv(x, y).V, expected) << x << "," << y;
      EXPECT_EQ(hsv(x, y).H, y == 0 ? 0.5f : 0.0f) << x << "," << y;
    }
  TMatrix v(2, 2);
  v.Fill(3.0f);
  v.Resize(0, 5);
  EXPECT_TRUE(v.Empty());
  EXPECT_EQ(v.Width(), 0);
  v.Resize(2, 3);
  for (std::size_t i = 0; i < v.Size(); ++i) EXPECT_EQ(v.Data()[i], 0.0f) << i;
  const TMatrix copy = v;
  EXPECT_EQ(copy.Size(), 6u);
}

TEST(Plane, ResizeForOverwriteTakesTheSizeRules) {
  TmatrixRGB rgb;
  rgb.ResizeForOverwrite(4, 3);
  EXPECT_EQ(rgb.Width(), 4);
  EXPECT_EQ(rgb.Height(), 3);
  EXPECT_EQ(rgb.Size(), 12u);
  rgb.ResizeForOverwrite(-1, 3);
  EXPECT_TRUE(rgb.Empty());
  EXPECT_EQ(rgb.Height(), 0);
}

}  // namespace
}  // namespace plenvu
