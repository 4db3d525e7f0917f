#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QToolButton>

#include "editor/steering/frame_setters.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/turn90.h"
#include "framework/controls/setter.h"
#include "tests/editor/steering/steer_fixture.h"

namespace plenvu {
namespace {

Bitmap32 Numbered(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, MakeColor32(x, y, x * 7 + y));
  return b;
}

TEST(Turn90, MapsPixelsAndComesBackAfterFourTurns) {
  const Bitmap32 b = Numbered(5, 3);
  for (bool ccw : {true, false}) {
    const Bitmap32 t = TurnedBy90(b, ccw);
    ASSERT_EQ(t.Width(), 3);
    ASSERT_EQ(t.Height(), 5);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        if (ccw)
          EXPECT_EQ(t.Pixel(y, 5 - 1 - x), b.Pixel(x, y));
        else
          EXPECT_EQ(t.Pixel(3 - 1 - y, x), b.Pixel(x, y));
      }
    EXPECT_EQ(TurnedBy90(t, !ccw), b);
    EXPECT_EQ(TurnedBy90(TurnedBy90(TurnedBy90(t, ccw), ccw), ccw), b);
  }
  EXPECT_TRUE(TurnedBy90(Bitmap32(), true).Empty());
}

TEST(Turn90, RebuiltPreviewSize) {
  struct {
    int w, h;
    MonitorRect m;
    int frame;
    bool small;
    int ew, eh;
  } cases[] = {
      {640, 480, {0, 0, 1920, 1200}, 30, false, 640, 480},
      {4000, 3000, {0, 0, 1920, 1200}, 30, false, 1067, 800},
      {4000, 3000, {0, 0, 1920, 1200}, 30, true, 800, 600},
      // A portrait turn on a low monitor: its height less frame and 50, even below 430.
      {3000, 4000, {0, 0, 1366, 480}, 30, false, 300, 400},
      // Too wide for the monitor: its width less 50, the height follows.
      {8000, 1000, {0, 0, 1920, 1200}, 30, false, 1870, 234},
  };
  for (const auto& c : cases) {
    const PreviewSize s = RebuiltPreviewSize(c.w, c.h, c.m, c.frame, c.small);
    EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h;
  }
}

using TurnWindow = SteerWindowTest;

TEST_F(TurnWindow, LettersTurnAndFourTurnsGiveThePhotoBack) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  const Bitmap32 photo = f.FFullSource;
  const Bitmap32 preview = f.Dst->Bitmap();
  f.engine.Params.RotationDeg = 4;
  f.engine.Params.ProjectionY = 7;
  f.FCropRect = {10, 10, 300, 300};
  f.Frame.TL = {5, 5};

  SendKey(Qt::Key_L, Qt::NoModifier, "l");
  EXPECT_EQ(f.FFullSource.Width(), 480);
  EXPECT_EQ(f.FFullSource.Height(), 640);
  EXPECT_EQ(f.Dst->Bitmap().Width(), 480);
  EXPECT_EQ(f.Dst->Bitmap().Height(), 640);
  EXPECT_EQ(f.FFullSource.Pixel(0, 639), photo.Pixel(0, 0));  // counter-clockwise
  EXPECT_TRUE(f.engine.Params.SaveNeeded);
  EXPECT_EQ(f.engine.Params.RotationDeg, 0);
  EXPECT_EQ(f.engine.Params.ProjectionY, 0);
  EXPECT_EQ(f.FCropRect, (IntRect{-1, -1, 480, 640}));
  EXPECT_EQ(f.Frame.TL, (FramePoint{0, 0}));
  EXPECT_EQ(f.Frame.BR, (FramePoint{479, 639}));
  EXPECT_FALSE(f.Geometry.FRenderLock);
  EXPECT_EQ(f.FrameWin->size(), QSize(2 * 130 + 480, 2 * 170 + 640));
  EXPECT_EQ(f.FrameSetterSet->Setter("Setter_LN")->Max(), 120);
  EXPECT_EQ(f.FrameSetterSet->Setter("Setter_RN")->Value(), 479);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // "p" and "r" turn the other way.
  SendKey(Qt::Key_P, Qt::NoModifier, "p");
  EXPECT_EQ(f.FFullSource, photo);
  EXPECT_EQ(f.Dst->Bitmap(), preview);
  for (int i = 0; i < 4; ++i) SendKey(Qt::Key_R, Qt::NoModifier, "R");
  EXPECT_EQ(f.FFullSource, photo);
  EXPECT_EQ(f.Dst->Bitmap(), preview);
  EXPECT_EQ(f.Geometry.FPreviewToFullScale, 1.0f);
}

// Turned back, the window takes its old size again: the window's minimum must
// not hold it at the size of the taller turned preview.
TEST_F(TurnWindow, WindowFollowsThePreviewBothWays) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  f.show();
  QCoreApplication::processEvents();
  const QSize before = f.size();
  SendKey(Qt::Key_L, Qt::NoModifier, "l");
  QCoreApplication::processEvents();
  EXPECT_EQ(f.height(), before.height() + 640 - 480);
  SendKey(Qt::Key_P, Qt::NoModifier, "p");
  QCoreApplication::processEvents();
  EXPECT_EQ(f.size(), before);
}

// A rebuild puts back only the corner setters whose range follows the
// preview's width; the fill angles and the vertical setters keep their values,
// and the window is centred again on its monitor.
TEST_F(TurnWindow, RebuildKeepsTheFillAnglesAndCentresTheWindow) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  f.show();
  QCoreApplication::processEvents();
  TSetter* fill = f.FrameSetterSet->Setter("SetterKUx0");
  TSetter* ly = f.FrameSetterSet->Setter("Setter_LY");
  TSetter* ln = f.FrameSetterSet->Setter("Setter_LN");
  fill->SetValue(80);
  ly->SetValue(60);
  ln->SetValue(30);
  const auto centred = [&f] {
    const QRect g = f.frameGeometry();
    return QPoint((1920 - g.width()) / 2, (1200 - g.height()) / 2);
  };
  for (QToolButton* command : {f.sbRotate90, f.sb_BS}) {
    f.move(3, 7);
    command->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(fill->Value(), 80) << command->objectName().toStdString();
    EXPECT_FLOAT_EQ(f.Geometry.FillSinLeft, float(std::sin(0.6)));
    EXPECT_EQ(ly->Value(), 60);
    EXPECT_EQ(ln->Value(), 0);
    EXPECT_EQ(f.frameGeometry().topLeft(), centred()) << command->objectName().toStdString();
  }
}

TEST_F(TurnWindow, SmallWindowMode) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  ASSERT_NE(f.sb_BS, nullptr);
  EXPECT_FALSE(f.sb_BS->isChecked());
  f.sb_BS->click();
  EXPECT_EQ(Settings().GetValue("sb_BS"), "T");
  // Already below 600 pixels: the same preview, but the photo counts as changed.
  EXPECT_EQ(f.Dst->Bitmap().Height(), 480);
  EXPECT_TRUE(f.engine.Params.SaveNeeded);
  // Turned, the portrait preview is capped at 600 in this mode.
  f.sbRotate_90->click();
  EXPECT_EQ(f.Dst->Bitmap().Height(), 600);
  EXPECT_EQ(f.Dst->Bitmap().Width(), 450);
  f.sb_BS->click();
  EXPECT_EQ(Settings().GetValue("sb_BS"), "N");
  EXPECT_EQ(f.Dst->Bitmap().Height(), 640);
}

}  // namespace
}  // namespace plenvu
