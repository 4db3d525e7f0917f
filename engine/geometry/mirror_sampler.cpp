#include "engine/geometry/mirror_sampler.h"

namespace plenvu {

Color32 SampleMirrored(GeometryContext& ctx, const Bitmap32& source, double x, double y) {
  if (source.Empty()) return 0;
  OvershootAccumulator acc;
  const Color32 c = MirrorSampler(source, ctx)(x, y, acc);
  if (!ctx.FFullResolution) acc.MergeInto(ctx.FOvershootRect);
  return c;
}

}  // namespace plenvu
