/*
 * Tests ApplyRotation on seeded noise bitmaps in both the preview and full-resolution modes. Turns
 * of 90, -90 and 180 degrees on odd squares must move pixels exactly. A zero angle copies the
 * source and leaves RotationActive false. Other angles must match, pixel for pixel and in
 * overshoot record, a polar map that reads each pixel through SampleMirrored. A positive angle
 * shrinks the overshoot record only in preview, and rotating a bitmap into itself gives the same
 * result as rotating into another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/engine/geometry/geometry_fixtures.h"
#include "engine/geometry/mirror_sampler.h"
#include "engine/geometry/rotation.h"

namespace plenvu {
namespace {

// dest(x, y) := src(map(x, y)) for odd n x n squares turned by whole quarters.
struct QuarterTurn {
  // Angle of the turn and the source column and row each destination pixel of an n x n square must
  // read.
  float degrees;
  int (*srcX)(int x, int y, int n);
  int (*srcY)(int x, int y, int n);
};

// For 90 degrees and n = 3, destination (0, 0) reads source (n - 1 - y, x) = (2, 0).
const QuarterTurn kQuarterTurns[] = {
    {90, [](int, int y, int n) { return n - 1 - y; }, [](int x, int, int) { return x; }},
    {-90, [](int, int y, int) { return y; }, [](int x, int, int n) { return n - 1 - x; }},
    {180, [](int x, int, int n) { return n - 1 - x; }, [](int, int y, int n) { return n - 1 - y; }},
};

TEST(ApplyRotation, QuarterTurnsOfOddSquaresMovePixelsExactly) {
  // Odd sizes put the centre n / 2 on the middle pixel, so a quarter turn lands every pixel on
  // another whole pixel.
  for (bool full : {false, true})
    for (int n : {1, 3, 7, 31})
      for (const QuarterTurn& t : kQuarterTurns) {
        SCOPED_TRACE(testing::Message() << "n=" << n << " deg=" << t.degrees << " full=" << full);
        const Bitmap32 src = test::NoiseBitmap(n, n);
        GeometryContext ctx = full ? test::FullContext(n, n, 1) : test::PreviewContext(n, n);
        Bitmap32 dst;
        ApplyRotation(ctx, t.degrees, src, dst);
        ASSERT_EQ(dst.Width(), n);
        for (int y = 0; y < n; ++y)
          for (int x = 0; x < n; ++x)
            ASSERT_EQ(dst.Pixel(x, y), src.Pixel(t.srcX(x, y, n), t.srcY(x, y, n))) << x << "," << y;
      }
}

TEST(ApplyRotation, ZeroAngleCopiesSource) {
  const Bitmap32 src = test::NoiseBitmap(13, 9);
  GeometryContext ctx = test::PreviewContext(13, 9);
  // Pre-filled 4 x 4, so the copy must replace both size and pixels.
  Bitmap32 dst(4, 4, 0x12345678u);
  ApplyRotation(ctx, 0.0f, src, dst);
  EXPECT_EQ(dst, src);
  EXPECT_FALSE(RotationActive(ctx, 0.0f));
  EXPECT_TRUE(RotationActive(ctx, 0.5f));
}

// The map as first written: polar coordinates about the centre, one atan2,
// sqrt, cos and sin per pixel.
Bitmap32 PolarRotation(GeometryContext& ctx, float degrees, const Bitmap32& src) {
  // Integer centre: for 61 x 40 it is (30, 20).
  const int w = src.Width(), h = src.Height(), cx = w / 2, cy = h / 2;
  const double a = double(degrees) * std::numbers::pi / 180.0;
  Bitmap32 dst(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double r = std::sqrt(double(cy - y) * (cy - y) + double(x - cx) * (x - cx));
      // Below the centre the angle is taken from the mirrored offset plus pi, which points the
      // same way as the direct atan2.
      const double theta = y <= cy ? std::atan2(double(cy - y), double(x - cx))
                                   : std::atan2(double(y - cy), double(cx - x)) + std::numbers::pi;
      // Each destination pixel reads the source at its own angle turned back by the rotation.
      const double phi = theta - a;
      // Rows grow downward, so the source row is cy minus r sin(phi).
      dst.SetPixel(x, y, SampleMirrored(ctx, src, cx + r * std::cos(phi), cy - r * std::sin(phi)));
    }
  return dst;
}

TEST(ApplyRotation, AffineFormAgreesWithPolarMap) {
  const Bitmap32 src = test::NoiseBitmap(61, 40);
  for (bool full : {false, true})
    for (float deg : {0.5f, -0.1f, 7.3f, 12.25f, 30.0f, -30.0f}) {
      SCOPED_TRACE(testing::Message() << "deg=" << deg << " full=" << full);
      // Nonzero fill sines; the slow context is a copy, so both start with the same overshoot
      // record.
      GeometryContext fast = full ? test::FullContext(61, 40, 1) : test::PreviewContext(61, 40);
      fast.FillSinLeft = 0.3f;
      fast.FillSinRight = -0.2f;
      GeometryContext slow = fast;
      Bitmap32 dst;
      ApplyRotation(fast, deg, src, dst);
      EXPECT_EQ(dst, PolarRotation(slow, deg, src));
      // The two paths must also fold past the edges identically, since overshoot is only recorded
      // where a fold lands.
      EXPECT_EQ(fast.FOvershootRect, slow.FOvershootRect);
    }
}

TEST(ApplyRotation, PositiveAngleRecordsOvershootInPreviewOnly) {
  // Turning 80 x 60 by 10 degrees folds at every side, so in preview every bound moves inward from
  // its reset value.
  const Bitmap32 src = test::NoiseBitmap(80, 60);
  GeometryContext preview = test::PreviewContext(80, 60);
  GeometryContext full = test::FullContext(80, 60, 1);
  Bitmap32 dst;
  ApplyRotation(preview, 10.0f, src, dst);
  ApplyRotation(full, 10.0f, src, dst);
  const OvershootRect& o = preview.FOvershootRect;
  EXPECT_GT(o.Left, 0);
  EXPECT_GT(o.Top, 0);
  EXPECT_LT(o.Right, 79);
  EXPECT_LT(o.Bottom, 59);
  // At full resolution the record stays at its reset value, -1 and -1 with width and height.
  EXPECT_EQ(full.FOvershootRect, (OvershootRect{-1, -1, 80, 60}));
}

TEST(ApplyRotation, SourceAndDestinationMayBeOneBitmap) {
  const Bitmap32 src = test::NoiseBitmap(7, 7);
  GeometryContext ctx = test::PreviewContext(7, 7);
  Bitmap32 expected, inPlace = src;
  // A quarter turn of 7 x 7 reads almost every pixel from elsewhere, so writing in place would
  // show if reads saw already written pixels.
  ApplyRotation(ctx, 90.0f, src, expected);
  ApplyRotation(ctx, 90.0f, inPlace, inPlace);
  EXPECT_EQ(inPlace, expected);
}

}  // namespace
}  // namespace plenvu
