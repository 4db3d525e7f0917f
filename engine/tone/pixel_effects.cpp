#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/parallel.h"
#include "engine/pixel_loop.h"
#include "engine/tone/sky_test.h"
#include "engine/tone/tone_table_steps.h"
#include "engine/tone/value_plane.h"
#include "engine/value_clamp.h"
#include "engine/weight_curves.h"

namespace plenvu {

namespace {

// A V below 0 (left by an earlier negative factor) is taken as 0 so the
// power stays real.
float GammaValue(double v, double g) { return float(GammaWithLift(std::max(v, 0.0), g)); }

float GreenOf(const THsvF& p) {
  float r, g, b;
  HsvToRgb(p.H, p.S, p.V, r, g, b);
  return g;
}

float SaturationByValueWeight(SaturationByValueButton band, float v) {
  switch (band) {
    case SaturationByValueButton::sbS_vS10a: return WeightSigmoidDown(v);
    case SaturationByValueButton::sbS_vL10: return WeightLinearDown(v);
    case SaturationByValueButton::sbS_vE10b: return WeightLogDown(v);
  }
  return 0.0f;
}

void SunWarm(THsvF& p, double sun) {
  const double k = sun - 1.0;
  const double sd = WeightSigmoidDown(p.V);
  float r, g, b;
  HsvToRgb(p.H, p.S, p.V, r, g, b);
  r = float(std::min((sd * (WeightLogDown(r) * (1.0 - sun) + 1.0) * k * 0.3 + 1.0) * r, 255.0));
  g = float(std::min((sd * sun * k * 0.3 * 0.69 + 1.0) * g, 255.0));
  b = float(std::min((sd * sun * k * 0.3 * 0.5176 + 1.0) * b, 255.0));
  RgbToHsv(r, g, b, p.H, p.S, p.V);
}

void SunNeutralise(THsvF& p, double sun, bool raiseMidTones) {
  const double k = sun - 1.0;
  const double v0 = p.V;
  const double f = ((0.9 / sun - 1.0) * v0 / 255.0 + 1.0) * 0.9 * sun;
  float c[3];
  HsvToRgb(p.H, p.S, p.V, c[0], c[1], c[2]);
  const double m = std::max(c[0], std::max(c[1], c[2]));
  const double n = std::min(c[0], std::min(c[1], c[2]));
  if (m > c[1]) {  // implies m > n
    const double scale = (f - 1.0) / (m - n);
    for (float& ch : c) ch = float(std::min(ch - (m - ch) * scale * (ch - n), 255.0));
    RgbToHsv(c[0], c[1], c[2], p.H, p.S, p.V);
  }
  p.S = float(std::min(double(p.S) * (double(WeightLogDown(c[0])) * WeightLinearDown(float(v0)) + 1.0), 1.0));
  if (raiseMidTones) p.V = float(double(WeightParabolaPeak(float(v0))) * k * 30.0 + v0);
}

// What a pixel effect changes: V, then clamped into range where the highest
// V it leaves reaches the top (ClampValuePlane); V alone; or S alone.
enum class Effect { clampedValue, value, saturation };

// Each pixel effect that is on, in order: visit(kind, fn), where fn(pixel,
// x, y) is the effect on one pixel of the plane of H, S and V.
template <class Visit>
void ForEachEffect(const TAdjustParams& p, const ToneControls& c, Visit&& visit) {
  if (p.NeonIntensity > 0.0f) {
    const double hue = p.NeonHue, strength = p.NeonIntensity;
    visit(Effect::clampedValue, [=](THsvF& px, int, int) {
      const float d = float(std::fabs(hue - px.H) * 255.0);  // grey (H = -1) lies far off
      px.V = float(double(px.V) * (double(WeightLogDown(d)) * strength + 1.0));
    });
  }
  if (p.ValueBySaturation != 0.0f) {
    const double k = p.ValueBySaturation;
    visit(Effect::clampedValue, [=](THsvF& px, int, int) { px.V = ValueBySaturation(px.V, px.S, k); });
  }
  // The step guarded by ValueByHue repeats the value-by-green factor.
  const double byGreen = p.ValueByGreen;
  const auto valueByGreen = [=](THsvF& px, int, int) {
    px.V = float(((1.0 - double(GreenOf(px)) / 255.0) * byGreen + 1.0) * px.V);
  };
  if (p.ValueByGreen != 0.0f) visit(Effect::clampedValue, valueByGreen);
  if (p.ValueByHue != 0.0f) visit(Effect::clampedValue, valueByGreen);
  if (p.GammaBySaturation > 1.0f) {
    const double k = double(p.GammaBySaturation) - 1.0;
    visit(Effect::clampedValue, [=](THsvF& px, int, int) { px.V = GammaValue(px.V, (1.0 - px.S) * k + 1.0); });
  }
  if (p.GammaByGreen > 1.0f) {
    const double k = double(p.GammaByGreen) - 1.0;
    visit(Effect::clampedValue, [=](THsvF& px, int, int) {
      px.V = GammaValue(px.V, (1.0 - double(GreenOf(px)) / 255.0) * k + 1.0);
    });
  }
  if (p.SaturationByValue != 0.0f) {
    const double k = p.SaturationByValue;
    const SaturationByValueButton band = c.saturationByValue;
    visit(Effect::saturation, [=](THsvF& px, int, int) {
      const double w = SaturationByValueWeight(band, px.V);
      px.S = float(std::min(double(px.S) * (w * k + 1.0), 1.0));
    });
  }
  if (p.GreyLift > 0.0f) {
    const double lift = p.GreyLift;
    visit(Effect::value, [=](THsvF& px, int, int) {
      float r, g, b;
      HsvToRgb(px.H, px.S, px.V, r, g, b);
      const double m = std::max(r, std::max(g, b)), n = std::min(r, std::min(g, b));
      const double a = (1.0 - (m - n) / 255.0) * lift;
      px.V = float(std::min((double(WeightSigmoidDown(px.V)) * a + 1.0) * px.V, 255.0));
    });
  }
  if (p.Sun > 1.0f) {
    const double sun = p.Sun;
    const bool warm = c.sb_s1, neutralise = c.sb_s2, raise = c.sbS_V;
    visit(Effect::clampedValue, [=](THsvF& px, int, int) {
      if (warm) SunWarm(px, sun);
      if (neutralise) SunNeutralise(px, sun, raise);
    });
  }
  if (p.SaturationR != 1.0f || p.SaturationG != 1.0f || p.SaturationB != 1.0f) {
    const double kr = double(p.SaturationR) - 1.0, kg = double(p.SaturationG) - 1.0,
                 kb = double(p.SaturationB) - 1.0;
    const bool skyOnly = c.sbBC_tn;
    const float threshold = p.SkyThreshold;
    visit(Effect::saturation, [=](THsvF& px, int, int) {
      float r, g, b;
      HsvToRgb(px.H, px.S, px.V, r, g, b);
      if (skyOnly && !IsSkyPixel(px.V, r, g, b, threshold)) return;
      const double f = (kr * r / 255.0 + 1.0) * (kg * g / 255.0 + 1.0) * (kb * b / 255.0 + 1.0);
      px.S = float(std::clamp(double(px.S) * f, 0.0, 1.0));
    });
  }
  if (p.Hdri > 0.0f) {
    const double hdri = p.Hdri, scale = p.HdriScale, redW = p.HdriRedWeight;
    // The green weight divides in the second formula; keep it off zero.
    const double greenW = p.HdriGreenWeight;
    const double greenDivisor = std::max(greenW, 0.02);
    const float threshold = p.SkyThreshold;
    const bool onSky = c.csN, onGround = c.csZ, ratio = c.hdri == HdriButton::cs1;
    visit(Effect::clampedValue, [=](THsvF& px, int, int) {
      float r, g, b;
      const float v0 = px.V;
      HsvToRgb(px.H, px.S, v0, r, g, b);
      const bool sky = IsSkyPixel(v0, r, g, b, threshold);
      if (!(sky ? onSky : onGround)) return;
      const double dist = WeightLogUp(float(std::fabs(double(v0) - threshold)));
      if (ratio) {
        double a = dist * hdri * WeightLinearUp(v0);
        const double q = scale * (redW * r + greenW * g) / (2.0 * b + 0.0001);
        a = (q - 1.0) * a * WeightLogUp(b) * 3.0;
        px.V = float((1.0 + a) * v0);
      } else {
        const double q = (2.0 * r - g / greenDivisor - b / scale) / 255.0;
        const double a = dist * q * hdri;
        px.V = float(v0 * (double(WeightSigmoidDeviation(v0)) * a + 1.0));
      }
    });
  }
}

// A pixel remembered by its source pixel, under the chain's version and
// the number of its effects that made it (0: none).
struct RememberedPixel {
  std::uint32_t made = 0;
  Color32 source = 0;
  THsvF pixel;
};
constexpr int kRememberedBits = 12;

// The pixel effects on runs of pixels straight from the source stage: the
// tables, then each effect, its clamp where the plane's was made. The
// settings and tables are its own copies, so that the render may run it
// again after the steps that follow.
struct EffectChain {
  TAdjustParams params;
  ToneControls controls;
  ToneTable value, saturation;
  // For each effect: whether its clamp changed the plane.
  std::vector<char> clamped;
  // From 1 on, one more whenever `clamped` changes.
  std::uint32_t version = 1;
  // Each thread's last pixels, by their source pixel.
  mutable PerThread<std::vector<RememberedPixel>> remembered{std::size_t(1) << kRememberedBits};

