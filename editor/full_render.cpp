#include "editor/full_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/geometry/geometry_stage.h"
#include "engine/preview_pipeline.h"
#include "engine/geometry/projection.h"
#include "engine/resample.h"
#include "framework/scope_exit.h"

namespace plenvu {
namespace {

void CropInto(const Bitmap32& src, const IntRect& r, Bitmap32& out) {
  out.SetSizeForOverwrite(r.right - r.left + 1, r.bottom - r.top + 1);
  for (int y = 0; y < out.Height(); ++y) {
    const Color32* from = src.Scanline(r.top + y) + r.left;
    std::copy(from, from + out.Width(), out.Scanline(y));
  }
}

// Rows a save makes at a time when it writes them as they are made: enough
// for every thread to have work, few enough to stay a small part of the picture.
constexpr int kSaveBandRows = 128;

using WholeOrBands = std::function<void(Bitmap32* whole, const BandPicture& picture)>;

// The render; `write` gets the result whole or, with `bandsWanted` and where
// every step after the geometry works row by row, in bands.
void Render(const Bitmap32& full, Engine& engine, GeometryContext& ctx, const ProjectionFrame& frame,
            const FullRenderOptions& options, bool bandsWanted, const WholeOrBands& write);

}  // namespace

Bitmap32 RenderFullResolution(const Bitmap32& full, Engine& engine, GeometryContext& ctx,
                              const ProjectionFrame& frame, const FullRenderOptions& options) {
  Bitmap32 result;
  Render(full, engine, ctx, frame, options, false, [&](Bitmap32* whole, const BandPicture&) {
    result = std::move(*whole);
  });
  return result;
}

void RenderFullResolutionInBands(const Bitmap32& full, Engine& engine, GeometryContext& ctx,
                                 const ProjectionFrame& frame, const FullRenderOptions& options,
                                 const std::function<void(const BandPicture&)>& write) {
  Render(full, engine, ctx, frame, options, true, [&](Bitmap32*, const BandPicture& picture) { write(picture); });
}

namespace {

void Render(const Bitmap32& full, Engine& engine, GeometryContext& ctx, const ProjectionFrame& frame,
            const FullRenderOptions& options, bool bandsWanted, const WholeOrBands& write) {
  auto progress = [&](int width, const char* caption) {
    if (options.progress) options.progress(width, caption);
  };
  ctx.FFullResolution = true;
  ScopeExit flag([&ctx, &engine] {
    ctx.FFullResolution = false;
    engine.SkyFrame = {};
    engine.Whole = {};
  });
  progress(400, "myślę...");

  // Each step writes into whichever of two work bitmaps it is not reading;
  // the photo itself is only read, never copied.
  Bitmap32 work[2];
  const Bitmap32* current = &full;
  auto freeWork = [&]() -> Bitmap32& { return current == &work[0] ? work[1] : work[0]; };

  struct Caption {
    int width;
    const char* text;
  };
  const Caption captions[] = {{400, "obrót..."}, {300, "projekcja..."}, {200, "narożniki..."}, {200, "dystorsja..."}};

  // Written as it is made where every step after the geometry works row by
  // row: the last geometric step and the tone chain then make each band of
  // rows as the writer comes to it, and the picture is never whole.
  const bool tones = engine.AnyToneAdjustmentActive();
  const bool bands = bandsWanted && !CropIsSet(options.crop, options.viewWidth, options.viewHeight) &&
                     !ScalesOutput(options.longerSide) &&
                     (!tones || (engine.ToneChainWorksPerPixel() && !engine.ToneReadsPictureCounts()));
  std::size_t banded = kGeometryOrder.size();  // the step made in bands, if any
  if (bands)
    for (std::size_t i = 0; i < kGeometryOrder.size(); ++i)
      if (GeometryStepActive(kGeometryOrder[i], ctx, engine.Params, frame)) banded = i;

  for (std::size_t i = 0; i < kGeometryOrder.size(); ++i) {
    const GeometryStep step = kGeometryOrder[i];
    if (!GeometryStepActive(step, ctx, engine.Params, frame)) continue;
    progress(captions[i].width, captions[i].text);
    if (i == banded) break;
    Bitmap32& out = freeWork();
    if (step == GeometryStep::Projection && current != &full) {
      // In place, with the other work bitmap for its middle picture: no third
      // full-size bitmap to allocate.
      Bitmap32& picture = current == &work[0] ? work[0] : work[1];
      ApplyProjectionInPlace(ctx, engine.Params.ProjectionX, engine.Params.ProjectionY, picture, out);
      current = &picture;
      continue;
    }
    ApplyGeometryStep(step, ctx, engine.Params, frame, *current, out);
    current = &out;
  }

  if (bands) {
    // What the rows read stays as it is while they are made; the other work
    // bitmap holds a projection's vertical pass, if it has one.
    const Bitmap32& picture = *current;
    Bitmap32& scratch = freeWork();
    StepRows stepRows;
    if (banded < kGeometryOrder.size())
      stepRows = PrepareGeometryStepRows(kGeometryOrder[banded], ctx, engine.Params, frame, picture, scratch);
    if (options.atOutputSize) options.atOutputSize();
    std::unique_ptr<ToneChainBands> toneBands;
    if (tones) {
      progress(250, ToneStepCaption(engine.Params).c_str());
      toneBands = engine.StartToneChainBands(picture.Width(), picture.Height());
    }
    BandPicture out;
    out.width = picture.Width();
    out.height = picture.Height();
    out.bandRows = kSaveBandRows;
    out.produce = [&](int y0, int count, Color32* rows) {
      const int w = out.width;
      if (stepRows) {
        stepRows(RowTarget{rows, w, w, y0, y0 + count});
      } else {
        for (int y = 0; y < count; ++y) std::copy_n(picture.Scanline(y0 + y), w, rows + std::ptrdiff_t(y) * w);
      }
      if (toneBands) {
        toneBands->Map(rows, w, w, count);
      } else {
        // Files are opaque; the geometry's fill is not.
        for (std::ptrdiff_t i = 0, n = std::ptrdiff_t(w) * count; i < n; ++i) rows[i] |= 0xFF000000u;
      }
    };
    write(nullptr, out);
    if (toneBands) toneBands->Finish();
    return;
  }

  // The whole picture and the part of it kept, at the output's scale: the
  // sky lies over the whole, as the preview shows it.
  const int wholeWidth = current->Width(), wholeHeight = current->Height();
  IntRect part{0, 0, wholeWidth - 1, wholeHeight - 1};
  if (CropIsSet(options.crop, options.viewWidth, options.viewHeight)) {
    // The preview's levels and equalization read the whole picture: so do the saved part's.
    if (engine.AnyToneAdjustmentActive() && engine.ToneReadsPictureCounts()) engine.CountWhole(*current);
    part = FullSizeCrop(options.crop, ctx.FPreviewToFullScale, options.viewWidth, options.viewHeight, wholeWidth,
                        wholeHeight);
    Bitmap32& out = freeWork();
    CropInto(*current, part, out);
    current = &out;
  }
  const double partWidth = current->Width(), partHeight = current->Height();
  if (ScalesOutput(options.longerSide)) {
    const IntSize s = ScaledToLongerSide(current->Width(), current->Height(), options.longerSide);
    Bitmap32& out = freeWork();
    out = ScaleAreaAverage(*current, s.width, s.height);
    current = &out;
  }
  const double sx = current->Width() / partWidth, sy = current->Height() / partHeight;
  engine.SkyFrame = {int(std::nearbyint(part.left * sx)), int(std::nearbyint(part.top * sy)),
                     int(std::nearbyint(wholeWidth * sx)), int(std::nearbyint(wholeHeight * sy))};

  if (options.atOutputSize) options.atOutputSize();

  // The result is made in place when a work bitmap holds the picture; the
  // photo itself is not ours to change. The tone stages write every pixel
  // opaque; without them the geometry's transparent fill is made opaque,
  // since files are.
  Bitmap32& result = current == &work[0] ? work[0] : current == &work[1] ? work[1] : freeWork();
  // An earlier step's picture is not read again: its memory goes to the tone stages.
  for (Bitmap32& spare : work)
    if (&spare != current && &spare != &result) spare = Bitmap32();
  if (engine.AnyToneAdjustmentActive()) {
    progress(250, ToneStepCaption(engine.Params).c_str());
    engine.RenderTones(*current, result);
  } else {
    AssignOpaque(*current, result);
  }
  write(&result, BandPicture::Of(result));
}

}  // namespace
}  // namespace plenvu
