#pragma once

#include <cmath>

#include "engine/planes.h"

namespace plenvu {

// RGB (0..255 each) -> HSV: H a fraction of the circle in [0, 1), -1 for grey;
// S in 0..1; V the largest channel. Ties for the largest channel go to R,
// then G, then B. Inline: the stages call it once per pixel.
inline void RgbToHsv(float R, float G, float B, float& H, float& S, float& V) {
  const double r = R, g = G, b = B;
  double mx = r, mn = r;
  int largest = 0;
  if (g > mx) { mx = g; largest = 1; }
  if (b > mx) { mx = b; largest = 2; }
  if (g < mn) mn = g;
  if (b < mn) mn = b;
  const double delta = mx - mn;
  if (delta == 0) {
    H = -1.0f;
    S = 0.0f;
    V = R;
    return;
  }
  double h = largest == 0 ? (g - b) / delta : largest == 1 ? (b - r) / delta + 2.0 : (r - g) / delta + 4.0;
  h /= 6.0;
  if (h < 0) h += 1.0;
  float hf = float(h);
  // A hue just below 0 wraps to just below 1, which a float can round up to
  // exactly 1; HsvToRgb would read that as the last sector, so store 0.
  if (hf >= 1.0f) hf = 0.0f;
  H = hf;
  S = float(delta / mx);
  V = float(mx);
}

// HSV -> RGB. Sector i = floor(6H); every sector from 5 up gives (V, p, q).
inline void HsvToRgb(float H, float S, float V, float& R, float& G, float& B) {
  if (H < 0) {
    R = G = B = V;
    return;
  }
  const double v = V, s = S;
  const double h = 6.0 * double(H);
  // floor(h) by truncation where the two agree (h is not negative here);
  // a NaN hue or one of 6 and more takes the last sector, without an
  // undefined integer conversion.
  int sector = 5;
  double i;
  if (h < 6.0) {
    sector = int(h);
    i = sector;
  } else {
    i = std::floor(h);
  }
  const double f = h - i;
  const float p = float((1.0 - s) * v);
  const float q = float((1.0 - s * f) * v);
  const float t = float((1.0 - (1.0 - f) * s) * v);
  // Each sector's (R, G, B) picked from (V, p, q, t) by table rather than by
  // a chain of branches that a noisy picture mispredicts.
  static constexpr unsigned char kPick[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
  const float values[4] = {V, p, q, t};
  R = values[kPick[sector][0]];
  G = values[kPick[sector][1]];
  B = values[kPick[sector][2]];
}

inline THsvF RgbToHsv(const TRgbF& c) {
  THsvF o;
  RgbToHsv(c.R, c.G, c.B, o.H, o.S, o.V);
  return o;
}

inline TRgbF HsvToRgb(const THsvF& c) {
  TRgbF o;
  HsvToRgb(c.H, c.S, c.V, o.R, o.G, o.B);
  return o;
}

// A whole RGB plane into a new HSV plane of the same size.
void RgbImageToHsv(const TmatrixRGB& rgb, TmatrixHSV& hsv);

}  // namespace plenvu
