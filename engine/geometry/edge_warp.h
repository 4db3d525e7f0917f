#pragma once

#include "engine/bitmap32.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/mirror_sampler.h"
#include "engine/geometry/projection_frame.h"

namespace plenvu {

// True when an edge midpoint is away from its identity for the preview size;
// false while the render lock is set. Also decides at full resolution.
bool EdgeMidpointsMoved(const GeometryContext& ctx, const ProjectionFrame& frame);

// Bends each side whose midpoint moved across it along its edge curve: most at
// the border, nothing at the centre line. Does nothing under the render lock;
// copies the source when no midpoint moved.
void WarpEdgeMidpoints(GeometryContext& ctx, const ProjectionFrame& frame,
                       const Bitmap32& source, Bitmap32& destination);

// Any rows of what WarpEdgeMidpoints writes when a midpoint moved.
PreparedStep PrepareEdgeRows(GeometryContext& ctx, const ProjectionFrame& frame, const SourceView& source);

}  // namespace plenvu
