/*
 * Tests the source stage: a fresh Engine gets its Params, Controls or white-balance gains set,
 * then ApplySourceStage turns a Bitmap32 into the SourceRgb and SourceHsv planes, the value
 * histogram, MaxValue/MinValue and, with an edge weight, EdgePlane. Most tests push one or a few
 * pixels through a single step and compare with that step's formula worked out by hand. The
 * colour-temperature test instead builds a SourcePlan with MakeSourcePlan and runs SourcePixel on
 * it twice, once by byte lookup and once worked out, expecting the same bits. Other tests cover
 * AnyToneAdjustmentActive, range limits under strong settings, the render lock and empty input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/tone/source_pixel.h"
#include "engine/tone/source_steps.h"

namespace plenvu {
namespace {

// Builds a fixed picture whose channels wrap within a byte through "& 255" and differ along both
// axes; blue uses x * y, so no two rows repeat. At (1, 1) the pixel is (48, 76, 20).
Bitmap32 Gradient(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, MakeColor32((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x * y * 13 + 7) & 255));
  return b;
}

// The expected flags show that several settings count as off below a threshold (GammaBySaturation
// under 1, negative Hdri, GreyFilter, ShadowLift, Hdr, Multiply), while a negative Polarizer still
// counts. Hue-only, knee-only, sky-value-only and geometry-only settings leave the flag false.
TEST(AnyToneAdjustmentActive, EachValueAndItsNeutral) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> set;
    bool active;
  } cases[] = {
      {"neutral", [](Engine&) {}, false},
      {"Kelvin", [](Engine& e) { e.Params.Kelvin = 6600; }, true},
      {"Gamma", [](Engine& e) { e.Params.Gamma = 1.2f; }, true},
      {"Saturation", [](Engine& e) { e.Params.Saturation = 0.9f; }, true},
      {"GammaBySaturation below 1", [](Engine& e) { e.Params.GammaBySaturation = 0.5f; }, false},
      {"GammaByGreen above 1", [](Engine& e) { e.Params.GammaByGreen = 1.5f; }, true},
      {"Hdri below 0", [](Engine& e) { e.Params.Hdri = -1; }, false},
      {"GreyFilter below 0", [](Engine& e) { e.Params.GreyFilter = -1; }, false},
      {"ShadowLift below 0", [](Engine& e) { e.Params.ShadowLift = -1; }, false},
      {"Hdr below 0", [](Engine& e) { e.Params.Hdr = -1; }, false},
      {"Multiply below 0", [](Engine& e) { e.Params.Multiply = -1; }, false},
      {"Polarizer below 0", [](Engine& e) { e.Params.Polarizer = -0.1f; }, true},
      {"white balance", [](Engine& e) { e.WbGainB = 1.1f; }, true},
      {"sky on", [](Engine& e) { e.Params.SkyOn = true; }, true},
      {"EdgeToneHue alone", [](Engine& e) { e.Params.EdgeToneHue = 0.3f; }, false},
      {"LevelsKnee alone", [](Engine& e) { e.Params.LevelsKnee = 90; }, false},
      {"NeonHue alone", [](Engine& e) { e.Params.NeonHue = 0.4f; }, false},
      {"neon strength setter", [](Engine& e) { e.Controls.Setter_nI = 3; }, true},
      {"Rmax moved", [](Engine& e) { e.Controls.Setter_Rmax.value = 250; }, true},
      {"Rmin moved", [](Engine& e) { e.Controls.Setter_Rmin.value = 5; }, true},
      {"MidG", [](Engine& e) { e.Params.MidG = 100; }, true},
      {"SharpenAmount", [](Engine& e) { e.Params.SharpenAmount = 1; }, true},
      {"SquareBlend", [](Engine& e) { e.Params.SquareBlend = 120; }, true},
      {"LogCorrection", [](Engine& e) { e.Params.LogCorrection = 99; }, true},
      {"filter opacity", [](Engine& e) { e.Params.FilterOpacityG = 1; }, true},
      {"sky values only", [](Engine& e) { e.Params.SkyTilt = 0.1f; e.Params.SkyThreshold = 150; }, false},
      {"geometry only", [](Engine& e) { e.Params.RotationDeg = 3; e.Params.ProjectionX = 2; }, false},
  };
  // A new Engine per case keeps one case's setting from leaking into the next.
  for (const Case& c : cases) {
    Engine e;
    c.set(e);
    EXPECT_EQ(e.AnyToneAdjustmentActive(), c.active) << c.name;
  }
}

// With neutral values the stage must hand the bytes through: RGB within 1e-3 and HSV exactly as
// RgbToHsv gives it. The histogram must hold each of the 37 * 23 = 851 pixels once.
TEST(SourceStage, NeutralKeepsChannelsAndCountsEveryPixel) {
  Engine e;
  const Bitmap32 bmp = Gradient(37, 23);
  e.ApplySourceStage(bmp);
  ASSERT_EQ(e.SourceRgb.Width(), 37);
  ASSERT_EQ(e.SourceHsv.Height(), 23);
  long total = 0;
  for (int n : e.ValueHistogram) total += n;
  EXPECT_EQ(total, 37 * 23);
  float lo = 255, hi = 0;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      const Color32 c = bmp.Pixel(x, y);
      const TRgbF& s = e.SourceRgb(x, y);
      EXPECT_NEAR(s.R, RedOf(c), 1e-3);
      EXPECT_NEAR(s.G, GreenOf(c), 1e-3);
      EXPECT_NEAR(s.B, BlueOf(c), 1e-3);
      const THsvF expected = RgbToHsv(TRgbF{float(RedOf(c)), float(GreenOf(c)), float(BlueOf(c))});
      EXPECT_EQ(e.SourceHsv(x, y).V, expected.V);
      EXPECT_EQ(e.SourceHsv(x, y).H, expected.H);
      lo = std::min(lo, expected.V);
      hi = std::max(hi, expected.V);
    }
  // MaxValue and MinValue are the extremes of V over the whole picture, not of any single channel.
  EXPECT_EQ(e.MaxValue, hi);
  EXPECT_EQ(e.MinValue, lo);
}

// MidR = 64 maps 128 to 64 on the lower piece. On the upper piece 255 goes to 191 / 128 * 255 +
// 128 - 255, about 253.51. G and B keep the default mid-point of 128, so they stay as they are.
TEST(SourceStage, MidPointCurve) {
  Engine e;
  e.Params.MidR = 64;
  Bitmap32 bmp(3, 1);
  bmp.SetPixel(0, 0, MakeColor32(128, 0, 0));
  bmp.SetPixel(1, 0, MakeColor32(255, 0, 0));
  bmp.SetPixel(2, 0, MakeColor32(100, 128, 255));
  e.ApplySourceStage(bmp);
  EXPECT_NEAR(e.SourceRgb(0, 0).R, 64, 1e-4);
  EXPECT_NEAR(e.SourceRgb(1, 0).R, (255 - 64) / 128.0 * 255 + 128 - 255, 1e-3);
  EXPECT_NEAR(e.SourceRgb(2, 0).G, 128, 1e-4);  // mid-point 128 leaves its channel alone
  EXPECT_NEAR(e.SourceRgb(2, 0).B, 255, 1e-4);
}

// At 6600 K all three gains are exactly 1, so skipping the step changes nothing. The 6550 K check
// shows the skip is tested where it matters: a nearby temperature does move blue.
TEST(SourceStage, KelvinAtNeutralIsSkippedWhateverTheButtons) {
  const Bitmap32 bmp = Gradient(16, 16);
  Engine plain, buttons;
  buttons.Controls.kelvin = KelvinButton::sbKelvin;
  buttons.Controls.kelvinBlue = KelvinBlueButton::sbKelvin_b;
  plain.ApplySourceStage(bmp);
  buttons.ApplySourceStage(bmp);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(plain.SourceHsv(x, y).V, buttons.SourceHsv(x, y).V);
  // 6550 K is not white, so running the step there would have changed pixels.
  const TRgbF g = ComputeKelvinGains(6550);
  EXPECT_NE(g.B, 1.0f);
  const TRgbF white = ComputeKelvinGains(6600);
  EXPECT_EQ(white.R, 1.0f);
  EXPECT_EQ(white.G, 1.0f);
  EXPECT_EQ(white.B, 1.0f);
}

// The colour temperature weighs each pixel by its largest channel and its
// blue. Without the white balance before it those are mid-point curves of
// bytes, and the weights are looked up by byte; with it they are worked
// out. Either way every channel is the step's formula, for every button,
// under curves that differ by channel (largest channel found by value) and
// under none (ties between channels everywhere).
TEST(SourceStage, KelvinByByteAndWorkedOutAreTheStepsFormula) {
  // Every button from each group, so both weight lookups are checked under all 16 pairs.
  const KelvinButton byMax[] = {KelvinButton::sbKelvin, KelvinButton::sbKelvinE10a, KelvinButton::sbKelvinV010,
                                KelvinButton::sbKelvinL10};
  const KelvinBlueButton byBlue[] = {KelvinBlueButton::sbKelvin_b, KelvinBlueButton::sbKelvin_bE10a,
                                     KelvinBlueButton::sbKelvin_bS10a, KelvinBlueButton::sbKelvin_bL10};
  // Mirrors of the step's weights. The plain sbKelvin and sbKelvin_b buttons weigh every pixel by
  // 1.
  const auto maxWeight = [](KelvinButton b, float m) {
    switch (b) {
      case KelvinButton::sbKelvinE10a: return double(WeightLogDownMirrored(m));
      case KelvinButton::sbKelvinV010: return double(WeightParabolaPeak(m));
      case KelvinButton::sbKelvinL10: return double(WeightLinearDown(m));
      default: return 1.0;
    }
  };
  const auto blueWeight = [](KelvinBlueButton b, float v) {
    switch (b) {
      case KelvinBlueButton::sbKelvin_bE10a: return double(WeightLogDownMirrored(v));
      case KelvinBlueButton::sbKelvin_bS10a: return double(WeightSigmoidDown(v));
      case KelvinBlueButton::sbKelvin_bL10: return double(WeightLinearDown(v));
      default: return 1.0;
    }
  };
  // Without curves every mid-point stays at 128, so equal channels tie for the largest. With the
  // curves the channels differ, and the largest has to be found by value.
  for (const bool curves : {false, true})
    for (const KelvinButton m : byMax)
      for (const KelvinBlueButton b : byBlue) {
        SCOPED_TRACE(testing::Message() << (curves ? "curves " : "") << int(m) << " " << int(b));
        Engine e;
        e.Params.Kelvin = 3400;
        if (curves) e.Params.MidR = 110, e.Params.MidG = 150, e.Params.MidB = 90;
        e.Controls.kelvin = m;
        e.Controls.kelvinBlue = b;
        // 3400 K with these buttons must pick the byte-lookup path. The copy with kelvinByByte
        // cleared forces the worked-out path over the same gains and tables.
        const SourcePlan byByte = MakeSourcePlan(e);
        ASSERT_TRUE(byByte.kelvinByByte);
        SourcePlan workedOut = byByte;
        workedOut.kelvinByByte = false;
        int wrong = 0;
        // Strides 3, 5 and 4 with offsets 0, 1 and 2 give 86 * 51 * 64 = 280,704 colours per
        // button pair, on both paths.
        for (int r = 0; r < 256; r += 3)
          for (int g = 1; g < 256; g += 5)
            for (int bl = 2; bl < 256; bl += 4) {
              const Color32 c = MakeColor32(unsigned(r), unsigned(g), unsigned(bl));
              // The expected value starts from the plan's own mid-point tables, so only the
              // colour-temperature arithmetic is being compared.
              const TRgbF px{byByte.mid[0][r], byByte.mid[1][g], byByte.mid[2][bl]};
              const double s = WeightSigmoidDown(px.B);
              // The weight product is rounded to float before use. With w or s at 0, gain is
              // exactly 1 and the channel is left unchanged.
              const double w = float(maxWeight(m, std::max(px.R, std::max(px.G, px.B))) * blueWeight(b, px.B));
              const auto channel = [&](int k, float v) {
                const double gain = w * (double(byByte.kelvinGain[k]) - 1.0) * s + 1.0;
                // Each channel is clamped to 0..255 in double and only then narrowed to float,
                // before the HSV conversion.
                return float(std::clamp(double(v) * gain, 0.0, 255.0));
              };
              THsvF expected;
              RgbToHsv(channel(0, px.R), channel(1, px.G), channel(2, px.B), expected.H, expected.S, expected.V);
              for (const SourcePlan* plan : {&byByte, static_cast<const SourcePlan*>(&workedOut)}) {
                const THsvF got = SourcePixel(*plan, c);
                // Mismatches are counted rather than asserted one by one, so a failing pair
                // reports a single total instead of flooding the log.
                wrong += got.H != expected.H || got.S != expected.S || got.V != expected.V;
              }
            }
        EXPECT_EQ(wrong, 0);
      }
}

// A grey pixel has H = -1 and gets the strongest lift: 40 * (2 * (1 - 40/255) + 1), about 107.45,
// capped at 255.
TEST(SourceStage, ShadowLiftStaysInRangeAndFeedsTheRange) {
  Engine e;
  e.Params.ShadowLift = 1.0f;
  Bitmap32 bmp(2, 1);
  bmp.SetPixel(0, 0, MakeColor32(40, 40, 40));  // grey: H = -1, the strongest lift
  bmp.SetPixel(1, 0, MakeColor32(250, 10, 10));
  e.ApplySourceStage(bmp);
  const float lifted = e.SourceHsv(0, 0).V;
  EXPECT_NEAR(lifted, std::min(40 * ((1 + 1.0) * (1 - 40 / 255.0) + 1), 255.0), 1e-3);
  for (int x = 0; x < 2; ++x) EXPECT_LE(e.SourceHsv(x, 0).V, 255.0f);
  // MaxValue and the histogram are taken from the lifted V, not the source byte. The two histogram
  // slots add up to 2 even if both pixels land in one bin.
  EXPECT_EQ(e.MaxValue, std::max(lifted, e.SourceHsv(1, 0).V));
  EXPECT_EQ(e.ValueHistogram[ValueIndex(lifted)] + e.ValueHistogram[ValueIndex(e.SourceHsv(1, 0).V)], 2);
  // SourceRgb is rebuilt from the lifted HSV, so a grey pixel's R equals the new V.
  EXPECT_NEAR(e.SourceRgb(0, 0).R, lifted, 1e-4);  // the RGB plane follows the lifted V
}

// Gamma 2 throughout. Black, an equal grey and green with protectGreen set must all come back
// unchanged.
TEST(ChannelGamma, BlackGreyAndProtectedGreenUnchanged) {
  struct Case {
    TRgbF px;
    Channel ch;
    bool protectGreen;
    TRgbF expected;
  } cases[] = {
      {{0, 0, 0}, Channel::R, false, {0, 0, 0}},
      {{90, 90, 90}, Channel::G, false, {90, 90, 90}},
      {{10, 200, 50}, Channel::G, true, {10, 200, 50}},
      // g = 2 on R of (200, 100, 0): t = 1, each channel moves by (m - c).
      {{200, 100, 0}, Channel::R, false, {200, 0, 0}},
      // on B: t = 0, nothing moves.
      {{200, 100, 0}, Channel::B, false, {200, 100, 0}},
  };
  for (const Case& c : cases) {
    TRgbF px = c.px;
    ApplyChannelGamma(px, c.ch, c.protectGreen, 2.0f);
    EXPECT_FLOAT_EQ(px.R, c.expected.R);
    EXPECT_FLOAT_EQ(px.G, c.expected.G);
    EXPECT_FLOAT_EQ(px.B, c.expected.B);
  }
}

// Each case sets one step on a fresh engine. The 2e-3 tolerance covers expected values written to
// four decimals.
TEST(SourceStage, ChannelStepsAtHandComputedValues) {
  // One pixel through one step at a time; the expected channels are worked
  // out from each step's formula by hand (SourceRgb holds them after the stage).
  struct Case {
    const char* name;
    int r, g, b;
    std::function<void(Engine&)> set;
    double R, G, B;
  } cases[] = {
      // m = 200: each channel c - (200 - c) * 0.3.
      {"polariser", 200, 120, 60, [](Engine& e) { e.Params.Polarizer = 0.3f; }, 200, 96, 18},
      // c + (c * c / 255 - c) / 2.
      {"square blend", 200, 120, 60, [](Engine& e) { e.Params.SquareBlendRgb = 0.5f; }, 178.4314, 88.2353, 37.0588},
      // t = (120 - 60) / 140 = 3/7; g - 1 = -0.5 pulls G and B towards 200.
      {"green gamma", 200, 120, 60, [](Engine& e) { e.Params.ChannelGammaG = 0.5f; }, 200, 137.1429, 90},
      // R above 128: 191/128 * 200 + 128 - 255; G below 129: 200/128 * 100.
      {"mid-points", 200, 100, 60, [](Engine& e) { e.Params.MidR = 64, e.Params.MidG = 200; }, 171.4375, 156.25, 60},
      // w = LogUpMirrored(200); a = w * 0.4 * (1 + w) * (1 - 60/255) * 4 * G * B / R^2,
      // each channel towards the tint (255, 204, 51).
      {"tint, red largest", 200, 120, 60, [](Engine& e) { e.Params.TintAmount = 0.4f; }, 204.2298, 126.4601, 59.3078},
      // blue largest: a * (G + R) / 2B.
      {"tint, blue largest", 60, 120, 200, [](Engine& e) { e.Params.TintAmount = 0.4f; }, 70.5746, 124.5552, 191.9199},
      // green largest: neither factor.
      {"tint, green largest", 100, 200, 50, [](Engine& e) { e.Params.TintAmount = 0.4f; }, 169.6211, 201.7967, 50.4492},
      // V' = 255 * (200/255)^(1/2); t = 0.5 * V'/255 * (1 - B'/255); towards 60.
      {"grey filter", 200, 120, 60, [](Engine& e) { e.Params.GreyFilter = 0.5f; }, 171.9099, 110.9498, 65.2297},
      // Gains of 3000 K, banded by LogDownMirrored(m) * LogDownMirrored(B) and SigmoidDown(B).
      {"kelvin", 200, 120, 60, [](Engine& e) { e.Params.Kelvin = 3000; }, 163.4720, 121.4882, 84.2231},
      {"kelvin, other bands", 100, 150, 220,
       [](Engine& e) {
         e.Params.Kelvin = 3000;
         e.Controls.kelvin = KelvinButton::sbKelvinV010;
         e.Controls.kelvinBlue = KelvinBlueButton::sbKelvin_bL10;
       },
       99.9331, 150.0068, 220.3255},
      // Sky respected: R's gain 1.2 pulled by ((170 + 150) / 460)^5, B's 0.8 by
      // ((170 + 154.89) / 460)^5 with the corrected R.
      {"white balance", 150, 170, 230,
       [](Engine& e) {
         e.WbGainR = 1.2f, e.WbGainB = 0.8f;
         e.Controls.sbSzanNieb = true;
       },
       154.8874, 170, 221.9159},
      // H = 1/21: V := 100 * ((0.5 - (H - 1)/2) * (1 - 100/255) * 0.5 + 1), S kept.
      {"shadow lift", 100, 50, 30, [](Engine& e) { e.Params.ShadowLift = 0.5f; }, 129.6685, 64.8343, 38.9006},
  };
  // SCOPED_TRACE names the case in every failure from the three checks below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    c.set(e);
    Bitmap32 bmp(1, 1);
    bmp.SetPixel(0, 0, MakeColor32(c.r, c.g, c.b));
    e.ApplySourceStage(bmp);
    EXPECT_NEAR(e.SourceRgb(0, 0).R, c.R, 2e-3);
    EXPECT_NEAR(e.SourceRgb(0, 0).G, c.G, 2e-3);
    EXPECT_NEAR(e.SourceRgb(0, 0).B, c.B, 2e-3);
  }
}

// Extreme and out-of-range settings, some of them combined. Every RGB channel and V must stay
// finite and within 0..255, S within 0..1, and H either the grey marker -1 or within [0, 1).
TEST(SourceStage, StrongSettingsStayFiniteAndInRange) {
  const Bitmap32 bmp = Gradient(64, 32);
  const std::function<void(Engine&)> settings[] = {
      [](Engine& e) { e.Params.TintAmount = 30 / 50.0f; },
      [](Engine& e) { e.Params.TintAmount = 5; e.Params.Polarizer = -3; },
      [](Engine& e) { e.Params.GreyFilter = 1; e.Params.SquareBlendRgb = 1; },
      [](Engine& e) { e.Params.Kelvin = 30000; e.Controls.kelvin = KelvinButton::sbKelvin; },
      [](Engine& e) { e.Params.Kelvin = 500; },
      [](Engine& e) { e.Params.ChannelGammaR = 2; e.Params.ChannelGammaG = 0; e.Params.ChannelGammaB = 2; },
      [](Engine& e) { e.WbGainR = 5; e.WbGainB = 0; e.Controls.sbSzanNieb = true; },
      [](Engine& e) { e.Params.MidR = 235; e.Params.MidB = 20; e.Params.ShadowLift = 1; },
      [](Engine& e) { e.Params.EdgeDarken = 0.5f; },
  };
  // A fresh engine per setting, so each one is checked alone.
  for (const auto& set : settings) {
    Engine e;
    set(e);
    e.ApplySourceStage(bmp);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) {
        const TRgbF& c = e.SourceRgb(x, y);
        const THsvF& h = e.SourceHsv(x, y);
        for (float v : {c.R, c.G, c.B, h.V}) {
          ASSERT_TRUE(std::isfinite(v));
          ASSERT_GE(v, 0.0f);
          ASSERT_LE(v, 255.0f);
        }
        ASSERT_TRUE(h.S >= 0 && h.S <= 1);
        ASSERT_TRUE(h.H == -1.0f || (h.H >= 0 && h.H < 1));
      }
  }
}

// With neutral values no edge plane is made. Setting EdgeValueDarken and running the stage again
// on the same engine builds one the size of the picture.
TEST(SourceStage, EdgePlaneOnlyWithAnEdgeWeight) {
  const Bitmap32 bmp = Gradient(8, 8);
  Engine e;
  e.ApplySourceStage(bmp);
  EXPECT_TRUE(e.EdgePlane.Empty());
  e.Params.EdgeValueDarken = 0.3f;
  e.ApplySourceStage(bmp);
  EXPECT_EQ(e.EdgePlane.Width(), 8);
  EXPECT_EQ(e.EdgePlane.Height(), 8);
}

// A host that always reports the render as locked.
struct LockedHost : EngineHost {
  bool RenderLocked() const override { return true; }
};

// Under the lock the stage returns without filling any plane, so SourceHsv stays empty.
TEST(SourceStage, RenderLockAndEmptyBitmap) {
  LockedHost locked;
  Engine e(&locked);
  e.ApplySourceStage(Gradient(5, 5));
  EXPECT_TRUE(e.SourceHsv.Empty());

  Engine f;
  f.ApplySourceStage(Gradient(5, 5));
  // An empty bitmap after a real one clears the planes and zeroes the histogram. MaxValue 0 and
  // MinValue 255 are the starting extremes that any later pixel replaces.
  f.ApplySourceStage(Bitmap32());
  EXPECT_TRUE(f.SourceRgb.Empty());
  EXPECT_TRUE(f.SourceHsv.Empty());
  for (int n : f.ValueHistogram) EXPECT_EQ(n, 0);
  EXPECT_EQ(f.MaxValue, 0.0f);
  EXPECT_EQ(f.MinValue, 255.0f);
  // The tone stage and the render take the empty planes without failing. The render also empties
  // an output that was 3 x 3.
  f.ApplyToneStage();  // an empty plane goes through every step
  Bitmap32 out(3, 3);
  f.RenderHsvToBitmap(out);
  EXPECT_TRUE(out.Empty());
}

}  // namespace
}  // namespace plenvu
