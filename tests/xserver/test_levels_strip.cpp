#include <QAbstractButton>

#include <cmath>

#include "editor/steering/image_view.h"
#include "editor/tools/levels_strip.h"
#include "editor/tools/tool_column.h"
#include "engine/tone/levels_curve.h"
#include "xserver/x_fixture.h"

namespace plenvu {
namespace {

// The levels strip, which the program keeps hidden, shown under the histogram
// and worked with the real pointer: its picture, the zones where a press
// takes a marker, the drags with their gaps and the view that follows them,
// and the right click that puts a marker back and renders again.
TEST_F(RealWindows, LevelsStripShownPaintsDragsPreviewsAndResets) {
  auto form = OpenMainWindow();
  form->Tools->Button("sbHis")->click();
  TPanelRozhist& strip = form->Tools->LevelsStrip();
  strip.show();
  strip.raise();
  const LevelsMarkers start = strip.Markers();
  ASSERT_EQ(start.middle, 128);
  ASSERT_GE(start.maximum - start.minimum, 100) << "the photo's values span too little for the drags below";
  const Bitmap32 preview = form->Dst->Bitmap();

  const auto markerX = [&](int value) { return int(std::nearbyint(value * double(strip.width()) / 255)); };
  const auto screenAt = [&](int x, int y) { return strip.mapToGlobal(QPoint(x, y)); };
  QImage screen;
  const auto grab = [&] {
    XProbe::SyncQt();
    screen = x.Grab(x.Root());
  };
  const auto black = [&](int px, int py) { return QColor(screen.pixel(screenAt(px, py))) == QColor(Qt::black); };

  // The line at y = 2 across the strip and a black triangle below it at each marker.
  ASSERT_TRUE(WaitFor([&] {
    grab();
    return black(strip.width() / 2, 2) && black(markerX(128), 11);
  })) << "the strip never came up on the screen";
  Shot("levels-strip", screen.copy(QRect(screenAt(0, 0), strip.size())));
  for (int px = 0; px < strip.width(); ++px) EXPECT_TRUE(black(px, 2)) << px;
  EXPECT_TRUE(black(markerX(start.minimum) + 1, 11)) << "no minimum triangle";
  EXPECT_TRUE(black(markerX(start.maximum) - 1, 11)) << "no maximum triangle";
  EXPECT_FALSE(black(markerX(128), 15)) << "the middle's triangle reaches below its foot";
  EXPECT_FALSE(black((markerX(start.minimum) + markerX(128)) / 2, 11)) << "black between the markers";

  // Five pixels beside a marker show the split cursor; further away, the arrow.
  const struct {
    int dx;
    Qt::CursorShape cursor;
  } zones[] = {{5, Qt::SplitHCursor}, {8, Qt::ArrowCursor}, {-5, Qt::SplitHCursor}, {0, Qt::SplitHCursor}};
  for (const auto& z : zones) {
    x.MovePointer(screenAt(markerX(128) + z.dx, 8));
    EXPECT_TRUE(WaitFor([&] { return strip.cursor().shape() == z.cursor; })) << "at " << z.dx << " from the middle";
  }

  // During a drag the view shows the picture the tone controls build on,
  // through the curve of the markers as they stand.
  const auto showsCurve = [&] {
    const LevelsMarkers& m = strip.Markers();
    Bitmap32 expected;
    ApplyLevelsCurve(*form->FCurrentWork, expected, {m.minimum, m.middle, m.maximum});
    return form->Dst->Bitmap() == expected;
  };
  const auto drag = [&](int fromX, std::initializer_list<int> toX, LevelsMarker marker,
                        const std::function<bool()>& reached) {
    x.MovePointer(screenAt(fromX, 8));
    x.Press(1);
    EXPECT_TRUE(WaitFor([&] { return strip.Dragging(marker); })) << "the press took no marker";
    for (int to : toX) {
      const LevelsMarkers before = strip.Markers();
      x.MovePointer(screenAt(to, 8));
      EXPECT_TRUE(WaitFor([&] { return strip.Markers() != before; })) << "the marker stayed at the move to " << to;
      EXPECT_TRUE(WaitFor(showsCurve)) << "the view does not show the curve after the move to " << to;
    }
    EXPECT_TRUE(reached());
    x.Release(1);
    EXPECT_TRUE(WaitFor([&] { return !strip.Dragging(marker); }));
  };
  // The maximum 12 pixels to the left, then past the end: no further than 255.
  drag(markerX(start.maximum) - 1, {markerX(start.maximum) - 12, strip.width() + 20}, LevelsMarker::Maximum,
       [&] { return strip.Maximum() == 255; });
  // The middle 30 pixels to the right, then past the end: 20 below the maximum.
  drag(markerX(128), {markerX(128) + 30, strip.width() + 20}, LevelsMarker::Middle,
       [&] { return strip.Middle() == 255 - kLevelsGap && strip.Maximum() == 255; });
  // On the screen too, away from the guide lines the overlay draws.
  {
    Bitmap32 expected;
    const LevelsMarkers& m = strip.Markers();
    ApplyLevelsCurve(*form->FCurrentWork, expected, {m.minimum, m.middle, m.maximum});
    const QPoint at(expected.Width() * 3 / 16, expected.Height() * 5 / 16);
    const Color32 want = expected.Pixel(at.x(), at.y());
    EXPECT_NE(want, preview.Pixel(at.x(), at.y()));
    EXPECT_TRUE(WaitFor([&] {
      grab();
      return QColor(screen.pixel(form->Dst->mapToGlobal(at))) == QColor(int(RedOf(want)), int(GreenOf(want)), int(BlueOf(want)));
    })) << "the view on the screen does not show the curve";
  }
  // The minimum past the end: 20 below the middle.
  drag(markerX(strip.Minimum()) + 1, {strip.width() + 20}, LevelsMarker::Minimum,
       [&] { return strip.Minimum() == strip.Middle() - kLevelsGap; });
  // A right click on the middle puts it back and renders again: the preview
  // of the unchanged state, whose range the strip then takes up again.
  x.Click(screenAt(markerX(strip.Middle()), 8), 3);
  EXPECT_TRUE(WaitFor([&] { return form->Dst->Bitmap() == preview; })) << "the right click did not render the preview";
  EXPECT_TRUE(WaitFor([&] { return strip.Markers() == start; }));
}

}  // namespace
}  // namespace plenvu
