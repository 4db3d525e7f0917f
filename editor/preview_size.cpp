#include "editor/preview_size.h"

#include <algorithm>
#include <cmath>

#include "framework/text_utils.h"

namespace plenvu {

int ChosenMonitor(const std::string& screen_setting, int monitor_count) {
  const long long n = StrToIntDef(screen_setting, 0);
  return (n < 0 || n > monitor_count - 1) ? 0 : int(n);
}

PreviewSize ComputePreviewSize(int photo_width, int photo_height, const std::vector<MonitorRect>& monitors,
                               const std::string& screen_setting, int frame_height, bool small_window) {
  PreviewSize out;
  out.monitor = ChosenMonitor(screen_setting, int(monitors.size()));
  const MonitorRect m = monitors.empty() ? MonitorRect{0, 0, 1024, 768} : monitors[out.monitor];
  int h = std::min(m.height - frame_height - 50, photo_height);
  if (h < 430) {
    // On a tie the photo is the limit.
    out.error = h == photo_height ? kSmallImageMessage : kSmallMonitorMessage;
    return out;
  }
  h = std::min(h, small_window ? 600 : 800);
  int w = int(std::nearbyint(double(photo_width) * (double(h) / photo_height)));
  if (m.width < w) {
    w = m.width - 50;
    h = int(std::nearbyint(double(photo_height) * (double(w) / photo_width)));
  }
  // An extreme panorama can leave no rows or columns at all.
  if (w < 1 || h < 1) out.error = kSmallImageMessage;
  out.width = w;
  out.height = h;
  return out;
}

}  // namespace plenvu
