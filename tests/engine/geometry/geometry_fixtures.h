#pragma once

#include <cstdint>

#include "engine/bitmap32.h"
#include "engine/geometry/geometry_context.h"

namespace plenvu::test {

// Every pixel tells where it is: red = x, green = y (both below 256).
inline Bitmap32 CoordinateBitmap(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, MakeColor32(x & 255, y & 255, 7));
  return b;
}

// Opaque pseudo-random pixels, the same on every run.
inline Bitmap32 NoiseBitmap(int w, int h, std::uint32_t seed = 12345) {
  Bitmap32 b(w, h);
  std::uint32_t s = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      b.SetPixel(x, y, 0xFF000000u | (s >> 8));
    }
  return b;
}

inline GeometryContext PreviewContext(int w, int h) {
  GeometryContext ctx;
  ctx.PreviewWidth = w;
  ctx.PreviewHeight = h;
  ctx.ResetOvershoot();
  return ctx;
}

inline GeometryContext FullContext(int previewW, int previewH, float scale) {
  GeometryContext ctx = PreviewContext(previewW, previewH);
  ctx.FFullResolution = true;
  ctx.FPreviewToFullScale = scale;
  return ctx;
}

}  // namespace plenvu::test
