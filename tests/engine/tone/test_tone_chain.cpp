#include <gtest/gtest.h>

#include "tests/engine/tone/all_colours.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/row_bands.h"
#include "engine/tone/render_pixel.h"
#include "engine/tone/sky_presets.h"
#include "engine/tone/source_pixel.h"
#include "engine/tone/tone_chain_wide.h"
#include "tests/engine/scoped_band_pixels.h"

namespace plenvu {
namespace {

// Writes down every call the stages make, in order, so the one-sweep chain
// can be held to the same conversation with the window.
struct RecordingHost : EngineHost {
  bool full = false;
  bool locked = false;
  std::vector<std::string> calls;
  // The user's sky picture, where one is given.
  Bitmap32 sky;
  bool FullResolution() const override { return full; }
  bool RenderLocked() const override { return locked; }
  bool LoadSkyPicture(const std::string&, Bitmap32& out) override {
    out = sky;
    return !sky.Empty();
  }
  void ShowRenderProgress(int width, const std::string& caption) override {
    calls.push_back(std::to_string(width) + " " + caption);
  }
  void RedrawHistogram() override { calls.push_back("histogram"); }
  void ShowMeanIndicators(double b, double s) override {
    calls.push_back("means " + std::to_string(b) + " " + std::to_string(s));
  }
};

// Pseudo-random colours with the extremes every step cares about: black,
// white, greys, pure and nearly pure channels.
Bitmap32 Mixed(int w, int h) {
  Bitmap32 b(w, h);
  unsigned state = 2024;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      b.SetPixel(x, y, MakeColor32(state >> 24, (state >> 16) & 255, (state >> 8) & 255));
    }
  const Color32 extremes[] = {MakeColor32(0, 0, 0),   MakeColor32(255, 255, 255), MakeColor32(128, 128, 128),
                              MakeColor32(255, 0, 0), MakeColor32(0, 255, 0),     MakeColor32(0, 0, 255),
                              MakeColor32(1, 0, 0),   MakeColor32(254, 255, 255), MakeColor32(255, 255, 0)};
  for (std::size_t i = 0; i < std::size(extremes); ++i) b.SetPixel(int(i), 0, extremes[i]);
  return b;
}

struct Setting {
  const char* name;
  std::function<void(Engine&)> apply;
};

void Everyday(Engine& e) {
  e.Params.Brightness = 10;
  e.Params.Contrast = 1.1f;
  e.Params.Saturation = 1.2f;
  e.Params.Gamma = 1.1f;
  e.Controls.gamma = GammaButton::sbGammaL10;
}

void SourceCorrections(Engine& e) {
  TAdjustParams& p = e.Params;
  p.Kelvin = 4800;
  p.ChannelGammaR = 1.3f, p.ChannelGammaG = 0.8f, p.ChannelGammaB = 1.1f;
  p.SquareBlendRgb = 0.4f;
  p.TintAmount = 0.3f;
  p.GreyFilter = 0.5f;
  p.Polarizer = 0.25f;
  p.ShadowLift = 0.6f;
  p.MidR = 110, p.MidG = 150;
  e.WbGainR = 1.2f, e.WbGainB = 0.85f;
  e.Controls.sbSzanNieb = true;
  e.Controls.sb_b_g = true;
  e.Controls.kelvin = KelvinButton::sbKelvinV010;
  e.Controls.kelvinBlue = KelvinBlueButton::sbKelvin_bS10a;
}

// Every per-pixel step of the three stages, alone and together.
const Setting kSettings[] = {
    {"everyday", Everyday},
    {"darker, flatter, paler", [](Engine& e) {
       e.Params.Brightness = -20;
       e.Params.Contrast = 0.7f;
       e.Params.Saturation = 0.5f;
       e.Params.Gamma = 0.6f;
     }},
    {"source corrections", SourceCorrections},
    {"white balance respecting the sky", [](Engine& e) {
       e.WbGainR = 1.37f, e.WbGainG = 0.92f, e.WbGainB = 0.81f;
       e.Controls.sbSzanNieb = true;
     }},
    {"white balance, mid points and everyday", [](Engine& e) {
       e.WbGainR = 0.7f, e.WbGainB = 2.5f;
       e.Params.MidG = 140;
       Everyday(e);
     }},
    {"levels range", [](Engine& e) {
       e.Controls.Setter_Rmin.value = 20;
       e.Controls.Setter_Rmax.value = 230;
     }},
    {"levels middle", [](Engine& e) {
       e.Params.LevelsMid = 150;
       e.Params.LevelsKnee = 110;
     }},
    {"every table", [](Engine& e) {
       TAdjustParams& p = e.Params;
       p.Gamma0 = 1.2f;
       p.Gamma = 1.4f;
       e.Controls.gamma = GammaButton::sbGammaM010;
       p.Contrast = 1.3f;
       e.Controls.contrast = ContrastButton::sbContM001;
       p.Multiply = 30;
       e.Controls.multiply = MultiplyButton::sbMnozE10b;
       p.SquareBlend = 70;
       p.LogLift = 0.5f;
       p.Saturation = 1.6f;
     }},
    {"equalization", [](Engine& e) { e.Params.Equalization = 0.7f; }},
    {"log correction", [](Engine& e) { e.Params.LogCorrection = 60; }},
    {"levels, equalization and log", [](Engine& e) {
       e.Controls.Setter_Rmax.value = 200;
       e.Params.LevelsMid = 120;
       e.Params.Equalization = 0.4f;
       e.Params.LogCorrection = 150;
       Everyday(e);
     }},
    {"colour filters and tone hue", [](Engine& e) {
       e.Params.FilterOpacityR = 30, e.Params.FilterOpacityB = 15;
       e.Params.EdgeToneWeight = 0.4f, e.Params.EdgeToneHue = 0.55f;
     }},
    {"tone towards grey", [](Engine& e) {
       e.Params.EdgeToneWeight = 0.5f;
       Everyday(e);
     }},
    // The value effect's clamp acts on the whole picture only when some V
    // reaches 255; a negative factor leaves V below 0 for the render.
    {"value by saturation past 255, clamped", [](Engine& e) {
       e.Params.Brightness = 120;
       e.Params.ValueBySaturation = 0.25f;
     }},
    {"value by saturation below 255, not clamped", [](Engine& e) {
       e.Params.Brightness = -60;
       e.Params.ValueBySaturation = 0.3f;
     }},
    {"value by saturation, negative", [](Engine& e) { e.Params.ValueBySaturation = -0.7f; }},
    {"value by saturation below 0", [](Engine& e) {
       e.Params.ValueBySaturation = -3.0f;
       Everyday(e);
     }},
    {"value by saturation with equalization, log and filters", [](Engine& e) {
       e.Params.ValueBySaturation = 1.5f;
       e.Params.Equalization = 0.5f;
       e.Params.LogCorrection = 80;
       e.Params.FilterOpacityG = 20;
     }},
    {"value by saturation after the source corrections", [](Engine& e) {
       SourceCorrections(e);
       e.Params.ValueBySaturation = 0.6f;
     }},
};

// The picture as the three stages give it.
Bitmap32 ThreeStages(Engine& e, const Bitmap32& src) {
  e.ApplySourceStage(src);
  e.ApplyToneStage();
  Bitmap32 out;
  e.RenderHsvToBitmap(out);
  return out;
}

// What else the stages leave behind and tell the window.
void ExpectSameTablesAndCalls(const Engine& actual, const RecordingHost& actualHost, const Engine& expected,
                              const RecordingHost& expectedHost) {
  EXPECT_EQ(actual.ValueLut, expected.ValueLut);
  EXPECT_EQ(actual.SaturationLut, expected.SaturationLut);
  EXPECT_EQ(actual.ValueHistogram, expected.ValueHistogram);
  EXPECT_EQ(actual.MaxValue, expected.MaxValue);
  EXPECT_EQ(actual.MinValue, expected.MinValue);
  EXPECT_EQ(actualHost.calls, expectedHost.calls);
}

// How the engine under test renders: the chain, or the preview's way, which
// keeps the source stage's plane and is run twice (converting, then reusing it).
enum class Way { chain, keptPlane };

void ExpectSameAsThreeStages(const Setting& setting, const Bitmap32& src, bool full, Way way = Way::chain) {
  SCOPED_TRACE(std::string(setting.name) + (full ? ", full resolution" : ", preview"));
  RecordingHost stagesHost, chainHost;
  stagesHost.full = chainHost.full = full;
  Engine stages(&stagesHost), chain(&chainHost);
  setting.apply(stages);
  setting.apply(chain);
  ASSERT_TRUE(chain.ToneChainWorksPerPixel());

  const int runs = way == Way::chain ? 1 : 2;
  Bitmap32 expected;
  for (int run = 0; run < runs; ++run) expected = ThreeStages(stages, src);
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(run);
    Bitmap32 actual;
    if (way == Way::chain)
      chain.RenderToneChain(src, actual);
    else
      chain.RenderTonesKeepingPlanes(src, actual);
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    long mismatches = 0;
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) mismatches += actual.Pixel(x, y) != expected.Pixel(x, y);
    EXPECT_EQ(mismatches, 0);
  }
  ExpectSameTablesAndCalls(chain, chainHost, stages, stagesHost);
  if (way != Way::chain) return;
  // The planes are left as they were.
  EXPECT_TRUE(chain.SourceRgb.Empty());
  EXPECT_TRUE(chain.SourceHsv.Empty());
  EXPECT_TRUE(chain.ResultHsv.Empty());
}

