#pragma once

#include "engine/bitmap32.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/mirror_sampler.h"

namespace plenvu {

// False while the render lock is set.
bool RotationActive(const GeometryContext& ctx, float rotationDeg);

// Turns the picture about its centre (W div 2, H div 2): a positive angle turns
// it counter-clockwise on screen. Does nothing at all under the render lock.
void ApplyRotation(GeometryContext& ctx, float rotationDeg, const Bitmap32& source,
                   Bitmap32& destination);

// Any rows of what ApplyRotation writes for a non-zero angle.
PreparedStep PrepareRotationRows(GeometryContext& ctx, float rotationDeg, const SourceView& source);

}  // namespace plenvu
