#include <QToolButton>

#include <cstdlib>

#include "editor/tools/signature_window.h"
#include "xserver/x_fixture.h"

namespace plenvu {
namespace {

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The main window opens centred on its monitor by its outer rectangle, the
// frame the window manager drew round it included, not by the window alone.
TEST_F(RealWindows, MainWindowOpensCentredOnTheScreenByItsFrame) {
  auto form = OpenMainWindow();
  Shot("main-window-centred", x.Grab(x.Root()));
  EXPECT_TRUE(CentredOnScreen(*form)) << "frame " << Text(x.FrameRect(XProbe::Id(*form))) << " on the screen "
                                      << Text(x.FrameRect(x.Root()));
}

// "Konfiguracja podpisu" opens over the main window, wherever that is, and
// always whole inside the screen's available area.
TEST_F(RealWindows, SignatureWindowOpensOverTheMainWindowInsideTheScreen) {
  auto form = OpenMainWindow();
  const xcb_window_t main = XProbe::Id(*form);
  QWidget& podp = *form->FormPodp;
  const QRect area = x.WorkArea();
  ASSERT_FALSE(area.isEmpty());
  struct Case {
    const char* name;
    QPoint mainAt;  // where the main window's frame is moved first; (-1, -1): where it opened
    bool wholeOverMain;
  } cases[] = {
      {"where it opened", {-1, -1}, true},
      {"moved left and up", {40, 30}, true},
      {"moved low, half below the screen", {700, area.bottom() - 250}, false},
      {"moved right, partly past the edge", {area.right() - 300, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mainAt.x() >= 0) {
      // Qt places a window by its frame once it knows the frame the window manager drew.
      ASSERT_TRUE(WaitFor([&] { return form->frameGeometry() == x.FrameRect(main); }))
          << "Qt never learnt the main window's frame";
      form->move(c.mainAt);
      ASSERT_TRUE(WaitFor([&] { return x.FrameRect(main).topLeft() == c.mainAt; })) << "at " << x.FrameRect(main).x()
                                                                                      << "," << x.FrameRect(main).y();
    }
    QTest::mousePress(form->sbPodp, Qt::RightButton);
    QTest::mouseRelease(form->sbPodp, Qt::RightButton);
    ASSERT_TRUE(WaitFor([&] { return Shown(podp); }));
    QTest::qWait(100);  // the window manager's own placement, if any, is done
    const QRect placed = x.FrameRect(XProbe::Id(podp)), over = x.FrameRect(main);
    Shot(std::string("signature-") + std::to_string(&c - cases), x.Grab(x.Root()));
    SCOPED_TRACE("placed " + Text(placed) + " over " + Text(over) + " in " + Text(area));
    EXPECT_TRUE(area.contains(placed));
    if (c.wholeOverMain) {
      // At its first opening its own frame is not known yet and the main
      // window's stands in for it: a title bar a little lower may shift it.
      EXPECT_LE(std::abs(placed.center().x() - over.center().x()), 1);
      EXPECT_LE(std::abs(placed.center().y() - over.center().y()), 3);
    }
    podp.close();
    ASSERT_TRUE(WaitFor([&] { return !x.Viewable(XProbe::Id(podp)); }));
  }
}

}  // namespace
}  // namespace plenvu