TEST(ToneChain, SameAsTheThreeStagesForEveryPerPixelStep) {
  const Bitmap32 src = Mixed(257, 131);
  for (const Setting& setting : kSettings)
    for (bool full : {false, true}) ExpectSameAsThreeStages(setting, src, full);
}

// One setting for each way through a pixel: one by one with the channel
// corrections, four at a time with only the mid-point curves and the white
// balance.
TEST(ToneChain, EveryColourAsTheThreeStagesGiveIt) {
  const Bitmap32 all = AllColours();
  const Setting sourceAndEveryday = {"source corrections and everyday", [](Engine& e) {
                                       kSettings[2].apply(e);
                                       Everyday(e);
                                     }};
  ExpectSameAsThreeStages(sourceAndEveryday, all, true);
  const Setting midPointsAndTables = {"mid points, everyday, equalization and log", [](Engine& e) {
                                        e.Params.MidR = 110, e.Params.MidB = 140;
                                        e.Params.Equalization = 0.5f;
                                        e.Params.LogCorrection = 130;
                                        Everyday(e);
                                      }};
  ExpectSameAsThreeStages(midPointsAndTables, all, true);
  const Setting balanced = {"white balance respecting the sky, mid points and everyday", [](Engine& e) {
                              e.WbGainR = 1.21f, e.WbGainG = 0.0f, e.WbGainB = 1.63f;
                              e.Controls.sbSzanNieb = true;
                              e.Params.MidB = 100;
                              Everyday(e);
                            }};
  ExpectSameAsThreeStages(balanced, all, true);
  const Setting valueEffect = {"mid points, everyday and value by saturation past 255", [](Engine& e) {
                                 e.Params.MidG = 120;
                                 Everyday(e);
                                 e.Params.Brightness = 60;
                                 e.Params.ValueBySaturation = 0.4f;
                               }};
  ExpectSameAsThreeStages(valueEffect, all, true);
}

