#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "editor/full_render.h"
#include "editor/image_io/image_files.h"
#include "editor/steering/frame_window.h"
#include "engine/geometry/geometry_stage.h"
#include "engine/resample.h"
#include "engine/tone/sky_presets.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"
#include "tests/engine/scoped_band_pixels.h"

namespace plenvu {
namespace {

// A sky host whose own sky picture is made here, and which answers "full
// resolution" from the flag the full render sets.
struct Host : EngineHost {
  const GeometryContext* ctx = nullptr;
  Bitmap32 sky;
  int loads = 0;
  bool FullResolution() const override { return ctx->FFullResolution; }
  bool LoadSkyPicture(const std::string&, Bitmap32& out) override {
    ++loads;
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
    const int loadsBefore = host.loads;
    const Bitmap32 saved = RenderFullResolution(photo, engine, ctx, frame, options);
    ASSERT_EQ(saved.Width(), c.crop.right - c.crop.left + 1) << c.what;
    EXPECT_EQ(saved, Part(preview, c.crop)) << c.what;
    // The user's sky picture is read once per save, and only when the sky step shows it.
    const bool ownSky = engine.Params.SkyOn && engine.Controls.skyPanel == kOwnSkyPanel;
    EXPECT_EQ(host.loads - loadsBefore, ownSky ? 1 : 0) << c.what;
    // So is the part written band by band as it is made.
    options.bandRows = 8;
    Bitmap32 written;
    RenderFullResolutionInBands(photo, engine, ctx, frame, options,
                                [&](const BandPicture& p) { written = p.whole ? *p.whole : MakeWhole(p); });
    EXPECT_EQ(written, Part(preview, c.crop)) << c.what;

    // The preview after the save is the preview it was before.
    Bitmap32 again;
    engine.RenderTones(photo, again);
    EXPECT_EQ(again, preview) << c.what;
  }
}

// A picture k times the preview's size, the same function of the preview's
// coordinates (u, v) at either size: red and green are ramps that tell where a
// pixel came from (2 levels per preview pixel across, 3 down), and blue
// carries waves of 13 and 17 preview pixels over a gradient, the kind of
// detail a photo has. Bilinear reads and block averages give a ramp back
// exactly, so a difference in red or green is a difference of place alone.
Bitmap32 PlaceAndWaves(int w, int h, int k) {
  Bitmap32 photo(w * k, h * k);
  const double tau = 2 * std::numbers::pi;
  const auto level = [](double l) { return unsigned(std::clamp(std::nearbyint(l), 0.0, 255.0)); };
  for (int y = 0; y < h * k; ++y)
    for (int x = 0; x < w * k; ++x) {
      const double u = (x + 0.5) / k, v = (y + 0.5) / k;
      photo.SetPixel(x, y, MakeColor32(level(2 * u), level(3 * v),
                                       level(100 + 0.5 * u + 60 * std::sin(tau * u / 17) + 50 * std::cos(tau * v / 13))));
    }
  return photo;
}

// The picture's own part of a preview geometry: what the geometry of a white
// picture shows connected to the middle, off the dark seam that marks where
// the picture ends, and `inset` pixels clear of it. Beyond the seam both sizes
// fill by mirroring, and they mirror about lines a fraction of a pixel apart.
std::vector<bool> PicturePart(const Bitmap32& whiteGeometry, int inset) {
  const int w = whiteGeometry.Width(), h = whiteGeometry.Height();
  const auto white = [&](int x, int y) {
    const Color32 c = whiteGeometry.Pixel(x, y);
    return RedOf(c) >= 250 && GreenOf(c) >= 250 && BlueOf(c) >= 250;
  };
  std::vector<bool> part(std::size_t(w) * h, false);
  std::vector<int> todo = {(h / 2) * w + w / 2};
  part[todo[0]] = true;
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % w, y = i / w;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || part[ny * w + nx] || !white(nx, ny)) continue;
      part[ny * w + nx] = true;
      todo.push_back(ny * w + nx);
    }
  }
  std::vector<bool> inner = part;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int dy = -inset; dy <= inset && inner[y * w + x]; ++dy)
        for (int dx = -inset; dx <= inset; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || !part[ny * w + nx]) {
            inner[y * w + x] = false;
            break;
          }
        }
  return inner;
}

