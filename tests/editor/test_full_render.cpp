#include <gtest/gtest.h>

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

// The sky lies over the whole picture, as the preview shows it: a crop saved
// at full size holds the same horizon, gradient and sky picture as the part
// of the preview it was drawn on, not a sky fitted to the crop alone.
TEST(FullRender, CropKeepsTheSkyOfTheWholePicture) {
  const int w = 60, h = 40;
  Bitmap32 photo(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)  // sky, with a dark tree the sky step leaves alone
      photo.SetPixel(x, y, (x - 30) * (x - 30) + (y - 20) * (y - 20) < 30 ? MakeColor32(20, 60, 10)
                                                                          : MakeColor32(200 + x % 7, 215, 250));
  struct {
    const char* what;
    int panel;
    float shift, tilt;
    bool flipX, flipY;
    IntRect crop;
  } cases[] = {
      {"gradient, horizon in the crop", 2, 300, 0, false, false, {10, 5, 49, 34}},
      {"gradient tilted left", 3, 0, -0.3f, false, false, {7, 12, 40, 39}},
      {"gradient tilted right", 3, 100, 0.4f, false, false, {0, 0, 29, 19}},
      {"crop wholly below the horizon", 2, 600, 0, false, false, {5, 25, 55, 39}},
      {"own picture", kOwnSkyPanel, 250, 0, false, false, {12, 3, 47, 30}},
      {"own picture mirrored both ways", kOwnSkyPanel, 250, 0, true, true, {12, 3, 47, 30}},
      {"own picture mirrored, crop at the left edge", kOwnSkyPanel, 0, 0, true, false, {0, 8, 21, 39}},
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
    engine.Params.SkyOn = true;
    engine.Params.SkyThreshold = 10;
    engine.Params.SkyShift = c.shift;
    engine.Params.SkyTilt = c.tilt;
    engine.Params.SkyImageName = "niebo.jpg";
    engine.Controls.skyPanel = c.panel;
    engine.Controls.horzNiebo = c.flipX;
    engine.Controls.vertNiebo = c.flipY;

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