  // The first `effects` effects on pixels px[0..n-1].
  void Run(THsvF* px, int n, std::size_t effects) const {
    for (int i = 0; i < n; ++i) px[i] = MapPixelThroughTables(px[i], value, saturation);
    std::size_t k = 0;
    ForEachEffect(params, controls, [&](Effect, auto&& fn) {
      if (k >= effects) return;
      const bool clamp = clamped[k++] != 0;
      for (int i = 0; i < n; ++i) {
        fn(px[i], 0, 0);
        if (clamp) px[i].V = ClampIntoValueRange(px[i].V, 255.0f);
      }
    });
  }

  // The same of the source stage's pixels of the source pixels at `source`,
  // each answered from the last ones this thread made where their source
  // pixel was the same: a photo's neighbours repeat their colours, and the
  // effects cost many times a look-up.
  void RunRemembering(const Color32* source, THsvF* px, int n, std::size_t effects) const {
    RememberedPixel* const mine = remembered.Mine().data();
    constexpr int kPiece = 256;
    const std::uint32_t made = version * 32 + std::uint32_t(effects);  // fewer than 32 effects
    int at[kPiece];
    THsvF missed[kPiece];
    for (int x0 = 0; x0 < n; x0 += kPiece) {
      const int count = std::min(kPiece, n - x0);
      int misses = 0;
      for (int i = x0; i < x0 + count; ++i) {
        const RememberedPixel& r = mine[Slot(source[i])];
        if (r.made == made && r.source == source[i]) {
          px[i] = r.pixel;
        } else {
          at[misses] = i;
          missed[misses++] = px[i];
        }
      }
      Run(missed, misses, effects);
      for (int m = 0; m < misses; ++m) {
        const int i = at[m];
        px[i] = missed[m];
        mine[Slot(source[i])] = {made, source[i], missed[m]};
      }
    }
  }