// The preview's way with value by saturation: the source stage (converting
// or, the second time, reusing its plane), then the chain's steps from it.
TEST(ToneChain, FromTheKeptSourcePlaneAsTheThreeStages) {
  const Bitmap32 src = Mixed(257, 131);
  int tried = 0;
  for (const Setting& setting : kSettings) {
    Engine probe;
    setting.apply(probe);
    if (probe.Params.ValueBySaturation == 0.0f || !probe.ToneChainWorksPerPixel()) continue;
    ++tried;
    for (bool full : {false, true}) ExpectSameAsThreeStages(setting, src, full, Way::keptPlane);
  }
  EXPECT_GE(tried, 5);
}

TEST(ToneChain, InPlaceAndEmpty) {
  const Bitmap32 src = Mixed(64, 48);
  Engine a, b;
  Everyday(a);
  Everyday(b);
  Bitmap32 separate, inPlace = src;
  a.RenderToneChain(src, separate);
  b.RenderToneChain(inPlace, inPlace);
  EXPECT_EQ(inPlace, separate);

  Bitmap32 empty, out(3, 3);
  a.RenderToneChain(empty, out);
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(a.MaxValue, 0.0f);
  EXPECT_EQ(a.MinValue, 255.0f);
}

TEST(ToneChain, StepsThatNeedMoreThanThePixelItself) {
  const Setting kNeedMore[] = {
      {"edge darkening", [](Engine& e) { e.Params.EdgeDarken = 0.2f; }},
      {"edge value darkening", [](Engine& e) { e.Params.EdgeValueDarken = 0.2f; }},
      {"detail", [](Engine& e) { e.Params.DetailAmount = 0.5f; }},
      {"HDR", [](Engine& e) { e.Params.Hdr = 1; }},
      {"sharpening", [](Engine& e) { e.Params.SharpenAmount = 1; }},
      {"sky", [](Engine& e) { e.Params.SkyOn = true; }},
      {"neon", [](Engine& e) { e.Params.NeonIntensity = 0.5f; }},
      {"value by green", [](Engine& e) { e.Params.ValueByGreen = 0.2f; }},
      {"value by hue", [](Engine& e) { e.Params.ValueByHue = 0.2f; }},
      {"gamma by saturation", [](Engine& e) { e.Params.GammaBySaturation = 1.2f; }},
      {"gamma by green", [](Engine& e) { e.Params.GammaByGreen = 1.2f; }},
      {"saturation by value", [](Engine& e) { e.Params.SaturationByValue = 0.3f; }},
      {"grey lift", [](Engine& e) { e.Params.GreyLift = 0.3f; }},
      {"sun", [](Engine& e) { e.Params.Sun = 1.2f; }},
      {"red saturation", [](Engine& e) { e.Params.SaturationR = 1.2f; }},
      {"HDRI", [](Engine& e) { e.Params.Hdri = 0.3f; }},
  };
  for (const Setting& s : kNeedMore) {
    Engine e;
    s.apply(e);
    EXPECT_FALSE(e.ToneChainWorksPerPixel()) << s.name;
  }
  RecordingHost host;
  host.locked = true;
  EXPECT_FALSE(Engine(&host).ToneChainWorksPerPixel());
  EXPECT_TRUE(Engine().ToneChainWorksPerPixel());

  // Value by saturation goes through the chain, but its clamp needs the
  // whole picture first, so not band by band.
  Engine valueEffect;
  valueEffect.Params.ValueBySaturation = 0.2f;
  EXPECT_TRUE(valueEffect.ToneChainWorksPerPixel());
  EXPECT_TRUE(valueEffect.ToneChainNeedsWholePicture());
  EXPECT_FALSE(Engine().ToneChainNeedsWholePicture());
}

