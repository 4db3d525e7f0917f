#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace plenvu {
namespace {

Bitmap32 Photo(int w, int h) {
  Bitmap32 b(w, h);
  unsigned state = 12345;
  for (int y = 0; y < h; ++y) {
    Color32* row = b.Scanline(y);
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const unsigned noise = state >> 28;
      row[x] = MakeColor32((x * 255 / w + noise) & 255, (y * 255 / h + noise) & 255, ((x + y) * 127 / (w + h) + 60 + noise) & 255);
    }
  }
  return b;
}

// Two pictures a pixel apart, taken in turn: the source stage converts each
// one, as after a geometry step, instead of finding the picture it converted
// last and keeping its planes.
class TwoPictures {
 public:
  TwoPictures(int w, int h) : pictures_{Photo(w, h), Photo(w, h)} {
    pictures_[1].SetPixel(0, 0, pictures_[0].Pixel(0, 0) ^ 1u);
  }
  const Bitmap32& Next() { return pictures_[next_ ^= 1]; }

 private:
  Bitmap32 pictures_[2];
  int next_ = 0;
};

// The everyday adjustments, which the preview renders in one sweep.
void SetEverydayAdjustments(Engine& e) {
  e.Params.Brightness = 12;
  e.Params.Contrast = 1.2f;
  e.Params.Saturation = 1.3f;
  e.Params.Gamma = 1.4f;
  e.Controls.gamma = GammaButton::sbGammaL10;
}

// The three stages with those adjustments, on a new picture each time.
void BM_ToneChain(benchmark::State& state) {
  TwoPictures src(int(state.range(0)), int(state.range(1)));
  Engine e;
  SetEverydayAdjustments(e);
  Bitmap32 display;
  for (auto _ : state) {
    e.ApplySourceStage(src.Next());
    e.ApplyToneStage();
    e.RenderHsvToBitmap(display);
    const HistogramReadout h = MeasureHistogram(display);
    benchmark::DoNotOptimize(h);
  }
}

// The preview's path for them: the one sweep, and the histogram it shows.
void BM_OneSweepToneChain(benchmark::State& state) {
  const Bitmap32 src = Photo(int(state.range(0)), int(state.range(1)));
  Engine e;
  SetEverydayAdjustments(e);
  Bitmap32 display;
  for (auto _ : state) {
    e.RenderToneChain(src, display);
    const HistogramReadout h = MeasureHistogram(display);
    benchmark::DoNotOptimize(h);
  }
}

void BM_SourceStage(benchmark::State& state) {
  TwoPictures src(int(state.range(0)), int(state.range(1)));
  Engine e;
  SetEverydayAdjustments(e);
  for (auto _ : state) e.ApplySourceStage(src.Next());
}

void BM_ToneStage(benchmark::State& state) {
  Engine e;
  SetEverydayAdjustments(e);
  e.ApplySourceStage(Photo(int(state.range(0)), int(state.range(1))));
  for (auto _ : state) e.ApplyToneStage();
}

// The tone stage with per-pixel effects that may lift V past 255, each
// followed by the plane's clamp.
void BM_ToneStageWithEffects(benchmark::State& state) {
  Engine e;
  SetEverydayAdjustments(e);
  e.Params.NeonIntensity = 0.5f;
  e.Params.ValueBySaturation = 0.3f;
  e.Params.GammaBySaturation = 1.5f;
  e.Params.Sun = 1.5f;
  e.ApplySourceStage(Photo(int(state.range(0)), int(state.range(1))));
  for (auto _ : state) e.ApplyToneStage();
}

void BM_Render(benchmark::State& state) {
  Engine e;
  e.ApplySourceStage(Photo(int(state.range(0)), int(state.range(1))));
  e.ApplyToneStage();
  Bitmap32 display;
  for (auto _ : state) e.RenderHsvToBitmap(display);
}

void BM_Readouts(benchmark::State& state) {
  const Bitmap32 src = Photo(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeasureHistogram(src));
    benchmark::DoNotOptimize(MeasureMeans(src));
  }
}

#define PLENVU_SIZES Args({800, 600})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_ToneChain)->PLENVU_SIZES->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OneSweepToneChain)->PLENVU_SIZES->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SourceStage)->PLENVU_SIZES;
BENCHMARK(BM_ToneStage)->PLENVU_SIZES;
BENCHMARK(BM_ToneStageWithEffects)->PLENVU_SIZES->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Render)->PLENVU_SIZES;
BENCHMARK(BM_Readouts)->PLENVU_SIZES;

}  // namespace
}  // namespace plenvu
