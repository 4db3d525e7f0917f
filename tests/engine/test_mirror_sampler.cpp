#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/mirror_sampler.h"
#include "engine/geometry_fixtures.h"

namespace plenvu {
namespace {

using test::CoordinateBitmap;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct MirrorCase {
  const char* name;
  bool full;
  double sinLeft, sinRight;
  double x, y;
  int readX, readY;  // -1: reads transparent black
  OvershootRect overshoot;  // after a reset to (-1, -1, 100, 50)
};

// Source 100 x 50. The preview rules mirror about W on the right but about
// H - 1 at the bottom and leave a one-pixel strip unmirrored: both intended.
const MirrorCase kMirrorCases[] = {
    {"full_left", true, 0, 0, -3, 10, 3, 10, {-1, -1, 100, 50}},
    {"full_right", true, 0, 0, 101, 10, 97, 10, {-1, -1, 100, 50}},
    {"full_top", true, 0, 0, 10, -4, 10, 4, {-1, -1, 100, 50}},
    {"full_bottom", true, 0, 0, 10, 52, 10, 46, {-1, -1, 100, 50}},
    {"full_last_column", true, 0, 0, 99, 49, 99, 49, {-1, -1, 100, 50}},
    {"full_left_sine", true, 0.5, 0, -10, 40, 10, 45, {-1, -1, 100, 50}},
    {"full_right_sine", true, 0, 0.5, 109, 10, 89, 15, {-1, -1, 100, 50}},
    {"preview_seam_left", false, 0, 0, -0.5, 10, -1, -1, {-1, -1, 100, 50}},
    {"preview_on_threshold", false, 0, 0, -1, 10, -1, -1, {-1, -1, 100, 50}},
    {"preview_left", false, 0, 0, -3, 10, 3, 10, {3, -1, 100, 50}},
    {"preview_right", false, 0, 0, 102, 10, 98, 10, {-1, -1, 98, 50}},
    {"preview_seam_right", false, 0, 0, 99.5, 10, -1, -1, {-1, -1, 100, 50}},
    {"preview_right_threshold", false, 0, 0, 100, 10, -1, -1, {-1, -1, 100, 50}},
    {"preview_right_just_past", false, 0, 0, 101, 10, 99, 10, {-1, -1, 99, 50}},
    {"preview_top", false, 0, 0, 10, -3.7, 10, -2, {-1, 3, 100, 50}},
    {"preview_bottom", false, 0, 0, 10, 52, 10, 46, {-1, -1, 100, 46}},
    {"preview_left_sine", false, 0.5, 0, -10, 40, 10, 45, {10, -1, 100, 50}},
    // Mirrored left, then past the right edge and mirrored back: only the
    // fold that lands inside is recorded, so the crop stays in the picture.
    {"preview_double_fold", false, 0, 0, -150, 10, 50, 10, {-1, -1, 50, 50}},
    // Mirrored but still outside: reads black and records nothing.
    {"preview_far_outside", false, 0, 0, 10, 200, -1, -1, {-1, -1, 100, 50}},
    {"preview_nan", false, 0, 0, kNaN, 10, -1, -1, {-1, -1, 100, 50}},
    {"preview_inf", false, 0, 0, -kInf, 10, -1, -1, {-1, -1, 100, 50}},
    {"preview_huge", false, 0.5, 0.5, -1e300, 1e300, -1, -1, {-1, -1, 100, 50}},
    {"full_nan", true, 0, 0, 10, kNaN, -1, -1, {-1, -1, 100, 50}},
    {"full_huge", true, 0, 0, 3e18, 10, -1, -1, {-1, -1, 100, 50}},
};

TEST(SampleMirrored, FoldsReadsAndRecordsOvershoot) {
  const Bitmap32 src = CoordinateBitmap(100, 50);
  for (const MirrorCase& c : kMirrorCases) {
    SCOPED_TRACE(c.name);
    GeometryContext ctx = c.full ? test::FullContext(100, 50, 1) : test::PreviewContext(100, 50);
    ctx.FillSinLeft = float(c.sinLeft);
    ctx.FillSinRight = float(c.sinRight);
    const Color32 got = SampleMirrored(ctx, src, c.x, c.y);
    // The preview top case reads row 3.7: between rows 3 and 4, so check
    // the overshoot and that it blends rows 3 and 4.
    if (c.readY == -2) {
      EXPECT_EQ(RedOf(got), unsigned(c.readX));
      EXPECT_EQ(GreenOf(got), 4u);  // 3.7 blends to 3.7, rounded
    } else if (c.readX < 0) {
      EXPECT_EQ(got, 0u);
    } else {
      EXPECT_EQ(got, src.Pixel(c.readX, c.readY));
    }
    EXPECT_EQ(ctx.FOvershootRect, c.overshoot);
  }
}

TEST(SampleMirrored, OvershootKeepsExtremesAcrossSamples) {
  const Bitmap32 src = CoordinateBitmap(100, 50);
  GeometryContext ctx = test::PreviewContext(100, 50);
  for (double x : {-3.0, -7.9, -5.0}) SampleMirrored(ctx, src, x, 10);
  for (double x : {102.0, 110.5, 104.0}) SampleMirrored(ctx, src, x, 10);
  EXPECT_EQ(ctx.FOvershootRect, (OvershootRect{7, -1, 89, 50}));
}

struct BlendCase {
  double x;
  unsigned red;
};

// Two pixels, red 0 and 255: the position is quantised to 1/256 half to even,
// and the blend is rounded half to even as well.
const BlendCase kBlendCases[] = {
    {0.0, 0},          {1.0 / 512, 0},  // 0.5/256 rounds to 0
    {3.0 / 512, 2},                     // 1.5/256 rounds to 2/256: 255*2/256 = 1.99
    {5.0 / 512, 2},                     // 2.5/256 rounds to 2/256
    {0.5, 128},                         // 127.5 rounds to 128
    {1.0, 255},                         // exactly on the last column
    {1.0 + 1.0 / 1024, 255},            // rounds onto the last column
    {1.0 + 1.0 / 256, 0},               // beyond it
};

TEST(SampleMirrored, QuantisesAndBlendsHalfToEven) {
  Bitmap32 src(2, 1);
  src.SetPixel(0, 0, MakeColor32(0, 0, 0));
  src.SetPixel(1, 0, MakeColor32(255, 0, 0));
  for (const BlendCase& c : kBlendCases) {
    SCOPED_TRACE(c.x);
    GeometryContext ctx = test::PreviewContext(2, 1);
    const Color32 got = SampleMirrored(ctx, src, c.x, 0);
    EXPECT_EQ(RedOf(got), c.red);
  }
}

TEST(SampleMirrored, LastRowBlendsAlongIt) {
  const Bitmap32 src = CoordinateBitmap(100, 50);
  GeometryContext ctx = test::PreviewContext(100, 50);
  const Color32 got = SampleMirrored(ctx, src, 20.25, 49);
  EXPECT_EQ(GreenOf(got), 49u);
  EXPECT_EQ(RedOf(got), 20u);
  EXPECT_EQ(AlphaOf(got), 255u);
}

TEST(SampleMirrored, EmptySourceReadsBlack) {
  GeometryContext ctx = test::PreviewContext(0, 0);
  EXPECT_EQ(SampleMirrored(ctx, Bitmap32(), 0, 0), 0u);
}

}  // namespace
}  // namespace plenvu