// A photo-like picture: smooth gradients, a dark block and a bright stripe,
// with a little noise, so that the HDR walks run long and stop on edges.
Bitmap32 PhotoLike(int w, int h) {
  Bitmap32 b(w, h);
  unsigned state = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const int n = int(state >> 29) - 4;
      int v = 60 + 150 * y / h + n;
      if (x > w / 3 && x < w / 2 && y > h / 4 && y < h * 3 / 4) v = 25 + n;
      if (x % 97 < 3) v = 250;
      const auto c = [](int k) { return unsigned(std::clamp(k, 0, 255)); };
      b.SetPixel(x, y, MakeColor32(c(v + 20), c(v), c(v * 3 / 4)));
    }
  return b;
}

// PhotoLike under a sky: its top quarter bright blue going paler downwards,
// with the noise and the bright stripes, for the steps that pick sky pixels.
Bitmap32 PhotoUnderASky(int w, int h) {
  Bitmap32 b = PhotoLike(w, h);
  for (int y = 0; y < h / 4; ++y)
    for (int x = 0; x < w; ++x) {
      const Color32 ground = b.Pixel(x, y);
      const int n = int(RedOf(ground) % 8) - 4;
      b.SetPixel(x, y, MakeColor32(unsigned(90 + 60 * y / h + n), unsigned(150 + 80 * y / h + n),
                                   unsigned(std::min(255, 230 + n + (x % 97 < 3 ? 25 : 0)))));
    }
  return b;
}

