/*
 * Checks BuildGaussKernel's sizes and weights, KernelDivisor, and the convolutions of a plane, of
 * an HSV plane's V and of an RGB plane. Expected weights are compared cell by cell, and kernel
 * sums are checked through KernelDivisor. Convolution results are traced by hand on small ramps
 * and spikes, on uniform planes and on empty inputs.
 */
#include <gtest/gtest.h>

#include "engine/filters/gaussian.h"

namespace plenvu {
namespace {

// n and s are passed as BuildGaussKernel's two arguments; size is the expected width and height.
// The three floats are the expected weights at the centre, at the four cells beside it and at the
// four corners.
struct GaussCase {
  int n;
  double s;
  int size;
  float centre, edge, corner;
};

TEST(BuildGaussKernel, SizesAndWeights) {
  // An n of 2 yields the same 3x3 kernel as 3. An s of 0, -7 or 0.2 yields identical weights.
  const GaussCase cases[] = {
      {3, 1.0, 3, 0.39894228f, 0.24197072f, 0.14676266f},
      {2, 1.0, 3, 0.39894228f, 0.24197072f, 0.14676266f},  // even size raised to odd
      {3, 0.0, 3, 0.89206206f, 0.07322491f, 0.006010667f},  // s floored at 0.2
      {3, -7.0, 3, 0.89206206f, 0.07322491f, 0.006010667f},
      {3, 0.2, 3, 0.89206206f, 0.07322491f, 0.006010667f},
      {3, 4.0, 3, 0.19947114f, 0.17603266f, 0.15534828f},  // the HDR smoothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " s=" << c.s);
    const TKernel k = BuildGaussKernel(c.n, c.s);
    ASSERT_EQ(k.Width(), c.size);
    ASSERT_EQ(k.Height(), c.size);
    EXPECT_FLOAT_EQ(k(1, 1), c.centre);
    // All four side cells carry one weight and all four corners another, so the kernel is
    // symmetric about both axes.
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}}) EXPECT_FLOAT_EQ(k(x, y), c.edge);
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) EXPECT_FLOAT_EQ(k(x, y), c.corner);
  }
  // The expected divisor is the weight sum for s = 1: 0.39894228 + 4 * 0.24197072 + 4 * 0.14676266
  // = 1.9538758.
  EXPECT_NEAR(KernelDivisor(BuildGaussKernel(3, 1.0)), 1.95387583, 1e-6);
  EXPECT_GT(BuildGaussKernel(3, 0)(1, 1), 10 * BuildGaussKernel(3, 0)(1, 0));
}

TEST(BuildGaussKernel, LargerKernelIsSymmetricAndPeaksInTheCentre) {
  // An n of 4 comes out as a 5x5 kernel whose largest weight is at (2, 2). It is mirrored left to
  // right, top to bottom and across the diagonal.
  const TKernel k = BuildGaussKernel(4, 1.5);
  ASSERT_EQ(k.Width(), 5);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(k(i, j), k(4 - i, j));
      EXPECT_EQ(k(i, j), k(i, 4 - j));
      EXPECT_EQ(k(i, j), k(j, i));
      EXPECT_LE(k(i, j), k(2, 2));
    }
}

// The cells of SymmetricKernel3x3(a, b, c) sum to 4a + 4b + c. For (-3, -2, 30) that is 10, and
// for (-3, -2, 20) it is 0. Sums at 0 or within 1e-5 of it give a divisor of 1.
TEST(KernelDivisor, SumOrOneWhenTheCellsCancel) {
  const struct {
    TKernel kernel;
    double divisor;
  } cases[] = {
      {SymmetricKernel3x3(1, 1, 1), 9},
      {SymmetricKernel3x3(-1, -1, 9), 1},        // edge kernel of the source stage: sum 1
      {SymmetricKernel3x3(-1, -1, 8), 1},        // Laplacian: sum 0
      {SymmetricKernel3x3(-3, -2, 30), 10},      // detail kernel at its neutral weight
      {SymmetricKernel3x3(-3, -2, 20), 1},       // detail kernel at its lowest weight
      {SymmetricKernel3x3(-3, -2, 20.00005f), 1},  // within rounding of 0
  };
  for (const auto& c : cases) EXPECT_NEAR(KernelDivisor(c.kernel), c.divisor, 1e-5);
}

TMatrix Ramp3x3() {
  // Cell (x, y) holds 1 + x + 3y, so the rows read 1 2 3, 4 5 6, 7 8 9.
  TMatrix p(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) p(x, y) = float(1 + x + 3 * y);
  return p;
}

