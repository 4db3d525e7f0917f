#pragma once

#include <cstddef>

#include "engine/bitmap32.h"

namespace plenvu {

// What every geometric step does before its loop: size the destination like
// the source. Its pixels are not cleared: every step writes every pixel, the
// ones that map outside the picture with the geometry's transparent fill.
// Returns the bitmap to read, a private copy when source and destination are
// one object, so that a step never reads pixels it has already written.
inline const Bitmap32& PrepareGeometryTarget(const Bitmap32& source, Bitmap32& destination,
                                             Bitmap32& copyIfAliased) {
  const Bitmap32* read = &source;
  if (&source == &destination) {
    copyIfAliased = source;
    read = &copyIfAliased;
  }
  if (destination.Width() != read->Width() || destination.Height() != read->Height())
    destination.SetSizeForOverwrite(read->Width(), read->Height());
  return *read;
}

// Rows y0..y1-1 of a width-wide picture, where a step writes them: all of a
// bitmap, or a band of rows that is handed on as soon as it is made.
struct RowTarget {
  Color32* first;  // row y0
  std::ptrdiff_t stride;
  int width, y0, y1;

  Color32* Row(int y) const { return first + std::ptrdiff_t(y - y0) * stride; }
  static RowTarget Whole(Bitmap32& b) { return {b.Bits(), b.Width(), b.Width(), 0, b.Height()}; }
};

// The picture a step reads: all of a bitmap, or rows firstRow.. of a
// width x height picture that a band of rows holds (the rows the step
// reads from it, and no others).
struct SourceView {
  const Color32* bits;  // row firstRow
  int width, height;
  int firstRow = 0;

  SourceView(const Color32* rows, int w, int h, int first) : bits(rows), width(w), height(h), firstRow(first) {}
  SourceView(const Bitmap32& b) : bits(b.Bits()), width(b.Width()), height(b.Height()) {}  // NOLINT: a whole bitmap
};

}  // namespace plenvu
