#pragma once

#include "engine/bitmap32.h"
#include "engine/geometry_context.h"

namespace plenvu {

// False while the render lock is set.
bool ProjectionActive(const GeometryContext& ctx, int projectionX, int projectionY);

// Keystone correction by the two step counters (preview steps; scaled at full
// resolution): the vertical counter leans the columns and bends the rows, the
// horizontal one the other way round, vertical pass first. Does nothing at
// all under the render lock; with both counters 0 it copies the source.
void ApplyProjection(GeometryContext& ctx, int projectionX, int projectionY,
                     const Bitmap32& source, Bitmap32& destination);

}  // namespace plenvu
