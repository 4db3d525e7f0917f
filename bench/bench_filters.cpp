/*
 * Times the engine's plane filters, colour conversion, white balance gains and the HDR tone pass
 * on a generated HSV picture, at a preview size and at 24 megapixels. SyntheticPhoto builds the
 * input, and RgbOf or ValueOf turn it into the RGB picture or the single V plane a filter takes,
 * all before the timed loop. Calls that take their picture by non-const reference get a fresh copy
 * each pass, made while the timer is paused.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/colour/colour_convert.h"
#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/colour/white_balance.h"

namespace plenvu {
namespace {

// A photo-like plane: a smooth sky over the top 40 %, where the contrast
// walks run long, and a textured landscape below.
TmatrixHSV SyntheticPhoto(int w, int h) {
  TmatrixHSV p(w, h);
  // A fixed seed gives the same noise in every run, so timings compare across runs.
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  // For h = 600 the horizon is row 240, so the sky spans rows 0 to 239.
  const int horizon = h * 2 / 5;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v;
      if (y < horizon) {
        // V falls from 210 at the top towards 180 at the horizon and gains up to 5 across the
        // width, so the sky is a smooth ramp; at y = 0, x = 0 it is exactly 210.
        v = 210.0f - 30.0f * float(y) / float(horizon) + 5.0f * float(x) / float(w);
      } else {
        // Below the horizon a sine-cosine pattern swings V by up to 60 around 100, with noise of
        // standard deviation 3 on top.
        v = 100.0f + 60.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f) + noise(rng);
      }
      // Hue is the same everywhere and only saturation tells sky from land; the clamp keeps V in
      // 0..255 if the noise pushes it out.
      p(x, y) = THsvF{0.55f, y < horizon ? 0.45f : 0.3f, std::clamp(v, 0.0f, 255.0f)};
    }
  return p;
}

TmatrixRGB RgbOf(const TmatrixHSV& hsv) {
  TmatrixRGB rgb(hsv.Width(), hsv.Height());
  // Both matrices have the same size, so one flat index walks the pixels of both in step.
  for (std::size_t i = 0; i < hsv.Size(); ++i) rgb.Data()[i] = HsvToRgb(hsv.Data()[i]);
  return rgb;
}

TMatrix ValueOf(const TmatrixHSV& hsv) {
  TMatrix v(hsv.Width(), hsv.Height());
  for (std::size_t i = 0; i < hsv.Size(); ++i) v.Data()[i] = hsv.Data()[i].V;
  return v;
}

void Sizes(benchmark::internal::Benchmark* b) {
  // Real time is wall-clock time, so work spread over threads is not summed as CPU time.
  b->Args({800, 600})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_RgbImageToHsv(benchmark::State& state) {
  const TmatrixRGB rgb = RgbOf(SyntheticPhoto(int(state.range(0)), int(state.range(1))));
  TmatrixHSV out;
  for (auto _ : state) RgbImageToHsv(rgb, out);
}
BENCHMARK(BM_RgbImageToHsv)->Apply(Sizes);

void BM_GaussianBlurPlane(benchmark::State& state) {
  const TMatrix v = ValueOf(SyntheticPhoto(int(state.range(0)), int(state.range(1))));
  TMatrix out;
  for (auto _ : state) GaussianBlurPlane(v, out, 4);
}
BENCHMARK(BM_GaussianBlurPlane)->Apply(Sizes);

void BM_ConvolveRgbLaplacian(benchmark::State& state) {
  const TmatrixRGB rgb = RgbOf(SyntheticPhoto(int(state.range(0)), int(state.range(1))));
  const TKernel k = SymmetricKernel3x3(-1, -1, 9);
  TMatrix out;
  for (auto _ : state) ConvolveRgb(rgb, out, k);
}
BENCHMARK(BM_ConvolveRgbLaplacian)->Apply(Sizes);

void BM_KuwaharaFilter(benchmark::State& state) {
  const TMatrix v = ValueOf(SyntheticPhoto(int(state.range(0)), int(state.range(1))));
  TMatrix out;
  for (auto _ : state) KuwaharaFilter(v, out);
}
BENCHMARK(BM_KuwaharaFilter)->Apply(Sizes);

void BM_SharpenValue(benchmark::State& state) {
  const TmatrixHSV photo = SyntheticPhoto(int(state.range(0)), int(state.range(1)));
  TmatrixHSV p;
  for (auto _ : state) {
    // The copy back from the photo stays outside the timing, and every pass starts from the same
    // plane rather than from the last pass's result.
    state.PauseTiming();
    p = photo;
    state.ResumeTiming();
    SharpenValue(p, 20);
  }
}
BENCHMARK(BM_SharpenValue)->Apply(Sizes);

void BM_DetailFilterV(benchmark::State& state) {
  const TmatrixHSV photo = SyntheticPhoto(int(state.range(0)), int(state.range(1)));
  // range(2) selects the last argument, so each size runs once with it false and once with it
  // true.
  const bool kuwahara = state.range(2) != 0;
  TmatrixHSV p;
  for (auto _ : state) {
    state.PauseTiming();
    p = photo;
    state.ResumeTiming();
    DetailFilterV(p, 0.5f, 30.0f, DetailButton::sb_fgE10b, kuwahara);
  }
}
BENCHMARK(BM_DetailFilterV)
    ->Args({800, 600, 0})->Args({800, 600, 1})->Args({6000, 4000, 0})->Args({6000, 4000, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyWhiteBalanceGains(benchmark::State& state) {
  const TmatrixRGB rgb = RgbOf(SyntheticPhoto(int(state.range(0)), int(state.range(1))));
  // The output bitmap is made once, at the input's size, and every pass writes into it.
  Bitmap32 bmp(rgb.Width(), rgb.Height());
  for (auto _ : state) ApplyWhiteBalanceGains(rgb, bmp, {1.1f, 1.0f, 0.9f}, true);
}
BENCHMARK(BM_ApplyWhiteBalanceGains)->Apply(Sizes);

// range(2): 0 the photo-like plane, 1 a flat plane (every walk crosses the picture).
void BM_HdrTonePass(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  TmatrixHSV source = SyntheticPhoto(w, h);
  // Fill replaces the whole picture with one colour, giving the flat plane.
  if (state.range(2) != 0) source.Fill(THsvF{0.55f, 0.4f, 180.0f});
  EngineHost host;
  TmatrixHSV p;
  // blur is declared outside the loop, so every pass gets the same matrix object.
  TMatrix blur;
  for (auto _ : state) {
    state.PauseTiming();
    p = source;
    state.ResumeTiming();
    HdrTonePass(p, 1.0f, blur, host);
  }
}
BENCHMARK(BM_HdrTonePass)
    ->Args({800, 600, 0})->Args({800, 600, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// The 6000 x 4000 runs are capped at two iterations each.
BENCHMARK(BM_HdrTonePass)
    ->Args({6000, 4000, 0})->Args({6000, 4000, 1})
    ->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The HDR contrast measure alone on the photo-like plane's V. range(2): 0 as
// tone tables alone leave it, a few hundred distinct values (whole steps);
// 1 sharpened, as a save with sharpening before HDR measures it: millions
// of distinct values, where remembered thresholds seldom help.
void BM_LocalContrastPlane(benchmark::State& state) {
  TmatrixHSV photo = SyntheticPhoto(int(state.range(0)), int(state.range(1)));
  if (state.range(2) == 0) {
    // nearbyint uses the current rounding mode, which by default rounds to nearest with halves to
    // even.
    for (std::size_t i = 0; i < photo.Size(); ++i) photo.Data()[i].V = std::nearbyint(photo.Data()[i].V);
  } else {
    SharpenValue(photo, 20);
  }
  const TMatrix v = ValueOf(photo);
  TMatrix contrast;
  for (auto _ : state) LocalContrastPlane(v, contrast);
}
BENCHMARK(BM_LocalContrastPlane)
    ->Args({6000, 4000, 0})->Args({6000, 4000, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace plenvu
