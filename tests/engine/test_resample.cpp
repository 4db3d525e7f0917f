#include <gtest/gtest.h>

#include <cstdint>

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

// A picture with every channel busy: no two neighbours alike, alpha too.
Bitmap32 Busy(int width, int height) {
  Bitmap32 b(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      b.SetPixel(x, y, state ^ (std::uint32_t(x * 131 + y * 17) << 8));
    }
  return b;
}

std::uint64_t Digest(const Bitmap32& b) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) h = (h ^ b.Pixel(x, y)) * 1099511628211ull;
  return h ^ (std::uint64_t(b.Width()) << 32 | std::uint64_t(b.Height()));
}

// The preview, the sky picture and the scaled output are these very pixels:
// a faster reduction must make them to the bit (digests of the reduction as
// first written), shrinking by whole and broken ratios and enlarging.
TEST(ScaleAreaAverage, KeepsItsPixelsToTheBit) {
  const Bitmap32 src = Busy(601, 451);
  struct Case {
    int width, height;
    std::uint64_t digest;
  } cases[] = {
      {107, 80, 9624444822166834452ull},   {300, 225, 3139793980640872021ull}, {601, 1, 8242228086671065459ull},
      {1, 451, 15836611612603705009ull},   {599, 450, 2886526836644043121ull}, {64, 200, 17834060609797223265ull},
      {900, 700, 4525840093685420556ull},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Digest(ScaleAreaAverage(src, c.width, c.height)), c.digest) << c.width << "x" << c.height;
  EXPECT_EQ(Digest(ScaleAreaAveragePart(src, 1200, 900, 300, 200, 250, 170)), 2318186804496289997ull) << "part";
}

// Made a row at a time, as a decoder's rows arrive, the picture is the one
// made whole, to the bit; each row reads only the source rows it names.
TEST(AreaAveragePart, MakeTheWholePictureRowByRow) {
  Bitmap32 src(97, 61);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x)
      src.SetPixel(x, y, MakeColor32(unsigned(x * 37 + y * 11) % 256, unsigned(x * x + 3 * y) % 256,
                                     unsigned(x ^ (y * 5)) % 256, unsigned(200 + x % 56)));
  struct Size {
    int width, height;
  } sizes[] = {{20, 13}, {48, 30}, {96, 60}, {33, 61}, {1, 1}, {150, 80}};
  for (const Size size : sizes) {
    const AreaAveragePart rows(src.Width(), src.Height(), size.width, size.height, 0, 0, size.width, size.height);
    AreaAveragePart::Rows working = rows.WorkingRows();
    Bitmap32 made(size.width, size.height);
    Bitmap32 arrived(src.Width(), src.Height());
    int last = 0;
    for (int y = 0; y < size.height; ++y) {
      const int need = rows.SourceRowsFor(y);
      EXPECT_GE(need, last) << size.width << "x" << size.height;
      EXPECT_LE(need, src.Height());
      last = need;
      // Only the rows it may read have arrived; the others hold what no pixel averages to.
      for (int r = 0; r < src.Height(); ++r)
        for (int x = 0; x < src.Width(); ++x) arrived.SetPixel(x, r, r < need ? src.Pixel(x, r) : 0xFFFFFFFFu);
      rows.Make(arrived.Bits(), y, working, made.Scanline(y));
    }
    EXPECT_EQ(last, src.Height());
    EXPECT_EQ(made, ScaleAreaAverage(src, size.width, size.height)) << size.width << "x" << size.height;
  }
}

}  // namespace
}  // namespace plenvu
