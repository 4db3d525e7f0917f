/*
 * Tests the engine's tone stage: each test fills Engine::SourceHsv, either directly through Seed
 * or from a bitmap through ApplySourceStage, then sets Params and Controls, calls ApplyToneStage
 * and reads ResultHsv. Neutral settings pass V through quarter steps and S through steps of
 * 1/1020, so the expected numbers sit on those steps. The pixel-effect cases carry values worked
 * by hand from each step's formula. Other tests check ranges, finiteness and edge cases: a
 * single-valued image, an empty image, a sky loader that fails, and a sky picture that must be
 * refitted when the image size changes.
 */
#include <gtest/gtest.h>

#include "tests/engine/tone/all_colours.h"

#include <cmath>
#include <functional>
#include <span>
#include <stdexcept>

#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/tone/sky_presets.h"
#include "engine/value_clamp.h"
#include "engine/weight_curves.h"

namespace plenvu {
namespace {

// An engine whose tone stage starts from the given HSV pixels.
void Seed(Engine& e, std::initializer_list<THsvF> pixels, int w) {
  // The pixels come row by row, w to a row; for example 3 pixels with w 3 make one row.
  const int h = int(pixels.size()) / w;
  e.SourceHsv.Resize(w, h);
  int i = 0;
  // List order fills the flat buffer from index 0, so the first w pixels form row 0.
  for (const THsvF& p : pixels) e.SourceHsv.Data()[i++] = p;
}

// Takes 0..255 channels; the cases below read V on the same 0..255 scale, S in 0..1 and H as a
// fraction of the circle (200, 120, 60 gives 1/14).
THsvF HsvOf(int r, int g, int b) { return RgbToHsv(TRgbF{float(r), float(g), float(b)}); }

// A default engine has no active adjustment, so source stage, tone stage and render must give back
// each pixel of AllColours exactly.
TEST(TonePipeline, NeutralValuesReproduceEvery8BitColour) {
  Engine e;
  ASSERT_FALSE(e.AnyToneAdjustmentActive());
  const Bitmap32 src = AllColours();
  e.ApplySourceStage(src);
  e.ApplyToneStage();
  Bitmap32 out;
  e.RenderHsvToBitmap(out);
  ASSERT_EQ(out.Width(), src.Width());
  // Differing pixels are counted, and the count must be 0.
  long mismatches = 0;
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) mismatches += out.Pixel(x, y) != src.Pixel(x, y);
  EXPECT_EQ(mismatches, 0);
}

TEST(ToneStage, NeutralMappingRoundsToTheTableSteps) {
  Engine e;
  Seed(e, {{0.3f, 0.33333f, 100.1f}, {-1, 0, 0.125f}, {0.9f, 1.0f, 255.0f}}, 3);
  e.ApplyToneStage();
  // 100.1 * 4 = 400.4 rounds to index 400, which reads back as 100.
  EXPECT_EQ(e.ResultHsv(0, 0).V, 100.0f);
  // 0.33333 * 1020 = 339.997 rounds to index 340.
  EXPECT_FLOAT_EQ(e.ResultHsv(0, 0).S, 340 / 1020.0f);
  // H is not looked up in any table and passes through bit for bit.
  EXPECT_EQ(e.ResultHsv(0, 0).H, 0.3f);
  EXPECT_EQ(e.ResultHsv(1, 0).V, 0.0f);  // 0.125 * 4 = 0.5 rounds to even bin 0
  EXPECT_EQ(e.ResultHsv(2, 0).V, 255.0f);
  EXPECT_EQ(e.ResultHsv(2, 0).S, 1.0f);
}

TEST(ToneStage, LevelsRangeOnASingleValueImage) {
  Engine e;
  // Only Rmax is changed here; with lo equal to hi the range step leaves V as it was, so there is
  // no 0/0.
  e.Controls.Setter_Rmax.value = 200;
  Seed(e, {{-1, 0, 80}, {-1, 0, 80}}, 2);
  e.ApplyToneStage();
  for (int x = 0; x < 2; ++x) {
    EXPECT_TRUE(std::isfinite(e.ResultHsv(x, 0).V));
    EXPECT_EQ(e.ResultHsv(x, 0).V, 80.0f);
  }
  // A real range is stretched onto Rmin..Rmax.
  Seed(e, {{-1, 0, 50}, {-1, 0, 150}}, 2);
  // Both setters are read inside ApplyToneStage, so setting Rmin after Seed is early enough.
  e.Controls.Setter_Rmin.value = 10;
  e.ApplyToneStage();
  // (50 - 50) / 100 * 190 + 10 = 10, and 150 maps to 200.
  EXPECT_FLOAT_EQ(e.ResultHsv(0, 0).V, 10.0f);
  EXPECT_FLOAT_EQ(e.ResultHsv(1, 0).V, 200.0f);
}

TEST(ToneStage, EqualizationAndLogCorrection) {
  Engine e;
  // A LogCorrection of 100 is neutral.
  e.Params.LogCorrection = 100;
  Seed(e, {{-1, 0, 100.3f}}, 1);
  e.ApplyToneStage();
  // 100.3 * 4 = 401.2 rounds to index 401, which is 100.25.
  EXPECT_EQ(e.ResultHsv(0, 0).V, 100.25f);  // untouched beyond the table step

  e.Params.LogCorrection = 150;
  e.ApplyToneStage();
  // The formula is taken at x = 100, the whole number nearest 100.3; LogCorrection 150 sits 50
  // above neutral, which gives the 50/400 scale.
  const double x = 100, d = (255 * std::log10(101.0) / std::log10(256.0) - x) * 50 / 400;
  EXPECT_FLOAT_EQ(e.ResultHsv(0, 0).V, float((x + d) * (d / 156 + 1)));  // by the rounded value

  // Half the pixels at 50, half at 200: full equalisation moves 50 up.
  Engine q;
  q.Params.Equalization = 1;
  Seed(q, {{-1, 0, 50}, {-1, 0, 200}}, 2);
  // Histogram bins are quarter steps of V: V 50 is bin 200 and V 200 is bin 800, with one count
  // each.
  q.ValueHistogram.fill(0);
  q.ValueHistogram[200] = 1;
  q.ValueHistogram[800] = 1;
  q.ApplyToneStage();
  // 50 is pulled toward 127.5 (half of 255, since half the pixels lie at or below it), and 200
  // toward 255.
  const double e50 = (1 - std::log(1.5)) * (127.5 - 50) + 50;
  EXPECT_FLOAT_EQ(q.ResultHsv(0, 0).V, float(e50));
  EXPECT_FLOAT_EQ(q.ResultHsv(1, 0).V, float((1 - std::log(3.0)) * (255 - 200) + 200));

  Engine empty;
  empty.Params.Equalization = 1;
  // Seeds nothing, so ResultHsv stays empty and the equalisation has no pixel count to divide by.
  empty.ApplyToneStage();  // no pixels: nothing to divide by
  EXPECT_TRUE(empty.ResultHsv.Empty());
}

TEST(PixelEffects, NeonAtItsHueAndOnGrey) {
  Engine e;
  e.Params.NeonHue = 0.5f;
  e.Params.NeonIntensity = 0.4f;
  Seed(e, {{0.5f, 1, 100}, {-1, 0, 100}}, 2);
  e.ApplyToneStage();
  // At distance 0 the weight is 1, so 100 * (1 * 0.4 + 1) = 140.
  EXPECT_FLOAT_EQ(e.ResultHsv(0, 0).V, 140.0f);
  EXPECT_LT(e.ResultHsv(1, 0).V, 100.0f);  // distance 382 weighs below 0
  EXPECT_GT(e.ResultHsv(1, 0).V, 95.0f);
}

TEST(PixelEffects, GammaByAtOneOrBelowDoesNothing) {
  for (float g : {1.0f, 0.5f}) {
    Engine e;
    // A gamma of 1 or lower leaves V at 100 for both steps.
    e.Params.GammaBySaturation = g;
    e.Params.GammaByGreen = g;
    Seed(e, {{0.1f, 0.2f, 100}}, 1);
    e.ApplyToneStage();
    EXPECT_EQ(e.ResultHsv(0, 0).V, 100.0f);
  }
  Engine e;
  e.Params.GammaBySaturation = 2;
  Seed(e, {{-1, 0, 100}}, 1);
  e.ApplyToneStage();
  // On a grey pixel (S 0) the expected value uses exponent 1/2, then the lift v + v / (1 + v).
  const double v = 255 * std::sqrt(100 / 255.0);
  EXPECT_FLOAT_EQ(e.ResultHsv(0, 0).V, float(v + v / (1 + v)));
}

TEST(PixelEffects, PerChannelSaturationOnlyOnSkyWhenAsked) {
  // A light blue the sky test accepts, a warm ground colour, and a darker blue it does not accept.
  const THsvF sky = HsvOf(150, 190, 240), ground = HsvOf(200, 120, 60), dimBlue = HsvOf(20, 40, 190);
  for (bool skyOnly : {false, true}) {
    Engine e;
    e.Params.SaturationB = 0.5f;
    // With sbBC_tn set, SaturationB acts only on sky pixels.
    e.Controls.sbBC_tn = skyOnly;
    Seed(e, {sky, ground, dimBlue}, 3);
    e.ApplyToneStage();
    // The sky pixel loses saturation in both modes.
    EXPECT_LT(e.ResultHsv(0, 0).S, sky.S - 0.01f);
    if (skyOnly) {
      EXPECT_NEAR(e.ResultHsv(1, 0).S, ground.S, 1e-3);
      EXPECT_NEAR(e.ResultHsv(2, 0).S, dimBlue.S, 1e-3);
    } else {
      EXPECT_LT(e.ResultHsv(1, 0).S, ground.S - 0.01f);
    }
  }
}

TEST(PixelEffects, EachStepAtHandComputedValues) {
  // One pixel through the neutral tables (V to a quarter, S to 1/1020) and
  // one step; the expected H, S, V are worked out from the step's formula.
  struct Case {
    const char* name;
    int r, g, b;
    // Puts the one step's settings on a fresh engine.
    std::function<void(Engine&)> set;
    // H is a fraction of the circle, S is in 0..1 and V is in 0..255.
    double H, S, V;
  } cases[] = {
      // d = |0.2 - 1/14| * 255; V * (LogDown(d) * 0.5 + 1).
      {"neon", 200, 120, 60, [](Engine& e) { e.Params.NeonHue = 0.2f, e.Params.NeonIntensity = 0.5f; }, 1 / 14.0, 0.7, 236.5207},
      // ((1 - 0.7) * 0.3 + 1) * 200.
      {"value by saturation", 200, 120, 60, [](Engine& e) { e.Params.ValueBySaturation = 0.3f; }, 1 / 14.0, 0.7, 218},
      // ((1 - 120/255) * 0.1 + 1) * 200.
      {"value by green", 200, 120, 60, [](Engine& e) { e.Params.ValueByGreen = 0.1f; }, 1 / 14.0, 0.7, 210.5882},
      // The same factor once more, with G of the raised pixel.
      {"value by hue", 200, 120, 60, [](Engine& e) { e.Params.ValueByGreen = 0.1f, e.Params.ValueByHue = 0.5f; }, 1 / 14.0, 0.7,
       221.2124},
      // g' = (1 - 120/255) * 0.6 + 1; 255 * (200/255)^(1/g'), then v + v/(1 + v).
      {"gamma by green", 200, 120, 60, [](Engine& e) { e.Params.GammaByGreen = 1.6f; }, 1 / 14.0, 0.7, 213.0586},
      // S * (w(100) * 1.5 + 1) with each band's weight.
      {"saturation by value, sigmoid", 100, 90, 80, [](Engine& e) { e.Params.SaturationByValue = 1.5f; }, 1 / 12.0, 0.41325,
       100},
      {"saturation by value, linear", 100, 90, 80,
       [](Engine& e) {
         e.Params.SaturationByValue = 1.5f;
         // sbS_vL10 is the linear band; the first case keeps the default control, which is the
         // sigmoid.
         e.Controls.saturationByValue = SaturationByValueButton::sbS_vL10;
       },
       1 / 12.0, 0.38235, 100},
      {"saturation by value, log", 100, 90, 80,
       [](Engine& e) {
         e.Params.SaturationByValue = 1.5f;
         // sbS_vE10b is the log band.
         e.Controls.saturationByValue = SaturationByValueButton::sbS_vE10b;
       },
       1 / 12.0, 0.25032, 100},
      // a = (1 - 20/255) * 0.5; (SigmoidDown(100) * a + 1) * 100.
      {"grey lift", 100, 90, 80, [](Engine& e) { e.Params.GreyLift = 0.5f; }, 1 / 12.0, 0.2, 132.7534},
      // Warm channels at Sun 1.5, back to HSV.
      {"sun, warm", 200, 120, 60, [](Engine& e) { e.Params.Sun = 1.5f; }, 0.07162, 0.70070, 202.2913},
      // f = ((0.9/1.5 - 1) * 200/255 + 1) * 1.35; the channels move, S grows by
      // LogDown(R) * LinearDown(200), V := Peak(200) * 0.5 * 30 + 200.
      {"sun, neutralise", 200, 120, 60,
       [](Engine& e) {
         e.Params.Sun = 1.5f;
         // Only the neutralising half of the Sun step runs.
         e.Controls.sb_s1 = false, e.Controls.sb_s2 = true;
       },
       0.07443, 0.70659, 210.1499},
      {"sun, both", 200, 120, 60,
       [](Engine& e) {
         e.Params.Sun = 1.5f;
         // sb_s1 stays as it is and sb_s2 is turned on, so both Sun halves run and the result
         // differs from each single case.
         e.Controls.sb_s2 = true;
       },
       0.07482, 0.70672, 212.1298},
      // S * (0.5 * R/255 + 1) * (-0.5 * B/255 + 1).
      {"per-channel saturation", 200, 120, 60, [](Engine& e) { e.Params.SaturationR = 1.5f, e.Params.SaturationB = 0.5f; }, 1 / 14.0,
       0.85986, 200},
      // Not sky: a = LogUp(|180 - 200|) * 0.2 * 210/255; r = (210 + 180) / 240.0001;
      // V := (1 + (r - 1) * a * LogUp(120) * 3) * 210.
      {"HDRI, ratio", 210, 180, 120, [](Engine& e) { e.Params.Hdri = 0.2f; }, 1 / 9.0, 0.42843, 234.2417},
      // A sky pixel with HDRI on the sky.
      {"HDRI, ratio on sky", 120, 160, 230,
       [](Engine& e) {
         e.Params.Hdri = 0.5f;
         e.Params.HdriScale = 1.2f, e.Params.HdriRedWeight = 1.2f, e.Params.HdriGreenWeight = 0.8f;
       },
       0.60606, 0.47843, 175.0362},
      {"HDRI, off on sky", 120, 160, 230,
       [](Engine& e) {
         e.Params.Hdri = 0.5f;
         // With csN off, HDRI skips sky pixels, so V stays 230.
         e.Controls.csN = false;
       },
       0.60606, 0.47843, 230},
      // q = (2R - G/0.8 - B/1.2) / 255; V0 * (SigmoidDeviation(V0) * LogUp(|V0 - 200|) * q * 0.5 + 1).
      {"HDRI, difference", 120, 160, 230,
       [](Engine& e) {
         e.Params.Hdri = 0.5f;
         e.Params.HdriScale = 1.2f, e.Params.HdriRedWeight = 1.2f, e.Params.HdriGreenWeight = 0.8f;
         // cs2 selects the difference form of HDRI in place of the ratio form.
         e.Controls.hdri = HdriButton::cs2;
       },
       0.60606, 0.47843, 195.0321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh engine, so no setting carries over from the case before.
    Engine e;
    c.set(e);
    Seed(e, {HsvOf(c.r, c.g, c.b)}, 1);
    e.ApplyToneStage();
    // H and S must match to 2e-5, V to 2e-3 on its 0..255 scale.
    EXPECT_NEAR(e.ResultHsv(0, 0).H, c.H, 2e-5);
    EXPECT_NEAR(e.ResultHsv(0, 0).S, c.S, 2e-5);
    EXPECT_NEAR(e.ResultHsv(0, 0).V, c.V, 2e-3);
  }
}

TEST(ValueClamp, OnlyWhenSomeValueReaches255) {
  TmatrixHSV p(2, 1);
  p(0, 0).V = -5;
  p(1, 0).V = 254.5f;
  // The largest V is 254.5, below 255, so the plane is left as it is and -5 survives.
  ClampValuePlane(p);
  EXPECT_EQ(p(0, 0).V, -5.0f);
  p(1, 0).V = 255;
  ClampValuePlane(p);
  // Once one V reaches 255, the whole plane is limited to 0.01..254.99.
  EXPECT_EQ(p(0, 0).V, 0.01f);
  EXPECT_EQ(p(1, 0).V, 254.99f);
}

TEST(PixelEffects, EveryStepStaysFinite) {
  // Fifteen sets of extreme settings, each run on a fresh engine; i in the failure messages names
  // which one failed.
  const std::function<void(Engine&)> settings[] = {
      [](Engine& e) { e.Params.ValueBySaturation = 1; e.Params.ValueByGreen = 1; e.Params.ValueByHue = 1; },
      [](Engine& e) { e.Params.GammaBySaturation = 2; e.Params.GammaByGreen = 2; e.Params.ValueBySaturation = -3; },
      [](Engine& e) { e.Params.SaturationByValue = 3; e.Controls.saturationByValue = SaturationByValueButton::sbS_vE10b; },
      [](Engine& e) { e.Params.GreyLift = 1; },
      [](Engine& e) { e.Params.Sun = 2; e.Controls.sb_s2 = true; e.Controls.sbS_V = true; },
      [](Engine& e) { e.Params.Hdri = 1; e.Controls.hdri = HdriButton::cs2; e.Params.HdriRedWeight = 2; e.Params.HdriGreenWeight = 0; },
      [](Engine& e) { e.Params.Hdri = 1; e.Params.HdriGreenWeight = 0; },
      [](Engine& e) { e.Params.SaturationR = 2; e.Params.SaturationG = 0; e.Params.Saturation = 2; },
      [](Engine& e) { e.Params.Brightness = 100; e.Params.Contrast = 2; e.Params.Gamma = 3.6f; e.Controls.gamma = GammaButton::sbGammaM010; },
      [](Engine& e) { e.Params.Multiply = 100; e.Controls.multiply = MultiplyButton::sbMnozS10a; e.Params.SquareBlend = 50; e.Params.LogLift = 1; },
      [](Engine& e) { e.Params.LevelsMid = 235; e.Params.LevelsKnee = 20; e.Params.Gamma0 = 0.02f; },
      [](Engine& e) { e.Params.DetailAmount = 1; e.Controls.sbKowahar = true; e.Params.LogCorrection = 0; },
      [](Engine& e) { e.Params.Equalization = 1; e.Params.LogCorrection = 200; e.Params.SharpenAmount = 50; },
      [](Engine& e) { e.Params.SkyOn = true; e.Params.SkyExtent = 0; e.Params.SkyTilt = -0.2f; e.Params.SkySaturation = 2; },
      [](Engine& e) { e.Params.SkyOn = true; e.Params.SkyShift = 5000; e.Params.SkyExtent = -1; },
  };
  Bitmap32 bmp(24, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) bmp.SetPixel(x, y, MakeColor32(x * 11, 255 - y * 16, (x * y * 7) & 255));
  // Pure black and pure white add the grey extremes, where S is 0.
  bmp.SetPixel(0, 0, MakeColor32(0, 0, 0));
  bmp.SetPixel(1, 0, MakeColor32(255, 255, 255));
  int i = 0;
  for (const auto& set : settings) {
    Engine e;
    set(e);
    e.ApplySourceStage(bmp);
    e.ApplyToneStage();
    for (const THsvF& p : std::span<const THsvF>(e.ResultHsv.Data(), e.ResultHsv.Size())) {
      ASSERT_TRUE(std::isfinite(p.V)) << i;
      ASSERT_TRUE(std::isfinite(p.S)) << i;
      // V must stay at or below 255 and S at or below 1 after every step.
      ASSERT_LE(p.V, 255.0f) << i;
      ASSERT_LE(p.S, 1.0f) << i;
    }
    ++i;
  }
}

TEST(Sky, PresetGradientCoversAllRowsAndReachesTheBottomColour) {
  const int h = 100;
  Engine e;
  e.Params.SkyOn = true;
  e.Params.SkyThreshold = 10;
  // skyPanel 2 picks kSkyPresets[1].
  e.Controls.skyPanel = 2;
  e.SourceHsv.Resize(2, h);
  // Every pixel is sky, so each row takes the gradient.
  e.SourceHsv.Fill(HsvOf(210, 220, 250));  // all sky
  e.ApplyToneStage();
  const SkyPreset& p = kSkyPresets[1];
  const THsvF top = e.ResultHsv(0, 0);
  // The top row's V is the largest channel of the preset's top colour.
  EXPECT_NEAR(top.V, std::max({p.top.R, p.top.G, p.top.B}), 1e-3);
  // (100 - 1) * 0.66 = 65.34 rounds to row 65, where the bottom colour begins.
  const int edge = int(std::nearbyint((h - 1) * 0.66));
  const THsvF bottom = RgbToHsv(p.bottom);
  EXPECT_EQ(e.ResultHsv(0, edge).V, bottom.V);
  EXPECT_EQ(e.ResultHsv(1, h - 1).V, bottom.V);  // SkyShift 0: the last row too
  EXPECT_LT(e.ResultHsv(0, edge - 1).V, bottom.V);
  // A shifted horizon leaves the rows below it alone.
  e.Params.SkyShift = 500;
  // A SkyShift of 500 puts the horizon above the last row, so that row keeps its source V of 250.
  e.ApplyToneStage();
  EXPECT_EQ(e.ResultHsv(0, h - 1).V, 250.0f);
}

TEST(Sky, TiltedGradientOfResaturatedPresetColours) {
  // 6 x 10, all sky, preset nn2 with saturation 1.5 and tilt 0.1: e = round(9 * 0.66) = 6;
  // gradient row r = tan(0.1) * (6 - x) + y; at r >= 6 the bottom colour.
  Engine e;
  e.Params.SkyOn = true;
  e.Params.SkyTilt = 0.1f;
  e.Params.SkySaturation = 1.5f;
  e.Controls.skyPanel = 2;
  e.SourceHsv.Resize(6, 10);
  // Every pixel is sky.
  e.SourceHsv.Fill(HsvOf(150, 190, 240));
  e.ApplyToneStage();
  // (42, 87, 152) and (139, 190, 233) with S times 1.5 (the top's limited to 1):
  // (0, 62.1818, 152) and (92, 168.5, 233).
  struct Case {
    int x, y;
    double r, g, b;
  } cases[] = {
      {0, 0, 9.231, 72.849, 160.127}, {5, 0, 1.538, 63.960, 153.355}, {0, 3, 55.231, 126.008, 200.627},
      {5, 3, 47.538, 117.119, 193.855}, {0, 5, 85.897, 161.448, 227.627}, {5, 5, 78.205, 152.558, 220.855},
      {0, 6, 92, 168.5, 233},          {5, 6, 92, 168.5, 233},
  };
  // Between rows each channel is top + (bottom - top) * r / 6; at (0, 0), r = tan(0.1) * 6 ≈
  // 0.602, so R = 92 * 0.602 / 6 ≈ 9.231.
  for (const Case& c : cases) {
    // The comparison is made in RGB, after converting the result back.
    const TRgbF got = HsvToRgb(e.ResultHsv(c.x, c.y));
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_NEAR(got.R, c.r, 2e-3);
    EXPECT_NEAR(got.G, c.g, 2e-3);
    EXPECT_NEAR(got.B, c.b, 2e-3);
  }
}

// A host that counts loads and reported errors; when fail is set its loader throws, and an empty
// picture makes it return false.
struct SkyHost : EngineHost {
  Bitmap32 picture;
  int loads = 0, errors = 0;
  bool fail = false;
  void ShowError(const std::string&) override { ++errors; }
  bool LoadSkyPicture(const std::string&, Bitmap32& out) override {
    if (fail) throw std::runtime_error("Nie można odczytać pliku");
    ++loads;
    out = picture;
    return !picture.Empty();
  }
};

TEST(Sky, OwnPictureIsFittedFlippedAndReloadedOnSizeChange) {
  SkyHost host;
  // A 2 x 1 picture on a 4 x 2 image: the left half takes V 30 from (10, 20, 30), the right half V
  // 60 from (40, 50, 60).
  host.picture = Bitmap32(2, 1);
  host.picture.SetPixel(0, 0, MakeColor32(10, 20, 30));
  host.picture.SetPixel(1, 0, MakeColor32(40, 50, 60));
  Engine e(&host);
  e.Params.SkyOn = true;
  e.Params.SkyImageName = "niebo.jpg";
  e.Controls.skyPanel = kOwnSkyPanel;
  e.SourceHsv.Resize(4, 2);
  e.SourceHsv.Fill(HsvOf(230, 230, 250));
  e.ApplyToneStage();
  EXPECT_EQ(host.loads, 1);
  // The picture is fitted to the image width.
  EXPECT_EQ(e.SkyImage.Width(), 4);
  EXPECT_EQ(e.ResultHsv(0, 1).V, 30.0f);
  EXPECT_EQ(e.ResultHsv(3, 0).V, 60.0f);
  // horzNiebo mirrors the picture left to right, so column 0 now shows V 60, and the size is
  // unchanged, so there is no reload.
  e.Controls.horzNiebo = true;
  e.ApplyToneStage();
  EXPECT_EQ(host.loads, 1);  // same size: no reload
  EXPECT_EQ(e.ResultHsv(0, 0).V, 60.0f);
  // A change in height alone is enough to make the picture load again.
  e.SourceHsv.Resize(4, 3);  // height alone differs
  e.SourceHsv.Fill(HsvOf(230, 230, 250));
  e.ApplyToneStage();
  EXPECT_EQ(host.loads, 2);
  EXPECT_EQ(e.SkyImage.Height(), 3);

  // A horizon on the top row with the fade setter up: factor 1, no division by 0.
  e.Params.SkyShift = 1000;
  // With the horizon on the top row and SetterContN at 50, row 0 still takes the full sky and row
  // 1 keeps its 250.
  e.Controls.SetterContN = 50;
  e.Controls.horzNiebo = false;
  e.ApplyToneStage();
  EXPECT_EQ(e.ResultHsv(0, 0).V, 30.0f);
  EXPECT_EQ(e.ResultHsv(0, 1).V, 250.0f);

  host.fail = true;  // a throwing decoder is reported, not propagated
  // Clearing SkyImage makes the next pass load again, this time from the throwing host.
  e.SkyImage = Bitmap32();
  e.ApplyToneStage();
  // The exception is reported once through ShowError, and the pixels keep their source V.
  EXPECT_EQ(host.errors, 1);
  EXPECT_EQ(e.ResultHsv(0, 0).V, 250.0f);
  host.fail = false;

  // An empty picture makes the loader return false, and the sky step changes nothing.
  host.picture = Bitmap32();  // unreadable: the sky step leaves the picture alone
  e.SkyImage = Bitmap32();
  e.ApplyToneStage();
  EXPECT_EQ(e.ResultHsv(0, 0).V, 250.0f);
}

}  // namespace
}  // namespace plenvu
