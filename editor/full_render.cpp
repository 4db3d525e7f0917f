#include "editor/full_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <utility>

#include "engine/geometry/geometry_stage.h"
#include "engine/preview_pipeline.h"
#include "engine/geometry/projection.h"
#include "engine/parallel.h"
#include "engine/resample.h"
#include "engine/uninitialised_allocator.h"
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
// for every thread to have work, few enough to stay a small part of the
// picture. Each band's teams of threads wait at its end for their slowest
// one: on a busy machine bands of 128 rows made the plain save a fifth slower.
constexpr int kSaveBandRows = 256;
// Rows the geometry makes at a time where it is made whole: each band's
// teams of threads wait at their ends for their slowest thread, which on a
// busy machine costs more than the few more rows held for a bigger band.
// Made again beside the tone steps' plane, it holds fewer.
constexpr int kWholeBandRows = 512, kRemadeBandRows = 256;

using WholeOrBands = std::function<void(Bitmap32* whole, const BandPicture& picture)>;

// Rows held between the steps: each is written whole before it is read.
using HeldRows = std::vector<Color32, UninitialisedAllocator<Color32>>;

// The render of the tone plane, written a band of rows at a time as it is made.
void WriteToneBands(ToneRenderBands& toneRows, int width, int height, int bandRows, const WholeOrBands& write) {
  BandPicture out;
  out.width = width;
  out.height = height;
  out.bandRows = bandRows;
  out.produce = [&](int y0, int count, Color32* rows) { toneRows.Render(y0, y0 + count, rows, width); };
  write(nullptr, out);
  toneRows.Finish();
}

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
  const int bandRows = options.bandRows > 0 ? options.bandRows : kSaveBandRows;

  // Each step writes into whichever of two work bitmaps it is not reading;
  // the photo itself is only read, never copied.
  Bitmap32 work[2];
  const Bitmap32* current = &full;
  auto freeWork = [&]() -> Bitmap32& { return current == &work[0] ? work[1] : work[0]; };
  // The work bitmap that holds the picture; null while it is the photo.
  auto currentWork = [&]() -> Bitmap32* {
    return current == &work[0] ? &work[0] : current == &work[1] ? &work[1] : nullptr;
  };

  struct Caption {
    int width;
    const char* text;
  };
  const Caption captions[] = {{400, "obrót..."}, {300, "projekcja..."}, {200, "narożniki..."}, {200, "dystorsja..."}};

  // Written as it is made where every step after the geometry works row by
  // row: the last geometric step and the tone chain then make each band of
  // rows as the writer comes to it, and the picture is never whole.
  const bool tones = engine.AnyToneAdjustmentActive();
  const bool cropped = CropIsSet(options.crop, options.viewWidth, options.viewHeight);
  // Tones whose steps run on a plane of V beside the picture: the geometry
  // is made band by band into one bitmap, with no second one for a step's
  // middle picture, and made again so where a tone step frees it. Not under
  // a crop whose tones read the whole picture's counts.
  const bool planeTones = tones && engine.TonesRenderFromOnePlane();
  // Without a geometric step or a crop there is nothing to make: the plane's
  // steps read the photo itself, below, as the other tones on one plane do.
  const bool anyGeometry = std::any_of(kGeometryOrder.begin(), kGeometryOrder.end(), [&](GeometryStep step) {
    return GeometryStepActive(step, ctx, engine.Params, frame);
  });
  const bool bands = bandsWanted && !ScalesOutput(options.longerSide) &&
                     (!tones || (engine.ToneChainWorksPerPixel() && !engine.ToneChainNeedsWholePicture()) ||
                      (planeTones && (anyGeometry || cropped) && !(cropped && engine.ToneReadsPictureCounts())));
  std::size_t banded = kGeometryOrder.size();  // the step made in bands, if any
  std::size_t windowed = kGeometryOrder.size();  // the step before it, made a window of rows at a time
  if (bands)
    for (std::size_t i = 0; i < kGeometryOrder.size(); ++i)
      if (GeometryStepActive(kGeometryOrder[i], ctx, engine.Params, frame)) windowed = banded, banded = i;
  // A projection by both counters banded is two steps of its own: its
  // vertical pass made a window at a time for its horizontal one, after the
  // steps before it made whole.
  const bool passes = banded < kGeometryOrder.size() && kGeometryOrder[banded] == GeometryStep::Projection &&
                      engine.Params.ProjectionX != 0 && engine.Params.ProjectionY != 0;
  if (passes) windowed = kGeometryOrder.size();

  for (std::size_t i = 0; i < kGeometryOrder.size(); ++i) {
    const GeometryStep step = kGeometryOrder[i];
    if (!GeometryStepActive(step, ctx, engine.Params, frame)) continue;
    progress(captions[i].width, captions[i].text);
    if (i == windowed || i == banded) break;
    Bitmap32& out = freeWork();
    if (step == GeometryStep::Projection && current != &full) {
      // In place, with the other work bitmap for its middle picture: no third
      // full-size bitmap to allocate.
      Bitmap32& picture = *currentWork();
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
    const int w = picture.Width(), h = picture.Height();
    Bitmap32& scratch = freeWork();
    std::optional<PreparedStep> stepRows, windowRows;
    if (windowed < kGeometryOrder.size()) {
      // The step before the banded one is made only where the banded one
      // reads, a window of rows for each band, never whole: no full-size
      // picture between them.
      progress(captions[banded].width, captions[banded].text);
      windowRows = PrepareGeometryStepRows(kGeometryOrder[windowed], ctx, engine.Params, frame, picture, scratch);
      Bitmap32 unused;
      stepRows = PrepareGeometryStepRows(kGeometryOrder[banded], ctx, engine.Params, frame,
                                         SourceView(nullptr, w, h, 0), unused);
    } else if (passes) {
      windowRows = PrepareProjectionPass(ctx, engine.Params.ProjectionX, engine.Params.ProjectionY, true, picture);
      stepRows = PrepareProjectionPass(ctx, engine.Params.ProjectionX, engine.Params.ProjectionY, false,
                                       SourceView(nullptr, w, h, 0));
    } else if (banded < kGeometryOrder.size()) {
      stepRows = PrepareGeometryStepRows(kGeometryOrder[banded], ctx, engine.Params, frame, picture, scratch);
    }
    // Rows windowFirst.. of what windowRows makes, one after another.
    HeldRows window;
    int windowFirst = 0, windowRowsHeld = 0;
    const auto readable = [&](int lo, int hi) {
      if (lo > hi) return SourceView(window.data(), w, h, 0);
      const int keepLo = std::max(lo, windowFirst), keepHi = std::min(hi, windowFirst + windowRowsHeld - 1);
      const std::size_t rowsNeeded = std::size_t(hi - lo + 1);
      HeldRows next;
      const bool grow = window.size() < rowsNeeded * w;
      if (grow) next.resize(rowsNeeded * w);
      Color32* into = grow ? next.data() : window.data();
      if (keepLo <= keepHi)
        std::memmove(into + std::size_t(keepLo - lo) * w, window.data() + std::size_t(keepLo - windowFirst) * w,
                     std::size_t(keepHi - keepLo + 1) * w * sizeof(Color32));
      if (grow) window.swap(next);
      const auto make = [&](int from, int to) {  // rows from..to-1
        if (from < to) (*windowRows)(RowTarget{window.data() + std::size_t(from - lo) * w, w, w, from, to});
      };
      if (keepLo <= keepHi) {
        make(lo, keepLo);
        make(keepHi + 1, hi + 1);
      } else {
        make(lo, hi + 1);
      }
      windowFirst = lo, windowRowsHeld = hi - lo + 1;
      return SourceView(window.data(), w, h, lo);
    };
    // The part kept: the whole, or the crop's rows and columns of it.
    const IntRect part = cropped ? FullSizeCrop(options.crop, ctx.FPreviewToFullScale, options.viewWidth,
                                                options.viewHeight, w, h)
                                 : IntRect{0, 0, w - 1, h - 1};
    const int partWidth = part.right - part.left + 1;
    // The sky lies over the whole picture, as the preview shows it.
    if (cropped) engine.SkyFrame = {part.left, part.top, w, h};
    if (options.atOutputSize) options.atOutputSize();
    std::unique_ptr<ToneChainBands> toneBands;
    if (tones && !planeTones) {
      progress(250, ToneStepCaption(engine.Params).c_str());
      toneBands = engine.StartToneChainBands(partWidth, part.bottom - part.top + 1);
    }
    // With a crop the step writes whole rows here first.
    HeldRows wholeRows(cropped && !planeTones ? std::size_t(bandRows) * w : 0);
    // Set while the tone steps have the picture made again: told of each
    // block of the part's rows as it is made.
    const std::function<void(int first, int last)>* blockMade = nullptr;
    BandPicture out;
    out.width = partWidth;
    out.height = part.bottom - part.top + 1;
    out.bandRows = bandRows;
    out.produce = [&](int y0, int count, Color32* rows) {
      // Rows of the whole picture.
      const int from = part.top + y0, to = from + count;
      const RowTarget band = cropped ? RowTarget{wholeRows.data(), w, w, from, to}
                                     : RowTarget{rows, w, w, from, to};
      // Each block of rows the step writes gets its tones on the same
      // thread at once, while it is still in that thread's cache. Files are
      // opaque; the geometry's fill is not.
      const auto tonesOf = [&](int first, int last) {
        Color32* kept = rows + std::ptrdiff_t(first - from) * partWidth;
        if (cropped)
          for (int y = first; y < last; ++y)
            std::copy_n(band.Row(y) + part.left, partWidth, kept + std::ptrdiff_t(y - first) * partWidth);
        if (toneBands) {
          toneBands->Map(kept, partWidth, partWidth, last - first);
        } else if (blockMade) {
          (*blockMade)(first - part.top, last - part.top);
        } else if (!planeTones) {
          // The render of the plane's tones writes every pixel opaque itself.
          for (std::ptrdiff_t i = 0, n = std::ptrdiff_t(partWidth) * (last - first); i < n; ++i)
            kept[i] |= 0xFF000000u;
        }
      };
      if (windowRows) {
        int lo, hi;
        stepRows->RowsRead(w, from, to, lo, hi);
        stepRows->ReadingFrom(readable(lo, hi))(band, tonesOf);
      } else if (stepRows) {
        (*stepRows)(band, tonesOf);
      } else {
        // No geometric step: the rows are copied, and their tones made a
        // block at a time on all threads, as a step's would be.
        constexpr int kBlockRows = 16;
#pragma omp parallel for schedule(dynamic, 1) if (WorthThreads(std::int64_t(w) * count))
        for (int y = from; y < to; y += kBlockRows) {
          const int last = std::min(to, y + kBlockRows);
          for (int row = y; row < last; ++row) std::copy_n(picture.Scanline(row), w, band.Row(row));
          tonesOf(y, last);
        }
      }
    };
    if (planeTones) {
      // The geometry's rows y0..y1-1 into `into`, for the tone steps, which
      // may have them made more than once: whole, a band at a time as they
      // convert it, and again as the render comes to its rows, each band's
      // geometry then overlapping the encoding of the ones before.
      const auto makeRows = [&](int y0, int y1, Color32* into, const std::function<void(int, int)>& made) {
        const int chunk = y1 - y0 > kRemadeBandRows ? kWholeBandRows : kRemadeBandRows;
        if (cropped && wholeRows.size() < std::size_t(chunk) * w) wholeRows.resize(std::size_t(chunk) * w);
        blockMade = made ? &made : nullptr;
        ScopeExit told([&] { blockMade = nullptr; });
        for (int y = y0; y < y1; y += chunk)
          out.produce(y, std::min(chunk, y1 - y), into + std::ptrdiff_t(y - y0) * out.width);
        if (y1 == out.height) {
          // Not read again until the geometry is made again: their memory
          // goes to the tone steps.
          HeldRows().swap(window);
          HeldRows().swap(wholeRows);
          windowRowsHeld = 0;
        }
      };
      Bitmap32 geometry;
      std::unique_ptr<ToneRenderBands> toneRows;
      if (engine.TonesConvertPictureAsMade()) {
        progress(250, ToneStepCaption(engine.Params).c_str());
        toneRows = engine.StartToneRenderBandsAsMade(out.width, out.height, geometry, makeRows);
      } else {
        geometry.SetSizeForOverwrite(out.width, out.height);
        makeRows(0, out.height, geometry.Scanline(0), {});
        progress(250, ToneStepCaption(engine.Params).c_str());
        toneRows = engine.StartToneRenderBands(geometry, makeRows);
      }
      WriteToneBands(*toneRows, out.width, out.height, bandRows, write);
      return;
    }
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
    if (tones && engine.ToneReadsPictureCounts()) engine.CountWhole(*current);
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

  if (bandsWanted && tones && engine.TonesRenderFromOnePlane()) {
    // The tone steps need the whole plane; its render is written as it is
    // made, a band of rows at a time, and no result exists beside the plane.
    for (Bitmap32& spare : work)
      if (&spare != current) spare = Bitmap32();
    progress(250, ToneStepCaption(engine.Params).c_str());
    const std::unique_ptr<ToneRenderBands> toneRows = engine.StartToneRenderBands(*current);
    WriteToneBands(*toneRows, current->Width(), current->Height(), bandRows, write);
    return;
  }

  // The result is made in place when a work bitmap holds the picture; the
  // photo itself is not ours to change. The tone stages write every pixel
  // opaque; without them the geometry's transparent fill is made opaque,
  // since files are.
  Bitmap32& result = currentWork() ? *currentWork() : freeWork();
  // An earlier step's picture is not read again: its memory goes to the tone stages.
  for (Bitmap32& spare : work)
    if (&spare != current && &spare != &result) spare = Bitmap32();
  if (tones) {
    progress(250, ToneStepCaption(engine.Params).c_str());
    engine.RenderTones(*current, result);
  } else {
    AssignOpaque(*current, result);
  }
  write(&result, BandPicture::Of(result));
}

}  // namespace
}  // namespace plenvu
