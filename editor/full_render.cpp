#include "editor/full_render.h"

#include <utility>

#include "engine/geometry_stage.h"
#include "engine/preview_pipeline.h"
#include "engine/resample.h"

namespace plenvu {
namespace {

struct FullResolutionFlag {
  explicit FullResolutionFlag(GeometryContext& c) : ctx(c) { ctx.FFullResolution = true; }
  ~FullResolutionFlag() { ctx.FFullResolution = false; }
  GeometryContext& ctx;
};

Bitmap32 CropBitmap(const Bitmap32& src, const IntRect& r) {
  Bitmap32 out(r.right - r.left + 1, r.bottom - r.top + 1);
  for (int y = 0; y < out.Height(); ++y) {
    const Color32* from = src.Scanline(r.top + y) + r.left;
    std::copy(from, from + out.Width(), out.Scanline(y));
  }
  return out;
}

}  // namespace

Bitmap32 RenderFullResolution(const Bitmap32& full, Engine& engine, GeometryContext& ctx,
                              const ProjectionFrame& frame, const FullRenderOptions& options) {
  auto progress = [&](int width, const char* caption) {
    if (options.progress) options.progress(width, caption);
  };
  FullResolutionFlag flag(ctx);
  progress(400, "myślę...");
  Bitmap32 a = full, b;

  struct Caption {
    int width;
    const char* text;
  };
  const Caption captions[] = {{400, "obrót..."}, {300, "projekcja..."}, {200, "narożniki..."}, {200, "dystorsja..."}};
  for (std::size_t i = 0; i < kGeometryOrder.size(); ++i) {
    const GeometryStep step = kGeometryOrder[i];
    if (!GeometryStepActive(step, ctx, engine.Params, frame)) continue;
    progress(captions[i].width, captions[i].text);
    ApplyGeometryStep(step, ctx, engine.Params, frame, a, b);
    std::swap(a, b);
  }

  if (CropIsSet(options.crop, options.viewWidth, options.viewHeight)) {
    const IntRect r = FullSizeCrop(options.crop, ctx.FPreviewToFullScale, options.viewWidth, options.viewHeight,
                                   a.Width(), a.Height());
    a = CropBitmap(a, r);
  }
  if (options.longerSide >= 100) {
    const IntSize s = ScaledToLongerSide(a.Width(), a.Height(), options.longerSide);
    a = ScaleAreaAverage(a, s.width, s.height);
  }

  if (engine.AnyToneAdjustmentActive()) {
    progress(250, ToneStepCaption(engine.Params).c_str());
    engine.ApplySourceStage(a);
    if (engine.Params.SkyOn && !engine.SkyImage.Empty()) engine.LoadSkyImage();
    engine.ApplyToneStage();
    b.SetSize(a.Width(), a.Height());
    engine.RenderHsvToBitmap(b);
    std::swap(a, b);
  }
  // The geometry's fill is transparent inside the engine; files are opaque.
  AssignOpaque(a, a);
  return a;
}

}  // namespace plenvu
