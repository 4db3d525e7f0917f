#pragma once

#include "engine/bitmap32.h"

namespace plenvu {

// What every geometric step does before its loop: size the destination like
// the source and clear it to transparent black, the fill of the geometry (a
// step that writes every pixel may skip the clear). Returns the bitmap to
// read, a private copy when source and destination are one object, so that a
// step never reads pixels it has already written.
inline const Bitmap32& PrepareGeometryTarget(const Bitmap32& source, Bitmap32& destination,
                                             Bitmap32& copyIfAliased, bool clear = true) {
  const Bitmap32* read = &source;
  if (&source == &destination) {
    copyIfAliased = source;
    read = &copyIfAliased;
  }
  if (clear || destination.Width() != read->Width() || destination.Height() != read->Height())
    destination.SetSize(read->Width(), read->Height(), 0);
  return *read;
}

}  // namespace plenvu
