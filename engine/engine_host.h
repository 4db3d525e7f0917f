#pragma once

#include <string>

#include "engine/bitmap32.h"

namespace plenvu {

// What the engine needs of the window that drives it. The editor implements
// it; tests use the silent default or a small fake.
class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // Step captions of long work ("histogram...", "HDR...", "obrót...").
  virtual void ShowCaption(const std::string& /*text*/) {}
  // The progress window of a long pass: start with its maximum, step, end.
  virtual void ProgressStart(const std::string& /*caption*/, int /*maximum*/) {}
  virtual void ProgressStep(int /*position*/) {}
  virtual void ProgressEnd() {}
  // Shown to the user and logged; the engine carries on after it.
  virtual void ShowError(const std::string& /*text*/) {}
  // Decodes the user's sky picture; false (after reporting) when it cannot be read.
  virtual bool LoadSkyPicture(const std::string& /*path*/, Bitmap32& /*out*/) { return false; }
};

}  // namespace plenvu
