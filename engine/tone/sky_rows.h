#pragma once

#include <memory>
#include <vector>

#include "engine/bitmap32.h"
#include "engine/parallel.h"
#include "engine/planes.h"
#include "engine/resample.h"

namespace plenvu {

// The sky step on the rows of a plane, the part of the whole picture at
// Engine::SkyFrame: a gradient, or the user's picture fitted to the whole,
// over the bright bluish pixels above the horizon. Made by Engine::PrepareSky.
// The user's picture is read either from the engine's SkyImage, fitted
// whole, or a row at a time as the rows are painted, from the picture itself.
class SkyRows {
 public:
  // The plane's last row above the horizon: rows after it are left alone.
  int LastRow() const { return lastRow_; }
  // Row y of the plane, `width` pixels, after every other step. Allocates
  // nothing; called in a team of threads, each reads its own rows.
  void Paint(THsvF* row, int y, int width) const;

 private:
  friend class Engine;

  // Row `index` of the fitted part of the user's picture.
  const Color32* PictureRow(int index) const;

  int lastRow_ = -1;
  int frameWidth_ = 0, ox_ = 0, oy_ = 0, horizon_ = 0;
  float threshold_ = 0.0f;
  // The user's picture: fitted whole (SkyImage), or its rows made as they
  // are read, on each thread into its own row.
  const Bitmap32* fitted_ = nullptr;
  struct Scaled {
    Bitmap32 picture;
    std::unique_ptr<AreaAveragePart> part;
    struct Row {
      AreaAveragePart::Rows working;
      std::vector<Color32> pixels;
    };
    std::unique_ptr<PerThread<Row>> rows;
  };
  std::unique_ptr<Scaled> scaled_;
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
