#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/filters/wide_rows.h"
#include "tests/engine/scoped_band_pixels.h"

namespace plenvu {
namespace {

// The filters' wide rows on or off for the life of the guard.
struct ScopedWideRows : ScopedSetting<bool> {
  explicit ScopedWideRows(bool on) : ScopedSetting(WideFilterRowsAllowed(), on) {}
};

// The same bits, or NaN both (which NaN an addition of two keeps is the
// compiler's choice of operand order).
bool Same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Values a V plane or a convolution hands over, and the ones it never
// should: whole numbers in a narrow range (ties and flat blocks), three
// values of full precision (blocks holding the same ones tie, however
// their squares round), values
// clipped at 0 and 255, fractions, the edges of the whole units (2^-17,
// 2^20), -0, negatives, infinities and NaN.
enum class Mix { photo, ties, fewValues, specials };

float Draw(std::mt19937& rng, Mix mix) {
  std::uniform_real_distribution<float> any(0.0f, 255.0f);
  const int pick = int(rng() % 100);
  switch (mix) {
    case Mix::photo:
      if (pick < 10) return pick < 5 ? 255.0f : 0.0f;
      return any(rng);
    case Mix::ties:
      return float(rng() % 3) + (pick < 50 ? 0.0f : 0.375f);
    case Mix::fewValues: {
      static const float few[] = {97.1234512f, 13.9876537f, 200.555573f};
      return few[rng() % 3];
    }
    case Mix::specials: {
      static const float specials[] = {
          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), -0.0f, 0.0f, 1e-30f, std::ldexp(1.0f, -17),
          std::nextafter(std::ldexp(1.0f, -17), 0.0f), std::ldexp(1.0f, 20), std::nextafter(std::ldexp(1.0f, 20), 1e9f),
          3e6f, -5.5f, 1e30f, -1e30f, 255.0f, std::numeric_limits<float>::denorm_min()};
      if (pick < 40) return specials[rng() % std::size(specials)];
      return pick < 70 ? float(rng() % 4) : any(rng);
    }
  }
  return 0.0f;
}

TMatrix Dense(int w, int h, Mix mix, unsigned seed) {
  std::mt19937 rng(seed);
  TMatrix p(w, h);
  for (std::size_t i = 0; i < p.Size(); ++i) p.Data()[i] = Draw(rng, mix);
  return p;
}

TmatrixHSV DenseHsv(int w, int h, Mix mix, unsigned seed) {
  const TMatrix v = Dense(w, h, mix, seed);
  std::mt19937 rng(seed + 1);
  TmatrixHSV p(w, h);
  for (std::size_t i = 0; i < p.Size(); ++i)
    p.Data()[i] = THsvF{float(rng() % 7) / 7.0f, float(rng() % 9) / 8.0f, v.Data()[i]};
  return p;
}

// Widths around the four-pixel steps, the edges the wide rows leave out and
// a chunk of the Kuwahara row.
const int kWidths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 37, 261, 262, 263, 264, 265, 523};
const int kHeights[] = {1, 2, 3, 6};
const Mix kMixes[] = {Mix::photo, Mix::ties, Mix::fewValues, Mix::specials};

std::string Where(int w, int h, Mix mix, std::size_t i) {
  return std::to_string(w) + "x" + std::to_string(h) + " mix " + std::to_string(int(mix)) + " at " + std::to_string(i);
}

TEST(WideFilterRows, KuwaharaRowsAreEveryPixelInWholeUnits) {
  for (const Mix mix : kMixes)
    for (const int w : kWidths)
      for (const int h : kHeights) {
        const TMatrix p = Dense(w, h, mix, unsigned(w * 31 + h));
        for (const bool wide : {true, false}) {
          const ScopedWideRows rows(wide);
          TMatrix out;
          KuwaharaFilter(p, out);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              ASSERT_TRUE(Same(out(x, y), KuwaharaPixel(p, x, y)))
                  << Where(w, h, mix, std::size_t(y) * w + x) << (wide ? " wide" : " plain") << ": " << out(x, y)
                  << " against " << KuwaharaPixel(p, x, y);
        }
      }
}