Bitmap32 PreviewGeometry(const Bitmap32& source, GeometryContext& ctx, const TAdjustParams& params,
                         const ProjectionFrame& frame) {
  Bitmap32 current = source;
  for (GeometryStep step : kGeometryOrder) {
    if (!GeometryStepActive(step, ctx, params, frame)) continue;
    Bitmap32 out;
    ApplyGeometryStep(step, ctx, params, frame, current, out);
    current = std::move(out);
  }
  return current;
}

// The edge handle dragged to `point`, as the frame window leaves the frame.
void MoveEdge(ProjectionFrame& frame, FrameHandle handle, FramePoint point, int w, int h) {
  FramePointOf(frame, handle) = point;
  const EdgeBend bend = EdgeBendFor(handle, point, w, h);
  SampleEdgeCurve(frame.Curves[bend.side], bend.length, bend.position, bend.depth);
}

// The saved picture, scaled down to the preview, is the preview of the same
// geometry: rotation, projection, corners and edge curves scale with the
// photo. The photo is 4 times the preview, so a preview pixel is the average
// of a 4 x 4 block of the saved one, also inside a crop, whose left and top
// edges fall on such blocks. Compared off the picture's edge: beyond the
// preview's seam both sizes fill by mirroring about lines up to a pixel apart.
// What differs within the picture, and what the limits allow for:
// - place: the ramps are read to half a level, a quarter of a preview pixel;
//   and every step maps pixel indices, not pixel centres, and a preview
//   pixel's centre lies (k - 1) / 2 photo pixels beyond k times its index, so
//   a step that stretches the picture by a factor f moves it by up to
//   3/8 |f - 1| preview pixels more at one size than at the other (the
//   projection's parabola stretches by about half). One step: under 0.3 on
//   average, 0.65 for 99 % of the pixels; several steps add up, half again.
// - waves: the same difference of place on waves of up to 45 levels per
//   preview pixel, and the resampling: the preview reads a picture averaged
//   before the bilinear read, the saved one is averaged after it.
// A side's bend one preview pixel deeper at full size than on the preview
// already breaks both limits (0.8 pixel and 11 levels), a projection scaled by
// 0.9 of the photo's scale breaks them many times over.
TEST(FullRender, GeometryScaledDownIsThePreviewOfIt) {
  const int w = 120, h = 80, k = 4;
  const Bitmap32 photo = PlaceAndWaves(w, h, k);
  const Bitmap32 previewSource = ScaleAreaAverage(photo, w, h);
  const Bitmap32 white(w, h, MakeColor32(255, 255, 255));
  struct State {
    float rotation = 0;
    int px = 0, py = 0;
    std::function<void(ProjectionFrame&)> frame = {};
    bool middle = false;
    float sinLeft = 0, sinRight = 0;
  };
  const auto corners = [](FramePoint tl, FramePoint tr, FramePoint bl, FramePoint br) {
    return [=](ProjectionFrame& f) { f.TL = tl, f.TR = tr, f.BL = bl, f.BR = br; };
  };
  const auto edges = [&](std::vector<std::pair<FrameHandle, FramePoint>> moves) {
    return [=](ProjectionFrame& f) {
      for (const auto& [handle, point] : moves) MoveEdge(f, handle, point, w, h);
    };
  };
  const auto both = [](std::function<void(ProjectionFrame&)> a, std::function<void(ProjectionFrame&)> b) {
    return [=](ProjectionFrame& f) { a(f), b(f); };
  };
  const auto cornersIn = corners({9, 5}, {w - 1 - 6, -4}, {-5, h - 1 + 3}, {w - 1 + 7, h - 1 - 6});
  const auto edgesIn = edges({{pL, {7, 30}}, {pT, {70, 6}}, {pR, {w - 1 - 8, 50}}, {pB, {40, h - 1 - 5}}});
  const struct {
    const char* what;
    State state;
    IntRect crop;
  } cases[] = {
      {"rotation left", {.rotation = 7.5f}, {}},
      {"rotation right, fill angles", {.rotation = -12, .sinLeft = 0.5f, .sinRight = -0.3f}, {}},
      {"projection Y", {.py = 6}, {}},
      {"projection Y back", {.py = -5}, {}},
      {"projection X", {.px = 24}, {}},
      {"projection X and Y", {.px = -20, .py = 4}, {}},
      {"top-left corner", {.frame = corners({10, 6}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1})}, {}},
      {"all corners", {.frame = cornersIn}, {}},
      {"all corners, middle kept", {.frame = cornersIn, .middle = true}, {}},
      {"left edge", {.frame = edges({{pL, {8, 40}}})}, {}},
      {"right edge", {.frame = edges({{pR, {w - 1 - 7, 25}}})}, {}},
      {"top edge", {.frame = edges({{pT, {60, 6}}})}, {}},
      {"bottom edge", {.frame = edges({{pB, {80, h - 1 - 6}}})}, {}},
      {"every edge", {.frame = edgesIn}, {}},
      {"everything", {.rotation = 4, .px = 16, .py = -3, .frame = both(cornersIn, edgesIn)}, {}},
      {"rotation, cropped", {.rotation = -6}, {14, 9, 107, 72}},
      {"everything, cropped",
       {.rotation = -3, .px = -12, .py = 5, .frame = both(cornersIn, edgesIn), .middle = true},
       {20, 12, 99, 69}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Host host;
    GeometryContext ctx;
    ctx.PreviewWidth = w;
    ctx.PreviewHeight = h;
    ctx.FPreviewToFullScale = float(k);
    ctx.FillSinLeft = c.state.sinLeft;
    ctx.FillSinRight = c.state.sinRight;
    ctx.sbMiddleNar = c.state.middle;
    host.ctx = &ctx;
    Engine engine(&host);
    engine.Params.RotationDeg = c.state.rotation;
    engine.Params.ProjectionX = c.state.px;
    engine.Params.ProjectionY = c.state.py;
    ProjectionFrame frame;
    frame.Reset(w, h);
    if (c.state.frame) c.state.frame(frame);

    const Bitmap32 preview = PreviewGeometry(previewSource, ctx, engine.Params, frame);
    const std::vector<bool> part = PicturePart(PreviewGeometry(white, ctx, engine.Params, frame), 2);
    FullRenderOptions options;
    const bool cropped = c.crop.right > 0;
    options.crop = cropped ? c.crop : IntRect{-1, -1, w, h};
    options.viewWidth = w;
    options.viewHeight = h;
    const Bitmap32 saved = RenderFullResolution(photo, engine, ctx, frame, options);
    const int left = cropped ? c.crop.left : 0, top = cropped ? c.crop.top : 0;
    // The crop's last column and row are a single photo pixel wide.
    const int right = cropped ? c.crop.right - 1 : w - 1, bottom = cropped ? c.crop.bottom - 1 : h - 1;
    ASSERT_GE(saved.Width(), (right - left + 1) * k);
    ASSERT_GE(saved.Height(), (bottom - top + 1) * k);

    // Per compared pixel: how far apart the two places are, in preview
    // pixels, and how far apart the waves, in levels; tenths, to sort.
    std::vector<int> place, waves;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        if (!part[y * w + x]) continue;
        double sum[3] = {0, 0, 0};
        for (int j = 0; j < k; ++j)
          for (int i = 0; i < k; ++i) {
            const Color32 p = saved.Pixel((x - left) * k + i, (y - top) * k + j);
            sum[0] += RedOf(p), sum[1] += GreenOf(p), sum[2] += BlueOf(p);
          }
        for (double& s : sum) s /= k * k;
        const Color32 q = preview.Pixel(x, y);
        const double across = std::abs(sum[0] - RedOf(q)) / 2, down = std::abs(sum[1] - GreenOf(q)) / 3;
        place.push_back(int(std::nearbyint(std::hypot(across, down) * 10)));
        waves.push_back(int(std::nearbyint(std::abs(sum[2] - BlueOf(q)) * 10)));
      }
    // Most of the picture is compared, not only its middle.
    ASSERT_GT(place.size(), std::size_t((right - left + 1) * (bottom - top + 1) * 6 / 10));
    const auto meanAndP99 = [](std::vector<int> tenths) {
      double mean = 0;
      for (int d : tenths) mean += d / 10.0;
      std::sort(tenths.begin(), tenths.end());
      return std::pair{mean / tenths.size(), tenths[tenths.size() * 99 / 100] / 10.0};
    };
    const auto [placeMean, placeP99] = meanAndP99(place);
    const auto [wavesMean, wavesP99] = meanAndP99(waves);
    // Each step's differences of place add up over the steps that run.
    int steps = 0;
    for (GeometryStep step : kGeometryOrder) steps += GeometryStepActive(step, ctx, engine.Params, frame);
    const double tolerance = steps > 1 ? 1.5 : 1.0;
    EXPECT_LT(placeMean, 0.3 * tolerance) << "p99 " << placeP99;
    EXPECT_LT(placeP99, 0.65 * tolerance) << "mean " << placeMean;
    EXPECT_LT(wavesMean, 2.5 * tolerance) << "p99 " << wavesP99;
    EXPECT_LT(wavesP99, 8.0 * tolerance) << "mean " << wavesMean;
  }
}

}  // namespace
}  // namespace plenvu