// Steps that change V alone run on a plane of V, with H and S made again
// from the source; the others on the plane of H, S and V. Either way the
// pixels, tables and host calls of the three stages, in place or not.
TEST(RenderTones, SameAsTheThreeStagesForTheNeighbourhoodSteps) {
  const Setting kFilters[] = {
      {"sharpening", [](Engine& e) { e.Params.SharpenAmount = 70; }},
      {"detail", [](Engine& e) { e.Params.DetailAmount = 0.6f; e.Controls.detail = DetailButton::sb_fgL10; }},
      {"detail smoothed", [](Engine& e) {
         e.Params.DetailAmount = 0.8f;
         e.Params.DetailCentreWeight = 24;
         e.Controls.sbKowahar = true;
       }},
      {"HDR", [](Engine& e) { e.Params.Hdr = 2.2f; }},
      {"edges", [](Engine& e) { e.Params.EdgeDarken = 0.6f, e.Params.EdgeValueDarken = 0.5f; }},
      {"counts, levels and log correction, detail weighted by saturation, HDR and sharpening", [](Engine& e) {
         Everyday(e);
         SourceCorrections(e);
         e.Params.Equalization = 0.6f;
         e.Controls.Setter_Rmin.value = 20;
         e.Params.LevelsMid = 100;
         e.Params.LogCorrection = 140;
         e.Params.DetailAmount = 0.7f;
         e.Controls.detail = DetailButton::sb_fgE10b;
         e.Params.Hdr = 1.3f;
         e.Params.SharpenAmount = 20;
         e.Params.EdgeValueDarken = 0.4f;
       }},
      {"the pixel effects that change V alone, detail and sharpening", [](Engine& e) {
         Everyday(e);
         e.Params.NeonHue = 0.4f;
         e.Params.NeonIntensity = 0.6f;
         e.Params.ValueBySaturation = 0.2f;
         e.Params.ValueByGreen = 0.3f;
         e.Params.ValueByHue = 0.2f;
         e.Params.GammaBySaturation = 1.4f;
         e.Params.GammaByGreen = 1.2f;
         e.Params.GreyLift = 0.5f;
         e.Params.Hdri = 0.7f;
         e.Params.DetailAmount = 0.3f;
         e.Controls.detail = DetailButton::sb_fgL10;
         e.Params.SharpenAmount = 40;
       }},
      {"everything with effects and sky", [](Engine& e) {
         Everyday(e);
         e.Params.Hdr = 1.2f;
         e.Params.SharpenAmount = 30;
         e.Params.DetailAmount = 0.4f;
         e.Controls.sbKowahar = true;
         e.Params.EdgeDarken = 0.3f;
         e.Params.Sun = 1.3f;
         e.Params.Equalization = 0.3f;
         e.Params.SkyOn = true;
         e.Params.SkyThreshold = 10;
         e.Params.SkyShift = 500;
         e.Controls.skyPanel = 2;
       }},
      {"the effects that change H or S between ones that clamp, detail by saturation, HDR and sharpening",
       [](Engine& e) {
         Everyday(e);
         e.Params.NeonHue = 0.6f;
         e.Params.NeonIntensity = 0.6f;
         e.Params.SaturationByValue = 0.5f;
         e.Controls.saturationByValue = SaturationByValueButton::sbS_vL10;
         e.Params.GreyLift = 0.4f;
         e.Params.Sun = 1.6f;
         e.Controls.sb_s2 = true;
         e.Params.SaturationR = 1.3f, e.Params.SaturationB = 0.7f;
         e.Params.Hdri = 0.5f;
         e.Params.DetailAmount = 0.5f;
         e.Controls.detail = DetailButton::sb_fgE10b;
         e.Params.Hdr = 1.2f;
         e.Params.SharpenAmount = 30;
       }},
      {"the sun at its strongest, then saturation on the sky alone and HDRI past the top", [](Engine& e) {
         e.Params.Brightness = 30;
         e.Params.Sun = 2.0f;
         e.Controls.sb_s2 = true;
         e.Params.SaturationG = 1.4f;
         e.Controls.sbBC_tn = true;
         e.Params.SkyThreshold = 10;
         e.Params.Hdri = 0.6f;
         e.Controls.hdri = HdriButton::cs1;
       }},
      {"the user's sky picture, mirrored and faded, over HDR", [](Engine& e) {
         e.Params.Hdr = 1.1f;
         e.Params.SkyOn = true;
         e.Params.SkyThreshold = 10;
         e.Params.SkyShift = 400;
         e.Params.SkySaturation = 1.3f;
         e.Params.SkyImageName = "niebo.jpg";
         e.Controls.skyPanel = kOwnSkyPanel;
         e.Controls.horzNiebo = true;
         e.Controls.SetterContN = 30;
       }},
      {"a tilted gradient sky under saturation by value", [](Engine& e) {
         e.Params.SaturationByValue = -0.4f;
         e.Params.SkyOn = true;
         e.Params.SkyThreshold = 10;
         e.Params.SkyShift = 300;
         e.Params.SkyTilt = 0.3f;
         e.Controls.skyPanel = 3;
       }},
  };
  // Wider than the pieces a row's saturations are made in, and not of whole
  // groups of four pixels.
  const Bitmap32 src = PhotoUnderASky(301, 61);
  const Bitmap32 preview = Mixed(40, 30);
  // Small bands: the picture goes through many of them and a short last one.
  const ScopedBandPixels bands(301 * 6);
  struct Run {
    const Setting& setting;
    bool inPlace, full;
  };
  const Run runs[] = {{kFilters[0], false, true},  {kFilters[1], false, true},  {kFilters[2], false, true},
                      {kFilters[3], false, true},  {kFilters[3], true, true},   {kFilters[4], false, true},
                      {kFilters[4], true, true},   {kFilters[5], false, true},  {kFilters[5], true, true},
                      {kFilters[5], true, false},  {kFilters[6], false, true},  {kFilters[6], true, false},
                      {kFilters[7], false, true},  {kFilters[7], true, true},   {kFilters[7], true, false},
                      {kFilters[8], false, true},  {kFilters[8], true, false},  {kFilters[9], false, true},
                      {kFilters[9], true, true},   {kFilters[10], false, true}, {kFilters[10], true, false},
                      {kFilters[11], true, true}};
  Bitmap32 skyPicture(23, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) skyPicture.SetPixel(x, y, MakeColor32(x * 11, y * 15, 128));
  for (const auto& [setting, inPlace, full] : runs) {
    SCOPED_TRACE(testing::Message() << setting.name << (inPlace ? ", in place" : "")
                                    << (full ? ", full resolution" : ", preview"));
    RecordingHost stagesHost, lowHost;
    stagesHost.full = lowHost.full = full;
    stagesHost.sky = lowHost.sky = skyPicture;
    Engine stages(&stagesHost), low(&lowHost);
    setting.apply(stages);
    setting.apply(low);
    ASSERT_FALSE(low.ToneChainWorksPerPixel());
    // The preview's planes, which the picture's render drops.
    low.ApplySourceStage(preview);
    low.ApplyToneStage();
    lowHost.calls.clear();

    const Bitmap32 expected = ThreeStages(stages, src);
    {
      // The steps hold a plane of V alone beside the picture: no plane of
      // H, S and V, three times its size.
      const std::unique_ptr<ToneRenderBands> started = low.StartToneRenderBands(src);
      EXPECT_TRUE(low.ResultHsv.Empty() && low.SourceHsv.Empty());
    }
    lowHost.calls.clear();
    Bitmap32 separate, picture = src;
    Bitmap32& actual = inPlace ? picture : separate;
    low.RenderTones(picture, actual);

    EXPECT_EQ(actual, expected);
    ExpectSameTablesAndCalls(low, lowHost, stages, stagesHost);
    EXPECT_TRUE(low.SourceHsv.Empty());
    EXPECT_TRUE(low.ResultHsv.Empty());
    EXPECT_TRUE(low.SourceRgb.Empty());
    EXPECT_TRUE(low.EdgePlane.Empty());
    EXPECT_TRUE(low.BlurPlane.Empty());
    // The next preview render makes them again, as a fresh engine would.
    RecordingHost scratchHost;
    scratchHost.sky = skyPicture;
    Engine scratch(&scratchHost);
    setting.apply(scratch);
    EXPECT_EQ(ThreeStages(low, preview), ThreeStages(scratch, preview));
  }
}

