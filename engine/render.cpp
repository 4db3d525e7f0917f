/*
 * Engine::RenderHsvToBitmap turns the ResultHsv plane into a 32-bit bitmap, with rows in parallel.
 * Every flag and amount is read from Params once before the loop. Each pixel then goes through the
 * same chain: value darkening by edge weight, HSV to RGB, colour filters, toning toward one hue or
 * toward grey, edge darkening, and rounding to bytes. Outside full resolution, the means of the
 * finished bitmap are measured and handed to the host.
 */
#include <algorithm>
#include <cmath>

#include "engine/colour_convert.h"
#include "engine/colour_temperature.h"
#include "engine/engine.h"
#include "engine/round_half_even.h"
#include "engine/weight_curves.h"

namespace plenvu {

namespace {

// 0..255 first (NaN to 0): the conversion can land slightly outside, and a
// wrapped byte would turn a highlight black.
inline unsigned ChannelByte(float c) {
  // A NaN fails c > 0 and becomes 0. Ties round to even, so 127.5 gives 128 and 128.5 also gives
  // 128.
  const double v = c > 0 ? std::min(double(c), 255.0) : 0.0;
  return unsigned(RoundHalfEven(v));
}

}  // namespace

void Engine::RenderHsvToBitmap(Bitmap32& bitmap) {
  const TAdjustParams& p = Params;
  const int w = ResultHsv.Width(), h = ResultHsv.Height();
  // The bitmap is resized only when its size differs from ResultHsv.
  if (bitmap.Width() != w || bitmap.Height() != h) bitmap.SetSize(w, h);

  const bool filters = p.FilterOpacityR > 0.0f || p.FilterOpacityG > 0.0f || p.FilterOpacityB > 0.0f;
  // The edge plane is used only when it matches ResultHsv in size. Otherwise both edge steps are
  // off, and edges stays null and is never read.
  const bool edgePlane = EdgePlane.Width() == w && EdgePlane.Height() == h;
  const bool edgeValue = p.EdgeValueDarken > 0.0f && edgePlane;
  const bool edgeDarken = p.EdgeDarken > 0.0f && edgePlane;
  const bool toneHue = p.EdgeToneWeight > 0.0f && p.EdgeToneHue > 0.0f;
  // The two toning steps exclude each other: with a positive weight, a hue of 0 selects the grey
  // blend.
  const bool toneGrey = p.EdgeToneWeight > 0.0f && !toneHue;
  const double valueDarken = p.EdgeValueDarken, darken = p.EdgeDarken, toneWeight = p.EdgeToneWeight;
  const float toneHueValue = p.EdgeToneHue;
  const float opR = p.FilterOpacityR, opG = p.FilterOpacityG, opB = p.FilterOpacityB;

#pragma omp parallel for schedule(dynamic, 16)
  for (int y = 0; y < h; ++y) {
    const THsvF* in = ResultHsv.Row(y);
    const float* edges = edgePlane ? EdgePlane.Row(y) : nullptr;
    Color32* out = bitmap.Scanline(y);
    for (int x = 0; x < w; ++x) {
      const THsvF& px = in[x];
      float v = px.V;
      double e = 0;
      // The edge weight is computed once and shared by both edge steps.
      if (edgeValue || edgeDarken) e = WeightLogDown(edges[x]);
      // With valueDarken 0.5 and e 0.4, V is scaled by 1 - 0.5 * 0.16 = 0.92, so 200 becomes 184.
      if (edgeValue) v = float((1.0 - valueDarken * e * e) * v);
      float c[3];
      HsvToRgb(px.H, px.S, v, c[0], c[1], c[2]);
      if (filters) ApplyColorFilters(c[0], c[1], c[2], opR, opG, opB);
      if (toneHue) {
        float th, ts, tv, t[3];
        // The pixel keeps its own saturation and value but takes the toning hue. It is then
        // blended by a weight that falls with c[2].
        RgbToHsv(c[0], c[1], c[2], th, ts, tv);
        HsvToRgb(toneHueValue, ts, tv, t[0], t[1], t[2]);
        const double wgt = double(WeightSigmoidDown(c[2])) * toneWeight;
        for (int i = 0; i < 3; ++i) c[i] = float((1.0 - wgt) * c[i] + wgt * t[i]);
      } else if (toneGrey) {
        // The grey target is the largest channel. With toneWeight 0.3, (200, 100, 50) becomes
        // (200, 130, 95).
        const double grey = std::max(c[0], std::max(c[1], c[2]));
        for (float& ch : c) ch = float((1.0 - toneWeight) * ch + toneWeight * grey);
      }
      if (edgeDarken) {
        // Each channel is scaled down by darken * e and lifted by darken * edge * e.
        const double k = 1.0 - darken * e, add = darken * edges[x] * e;
        for (float& ch : c) ch = float(k * ch + add);
      }
      out[x] = MakeColor32(ChannelByte(c[0]), ChannelByte(c[1]), ChannelByte(c[2]));
    }
  }

  // The means are measured only for the preview, never for a full-resolution render.
  if (!host_->FullResolution()) {
    LastMeans = MeasureMeans(bitmap);
    host_->ShowMeanIndicators(LastMeans.meanBrightness, LastMeans.meanSaturation);
  }
}

}  // namespace plenvu
