#include "engine/filters/gaussian.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/parallel.h"
#include "engine/value_clamp.h"

namespace plenvu {

TKernel BuildGaussKernel(int n, double s) {
  if (!(s > 0.2)) s = 0.2;
  if (n < 1) n = 1;
  if (n % 2 == 0) ++n;
  const double a = 1.0 / std::sqrt(2.0 * std::numbers::pi * s);
  const double b = 1.0 / (2.0 * s);
  const int c = n / 2;
  TKernel k(n, n);
  for (int i = 0; i <= c; ++i)
    for (int j = 0; j <= c; ++j) {
      const double di = i - c, dj = j - c;
      const float w = float(a * std::exp(-(di * di + dj * dj) * b));
      k(i, j) = k(n - 1 - i, j) = k(i, n - 1 - j) = k(n - 1 - i, n - 1 - j) = w;
    }
  return k;
}

TKernel SymmetricKernel3x3(float corner, float edge, float centre) {
  TKernel k(3, 3);
  k.Fill(corner);
  k(1, 0) = k(0, 1) = k(2, 1) = k(1, 2) = edge;
  k(1, 1) = centre;
  return k;
}

const TKernel& SmoothKernel() {
  static const TKernel k = SymmetricKernel3x3(0.092723f, 0.119059f, 0.152874f);
  return k;
}

double KernelDivisor(const TKernel& kernel) {
  double sum = 0;
  for (std::size_t i = 0; i < kernel.Size(); ++i) sum += kernel.Data()[i];
  // A sum within rounding of 0 would blow the result up rather than scale it.
  return std::fabs(sum) < 1e-4 || !std::isfinite(sum) ? 1.0 : sum;
}

namespace {

// The shared loop of the three convolutions: `Channels` accumulators per
// pixel, read by `read(row pointer, x, channel)`, merged by `store`.
template <int Channels, class Pixel, class Read, class Store>
void Convolve(const Plane<Pixel>& in, TMatrix& out, const TKernel& kernel, Read read, Store store) {
  const int w = in.Width(), h = in.Height();
  out.Resize(w, h);
  // Only a square kernel of odd size has a centre cell.
  if (in.Empty() || kernel.Empty() || kernel.Width() != kernel.Height() || kernel.Width() % 2 == 0) {
    out.Fill(0.0f);
    return;
  }
  const int n = kernel.Width(), c = n / 2;
  const double divisor = KernelDivisor(kernel);
  // Column of every tap: xs[x + i] is the clamped column of x - c + i.
  std::vector<int> xs(std::size_t(w) + n);
  for (int k = 0; k < w + n - 1; ++k) xs[k] = std::clamp(k - c, 0, w - 1);
#pragma omp parallel if (WorthThreads(std::int64_t(w) * h * n * n))
  {
    std::vector<const Pixel*> rows(n);
#pragma omp for schedule(static)
    for (int y = 0; y < h; ++y) {
      for (int j = 0; j < n; ++j) rows[j] = in.Row(std::clamp(y - c + j, 0, h - 1));
      float* dst = out.Row(y);
      for (int x = 0; x < w; ++x) {
        double acc[Channels] = {};
        for (int i = 0; i < n; ++i) {
          const int xi = xs[x + i];
          for (int j = 0; j < n; ++j) {
            const double kv = kernel(i, j);
            for (int ch = 0; ch < Channels; ++ch) acc[ch] += read(rows[j], xi, ch) * kv;
          }
        }
        float limited[Channels];
        for (int ch = 0; ch < Channels; ++ch) limited[ch] = float(Limit255(acc[ch] / divisor));
        dst[x] = store(limited);
      }
    }
  }
}

}  // namespace

void ConvolvePlane(const TMatrix& in, TMatrix& out, const TKernel& kernel) {
  if (&in == &out) {  // in place: the neighbours must be read before they change
    TMatrix result;
    ConvolvePlane(in, result, kernel);
    out = std::move(result);
    return;
  }
  Convolve<1>(
      in, out, kernel, [](const float* row, int x, int) { return double(row[x]); },
      [](const float* v) { return v[0]; });
}

void ConvolveValuePlane(const TmatrixHSV& in, TMatrix& out, const TKernel& kernel) {
  Convolve<1>(
      in, out, kernel, [](const THsvF* row, int x, int) { return double(row[x].V); },
      [](const float* v) { return v[0]; });
}

void ConvolveRgb(const TmatrixRGB& in, TMatrix& out, const TKernel& kernel) {
  Convolve<3>(
      in, out, kernel,
      [](const TRgbF* row, int x, int ch) {
        return double(ch == 0 ? row[x].R : ch == 1 ? row[x].G : row[x].B);
      },
      // The V of the convolved colour is its largest channel.
      [](const float* v) { return std::max(v[0], std::max(v[1], v[2])); });
}

void GaussianBlurPlane(const TMatrix& in, TMatrix& out, std::uint8_t s) {
  ConvolvePlane(in, out, BuildGaussKernel(3, s));
}

void GaussianBlurValue(const TmatrixHSV& in, TMatrix& out, std::uint8_t s) {
  ConvolveValuePlane(in, out, BuildGaussKernel(3, s));
}

void GaussianBlurRgb(const TmatrixRGB& in, TMatrix& out, std::uint8_t s) {
  ConvolveRgb(in, out, BuildGaussKernel(3, s));
}

}  // namespace plenvu
