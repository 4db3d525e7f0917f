/*
 * Each preview entry point returns at once while the context's render lock is set. Otherwise it
 * clears the upper vector state, runs the active geometric steps through the rotating work
 * bitmaps, and puts the result into the display, either through the engine's tone stages or as an
 * opaque copy. PreviewBitmaps::Current is the one piece of state the steps share: every step reads
 * it, writes the bitmap FreeWorkBuffer picks, and then makes that bitmap current.
 * PrerenderForGeometry is meant to run once before a drag and leaves a toned copy current.
 * RenderGeometryOnly then starts its geometric steps from that bitmap.
 */
#include "engine/preview_pipeline.h"

#include <cstddef>

#include "engine/geometry/geometry_stage.h"
#include "engine/vector_state.h"

namespace plenvu {

// When from and to are the same bitmap, no resize happens and the pixels are made opaque in place.
void AssignOpaque(const Bitmap32& from, Bitmap32& to) {
  if (&from != &to) {
    // The destination is resized only when its size differs, and without clearing, because the
    // loop below writes every pixel.
    if (to.Width() != from.Width() || to.Height() != from.Height())
      to.SetSizeForOverwrite(from.Width(), from.Height());
  }
  // The count comes from the source's size, which the destination now has too.
  const std::ptrdiff_t n = std::ptrdiff_t(from.Width()) * from.Height();
  const Color32* src = from.Bits();
  // Setting the top byte of each pixel sets its alpha. The copy goes parallel only from 2^21
  // pixels, for example 2048 x 1024.
  Color32* dst = to.Bits();
  // A copy is worth threads only at full size; the preview stays on its own thread.
#pragma omp parallel for schedule(static) if (n >= (std::ptrdiff_t(1) << 21))
  for (std::ptrdiff_t i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

// With no view given, view_ binds to the silentView_ member, so the calls below never need a null
// test.
PreviewPipeline::PreviewPipeline(Engine& engine, GeometryContext& context, ProjectionFrame& frame,
                                 PreviewBitmaps& bitmaps, PreviewView* view)
    : engine_(engine),
      ctx_(context),
      frame_(frame),
      bitmaps_(bitmaps),
      view_(view ? *view : silentView_) {}

// Current at WorkA gives WorkB, and WorkB gives WorkC. Any other current bitmap (WorkC, the
// preview source or the display) gives WorkA, so the result is never the bitmap a step reads.
Bitmap32& PreviewPipeline::FreeWorkBuffer() {
  if (bitmaps_.Current == &bitmaps_.WorkA) return bitmaps_.WorkB;
  if (bitmaps_.Current == &bitmaps_.WorkB) return bitmaps_.WorkC;
  return bitmaps_.WorkA;
}

bool PreviewPipeline::AnyGeometryActive() const {
  return plenvu::AnyGeometryActive(ctx_, engine_.Params, frame_);
}

// The steps run in kGeometryOrder, and inactive ones are skipped. Starting from the preview
// source, two active steps write WorkA and then WorkB, and WorkB ends up current.
void PreviewPipeline::RunGeometrySteps() {
  for (GeometryStep step : kGeometryOrder) {
    if (!GeometryStepActive(step, ctx_, engine_.Params, frame_)) continue;
    Bitmap32& out = FreeWorkBuffer();
    ApplyGeometryStep(step, ctx_, engine_.Params, frame_, CurrentBitmap(), out);
    SetCurrentBitmap(out);
  }
}

void PreviewPipeline::ApplyGeometryStage() {
  // The stage restarts from the preview source, so repeated calls do not pile one rotation on
  // another.
  ClearUpperVectorState();
  SetCurrentBitmap(bitmaps_.PreviewSource);
  RunGeometrySteps();
}

void PreviewPipeline::ShowCurrent() {
  // The copy into the display sits inside the view's update bracket, and the repaint is asked for
  // only after it.
  view_.BeginUpdate();
  AssignOpaque(CurrentBitmap(), bitmaps_.Display);
  view_.EndUpdate();
  view_.Changed();
}

void PreviewPipeline::RenderPreview() {
  // The histogram is redrawn on both paths below, after the display has changed.
  if (ctx_.FRenderLock) return;
  ClearUpperVectorState();
  if (engine_.AnyToneAdjustmentActive()) {
    view_.BeginUpdate();
    engine_.RenderTonesKeepingPlanes(CurrentBitmap(), bitmaps_.Display);
    view_.EndUpdate();
    view_.Changed();
  } else {
    ShowCurrent();
  }
  engine_.Host().RedrawHistogram();
}

void PreviewPipeline::RenderPreviewFull() {
  // The lock is tested here as well, before ApplyGeometryStage moves Current.
  if (ctx_.FRenderLock) return;
  ApplyGeometryStage();
  RenderPreview();
}

void PreviewPipeline::RenderGeometryOnly() {
  if (ctx_.FRenderLock) return;
  ClearUpperVectorState();
  // With no geometric step active, the current bitmap is shown unchanged.
  if (AnyGeometryActive()) RunGeometrySteps();
  ShowCurrent();
}

void PreviewPipeline::PrerenderForGeometry() {
  // The source stage does nothing under the lock, so the tone stage would
  // run on stale planes: return like every other entry point.
  if (ctx_.FRenderLock) return;
  ClearUpperVectorState();
  SetCurrentBitmap(bitmaps_.PreviewSource);
  Bitmap32& out = FreeWorkBuffer();
  // On this path the histogram is redrawn only in the neutral branch below.
  if (engine_.AnyToneAdjustmentActive()) {
    engine_.RenderTonesKeepingPlanes(CurrentBitmap(), out);
  } else {
    // Neutral stages give every colour back: the source as the preview shows it.
    AssignOpaque(CurrentBitmap(), out);
    engine_.Host().RedrawHistogram();
  }
  SetCurrentBitmap(out);
}

}  // namespace plenvu
