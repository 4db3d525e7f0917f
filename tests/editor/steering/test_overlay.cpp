/*
 * Tests for the pure overlay helpers and the painter: guide-line positions, which crop lines are
 * drawn and how, the cursor zone for a point, the pixel readout text, the overlay painted into a
 * QImage, and the named cursors. No window is needed; each helper takes sizes and state as
 * arguments.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "editor/steering/cursors.h"
#include "editor/steering/overlay.h"

namespace plenvu {
namespace {

TEST(Overlay, GuideLinesRoundHalfToEven) {
  // Lines fall at width * i / 8: 804 gives 100.5, 201, 301.5, 402, 502.5, 603 and 703.5, which
  // round half to even to 100, 302, 502 and 704.
  EXPECT_EQ(GuideLines(804), (std::array<int, 7>{100, 201, 302, 402, 502, 603, 704}));
  EXPECT_EQ(GuideLines(800), (std::array<int, 7>{100, 200, 300, 400, 500, 600, 700}));
  // For width 4 the halves 0.5, 1.5, 2.5 and 3.5 round to 0, 2, 2 and 4.
  EXPECT_EQ(GuideLines(4), (std::array<int, 7>{0, 1, 2, 2, 2, 3, 4}));
}

TEST(Overlay, CropLines) {
  using L = std::vector<CropLine>;
  struct {
    IntRect crop;
    bool scale;
    int longer;
    float scaleToFull;
    L expected;
  } cases[] = {
      // Start-up: nothing set, nothing drawn.
      {{-1, -1, 800, 600}, false, 0, 1, {}},
      // A crop reaching the left border draws on column 0.
      {{0, -1, 800, 600}, false, 0, 1, {{true, 0, false}}},
      {{10, 20, 700, 500}, false, 0, 1, {{true, 10, false}, {true, 700, false}, {false, 20, false}, {false, 500, false}}},
      // 400 x 300 of a preview at half size asked for 1000: 500 preview pixels, the width would grow.
      {{0, 0, 400, 300}, true, 1000, 2, {{true, 0, true}, {true, 400, true}, {false, 0, false}, {false, 300, false}}},
      // Portrait crop, longer side already long enough.
      {{0, 0, 300, 500}, true, 800, 2, {{true, 0, false}, {true, 300, false}, {false, 0, false}, {false, 500, false}}},
      {{0, 0, 300, 500}, true, 1200, 2, {{true, 0, false}, {true, 300, false}, {false, 0, true}, {false, 500, true}}},
      // Scaling off: always yellow.
      {{0, 0, 400, 300}, false, 1000, 2, {{true, 0, false}, {true, 400, false}, {false, 0, false}, {false, 300, false}}},
  };
  // Each line is (vertical, position, flagged); the flag marks the longer side's lines when the
  // asked size over scaleToFull exceeds the crop, for example 1000 / 2 = 500 > 400.
  for (const auto& c : cases)
    EXPECT_EQ(CropLines(c.crop, 800, 600, c.scale, c.longer, c.scaleToFull), c.expected)
        << c.crop.left << "," << c.crop.top << "," << c.crop.right << "," << c.crop.bottom;
}

TEST(Overlay, CursorZones) {
  const IntRect none{-1, -1, 800, 600}, crop{100, 50, 700, 550};
  struct {
    int x, y;
    IntRect crop;
    int px, py;
    int expected;
  } cases[] = {
      {3, 300, none, 0, 0, crK_L},     {-9, 300, none, 0, 0, crRL},   {795, 300, none, 0, 0, crK_R},
      {400, 5, none, 0, 0, crK_T},     {400, 595, none, 0, 0, crK_B}, {100, 300, none, 0, 0, crRL},
      {199, 300, none, 0, 0, crRL},    {200, 300, none, 0, 0, crKP},  {400, 300, none, 0, 0, crKPP},
      {409, 309, none, 0, 0, crKPP},   {410, 300, none, 0, 0, crKP},  {599, 300, none, 0, 0, crKP},
      {600, 300, none, 0, 0, crRP},    {105, 300, crop, 0, 0, crK_L}, {300, 45, crop, 0, 0, crK_T},
      // The centre marker follows the projection counters.
      {380, 290, none, 20, 10, crKPP}, {400, 300, none, 20, 10, crKP},
      // Crop edges win over every other zone.
      {400, 300, {395, -1, 800, 600}, 0, 0, crK_L},
  };
  // The image size passed here is 800 x 600, whatever the crop.
  for (const auto& c : cases)
    EXPECT_EQ(CursorZone(c.x, c.y, c.crop, 800, 600, c.px, c.py), c.expected) << c.x << "," << c.y;
}

TEST(Overlay, PixelReadout) {
  EXPECT_EQ(PixelReadout(MakeColor32(255, 255, 255)),
            "      h=-1.00  s=0%  v=255      r=255 (33.3%)  g=255 (33.3%)  b=255 (33.3%)");
  EXPECT_EQ(PixelReadout(MakeColor32(255, 0, 0)),
            "      h=0.00  s=100%  v=255      r=255 (100.0%)  g=0 (0.0%)  b=0 (0.0%)");
  EXPECT_EQ(PixelReadout(MakeColor32(0, 0, 0)), "      h=-1.00  s=0%  v=0      r=0 (0.0%)  g=0 (0.0%)  b=0 (0.0%)");
  // For (0, 128, 64) the hue is 150 degrees, 0.42 of a turn, and green's share is 128 / 192 =
  // 66.7%.
  EXPECT_EQ(PixelReadout(MakeColor32(0, 128, 64)),
            "      h=0.42  s=100%  v=128      r=0 (0.0%)  g=128 (66.7%)  b=64 (33.3%)");
}

TEST(Overlay, PaintsGridCropMarkerAndTitle) {
  QImage image(804, 600, QImage::Format_ARGB32);
  image.fill(Qt::black);
  OverlayState s;
  s.width = 804;
  s.height = 600;
  // Only the left crop edge, at 0, is set, so only a yellow line on column 0 is drawn.
  s.crop = {0, -1, 804, 600};
  s.projectionX = 50;
  s.title = "Mirvane plenvu";
  QPainter p(&image);
  PaintOverlay(p, s);
  p.end();
  const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255), yellow = qRgb(255, 255, 0);
  // Guide lines are grey with the middle one white: columns 100 and 402 for width 804, row 75 and
  // the middle row 300 for height 600.
  EXPECT_EQ(image.pixel(100, 37), grey);
  EXPECT_EQ(image.pixel(402, 37), white);
  EXPECT_EQ(image.pixel(101, 37), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(700, 75), grey);
  EXPECT_EQ(image.pixel(700, 300), white);
  EXPECT_EQ(image.pixel(0, 37), yellow);
  // Marker at (402 - 50, 300): red square over the circle.
  EXPECT_EQ(image.pixel(350, 298), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(354, 302), qRgb(255, 0, 0));
  EXPECT_NE(image.pixel(352 - 9, 303), qRgb(0, 0, 0));  // inside the circle
  // Something red was written near (10, 10): the title.
  bool red = false;
  for (int y = 10; y < 30 && !red; ++y)
    for (int x = 10; x < 80 && !red; ++x) red = qRed(image.pixel(x, y)) > 128 && qGreen(image.pixel(x, y)) < 80;
  EXPECT_TRUE(red);
}

TEST(Overlay, NamedCursorsAreDrawn) {
  for (int n : {crRL, crKP, crKPP, crRP, crK_L, crK_R, crK_T, crK_B, crNLT, crNRT, crK_DLR, crK_DTB}) {
    const QCursor c = NamedCursor(n);
    // Every named steering cursor is a bitmap cursor with its hot spot at (16, 16).
    EXPECT_EQ(c.shape(), Qt::BitmapCursor) << n;
    EXPECT_EQ(c.hotSpot(), QPoint(16, 16)) << n;
  }
  EXPECT_EQ(NamedCursor(crCross).shape(), Qt::CrossCursor);
  // An unknown cursor number falls back to the arrow.
  EXPECT_EQ(NamedCursor(12345).shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace plenvu
