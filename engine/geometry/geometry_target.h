#pragma once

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

}  // namespace plenvu
