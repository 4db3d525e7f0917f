#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/colour/colour_convert.h"
#include "engine/tone/display_readouts.h"
#include "engine/engine.h"
#include "engine/weight_curves.h"

namespace plenvu {
namespace {

struct MeansHost : EngineHost {
  bool full = false;
  int calls = 0;
  double brightness = -1, saturation = -1;
  bool FullResolution() const override { return full; }
  void ShowMeanIndicators(double b, double s) override {
    ++calls;
    brightness = b;
    saturation = s;
  }
};

Color32 RenderOne(Engine& e, THsvF px) {
  e.ResultHsv.Resize(1, 1);
  e.ResultHsv(0, 0) = px;
  Bitmap32 out(1, 1);
  e.RenderHsvToBitmap(out);
  return out.Pixel(0, 0);
}

TEST(Render, ChannelsOutsideTheRangeAreLimitedNotWrapped) {
  Engine e;
  struct Case {
    THsvF px;
    Color32 expected;
  } cases[] = {
      {{-1, 0, 300}, MakeColor32(255, 255, 255)},
      {{-1, 0, -5}, MakeColor32(0, 0, 0)},
      {{-1, 0, NAN}, MakeColor32(0, 0, 0)},
      {{-1, 0, 100.5f}, MakeColor32(100, 100, 100)},  // half to even
      {{-1, 0, 101.5f}, MakeColor32(102, 102, 102)},
      {{0.75f, 1, 255}, MakeColor32(128, 0, 255)},  // 127.5 to even
  };
  for (const Case& c : cases) EXPECT_EQ(RenderOne(e, c.px), c.expected) << c.px.V;
}

TEST(Render, ToneColourTowardsGrey) {
  Engine e;
  e.Params.EdgeToneWeight = 0.5f;
  EXPECT_EQ(RenderOne(e, RgbToHsv(TRgbF{200, 100, 0})), MakeColor32(200, 150, 100));
  // With a hue: the tone colour of the pixel's own S and V, weighted by its blue.
  e.Params.EdgeToneHue = 1 / 3.0f;
  const double w = WeightSigmoidDown(0) * 0.5;
  EXPECT_EQ(RenderOne(e, RgbToHsv(TRgbF{200, 100, 0})),
            MakeColor32(unsigned(std::nearbyint((1 - w) * 200)), unsigned(std::nearbyint((1 - w) * 100 + w * 200)), 0));
}

TEST(Render, ColourFilters) {
  Engine e;
  e.Params.FilterOpacityR = 50;
  EXPECT_EQ(RenderOne(e, RgbToHsv(TRgbF{100, 40, 20})), MakeColor32(178, 40, 20));  // 177.5 to even
  e.Params.FilterOpacityG = e.Params.FilterOpacityB = e.Params.FilterOpacityR = 100;
  EXPECT_EQ(RenderOne(e, RgbToHsv(TRgbF{100, 40, 20})), MakeColor32(255, 255, 255));
}

TEST(Render, LastColourTermsAtHandComputedValues) {
  // (200, 120, 60) through the render's colour terms, worked out by hand.
  struct Case {
    const char* name;
    std::function<void(Engine&)> set;
    Color32 expected;
  } cases[] = {
      // Tone colour of hue 0.6 with the pixel's S and V, (60, 116, 200); w = SigmoidDown(60) / 2.
      {"tone hue", [](Engine& e) { e.Params.EdgeToneWeight = 0.5f, e.Params.EdgeToneHue = 0.6f; }, MakeColor32(136, 118, 124)},
      // Half way to the grey of V = 200.
      {"tone grey", [](Engine& e) { e.Params.EdgeToneWeight = 0.5f; }, MakeColor32(200, 160, 130)},
      // G := 120 + 135 * 0.3 = 160.5, then a quarter of the way to 200.
      {"filter, then grey",
       [](Engine& e) {
         e.Params.FilterOpacityG = 30;
         e.Params.EdgeToneWeight = 0.25f;
       },
       MakeColor32(200, 170, 95)},
      // e = LogDown(40); V := (1 - 0.4 e^2) * 200; each channel (1 - 0.5 e) c + 0.5 * 40 * e.
      {"edges",
       [](Engine& e) {
         e.Params.EdgeDarken = 0.5f, e.Params.EdgeValueDarken = 0.4f;
         e.EdgePlane.Resize(1, 1);
         e.EdgePlane(0, 0) = 40;
       },
       MakeColor32(166, 102, 55)},
  };
  for (const Case& c : cases) {
    Engine e;
    c.set(e);
    EXPECT_EQ(RenderOne(e, RgbToHsv(TRgbF{200, 120, 60})), c.expected) << c.name;
  }
}

TEST(Render, EdgeTermsNeedAMatchingEdgePlane) {
  Engine e;
  e.Params.EdgeDarken = 0.5f;
  e.Params.EdgeValueDarken = 0.5f;
  // No edge plane yet: the edge terms are left out rather than read out of bounds.
  EXPECT_EQ(RenderOne(e, {-1, 0, 100}), MakeColor32(100, 100, 100));
  e.EdgePlane.Resize(1, 1);
  e.EdgePlane(0, 0) = 0;  // weight 1
  // V := (1 - 0.5) * 100; then k = 0.5, nothing added from a zero edge.
  EXPECT_EQ(RenderOne(e, {-1, 0, 100}), MakeColor32(25, 25, 25));
}

TEST(Render, MeansReachTheHostOutsideFullResolution) {
  MeansHost host;
  Engine e(&host);
  RenderOne(e, {-1, 0, 255});
  EXPECT_EQ(host.calls, 1);
  EXPECT_DOUBLE_EQ(host.brightness, 100.0);
  EXPECT_DOUBLE_EQ(host.saturation, 0.0);
  host.full = true;
  RenderOne(e, {-1, 0, 10});
  EXPECT_EQ(host.calls, 1);
  host.full = false;
  e.ResultHsv = TmatrixHSV();
  Bitmap32 empty;
  e.RenderHsvToBitmap(empty);  // an empty picture still moves the markers
  EXPECT_EQ(host.calls, 2);
  EXPECT_EQ(MeanMarkerLeft(host.brightness), -1);
}

TEST(Readouts, BlackDisplay) {
  const Bitmap32 black(7, 3, MakeColor32(0, 0, 0));
  const HistogramReadout h = MeasureHistogram(black);
  EXPECT_EQ(h.smallestValue, 0);
  EXPECT_EQ(h.largestValue, 0);
  EXPECT_EQ(h.bins[0], 21);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(h.cumulative[i], 255);
  const MeanReadout m = MeasureMeans(black);
  EXPECT_EQ(MeanMarkerLeft(m.meanBrightness), -1);
  EXPECT_EQ(MeanMarkerLeft(m.meanSaturation), -1);
}

TEST(Readouts, WhiteDisplay) {
  const Bitmap32 white(5, 5, MakeColor32(255, 255, 255));
  const HistogramReadout h = MeasureHistogram(white);
  EXPECT_EQ(h.bins[255], 25);
  for (int i = 0; i < 255; ++i) EXPECT_EQ(h.cumulative[i], 0);
  EXPECT_EQ(h.cumulative[255], 255);
  EXPECT_EQ(h.smallestValue, 255);
  const MeanReadout m = MeasureMeans(white);
  EXPECT_DOUBLE_EQ(m.meanBrightness, 100.0);
  EXPECT_EQ(MeanMarkerLeft(m.meanBrightness), 49);
}

TEST(Readouts, MixedDisplay) {
  Bitmap32 b(4, 1);
  b.SetPixel(0, 0, MakeColor32(255, 0, 0));    // V 255, S 1
  b.SetPixel(1, 0, MakeColor32(100, 50, 100)); // V 100, S 0.5
  b.SetPixel(2, 0, MakeColor32(0, 0, 0));
  b.SetPixel(3, 0, MakeColor32(20, 20, 20));
  const HistogramReadout h = MeasureHistogram(b);
  EXPECT_EQ(h.bins[100], 1);
  EXPECT_EQ(h.smallestValue, 0);
  EXPECT_EQ(h.largestValue, 255);
  EXPECT_EQ(h.cumulative[0], 64);    // 255 / 4 = 63.75
  EXPECT_EQ(h.cumulative[20], 128);  // 127.5 to even
  const MeanReadout m = MeasureMeans(b);
  EXPECT_NEAR(m.meanBrightness, (255 + 100 + 20) / 4.0 / 255 * 100, 1e-9);
  EXPECT_NEAR(m.meanSaturation, 1.5 / 4 * 100, 1e-6);
  EXPECT_EQ(MeasureHistogram(Bitmap32()).bins[0], 0);
  EXPECT_EQ(MeasureMeans(Bitmap32()).meanBrightness, 0.0);
}

}  // namespace
}  // namespace plenvu
