#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/bitmap32.h"
#include "engine/engine_host.h"
#include "engine/planes.h"
#include "engine/tone_controls.h"

namespace plenvu {

// Kuwahara smoothing: the mean of whichever of the four 3 x 3 blocks having
// (x, y) as a corner varies least (ties to the upper-left, upper-right,
// lower-left, lower-right block in that order). Neighbours clamped.
float KuwaharaPixel(const TMatrix& plane, int x, int y);
void KuwaharaFilter(const TMatrix& in, TMatrix& out);
// One row of KuwaharaFilter from the five rows around it, top to bottom,
// already clamped into the picture.
void KuwaharaRow(const float* const* rows, int width, float* out);

// Moves V away from its smoothed neighbourhood by `amount` percent (six
// times for darker, three times for lighter pixels), limited to 0..255.
void SharpenValue(TmatrixHSV& plane, std::uint8_t amount);
// The same on a plane of V alone; `before(y, v)`, when given, sees each
// row's V before the sharpening changes it, on the thread that reads it.
void SharpenValue(TMatrix& values, std::uint8_t amount,
                  const std::function<void(int y, const float* v)>& before = {});

// High-pass detail filter on V: blend towards a 3 x 3 kernel (corners -3,
// edges -2, centre `centreWeight`), optionally Kuwahara-smoothed, weighted by
// `amount` and the saturation curve the detail buttons choose.
void DetailFilterV(TmatrixHSV& plane, float amount, float centreWeight, DetailButton weighting,
                   bool kuwahara);
// The same on a plane of V alone, whose row y's S `saturationRow(y, s)`
// writes to `s` (asked only for the weightings that read S).
void DetailFilterV(TMatrix& values, const std::function<void(int y, float* s)>& saturationRow, float amount,
                   float centreWeight, DetailButton weighting, bool kuwahara);

// The HDR contrast measure of one pixel, walking the plane one step at a
// time as far as it takes. The reference for LocalContrastPlane.
float LocalContrastAt(const TmatrixHSV& plane, int x, int y);

// LocalContrastAt of every pixel, with bounded walks. `progress`, if set, is
// called on the calling thread with (done, total) work units.
void LocalContrastPlane(const TmatrixHSV& plane, TMatrix& out,
                        const std::function<void(int, int)>& progress = {});
// The same on a plane of V alone, which `out` must not be.
void LocalContrastPlane(const TMatrix& values, TMatrix& out, const std::function<void(int, int)>& progress = {});

// The contrast measure of the last plane an HDR pass saw. It depends on V
// alone, so a pass over the same values (a new amount, a later step) takes
// it from here instead of walking again.
struct HdrContrastMemo {
  std::vector<float> values;  // V of that plane, row by row
  int width = 0, height = 0;
  TMatrix contrast;
};

// S of a pixel the HDR pass leaves above black.
inline float HdrRaisedSaturation(float s) { return std::min(float(double(s) * 1.1), 1.0f); }

// The HDR local-contrast pass on V (and S) with strength `hdr`; `blurPlane`
// receives the smoothed contrast. Shows the "HDR: " progress through `host`.
// With a memo, reuses and keeps the contrast measure.
void HdrTonePass(TmatrixHSV& plane, float hdr, TMatrix& blurPlane, EngineHost& host,
                 HdrContrastMemo* memo = nullptr);
// The same on a plane of V alone, up to where the pass raises S: S becomes
// HdrRaisedSaturation(S) wherever V (as the pass leaves it) is above 0.001.
void HdrTonePass(TMatrix& values, float hdr, TMatrix& blurPlane, EngineHost& host,
                 HdrContrastMemo* memo = nullptr);
// The same on a picture whose V is palette[largest byte] of each pixel (256
// entries): the V the pass leaves come out in `values`, and no plane of V
// is made beside the picture before.
void HdrTonePass(const Bitmap32& picture, const float* palette, float hdr, TMatrix& values, EngineHost& host);

}  // namespace plenvu
