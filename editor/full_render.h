#pragma once

#include <functional>
#include <string>

#include "editor/image_io/band_picture.h"
#include "editor/steering/output_size.h"
#include "engine/bitmap32.h"
#include "engine/engine.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/projection_frame.h"

namespace plenvu {

// What the full-resolution render needs besides the engine's own values.
struct FullRenderOptions {
  IntRect crop;            // in preview pixels
  int viewWidth = 0;       // the preview the crop and the frame were set on
  int viewHeight = 0;
  int longerSide = 0;      // 100 or more: scale the output to it
  // Step captions with the width the progress bar shrinks to.
  std::function<void(int width, const std::string& caption)> progress;
  // Called once the work is on the picture at its output size (after the
  // geometry, the crop and the scaling): from then on a smaller output needs
  // less memory.
  std::function<void()> atOutputSize;
  // Rows of each band where the render is written as it is made; 0: the
  // save's own number. Tests choose fewer, to cross many bands on a small picture.
  int bandRows = 0;
};

// Applies every correction set on the preview to the full-size photo:
// rotation, projection, corners, edge curves, crop, scaling, the tone stages.
// Sets the context's full-resolution flag for the duration. Steps whose
// values are neutral are skipped, so an unchanged photo is only copied.
// The result is opaque.
Bitmap32 RenderFullResolution(const Bitmap32& full, Engine& engine, GeometryContext& ctx,
                              const ProjectionFrame& frame, const FullRenderOptions& options);

// The same render handed to `write` as it is made, for a writer that takes
// rows in order: where every step after the geometry works row by row (no
// scaling, a tone chain that needs no counts of the whole picture)
// the last geometric step and the tones make each band of rows as the writer
// comes to it, and no full-size result exists. Where a tone step needs the
// whole picture's plane (filters, edges, sky), the geometry is made whole
// band by band (and again after a step that borrowed its memory) and the
// plane's render is handed on band by band, with no result beside the
// plane; otherwise the result is made whole first. The same pixels either
// way. The context's flag stays set until `write` returns.
void RenderFullResolutionInBands(const Bitmap32& full, Engine& engine, GeometryContext& ctx,
                                 const ProjectionFrame& frame, const FullRenderOptions& options,
                                 const std::function<void(const BandPicture&)>& write);

}  // namespace plenvu