TEST(WideFilterRows, NeighbourhoodFiltersGiveThePixelByPixelBits) {
  const struct {
    const char* name;
    std::function<void(TmatrixHSV&)> run;
  } filters[] = {
      {"sharpen", [](TmatrixHSV& p) { SharpenValue(p, 100); }},
      {"sharpen light", [](TmatrixHSV& p) { SharpenValue(p, 3); }},
      {"detail", [](TmatrixHSV& p) { DetailFilterV(p, 0.6f, 27, DetailButton::sb_fg, false); }},
      {"detail linear", [](TmatrixHSV& p) { DetailFilterV(p, 0.7f, 26, DetailButton::sb_fgL10, false); }},
      {"detail log", [](TmatrixHSV& p) { DetailFilterV(p, 0.9f, 30, DetailButton::sb_fgE10b, false); }},
      {"detail smoothed", [](TmatrixHSV& p) { DetailFilterV(p, 0.6f, 27, DetailButton::sb_fg, true); }},
      {"detail log smoothed", [](TmatrixHSV& p) { DetailFilterV(p, 0.9f, 30, DetailButton::sb_fgE10b, true); }},
      {"detail undivided", [](TmatrixHSV& p) { DetailFilterV(p, 0.5f, 20.00005f, DetailButton::sb_fg, true); }},
  };
  for (const auto& f : filters)
    for (const Mix mix : kMixes)
      for (const int w : kWidths)
        for (const int h : kHeights)
          for (const int bandRows : {1, 1 << 20}) {
            const ScopedBandPixels bands(w * bandRows);
            const TmatrixHSV start = DenseHsv(w, h, mix, unsigned(w * 7 + h));
            TmatrixHSV plain = start, wide = start;
            {
              const ScopedWideRows off(false);
              f.run(plain);
            }
            f.run(wide);
            for (std::size_t i = 0; i < start.Size(); ++i)
              ASSERT_TRUE(Same(wide.Data()[i].V, plain.Data()[i].V) && Same(wide.Data()[i].S, start.Data()[i].S) &&
                          Same(wide.Data()[i].H, start.Data()[i].H))
                  << f.name << " " << Where(w, h, mix, i) << ": " << wide.Data()[i].V << " against "
                  << plain.Data()[i].V;
          }
}

TEST(WideFilterRows, ConvolutionsGiveThePixelByPixelBits) {
  // A kernel of negative sum divides a 0 into -0, which the largest channel keeps or drops as std::max does.
  const TKernel kernels[] = {SmoothKernel(), BuildGaussKernel(3, 4), SymmetricKernel3x3(-3, -2, 27),
                             SymmetricKernel3x3(-1, -1, 8), SymmetricKernel3x3(-1, -1, 9),
                             SymmetricKernel3x3(-3, -2, 15), BuildGaussKernel(5, 2)};
  for (const TKernel& k : kernels)
    for (const Mix mix : kMixes)
      for (const int w : kWidths)
        for (const int h : kHeights) {
          const TMatrix p = Dense(w, h, mix, unsigned(w * 5 + h));
          // The colour planes take their three channels from three draws.
          TmatrixRGB rgb(w, h);
          const TMatrix g = Dense(w, h, mix, unsigned(w * 5 + h + 1)), b = Dense(w, h, mix, unsigned(w * 5 + h + 2));
          for (std::size_t i = 0; i < p.Size(); ++i) rgb.Data()[i] = {p.Data()[i], g.Data()[i], b.Data()[i]};
          TMatrix plain, wide, plainRgb, wideRgb;
          {
            const ScopedWideRows off(false);
            ConvolvePlane(p, plain, k);
            ConvolveRgb(rgb, plainRgb, k);
          }
          ConvolvePlane(p, wide, k);
          ConvolveRgb(rgb, wideRgb, k);
          for (std::size_t i = 0; i < p.Size(); ++i) {
            ASSERT_TRUE(Same(wide.Data()[i], plain.Data()[i]))
                << k.Width() << " " << Where(w, h, mix, i) << ": " << wide.Data()[i] << " against " << plain.Data()[i];
            ASSERT_TRUE(Same(wideRgb.Data()[i], plainRgb.Data()[i]))
                << k.Width() << " RGB " << Where(w, h, mix, i) << ": " << wideRgb.Data()[i] << " against "
                << plainRgb.Data()[i];
          }
        }
}

}  // namespace
}  // namespace plenvu
