#include <gtest/gtest.h>

#include "engine/tone/levels_curve.h"

namespace plenvu {
namespace {

TEST(LevelsCurve, TwoStraightPiecesMeetingAtTheMiddle) {
  const LevelsCurve curve{20, 100, 240};
  const struct {
    double v, expected;
  } cases[] = {
      {0, 20},           // the minimum
      {64, 60},          // halfway up the first piece
      {128, 100},        // the middle
      {129, 101.09375},  // the second piece: 140 / 128 * 129 + 200 - 240
      {255, 238.90625},  // just short of the maximum
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(curve(c.v), c.expected) << c.v;
}

TEST(LevelsCurve, PicturesKeepTheirHueAndSaturation) {
  Bitmap32 source(4, 1);
  source.SetPixel(0, 0, MakeColor32(200, 100, 0));  // V 200 -> 178.75, the others in proportion
  source.SetPixel(1, 0, MakeColor32(128, 128, 128));
  source.SetPixel(2, 0, MakeColor32(0, 0, 0));
  source.SetPixel(3, 0, MakeColor32(255, 255, 255));
  Bitmap32 out;
  ApplyLevelsCurve(source, out, {20, 100, 240});
  ASSERT_EQ(out.Width(), 4);
  ASSERT_EQ(out.Height(), 1);
  EXPECT_EQ(out.Pixel(0, 0), MakeColor32(179, 89, 0));  // 89.375 rounds down
  EXPECT_EQ(out.Pixel(1, 0), MakeColor32(100, 100, 100));
  EXPECT_EQ(out.Pixel(2, 0), MakeColor32(20, 20, 20));
  EXPECT_EQ(out.Pixel(3, 0), MakeColor32(239, 239, 239));
}

}  // namespace
}  // namespace plenvu
