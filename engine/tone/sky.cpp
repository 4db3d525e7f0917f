#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <string>

#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/resample.h"
#include "engine/tone/sky_presets.h"
#include "engine/tone/sky_test.h"

namespace plenvu {

namespace {

TRgbF Resaturate(const TRgbF& c, float factor) {
  THsvF h = RgbToHsv(c);
  h.S = float(std::min(double(h.S) * factor, 1.0));
  return HsvToRgb(h);
}

}  // namespace

bool Engine::LoadSkyImage() {
  const int w = SourceHsv.Width(), h = SourceHsv.Height();
  return LoadSkyImage({w, h, 0, 0, w, h});
}

bool Engine::LoadSkyImage(const SkyPart& part) {
  SkyImage = Bitmap32();
  skyPart_ = {};
  if (Params.SkyImageName.empty() || part.width <= 0 || part.height <= 0) return false;
  Bitmap32 picture;
  try {
    if (!host_->LoadSkyPicture(Params.SkyImageName, picture) || picture.Empty()) return false;
  } catch (const std::bad_alloc&) {
    throw;  // the render's own failure: its command ends with the state it found
  } catch (const std::exception& error) {
    // A decoder failure must not end the render: show it and go on without the sky.
    host_->ShowError(std::string(error.what()) + ": " + Params.SkyImageName);
    return false;
  }
  SkyImage = ScaleAreaAveragePart(picture, part.fullWidth, part.fullHeight, part.left, part.top, part.width,
                                  part.height);
  if (SkyImage.Empty()) return false;
  skyPart_ = part;
  return true;
}

void Engine::ApplySky() {
  const TAdjustParams& p = Params;
  const ToneControls& c = Controls;
  TmatrixHSV& plane = ResultHsv;
  const int w = plane.Width(), h = plane.Height();
  if (plane.Empty()) return;
  // Rows and columns are counted in the whole picture; the plane is the part at (ox, oy).
  const bool whole = SkyFrame.width <= 0 || SkyFrame.height <= 0;
  const int fw = whole ? w : std::max(SkyFrame.width, SkyFrame.left + w);
  const int fh = whole ? h : std::max(SkyFrame.height, SkyFrame.top + h);
  const int ox = whole ? 0 : SkyFrame.left, oy = whole ? 0 : SkyFrame.top;
  // The horizon row: SkyShift in thousandths of the height from the bottom.
  const double horizonExact = std::nearbyint((fh - 1) - (fh - 1) * double(p.SkyShift) / 1000.0);
  const int horizon = int(std::clamp(std::isnan(horizonExact) ? 0.0 : horizonExact, 0.0, double(fh - 1)));
  const int lastRow = std::min(h - 1, horizon - oy);  // the plane's last row above the horizon
  if (lastRow < 0) return;
  const float threshold = p.SkyThreshold;

  if (c.skyPanel == kOwnSkyPanel) {
    if (p.SkyImageName.empty()) return;
    const bool flipX = c.horzNiebo, flipY = c.vertNiebo;
    // The picture is fitted to the whole; a part reads only its own rows and
    // columns of it, or their mirror images.
    SkyPart part{w, h, 0, 0, w, h};
    if (!whole) {
      const int rows = lastRow + 1;
      part = {fw, fh, flipX ? fw - ox - w : ox, flipY ? horizon - oy - lastRow : oy, w, rows};
    }
    if (skyPart_ != part || SkyImage.Width() != part.width || SkyImage.Height() != part.height) {
      if (!LoadSkyImage(part)) return;
    }
    const double contrast = c.SetterContN;
    const double saturation = p.SkySaturation;
#pragma omp parallel for schedule(dynamic, 16)
    for (int y = 0; y <= lastRow; ++y) {
      THsvF* row = plane.Row(y);
      const int wholeRow = oy + y;
      const Color32* sky = SkyImage.Scanline((flipY ? horizon - wholeRow : wholeRow) - part.top);
      // At a horizon on the top row the fade has no length: factor 1.
      const double fade = horizon > 0 ? double(wholeRow) / horizon * contrast / 100.0 + 1.0 : 1.0;
      for (int x = 0; x < w; ++x) {
        THsvF& px = row[x];
        float r, g, b;
        HsvToRgb(px.H, px.S, px.V, r, g, b);
        if (!IsStrictSkyPixel(px.V, r, g, b, threshold)) continue;
        const int wholeColumn = ox + x;
        const Color32 s = sky[(flipX ? fw - 1 - wholeColumn : wholeColumn) - part.left];
        RgbToHsv(float(RedOf(s)), float(GreenOf(s)), float(BlueOf(s)), px.H, px.S, px.V);
        if (contrast > 0) px.V = float(std::min(double(px.V) * fade, 255.0));
        if (saturation != 1.0) px.S = float(std::min(double(px.S) * saturation, 1.0));
      }
    }
    return;
  }

  const int preset = std::clamp(c.skyPanel, 1, int(kSkyPresets.size())) - 1;
  TRgbF top = kSkyPresets[preset].top, bottom = kSkyPresets[preset].bottom;
  if (p.SkySaturation != 1.0f) {
    top = Resaturate(top, p.SkySaturation);
    bottom = Resaturate(bottom, p.SkySaturation);
  }
  const double extent = std::nearbyint((fh - 1) * double(p.SkyExtent));
  const THsvF bottomHsv = RgbToHsv(bottom);
  const double tilt = p.SkyTilt;
  const double slope = std::tan(std::fabs(tilt));
  const double step[3] = {(double(bottom.R) - top.R) / extent, (double(bottom.G) - top.G) / extent,
                          (double(bottom.B) - top.B) / extent};
#pragma omp parallel for schedule(dynamic, 16)
  for (int y = 0; y <= lastRow; ++y) {
    THsvF* row = plane.Row(y);
    const int wholeRow = oy + y;
    for (int x = 0; x < w; ++x) {
      THsvF& px = row[x];
      float r, g, b;
      HsvToRgb(px.H, px.S, px.V, r, g, b);
      if (!IsSkyPixel(px.V, r, g, b, threshold)) continue;
      const int wholeColumn = ox + x;
      const double gradientRow =
          tilt != 0 ? slope * (tilt < 0 ? wholeColumn : fw - wholeColumn) + wholeRow : double(wholeRow);
      if (!(gradientRow < extent)) {
        px = bottomHsv;
        continue;
      }
      RgbToHsv(float(top.R + step[0] * gradientRow), float(top.G + step[1] * gradientRow),
               float(top.B + step[2] * gradientRow), px.H, px.S, px.V);
    }
  }
}

}  // namespace plenvu
