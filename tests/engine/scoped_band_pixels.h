#pragma once

#include "engine/row_bands.h"

namespace plenvu {

// An engine-wide setting held at a value for the life of the guard.
template <class T>
class ScopedSetting {
 public:
  ScopedSetting(T& setting, T value) : setting_(setting), saved_(setting) { setting = value; }
  ~ScopedSetting() { setting_ = saved_; }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  T& setting_;
  T saved_;
};

// The band size of the neighbourhood filters for the life of the guard.
struct ScopedBandPixels : ScopedSetting<int> {
  explicit ScopedBandPixels(int pixels) : ScopedSetting(BandPixels(), pixels) {}
};

}  // namespace plenvu
