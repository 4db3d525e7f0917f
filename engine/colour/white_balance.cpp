/*
 * Applies per-channel white-balance gains, easing them on request for bright pixels whose first
 * judged channel stands out, and derives gains from a 3 x 3 mean. PointWhiteBalance fills WbGains;
 * WhiteBalancePixel applies them to one pixel, and ApplyWhiteBalanceGains runs it over every pixel
 * a plane and a bitmap share, in parallel rows.
 */
#include "engine/colour/white_balance.h"

#include <algorithm>
#include <cmath>

#include "engine/round_half_even.h"
#include "engine/parallel.h"
#include "engine/value_clamp.h"

namespace plenvu {

float WhiteBalanceChannel(float p0, float p1, float p2, float gain, float value, bool respectSky) {
  double g = gain;
  const double a = p0, b = p1, c = p2;
  if (respectSky && a + b + c > 255.0 && (b + c) / 2.0 < a) {
    // q < 1 here; a = 200, b = c = 100 gives q = 0.5 and q^5 = 0.03125, so a gain of 1.5 shrinks
    // to 1.016, while q near 1 leaves it almost whole.
    const double q = (b + c) / (2.0 * a);
    const double q2 = q * q;
    const double k = q2 * q2 * q;  // q^5
    g = (g - 1.0) * k + 1.0;
  }
  return float(Limit255(double(value) * g));
}

void WhiteBalancePixel(float& R, float& G, float& B, float gainR, float gainG, float gainB,
                       bool respectSky) {
  R = WhiteBalanceChannel(B, G, R, gainR, R, respectSky);
  G = WhiteBalanceChannel(B, G, R, gainG, G, respectSky);
  B = WhiteBalanceChannel(B, G, R, gainB, B, respectSky);
}

bool PointWhiteBalance(const TmatrixRGB& source, int x, int y, WbGains& gains) {
  // The whole 3 x 3 block must lie inside, so a plane under 3 pixels in either direction has no
  // valid point.
  if (x <= 0 || y <= 0 || x >= source.Width() - 1 || y >= source.Height() - 1) return false;
  double r = 0, g = 0, b = 0;
  for (int j = y - 1; j <= y + 1; ++j)
    for (int i = x - 1; i <= x + 1; ++i) {
      const TRgbF& c = source(i, j);
      r += c.R;
      g += c.G;
      b += c.B;
    }
  r /= 9.0;
  g /= 9.0;
  b /= 9.0;
  // Channels with a mean of 0 are left out of the target and keep gain 1: means (100, 50, 0) give
  // m = 75 and gains (0.75, 1.5, 1).
  const int nonZero = (r != 0) + (g != 0) + (b != 0);
  if (nonZero == 0) return false;
  const double m = (r + g + b) / nonZero;
  auto gain = [m](double mean) { return float(mean != 0 ? m / mean : 1.0); };
  gains = {gain(r), gain(g), gain(b)};
  return true;
}

void ApplyWhiteBalanceGains(const TmatrixRGB& source, Bitmap32& bitmap, const WbGains& gains,
                            bool respectSky) {
  // Cleared first because the loop writes only the area both share.
  bitmap.Clear(ClearColour);
  // A bitmap larger than the plane keeps black where the plane has no pixels.
  const int w = std::min(bitmap.Width(), source.Width());
  const int h = std::min(bitmap.Height(), source.Height());
#pragma omp parallel for schedule(static) if (WorthThreads(std::int64_t(w) * h))
  for (int y = 0; y < h; ++y) {
    const TRgbF* in = source.Row(y);
    Color32* out = bitmap.Scanline(y);
    for (int x = 0; x < w; ++x) {
      TRgbF c = in[x];
      WhiteBalancePixel(c, gains, respectSky);
      out[x] = MakeColor32(ClampToByte(c.R), ClampToByte(c.G), ClampToByte(c.B));
    }
  }
}

}  // namespace plenvu
