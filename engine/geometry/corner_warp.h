#pragma once

#include "engine/bitmap32.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/mirror_sampler.h"
#include "engine/geometry/projection_frame.h"

namespace plenvu {

// True when a corner is away from its identity for the preview size; false
// while the render lock is set. Also decides at full resolution.
bool CornersMoved(const GeometryContext& ctx, const ProjectionFrame& frame);

// Pulls the picture's corners to the frame's corners: a bilinear blend of the
// four displacements, or with "IKN" (sbMiddleNar) a per-quadrant blend that
// fades to nothing at the centre lines. Does nothing under the render lock;
// copies the source when no corner moved.
void WarpCorners(GeometryContext& ctx, const ProjectionFrame& frame, const Bitmap32& source,
                 Bitmap32& destination);

// Any rows of what WarpCorners writes when a corner moved.
PreparedStep PrepareCornerRows(GeometryContext& ctx, const ProjectionFrame& frame, const SourceView& source);

// Frame coordinates are preview pixels: destination width over preview width
// at full resolution, 1 in the preview.
double FrameScale(const GeometryContext& ctx, int destinationWidth);

}  // namespace plenvu
