#include <gtest/gtest.h>

#include "editor/preview_size.h"

namespace plenvu {
namespace {

TEST(PreviewSize, Rules) {
  const std::vector<MonitorRect> big{{0, 0, 1920, 1200}};
  const std::vector<MonitorRect> two{{0, 0, 1920, 1200}, {1920, 0, 800, 800}};
  struct Case {
    int pw, ph;
    std::vector<MonitorRect> monitors;
    const char* screen;
    int frame;
    bool small;
    int w, h;
    const char* error;
  } cases[] = {
      {1600, 1200, {{0, 0, 800, 800}}, "", 0, false, 750, 562, ""},  // 562.5 rounds to even
      {4000, 3000, big, "", 30, false, 1067, 800, ""},
      // Exact halves of the ratio round to even, though the ratio itself has no exact binary form.
      {629, 816, big, "", 30, true, 462, 600, ""},   // 629 * 600 / 816 = 462.5
      {611, 752, big, "", 30, true, 488, 600, ""},   // 487.5
      {2880, 432, {{0, 0, 800, 800}}, "", 0, false, 750, 112, ""},  // 432 * 750 / 2880 = 112.5
      {4000, 3000, big, "", 30, true, 800, 600, ""},
      {640, 430, big, "", 30, false, 640, 430, ""},
      {640, 429, big, "", 30, false, 0, 0, kSmallImageMessage},
      {4000, 3000, {{0, 0, 800, 500}}, "", 30, false, 0, 0, kSmallMonitorMessage},
      {4000, 420, {{0, 0, 800, 500}}, "", 30, false, 0, 0, kSmallImageMessage},  // tie: the photo
      {4000, 3000, two, "1", 0, false, 750, 562, ""},
      {4000, 3000, two, "3", 30, false, 1067, 800, ""},  // out of range: monitor 0
      {4000, 3000, two, "-1", 30, false, 1067, 800, ""},
      {4000, 3000, two, "abc", 30, false, 1067, 800, ""},
      {2000000, 500, big, "", 30, false, 1870, 0, kSmallImageMessage},  // panorama with no rows
      {20000, 1000, big, "", 30, false, 1870, 94, ""},  // below 430 after the width cap: no message
  };
  for (const Case& c : cases) {
    const PreviewSize s = ComputePreviewSize(c.pw, c.ph, c.monitors, c.screen, c.frame, c.small);
    EXPECT_EQ(s.error, c.error) << c.pw << "x" << c.ph;
    if (!*c.error || s.width) {
      EXPECT_EQ(s.width, c.w) << c.pw << "x" << c.ph;
      EXPECT_EQ(s.height, c.h) << c.pw << "x" << c.ph;
    }
  }
}

// The window holds the tool column beside the preview: both must fit the monitor.
TEST(PreviewSize, ToolColumnFitsOnTheMonitor) {
  const std::vector<MonitorRect> laptop{{0, 0, 1366, 768}};
  PreviewSize s = ComputePreviewSize(1920, 1080, laptop, "", 30, false, 220);
  EXPECT_EQ(s.width, 1366 - 50 - 220);
  EXPECT_EQ(s.height, 616);  // 1080 * 1096 / 1920 = 616.5, half to even
  EXPECT_LE(s.width + 220, 1366);
  s = ComputePreviewSize(1600, 1200, laptop, "", 30, false, 220);
  EXPECT_EQ(s.width, 917);  // fits already: 688 rows, 917 + 220 < 1366
  EXPECT_EQ(s.height, 688);
}

}  // namespace
}  // namespace plenvu
