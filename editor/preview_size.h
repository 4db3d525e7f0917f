#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace plenvu {

inline constexpr const char* kSmallImageMessage =
    "Przykro mi, ale nie pracuję na tak małych obrazkach.\rSpróbuj zrobić większe zdjęcie.";
inline constexpr const char* kSmallMonitorMessage = "Przykro mi, ale nie pracuję na tak małym monitorze...";

struct PreviewSize {
  int width = 0, height = 0;
  int monitor = 0;    // the monitor it was sized for
  std::string error;  // the fatal message when the photo cannot be edited here
};

// The monitor named by the "screen" setting; 0 when it names none.
int ChosenMonitor(const std::string& screen_setting, int monitor_count);

// Sizes the preview: at most the monitor's height less the window frame and
// 50 pixels, at most 800 (600 in the small-window mode), and with the tool
// column beside it (`column_width`) no wider than the monitor less 50. Below
// 430 pixels high the photo cannot be edited.
PreviewSize ComputePreviewSize(int photo_width, int photo_height, const std::vector<MonitorRect>& monitors,
                               const std::string& screen_setting, int frame_height, bool small_window,
                               int column_width = 0);

// The same size rule without the 430-pixel test, on one monitor: for a preview
// rebuilt after a turn or a change of the small-window mode.
PreviewSize FitPreview(int photo_width, int photo_height, const MonitorRect& monitor, int frame_height,
                       bool small_window, int column_width = 0);

}  // namespace plenvu
