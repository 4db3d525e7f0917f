/*
 * Checks the vendor drawing helpers on small bitmaps: FitRect's proportional placement,
 * FillBitmap, BitBlt's clipping and raster operations, BuildMask's mask and image pair, and
 * DrawBitmap's placement flags. Pictures are written as rows of letters whose character codes
 * serve as colours. Picture builds a bitmap from such rows and Rows reads one back, so each
 * expectation reads as a tiny image. Rectangles are given as left, top, right, bottom.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vendor_controls/graphics/vnd_graphics.h"

namespace plenvu::vendor {
namespace {

// Pictures as rows of letters, one colour per letter.
VndBitmap Picture(const std::vector<std::string>& rows) {
  VndBitmap b(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, VndColour(rows[y][x]));
  return b;
}

std::vector<std::string> Rows(const VndBitmap& b) {
  std::vector<std::string> rows(b.Height(), std::string(b.Width(), ' '));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) rows[y][x] = char(b.Pixel(x, y));
  return rows;
}

TEST(FitRect, SmallerRatioAnchoredTopLeft) {
  // A 200 by 100 source in a 100 by 100 target is limited by its width. Scale 0.5 gives 100 by 50,
  // kept at the target's top-left, so the bottom is 20 + 50 = 70.
  EXPECT_EQ(FitRect({0, 0, 200, 100}, {10, 20, 110, 120}), (VndRect{10, 20, 110, 70}));
  EXPECT_EQ(FitRect({0, 0, 10, 40}, {0, 0, 100, 100}), (VndRect{0, 0, 25, 100}));
  EXPECT_EQ(FitRect({0, 0, 0, 40}, {5, 5, 100, 100}), (VndRect{5, 5, 5, 5}));  // empty source: no division by 0
  EXPECT_EQ(FitRect({0, 0, 3, 2}, {0, 0, 5, 5}), (VndRect{0, 0, 5, 3}));      // 3.33 rounds to 3
}

TEST(Graphics, FillAndRasterOperations) {
  VndBitmap b(3, 2, 0x123456);
  FillBitmap(b, 0xFF00FF00);  // the unused top byte is dropped
  EXPECT_EQ(b, VndBitmap(3, 2, 0x00FF00));

  const VndBitmap source = Picture({"ab", "cd"});
  VndBitmap target = Picture({"....", "...."});
  // The 2 by 2 copy at (3, -1) covers columns 3 and 4 and rows -1 and 0 of the 4 by 2 target. Only
  // source pixel (0, 1) falls inside, at (3, 0).
  BitBlt(target, 3, -1, 2, 2, source, 0, 0, RasterOp::SrcCopy);  // only 'c' lands inside
  EXPECT_EQ(Rows(target), (std::vector<std::string>{"...c", "...."}));
  VndBitmap anded(1, 1, 0xF0F0F0), ored(1, 1, 0x0F0F00);
  BitBlt(anded, 0, 0, 1, 1, VndBitmap(1, 1, 0x3C3C3C), 0, 0, RasterOp::SrcAnd);
  BitBlt(ored, 0, 0, 1, 1, VndBitmap(1, 1, 0x3C3C3C), 0, 0, RasterOp::SrcPaint);
  // Per channel, 0xF0 AND 0x3C gives 0x30. The OR gives 0x3F from 0x0F and 0x3C from 0x00.
  EXPECT_EQ(anded.Pixel(0, 0), 0x303030u);
  EXPECT_EQ(ored.Pixel(0, 0), 0x3F3F3Cu);
  // A source offset past its edge draws nothing.
  VndBitmap untouched = target;
  BitBlt(untouched, 0, 0, 2, 2, source, 5, 0, RasterOp::SrcCopy);
  EXPECT_EQ(untouched, target);
}

TEST(Graphics, MaskForATransparentColour) {
  const VndBitmap bitmap = Picture({"at", "tb"});
  // 't' is the transparent colour. The mask is white where the bitmap has it and black elsewhere;
  // the image keeps every other pixel but turns transparent ones black.
  const TransparentPair pair = BuildMask(bitmap, 't');
  EXPECT_EQ(pair.mask.Pixel(0, 0), 0x000000u);
  EXPECT_EQ(pair.mask.Pixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(pair.image.Pixel(0, 0), VndColour('a'));
  EXPECT_EQ(pair.image.Pixel(1, 0), 0x000000u);
  // The mask ANDed and the image ORed in leave the target where the bitmap was transparent.
  VndBitmap target(2, 2, 0x445566);
  // The order matters. ANDing the mask first blackens the target only under opaque pixels, so the
  // OR of the image then writes their colours there. White mask and black image leave the
  // transparent spots as they were.
  BitBlt(target, 0, 0, 2, 2, pair.mask, 0, 0, RasterOp::SrcAnd);
  BitBlt(target, 0, 0, 2, 2, pair.image, 0, 0, RasterOp::SrcPaint);
  EXPECT_EQ(target.Pixel(0, 0), VndColour('a'));
  EXPECT_EQ(target.Pixel(1, 0), 0x445566u);
  EXPECT_EQ(target.Pixel(0, 1), 0x445566u);
  EXPECT_EQ(target.Pixel(1, 1), VndColour('b'));
}

TEST(Graphics, DrawBitmapByFlags) {
  // Each case draws on a fresh 6 by 4 ground of dots. Without dfClip the picture keeps its own
  // size past a small rectangle. Tiles start at the rectangle's top-left, so from (-1, -1) the
  // target's corner shows source pixel (1, 1) first. dfTile overrides dfStretch.
  const VndBitmap ab = Picture({"ab", "cd"}), at = Picture({"at", "cd"});
  const struct {
    const char* what;
    const VndBitmap* bitmap;
    VndRect rect;
    unsigned flags;
    std::vector<std::string> expected;
  } cases[] = {
      {"own size at the corner", &ab, {1, 1, 6, 4}, 0, {"......", ".ab...", ".cd...", "......"}},
      {"past the target's edge", &ab, {5, 3, 6, 4}, 0, {"......", "......", "......", ".....a"}},
      {"past the rectangle, unclipped", &ab, {1, 1, 2, 2}, 0, {"......", ".ab...", ".cd...", "......"}},
      {"clipped to the rectangle", &ab, {1, 1, 2, 2}, dfClip, {"......", ".a....", "......", "......"}},
      {"stretched", &ab, {0, 0, 4, 4}, dfStretch, {"aabb..", "aabb..", "ccdd..", "ccdd.."}},
      {"stretched, palette asked", &ab, {0, 0, 4, 4}, dfStretch | dfPalette, {"aabb..", "aabb..", "ccdd..", "ccdd.."}},
      {"fitted to a wide rectangle", &ab, {0, 0, 6, 2}, dfProportional, {"ab....", "cd....", "......", "......"}},
      {"fitted, twice its size", &ab, {1, 0, 6, 4}, dfProportional, {".aabb.", ".aabb.", ".ccdd.", ".ccdd."}},
      {"tiled and clipped", &ab, {1, 0, 6, 3}, dfTile, {".ababa", ".cdcdc", ".ababa", "......"}},
      {"tiled from off the target", &ab, {-1, -1, 3, 3}, dfTile, {"dcd...", "bab...", "dcd...", "......"}},
      {"tiling wins over stretching", &ab, {0, 0, 4, 2}, dfTile | dfStretch, {"abab..", "cdcd..", "......", "......"}},
      {"transparent", &at, {0, 0, 6, 4}, dfTransparent, {"a.....", "cd....", "......", "......"}},
      {"transparent and stretched", &at, {0, 0, 4, 2}, dfTransparent | dfStretch, {"aa....", "ccdd..", "......", "......"}},
      {"transparent colour not asked for", &at, {0, 0, 6, 4}, 0, {"at....", "cd....", "......", "......"}},
      {"empty rectangle", &ab, {3, 3, 3, 5}, dfTile, {"......", "......", "......", "......"}},
  };
  for (const auto& c : cases) {
    VndBitmap target = Picture({"......", "......", "......", "......"});
    DrawBitmap(target, c.rect, *c.bitmap, c.flags, 't');
    EXPECT_EQ(Rows(target), c.expected) << c.what;
  }
  VndBitmap target(2, 2, 'x');
  DrawBitmap(target, {0, 0, 2, 2}, VndBitmap(), dfStretch);  // an empty bitmap draws nothing
  EXPECT_EQ(target, VndBitmap(2, 2, 'x'));
}

}  // namespace
}  // namespace plenvu::vendor
