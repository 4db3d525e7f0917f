#pragma once

#include "engine/row_bands.h"

namespace plenvu {

// The band size of the neighbourhood filters for the life of the guard.
struct ScopedBandPixels {
  explicit ScopedBandPixels(int pixels) : saved(BandPixels()) { BandPixels() = pixels; }
  ~ScopedBandPixels() { BandPixels() = saved; }
  ScopedBandPixels(const ScopedBandPixels&) = delete;
  ScopedBandPixels& operator=(const ScopedBandPixels&) = delete;
  int saved;
};

}  // namespace plenvu
