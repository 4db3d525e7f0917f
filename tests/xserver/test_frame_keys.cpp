#include <QApplication>
#include <QMouseEvent>

#include "editor/steering/frame_window.h"
#include "xserver/x_fixture.h"

namespace plenvu {
namespace {

constexpr uint32_t kLetterK = 0x006b;  // keysym of "k"

// Counts the button releases that reach a widget.
class ReleaseCounter : public QObject {
 public:
  explicit ReleaseCounter(QWidget* widget) { widget->installEventFilter(this); }
  int releases = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) ++releases;
    return false;
  }
};

// The user touches a handle of the see-through frame window, then presses K: the key goes where the
// window manager sends the user's keys, and the picture is cropped to what the warps left uncovered.
TEST_F(RealWindows, KAfterTouchingAFrameHandleCrops) {
  auto form = OpenMainWindow();
  x.Activate(XProbe::Id(*form));
  ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }));

  QWidget* handle = form->FrameWin->Handle(pLT);
  ReleaseCounter touched(handle);
  // The click goes where the server has the frame window, once the window
  // manager has finished placing it and Qt knows where it is.
  QWidget* frame = handle->window();
  ASSERT_TRUE(WaitFor([&] {
    XProbe::SyncQt();
    return x.Origin(XProbe::Id(*frame)) == frame->mapToGlobal(QPoint(0, 0));
  })) << "the frame window is not where Qt has it";
  x.Click(x.Origin(XProbe::Id(*frame)) + handle->mapTo(frame, QPoint(6, 6)), 1);
  ASSERT_TRUE(WaitFor([&] { return touched.releases == 1; })) << "the click never reached the handle";
  EXPECT_EQ(handle->pos(), form->FrameWin->Layout().home[pLT]);  // a touch moves nothing

  // The press rendered the picture again; the uncovered part is set only now, so that no render merges into it.
  form->Geometry.FOvershootRect = {5, 6, 600, 470};
  x.Key(kLetterK);
  EXPECT_TRUE(WaitFor([&] { return form->FCropRect == IntRect{5, 6, 600, 470}; }))
      << "K after touching a handle did not crop";
}

}  // namespace
}  // namespace plenvu
