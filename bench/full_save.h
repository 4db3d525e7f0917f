#pragma once

#include "editor/full_render.h"
#include "editor/preview_size.h"
#include "editor/tools/tool_column.h"

namespace plenvu {

// What the window sets up for a photo before "Zapisz jako": the preview it
// would show on a 1920x1200 monitor beside its tool column, the frame at its identity, no crop and
// no scaling, and a host that, as the window does, answers "full
// resolution" from the geometry flag the render sets. Geometry values then
// are preview pixels, as the window sets them. Stays where it is made: the
// host points into it.
struct FullSaveSetup {
  struct Host : EngineHost {
    const GeometryContext* ctx = nullptr;
    bool FullResolution() const override { return ctx->FFullResolution; }
  };

  explicit FullSaveSetup(const Bitmap32& full) {
    const PreviewSize preview =
        ComputePreviewSize(full.Width(), full.Height(), {{0, 0, 1920, 1200}}, "", 30, false, ToolColumn::kWidth);
    ctx.PreviewWidth = preview.width ? preview.width : full.Width();
    ctx.PreviewHeight = preview.height ? preview.height : full.Height();
    ctx.FPreviewToFullScale = float(double(full.Width()) / ctx.PreviewWidth);
    frame.Reset(ctx.PreviewWidth, ctx.PreviewHeight);
    options.crop = {-1, -1, ctx.PreviewWidth, ctx.PreviewHeight};
    options.viewWidth = ctx.PreviewWidth;
    options.viewHeight = ctx.PreviewHeight;
    host.ctx = &ctx;
  }
  FullSaveSetup(const FullSaveSetup&) = delete;
  FullSaveSetup& operator=(const FullSaveSetup&) = delete;

  Bitmap32 Render(const Bitmap32& full, Engine& engine) {
    engine.SetHost(&host);
    Bitmap32 out = RenderFullResolution(full, engine, ctx, frame, options);
    engine.SetHost(nullptr);
    return out;
  }

  GeometryContext ctx;
  ProjectionFrame frame;
  FullRenderOptions options;
  Host host;
};

}  // namespace plenvu
