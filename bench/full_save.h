#pragma once

#include "editor/full_render.h"
#include "editor/preview_size.h"

namespace plenvu {

// What the window sets up for a photo before "Zapisz jako": the preview it
// would show on a 1920x1200 monitor, the frame at its identity, no crop and
// no scaling. Geometry values then are preview pixels, as the window sets them.
struct FullSaveSetup {
  GeometryContext ctx;
  ProjectionFrame frame;
  FullRenderOptions options;
};

inline FullSaveSetup FullSaveSetupFor(const Bitmap32& full) {
  FullSaveSetup s;
  const PreviewSize preview = ComputePreviewSize(full.Width(), full.Height(), {{0, 0, 1920, 1200}}, "", 30, false);
  s.ctx.PreviewWidth = preview.width ? preview.width : full.Width();
  s.ctx.PreviewHeight = preview.height ? preview.height : full.Height();
  s.ctx.FPreviewToFullScale = float(double(full.Width()) / s.ctx.PreviewWidth);
  s.frame.Reset(s.ctx.PreviewWidth, s.ctx.PreviewHeight);
  s.options.crop = {-1, -1, s.ctx.PreviewWidth, s.ctx.PreviewHeight};
  s.options.viewWidth = s.ctx.PreviewWidth;
  s.options.viewHeight = s.ctx.PreviewHeight;
  return s;
}

}  // namespace plenvu
