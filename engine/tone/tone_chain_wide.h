#pragma once

#include "engine/bitmap32.h"
#include "engine/planes.h"

namespace plenvu {

struct SourcePlan;
struct SourceTally;

// The tables of the tone chain's everyday case: the three mid-point curves
// on the 8-bit channels, the white-balance gains when set, then HSV, the
// value and saturation tables and, when set, the equalization (already
// limited to 0..255) and the log correction, then back to bytes. No other
// channel correction, no shadow lift, none of the render's colour terms.
struct WideChainTables {
  const float* mid[3] = {};  // null: the curve is the identity
  // Finite gains of 0 or more, without -0.
  bool whiteBalance = false;
  bool respectSky = false;
  float wbGain[3] = {1.0f, 1.0f, 1.0f};

  const float* value = nullptr;
  const float* saturation = nullptr;
  // Value by saturation after the tables, then, when `clampValue`, every V
  // into the value range, as the effect's whole-plane clamp does.
  bool valueBySaturation = false;
  double valueBySaturationFactor = 0.0;
  bool clampValue = false;
  const float* equalization = nullptr;
  const float* logCorrection = nullptr;
};

// True when the processor runs the four-pixel row below.
bool WideChainAvailable();

// Whether the four-pixel rows do the source stage of `plan`: no channel
// correction beyond the mid-point tables and the white balance, whose
// values then need no clamp, and no shadow lift. Mid tables must hold values
// in 0..255 without -0, and gains of 0 or more without -0 keep the balanced
// values so too.
bool WideSourceFits(const SourcePlan& plan);
// The mid-point tables and white balance of `plan`; no value or saturation
// table.
WideChainTables WideSourceTables(const SourcePlan& plan);

// pixels [0, count - count % 4) of a row four at a time in AVX2 registers,
// with each scalar step's operations in the same order and precision, so the
// pixels and the tally are what the one-pixel chain gives bit for bit. Mid
// tables must hold finite values in 0..255 and no -0. Returns how many
// pixels it did; the caller does the rest one by one.
int WideChainRow(const WideChainTables& tables, const Color32* in, Color32* out, int count, SourceTally* tally);

// Pixels [0, count - count % 4) of a row through the source stage alone,
// as SourcePixel gives them, each tallied as SourceTally::Add tallies it.
// Returns how many it did.
int WideSourceRow(const WideChainTables& tables, const Color32* in, THsvF* out, int count, SourceTally& tally);
// The same pixels, untallied.
int WideSourceRow(const WideChainTables& tables, const Color32* in, THsvF* out, int count);

// The largest V of pixels [0, count - count % 4) after the tables and the
// value-by-saturation effect, before any clamp, merged into `top` as
// std::max(top, v) merges them. Returns how many pixels it read.
int WideChainTopRow(const WideChainTables& tables, const Color32* in, int count, float& top);

// Pixels [0, count - count % 4) of an HSV row through the value and
// saturation tables, the value-by-saturation effect and, when
// `clampValue`, the value clamp, into `out` when it is given; their largest
// V before the clamp merged into `top` as std::max(top, v) merges them.
// Returns how many it did.
int WideMapRow(const WideChainTables& tables, const THsvF* in, THsvF* out, int count, float& top);

// The render of pixels [0, count - count % 4) of an HSV row with none of its
// colour or edge terms, four at a time, bit for bit as RenderPixel gives
// them. Returns how many it did.
int WideRenderRow(const THsvF* in, Color32* out, int count);

}  // namespace plenvu
