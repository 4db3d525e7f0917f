/*
 * Replaces the bright bluish pixels above a horizon row with a gradient from one of the preset
 * skies or with the user's own sky picture fitted to the whole picture. PrepareSky reads Params
 * and Controls once and fills a SkyRows with the horizon, the plane's offset in the whole frame,
 * and either the picture source or the gradient steps. Paint then rewrites one HSV row at a time
 * and may run on many threads. The user's picture comes from the engine's SkyImage, loaded and
 * area-averaged by LoadSkyImage, or is scaled one row at a time as rows are read. ApplySky drives
 * the SkyImage form over ResultHsv.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "engine/colour/colour_convert.h"
#include "engine/engine.h"
#include "engine/resample.h"
#include "engine/tone/sky_presets.h"
#include "engine/tone/sky_rows.h"
#include "engine/tone/sky_test.h"

namespace plenvu {

namespace {

TRgbF Resaturate(const TRgbF& c, float factor) {
  THsvF h = RgbToHsv(c);
  // Saturation is capped at 1; for example, S 0.4 with factor 3 gives 1.0 rather than 1.2.
  h.S = float(std::min(double(h.S) * factor, 1.0));
  return HsvToRgb(h);
}

}  // namespace

bool Engine::LoadSkyImage() {
  const int w = SourceHsv.Width(), h = SourceHsv.Height();
  return LoadSkyImage({w, h, 0, 0, w, h});
}

bool Engine::ReadSkyPicture(Bitmap32& picture) {
  if (Params.SkyImageName.empty()) return false;
  try {
    return host_->LoadSkyPicture(Params.SkyImageName, picture) && !picture.Empty();
  } catch (const std::bad_alloc&) {
    throw;  // the render's own failure: its command ends with the state it found
  } catch (const std::exception& error) {
    // A decoder failure must not end the render: show it and go on without the sky.
    host_->ShowError(std::string(error.what()) + ": " + Params.SkyImageName);
    return false;
  }
}

bool Engine::LoadSkyImage(const SkyPart& part) {
  // Both are cleared first, so any failure below leaves no sky cached; skyPart_ is set only on
  // success, which makes PrepareSky's match test load again next time.
  SkyImage = Bitmap32();
  skyPart_ = {};
  if (part.width <= 0 || part.height <= 0) return false;
  Bitmap32 picture;
  if (!ReadSkyPicture(picture)) return false;
  SkyImage = ScaleAreaAveragePart(picture, part.fullWidth, part.fullHeight, part.left, part.top, part.width,
                                  part.height);
  if (SkyImage.Empty()) return false;
  skyPart_ = part;
  return true;
}

std::optional<SkyRows> Engine::PrepareSky(int w, int h, bool rowByRow) {
  const TAdjustParams& p = Params;
  const ToneControls& c = Controls;
  if (w <= 0 || h <= 0) return std::nullopt;
  SkyRows sky;
  // Rows and columns are counted in the whole picture; the plane is the part at (ox, oy).
  const bool whole = SkyFrame.width <= 0 || SkyFrame.height <= 0;
  // The frame is widened to hold the part, so a frame smaller than left + w still contains every
  // column that is read.
  const int fw = whole ? w : std::max(SkyFrame.width, SkyFrame.left + w);
  const int fh = whole ? h : std::max(SkyFrame.height, SkyFrame.top + h);
  const int ox = whole ? 0 : SkyFrame.left, oy = whole ? 0 : SkyFrame.top;
  // The horizon row: SkyShift in thousandths of the height from the bottom.
  const double horizonExact = std::nearbyint((fh - 1) - (fh - 1) * double(p.SkyShift) / 1000.0);
  const int horizon = int(std::clamp(std::isnan(horizonExact) ? 0.0 : horizonExact, 0.0, double(fh - 1)));
  // For example, h 400, oy 500 and horizon 750 give min(399, 250) = 250; a plane lying wholly
  // below the horizon gives a negative value and no sky.
  const int lastRow = std::min(h - 1, horizon - oy);  // the plane's last row above the horizon
  if (lastRow < 0) return std::nullopt;
  sky.lastRow_ = lastRow;
  sky.frameWidth_ = fw, sky.ox_ = ox, sky.oy_ = oy, sky.horizon_ = horizon;
  sky.threshold_ = p.SkyThreshold;

  if (c.skyPanel == kOwnSkyPanel) {
    if (p.SkyImageName.empty()) return std::nullopt;
    const bool flipX = c.horzNiebo, flipY = c.vertNiebo;
    // The picture is fitted to the whole; a part reads only its own rows and
    // columns of it, or their mirror images.
    SkyPart part{w, h, 0, 0, w, h};
    if (!whole) {
      const int rows = lastRow + 1;
      // The mirrored left edge makes Paint's mirrored column land in 0..w-1. With fw 1000, ox 100
      // and w 300, left is 600, and pixel x reads 299 - x. The mirrored top likewise makes Paint's
      // row index equal lastRow - y.
      part = {fw, fh, flipX ? fw - ox - w : ox, flipY ? horizon - oy - lastRow : oy, w, rows};
    }
    // Row by row, the picture is decoded here and scaled only as Paint asks for rows, each thread
    // into its own working rows and pixel buffer; SkyImage is not touched.
    if (rowByRow) {
      auto scaled = std::make_unique<SkyRows::Scaled>();
      if (!ReadSkyPicture(scaled->picture)) return std::nullopt;
      const Bitmap32& picture = scaled->picture;
      scaled->part = std::make_unique<AreaAveragePart>(picture.Width(), picture.Height(), part.fullWidth,
                                                       part.fullHeight, part.left, part.top, part.width,
                                                       part.height);
      scaled->rows = std::make_unique<PerThread<SkyRows::Scaled::Row>>(
          SkyRows::Scaled::Row{scaled->part->WorkingRows(), std::vector<Color32>(std::size_t(part.width))});
      sky.scaled_ = std::move(scaled);
    } else {
      // SkyImage is reused only when it was fitted for this same part at this size; otherwise it
      // is loaded and scaled again.
      if (skyPart_ != part || SkyImage.Width() != part.width || SkyImage.Height() != part.height) {
        if (!LoadSkyImage(part)) return std::nullopt;
      }
      // This points into the engine's SkyImage, which must stay unchanged while this SkyRows
      // paints.
      sky.fitted_ = &SkyImage;
    }
    sky.partLeft_ = part.left, sky.partTop_ = part.top;
    sky.flipX_ = flipX, sky.flipY_ = flipY;
    sky.contrast_ = c.SetterContN;
    sky.saturation_ = p.SkySaturation;
    return sky;
  }

  // Panels 1..7 map to presets 0..6; any other value is clamped to the nearest preset.
  const int preset = std::clamp(c.skyPanel, 1, int(kSkyPresets.size())) - 1;
  TRgbF top = kSkyPresets[preset].top, bottom = kSkyPresets[preset].bottom;
  if (p.SkySaturation != 1.0f) {
    top = Resaturate(top, p.SkySaturation);
    bottom = Resaturate(bottom, p.SkySaturation);
  }
  sky.top_ = top;
  // The gradient runs over extent_ rows; with extent 0 every sky pixel takes the bottom colour in
  // Paint.
  sky.extent_ = std::nearbyint((fh - 1) * double(p.SkyExtent));
  sky.bottomHsv_ = RgbToHsv(bottom);
  sky.tilt_ = p.SkyTilt;
  // Only the size of the tilt sets the slope; its sign picks the side from which Paint measures
  // columns.
  sky.slope_ = std::tan(std::fabs(sky.tilt_));
  sky.step_[0] = (double(bottom.R) - top.R) / sky.extent_;
  sky.step_[1] = (double(bottom.G) - top.G) / sky.extent_;
  sky.step_[2] = (double(bottom.B) - top.B) / sky.extent_;
  return sky;
}

const Color32* SkyRows::PictureRow(int index) const {
  // Without a fitted SkyImage, the row is made into the calling thread's own buffer, so concurrent
  // rows do not share storage.
  if (fitted_) return fitted_->Scanline(index);
  Scaled::Row& mine = scaled_->rows->Mine();
  scaled_->part->Make(scaled_->picture.Bits(), index, mine.working, mine.pixels.data());
  return mine.pixels.data();
}

void SkyRows::Paint(THsvF* row, int y, int w) const {
  if (y > lastRow_) return;
  const int wholeRow = oy_ + y;
  if (fitted_ || scaled_) {
    const int index = (flipY_ ? horizon_ - wholeRow : wholeRow) - partTop_;
    const Color32* sky = nullptr;  // made at the row's first sky pixel
    // At a horizon on the top row the fade has no length: factor 1.
    const double fade = horizon_ > 0 ? double(wholeRow) / horizon_ * contrast_ / 100.0 + 1.0 : 1.0;
    for (int x = 0; x < w; ++x) {
      THsvF& px = row[x];
      float r, g, b;
      HsvToRgb(px.H, px.S, px.V, r, g, b);
      if (!IsStrictSkyPixel(px.V, r, g, b, threshold_)) continue;
      // The picture row is fetched only at the first sky pixel, so rows without sky do no scaling.
      if (!sky) sky = PictureRow(index);
      const int wholeColumn = ox_ + x;
      const Color32 s = sky[(flipX_ ? frameWidth_ - 1 - wholeColumn : wholeColumn) - partLeft_];
      RgbToHsv(float(RedOf(s)), float(GreenOf(s)), float(BlueOf(s)), px.H, px.S, px.V);
      if (contrast_ > 0) px.V = float(std::min(double(px.V) * fade, 255.0));
      if (saturation_ != 1.0) px.S = float(std::min(double(px.S) * saturation_, 1.0));
    }
    return;
  }
  for (int x = 0; x < w; ++x) {
    THsvF& px = row[x];
    float r, g, b;
    HsvToRgb(px.H, px.S, px.V, r, g, b);
    if (!IsSkyPixel(px.V, r, g, b, threshold_)) continue;
    const int wholeColumn = ox_ + x;
    // For example, tilt below zero, slope 0.1, column 200 and row 50 give a gradient row of 70, so
    // the gradient reaches its bottom colour sooner on that side.
    const double gradientRow =
        tilt_ != 0 ? slope_ * (tilt_ < 0 ? wholeColumn : frameWidth_ - wholeColumn) + wholeRow : double(wholeRow);
    // The negated test also sends a NaN gradient row to the bottom colour.
    if (!(gradientRow < extent_)) {
      px = bottomHsv_;
      continue;
    }
    RgbToHsv(float(top_.R + step_[0] * gradientRow), float(top_.G + step_[1] * gradientRow),
             float(top_.B + step_[2] * gradientRow), px.H, px.S, px.V);
  }
}

void Engine::ApplySky() {
  TmatrixHSV& plane = ResultHsv;
  const int w = plane.Width();
  const std::optional<SkyRows> sky = PrepareSky(w, plane.Height(), false);
  if (!sky) return;
#pragma omp parallel for schedule(dynamic, 16)
  // Rows after LastRow are not visited; each row is painted independently, so the rows can be
  // shared out dynamically.
  for (int y = 0; y <= sky->LastRow(); ++y) sky->Paint(plane.Row(y), y, w);
}

}  // namespace plenvu
