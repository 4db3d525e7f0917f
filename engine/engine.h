#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/adjust_params.h"
#include "engine/bitmap32.h"
#include "engine/tone/display_readouts.h"
#include "engine/engine_host.h"
#include "engine/filters/filters.h"
#include "engine/planes.h"
#include "engine/round_half_even.h"
#include "engine/tone/sky_rows.h"
#include "engine/tone_controls.h"

namespace plenvu {

struct SourcePlan;
struct ValueOnlyPlane;
struct WbGains;

// 1021 entries: index i stands for V = i/4 or for S = i/1020.
constexpr int kToneEntries = 1021;
using ToneTable = std::array<float, kToneEntries>;
using ValueBins = std::array<std::int32_t, kToneEntries>;

// round(x), half to even, limited to the table; NaN goes to 0.
inline int ToneTableIndex(double x) {
  if (!(x > 0.5)) return 0;
  if (x >= 1019.5) return 1020;
  return int(RoundNonNegativeHalfEven(x));
}
// Index of a value 0..255 in a table (round(V * 4), half to even), limited
// to the table; NaN goes to 0.
inline int ValueIndex(double v) { return ToneTableIndex(v * 4.0); }
// Index of a saturation 0..1 (round(S * 1020)), limited the same way.
inline int SaturationIndex(double s) { return ToneTableIndex(s * 1020.0); }

// Index of a value rounded to a whole number first: round(V) * 4, within
// the table; NaN goes to 0.
inline int RoundedValueIndex(float v) {
  const double r = RoundHalfEven(double(v));
  if (!(r > 0)) return 0;
  return r >= 255 ? 1020 : int(r) * 4;
}

// Per-pixel steps of the tone stage, shared by its plane loops and the
// one-sweep tone chain.
inline THsvF MapPixelThroughTables(const THsvF& px, const ToneTable& value, const ToneTable& saturation) {
  return {px.H, saturation[SaturationIndex(px.S)], value[ValueIndex(px.V)]};
}
// The value-by-saturation effect's V: pale pixels gain the most.
inline float ValueBySaturation(float v, float s, double factor) { return float(((1.0 - s) * factor + 1.0) * v); }
inline float EqualizedValue(const ToneTable& equalization, float v) {
  return std::clamp(equalization[RoundedValueIndex(v)], 0.0f, 255.0f);
}
inline float LogCorrectedValue(const ToneTable& logCorrection, float v) {
  return logCorrection[RoundedValueIndex(v)];
}

// The image engine: the adjustment values, the float planes and the tone
// tables, and the stages that turn a bitmap into the corrected bitmap.
// The program makes one; each test makes its own.
struct ToneChainPlan;
class Engine;

// RenderToneChain for a picture made a band of rows at a time and handed on
// as each band is done: the same tables, captions, result pixels, histogram
// and range. Made by Engine::StartToneChainBands.
class ToneChainBands {
 public:
  ~ToneChainBands();
  ToneChainBands(const ToneChainBands&) = delete;
  ToneChainBands& operator=(const ToneChainBands&) = delete;

  // Maps rows in place, a band at a time, in any order, from any thread.
  void Map(Color32* first, std::ptrdiff_t stride, int width, int rows);
  // After the last band: stores the histogram and range and asks the host to
  // redraw it, as RenderToneChain does at its end.
  void Finish();

 private:
  friend class Engine;
  ToneChainBands(Engine& engine, std::unique_ptr<ToneChainPlan> plan);
  Engine& engine_;
  std::unique_ptr<ToneChainPlan> plan_;
};

// Makes rows y0..y1-1 of a picture not made yet, or freed meanwhile, as they
// are, into `into`, one after another the picture's width apart. The calls
// go down the picture, each following the last, and may start again from its
// top. made(first, last), when given, is called on the thread that made each
// block of rows first..last-1, right after it did.
using RemakeRows =
    std::function<void(int y0, int y1, Color32* into, const std::function<void(int first, int last)>& made)>;

// RenderTones' render from its one float plane, handed on a band of rows at
// a time for a writer that takes rows in order: no full-size result beside
// the plane, and the edge terms made from the source a band at a time. The
// planes go with it. Made by Engine::StartToneRenderBands.
class ToneRenderBands {
 public:
  ~ToneRenderBands();
  ToneRenderBands(const ToneRenderBands&) = delete;
  ToneRenderBands& operator=(const ToneRenderBands&) = delete;

  // Rows y0..y1-1 of the result into `rows`, one after another `stride`
  // pixels apart; bands top to bottom, each following the last. `rows` may
  // be the source's own rows y0..y1-1: the edges read the rows as they were.
  void Render(int y0, int y1, Color32* rows, std::ptrdiff_t stride);
  // After the last band: the means of a picture a window shows, as
  // RenderTones ends.
  void Finish();

