#include <QDialog>

#include "editor/steering/image_view.h"
#include "framework/controls/setter.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/notify_event.h"
#include "support/allocation_probe.h"
#include "xserver/x_fixture.h"

namespace plenvu {
namespace {

constexpr uint32_t kLetterP = 0x0070;  // keysym of "p"

// The user presses P on a machine that has no memory left for another copy of
// the photo. Everything the program does meanwhile (the key, the repaints
// while the message is up and after it) runs short of memory too; the user
// sees one Polish message, and the photo and its preview as they were.
TEST_F(RealWindows, PShortOfMemoryShowsOneMessageAndKeepsThePhoto) {
  ScopedScriptedDialogs script;
  auto form = OpenMainWindow();
  x.Activate(XProbe::Id(*form));
  ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }));
  const Bitmap32 photo = form->FFullSource;
  const Bitmap32 view = form->Dst->Bitmap();
  script->Push([](QDialog& box) {
    QTest::qWait(500);  // the box's own loop repaints the windows under it
    box.accept();
    return box.result();
  });
  {
    test::AllocationProbe probe(64 * 1024, 0);
    x.Key(kLetterP);
    WaitFor([&] { return !script->Titles().empty(); });
    QTest::qWait(500);
  }
  EXPECT_EQ(script->Titles(), std::vector<std::string>{"Błąd"}) << ::testing::PrintToString(script->Texts());
  ASSERT_FALSE(script->Texts().empty());
  EXPECT_EQ(script->Texts().back(), kCommandOutOfMemory);
  EXPECT_EQ(form->FFullSource, photo);
  EXPECT_EQ(form->Dst->Bitmap(), view);
  EXPECT_EQ(form->Dst->size(), QSize(view.Width(), view.Height()));
  Shot("turn-short-of-memory", x.Grab(XProbe::Id(*form)));

  // With memory back, the same key turns the photo.
  x.Activate(XProbe::Id(*form));
  ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }));
  x.Key(kLetterP);
  EXPECT_TRUE(WaitFor([&] { return form->FFullSource.Width() == photo.Height(); }));
  EXPECT_EQ(script->Unanswered(), 0);
}

// The user drags the brightness drum; at the first move the render runs short
// of memory. The drag is one command: one message, the further moves do
// nothing, and after the release the setter, the brightness and the view are
// as before the press.
TEST_F(RealWindows, ADragShortOfMemoryEndsWhereThePressFoundIt) {
  ScopedScriptedDialogs script;
  auto form = OpenMainWindow();
  x.Activate(XProbe::Id(*form));
  ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }));
  auto* setter = form->findChild<TSetter*>("Setter_B");
  ASSERT_NE(setter, nullptr);
  const float value = setter->Value();
  const float brightness = form->engine.Params.Brightness;
  const Bitmap32 view = form->Dst->Bitmap();
  const QPoint drum = setter->mapToGlobal(QPoint(4, 40));
  script->PushPress("OK");
  x.MovePointer(drum);
  x.Press(1);
  QTest::qWait(200);
  {
    test::AllocationProbe probe(64 * 1024, 0, 1);
    for (int dy : {-10, -20, -30}) {
      x.MovePointer(drum + QPoint(0, dy));
      QTest::qWait(200);
    }
    EXPECT_EQ(probe.Failed(), 1);
  }
  x.Release(1);
  QTest::qWait(300);
  EXPECT_EQ(script->Titles(), std::vector<std::string>{"Błąd"}) << ::testing::PrintToString(script->Texts());
  ASSERT_FALSE(script->Texts().empty());
  EXPECT_EQ(script->Texts().back(), kCommandOutOfMemory);
  EXPECT_EQ(setter->Value(), value);
  EXPECT_EQ(form->engine.Params.Brightness, brightness);
  EXPECT_EQ(form->Dst->Bitmap(), view);

  // The next drag moves it.
  x.MovePointer(drum);
  x.Press(1);
  x.MovePointer(drum + QPoint(0, -20));
  EXPECT_TRUE(WaitFor([&] { return setter->Value() != value; }));
  x.Release(1);
  EXPECT_EQ(script->Unanswered(), 0);
}

}  // namespace
}  // namespace plenvu
