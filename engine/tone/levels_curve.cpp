/*
 * Maps each pixel's value through a levels curve, keeping hue and saturation, and writes the
 * opaque result into the output bitmap.
 */
#include "engine/tone/levels_curve.h"

#include "engine/colour/colour_convert.h"
#include "engine/round_half_even.h"

namespace plenvu {

void ApplyLevelsCurve(const Bitmap32& source, Bitmap32& out, const LevelsCurve& curve) {
  const int w = source.Width(), h = source.Height();
  if (out.Width() != w || out.Height() != h) out.SetSizeForOverwrite(w, h);
  // At most 256 values: the curve once per value, not per pixel.
  float mapped[256];
  for (int v = 0; v < 256; ++v) mapped[v] = float(curve(v));
  for (int y = 0; y < h; ++y) {
    const Color32* from = source.Scanline(y);
    Color32* to = out.Scanline(y);
    for (int x = 0; x < w; ++x) {
      float hue, sat, val, r, g, b;
      RgbToHsv(float(RedOf(from[x])), float(GreenOf(from[x])), float(BlueOf(from[x])), hue, sat, val);
      // V comes from whole bytes, so int(val) lies in 0..255 and indexes the table; ClampToByte
      // keeps mapped results outside that range in bytes.
      HsvToRgb(hue, sat, mapped[int(val)], r, g, b);
      to[x] = MakeColor32(ClampToByte(r), ClampToByte(g), ClampToByte(b));
    }
  }
}

}  // namespace plenvu