// Whatever is set, in any mix, the picture's render on a plane of V alone
// is the three stages' on the plane of H, S and V, pixel for pixel: random
// settings from a fixed seed, each step on about a third of the time, at
// values across the controls' ranges.
TEST(RenderTones, RandomSettingsSameAsTheThreeStages) {
  std::mt19937 rng(20261213);
  const auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  const auto between = [&](double lo, double hi) { return float(std::uniform_real_distribution<>(lo, hi)(rng)); };
  const auto pick = [&](int n) { return std::uniform_int_distribution<>(0, n - 1)(rng); };
  const Bitmap32 src = PhotoUnderASky(157, 43);
  Bitmap32 skyPicture(19, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 19; ++x) skyPicture.SetPixel(x, y, MakeColor32(x * 13, 90 + y * 9, 200 + x));
  for (int round = 0; round < 150; ++round) {
    std::ostringstream set;
    const auto on = [&](const char* name, double p = 0.3) {
      const bool yes = chance(p);
      if (yes) set << name << ' ';
      return yes;
    };
    RecordingHost stagesHost, lowHost;
    stagesHost.full = lowHost.full = true;
    stagesHost.sky = lowHost.sky = skyPicture;
    Engine stages(&stagesHost), low(&lowHost);
    TAdjustParams& p = low.Params;
    ToneControls& c = low.Controls;
    if (on("tones")) Everyday(low);
    if (on("source corrections", 0.2)) SourceCorrections(low);
    if (on("levels")) c.Setter_Rmin.value = pick(60), p.LevelsMid = between(60, 200);
    if (on("equalization")) p.Equalization = between(0.1, 1);
    if (on("log correction")) p.LogCorrection = between(50, 200);
    if (on("neon")) p.NeonHue = between(0, 1), p.NeonIntensity = between(0.1, 1);
    if (on("value by saturation")) p.ValueBySaturation = between(-1, 1);
    if (on("value by green")) p.ValueByGreen = between(-1, 1);
    if (on("value by hue")) p.ValueByHue = between(-1, 1);
    if (on("gamma by saturation")) p.GammaBySaturation = between(1, 2);
    if (on("gamma by green")) p.GammaByGreen = between(1, 2);
    if (on("saturation by value"))
      p.SaturationByValue = between(-1, 3), c.saturationByValue = SaturationByValueButton(pick(3));
    if (on("grey lift")) p.GreyLift = between(0.1, 1);
    if (on("sun")) p.Sun = between(1, 2), c.sb_s1 = chance(0.7), c.sb_s2 = chance(0.5), c.sbS_V = chance(0.5);
    if (on("per-channel saturation"))
      p.SaturationR = between(0, 2), p.SaturationG = between(0, 2), p.SaturationB = between(0, 2),
      c.sbBC_tn = chance(0.5);
    if (on("HDRI"))
      p.Hdri = between(0.1, 1), p.HdriScale = between(0.5, 2), p.HdriGreenWeight = between(0, 2),
      c.hdri = HdriButton(pick(2)), c.csN = chance(0.7), c.csZ = chance(0.7);
    if (on("detail"))
      p.DetailAmount = between(0.1, 1), p.DetailCentreWeight = between(5, 60), c.detail = DetailButton(pick(3)),
      c.sbKowahar = chance(0.5);
    if (on("HDR")) p.Hdr = between(0.2, 3);
    if (on("sharpening")) p.SharpenAmount = pick(100) + 1;
    if (on("edges")) p.EdgeDarken = between(0, 1), p.EdgeValueDarken = between(0, 1);
    if (on("sky")) {
      p.SkyOn = true;
      p.SkyThreshold = between(0, 220), p.SkyShift = between(0, 1000), p.SkyTilt = between(-0.5, 0.5);
      p.SkyExtent = between(0.2, 1), p.SkySaturation = between(0.5, 1.5);
      c.skyPanel = 1 + pick(kOwnSkyPanel);
      p.SkyImageName = "niebo.jpg";
      c.horzNiebo = chance(0.5), c.vertNiebo = chance(0.5), c.SetterContN = pick(60);
    }
    stages.Params = low.Params;
    stages.Controls = low.Controls;
    stages.WbGainR = low.WbGainR, stages.WbGainG = low.WbGainG, stages.WbGainB = low.WbGainB;
    if (low.ToneChainWorksPerPixel()) continue;  // the chain's own tests hold it
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << set.str());
    const Bitmap32 expected = ThreeStages(stages, src);
    Bitmap32 separate, picture = src;
    const bool inPlace = chance(0.5);
    Bitmap32& actual = inPlace ? picture : separate;
    low.RenderTones(picture, actual);
    EXPECT_EQ(actual, expected);
    ExpectSameTablesAndCalls(low, lowHost, stages, stagesHost);
  }
}

