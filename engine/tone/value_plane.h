#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/bitmap32.h"
#include "engine/engine.h"
#include "engine/filters/filters.h"
#include "engine/parallel.h"
#include "engine/planes.h"
#include "engine/tone/source_pixel.h"
#include "engine/tone/sky_rows.h"
#include "engine/tone/source_rows.h"
#include "engine/value_clamp.h"

namespace plenvu {

// The tone stage of a picture on a plane of V beside the source: each
// pixel's H and S are made again from its source pixel wherever they are
// read, as the plane of H, S and V would hold them. A third of that plane's
// memory. After the tables only V is kept: the pixel effects that change H
// or S are run again on each pixel read (`effects`), HDR's raise of S is
// told by V or kept as a bit, and the sky is painted over the rows as they
// are read.
struct ValueOnlyPlane {
  ValueOnlyPlane() = default;
  ValueOnlyPlane(const ValueOnlyPlane&) = delete;
  ValueOnlyPlane& operator=(const ValueOnlyPlane&) = delete;

  const Bitmap32* source = nullptr;
  TMatrix values;
  // Set: `source` itself, which may be freed while a step needs its memory
  // more (`freed`): `remake` then makes its rows again. Once it is freed
  // nothing reads the source but the render, which has them made first.
  Bitmap32* spare = nullptr;
  RemakeRows remake;
  bool freed = false;

  // Where the HDR pass raised S: wherever it left V above 0.001. While no
  // later step changes V the plane itself says so (`raisedByValue`);
  // otherwise one bit a pixel, rows of whole words, marked before the step.
  bool raisedByValue = false;
  std::vector<std::uint64_t> raised;
  // Set: the source's V through the tables is this of each pixel's largest
  // byte, and `values` is made by HDR, which reads the source so.
  std::optional<std::array<float, 256>> palette;
  // Set where a pixel effect changes H or S: `pixels`, the source stage's
  // of the n source pixels at `source`, through the tables and the pixel
  // effects, as the plane of H, S and V holds them after the effects. It
  // allocates nothing.
  std::function<void(const Color32* source, THsvF* pixels, int n)> effects;
  // Set where the sky is on: painted over each row as it is read.
  std::optional<SkyRows> sky;

  int Words() const { return (values.Width() + 63) / 64; }
  // After the HDR pass, whose V it reads: where it raised S, marked row by
  // row as MarkRaised(y, v) sees each row's V.
  void StartMarkingRaised() { raised.assign(std::size_t(Words()) * values.Height(), 0); }
  void MarkRaised(int y, const float* v) {
    std::uint64_t* bits = raised.data() + std::size_t(y) * Words();
    for (int x = 0, w = values.Width(); x < w; ++x)
      if (v[x] > 0.001f) bits[x >> 6] |= std::uint64_t(1) << (x & 63);
  }
  const std::uint64_t* RaisedRow(int y) const {
    return raised.empty() ? nullptr : raised.data() + std::size_t(y) * Words();
  }

  void UsePlan(const SourcePlan& plan) { sourceRows_.emplace(plan); }

  // Pixels x0..x0+n-1 of source row y through the source stage alone.
  void SourcePixels(int y, int x0, int n, THsvF* out) const {
    sourceRows_->Convert(source->Scanline(y) + x0, out, n);
  }

  // Row y's S as the steps so far leave it. In pieces on the stack: it runs
  // inside parallel loops, where no allocation may fail.
  void Saturations(int y, const ToneTable& saturation, float* s) const {
    const float* v = values.Row(y);
    const std::uint64_t* bits = RaisedRow(y);
    THsvF piece[kPiece];
    for (int x0 = 0, w = values.Width(); x0 < w; x0 += kPiece) {
      const int n = std::min(kPiece, w - x0);
      SourcePixels(y, x0, n, piece);
      Tabled(source->Scanline(y) + x0, piece, n, saturation);
      for (int i = 0; i < n; ++i) s[x0 + i] = Saturation(piece[i].S, x0 + i, v, bits);
    }
  }
  // Row y's pixels as the steps leave them.
  void Pixels(int y, const ToneTable& saturation, THsvF* out) const {
    Pixels(y, source->Scanline(y), saturation, out);
  }
  // The same from the source's row y held elsewhere.
  void Pixels(int y, const Color32* sourceRow, const ToneTable& saturation, THsvF* out) const {
    const float* v = values.Row(y);
    const std::uint64_t* bits = RaisedRow(y);
    const int w = values.Width();
    sourceRows_->Convert(sourceRow, out, w);
    Tabled(sourceRow, out, w, saturation);
    for (int x = 0; x < w; ++x) out[x] = {out[x].H, Saturation(out[x].S, x, v, bits), v[x]};
    if (sky) sky->Paint(out, y, w);
  }

 private:
  static constexpr int kPiece = 256;

  // H and S of pixels of the source stage as the steps before the plane's
  // own leave them: through the table, or the effects.
  void Tabled(const Color32* sourcePixels, THsvF* px, int n, const ToneTable& saturation) const {
    if (effects) {
      effects(sourcePixels, px, n);
      return;
    }
    for (int i = 0; i < n; ++i) px[i].S = saturation[SaturationIndex(px[i].S)];
  }
  // Pixel x's S of a row whose V is `v` and whose RaisedRow is `bits`, from
  // the S the effects leave.
  float Saturation(float s, int x, const float* v, const std::uint64_t* bits) const {
    const bool raisedHere = raisedByValue ? v[x] > 0.001f : bits && (bits[x >> 6] >> (x & 63) & 1);
    return raisedHere ? HdrRaisedSaturation(s) : s;
  }

  std::optional<SourceRows> sourceRows_;
};

}  // namespace plenvu
