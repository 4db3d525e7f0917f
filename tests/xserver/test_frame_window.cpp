#include <QApplication>

#include <algorithm>

#include "editor/steering/frame_window.h"
#include "xserver/x_fixture.h"

namespace plenvu {
namespace {

constexpr uint32_t kEscape = 0xff1b;  // keysym

int StackIndex(const std::vector<xcb_window_t>& stack, xcb_window_t w) {
  const auto it = std::find(stack.begin(), stack.end(), w);
  return it == stack.end() ? -1 : int(it - stack.begin());
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A taskbar lists neither a transient utility window nor a window that asks to
// be skipped; the frame window is the first, and sits above its main window only.
TEST_F(RealWindows, FrameWindowIsATransientOfTheMainWindow) {
  auto form = OpenMainWindow();
  const xcb_window_t main = XProbe::Id(*form), frame = XProbe::Id(*form->TformN);
  EXPECT_EQ(x.TransientFor(frame), main);
  EXPECT_TRUE(Has(x.WindowType(frame), "_NET_WM_WINDOW_TYPE_UTILITY"));
  EXPECT_FALSE(Has(x.NetWmState(frame), "_NET_WM_STATE_ABOVE"));
  auto order = [&] { return x.Stacking(); };
  EXPECT_GT(StackIndex(order(), frame), StackIndex(order(), main));

  // Another application brought to the front covers both.
  const xcb_window_t other = x.OpenOtherWindow(QRect(200, 150, 900, 700), "inna aplikacja");
  ASSERT_TRUE(WaitFor([&] { return StackIndex(order(), other) >= 0; }));
  x.Activate(other);
  EXPECT_TRUE(WaitFor([&] {
    const auto s = order();
    return StackIndex(s, other) > StackIndex(s, frame) && StackIndex(s, other) > StackIndex(s, main);
  })) << "the frame window stays above another application";
  Shot("frame-under-other-application", x.Grab(x.Root()));

  // The main window brought back to the front takes its frame window along, above itself.
  x.Activate(main);
  EXPECT_TRUE(WaitFor([&] {
    const auto s = order();
    return StackIndex(s, main) > StackIndex(s, other) && StackIndex(s, frame) > StackIndex(s, main);
  }));
}

TEST_F(RealWindows, MinimiseAndRestoreBringBothWindowsBackAndEscStillCloses) {
  struct Way {
    const char* name;
    std::function<void(TForm1&)> minimise, restore;
  };
  const Way ways[] = {
      {"as a taskbar does", [this](TForm1& f) { x.Minimise(XProbe::Id(f)); },
       [this](TForm1& f) { x.Activate(XProbe::Id(f)); }},
      {"through Qt", [](TForm1& f) { f.showMinimized(); }, [](TForm1& f) { f.showNormal(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    auto form = OpenMainWindow();
    QWidget& frame = *form->TformN;
    const xcb_window_t main = XProbe::Id(*form);

    way.minimise(*form);
    EXPECT_TRUE(WaitFor([&] { return x.WmState(main) == 3 && !x.Viewable(main) && !x.Viewable(XProbe::Id(frame)); }))
        << "minimised: WM_STATE " << x.WmState(main);

    way.restore(*form);
    EXPECT_TRUE(WaitFor([&] { return Shown(*form) && Shown(frame); })) << "never came back";
    // Nothing takes it away again once the window manager has settled.
    QTest::qWait(300);
    EXPECT_TRUE(Shown(*form)) << "WM_STATE " << x.WmState(main);
    EXPECT_TRUE(Shown(frame)) << "WM_STATE " << x.WmState(XProbe::Id(frame));

    // The handles are there on the screen, not only mapped, once the window
    // has been painted after its exposure.
    const QPoint corner = form->FrameWin->Layout().home[pLT] + QPoint(6, 6);
    QImage handles;
    const bool painted = WaitFor([&] {
      XProbe::SyncQt();
      handles = x.Grab(XProbe::Id(frame));
      return handles.valid(corner) && QColor(handles.pixel(corner)) == QColor(192, 192, 192);
    });
    Shot(std::string("restored-frame-") + (way.name[0] == 'a' ? "taskbar" : "qt"), x.Grab(x.Root()));
    EXPECT_TRUE(painted) << "the corner handle is not on the screen: " << handles.width() << "x" << handles.height()
                         << ", colour " << (handles.valid(corner) ? QColor(handles.pixel(corner)).name().toStdString()
                                                                  : std::string("outside"));

    x.Activate(main);
    ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }));
    x.Key(kEscape);
    EXPECT_TRUE(WaitFor([&] { return !form->isVisible(); })) << "Esc did not close the window";
    EXPECT_TRUE(WaitFor([&] { return !x.Viewable(main) && !x.Viewable(XProbe::Id(frame)); }));
  }
}

}  // namespace
}  // namespace plenvu