// The render's four-pixel row against the pixel one, on what the stages can
// leave: hues of -1, below 0, 1 and more or none; saturations and values
// outside their ranges, infinities, NaN and -0.
TEST(WideRenderRow, SameBytesAsTheRenderPixelByPixel) {
  if (!WideChainAvailable()) GTEST_SKIP() << "no AVX2";
  const float odd[] = {-1.0f, -0.25f, 0.0f, -0.0f, 0.999999f, 1.0f, 1.5f, 7.0f, NAN, INFINITY, -INFINITY};
  const float sats[] = {0.0f, 0.5f, 1.0f, 1.2f, -0.3f, NAN, -0.0f};
  const float values[] = {0.0f, 0.4f, 127.5f, 254.5f, 255.0f, 255.6f, 300.0f, -4.0f, NAN, INFINITY};
  std::vector<THsvF> row;
  for (float h : odd)
    for (float s : sats)
      for (float v : values) row.push_back({h, s, v});
  unsigned state = 99;
  for (int i = 0; i < 40000; ++i) {
    state = state * 1664525u + 1013904223u;
    const float h = (state >> 8) % 7 == 0 ? -1.0f : float(state >> 8) / float(1u << 24);
    state = state * 1664525u + 1013904223u;
    row.push_back({h, float(state >> 8) / float(1u << 24), float(state % 25600) / 100.0f});
  }
  std::vector<Color32> wide(row.size());
  const int done = WideRenderRow(row.data(), wide.data(), int(row.size()));
  EXPECT_EQ(done, int(row.size() - row.size() % 4));
  const RenderPlan plain = MakeRenderPlan(TAdjustParams{}, false);
  for (int i = 0; i < done; ++i)
    ASSERT_EQ(wide[i], RenderPixel(plain, row[i], 0.0f))
        << "H " << row[i].H << " S " << row[i].S << " V " << row[i].V;
}

}  // namespace
}  // namespace plenvu

