#include <gtest/gtest.h>

#include "engine/resample.h"

namespace plenvu {
namespace {

TEST(ScaleAreaAverage, AveragesCoveredPixels) {
  Bitmap32 src(4, 2);
  // Left half black, right half white: a 2x1 result holds one of each.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, x < 2 ? MakeColor32(0, 0, 0) : MakeColor32(255, 255, 255));
  Bitmap32 dst = ScaleAreaAverage(src, 2, 1);
  EXPECT_EQ(dst.Pixel(0, 0), MakeColor32(0, 0, 0));
  EXPECT_EQ(dst.Pixel(1, 0), MakeColor32(255, 255, 255));
  // Three cells over four pixels: the middle cell straddles the edge.
  dst = ScaleAreaAverage(src, 3, 1);
  EXPECT_EQ(RedOf(dst.Pixel(1, 0)), 128u);  // 127.5 rounds half to even
}

TEST(ScaleAreaAverage, EmptyAndIdentity) {
  EXPECT_TRUE(ScaleAreaAverage(Bitmap32(), 10, 10).Empty());
  EXPECT_TRUE(ScaleAreaAverage(Bitmap32(3, 3), 0, 10).Empty());
  Bitmap32 src(3, 2, MakeColor32(1, 2, 3));
  src.SetPixel(2, 1, MakeColor32(9, 8, 7));
  EXPECT_EQ(ScaleAreaAverage(src, 3, 2), src);
}

}  // namespace
}  // namespace plenvu
