/*
 * Routes each geometric step to its own module in three ways: whether it would run, applying it to
 * whole bitmaps, or preparing it for bands of rows. The GeometryStep value picks the function;
 * rotation and projection read their values from the adjust parameters, while the corner and
 * edge-midpoint warps read the projection frame. The context is passed through to every step.
 */
#include "engine/geometry/geometry_stage.h"

#include "engine/geometry/corner_warp.h"
#include "engine/geometry/edge_warp.h"
#include "engine/geometry/projection.h"
#include "engine/geometry/rotation.h"

namespace plenvu {

bool GeometryStepActive(GeometryStep step, const GeometryContext& ctx, const TAdjustParams& params,
                        const ProjectionFrame& frame) {
  switch (step) {
    case GeometryStep::Rotation: return RotationActive(ctx, params.RotationDeg);
    case GeometryStep::Projection:
      return ProjectionActive(ctx, params.ProjectionX, params.ProjectionY);
    case GeometryStep::Corners: return CornersMoved(ctx, frame);
    case GeometryStep::EdgeMidpoints: return EdgeMidpointsMoved(ctx, frame);
  }
  // Reached only for a value outside the four enumerators, which counts as inactive.
  return false;
}

void ApplyGeometryStep(GeometryStep step, GeometryContext& ctx, const TAdjustParams& params,
                       const ProjectionFrame& frame, const Bitmap32& source,
                       Bitmap32& destination) {
  switch (step) {
    case GeometryStep::Rotation:
      ApplyRotation(ctx, params.RotationDeg, source, destination);
      break;
    case GeometryStep::Projection:
      ApplyProjection(ctx, params.ProjectionX, params.ProjectionY, source, destination);
      break;
    case GeometryStep::Corners: WarpCorners(ctx, frame, source, destination); break;
    case GeometryStep::EdgeMidpoints: WarpEdgeMidpoints(ctx, frame, source, destination); break;
  }
}

PreparedStep PrepareGeometryStepRows(GeometryStep step, GeometryContext& ctx, const TAdjustParams& params,
                                 const ProjectionFrame& frame, const SourceView& source, Bitmap32& scratch) {
  switch (step) {
    case GeometryStep::Rotation: return PrepareRotationRows(ctx, params.RotationDeg, source);
    case GeometryStep::Projection:
      // Only projection gets the scratch bitmap, because its vertical pass must be complete before
      // any band of rows can be made.
      return PrepareProjectionRows(ctx, params.ProjectionX, params.ProjectionY, source, &scratch);
    case GeometryStep::Corners: return PrepareCornerRows(ctx, frame, source);
    case GeometryStep::EdgeMidpoints: return PrepareEdgeRows(ctx, frame, source);
  }
  // A value outside the enumerators falls back to preparing rotation rows.
  return PrepareRotationRows(ctx, params.RotationDeg, source);
}

bool AnyGeometryActive(const GeometryContext& ctx, const TAdjustParams& params,
                       const ProjectionFrame& frame) {
  // Stops at the first active step in kGeometryOrder, so later steps are not checked.
  for (GeometryStep step : kGeometryOrder)
    if (GeometryStepActive(step, ctx, params, frame)) return true;
  return false;
}

}  // namespace plenvu