namespace plenvu {
namespace {

bool SameBits(const THsvF& a, const THsvF& b) {
  return std::bit_cast<std::array<std::uint32_t, 3>>(a) == std::bit_cast<std::array<std::uint32_t, 3>>(b);
}

// The source stage's four-pixel row against SourcePixel, which the plane
// path and the chain once shared: every colour under each setting the row
// takes (and with the last pixels of a row left to the one-pixel loop).
TEST(WideSourceRow, EveryColourAsSourcePixelGivesIt) {
  if (!WideChainAvailable()) GTEST_SKIP() << "no AVX2";
  const Bitmap32 all = AllColours();
  const struct {
    const char* name;
    std::function<void(Engine&)> apply;
  } settings[] = {
      {"neutral", [](Engine&) {}},
      {"mid points", [](Engine& e) { e.Params.MidR = 110, e.Params.MidG = 200, e.Params.MidB = 140; }},
      {"white balance", [](Engine& e) { e.WbGainR = 1.21f, e.WbGainG = 0.0f, e.WbGainB = 1.63f; }},
      {"white balance respecting the sky, mid point", [](Engine& e) {
         e.WbGainR = 0.7f, e.WbGainG = 1.1f, e.WbGainB = 2.5f;
         e.Controls.sbSzanNieb = true;
         e.Params.MidB = 100;
       }},
  };
  for (const auto& s : settings) {
    Engine e;
    s.apply(e);
    const SourcePlan plan = MakeSourcePlan(e);
    ASSERT_TRUE(WideSourceFits(plan)) << s.name;
    const WideChainTables tables = WideSourceTables(plan);
    SourceTally wide, plain;
    std::vector<THsvF> row(std::size_t(all.Width()));
    for (int y = 0; y < all.Height(); ++y) {
      const int w = all.Width() - y % 4;  // rows of every length modulo 4
      const Color32* in = all.Scanline(y);
      std::vector<THsvF> untallied(row.size());
      ASSERT_EQ(WideSourceRow(tables, in, untallied.data(), w), w - w % 4);
      const int done = WideSourceRow(tables, in, row.data(), w, wide);
      ASSERT_EQ(done, w - w % 4);
      for (int x = 0; x < done; ++x) ASSERT_TRUE(SameBits(untallied[x], row[x])) << s.name;
      for (int x = done; x < w; ++x) wide.Add((row[x] = SourcePixel(plan, in[x])).V);
      for (int x = 0; x < w; ++x) {
        const THsvF p = SourcePixel(plan, in[x]);
        plain.Add(p.V);
        ASSERT_TRUE(SameBits(row[x], p)) << s.name << " colour " << std::hex << in[x];
      }
    }
    EXPECT_EQ(wide.bins, plain.bins) << s.name;
    EXPECT_EQ(wide.maxV, plain.maxV) << s.name;
    EXPECT_EQ(wide.minV, plain.minV) << s.name;
  }
}

// The tone stage's table mapping four at a time against the pixel one, on
// what the source stage and the effects can leave: values and saturations
// outside their ranges, between table steps, on the half steps, infinities,
// NaN and -0.
TEST(WideMapRow, SamePixelsAsTheTablesOneByOne) {
  if (!WideChainAvailable()) GTEST_SKIP() << "no AVX2";
  Engine e;
  e.Params.Brightness = 20, e.Params.Contrast = 1.3f, e.Params.Saturation = 1.4f, e.Params.Gamma = 0.8f;
  e.BuildToneTables();
  const float odd[] = {0.0f, -0.0f, 0.125f, 0.375f, 0.5f, 1.0f, 127.375f, 254.875f, 255.0f, 255.125f, 300.0f,
                       -4.0f, NAN, INFINITY, -INFINITY};
  TmatrixHSV plane(std::size(odd) * std::size(odd) + 1001, 1);
  std::size_t i = 0;
  for (float s : odd)
    for (float v : odd) plane.Data()[i++] = {0.5f, s / 255.0f, v};
  unsigned state = 5;
  for (; i < plane.Size(); ++i) {
    state = state * 1664525u + 1013904223u;
    plane.Data()[i] = {-1.0f, float(state >> 8) / float(1u << 24), float(state % 102000) / 400.0f};
  }
  e.SourceHsv = plane;
  e.MapThroughTables();
  const TmatrixHSV& actual = e.ResultHsv;
  for (std::size_t j = 0; j < plane.Size(); ++j)
    ASSERT_TRUE(SameBits(actual.Data()[j], MapPixelThroughTables(plane.Data()[j], e.ValueLut, e.SaturationLut)))
        << "S " << plane.Data()[j].S << " V " << plane.Data()[j].V;
}

}  // namespace
}  // namespace plenvu
