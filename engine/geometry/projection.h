#pragma once

#include "engine/bitmap32.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/mirror_sampler.h"

namespace plenvu {

// False while the render lock is set.
bool ProjectionActive(const GeometryContext& ctx, int projectionX, int projectionY);

// Keystone correction by the two step counters (preview steps; scaled at full
// resolution): the vertical counter leans the columns and bends the rows, the
// horizontal one the other way round, vertical pass first. Does nothing at
// all under the render lock; with both counters 0 it copies the source.
void ApplyProjection(GeometryContext& ctx, int projectionX, int projectionY,
                     const Bitmap32& source, Bitmap32& destination);

// The same with the result in place of `picture`, and `spare` (its content
// lost) for the picture in between: a render that owns both needs no third
// full-size bitmap. With both counters 0 the picture stays as it is.
void ApplyProjectionInPlace(GeometryContext& ctx, int projectionX, int projectionY, Bitmap32& picture,
                            Bitmap32& spare);

// Any rows of what ApplyProjection writes for counters not both 0. With both
// counters the vertical pass is made whole first, into `vertical`, which the
// rows then read.
PreparedStep PrepareProjectionRows(GeometryContext& ctx, int projectionX, int projectionY, const SourceView& source,
                               Bitmap32* vertical);

// One pass of a projection by both counters: the vertical one, or the
// horizontal one that reads the vertical one's result.
PreparedStep PrepareProjectionPass(GeometryContext& ctx, int projectionX, int projectionY, bool vertical,
                                   const SourceView& source);

}  // namespace plenvu
