#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QApplication>
#include <QToolButton>

#include "editor/steering/frame_setters.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/turn90.h"
#include "framework/controls/setter.h"
#include "framework/notify_event.h"
#include "tests/editor/steering/steer_fixture.h"
#include "tests/support/allocation_probe.h"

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

// What a turn changes, to tell whether a turn that ran out of memory left the
// window as it was before the key.
struct TurnState {
  Bitmap32 photo, preview, view;
  std::string params;
  IntRect crop;
  OvershootRect overshoot;
  std::vector<FramePoint> frame;
  float scale;
  float setterMax, setterValue;
  QSize frameWindow;
  bool renderLock, enabled, smallWindow;
  std::string smallWindowSetting;
  bool operator==(const TurnState&) const = default;
};

TurnState StateOf(TForm1& f) {
  const auto* bytes = reinterpret_cast<const char*>(&f.engine.Params);
  const ProjectionFrame& fr = f.Frame;
  return {f.FFullSource,
          f.FPreviewSource,
          f.Dst->Bitmap(),
          std::string(bytes, sizeof(TAdjustParams)),
          f.FCropRect,
          f.Geometry.FOvershootRect,
          {fr.TL, fr.TR, fr.BL, fr.BR, fr.L, fr.T, fr.R, fr.B},
          f.Geometry.FPreviewToFullScale,
          f.FrameSetterSet->Setter("Setter_LN")->Max(),
          f.FrameSetterSet->Setter("Setter_RN")->Value(),
          f.FrameWin->size(),
          f.Geometry.FRenderLock,
          f.isEnabled(),
          f.sb_BS->isChecked(),
          Settings().GetValue("sb_BS")};
}

// A machine short of memory at any point of a turn or of the switch to the
// small window: one Polish message, and the photo, its adjustments, the
// preview and the button stay as they were before the command, which works
// once memory is there.
TEST_F(TurnWindow, OutOfMemoryAnywhereInARebuildSaysSoOnceAndChangesNothing) {
  ScopedScriptedDialogs script;
  struct {
    const char* what;
    std::function<void(TForm1&)> command;
  } commands[] = {
      {"P", [this](TForm1&) { SendKey(Qt::Key_P, Qt::NoModifier, "p"); }},
      {"L", [this](TForm1&) { SendKey(Qt::Key_L, Qt::NoModifier, "l"); }},
      // As a press of the button reaches it: the button goes down inside the
      // event's boundary, which keeps the state from before the press.
      {"small window", [](TForm1& f) { GuardEvent([&] { f.sb_BS->click(); }); }},
  };
  const auto open_edited = [this]() -> TForm1& {
    TForm1& f = Open();
    f.engine.Params.RotationDeg = 4;
    f.engine.Params.Brightness = 30;
    f.FCropRect = {10, 10, 300, 300};
    f.Frame.TL = {5, 5};
    f.RenderPreviewFull();
    return f;
  };
  constexpr std::size_t kLarge = 64 * 1024;  // the photo's and the preview's buffers, not Qt's small ones
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    long needed = 0;
    const std::size_t earlier = script->Titles().size();
    {
      // How many large allocations the command makes.
      TForm1& f = open_edited();
      test::AllocationProbe count(kLarge);
      c.command(f);
      needed = count.Counted();
    }
    ASSERT_GT(needed, 2);
    ASSERT_EQ(script->Titles().size(), earlier);
    TForm1& f = open_edited();
    const TurnState before = StateOf(f);
    for (long k = 0; k < needed; ++k) {
      SCOPED_TRACE("large allocation " + std::to_string(k) + " of " + std::to_string(needed) + " fails");
      const std::size_t shown = script->Titles().size();
      script->PushPress("OK");
      {
        test::AllocationProbe probe(kLarge, k);
        c.command(f);
        ASSERT_GE(probe.Failed(), 1);
      }
      // One box: a message and nothing else.
      ASSERT_EQ(script->Titles().size(), shown + 1);
      EXPECT_EQ(script->Titles().back(), "Błąd");
      EXPECT_EQ(script->Texts().back(),
                "Za mało pamięci, by wykonać to polecenie.\r"
                "Zdjęcie i ustawienia są takie jak przed nim. Pomoże zamknięcie innych programów.");
      EXPECT_TRUE(StateOf(f) == before);
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    const std::size_t shown = script->Titles().size();
    c.command(f);
    EXPECT_EQ(script->Titles().size(), shown);
    EXPECT_TRUE(f.engine.Params.SaveNeeded);
    EXPECT_EQ(f.engine.Params.RotationDeg, c.what[1] ? 4.0f : 0.0f);  // the small window keeps the rotation
    Settings().SetValue("sb_BS", "N");
  }
  EXPECT_EQ(script->Unanswered(), 0);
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
