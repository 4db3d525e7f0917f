#pragma once

#include "engine/bitmap32.h"
#include "engine/planes.h"

namespace plenvu {

// The sky step on the rows of a plane, the part of the whole picture at
// Engine::SkyFrame: a gradient, or the user's picture fitted to the whole,
// over the bright bluish pixels above the horizon. Made by Engine::PrepareSky;
// reads the engine's SkyImage while it lives.
class SkyRows {
 public:
  // The plane's last row above the horizon: rows after it are left alone.
  int LastRow() const { return lastRow_; }
  // Row y of the plane, `width` pixels, after every other step.
  void Paint(THsvF* row, int y, int width) const;

 private:
  friend class Engine;

  int lastRow_ = -1;
  int frameWidth_ = 0, ox_ = 0, oy_ = 0, horizon_ = 0;
  float threshold_ = 0.0f;
  // The user's picture: SkyImage, the part of it read, mirrored or not.
  const Bitmap32* picture_ = nullptr;
  int partLeft_ = 0, partTop_ = 0;
  bool flipX_ = false, flipY_ = false;
  double contrast_ = 0.0, saturation_ = 1.0;
  // The gradient from `top_` down, `extent_` rows long, tilted.
  TRgbF top_;
  THsvF bottomHsv_;
  double extent_ = 0.0, tilt_ = 0.0, slope_ = 0.0;
  double step_[3] = {};
};

}  // namespace plenvu
