#include <gtest/gtest.h>

#include "engine/colour/white_balance.h"
#include "engine/engine.h"

namespace plenvu {
namespace {

TmatrixRGB Filled(int w, int h, TRgbF c) {
  TmatrixRGB p(w, h);
  p.Fill(c);
  return p;
}

TEST(PointWhiteBalance, GainsMakeTheClickedMeanNeutral) {
  const struct {
    TRgbF colour;
    WbGains gains;
  } cases[] = {
      {{120, 120, 120}, {1, 1, 1}},
      {{200, 100, 0}, {0.75f, 1.5f, 1.0f}},  // a zero mean keeps gain 1 and is not counted
      {{50, 100, 150}, {2.0f, 1.0f, 2.0f / 3}},
      {{0, 0, 90}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    WbGains g{9, 9, 9};
    ASSERT_TRUE(PointWhiteBalance(Filled(5, 5, c.colour), 2, 2, g));
    EXPECT_FLOAT_EQ(g.R, c.gains.R);
    EXPECT_FLOAT_EQ(g.G, c.gains.G);
    EXPECT_FLOAT_EQ(g.B, c.gains.B);
  }
}

TEST(PointWhiteBalance, UsesTheMeanOfTheThreeByThreeBlock) {
  TmatrixRGB p = Filled(5, 5, {90, 90, 90});
  p(1, 1) = TRgbF{0, 90, 90};  // inside the block around (2, 2): red mean 80
  p(4, 4) = TRgbF{90, 0, 0};   // outside it
  WbGains g;
  ASSERT_TRUE(PointWhiteBalance(p, 2, 2, g));
  EXPECT_FLOAT_EQ(g.R, float(260.0 / 3 / 80));
  EXPECT_FLOAT_EQ(g.G, float(260.0 / 3 / 90));
  EXPECT_FLOAT_EQ(g.B, g.G);
}

TEST(PointWhiteBalance, BorderOutsideAndBlackLeaveTheGains) {
  const TmatrixRGB grey = Filled(5, 4, {10, 20, 30});
  const TmatrixRGB black = Filled(5, 4, {0, 0, 0});
  const struct {
    const TmatrixRGB* plane;
    int x, y;
  } cases[] = {{&grey, 0, 2}, {&grey, 4, 2}, {&grey, 2, 0}, {&grey, 2, 3}, {&grey, -5, 2},
               {&grey, 2, 99}, {&black, 2, 2}};
  for (const auto& c : cases) {
    WbGains g{0.5f, 2, 3};
    EXPECT_FALSE(PointWhiteBalance(*c.plane, c.x, c.y, g)) << c.x << "," << c.y;
    EXPECT_EQ(g.R, 0.5f);
    EXPECT_EQ(g.B, 3.0f);
  }
  WbGains g;
  EXPECT_FALSE(PointWhiteBalance(TmatrixRGB(), 0, 0, g));
}

// A pick converts only the block it reads: the gains are those of the whole
// source-stage plane made without the gains, whatever else the stage
// corrects, and the engine keeps its gains and planes.
TEST(PointWhiteBalanceWithoutGains, SameAsOnTheWholePlaneWithoutTheGains) {
  Bitmap32 picture(7, 6);
  unsigned state = 7;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      state = state * 1664525u + 1013904223u;
      picture.SetPixel(x, y, MakeColor32(state >> 24, (state >> 16) & 255, (state >> 8) & 255));
    }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) picture.SetPixel(x, y, MakeColor32(0, 0, 0));
  const auto corrections = [](Engine& e) {
    e.Params.Kelvin = 4800;
    e.Params.MidR = 110;
    e.Params.ChannelGammaG = 0.8f;
    e.Params.Polarizer = 0.25f;
    e.Params.ShadowLift = 0.6f;
    e.Controls.sbSzanNieb = true;
  };
  Engine without;
  corrections(without);
  without.ApplySourceStage(picture);
  Engine e;
  corrections(e);
  e.WbGainR = 1.3f, e.WbGainG = 0.9f, e.WbGainB = 1.1f;
  int picked = 0;
  for (int y = -1; y <= picture.Height(); ++y)
    for (int x = -1; x <= picture.Width(); ++x) {
      WbGains expected{7, 7, 7}, actual{7, 7, 7};
      const bool ok = PointWhiteBalance(without.SourceRgb, x, y, expected);
      picked += ok;
      EXPECT_EQ(e.PointWhiteBalanceWithoutGains(picture, x, y, actual), ok) << x << "," << y;
      EXPECT_EQ(actual.R, expected.R) << x << "," << y;
      EXPECT_EQ(actual.G, expected.G) << x << "," << y;
      EXPECT_EQ(actual.B, expected.B) << x << "," << y;
    }
  EXPECT_GT(picked, 10);
  EXPECT_EQ(e.WbGainR, 1.3f);
  EXPECT_EQ(e.WbGainB, 1.1f);
  EXPECT_TRUE(e.SourceRgb.Empty());
}

TEST(WhiteBalancePixel, GainsWithAndWithoutTheSkyRule) {
  const struct {
    TRgbF in;
    WbGains gains;
    bool respectSky;
    TRgbF out;
  } cases[] = {
      {{100, 100, 200}, {1, 1, 2}, true, {100, 100, 206.25f}},  // k = (200/400)^5
      {{100, 100, 200}, {1, 1, 2}, false, {100, 100, 255}},     // limited
      {{50, 50, 100}, {1, 1, 2}, true, {50, 50, 200}},          // dark: sum at most 255
      {{200, 100, 50}, {1.2f, 1, 1}, true, {240, 100, 50}},     // blue not above the others
      // Sky pixel: G and B are judged with the already corrected R and G.
      {{50, 100, 200}, {2, 2, 2}, true, {50.3707886f, 100.750786f, 201.539444f}},
      {{10, 20, 30}, {0.5f, -1, 1}, false, {5, 0, 30}},
  };
  for (const auto& c : cases) {
    TRgbF px = c.in;
    WhiteBalancePixel(px, c.gains, c.respectSky);
    EXPECT_FLOAT_EQ(px.R, c.out.R);
    EXPECT_FLOAT_EQ(px.G, c.out.G);
    EXPECT_FLOAT_EQ(px.B, c.out.B);
  }
}

TEST(ApplyWhiteBalanceGains, WritesCorrectedRoundedOpaquePixels) {
  TmatrixRGB p(2, 1);
  p(0, 0) = TRgbF{1.25f, 100, 200};
  p(1, 0) = TRgbF{1.75f, 3, 0};
  Bitmap32 bmp(3, 2, MakeColor32(9, 9, 9));
  ApplyWhiteBalanceGains(p, bmp, {2, 1, 1.5f}, false);
  EXPECT_EQ(bmp.Pixel(0, 0), MakeColor32(2, 100, 255));  // 2.5 rounds to even
  EXPECT_EQ(bmp.Pixel(1, 0), MakeColor32(4, 3, 0));      // 3.5 rounds to even
  // Where the bitmap has no source pixels it stays cleared.
  EXPECT_EQ(bmp.Pixel(2, 0), ClearColour);
  EXPECT_EQ(bmp.Pixel(0, 1), ClearColour);
}

}  // namespace
}  // namespace plenvu
