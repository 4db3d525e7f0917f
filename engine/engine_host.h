#pragma once

#include <string>

#include "engine/bitmap32.h"

namespace plenvu {

// What the engine needs of the window that drives it. The editor implements
// it; tests use the silent default or a small fake.
class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // The progress window of a long pass: start with its maximum, step, end.
  // Its one user is the HDR pass; outside full-resolution rendering the
  // editor also hides the frame window and disables the main window from
  // start to end.
  virtual void ProgressStart(const std::string& /*caption*/, int /*maximum*/) {}
  virtual void ProgressStep(int /*position*/) {}
  virtual void ProgressEnd() {}
  // Shown to the user and logged; the engine carries on after it.
  virtual void ShowError(const std::string& /*text*/) {}
  // Decodes the user's sky picture; false (after reporting) when it cannot be read.
  virtual bool LoadSkyPicture(const std::string& /*path*/, Bitmap32& /*out*/) { return false; }

  // The main window's render lock: while set, the stages that honour it return at once.
  virtual bool RenderLocked() const { return false; }
  // Set only while rendering at full resolution for saving.
  virtual bool FullResolution() const { return false; }
  // A step caption of full-resolution rendering, in a panel at least `width` wide.
  virtual void ShowRenderProgress(int /*width*/, const std::string& /*caption*/) {}
  // The tone stage has finished: the histogram panels may be redrawn.
  virtual void RedrawHistogram() {}
  // Mean brightness and saturation (percent) of the picture just rendered.
  virtual void ShowMeanIndicators(double /*meanBrightness*/, double /*meanSaturation*/) {}
};

}  // namespace plenvu
