#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/row_bands.h"
#include "engine/tone/render_pixel.h"
#include "tests/engine/scoped_band_pixels.h"
#include "engine/value_clamp.h"
#include "engine/weight_curves.h"

namespace plenvu {
namespace {

// A plane built from rows written top to bottom.
TMatrix PlaneOf(std::initializer_list<std::initializer_list<float>> rows) {
  TMatrix p(int(rows.begin()->size()), int(rows.size()));
  int y = 0;
  for (const auto& row : rows) {
    int x = 0;
    for (float v : row) p(x++, y) = v;
    ++y;
  }
  return p;
}

TmatrixHSV ValuesOf(const TMatrix& v, float s = 0.0f) {
  TmatrixHSV p(v.Width(), v.Height());
  for (int y = 0; y < v.Height(); ++y)
    for (int x = 0; x < v.Width(); ++x) p(x, y) = THsvF{0.25f, s, v(x, y)};
  return p;
}

TEST(Kuwahara, UniformPlaneKeepsItsValue) {
  TMatrix p(4, 3);
  p.Fill(42.5f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(KuwaharaPixel(p, x, y), 42.5f);
}

TEST(Kuwahara, CornerBlockOfRepeatedEdgeValuesWins) {
  // At a corner the outward block holds the corner value nine times: no spread.
  const TMatrix p = PlaneOf({{7, 90, 3}, {55, 0, 200}, {13, 80, 31}});
  EXPECT_FLOAT_EQ(KuwaharaPixel(p, 0, 0), 7.0f);
  EXPECT_FLOAT_EQ(KuwaharaPixel(p, 2, 0), 3.0f);
  EXPECT_FLOAT_EQ(KuwaharaPixel(p, 0, 2), 13.0f);
  EXPECT_FLOAT_EQ(KuwaharaPixel(p, 2, 2), 31.0f);
}

TEST(Kuwahara, PicksTheCalmestBlockAndTheLowerNumberOnATie) {
  // Left and right halves mirror each other: blocks 1 and 2 tie, block 1 wins.
  const TMatrix tie = PlaneOf({{0, 0, 5, 10, 10}, {0, 0, 5, 10, 10}, {0, 0, 5, 10, 10},
                               {0, 0, 5, 10, 10}, {0, 0, 5, 10, 10}});
  EXPECT_FLOAT_EQ(KuwaharaPixel(tie, 2, 2), 5.0f / 3);
  // Only the lower-right block is flat.
  const TMatrix calm = PlaneOf({{9, 0, 9, 0, 9}, {0, 9, 0, 9, 0}, {9, 0, 4, 4, 4},
                                {0, 9, 4, 4, 4}, {9, 0, 4, 4, 4}});
  EXPECT_FLOAT_EQ(KuwaharaPixel(calm, 2, 2), 4.0f);
  TMatrix out;
  KuwaharaFilter(calm, out);
  ASSERT_EQ(out.Width(), 5);
  ASSERT_EQ(out.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(out(x, y), KuwaharaPixel(calm, x, y));
}

TEST(Kuwahara, ExactTiesGoToTheLowerBlockWhateverTheRoundingOfTheMean) {
  // Two blocks of exactly equal spread, calmer than the others, whose spreads
  // computed through a rounded mean come out in the wrong order.
  const struct {
    const char* blocks;
    TMatrix plane;
    float expected;  // the lower block's mean
  } cases[] = {
      {"1 and 2", PlaneOf({{98, 97, 98, 97, 97}, {97, 98, 96, 97, 96}, {97, 96, 97, 96, 98},
                           {96, 96, 96, 97, 97}, {98, 98, 96, 98, 96}}),
       874.0f / 9},
      {"1 and 3", PlaneOf({{120, 119, 119, 120, 121}, {122, 120, 120, 122, 121}, {120, 120, 122, 119, 120},
                           {122, 121, 119, 119, 122}, {122, 121, 120, 119, 119}}),
       1082.0f / 9},
      {"1 and 4", PlaneOf({{128, 126, 126, 129, 129}, {126, 126, 129, 127, 126}, {126, 126, 126, 127, 129},
                           {129, 126, 129, 128, 127}, {128, 129, 128, 126, 128}}),
       1139.0f / 9},
      {"2 and 3", PlaneOf({{143, 143, 140, 142, 143}, {143, 140, 141, 142, 142}, {143, 143, 142, 141, 142},
                           {143, 142, 141, 140, 141}, {143, 141, 143, 140, 143}}),
       1275.0f / 9},
      {"2 and 4", PlaneOf({{114, 115, 120, 114, 118}, {117, 114, 117, 118, 120}, {117, 118, 119, 120, 118},
                           {114, 116, 118, 117, 118}, {114, 119, 114, 116, 115}}),
       1064.0f / 9},
      {"3 and 4", PlaneOf({{224, 213, 209, 216, 218}, {222, 218, 213, 215, 217}, {223, 216, 213, 220, 225},
                           {222, 217, 220, 220, 218}, {224, 220, 216, 221, 224}}),
       219.0f},
      // All four hold the same mix of black and white: block 1 with five whites.
      {"1 to 4", PlaneOf({{255, 0, 0, 0, 0}, {255, 255, 255, 255, 255}, {255, 0, 0, 0, 255},
                          {255, 0, 0, 0, 255}, {255, 255, 255, 255, 255}}),
       425.0f / 3},
  };
  // The detail filter hands over values between whole numbers: a tie stays a tie.
  for (const float offset : {0.0f, 0.375f})
    for (const auto& c : cases) {
      TMatrix plane = c.plane;
      for (std::size_t i = 0; i < plane.Size(); ++i) plane.Data()[i] += offset;
      EXPECT_FLOAT_EQ(KuwaharaPixel(plane, 2, 2), c.expected + offset) << c.blocks << " + " << offset;
      TMatrix out;
      KuwaharaFilter(plane, out);
      EXPECT_FLOAT_EQ(out(2, 2), c.expected + offset) << c.blocks << " + " << offset;
    }
}

TEST(Kuwahara, FilterInPlaceReadsTheOriginal) {
  TMatrix p = PlaneOf({{1, 2, 3, 4}, {8, 7, 6, 5}, {0, 100, 0, 100}});
  TMatrix expected;
  KuwaharaFilter(p, expected);
  KuwaharaFilter(p, p);
  for (std::size_t i = 0; i < p.Size(); ++i) EXPECT_EQ(p.Data()[i], expected.Data()[i]);
}

TEST(SharpenValue, MovesValuesAwayFromTheirSurroundings) {
  const struct {
    float centre, rest;
    std::uint8_t amount;
    float expected;
  } cases[] = {
      {100, 50, 10, 112.706895f},  // lighter than its surroundings: three times
      {50, 100, 10, 24.5862108f},  // darker: six times
      {100, 50, 0, 100},
      {250, 50, 255, 255},  // limited above
      {5, 200, 255, 0},     // and below
  };
  for (const auto& c : cases) {
    TmatrixHSV p = ValuesOf(PlaneOf({{c.rest, c.rest, c.rest}, {c.rest, c.centre, c.rest},
                                     {c.rest, c.rest, c.rest}}));
    SharpenValue(p, c.amount);
    EXPECT_NEAR(p(1, 1).V, c.expected, 1e-4) << c.centre << " " << int(c.amount);
  }
}

TEST(SharpenValue, ADarkPixelPushedPastBlackRendersAsBlackUnderTheLastColourTerms) {
  // A dark red pixel beside white is pushed below 0. Taken as it stands, its
  // own hue would be its darkest channel, and the render's colour filters and
  // edge darkening would lift it to cyan instead of the grey they make of black.
  TAdjustParams filters;
  filters.FilterOpacityR = filters.FilterOpacityG = filters.FilterOpacityB = 50;
  TAdjustParams darken;
  darken.EdgeDarken = 0.5f;
  const struct {
    const char* terms;
    const TAdjustParams& params;
    float edge;
    Color32 expected;
  } cases[] = {
      {"colour filters", filters, 0, MakeColor32(128, 128, 128)},
      {"edge darkening", darken, 200, MakeColor32(4, 4, 4)},
  };
  for (const auto& c : cases)
    for (const std::uint8_t amount : {1, 50}) {
      TmatrixHSV p(2, 1);
      p(0, 0) = THsvF{0.0f, 1.0f, 0.0f};
      p(1, 0) = THsvF{-1.0f, 0.0f, 255.0f};
      SharpenValue(p, amount);
      EXPECT_EQ(p(0, 0).V, 0.0f) << int(amount);
      EXPECT_EQ(RenderPixel(MakeRenderPlan(c.params, true), p(0, 0), c.edge), c.expected)
          << c.terms << " " << int(amount);
    }
}

TEST(SharpenValue, FlatPlaneStaysFlat) {
  TmatrixHSV p(6, 4);
  p.Fill(THsvF{0.5f, 0.5f, 77});
  SharpenValue(p, 50);
  for (std::size_t i = 0; i < p.Size(); ++i) EXPECT_NEAR(p.Data()[i].V, 77.0f, 1e-4);
}

TEST(DetailFilterV, HandComputedCentre) {
  // Kernel at weight 30 sums to 10: (30 * 100 - 20 * 50) / 10 = 200 at the centre.
  const struct {
    float amount, saturation;
    DetailButton button;
    float centreWeight;
    float expected;
  } cases[] = {
      {0.5f, 0.5f, DetailButton::sb_fg, 30, 150},
      {0.5f, 0.5f, DetailButton::sb_fgL10, 30, 124.901962f},
      {0.5f, 0.5f, DetailButton::sb_fgE10b, 30, 106.179832f},
      {0.0f, 0.5f, DetailButton::sb_fg, 30, 100},
      // Weight 20: the kernel sums to 0 and is applied undivided: 2000 - 1000 -> 255.
      {0.5f, 0.0f, DetailButton::sb_fg, 20, 177.5f},
  };
  for (const auto& c : cases) {
    TmatrixHSV p = ValuesOf(PlaneOf({{50, 50, 50}, {50, 100, 50}, {50, 50, 50}}), c.saturation);
    DetailFilterV(p, c.amount, c.centreWeight, c.button, false);
    EXPECT_NEAR(p(1, 1).V, c.expected, 1e-4) << int(c.button) << " " << c.centreWeight;
    EXPECT_EQ(p(1, 1).S, c.saturation);
  }
}

TEST(DetailFilterV, FlatPlaneStaysFlatWithAndWithoutKuwahara) {
  for (bool kuwahara : {false, true}) {
    TmatrixHSV p(5, 7);
    p.Fill(THsvF{0.1f, 0.3f, 140});
    DetailFilterV(p, 1.0f, 37.5f, DetailButton::sb_fgE10b, kuwahara);
    for (std::size_t i = 0; i < p.Size(); ++i) EXPECT_NEAR(p.Data()[i].V, 140.0f, 1e-4);
  }
}

TEST(DetailFilterV, NearZeroKernelSumCountsAsZero) {
  // A centre weight a hair above 20 must not divide by the tiny sum.
  TmatrixHSV p(3, 3);
  p.Fill(THsvF{0.1f, 0.0f, 100});
  DetailFilterV(p, 0.5f, 20.00005f, DetailButton::sb_fg, false);
  for (std::size_t i = 0; i < p.Size(); ++i) EXPECT_NEAR(p.Data()[i].V, 50.0f, 1e-2);
}

// Values with edges, flat stretches and noise, saturation varying.
TmatrixHSV Textured(int w, int h) {
  TmatrixHSV p(w, h);
  unsigned state = 11;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const float v = (x / 5 + y / 4) % 3 == 0 ? 30.0f + float(state >> 28) : 180.0f + float(y) + float(state >> 30);
      p(x, y) = THsvF{0.3f, float(x) / float(w), v};
    }
  return p;
}

bool SamePlane(const TmatrixHSV& a, const TmatrixHSV& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::size_t i = 0; i < a.Size(); ++i)
    if (a.Data()[i].V != b.Data()[i].V || a.Data()[i].S != b.Data()[i].S || a.Data()[i].H != b.Data()[i].H)
      return false;
  return true;
}

// The neighbourhood filters run a band of rows at a time and keep the rows
// around a band as they were: any band size gives the whole-plane result.
TEST(NeighbourhoodFilters, SameResultForAnyBandSize) {
  const int w = 37, h = 23;
  const struct {
    const char* name;
    std::function<void(TmatrixHSV&)> run;
  } filters[] = {
      {"sharpen", [](TmatrixHSV& p) { SharpenValue(p, 60); }},
      {"detail", [](TmatrixHSV& p) { DetailFilterV(p, 0.7f, 26, DetailButton::sb_fgL10, false); }},
      {"detail smoothed", [](TmatrixHSV& p) { DetailFilterV(p, 0.9f, 30, DetailButton::sb_fgE10b, true); }},
      {"HDR", [](TmatrixHSV& p) {
         TMatrix blur;
         EngineHost host;
         HdrTonePass(p, 1.7f, blur, host);
       }},
  };
  for (const auto& f : filters) {
    TmatrixHSV whole = Textured(w, h);
    {
      const ScopedBandPixels one(1 << 30);
      f.run(whole);
    }
    for (int rows : {1, 2}) {
      const ScopedBandPixels bands(w * rows);
      TmatrixHSV banded = Textured(w, h);
      f.run(banded);
      EXPECT_TRUE(SamePlane(banded, whole)) << f.name << ", bands of " << rows << " rows";
    }
  }
}

// The banded filters against their definition on whole planes.
TEST(NeighbourhoodFilters, AgreeWithTheWholePlaneConvolutions) {
  const ScopedBandPixels bands(37 * 2);
  const TmatrixHSV start = Textured(37, 23);
  for (bool kuwahara : {false, true}) {
    TmatrixHSV p = start;
    DetailFilterV(p, 0.6f, 27, DetailButton::sb_fg, kuwahara);
    TMatrix conv;
    ConvolveValuePlane(start, conv, SymmetricKernel3x3(-3, -2, 27));
    if (kuwahara) KuwaharaFilter(conv, conv);
    for (std::size_t i = 0; i < p.Size(); ++i) {
      const double v = start.Data()[i].V;
      ASSERT_EQ(p.Data()[i].V, float(v + (conv.Data()[i] - v) * 0.6f)) << i;
    }
  }
  TmatrixHSV p = start;
  SharpenValue(p, 45);
  TMatrix smooth;
  ConvolveValuePlane(start, smooth, SmoothKernel());
  for (std::size_t i = 0; i < p.Size(); ++i) {
    const double v = start.Data()[i].V, s = smooth.Data()[i];
    ASSERT_EQ(p.Data()[i].V, float(Limit255(v - (s - v) * (v <= s ? 6.0 * 45 / 100.0 : 3.0 * 45 / 100.0)))) << i;
  }
  // The HDR pass leaves the smoothing of its weighted contrast behind (a
  // strong pass drives it past 255 and V into the clamp), on rows of odd and
  // of even width ...
  for (const TmatrixHSV& source : {start, Textured(38, 9)})
    for (const float amount : {1.0f, 40.0f}) {
      TmatrixHSV h = source;
      TMatrix blur, contrast, expected;
      EngineHost host;
      HdrTonePass(h, amount, blur, host);
      LocalContrastPlane(source, contrast);
      for (std::size_t i = 0; i < contrast.Size(); ++i) {
        const double c = contrast.Data()[i];
        contrast.Data()[i] = c < 0   ? float(c * amount)
                             : c > 0 ? float(double(WeightLogDownMirrored(source.Data()[i].V)) * c * amount * 3.0)
                                     : 0.0f;
      }
      GaussianBlurPlane(contrast, expected, 4);
      ASSERT_EQ(blur.Size(), expected.Size());
      for (std::size_t i = 0; i < blur.Size(); ++i) ASSERT_EQ(blur.Data()[i], expected.Data()[i]) << amount << " " << i;
      // ... and moves V by it where the bump weighs it, S with it.
      std::vector<float> moved(source.Size());
      float top = -1e30f;
      for (std::size_t i = 0; i < source.Size(); ++i) {
        const double bump = WeightPowerBump(source.Data()[i].V);
        moved[i] = float(double(source.Data()[i].V) + double(blur.Data()[i]) * 18.0 * (bump * bump));
        top = std::max(top, moved[i]);
      }
      if (amount > 1.0f) {
        EXPECT_GE(top, 255.0f);
        EXPECT_NE(std::find(blur.Data(), blur.Data() + blur.Size(), 255.0f), blur.Data() + blur.Size());
      }
      for (std::size_t i = 0; i < source.Size(); ++i) {
        const float v = top >= 255.0f ? ClampIntoValueRange(moved[i], 255.0f) : moved[i];
        ASSERT_EQ(h.Data()[i].V, v) << amount << " " << i;
        const float s = source.Data()[i].S;
        ASSERT_EQ(h.Data()[i].S, v > 0.001f ? std::min(float(double(s) * 1.1), 1.0f) : s) << amount << " " << i;
      }
    }
}

}  // namespace
}  // namespace plenvu
