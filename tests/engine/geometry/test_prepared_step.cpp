/*
 * Checks that a prepared geometry step, reading only the source rows it says a band needs, writes
 * the same rows as when it reads the whole source. Each case prepares one step on a
 * full-resolution context, where a 45 x 35 preview at scale 2 matches the 90 x 70 source. The step
 * first runs over a whole destination as the reference. Then, for bands of 1, 9 and 32 rows,
 * RowsRead names the source rows lo..hi, only those rows are copied into a buffer, and ReadingFrom
 * runs the same step on that buffer. Every band row must match the reference bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/curve_sampling.h"
#include "engine/geometry/corner_warp.h"
#include "engine/geometry/edge_warp.h"
#include "engine/geometry/projection.h"
#include "engine/geometry/rotation.h"
#include "tests/engine/geometry/geometry_fixtures.h"

namespace plenvu {
namespace {

// One way of preparing a step under test; the fill sines are set on the context before prepare
// runs, so each case also folds with its own sines.
struct StepCase {
  const char* name;
  float sinLeft, sinRight;
  std::function<PreparedStep(GeometryContext&, const SourceView&)> prepare;
};

// A step that reads its source from a band holding only the rows RowsRead
// names writes what it writes reading the whole source, band after band,
// whatever folds at the edges (the rows outside the band hold garbage).
TEST(PreparedStep, RowsReadHoldEveryRowABandReads) {
  const int w = 90, h = 70, previewW = 45, previewH = 35;
  // Left and bottom midpoints are offset as BendSide does: L.x = 3 is a left depth of 3 at y = 17,
  // and B.y = 32 is a bottom depth of 32 - (35 - 1) = -2 at x = 20, matching the curves sampled
  // below.
  ProjectionFrame moved;
  moved.Reset(previewW, previewH);
  moved.TL = {4, 3};
  moved.BR = {40, 33};
  moved.L = {3, 17};
  moved.B = {20, 32};
  SampleEdgeCurve(moved.Curves[kLeftEdge], previewH, 17.0f, 3.0f);
  SampleEdgeCurve(moved.Curves[kBottomEdge], previewW, 20.0f, -2.0f);
  const StepCase cases[] = {
      {"rotation", 0.4f, -0.3f, [](GeometryContext& c, const SourceView& s) { return PrepareRotationRows(c, 12.0f, s); }},
      {"rotation back", -0.7f, 0.6f,
       [](GeometryContext& c, const SourceView& s) { return PrepareRotationRows(c, -25.0f, s); }},
      {"vertical pass", 0.5f, 0.5f,
       [](GeometryContext& c, const SourceView& s) { return PrepareProjectionPass(c, 0, 6, true, s); }},
      {"horizontal pass", -0.5f, 0.2f,
       [](GeometryContext& c, const SourceView& s) { return PrepareProjectionPass(c, -7, 0, false, s); }},
      {"corners", 0.3f, 0.3f,
       [&moved](GeometryContext& c, const SourceView& s) { return PrepareCornerRows(c, moved, s); }},
      {"edge curves", 0.8f, -0.8f,
       [&moved](GeometryContext& c, const SourceView& s) { return PrepareEdgeRows(c, moved, s); }},
  };
  const Bitmap32 source = test::NoiseBitmap(w, h, 77);
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    GeometryContext ctx = test::FullContext(previewW, previewH, 2.0f);
    ctx.FillSinLeft = c.sinLeft;
    ctx.FillSinRight = c.sinRight;
    // Prepared once: the whole run and every band reuse it, and ReadingFrom only swaps the source
    // it reads.
    const PreparedStep step = c.prepare(ctx, source);
    Bitmap32 whole(w, h);
    step(RowTarget::Whole(whole));
    for (const int bandRows : {1, 9, 32}) {
      for (int y0 = 0; y0 < h; y0 += bandRows) {
        const int y1 = std::min(h, y0 + bandRows);
        int lo, hi;
        // lo and hi are inclusive source rows for output rows y0..y1 - 1; they must stay inside
        // the source even where sampling folds past its edges.
        step.RowsRead(w, y0, y1, lo, hi);
        ASSERT_GE(lo, 0);
        ASSERT_LT(hi, h);
        // An hi below lo gives an empty band instead of a negative size.
        const int held = std::max(0, hi - lo + 1);
        std::vector<Color32> band(std::size_t(held) * w);
        // The buffer's row 0 is source row lo; the view gets lo alongside the full height.
        for (int y = lo; y <= hi; ++y) std::copy_n(source.Scanline(y), w, band.data() + std::size_t(y - lo) * w);
        std::vector<Color32> out(std::size_t(y1 - y0) * w);
        // The target is just the band's output rows y0..y1 with a stride of w, so any row the step
        // writes outside the band would not land here.
        step.ReadingFrom(SourceView(band.data(), w, h, lo))(RowTarget{out.data(), w, w, y0, y1});
        for (int y = y0; y < y1; ++y)
          ASSERT_TRUE(std::equal(out.begin() + std::ptrdiff_t(y - y0) * w, out.begin() + std::ptrdiff_t(y - y0 + 1) * w,
                                 whole.Scanline(y)))
              << "band " << y0 << " of " << bandRows << " rows, row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace plenvu
