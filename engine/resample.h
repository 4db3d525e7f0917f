#pragma once

#include <memory>
#include <vector>

#include "engine/bitmap32.h"

namespace plenvu {

// Area-averaging ("halftone") scale: every destination pixel is the
// coverage-weighted mean of the source pixels under it. Used for the preview
// source, the sky picture and the scaled output. Enlarging falls back to the
// same weights, which then reduce to nearest-neighbour blocks.
Bitmap32 ScaleAreaAverage(const Bitmap32& src, int width, int height);

// The width x height part at (left, top) of the full_width x full_height
// picture that ScaleAreaAverage would make, without the rest: the same pixels,
// where the whole would be far larger than the part.
Bitmap32 ScaleAreaAveragePart(const Bitmap32& src, int full_width, int full_height, int left, int top, int width,
                              int height);

// ScaleAreaAveragePart a row at a time, on any thread, each bringing its
// own working rows: the same pixels. Also for a source whose rows arrive one
// after another (a decoder's): each row as soon as the source rows under it
// (SourceRowsFor) are there.
struct AreaAverageTap;
struct AreaAverageCells;
class AreaAveragePart {
 public:
  AreaAveragePart(int src_width, int src_height, int full_width, int full_height, int left, int top, int width,
                  int height);
  ~AreaAveragePart();
  // A thread's working rows, as WorkingRows() sizes them.
  struct Rows {
    std::vector<float> across, down;
  };
  Rows WorkingRows() const;
  // Row y of the part (width pixels) from the source's pixels; allocates nothing.
  void Make(const Color32* src, int y, Rows& rows, Color32* out) const;
  // How many source rows, from the top, row y reads.
  int SourceRowsFor(int y) const;

 private:
  int src_width_, width_;
  std::unique_ptr<AreaAverageCells> across_;
  std::vector<std::vector<AreaAverageTap>> down_;
};

}  // namespace plenvu
