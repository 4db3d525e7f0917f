#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace plenvu {
namespace {

// Counts the HDR pass's progress steps: a pass that walks reports many.
struct CountingHost : EngineHost {
  int steps = 0;
  void ProgressStep(int) override { ++steps; }
};

Bitmap32 Scene(int w, int h, int shift = 0) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v = 40 + 170 * y / h + ((x + shift) % 53 < 4 ? 60 : 0);
      if (x > w / 3 && x < w / 2 && y > h / 3) v = 20;
      b.SetPixel(x, y, MakeColor32(unsigned(std::min(v + 15, 255)), unsigned(v), unsigned(v * 2 / 3)));
    }
  return b;
}

bool SamePlane(const TmatrixHSV& a, const TmatrixHSV& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Data(), b.Data(), a.Size() * sizeof(THsvF)) == 0;
}

// The render a fresh engine makes of the same picture under the same values.
Bitmap32 FromScratch(const Bitmap32& picture, const std::function<void(Engine&)>& set) {
  Engine e;
  set(e);
  e.ApplySourceStage(picture);
  e.ApplyToneStage();
  Bitmap32 out;
  e.RenderHsvToBitmap(out);
  return out;
}

// A drag reuses what the last step left (the source planes, the HDR contrast
// measure) only while its input is unchanged: every change between two steps
// gives what a render from scratch gives.
TEST(StageMemos, ChangesBetweenTwoStepsGiveTheRenderFromScratch) {
  Bitmap32 picture = Scene(300, 90);
  std::vector<std::function<void(Engine&)>> values;
  values.push_back([](Engine& e) { e.Params.Hdr = 1.0f; });
  const struct {
    std::string name;
    std::function<void(Engine&)> change;  // on top of everything before it
    bool newPicture = false;
  } steps[] = {
      {"another HDR amount", [](Engine& e) { e.Params.Hdr = 1.6f; }},
      {"a tone table before the HDR pass", [](Engine& e) { e.Params.Brightness = 15; }},
      {"a filter before the HDR pass", [](Engine& e) { e.Params.DetailAmount = 0.4f; }},
      {"a source correction", [](Engine& e) { e.WbGainR = 1.2f; }},
      {"edges switched on", [](Engine& e) { e.Params.EdgeDarken = 0.4f; }},
      {"the same picture object with other pixels", nullptr, true},
      {"the amount back", [](Engine& e) { e.Params.Hdr = 1.0f; }},
  };
  CountingHost host;
  Engine live(&host);
  values.front()(live);
  live.ApplySourceStage(picture);
  live.ApplyToneStage();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.change) {
      step.change(live);
      values.push_back(step.change);
    }
    if (step.newPicture) picture = Scene(300, 90, 7);
    live.ApplySourceStage(picture);
    live.ApplyToneStage();
    Bitmap32 shown;
    live.RenderHsvToBitmap(shown);
    EXPECT_EQ(shown, FromScratch(picture, [&](Engine& e) {
                for (const auto& v : values) v(e);
              }));
  }
}

TEST(StageMemos, AnUnchangedPlaneSkipsTheWalksAndTheConversion) {
  const Bitmap32 picture = Scene(300, 90);
  CountingHost host;
  Engine e(&host);
  e.Params.Hdr = 1.0f;
  e.ApplySourceStage(picture);
  e.ApplyToneStage();
  const int walked = host.steps;
  const TmatrixHSV source = e.SourceHsv;
  e.Params.Hdr = 1.7f;
  host.steps = 0;
  e.ApplySourceStage(picture);
  e.ApplyToneStage();
  EXPECT_GT(walked, 2);
  EXPECT_LE(host.steps, 2);
  EXPECT_TRUE(SamePlane(e.SourceHsv, source));
}

}  // namespace
}  // namespace plenvu
