#pragma once

#include "engine/bitmap32.h"
#include "engine/engine.h"
#include "engine/planes.h"
#include "engine/tone/source_pixel.h"

namespace plenvu {

// The tone stage of a picture whose steps after the tables change V alone:
// a plane of V beside the source, and each pixel's H and S made again from
// its source pixel wherever they are read, as the plane of H, S and V would
// hold them. A third of that plane's memory.
struct ValueOnlyPlane {
  const Bitmap32* source = nullptr;
  SourcePlan plan;
  TMatrix values;

  // Row y's S after the saturation table.
  void Saturations(int y, const ToneTable& saturation, float* s) const {
    const Color32* in = source->Scanline(y);
    for (int x = 0, w = source->Width(); x < w; ++x) s[x] = saturation[SaturationIndex(SourcePixel(plan, in[x]).S)];
  }
  // Row y's pixels as the steps leave them.
  void Pixels(int y, const ToneTable& saturation, THsvF* out) const {
    const Color32* in = source->Scanline(y);
    const float* v = values.Row(y);
    for (int x = 0, w = source->Width(); x < w; ++x) {
      const THsvF o = SourcePixel(plan, in[x]);
      out[x] = {o.H, saturation[SaturationIndex(o.S)], v[x]};
    }
  }
};

}  // namespace plenvu