 private:
  friend class Engine;
  struct Rows;
  ToneRenderBands(Engine& engine, std::unique_ptr<Rows> rows);
  Engine& engine_;
  std::unique_ptr<Rows> rows_;
};

class Engine {
 public:
  explicit Engine(EngineHost* host = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void SetHost(EngineHost* host);
  EngineHost& Host() const { return *host_; }

  // --- values the editor sets -------------------------------------------
  TAdjustParams Params;
  float WbGainR = 1.0f, WbGainG = 1.0f, WbGainB = 1.0f;
  // True when a point white balance has set gains.
  bool WhiteBalanceSet() const { return WbGainR != 1.0f || WbGainG != 1.0f || WbGainB != 1.0f; }
  ToneControls Controls;

  // --- planes and tables ------------------------------------------------
  TmatrixRGB SourceRgb;
  TmatrixHSV SourceHsv;
  TmatrixHSV ResultHsv;
  TMatrix EdgePlane;
  TMatrix BlurPlane;
  ValueBins ValueHistogram{};
  ToneTable ValueLut{};
  ToneTable SaturationLut{};
  float MaxValue = 0.0f;
  float MinValue = 255.0f;

  // The user's sky picture at the size of the image last converted.
  Bitmap32 SkyImage;

  // Where the picture the tone stage works on lies in the whole picture, at
  // the same scale. A crop saved at full size is a part, and the sky (its
  // horizon, its gradient, the user's picture) lies over the whole, as the
  // preview shows it, not over the part. A width of 0: the picture is the whole.
  struct PictureFrame {
    int left = 0, top = 0, width = 0, height = 0;
  };
  PictureFrame SkyFrame;
  // The whole picture's histogram and V range, counted by CountWhole, for a
  // tone stage that works on a part of it: the levels and the equalization
  // then map the part as the preview maps the whole. No pixels: the picture
  // is the whole, and the stage counts it itself.
  struct WholeCounts {
    ValueBins histogram{};
    float minV = 255.0f, maxV = 0.0f;
    double pixels = 0;
  };
  WholeCounts Whole;
  // True when a tone step reads the picture's histogram or V range.
  bool ToneReadsPictureCounts() const;
  // True when the tone tables do (the levels' range or middle).
  bool ToneTablesReadCounts() const;
  // Counts `picture` (the whole, before a crop) into Whole, through the
  // source stage's corrections.
  void CountWhole(const Bitmap32& picture);

  // Mean read-outs of the last preview render.
  MeanReadout LastMeans;

  // --- stages -------------------------------------------------------------
  // Converts the bitmap into SourceRgb/SourceHsv with the per-channel
  // corrections, and fills ValueHistogram, MaxValue, MinValue (and EdgePlane
  // when an edge weight is set). Does nothing while the host's render lock is set.
  void ApplySourceStage(const Bitmap32& bitmap);
  // SourceHsv -> ResultHsv through the value and saturation tables, then the
  // per-pixel effects, filters and sky. Ends by asking the host to redraw
  // the histogram.
  void ApplyToneStage();
  // ResultHsv -> bitmap pixels (resized to ResultHsv's size), with the edge,
  // colour-filter and tone-colour terms. Outside full-resolution rendering it
  // measures the means and passes them to the host.
  void RenderHsvToBitmap(Bitmap32& bitmap);

  // The point white balance (PointWhiteBalance) at (x, y) of the source
  // stage's plane of `bitmap` with the gains left out, which stay set. A
  // pick converts the 3 x 3 block it reads, not the picture, and leaves the
  // planes, the histogram and the range as they are.
  bool PointWhiteBalanceWithoutGains(const Bitmap32& bitmap, int x, int y, WbGains& gains) const;

  // True when any tone or colour adjustment would change the picture.
  bool AnyToneAdjustmentActive() const;

  // The three stages above in one sweep over the pixels, for the preview and
  // the full-resolution render alike: the same result pixels, tables,
  // histogram, range and host calls as ApplySourceStage, ApplyToneStage and
  // RenderHsvToBitmap, without the float planes, which keep what they held.
  // `result` may be `source`. Only while ToneChainWorksPerPixel() holds.
  void RenderToneChain(const Bitmap32& source, Bitmap32& result);
  // RenderToneChain of a width x height picture in bands. Only while
  // ToneChainWorksPerPixel() holds and ToneChainNeedsWholePicture() does not.
  std::unique_ptr<ToneChainBands> StartToneChainBands(int width, int height);
  // The picture's counts, or the largest V after the value-by-saturation
  // effect (whose clamp depends on it), are needed before the first pixel.
  bool ToneChainNeedsWholePicture() const;
  // The tone chain's steps and render from SourceHsv, whose histogram and
  // range the engine holds: the pixels, tables and host calls of
  // ApplyToneStage and RenderHsvToBitmap, without ResultHsv. Only while
  // ToneChainWorksPerPixel() holds. A picture converted once then costs
  // no new conversion per render, as the source stage's memo allows.
  void RenderTonesFromSourcePlane(Bitmap32& result);
  // No step needs a pixel's neighbours (edge plane, detail, HDR, sharpening),
  // the plane's position (sky) or several whole-plane clamps in a row (the
  // pixel effects beyond value by saturation), and no render lock.
  bool ToneChainWorksPerPixel() const;

  // The three stages for the preview: the one-sweep chain where it serves,
  // otherwise ApplySourceStage, ApplyToneStage and RenderHsvToBitmap. The
  // planes then hold the last picture the stages converted, which is what
  // the tools that read them (the white balance and hue picks, the edge
  // plane) convert again first. Under the render lock the source stage keeps
  // its planes, and the stages run on them as they are.
  void RenderTonesKeepingPlanes(const Bitmap32& source, Bitmap32& result);

  // The three stages for a picture no window shows, whatever is set: the
  // same result pixels, tables, histogram, range and host calls as
  // ApplySourceStage, ApplyToneStage and RenderHsvToBitmap. The one-sweep
  // chain where it serves (the planes keep what they held); otherwise one
  // float plane of the picture, with the neighbourhood filters and the edge
  // terms a band of rows at a time, and the planes are left empty: the
  // preview's would only take memory the picture needs. `result` may be
  // `source`.
  void RenderTones(const Bitmap32& source, Bitmap32& result);
  // RenderTones goes through one float plane of the picture: a step needs
  // more than the pixel itself, and no render lock keeps the planes.
  bool TonesRenderFromOnePlane() const;
  // RenderTones up to its render, which the bands then make: the same
  // pixels, tables, histogram, range and host calls. Only while
  // TonesRenderFromOnePlane() holds. `source` is read until the last band.
  std::unique_ptr<ToneRenderBands> StartToneRenderBands(const Bitmap32& source);
  // The same of a `picture` that remake() can make again: it may be freed
  // while a step needs its memory more, and the bands then have its rows
  // made again as they come to them (see RemakeRows).
  std::unique_ptr<ToneRenderBands> StartToneRenderBands(Bitmap32& picture, RemakeRows remake);
  // Whether the steps take the source for StartToneRenderBandsAsMade a band
  // at a time: on a plane of V whose HDR frees the picture anyway, where no
  // step before it reads the pixels beyond their V and no edge term reads
  // them whole.
  bool TonesConvertPictureAsMade() const;
  // Whether HDR reads V straight from the picture at full size, through the
  // tables from each pixel's largest byte: no source correction changes V,
  // the tables read no counts, and no step before HDR changes V. No plane
  // of V is made before it, and the picture, whole, is not made again.
  bool HdrReadsValuesFromThePicture() const;
  // StartToneRenderBands of a width × height source that make() makes, with
  // `picture` as its spare: each band of its rows is converted as it is made
  // and made again as the render comes to it, and it is never whole. Only
  // while TonesConvertPictureAsMade() holds.
  std::unique_ptr<ToneRenderBands> StartToneRenderBandsAsMade(int width, int height, Bitmap32& picture,
                                                              RemakeRows make);

  // The Laplacian edge kernel (outer cells -1, the given centre) over an RGB
  // plane into EdgePlane.
  void ConvolveLaplacian3x3(const TmatrixRGB& plane, float centre);

  // (Re)builds SkyImage from Params.SkyImageName at the size of SourceHsv
  // (the tone stage: of the plane it works on).
  // Returns false (and clears SkyImage) when the picture cannot be read.
  bool LoadSkyImage();

  // --- parts of the tone stage, callable on their own -----------------------
  void BuildToneTables();   // steps: reset, levels, gammas, contrast ... saturation
  void MapThroughTables();  // SourceHsv -> ResultHsv
  void ApplyPixelEffects(); // neon ... HDRI
  // The pixel effects the tone chain does not take: all but value by
  // saturation, whose one clamp the chain settles in a first pass.
  bool PixelEffectsBeyondTheToneChain() const;
  // Saturation by value, sun and the per-channel saturation.
  bool PixelEffectsChangeHueOrSaturation() const;
  void EqualizeHistogram();
  void ApplyLogCorrection();
  void ApplySky();

 private:
  friend class ToneChainBands;
  friend class ToneRenderBands;
  // The chain's tables and captions for a w x h picture; `source` is counted
  // first when a step reads the picture's counts and no whole was counted.
  // `counted`: the histogram and range are those of the picture already.
  std::unique_ptr<ToneChainPlan> PlanToneChain(const Bitmap32* source, int w, int h, bool counted = false);
  // The source stage under `plan` into `hsv` and, when given, `rgb`, with the histogram and range.
  void ConvertSource(const Bitmap32& bitmap, const SourcePlan& plan, TmatrixHSV& hsv, TmatrixRGB* rgb);
  // The same into a plane of V alone, each V through `mapped` when given;
  // the histogram and range are the unmapped V's.
  void ConvertSourceValues(const Bitmap32& bitmap, const SourcePlan& plan, TMatrix& values,
                           const ToneTable* mapped = nullptr);
  // StartToneRenderBands, of a source not made yet where unmadeWidth >= 0.
  std::unique_ptr<ToneRenderBands> StartBands(const Bitmap32& source, Bitmap32* spare, RemakeRows remake,
                                              int unmadeWidth, int unmadeHeight);
  // The same of a width × height picture that make() makes a band at a time.
  void ConvertValuesAsMade(int width, int height, const RemakeRows& make, const SourcePlan& plan, TMatrix& values,
                           const ToneTable* mapped);

  // `out` may be `in`.
  void MapThroughTables(const TmatrixHSV& in, TmatrixHSV& out) const;
  // The tone stage after the tables: effects, filters, sky, histogram.
  void ApplyToneSteps();
  // ApplyPixelEffects on a plane of V alone: each pixel made again from the
  // source for each effect whose clamp hangs on the V it leaves, and the
  // effects kept in the plane for the H and S they leave.
  void ApplyPixelEffectsToValues(ValueOnlyPlane& plane);
  // SkyImage as the part (left, top, width, height) of the user's picture
  // fitted to a full_width x full_height whole.
  struct SkyPart {
    int fullWidth = 0, fullHeight = 0, left = 0, top = 0, width = 0, height = 0;
    bool operator==(const SkyPart&) const = default;
  };
  bool LoadSkyImage(const SkyPart& part);
  // The sky step for a plane of w × h pixels, the part at SkyFrame; none
  // where it leaves every pixel alone or the user's picture cannot be read.
  // `rowByRow`: the user's picture is fitted a row at a time as the rows are
  // painted, not whole into SkyImage, which a full-size picture has no
  // memory for.
  std::optional<SkyRows> PrepareSky(int w, int h, bool rowByRow);
  // The user's sky picture as the host reads it; false, after saying why
  // where the file cannot be read, when there is none.
  bool ReadSkyPicture(Bitmap32& picture);
  // The histogram and V range the tone tables read: Whole's, where it was
  // counted, in place of the picture's own.
  void UseWholeCounts();
  // The pixel count the equalization divides by.
  double CountedPixels(double own) const { return Whole.pixels > 0 ? Whole.pixels : own; }
  SkyPart skyPart_;
  // Rows y0..y1-1 of the render into `out`, one after another `stride`
  // pixels apart; `edges`, when given, holds the edge plane's rows y0..y1-1
  // the same way, `width` apart, for the edge terms. Counts the means into
  // `means` when given.
  void RenderHsvRows(int y0, int y1, Color32* out, std::ptrdiff_t stride, const float* edges,
                     MeanCounter* means);
  // Rows y0..y1-1 of the plane of V alone, from the source's rows at `rows`
  // (`stride` pixels apart), rendered over them on the calling thread.
  void RenderValueRowsInPlace(int y0, int y1, Color32* rows, std::ptrdiff_t stride, THsvF* scratch);
  void ShowMeans(const MeanCounter& means);
  // A step caption of the tone stages, through the host.
  void ShowCaption(int width, const char* text);
  // Empties the planes and forgets what the memos hold.
  void DropPlanes();

  bool ToneTablesNeedLevelsRange() const;
  // The table steps with the levels range taken from V lowestV..highestV.
  void BuildToneTables(float lowestV, float highestV);
  ToneTable EqualizationTable(double pixelCount) const;

  EngineHost* host_;
  // What the last source stage converted and what it left: the same picture
  // under the same corrections gives the same planes, so the stage is skipped.
  std::unique_ptr<struct SourceStageMemo> sourceMemo_;
  HdrContrastMemo hdrMemo_;
  // Set while RenderTones' steps run on a plane of V: they and the render
  // read it in place of ResultHsv.
  std::unique_ptr<ValueOnlyPlane> valueOnly_;
};

}  // namespace plenvu
