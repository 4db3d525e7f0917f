#pragma once

#include <algorithm>
#include <cmath>

#include "engine/adjust_params.h"
#include "engine/bitmap32.h"
#include "engine/colour/colour_convert.h"
#include "engine/colour/colour_temperature.h"
#include "engine/round_half_even.h"
#include "engine/weight_curves.h"

namespace plenvu {

// The last colour terms of the render, decided once per render.
struct RenderPlan {
  bool filters, edgeValue, edgeDarken, toneHue, toneGrey;
  double valueDarken, darken, toneWeight;
  float toneHueValue, opR, opG, opB;
};

inline RenderPlan MakeRenderPlan(const TAdjustParams& p, bool haveEdges) {
  RenderPlan r;
  r.filters = p.FilterOpacityR > 0.0f || p.FilterOpacityG > 0.0f || p.FilterOpacityB > 0.0f;
  // Without an edge plane of the picture's size the edge terms are left out.
  r.edgeValue = p.EdgeValueDarken > 0.0f && haveEdges;
  r.edgeDarken = p.EdgeDarken > 0.0f && haveEdges;
  r.toneHue = p.EdgeToneWeight > 0.0f && p.EdgeToneHue > 0.0f;
  r.toneGrey = p.EdgeToneWeight > 0.0f && !r.toneHue;
  r.valueDarken = p.EdgeValueDarken;
  r.darken = p.EdgeDarken;
  r.toneWeight = p.EdgeToneWeight;
  r.toneHueValue = p.EdgeToneHue;
  r.opR = p.FilterOpacityR;
  r.opG = p.FilterOpacityG;
  r.opB = p.FilterOpacityB;
  return r;
}

// One HSV pixel to the bitmap colour (opaque), as RenderHsvToBitmap writes it.
inline Color32 RenderPixel(const RenderPlan& r, const THsvF& px, float edge) {
  float v = px.V;
  double e = 0;
  if (r.edgeValue || r.edgeDarken) e = WeightLogDown(edge);
  if (r.edgeValue) v = float((1.0 - r.valueDarken * e * e) * v);
  float c[3];
  HsvToRgb(px.H, px.S, v, c[0], c[1], c[2]);
  if (r.filters) ApplyColorFilters(c[0], c[1], c[2], r.opR, r.opG, r.opB);
  if (r.toneHue) {
    float th, ts, tv, t[3];
    RgbToHsv(c[0], c[1], c[2], th, ts, tv);
    HsvToRgb(r.toneHueValue, ts, tv, t[0], t[1], t[2]);
    const double w = double(WeightSigmoidDown(c[2])) * r.toneWeight;
    for (int i = 0; i < 3; ++i) c[i] = float((1.0 - w) * c[i] + w * t[i]);
  } else if (r.toneGrey) {
    // Towards the grey of the pixel's own largest channel as it stands now.
    const double grey = std::max(c[0], std::max(c[1], c[2]));
    for (float& ch : c) ch = float((1.0 - r.toneWeight) * ch + r.toneWeight * grey);
  }
  if (r.edgeDarken) {
    const double k = 1.0 - r.darken * e, add = r.darken * edge * e;
    for (float& ch : c) ch = float(k * ch + add);
  }
  // Limited first: the conversion can land slightly outside 0..255, and a
  // wrapped byte would turn a highlight black.
  return MakeColor32(ClampToByte(c[0]), ClampToByte(c[1]), ClampToByte(c[2]));
}

}  // namespace plenvu
