#pragma once

#include "engine/bitmap32.h"
#include "engine/planes.h"
#include "engine/tone/source_pixel.h"
#include "engine/tone/tone_chain_wide.h"

namespace plenvu {

// The source stage of runs of pixels, four at a time where the plan's steps
// and the processor allow, as SourcePixel gives them. It keeps its own copy
// of the plan, which the four-pixel tables point into: it is neither copied
// nor moved.
class SourceRows {
 public:
  explicit SourceRows(const SourcePlan& plan)
      : plan_(plan), wide_(WideSourceFits(plan_)), tables_(wide_ ? WideSourceTables(plan_) : WideChainTables()) {}
  SourceRows(const SourceRows&) = delete;
  SourceRows& operator=(const SourceRows&) = delete;

  void Convert(const Color32* in, THsvF* out, int count) const {
    for (int x = wide_ ? WideSourceRow(tables_, in, out, count) : 0; x < count; ++x)
      out[x] = SourcePixel(plan_, in[x]);
  }
  // The same, each pixel tallied as SourceTally::Add tallies it.
  void Convert(const Color32* in, THsvF* out, int count, SourceTally& tally) const {
    for (int x = wide_ ? WideSourceRow(tables_, in, out, count, tally) : 0; x < count; ++x)
      tally.Add((out[x] = SourcePixel(plan_, in[x])).V);
  }

 private:
  const SourcePlan plan_;
  const bool wide_;
  const WideChainTables tables_;
};

}  // namespace plenvu
