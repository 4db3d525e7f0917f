#pragma once

#include "engine/bitmap32.h"
#include "engine/planes.h"

namespace plenvu {

struct WbGains {
  float R = 1.0f, G = 1.0f, B = 1.0f;
};

// One channel under its gain, limited to 0..255. With respectSky a bright
// pixel (p0 + p1 + p2 > 255) whose p0 exceeds the mean of p1 and p2 gets the
// gain pulled towards 1.
float WhiteBalanceChannel(float p0, float p1, float p2, float gain, float value, bool respectSky);

// R, then G, then B, each judged with p0 = B, p1 = G, p2 = R as they stand
// at that moment (so G and B see the corrected R, B the corrected G).
void WhiteBalancePixel(float& R, float& G, float& B, float gainR, float gainG, float gainB,
                       bool respectSky);
inline void WhiteBalancePixel(TRgbF& c, const WbGains& g, bool respectSky) {
  WhiteBalancePixel(c.R, c.G, c.B, g.R, g.G, g.B, respectSky);
}

// Gains that make the 3 x 3 mean around (x, y) of `source` neutral. False,
// with `gains` untouched, on the border, outside the plane or on pure black.
bool PointWhiteBalance(const TmatrixRGB& source, int x, int y, WbGains& gains);

// The bitmap cleared to black, then every pixel it shares with `source`
// written corrected, rounded half to even, opaque.
void ApplyWhiteBalanceGains(const TmatrixRGB& source, Bitmap32& bitmap, const WbGains& gains,
                            bool respectSky);

}  // namespace plenvu
