#include <gtest/gtest.h>

#include <cmath>

#include "engine/filters/filters.h"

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

}  // namespace
}  // namespace plenvu
