#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/full_render.h"
#include "engine/tone/sky_presets.h"

namespace plenvu {
namespace {

// A sky host whose own sky picture is made here, and which answers "full
// resolution" from the flag the full render sets.
struct Host : EngineHost {
  const GeometryContext* ctx = nullptr;
  Bitmap32 sky;
  bool FullResolution() const override { return ctx->FFullResolution; }
  bool LoadSkyPicture(const std::string&, Bitmap32& out) override {
    out = sky;
    return true;
  }
};

Bitmap32 Part(const Bitmap32& whole, const IntRect& r) {
  Bitmap32 out(r.right - r.left + 1, r.bottom - r.top + 1);
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, whole.Pixel(r.left + x, r.top + y));
  return out;
}

// A 60 x 40 picture: sky brightening to the right over darker ground, with a
// dark tree the sky step leaves alone.
Bitmap32 Landscape() {
  const int w = 60, h = 40;
  Bitmap32 photo(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool tree = (x - 30) * (x - 30) + (y - 20) * (y - 20) < 30;
      const bool ground = y > 32;
      photo.SetPixel(x, y, tree     ? MakeColor32(20, 60, 10)
                           : ground ? MakeColor32(60 + x, 50 + y, 30)
                                    : MakeColor32(150 + x, 180 + x / 2, 250));
    }
  return photo;
}

// A crop saved at full size is the part of the preview it was drawn on: the
// sky (horizon, gradient, the user's picture) lies over the whole picture,
// and the levels and the equalization map the part by the whole's histogram,
// as the preview shows them, not by the part's alone.
TEST(FullRender, CropIsThePartOfThePreviewItWasDrawnOn) {
  const Bitmap32 photo = Landscape();
  const int w = photo.Width(), h = photo.Height();
  const auto sky = [](int panel, float shift, float tilt, bool flipX = false, bool flipY = false) {
    return [=](Engine& e) {
      e.Params.SkyOn = true;
      e.Params.SkyThreshold = 10;
      e.Params.SkyShift = shift;
      e.Params.SkyTilt = tilt;
      e.Params.SkyImageName = "niebo.jpg";
      e.Controls.skyPanel = panel;
      e.Controls.horzNiebo = flipX;
      e.Controls.vertNiebo = flipY;
    };
  };
  struct {
    const char* what;
    std::function<void(Engine&)> set;
    IntRect crop;
  } cases[] = {
      {"gradient, horizon in the crop", sky(2, 300, 0), {10, 5, 49, 34}},
      {"gradient tilted left", sky(3, 0, -0.3f), {7, 12, 40, 39}},
      {"gradient tilted right", sky(3, 100, 0.4f), {0, 0, 29, 19}},
      {"crop wholly below the horizon", sky(2, 600, 0), {5, 25, 55, 39}},
      {"own picture", sky(kOwnSkyPanel, 250, 0), {12, 3, 47, 30}},
      {"own picture mirrored both ways", sky(kOwnSkyPanel, 250, 0, true, true), {12, 3, 47, 30}},
      {"own picture mirrored, crop at the left edge", sky(kOwnSkyPanel, 0, 0, true, false), {0, 8, 21, 39}},
      {"equalization", [](Engine& e) { e.Params.Equalization = 0.8f; }, {0, 0, 30, 25}},
      {"equalization under a sky",
       [&](Engine& e) {
         sky(2, 300, 0)(e);
         e.Params.Equalization = 0.8f;
       },
       {30, 20, 59, 39}},
      {"levels range", [](Engine& e) { e.Controls.Setter_Rmin.value = 30; }, {2, 30, 40, 39}},
  };
  for (const auto& c : cases) {
    Host host;
    host.sky = Bitmap32(23, 17);  // fitted to the picture, so no size of its own
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 23; ++x) host.sky.SetPixel(x, y, MakeColor32(x * 11, y * 15, 128));
    GeometryContext ctx;
    ctx.PreviewWidth = w;
    ctx.PreviewHeight = h;
    host.ctx = &ctx;
    Engine engine(&host);
    c.set(engine);

    Bitmap32 preview;
    engine.RenderTones(photo, preview);
    ProjectionFrame frame;
    frame.Reset(w, h);
    FullRenderOptions options;
    options.crop = c.crop;
    options.viewWidth = w;
    options.viewHeight = h;
    const Bitmap32 saved = RenderFullResolution(photo, engine, ctx, frame, options);
    ASSERT_EQ(saved.Width(), c.crop.right - c.crop.left + 1) << c.what;
    EXPECT_EQ(saved, Part(preview, c.crop)) << c.what;

    // The preview after the save is the preview it was before.
    Bitmap32 again;
    engine.RenderTones(photo, again);
    EXPECT_EQ(again, preview) << c.what;
  }
}

}  // namespace
}  // namespace plenvu
