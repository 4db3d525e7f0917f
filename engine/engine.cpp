/*
 * Engine construction plus two queries: a white-balance pick that leaves out the gains already
 * set, and a test of whether any adjustment departs from neutral. A missing host is replaced by
 * one shared silent EngineHost, so host_ is never null.
 */
#include "engine/engine.h"

#include "engine/tone/source_pixel.h"
#include "engine/tone/tone_table_steps.h"
#include "engine/tone/value_plane.h"

namespace plenvu {

namespace {
// A function-local static, built on first use and shared by every Engine given no host.
EngineHost& SilentHost() {
  static EngineHost host;
  return host;
}
}  // namespace

Engine::Engine(EngineHost* host) : host_(host ? host : &SilentHost()) {
  ResetValueTable(ValueLut);
  ResetSaturationTable(SaturationLut);
}

Engine::~Engine() = default;

void Engine::SetHost(EngineHost* host) { host_ = host ? host : &SilentHost(); }

bool Engine::PointWhiteBalanceWithoutGains(const Bitmap32& bitmap, int x, int y, WbGains& gains) const {
  // The block must lie inside, as on the whole plane.
  if (x <= 0 || y <= 0 || x >= bitmap.Width() - 1 || y >= bitmap.Height() - 1) return false;
  SourcePlan plan = MakeSourcePlan(*this);
  // The plan's gains are switched off and set to 1, so the pick measures the colour before white
  // balance; WbGainR, WbGainG and WbGainB stay as they are.
  plan.whiteBalance = false;
  plan.wbR = plan.wbG = plan.wbB = 1.0f;
  // Only the 3 x 3 neighbourhood is converted, into its own plane, so PointWhiteBalance at its
  // centre (1, 1) passes the border check.
  TmatrixRGB block(3, 3);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const THsvF o = SourcePixel(plan, bitmap.Pixel(x - 1 + i, y - 1 + j));
      TRgbF& c = block(i, j);
      // The source stage yields HSV; turning it back into RGB gives the values PointWhiteBalance
      // averages.
      HsvToRgb(o.H, o.S, o.V, c.R, c.G, c.B);
    }
  return PointWhiteBalance(block, 1, 1, gains);
}

bool Engine::AnyToneAdjustmentActive() const {
  const TAdjustParams& p = Params;
  const ToneControls& c = Controls;
  // Some values count only above neutral (the by-saturation and by-green gammas, Hdri, GreyFilter,
  // ShadowLift, the edge terms, Hdr, the filter opacities), the others at any change; Kelvin
  // counts as neutral at 6550.
  return p.Kelvin != 6550.0f ||
         p.ChannelGammaR != 1.0f || p.ChannelGammaG != 1.0f || p.ChannelGammaB != 1.0f ||
         p.Gamma0 != 1.0f || p.Gamma != 1.0f ||
         p.GreyLift != 0.0f ||
         p.Saturation != 1.0f || p.Sun != 1.0f ||
         p.SaturationR != 1.0f || p.SaturationG != 1.0f || p.SaturationB != 1.0f ||
         p.GammaBySaturation > 1.0f || p.GammaByGreen > 1.0f ||
         p.SaturationByValue != 0.0f || p.ValueBySaturation != 0.0f || p.ValueByGreen != 0.0f ||
         p.ValueByHue != 0.0f || p.Brightness != 0.0f ||
         p.Contrast != 1.0f ||
         p.Hdri > 0.0f ||
         p.TintAmount != 0.0f ||
         p.GreyFilter > 0.0f || p.ShadowLift > 0.0f ||
         p.Polarizer != 0.0f ||
         WhiteBalanceSet() ||
         p.SkyOn ||
         p.EdgeToneWeight > 0.0f || p.EdgeDarken > 0.0f || p.EdgeValueDarken > 0.0f ||
         p.SharpenAmount != 0 ||
         p.DetailAmount > 0.0f ||
         p.SquareBlend != 100.0f ||
         p.Equalization != 0.0f ||
         p.LevelsMid != 128.0f ||
         p.MidR != 128.0f || p.MidG != 128.0f || p.MidB != 128.0f ||
         c.Setter_Rmax.Moved() || c.Setter_Rmin.Moved() ||
         p.Hdr > 0.0f || p.LogLift > 0.0f || p.SquareBlendRgb > 0.0f ||
         p.LogCorrection != 100.0f ||
         p.Multiply > 0.0f ||
         p.FilterOpacityR > 0.0f || p.FilterOpacityG > 0.0f || p.FilterOpacityB > 0.0f ||
         c.Setter_nI > 0.0f;
}

}  // namespace plenvu