  static std::size_t Slot(Color32 c) { return (c * 0x9E3779B1u) >> (32 - kRememberedBits); }
};

}  // namespace

bool Engine::PixelEffectsChangeHueOrSaturation() const {
  const TAdjustParams& p = Params;
  return p.SaturationByValue != 0.0f || p.Sun > 1.0f || p.SaturationR != 1.0f || p.SaturationG != 1.0f ||
         p.SaturationB != 1.0f;
}

bool Engine::PixelEffectsBeyondTheToneChain() const {
  const TAdjustParams& p = Params;
  return PixelEffectsChangeHueOrSaturation() || p.NeonIntensity > 0.0f || p.ValueByGreen != 0.0f ||
         p.ValueByHue != 0.0f || p.GammaBySaturation > 1.0f || p.GammaByGreen > 1.0f || p.GreyLift > 0.0f ||
         p.Hdri > 0.0f;
}

void Engine::ApplyPixelEffects() {
  if (valueOnly_) {
    ApplyPixelEffectsToValues(*valueOnly_);
    return;
  }
  TmatrixHSV& plane = ResultHsv;
  ForEachEffect(Params, Controls, [&](Effect kind, auto&& fn) {
    if (kind == Effect::clampedValue)
      ForEachPixelThenClamp(plane, fn);
    else
      ForEachPixel(plane, fn);
  });
}

void Engine::ApplyPixelEffectsToValues(ValueOnlyPlane& plane) {
  std::vector<Effect> kinds;
  ForEachEffect(Params, Controls, [&](Effect kind, auto&&) { kinds.push_back(kind); });
  if (kinds.empty()) return;
  auto chain = std::make_shared<EffectChain>();
  chain->params = Params;
  chain->controls = Controls;
  chain->value = ValueLut;
  chain->saturation = SaturationLut;
  chain->clamped.assign(kinds.size(), 0);
  // The highest V the first `effects` effects leave, each pixel made again
  // from the source; with `write` their V goes into the plane.
  TMatrix& values = plane.values;
  const int w = values.Width(), h = values.Height();
  const auto sweep = [&](std::size_t effects, bool write) {
    float top = -1e30f;
    constexpr int kPiece = 256;
#pragma omp parallel for schedule(dynamic, 16) reduction(max : top)
    for (int y = 0; y < h; ++y) {
      THsvF piece[kPiece];
      float* v = values.Row(y);
      for (int x0 = 0; x0 < w; x0 += kPiece) {
        const int n = std::min(kPiece, w - x0);
        plane.SourcePixels(y, x0, n, piece);
        chain->RunRemembering(plane.source->Scanline(y) + x0, piece, n, effects);
        for (int i = 0; i < n; ++i) {
          top = std::max(top, piece[i].V);
          if (write) v[x0 + i] = piece[i].V;
        }
      }
    }
    return top;
  };
  // Whether an effect's clamp changed the plane depends on the V it leaves
  // every pixel: a sweep for each, the effects before it replayed as they
  // came out. The sweep of the last effect that changes V leaves V in the
  // plane; without one the plane's V is the tables' already.
  const std::size_t count = kinds.size();
  std::size_t changingValue = 0;  // the effects up to the last that changes V
  for (std::size_t k = 0; k < count; ++k)
    if (kinds[k] != Effect::saturation) changingValue = k + 1;
  for (std::size_t k = 0; k < count; ++k) {
    if (kinds[k] != Effect::clampedValue) continue;
    const bool last = k + 1 == changingValue;
    const float top = sweep(k + 1, last);
    chain->clamped[k] = top >= 255.0f;
    ++chain->version;
    if (last) ClampValuePlaneWithTop(values, top);
  }
  if (changingValue > 0 && kinds[changingValue - 1] != Effect::clampedValue) sweep(changingValue, true);
  if (PixelEffectsChangeHueOrSaturation())
    plane.effects = [chain, count](const Color32* source, THsvF* px, int n) {
      chain->RunRemembering(source, px, n, count);
    };
}

}  // namespace plenvu