namespace plenvu {
namespace {

// Noise with a smooth ramp under it: every blend and every tone shows.
Bitmap32 NoisyRamp(int w, int h) {
  Bitmap32 b(w, h);
  std::uint32_t s = 5;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      const unsigned n = (s >> 24) & 63;
      b.SetPixel(x, y, MakeColor32((x * 3 + n) & 255, (y * 2 + n) & 255, (x + y + n) & 255, 255));
    }
  return b;
}

struct BandedCase {
  const char* name;
  std::function<void(Engine&, GeometryContext&, ProjectionFrame&)> set;
  IntRect crop{-1, -1, 150, 100};  // none
  int longerSide = 0;              // 100 or more: scaled to it
};

// The preview the cases are set on; the photo is four times its size.
constexpr int kPreviewWidth = 150, kPreviewHeight = 100;

struct Rendered {
  Bitmap32 picture;
  int bands = 0;  // written band by band: how many bands, else 0
};

// A case set on its own engine and preview, rendered whole or handed to
// `write` (by default: made whole from what it is handed) as a writer takes it.
struct CaseRender {
  Host host;
  GeometryContext ctx;
  Engine engine{&host};
  ProjectionFrame frame;
  FullRenderOptions options;

  explicit CaseRender(const BandedCase& c) {
    ctx.PreviewWidth = kPreviewWidth;
    ctx.PreviewHeight = kPreviewHeight;
    ctx.FPreviewToFullScale = 4.0f;
    host.ctx = &ctx;
    frame.Reset(kPreviewWidth, kPreviewHeight);
    c.set(engine, ctx, frame);
    options.crop = c.crop;
    options.viewWidth = kPreviewWidth;
    options.viewHeight = kPreviewHeight;
    options.longerSide = c.longerSide;
    // Bands a fraction of the save's: these small pictures go through several.
    options.bandRows = 128;
  }
  Bitmap32 Whole(const Bitmap32& photo) { return RenderFullResolution(photo, engine, ctx, frame, options); }
  Rendered Banded(const Bitmap32& photo, const std::function<Bitmap32(const BandPicture&)>& write = {}) {
    Rendered out;
    RenderFullResolutionInBands(photo, engine, ctx, frame, options, [&](const BandPicture& picture) {
      EXPECT_TRUE(ctx.FFullResolution);
      out.picture = write ? write(picture) : picture.whole ? *picture.whole : MakeWhole(picture);
      out.bands = picture.whole ? 0 : (picture.height + picture.bandRows - 1) / picture.bandRows;
    });
    EXPECT_FALSE(ctx.FFullResolution);
    return out;
  }
};

// HDR, with the steps before and after it, under the geometry steps whose
// rows read windows of rows, without and with a crop: with edges the picture
// is made whole again after HDR, without them each block of its rows is
// rendered as it is made again; where no step before HDR reads the pixels
// (the levels read only the range) V is converted from the rows as they are
// first made, and where V is a table of each pixel's largest byte HDR reads
// it from the picture, made once.
std::vector<BandedCase> HdrCases() {
  using E = Engine&;
  using G = GeometryContext&;
  using F = ProjectionFrame&;
  const auto rotatedHdr = [](E e) {
    e.Params.RotationDeg = 2.0f;
    e.Params.Hdr = 1.3f;
  };
  return {
      {"HDR and sharpening after rotation and projection",
       [](E e, G, F) {
         e.Params.RotationDeg = -2.5f;
         e.Params.ProjectionY = 7;
         e.Params.Hdr = 1.2f;
         e.Params.SharpenAmount = 50;
         e.Params.EdgeValueDarken = 0.3f;
       }},
      {"HDR after both projections, cropped",
       [](E e, G, F) {
         e.Params.ProjectionX = -8;
         e.Params.ProjectionY = 5;
         e.Params.Hdr = 1.5f;
         e.Params.DetailAmount = 0.4f;
       },
       {10, 6, 120, 90}},
      {"HDR after rotation, reading V from the picture",
       [=](E e, G, F) {
         rotatedHdr(e);
         e.Params.SharpenAmount = 30;
       }},
      {"HDR after rotation under a channel curve, rendered as made again",
       [=](E e, G, F) {
         rotatedHdr(e);
         e.Params.MidG = 150;
       }},
      {"HDR after rotation under a channel curve and a sky, rendered as made again",
       [=](E e, G, F) {
         rotatedHdr(e);
         e.Params.MidG = 150;
         e.Params.SkyOn = true;
         e.Params.SkyThreshold = 10;
         e.Params.SkyShift = 400;
         e.Controls.skyPanel = 4;
       }},
      {"levels under HDR after rotation",
       [](E e, G, F) {
         e.Controls.Setter_Rmin.value = 25;
         e.Params.LevelsMid = 110;
         e.Params.RotationDeg = -1.5f;
         e.Params.Hdr = 1.1f;
       }},
      {"HDR under a crop alone", [](E e, G, F) { e.Params.Hdr = 1.6f; }, {12, 7, 140, 95}},
      {"HDR under a crop and white balance", [](E e, G, F) { e.Params.Hdr = 1.6f, e.WbGainB = 1.2f; },
       {12, 7, 140, 95}},
  };
}

// The picture written band by band as it is made is the picture made whole,
// for each geometric step being the one made in bands (and the one before it
// made a window of rows at a time), with and without tones, with a crop,
// and where the render cannot band (counts of the whole).
TEST(FullRenderInBands, WritesThePictureTheWholeRenderMakes) {
  const BandedCase cases[] = {
      {"nothing", [](Engine&, GeometryContext&, ProjectionFrame&) {}},
      {"tones only", [](Engine& e, GeometryContext&, ProjectionFrame&) { e.Params.Brightness = 12; }},
      {"rotation", [](Engine& e, GeometryContext&, ProjectionFrame&) { e.Params.RotationDeg = 3.5f; }},
      {"rotation and tones",
       [](Engine& e, GeometryContext&, ProjectionFrame&) {
         e.Params.RotationDeg = -2.0f;
         e.Params.Contrast = 1.2f;
         e.Params.Saturation = 1.3f;
         e.Params.Gamma = 1.1f;
       }},
      {"rotation then vertical projection",
       [](Engine& e, GeometryContext&, ProjectionFrame&) {
         e.Params.RotationDeg = 3.0f;
         e.Params.ProjectionY = 7;
         e.Params.Brightness = 10;
       }},
      {"both projections with fill angles",
       [](Engine& e, GeometryContext& ctx, ProjectionFrame&) {
         e.Params.ProjectionX = -9;
         e.Params.ProjectionY = 5;
         ctx.FillSinLeft = 0.3f;
         ctx.FillSinRight = -0.4f;
       }},
      {"corners",
       [](Engine& e, GeometryContext&, ProjectionFrame& f) {
         e.Params.ProjectionX = 4;
         f.TL = {6, 3};
         f.BR = {140, 95};
       }},
      {"corners keeping the middle",
       [](Engine&, GeometryContext& ctx, ProjectionFrame& f) {
         ctx.sbMiddleNar = true;
         f.TR = {143, 4};
       }},
      {"edge curve",
       [](Engine& e, GeometryContext&, ProjectionFrame& f) {
         e.Params.Gamma = 0.9f;
         f.L = {8, 50};
         SampleEdgeCurve(f.Curves[kLeftEdge], 100, 50.0f, 8.0f);
       }},
      {"rotation then both projections",
       [](Engine& e, GeometryContext&, ProjectionFrame&) {
         e.Params.RotationDeg = -4.0f;
         e.Params.ProjectionX = 6;
         e.Params.ProjectionY = -8;
       }},
      {"both projections then an edge curve with fill angles",
       [](Engine& e, GeometryContext& ctx, ProjectionFrame& f) {
         e.Params.ProjectionX = 12;
         e.Params.ProjectionY = 9;
         ctx.FillSinLeft = -0.6f;
         ctx.FillSinRight = 0.5f;
         f.B = {70, 93};
         SampleEdgeCurve(f.Curves[kBottomEdge], 150, 70.0f, -6.0f);
         e.Params.Saturation = 0.8f;
       }},
      {"rotation and projection under a crop",
       [](Engine& e, GeometryContext&, ProjectionFrame&) {
         e.Params.RotationDeg = 2.5f;
         e.Params.ProjectionY = -6;
         e.Params.Brightness = -8;
       },
       {12, 7, 131, 88}},
      {"a crop at the edges alone", [](Engine&, GeometryContext&, ProjectionFrame&) {}, {0, 0, 149, 60}},
      {"levels read the whole", [](Engine& e, GeometryContext&, ProjectionFrame&) {
         e.Params.RotationDeg = 1.0f;
         e.Params.Equalization = 0.5f;
       }},
  };
  const Bitmap32 photo = NoisyRamp(kPreviewWidth * 4, kPreviewHeight * 4 + 3);
  for (const BandedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap32 whole = CaseRender(c).Whole(photo);
    ASSERT_FALSE(whole.Empty());
    const Rendered written = CaseRender(c).Banded(photo);
    EXPECT_EQ(written.bands > 1, std::string(c.name) != "levels read the whole");
    EXPECT_TRUE(written.picture == whole);
  }
}


// Tones whose steps read a pixel's neighbours, its place or the whole plane
// (sharpening, detail, Kuwahara, HDR, edges, sky, the pixel effects) are
// written from their plane a band of rows at a time as well, each step alone
// and all together, under the geometry, a crop, the counts of the whole and
// a scaling: the pixels of the render made whole. Small filter bands: the
// edges' rows cross the writer's bands.
TEST(FullRenderInBands, FiltersWriteThePictureTheWholeRenderMakes) {
  const ScopedBandPixels filterBands(kPreviewWidth * 4 * 10);
  using E = Engine&;
  using G = GeometryContext&;
  using F = ProjectionFrame&;
  const auto sky = [](E e) {
    e.Params.SkyOn = true;
    e.Params.SkyThreshold = 10;
    e.Params.SkyShift = 300;
    e.Controls.skyPanel = 2;
  };
  const auto everything = [&](E e, G, F f) {
    e.Params.RotationDeg = 2.0f;
    e.Params.ProjectionY = 6;
    f.TL = {5, 4};
    e.Params.Brightness = 8;
    e.Params.Gamma = 1.1f;
    e.Params.SharpenAmount = 60;
    e.Params.DetailAmount = 0.5f;
    e.Controls.sbKowahar = true;
    e.Params.Hdr = 1.4f;
    e.Params.EdgeDarken = 0.4f;
    e.Params.EdgeValueDarken = 0.3f;
    e.Params.NeonHue = 0.3f;
    e.Params.NeonIntensity = 0.5f;
    e.Controls.Setter_nI = 127;
    e.Params.Equalization = 0.4f;
    sky(e);
  };
  std::vector<BandedCase> cases = {
      {"sharpening", [](E e, G, F) { e.Params.SharpenAmount = 70; }},
      {"detail", [](E e, G, F) { e.Params.DetailAmount = 0.6f; }},
      {"detail smoothed", [](E e, G, F) { e.Params.DetailAmount = 0.6f, e.Controls.sbKowahar = true; }},
      {"HDR", [](E e, G, F) { e.Params.Hdr = 1.8f; }},
      {"edges", [](E e, G, F) { e.Params.EdgeDarken = 0.6f; }},
      {"edges in value, rotated", [](E e, G, F) { e.Params.EdgeValueDarken = 0.5f, e.Params.RotationDeg = -3; }},
      {"sky", [&](E e, G, F) { sky(e); }},
      {"neon",
       [](E e, G, F) {
         e.Params.NeonHue = 0.3f;
         e.Params.NeonIntensity = 0.5f;
         e.Controls.Setter_nI = 127;
       }},
      {"equalization under sharpening", [](E e, G, F) { e.Params.Equalization = 0.7f, e.Params.SharpenAmount = 40; }},
      {"levels under HDR",
       [](E e, G, F) {
         e.Controls.Setter_Rmin.value = 25;
         e.Params.LevelsMid = 110;
         e.Params.Hdr = 1.0f;
       }},
      {"sky after rotation", [&](E e, G, F) { sky(e), e.Params.RotationDeg = 2.5f; }},
      {"sun, saturation by value and per channel after a projection",
       [](E e, G, F) {
         e.Params.ProjectionY = -7;
         e.Params.Sun = 1.8f;
         e.Params.SaturationByValue = 1.2f;
         e.Params.SaturationR = 1.4f, e.Params.SaturationB = 0.6f;
       }},
      {"sun and sharpening after rotation under a crop",
       [](E e, G, F) {
         e.Params.RotationDeg = -1.5f;
         e.Params.Sun = 1.5f;
         e.Params.SharpenAmount = 40;
       },
       {10, 6, 120, 90}},
      {"everything", everything},
      {"everything under a crop", everything, {14, 9, 131, 88}},
      {"edges under a crop at the edges", [](E e, G, F) { e.Params.EdgeDarken = 0.5f; }, {0, 0, 149, 60}},
      {"everything scaled", everything, {-1, -1, 150, 100}, 333},
  };
  for (const BandedCase& c : HdrCases()) cases.push_back(c);
  const Bitmap32 photo = NoisyRamp(kPreviewWidth * 4, kPreviewHeight * 4 + 3);
  for (const BandedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap32 whole = CaseRender(c).Whole(photo);
    ASSERT_FALSE(whole.Empty());
    const Rendered written = CaseRender(c).Banded(photo);
    EXPECT_GT(written.bands, 1);
    EXPECT_TRUE(written.picture == whole);
  }
}

// A picture taller than the bands the geometry is made whole in beside the
// value plane (the first time and again after HDR): its rows cross from one
// band to the next, under a projection's window and a crop, and the written
// picture is still the whole render's.
TEST(FullRenderInBands, FiltersOnATallPictureWriteThePictureTheWholeRenderMakes) {
  const std::vector<BandedCase> cases = HdrCases();
  constexpr float kScale = 12.0f;
  const Bitmap32 photo = NoisyRamp(int(kPreviewWidth * kScale), int(kPreviewHeight * kScale) + 3);
  for (const BandedCase& c : cases) {
    SCOPED_TRACE(c.name);
    CaseRender whole(c), banded(c);
    whole.ctx.FPreviewToFullScale = banded.ctx.FPreviewToFullScale = kScale;
    const Bitmap32 expected = whole.Whole(photo);
    ASSERT_GT(expected.Height(), 512);
    const Rendered written = banded.Banded(photo);
    EXPECT_GT(written.bands, 1);
    EXPECT_TRUE(written.picture == expected);
  }
}

// A band of filtered rows whose making runs out of memory fails the save
// with that failure and leaves the old file as it was; the engine drops its
// planes, and its next save writes the whole render's pixels.
TEST(FullRenderInBands, AFilteredBandThatFailsLeavesTheOldFile) {
  testing::TempDir dir;
  const std::string target = dir / "keep.jpg";
  const std::vector<std::uint8_t> old = {0xFF, 0xD8, 0xFF, 1, 2, 3};
  testing::WriteAll(target, old);
  const BandedCase c{"HDR and edges", [](Engine& e, GeometryContext&, ProjectionFrame&) {
                       e.Params.Hdr = 1.5f;
                       e.Params.EdgeDarken = 0.5f;
                       e.Params.RotationDeg = 1.5f;
                     }};
  const Bitmap32 photo = NoisyRamp(kPreviewWidth * 4, kPreviewHeight * 4 + 3);
  CaseRender render(c);
  for (const int failing : {0, 2}) {
    SCOPED_TRACE(failing);
    const auto shortOfMemory = [&](const BandPicture& picture) {
      BandPicture failingBand = picture;
      failingBand.produce = [&](int y0, int count, Color32* rows) {
        if (y0 / picture.bandRows == failing) throw std::bad_alloc();
        picture.produce(y0, count, rows);
      };
      SaveImageFile(target, failingBand, SourceExif{}, ExifSettings{});
      return Bitmap32();
    };
    EXPECT_THROW(render.Banded(photo, shortOfMemory), std::bad_alloc);
    EXPECT_EQ(testing::ReadAll(target), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_TRUE(render.engine.ResultHsv.Empty());
  }
  EXPECT_TRUE(render.Banded(photo).picture == CaseRender(c).Whole(photo));
}

}  // namespace
}  // namespace plenvu
