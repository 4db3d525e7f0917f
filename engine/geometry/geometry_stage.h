#pragma once

#include <array>

#include "engine/adjust_params.h"
#include "engine/bitmap32.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/mirror_sampler.h"
#include "engine/geometry/projection_frame.h"

namespace plenvu {

// The geometric steps, in the order every geometric stage runs them (the
// preview pipeline and the full-resolution render alike).
enum class GeometryStep { Rotation, Projection, Corners, EdgeMidpoints };
inline constexpr std::array<GeometryStep, 4> kGeometryOrder = {
    GeometryStep::Rotation, GeometryStep::Projection, GeometryStep::Corners,
    GeometryStep::EdgeMidpoints};

// RotationActive, ProjectionActive, CornersMoved, EdgeMidpointsMoved.
bool GeometryStepActive(GeometryStep step, const GeometryContext& ctx, const TAdjustParams& params,
                        const ProjectionFrame& frame);

// ApplyRotation, ApplyProjection, WarpCorners, WarpEdgeMidpoints.
void ApplyGeometryStep(GeometryStep step, GeometryContext& ctx, const TAdjustParams& params,
                       const ProjectionFrame& frame, const Bitmap32& source,
                       Bitmap32& destination);

// An active step prepared for any band of rows of its result, for a render
// that hands each band on as it is made. `scratch` holds what the step must
// make whole first (the vertical pass of a projection by both counters).
PreparedStep PrepareGeometryStepRows(GeometryStep step, GeometryContext& ctx, const TAdjustParams& params,
                                 const ProjectionFrame& frame, const SourceView& source, Bitmap32& scratch);

// Any of the four steps would run; false while the render lock is set.
bool AnyGeometryActive(const GeometryContext& ctx, const TAdjustParams& params,
                       const ProjectionFrame& frame);

}  // namespace plenvu
