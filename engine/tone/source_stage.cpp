/*
 * Converts a 32-bit source bitmap into the engine's HSV, RGB or V-only planes through the
 * per-pixel corrections of a SourcePlan. MakeSourcePlan gathers Params, Controls and the
 * white-balance gains into one plan, with lookup tables per byte. ConvertRows splits the rows over
 * an OpenMP team and merges per-thread tallies into the value histogram and V range stored on the
 * engine. ApplySourceStage skips the whole conversion when the bitmap, plan and edge setting match
 * the last run and the planes still fit. The V-only forms store V directly or through a tone
 * table, and ConvertValuesAsMade converts bands of rows as a callback produces them.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/colour/colour_convert.h"
#include "engine/colour/colour_temperature.h"
#include "engine/engine.h"
#include "engine/filters/gaussian.h"
#include "engine/parallel.h"
#include "engine/tone/source_pixel.h"
#include "engine/tone/source_rows.h"
#include "engine/uninitialised_allocator.h"
#include "engine/vector_state.h"

namespace plenvu {

SourcePlan MakeSourcePlan(const Engine& e) {
  const TAdjustParams& p = e.Params;
  SourcePlan plan;
  const float mids[3] = {p.MidR, p.MidG, p.MidB};
  for (int ch = 0; ch < 3; ++ch)
    for (int c = 0; c < 256; ++c) plan.mid[ch][c] = mids[ch] != 128.0f ? MidPointCurve(c, mids[ch]) : float(c);
  plan.whiteBalance = e.WhiteBalanceSet();
  plan.wbR = e.WbGainR;
  plan.wbG = e.WbGainG;
  plan.wbB = e.WbGainB;
  plan.respectSky = e.Controls.sbSzanNieb;
  // A temperature of 6550 counts as neutral and leaves the Kelvin step out.
  plan.kelvin = p.Kelvin != 6550.0f;
  if (plan.kelvin) {
    const TRgbF g = ComputeKelvinGains(p.Kelvin);
    plan.kelvinGain[0] = g.R;
    plan.kelvinGain[1] = g.G;
    plan.kelvinGain[2] = g.B;
  }
  plan.kelvinByMax = e.Controls.kelvin;
  plan.kelvinByBlue = e.Controls.kelvinBlue;
  // Only without white balance is each channel after the mid-point curves a function of its byte
  // alone, so only then can the Kelvin weights be read from tables indexed by byte.
  plan.kelvinByByte = plan.kelvin && !plan.whiteBalance;
  if (plan.kelvinByByte) {
    for (int ch = 0; ch < 3; ++ch)
      for (int c = 0; c < 256; ++c) plan.kelvinMaxWeight[ch][c] = KelvinMaxWeight(plan.mid[ch][c], plan.kelvinByMax);
    for (int c = 0; c < 256; ++c) {
      plan.kelvinBlueWeight[c] = KelvinBlueWeight(plan.mid[2][c], plan.kelvinByBlue);
      plan.kelvinSigmoid[c] = WeightSigmoidDown(plan.mid[2][c]);
    }
  }
  plan.gammaR = p.ChannelGammaR;
  plan.gammaG = p.ChannelGammaG;
  plan.gammaB = p.ChannelGammaB;
  plan.protectGreen = e.Controls.sb_b_g;
  plan.squareBlend = p.SquareBlendRgb > 0.0f;
  plan.squareBlendAmount = p.SquareBlendRgb;
  plan.tint = p.TintAmount > 0.0f;
  plan.tintAmount = p.TintAmount;
  plan.tintColour = {float(p.TintColor.R), float(p.TintColor.G), float(p.TintColor.B)};
  plan.greyFilter = p.GreyFilter > 0.0f;
  plan.greyFilterAmount = p.GreyFilter;
  plan.greyExponent = 1.0 / (2.0 * double(p.GreyFilter) + 1.0);
  plan.polarizer = p.Polarizer;
  plan.shadowLift = p.ShadowLift;
  // When this and whiteBalance are both false, SourcePixel skips CorrectChannels and only clamps.
  plan.beyondWhiteBalance = plan.kelvin || plan.gammaR != 1.0f || plan.gammaG != 1.0f || plan.gammaB != 1.0f ||
                            plan.squareBlend || plan.tint || plan.greyFilter || plan.polarizer > 0.0f;
  return plan;
}

TRgbF ComputeKelvinGains(float kelvin) {
  float c[3];
  KelvinToRgb(kelvin, c[0], c[1], c[2]);
  int nonZero = 0;
  double sum = 0;
  for (float v : c) {
    sum += v;
    nonZero += v != 0.0f;
  }
  // Each gain is the mean of the nonzero channels over its own channel. For example, (255, 200,
  // 150) has mean 201.67 and gives gains 0.79, 1.01 and 1.34. A zero channel keeps gain 1, and all
  // zeros give gains of 1.
  const double mean = nonZero ? sum / nonZero : 0.0;
  float g[3];
  for (int i = 0; i < 3; ++i) g[i] = c[i] != 0.0f ? float(mean / c[i]) : 1.0f;
  return {g[0], g[1], g[2]};
}

void Engine::ApplySourceStage(const Bitmap32& bitmap) {
  // While the host holds the render lock, the planes and histogram are left exactly as they are.
  if (host_->RenderLocked()) return;
  ClearUpperVectorState();
  const int w = bitmap.Width(), h = bitmap.Height();
  const SourcePlan plan = MakeSourcePlan(*this);
  // Edges are built only for a non-empty bitmap with an edge darkening term above zero.
  const bool edges = !bitmap.Empty() && (Params.EdgeDarken > 0.0f || Params.EdgeValueDarken > 0.0f);
  const auto sized = [&](const auto& plane) { return plane.Width() == w && plane.Height() == h; };
  // A drag step that changes a later stage only converts the same picture
  // again: the planes still hold its result.
  if (!sourceMemo_) sourceMemo_ = std::make_unique<SourceStageMemo>();
  SourceStageMemo& memo = *sourceMemo_;
  // The memo is used only when all of these match; the planes then still hold the result, and only
  // the histogram and range need restoring.
  if (memo.valid && memo.edges == edges && sized(SourceHsv) && sized(SourceRgb) && (!edges || sized(EdgePlane)) &&
      memo.plan == plan && memo.bitmap == bitmap) {
    memo.tally.StoreIn(*this);
    return;
  }
  // Invalidated before converting, so a conversion that throws leaves no memo describing planes it
  // did not finish.
  memo.valid = false;
  ConvertSource(bitmap, plan, SourceHsv, &SourceRgb);
  if (edges) ConvolveLaplacian3x3(SourceRgb, 9.0f);
  // An empty bitmap is never remembered; valid stays false.
  if (bitmap.Empty()) return;
  // Into the memory of the last one: a drag converts pictures of one size.
  memo.bitmap = bitmap;
  memo.plan = plan;
  memo.edges = edges;
  // ConvertSource has just stored the tally in these engine fields, so it is copied back from
  // them.
  memo.tally.bins = ValueHistogram;
  memo.tally.maxV = MaxValue;
  memo.tally.minV = MinValue;
  memo.valid = true;
}

namespace {

// A row's V, through `mapped` when given.
void StoreValues(const THsvF* pixels, int w, const ToneTable* mapped, float* v) {
  // With a tone table, each V is replaced by the table entry of its bin.
  if (mapped)
    for (int x = 0; x < w; ++x) v[x] = (*mapped)[ValueIndex(pixels[x].V)];
  else
    for (int x = 0; x < w; ++x) v[x] = pixels[x].V;
}

// The source stage of every row of `bitmap`, written to rowOut(y) (a row of
// the plane, or a thread's own row) and then handed to done(y, row), with
// the histogram and range. Every pixel is independent; the histogram and the
// range are merged from per-thread copies, so the result does not depend on
// the thread count.
template <class RowOut, class Done>
SourceTally ConvertRows(const Bitmap32& bitmap, const SourcePlan& plan, const RowOut& rowOut, const Done& done) {
  const int w = bitmap.Width(), h = bitmap.Height();
  // One SourceRows, built before the team starts, is shared read-only by every thread, since
  // Convert is const.
  const SourceRows rows(plan);
  SourceTally total;
#pragma omp parallel
  {
    SourceTally local;
#pragma omp for schedule(dynamic, 16)
    for (int y = 0; y < h; ++y) {
      THsvF* out = rowOut(y);
      rows.Convert(bitmap.Scanline(y), out, w, local);
      done(y, out);
    }
#pragma omp critical(plenvu_source_merge)
    // Each thread merges once, after its share of rows; the merge order does not change the
    // totals.
    local.MergeInto(total);
  }
  return total;
}

}  // namespace

void Engine::ConvertSource(const Bitmap32& bitmap, const SourcePlan& plan, TmatrixHSV& hsv, TmatrixRGB* rgb) {
  const int w = bitmap.Width(), h = bitmap.Height();
  // The planes are resized without keeping their contents; every row is written below.
  if (rgb) rgb->ResizeForOverwrite(w, h);
  hsv.ResizeForOverwrite(w, h);
  if (bitmap.Empty()) {
    // An empty bitmap stores an empty tally: no counts, max V 0 and min V 255.
    SourceTally().StoreIn(*this);
    return;
  }
  ConvertRows(
      bitmap, plan, [&](int y) { return hsv.Row(y); },
      [&](int y, const THsvF* out) {
        // The RGB plane is optional; when given, each converted row is turned back from HSV into
        // it.
        if (!rgb) return;
        TRgbF* outRgb = rgb->Row(y);
        for (int x = 0; x < w; ++x) HsvToRgb(out[x].H, out[x].S, out[x].V, outRgb[x].R, outRgb[x].G, outRgb[x].B);
      })
      .StoreIn(*this);
}

void Engine::ConvertSourceValues(const Bitmap32& bitmap, const SourcePlan& plan, TMatrix& values,
                                 const ToneTable* mapped) {
  const int w = bitmap.Width(), h = bitmap.Height();
  values.ResizeForOverwrite(w, h);
  if (bitmap.Empty()) {
    SourceTally().StoreIn(*this);
    return;
  }
  // Each thread converts into its own scratch row of w pixels, and only V is kept.
  PerThread<std::vector<THsvF>> rows(static_cast<std::size_t>(w));
  ConvertRows(
      bitmap, plan, [&](int) { return rows.Mine().data(); },
      [&](int y, const THsvF* out) { StoreValues(out, w, mapped, values.Row(y)); })
      .StoreIn(*this);
}

void Engine::ConvertValuesAsMade(int width, int height, const RemakeRows& make, const SourcePlan& plan,
                                 TMatrix& values, const ToneTable* mapped) {
  values.ResizeForOverwrite(width, height);
  if (values.Empty()) {
    SourceTally().StoreIn(*this);
    return;
  }
  // Each block of rows is converted by the thread that made it, while it is
  // still in that thread's cache; the histogram and the range are merged
  // from per-thread copies.
  constexpr int kBandRows = 512;
  const SourceRows convert(plan);
  PerThread<SourceTally> tallies;
  PerThread<std::vector<THsvF>> pixelRows(static_cast<std::size_t>(width));
  std::vector<Color32, UninitialisedAllocator<Color32>> band(std::size_t(std::min(height, kBandRows)) * width);
  for (int y0 = 0; y0 < height; y0 += kBandRows) {
    // make fills band rows y0 up to the band's end and hands ranges first..last to this callback,
    // which converts them from the band at offset (y - y0) * width.
    make(y0, std::min(height, y0 + kBandRows), band.data(), [&](int first, int last) {
      THsvF* out = pixelRows.Mine().data();
      SourceTally& tally = tallies.Mine();
      for (int y = first; y < last; ++y) {
        convert.Convert(band.data() + std::size_t(y - y0) * width, out, width, tally);
        StoreValues(out, width, mapped, values.Row(y));
      }
    });
  }
  SourceTally total;
  // The per-thread tallies are merged one after another, after every band is done.
  tallies.ForEach([&](const SourceTally& t) { t.MergeInto(total); });
  total.StoreIn(*this);
}

void Engine::ConvolveLaplacian3x3(const TmatrixRGB& plane, float centre) {
  // The kernel is applied to the RGB source and written to EdgePlane, with the given centre
  // weight.
  ConvolveRgb(plane, EdgePlane, SymmetricKernel3x3(-1.0f, -1.0f, centre));
}

}  // namespace plenvu
