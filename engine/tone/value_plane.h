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
#include "engine/tone/source_rows.h"
#include "engine/value_clamp.h"

namespace plenvu {

// The tone stage of a picture whose steps after the tables change V alone
// (and S only as HDR raises it): a plane of V beside the source, and each
// pixel's H and S made again from its source pixel wherever they are read,
// as the plane of H, S and V would hold them. A third of that plane's memory.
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

  int Words() const { return (values.Width() + 63) / 64; }
  // After the HDR pass, whose V it reads: where it raised S.
  void MarkRaised() {
    const int w = values.Width(), h = values.Height(), words = Words();
    raised.assign(std::size_t(words) * h, 0);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
      const float* v = values.Row(y);
      std::uint64_t* bits = raised.data() + std::size_t(y) * words;
      for (int x = 0; x < w; ++x)
        if (v[x] > 0.001f) bits[x >> 6] |= std::uint64_t(1) << (x & 63);
    }
  }
  // Pixel x of row y's S from its source pixel's; `v` and `bits` are the
  // row's V and RaisedRow(y).
  float Saturation(const ToneTable& saturation, const THsvF& source, int x, const float* v,
                   const std::uint64_t* bits) const {
    const float s = saturation[SaturationIndex(source.S)];
    const bool raisedHere = raisedByValue ? v[x] > 0.001f : bits && (bits[x >> 6] >> (x & 63) & 1);
    return raisedHere ? HdrRaisedSaturation(s) : s;
  }
  const std::uint64_t* RaisedRow(int y) const {
    return raised.empty() ? nullptr : raised.data() + std::size_t(y) * Words();
  }

  void UsePlan(const SourcePlan& plan) { sourceRows_.emplace(plan); }

  // Row y's S as the steps so far leave it. In pieces on the stack: it runs
  // inside parallel loops, where no allocation may fail.
  void Saturations(int y, const ToneTable& saturation, float* s) const {
    const float* v = values.Row(y);
    const std::uint64_t* bits = RaisedRow(y);
    THsvF piece[kPiece];
    for (int x0 = 0, w = values.Width(); x0 < w; x0 += kPiece) {
      const int n = std::min(kPiece, w - x0);
      SourceRow(y, x0, n, piece);
      for (int i = 0; i < n; ++i) s[x0 + i] = Saturation(saturation, piece[i], x0 + i, v, bits);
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
    for (int x = 0; x < w; ++x) out[x] = {out[x].H, Saturation(saturation, out[x], x, v, bits), v[x]};
  }

 private:
  static constexpr int kPiece = 256;

  // Pixels x0..x0+n-1 of source row y through the source stage.
  void SourceRow(int y, int x0, int n, THsvF* out) const { sourceRows_->Convert(source->Scanline(y) + x0, out, n); }

  std::optional<SourceRows> sourceRows_;
};

// ForEachPixel, or with `clamp` ForEachPixelThenClamp, of the plane of H, S
// and V, on a plane of V alone, for a step that changes V alone: `fn(pixel,
// x, y)` sees the pixel as that plane would hold it.
template <class Fn>
void ForEachPixelOfValues(ValueOnlyPlane& plane, const ToneTable& saturation, bool clamp, Fn&& fn) {
  TMatrix& values = plane.values;
  const int w = values.Width(), h = values.Height();
  float top = -1e30f;
  PerThread<std::vector<THsvF>> rows{std::size_t(w)};
#pragma omp parallel for schedule(dynamic, 16) reduction(max : top)
  for (int y = 0; y < h; ++y) {
    THsvF* row = rows.Mine().data();
    plane.Pixels(y, saturation, row);
    float* v = values.Row(y);
    for (int x = 0; x < w; ++x) {
      fn(row[x], x, y);
      v[x] = row[x].V;
      top = std::max(top, v[x]);
    }
  }
  if (clamp) ClampValuePlaneWithTop(values, top);
}

}  // namespace plenvu
