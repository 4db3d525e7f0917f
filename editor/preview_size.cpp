#include "editor/preview_size.h"

#include <algorithm>
#include <cmath>

#include "framework/text/text_utils.h"

namespace plenvu {

int ChosenMonitor(const std::string& screen_setting, int monitor_count) {
  const long long n = StrToIntDef(screen_setting, 0);
  return (n < 0 || n > monitor_count - 1) ? 0 : int(n);
}

PreviewSize FitPreview(int photo_width, int photo_height, const MonitorRect& m, int frame_height,
                       bool small_window, int column_width) {
  PreviewSize out;
  int h = std::min({m.height - frame_height - 50, photo_height, small_window ? 600 : 800});
  // Product first: it is exact, so an exact half of the ratio stays one and
  // rounds to even; the ratio alone would round it away first.
  int w = int(std::nearbyint(double(photo_width) * h / photo_height));
  // The tool column stands beside the preview: the whole window must fit.
  if (m.width < w + column_width) {
    w = m.width - 50 - column_width;
    h = int(std::nearbyint(double(photo_height) * w / photo_width));
  }
  out.width = w;
  out.height = h;
  return out;
}

PreviewSize ComputePreviewSize(int photo_width, int photo_height, const std::vector<MonitorRect>& monitors,
                               const std::string& screen_setting, int frame_height, bool small_window,
                               int column_width) {
  const int monitor = ChosenMonitor(screen_setting, int(monitors.size()));
  const MonitorRect m = monitors.empty() ? MonitorRect{0, 0, 1024, 768} : monitors[monitor];
  const int h = std::min(m.height - frame_height - 50, photo_height);
  if (h < 430) {
    PreviewSize out;
    out.monitor = monitor;
    // On a tie the photo is the limit.
    out.error = h == photo_height ? kSmallImageMessage : kSmallMonitorMessage;
    return out;
  }
  PreviewSize out = FitPreview(photo_width, photo_height, m, frame_height, small_window, column_width);
  out.monitor = monitor;
  // An extreme panorama can leave no rows or columns at all.
  if (out.width < 1 || out.height < 1) out.error = kSmallImageMessage;
  return out;
}

}  // namespace plenvu
