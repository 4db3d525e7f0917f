#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/geometry/mirror_sampler.h"
#include "tests/engine/geometry/geometry_fixtures.h"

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

namespace plenvu {
namespace {

// sum of p * wx * wy over 65536 per channel, rounded half to even.
Color32 ReferenceBlend(const Bitmap32& b, double x, double y) {
  const int xi = int(std::nearbyint(x * 256)), yi = int(std::nearbyint(y * 256));
  const int x0 = xi >> 8, y0 = yi >> 8, fx = xi & 255, fy = yi & 255;
  const int x1 = std::min(x0 + 1, b.Width() - 1), y1 = std::min(y0 + 1, b.Height() - 1);
  Color32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto ch = [&](int px, int py) { return double((b.Pixel(px, py) >> shift) & 255u); };
    const double v = ch(x0, y0) * (256 - fx) * (256 - fy) + ch(x1, y0) * fx * (256 - fy) +
                     ch(x0, y1) * (256 - fx) * fy + ch(x1, y1) * fx * fy;
    out |= Color32(std::nearbyint(v / 65536)) << shift;
  }
  return out;
}

TEST(SampleMirrored, BlendsEveryChannelLikeThePlainFormula) {
  Bitmap32 src = test::NoiseBitmap(9, 7);
  src.SetPixel(3, 3, 0x00FFFFFFu);  // alpha blends like any channel
  src.SetPixel(4, 3, 0xFF000000u);
  GeometryContext ctx = test::FullContext(9, 7, 1);
  std::uint32_t s = 99;
  for (int i = 0; i < 5000; ++i) {
    s = s * 1664525u + 1013904223u;
    const double x = (s >> 8) % 2049 / 256.0;  // 0 .. 8, the last column included
    s = s * 1664525u + 1013904223u;
    const double y = (s >> 8) % 1537 / 256.0;
    ASSERT_EQ(SampleMirrored(ctx, src, x, y), ReferenceBlend(src, x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace plenvu

namespace plenvu {
namespace {

// Runs of positions of every kind: well inside, on and just beside the last
// column and row, just below 0, folded from every side, huge and not a
// number, mixed so that the four-at-a-time runs start and stop anywhere.
TEST(MirrorSamplerSpan, EachPositionReadsWhatTheOnePositionCallReads) {
  const Bitmap32 src = test::NoiseBitmap(37, 23);
  const double edges[] = {0.0, -1e-9, -1.0 / 512, 36.0, 36.0 - 1.0 / 512, 36.0 - 1.0 / 256, 36.0 + 1e-9,
                          37.0, 22.0, 22.0 - 1.0 / 512, 22.0 + 1e-9, 23.0, -1.0, -1.5, 1e300, kNaN, -kInf};
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "preview");
    GeometryContext ctx = full ? test::FullContext(37, 23, 1) : test::PreviewContext(37, 23);
    ctx.FillSinLeft = 0.3f;
    ctx.FillSinRight = -0.2f;
    const MirrorSampler sample(src, ctx);
    std::uint32_t s = 7;
    const auto next = [&s] { return s = s * 1664525u + 1013904223u, s >> 8; };
    for (int run = 0; run < 400; ++run) {
      const int count = int(next() % 41);
      std::vector<double> xs(count), ys(count);
      for (int i = 0; i < count; ++i) {
        const unsigned kind = next() % 8;
        xs[i] = kind == 0 ? edges[next() % std::size(edges)] : (int(next() % 60000) - 10000) / 1000.0;
        ys[i] = kind == 1 ? edges[next() % std::size(edges)] : (int(next() % 40000) - 8000) / 1000.0;
        if (kind >= 4) xs[i] = 1 + (next() % 8800) / 256.0, ys[i] = 1 + (next() % 5200) / 256.0;
      }
      std::vector<Color32> spanOut(count);
      OvershootAccumulator spanAcc, oneAcc;
      sample.SampleSpan(xs.data(), ys.data(), spanOut.data(), count, spanAcc);
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(spanOut[i], sample(xs[i], ys[i], oneAcc)) << xs[i] << "," << ys[i];
      EXPECT_EQ(spanAcc.Left, oneAcc.Left);
      EXPECT_EQ(spanAcc.Top, oneAcc.Top);
      EXPECT_EQ(spanAcc.Right, oneAcc.Right);
      EXPECT_EQ(spanAcc.Bottom, oneAcc.Bottom);
    }
  }
}

}  // namespace
}  // namespace plenvu