TEST(ConvolvePlane, EqualCellsGiveTheMeanOfTheClampedNeighbourhood) {
  TMatrix out;
  // Neighbours outside the plane are read from the nearest edge cell, as the weights in the
  // expected corner means show.
  ConvolvePlane(Ramp3x3(), out, SymmetricKernel3x3(1, 1, 1));
  ASSERT_EQ(out.Width(), 3);
  EXPECT_FLOAT_EQ(out(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(out(0, 0), 21.0f / 9);  // 1 four times, 2 and 4 twice, 5 once
  EXPECT_FLOAT_EQ(out(2, 2), 69.0f / 9);  // 9 four times, 8 and 6 twice, 5 once
}

TEST(ConvolvePlane, ZeroSumKernelIsAppliedUndividedAndLimited) {
  TMatrix p(3, 3);
  p.Fill(0);
  p(1, 1) = 10;
  TMatrix out;
  ConvolvePlane(p, out, SymmetricKernel3x3(-1, -1, 8));
  EXPECT_FLOAT_EQ(out(1, 1), 80.0f);
  // At (0, 0) the spike at (1, 1) enters with weight -1, giving -10. The result is then limited to
  // the range 0 to 255.
  EXPECT_FLOAT_EQ(out(0, 0), 0.0f);  // -10 limited to 0
  p(1, 1) = 100;
  ConvolvePlane(p, out, SymmetricKernel3x3(-1, -1, 8));
  EXPECT_FLOAT_EQ(out(1, 1), 255.0f);  // 800 limited to 255
}

TEST(ConvolvePlane, InPlaceEqualsOutOfPlace) {
  TMatrix p = Ramp3x3(), out;
  ConvolvePlane(p, out, SmoothKernel());
  // Identical results require the output to be written only after every input cell is read.
  ConvolvePlane(p, p, SmoothKernel());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(p(x, y), out(x, y));
}

// Each kernel here has a nonzero sum, so its divisor keeps a uniform plane at 123.25. ConvolveRgb
// stores 123.25 because green is the largest channel.
TEST(Convolutions, UniformPlaneStaysUniform) {
  const TKernel kernels[] = {BuildGaussKernel(3, 0), BuildGaussKernel(3, 4), BuildGaussKernel(5, 2),
                             SmoothKernel(), SymmetricKernel3x3(-3, -2, 30),
                             SymmetricKernel3x3(-1, -1, 9)};
  const int w = 7, h = 5;
  TMatrix plane(w, h);
  plane.Fill(123.25f);
  TmatrixHSV hsv(w, h);
  hsv.Fill(THsvF{0.3f, 0.5f, 123.25f});
  TmatrixRGB rgb(w, h);
  rgb.Fill(TRgbF{10, 123.25f, 30});
  for (const TKernel& k : kernels) {
    TMatrix a, b, c;
    ConvolvePlane(plane, a, k);
    ConvolveValuePlane(hsv, b, k);
    ConvolveRgb(rgb, c, k);
    for (const TMatrix* out : {&a, &b, &c}) {
      ASSERT_EQ(out->Width(), w);
      ASSERT_EQ(out->Height(), h);
      for (std::size_t i = 0; i < out->Size(); ++i) EXPECT_NEAR(out->Data()[i], 123.25f, 1e-4);
    }
  }
}

TEST(ConvolveRgb, StoresTheLargestLimitedChannel) {
  TmatrixRGB rgb(3, 3);
  rgb.Fill(TRgbF{10, 20, 30});
  rgb(1, 1) = TRgbF{100, 20, 30};
  TMatrix out;
  ConvolveRgb(rgb, out, SymmetricKernel3x3(-1, -1, 8));
  EXPECT_FLOAT_EQ(out(1, 1), 255.0f);  // red: 8 * 100 - 8 * 10 = 720, limited
  EXPECT_FLOAT_EQ(out(0, 0), 0.0f);    // every channel at or below 0
  rgb(1, 1) = TRgbF{200, 20, 30};
  GaussianBlurRgb(rgb, out, 1);
  // 1.55493 is the sum of the eight outer weights. Red gives 48.79, which beats green 20 and blue
  // 30.
  EXPECT_NEAR(out(1, 1), 48.79421f, 1e-4);  // (0.39894 * 200 + 1.55493 * 10) / 1.95388
}

TEST(GaussianBlur, WrappersMatchTheirConvolution) {
  const TMatrix p = Ramp3x3();
  TMatrix a, b;
  // GaussianBlurPlane and GaussianBlurValue with s = 4 must equal a convolution by
  // BuildGaussKernel(3, 4).
  GaussianBlurPlane(p, a, 4);
  ConvolvePlane(p, b, BuildGaussKernel(3, 4));
  for (std::size_t i = 0; i < a.Size(); ++i) EXPECT_EQ(a.Data()[i], b.Data()[i]);
  TmatrixHSV hsv(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) hsv(x, y).V = p(x, y);
  GaussianBlurValue(hsv, b, 4);
  for (std::size_t i = 0; i < a.Size(); ++i) EXPECT_EQ(a.Data()[i], b.Data()[i]);
}

TEST(Convolutions, EmptyPlaneOrKernelWithoutCentre) {
  TMatrix out(4, 4);
  // An empty input empties the output even when the output was 4x4 before the call.
  ConvolvePlane(TMatrix(), out, SmoothKernel());
  EXPECT_TRUE(out.Empty());
  // Kernels without a centre cell yield a plane of the input's size with every cell 0.
  for (const TKernel& k : {TKernel(), TKernel(2, 2), TKernel(3, 1)}) {
    TMatrix p(3, 2);
    p.Fill(50);
    ConvolvePlane(p, out, k);
    ASSERT_EQ(out.Width(), 3);
    for (std::size_t i = 0; i < out.Size(); ++i) EXPECT_EQ(out.Data()[i], 0.0f);
  }
}

}  // namespace
}  // namespace plenvu
