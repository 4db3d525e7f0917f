/*
 * Builds convolution kernels and runs normalised convolutions over planes of floats, HSV values or
 * RGB colours. A RowConvolution works out its column table and divisor once per row width. Each
 * row call then goes through Run, which sends 3 x 3 kernels on rows at least three wide to Run3,
 * whose middle columns may take a wide path for float and RGB rows. ConvolveRows gives every
 * output row pointers to its clamped neighbour rows, keeping one set of pointers per thread, and
 * splits the rows across threads when the work is large enough. The Gaussian blurs build a 3 x 3
 * kernel from s and take the same path.
 */
#include "engine/filters/gaussian.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/filters/wide_rows.h"
#include "engine/parallel.h"
#include "engine/value_clamp.h"

namespace plenvu {

TKernel BuildGaussKernel(int n, double s) {
  // The negated test also floors a NaN s, since every comparison with NaN is false.
  if (!(s > 0.2)) s = 0.2;
  if (n < 1) n = 1;
  // With n = 4, for example, n becomes 5 and the centre c is 2.
  if (n % 2 == 0) ++n;
  const double a = 1.0 / std::sqrt(2.0 * std::numbers::pi * s);
  const double b = 1.0 / (2.0 * s);
  const int c = n / 2;
  TKernel k(n, n);
  // Only the quadrant with i, j <= c is computed, because a weight depends only on squared
  // distance from the centre; the line below mirrors it into the other three quadrants.
  for (int i = 0; i <= c; ++i)
    for (int j = 0; j <= c; ++j) {
      const double di = i - c, dj = j - c;
      const float w = float(a * std::exp(-(di * di + dj * dj) * b));
      // With n = 3 and c = 1, i = j = 0 gives the weight at distance sqrt(2), which is written to
      // all four corners.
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
  // Built once, on the first call, and shared by every caller after that.
  static const TKernel k = SymmetricKernel3x3(0.092723f, 0.119059f, 0.152874f);
  return k;
}

double KernelDivisor(const TKernel& kernel) {
  double sum = 0;
  for (std::size_t i = 0; i < kernel.Size(); ++i) sum += kernel.Data()[i];
  // A sum within rounding of 0 would blow the result up rather than scale it.
  return std::fabs(sum) < 1e-4 || !std::isfinite(sum) ? 1.0 : sum;
}

RowConvolution::RowConvolution(const TKernel& kernel, int width)
    : kernel_(kernel), width_(std::max(width, 0)) {
  // Only a square kernel of odd size has a centre cell.
  valid_ = !kernel.Empty() && kernel.Width() == kernel.Height() && kernel.Width() % 2 == 1;
  if (!valid_) return;
  n_ = kernel.Width();
  divisor_ = KernelDivisor(kernel);
  // Column of every tap: xs_[x + i] is the clamped column of x - n/2 + i.
  xs_.resize(std::size_t(width_) + n_);
  // With width 5 and n = 3: k = 0 gives clamp(-1) = 0, k = 1 gives 0 and k = 6 gives 4, so pixel 0
  // reads columns 0, 0, 1 and pixel 4 reads columns 3, 4, 4.
  for (int k = 0; k < width_ + n_ - 1; ++k) xs_[k] = std::clamp(k - n_ / 2, 0, width_ - 1);
}

// The shared loop of the three convolutions: `Channels` accumulators per
// pixel, read by `read(row pointer, x, channel)`, merged by `store`.
template <int Channels, class Pixel, class Read, class Store>
void RowConvolution::Run(const Pixel* const* rows, float* out, Read read, Store store) const {
  if (!valid_) {
    // An unusable kernel yields a row of zeros, so callers need no separate check.
    std::fill(out, out + width_, 0.0f);
    return;
  }
  const int n = n_;
  // Run3 writes the two edge pixels with fixed offsets, so a width of 1 would read column 1, which
  // is outside the row.
  if (n == 3 && width_ >= 3) {
    Run3<Channels>(rows, out, read, store);
    return;
  }
  for (int x = 0; x < width_; ++x) {
    // Sums are kept in double; kernel_(i, j) weights tap column i of row j.
    double acc[Channels] = {};
    for (int i = 0; i < n; ++i) {
      const int xi = xs_[x + i];
      for (int j = 0; j < n; ++j) {
        const double kv = kernel_(i, j);
        for (int ch = 0; ch < Channels; ++ch) acc[ch] += read(rows[j], xi, ch) * kv;
      }
    }
    float limited[Channels];
    // Each channel is divided and limited on its own before store merges them, which is why
    // ConvolveRgb takes the largest of the limited values.
    for (int ch = 0; ch < Channels; ++ch) limited[ch] = float(Limit255(acc[ch] / divisor_));
    out[x] = store(limited);
  }
}

// The 3 x 3 kernel every filter uses, with its cells held in registers and
// no column table inside the row: the same products added in the same order.
template <int Channels, class Pixel, class Read, class Store>
void RowConvolution::Run3(const Pixel* const* rows, float* out, Read read, Store store) const {
  double k[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k[i][j] = kernel_(i, j);
  const Pixel* r0 = rows[0];
  const Pixel* r1 = rows[1];
  const Pixel* r2 = rows[2];
  // x0, x1 and x2 are the three tap columns, already clamped by the caller: the edge pixels repeat
  // their edge column.
  const auto pixel = [&](int x, int x0, int x1, int x2) {
    float limited[Channels];
    for (int ch = 0; ch < Channels; ++ch) {
      double acc = 0;
      const int xs[3] = {x0, x1, x2};
      for (int i = 0; i < 3; ++i) {
        acc += read(r0, xs[i], ch) * k[i][0];
        acc += read(r1, xs[i], ch) * k[i][1];
        acc += read(r2, xs[i], ch) * k[i][2];
      }
      limited[ch] = float(Limit255(acc / divisor_));
    }
    out[x] = store(limited);
  };
  const int last = width_ - 1;
  pixel(0, 0, 0, 1);
  int from = 1;
  if constexpr (std::is_same_v<Pixel, float>) {
    // The wide routine returns the first column it has not done, and the scalar loop below carries
    // on from that column up to last - 1.
    if (WideFilterRows()) from = WideConvolution3Row(k, divisor_, r0, r1, r2, out, width_);
  } else if constexpr (std::is_same_v<Pixel, TRgbF>) {
    if (WideFilterRows()) from = WideConvolution3RgbRow(k, divisor_, r0, r1, r2, out, width_);
  }
  for (int x = from; x < last; ++x) pixel(x, x - 1, x, x + 1);
  pixel(last, last - 1, last, last);
}

void RowConvolution::Floats(const float* const* rows, float* out) const {
  Run<1>(
      rows, out, [](const float* row, int x, int) { return double(row[x]); },
      [](const float* v) { return v[0]; });
}

void RowConvolution::Values(const THsvF* const* rows, float* out) const {
  Run<1>(
      rows, out, [](const THsvF* row, int x, int) { return double(row[x].V); },
      [](const float* v) { return v[0]; });
}

void RowConvolution::Rgb(const TRgbF* const* rows, float* out) const {
  Run<3>(
      rows, out,
      [](const TRgbF* row, int x, int ch) {
        return double(ch == 0 ? row[x].R : ch == 1 ? row[x].G : row[x].B);
      },
      // The V of the convolved colour is its largest channel.
      [](const float* v) { return std::max(v[0], std::max(v[1], v[2])); });
}

namespace {

// Every row of the plane through `convolve(rows, out row)`.
template <class Pixel, class Convolve>
void ConvolveRows(const Plane<Pixel>& in, TMatrix& out, const TKernel& kernel, Convolve convolve) {
  const int w = in.Width(), h = in.Height();
  out.Resize(w, h);
  const RowConvolution conv(kernel, w);
  // `out` is resized before this check, so an empty or unusable input still leaves it at the
  // input's size, filled with 0.
  if (in.Empty() || !conv.Valid()) {
    out.Fill(0.0f);
    return;
  }
  const int n = conv.Size(), c = n / 2;
  // Each thread reuses its own n row pointers, so they are not allocated again for every row.
  PerThread<std::vector<const Pixel*>> threadRows{std::size_t(n)};
#pragma omp parallel if (WorthThreads(std::int64_t(w) * h * n * n))
  {
    std::vector<const Pixel*>& rows = threadRows.Mine();
#pragma omp for schedule(static)
    for (int y = 0; y < h; ++y) {
      // At y = 0 with n = 3 the rows are 0, 0, 1; at the last row the bottom row repeats.
      for (int j = 0; j < n; ++j) rows[j] = in.Row(std::clamp(y - c + j, 0, h - 1));
      convolve(conv, rows.data(), out.Row(y));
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
  ConvolveRows(in, out, kernel, [](const RowConvolution& c, const float* const* rows, float* o) { c.Floats(rows, o); });
}

void ConvolveValuePlane(const TmatrixHSV& in, TMatrix& out, const TKernel& kernel) {
  ConvolveRows(in, out, kernel, [](const RowConvolution& c, const THsvF* const* rows, float* o) { c.Values(rows, o); });
}

void ConvolveRgb(const TmatrixRGB& in, TMatrix& out, const TKernel& kernel) {
  ConvolveRows(in, out, kernel, [](const RowConvolution& c, const TRgbF* const* rows, float* o) { c.Rgb(rows, o); });
}

void GaussianBlurPlane(const TMatrix& in, TMatrix& out, std::uint8_t s) {
  // The byte s becomes the kernel's variance, and s = 0 is floored to 0.2.
  ConvolvePlane(in, out, BuildGaussKernel(3, s));
}

void GaussianBlurValue(const TmatrixHSV& in, TMatrix& out, std::uint8_t s) {
  ConvolveValuePlane(in, out, BuildGaussKernel(3, s));
}

void GaussianBlurRgb(const TmatrixRGB& in, TMatrix& out, std::uint8_t s) {
  ConvolveRgb(in, out, BuildGaussKernel(3, s));
}

}  // namespace plenvu
