#pragma once

#include "engine/bitmap32.h"
#include "engine/engine.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/projection_frame.h"

namespace plenvu {

// The bitmaps of the preview, owned by the editor for its lifetime and lent to
// the pipeline. Work bitmaps rotate A, B, C so that a step never overwrites
// its own input; Current is the result of the last geometric step.
struct PreviewBitmaps {
  Bitmap32 PreviewSource;  // the photo scaled to preview size
  Bitmap32 WorkA, WorkB, WorkC;
  Bitmap32 Display;  // what the view shows
  Bitmap32* Current = &PreviewSource;

  PreviewBitmaps() = default;
  // Current points into this object.
  PreviewBitmaps(const PreviewBitmaps&) = delete;
  PreviewBitmaps& operator=(const PreviewBitmaps&) = delete;
};

// The view that shows PreviewBitmaps::Display: an update bracket and the
// change notification that makes it repaint. Tests use the silent default.
class PreviewView {
 public:
  virtual ~PreviewView() = default;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  virtual void Changed() {}
};

// The entry points through which the editor asks for a new preview: the
// geometric stage into the work bitmaps, then the engine's tone stages into
// the display. The histogram is redrawn through the engine's host.
class PreviewPipeline {
 public:
  PreviewPipeline(Engine& engine, GeometryContext& context, ProjectionFrame& frame,
                  PreviewBitmaps& bitmaps, PreviewView* view = nullptr);

  void SetCurrentBitmap(Bitmap32& bitmap) { bitmaps_.Current = &bitmap; }
  Bitmap32& CurrentBitmap() const { return *bitmaps_.Current; }

  // A work bitmap other than the current one: B after A, C after B, A after
  // C or the preview source.
  Bitmap32& FreeWorkBuffer();

  // Current := preview source, then every active geometric step, each from
  // the current bitmap into a free work bitmap that becomes current.
  void ApplyGeometryStage();
  // Tone stages of the current bitmap into the display (or the current
  // bitmap itself when no tone adjustment is active), then the histogram.
  void RenderPreview();
  // ApplyGeometryStage, then RenderPreview.
  void RenderPreviewFull();
  // Drag step of rotation and projection: the geometric steps from whatever
  // the caller made current, straight into the display; no tone stages.
  void RenderGeometryOnly();
  // Before a corner or edge drag: the tone stages of the preview source once
  // (with none active, the source made opaque), into a free work bitmap that
  // becomes current.
  void PrerenderForGeometry();

  bool AnyGeometryActive() const;

 private:
  void RunGeometrySteps();
  void ShowCurrent();

  Engine& engine_;
  GeometryContext& ctx_;
  ProjectionFrame& frame_;
  PreviewBitmaps& bitmaps_;
  PreviewView silentView_;
  PreviewView& view_;
};

// Copies the bitmap with every pixel made opaque: the geometry's fill and the
// seams it reads are transparent black inside the engine, but what the user
// sees is never see-through.
void AssignOpaque(const Bitmap32& from, Bitmap32& to);

}  // namespace plenvu
