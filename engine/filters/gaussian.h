#pragma once

#include <cstdint>
#include <vector>

#include "engine/planes.h"

namespace plenvu {

// A square kernel of odd size, indexed (column, row), centre at (n/2, n/2).
using TKernel = Plane<float>;

// n x n Gaussian weights a * exp(-(di^2 + dj^2) / (2s)), a = 1/sqrt(2 pi s):
// s plays the part of the variance and is floored at 0.2; an even n is raised
// to the next odd number. Not normalised: the convolutions divide by the sum.
TKernel BuildGaussKernel(int n, double s);

// A 3 x 3 kernel symmetric under quarter turns.
TKernel SymmetricKernel3x3(float corner, float edge, float centre);

// The engine's fixed 3 x 3 smoothing kernel (sums to 1 within 2e-6).
const TKernel& SmoothKernel();

// The divisor of a normalised convolution: the kernel's sum, or 1 when the
// cells (nearly) cancel out, as an edge or detail kernel may.
double KernelDivisor(const TKernel& kernel);

// Normalised convolutions: neighbours clamped into the picture, each result
// divided by KernelDivisor and limited to 0..255. `out` gets the input's size
// (all 0 for a kernel that is not square of odd size).
void ConvolvePlane(const TMatrix& in, TMatrix& out, const TKernel& kernel);
void ConvolveValuePlane(const TmatrixHSV& in, TMatrix& out, const TKernel& kernel);
// R, G and B separately; stores the largest of the three limited results.
void ConvolveRgb(const TmatrixRGB& in, TMatrix& out, const TKernel& kernel);

// One row of the convolutions above, for filters that keep only a band of
// rows: `rows` holds the n rows the kernel covers, top to bottom, already
// clamped into the picture; `out` gets `width` cells (all 0 for a kernel that
// is not square of odd size).
class RowConvolution {
 public:
  RowConvolution(const TKernel& kernel, int width);
  bool Valid() const { return valid_; }
  int Size() const { return n_; }
  void Floats(const float* const* rows, float* out) const;
  void Values(const THsvF* const* rows, float* out) const;
  void Rgb(const TRgbF* const* rows, float* out) const;

 private:
  template <int Channels, class Pixel, class Read, class Store>
  void Run(const Pixel* const* rows, float* out, Read read, Store store) const;
  template <int Channels, class Pixel, class Read, class Store>
  void Run3(const Pixel* const* rows, float* out, Read read, Store store) const;

  TKernel kernel_;
  int width_;
  bool valid_ = false;
  int n_ = 0;
  double divisor_ = 1.0;
  std::vector<int> xs_;
};

// A 3 x 3 Gaussian of parameter s over the plane.
void GaussianBlurPlane(const TMatrix& in, TMatrix& out, std::uint8_t s);
void GaussianBlurValue(const TmatrixHSV& in, TMatrix& out, std::uint8_t s);
void GaussianBlurRgb(const TmatrixRGB& in, TMatrix& out, std::uint8_t s);

}  // namespace plenvu
