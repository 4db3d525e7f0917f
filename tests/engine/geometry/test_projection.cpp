/*
 * Tests ApplyProjection, the move driven by a horizontal and a vertical counter, on seeded noise
 * and coordinate bitmaps. Zero counters copy the source, and any nonzero counter makes
 * ProjectionActive true. Applying both counters at once gives the vertical pass followed by the
 * horizontal pass, with the same overshoot record, while the reverse order differs. At full
 * resolution each counter acts as counter times scale. The checks also cover one vertical step at
 * the middle row and in-place calls, with and without a spare bitmap.
 */
#include <gtest/gtest.h>

#include "tests/engine/geometry/geometry_fixtures.h"
#include "engine/geometry/projection.h"

namespace plenvu {
namespace {

GeometryContext MakeContext(bool full, int w, int h, float scale = 1.0f) {
  return full ? test::FullContext(w, h, scale) : test::PreviewContext(w, h);
}

// The destination starts 3 x 3 and filled, so the equality shows the copy replaces both its size
// and its pixels.
TEST(ApplyProjection, NeutralCountersCopySource) {
  const Bitmap32 src = test::NoiseBitmap(21, 17);
  GeometryContext ctx = test::PreviewContext(21, 17);
  Bitmap32 dst(3, 3, 0x01020304u);
  ApplyProjection(ctx, 0, 0, src, dst);
  EXPECT_EQ(dst, src);
  EXPECT_FALSE(ProjectionActive(ctx, 0, 0));
  EXPECT_TRUE(ProjectionActive(ctx, 0, -1));
  EXPECT_TRUE(ProjectionActive(ctx, 2, 0));
}

struct CounterCase {
  int px, py;
  bool full;
};

// Cases mix signs and axes in both the preview and full-resolution modes.
const CounterCase kBothCounters[] = {
    {3, 2, false}, {-4, 5, false}, {1, -7, false}, {6, 6, true}, {-2, -3, true},
};

TEST(ApplyProjection, BothCountersAreHorizontalPassOfVerticalPass) {
  const Bitmap32 src = test::NoiseBitmap(64, 48);
  for (const CounterCase& c : kBothCounters) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " full=" << c.full);
    GeometryContext both = MakeContext(c.full, 64, 48, 1.0f);
    // A copy of the context, so the two passes add their overshoot to the same starting record
    // that the single call uses.
    GeometryContext passes = both;
    Bitmap32 together, vertical, chained;
    ApplyProjection(both, c.px, c.py, src, together);
    ApplyProjection(passes, 0, c.py, src, vertical);
    ApplyProjection(passes, c.px, 0, vertical, chained);
    EXPECT_EQ(together, chained);
    EXPECT_EQ(both.FOvershootRect, passes.FOvershootRect);

    // The other order gives another picture.
    GeometryContext other = MakeContext(c.full, 64, 48, 1.0f);
    Bitmap32 horizontal, reversed;
    ApplyProjection(other, c.px, 0, src, horizontal);
    ApplyProjection(other, 0, c.py, horizontal, reversed);
    // Horizontal first, then vertical: the passes do not commute.
    EXPECT_NE(together, reversed);
  }
}

struct ScaleCase {
  float scale;
  int px, py;
  int equivalentPx, equivalentPy;  // at scale 1
};

// Each case pairs a scaled call with the plain counters it should equal: at scale 4, py 3 acts as
// 12; at scale 2.5, px 2 acts as 5; and px -1 at scale 4 acts as -4.
const ScaleCase kScaleCases[] = {
    {4.0f, 0, 3, 0, 12},
    {2.5f, 2, 0, 5, 0},
    {4.0f, -1, 3, -4, 12},
};

TEST(ApplyProjection, FullResolutionScalesTheSteps) {
  const Bitmap32 src = test::NoiseBitmap(96, 72);
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(c.scale);
    GeometryContext scaled = test::FullContext(24, 18, c.scale);
    GeometryContext plain = test::FullContext(96, 72, 1.0f);
    Bitmap32 a, b;
    ApplyProjection(scaled, c.px, c.py, src, a);
    ApplyProjection(plain, c.equivalentPx, c.equivalentPy, src, b);
    EXPECT_EQ(a, b);
  }
}

// With 600 rows, green (y & 255) differs between rows 300 and 301, so the middle-row check can
// tell a one-row lift; row 0 must not move.
TEST(ApplyProjection, OneVerticalStepLiftsTheMiddleRowByOneRow) {
  // The bump is 1 in the middle row; the middle column does not lean.
  const Bitmap32 src = test::CoordinateBitmap(60, 600);
  GeometryContext ctx = test::PreviewContext(60, 600);
  Bitmap32 dst;
  ApplyProjection(ctx, 0, 1, src, dst);
  EXPECT_EQ(dst.Pixel(30, 300), src.Pixel(30, 301));
  EXPECT_EQ(dst.Pixel(30, 0), src.Pixel(30, 0));
}

TEST(ApplyProjection, SourceAndDestinationMayBeOneBitmap) {
  const Bitmap32 src = test::NoiseBitmap(30, 20);
  GeometryContext ctx = test::PreviewContext(30, 20);
  Bitmap32 expected, inPlace = src;
  ApplyProjection(ctx, 2, 3, src, expected);
  ApplyProjection(ctx, 2, 3, inPlace, inPlace);
  EXPECT_EQ(inPlace, expected);
}

// In place with a spare bitmap: the same picture as ApplyProjection's, and
// the same overshoot record.
TEST(ApplyProjection, InPlaceWithASpareGivesTheSamePicture) {
  // Adds single-axis cases and zero counters at full resolution, where the in-place path must
  // still give the copy.
  const CounterCase cases[] = {{3, 2, false}, {-4, 0, false}, {0, 5, false}, {6, -6, true}, {0, -3, true},
                               {2, 0, true},  {0, 0, true}};
  const Bitmap32 src = test::NoiseBitmap(64, 48);
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " full=" << c.full);
    GeometryContext apart = MakeContext(c.full, 64, 48, 1.0f), inPlace = apart;
    Bitmap32 expected;
    ApplyProjection(apart, c.px, c.py, src, expected);
    // The spare is 5 x 5, so its starting size does not matter to the result.
    Bitmap32 picture = src, spare(5, 5);
    ApplyProjectionInPlace(inPlace, c.px, c.py, picture, spare);
    EXPECT_EQ(picture, expected);
    EXPECT_EQ(inPlace.FOvershootRect, apart.FOvershootRect);
  }
}

}  // namespace
}  // namespace plenvu
