#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "editor/steering/cursors.h"
#include "editor/steering/output_size.h"
#include "editor/steering/steering.h"
#include "framework/controls/props_check_box.h"
#include "framework/notify_event.h"
#include "engine/geometry/corner_warp.h"
#include "editor/tools/speed_button.h"
#include "editor/tools/white_balance_panel.h"
#include "editor/tools/tool_column.h"
#include "editor/steering/frame_window.h"
#include "tests/editor/steering/steer_fixture.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

TEST(ArrowKeys, StepsAndLimits) {
  struct {
    ArrowKey key;
    bool shift, ctrl;
    int w, h, presses;
    float angle;
    int px, py;
  } cases[] = {
      {ArrowKey::Right, false, false, 800, 600, 1, -0.5f, 0, 0},
      {ArrowKey::Right, false, false, 800, 600, 60, -30.0f, 0, 0},
      {ArrowKey::Right, false, false, 800, 600, 61, -30.0f, 0, 0},
      {ArrowKey::Left, false, false, 800, 600, 100, 30.0f, 0, 0},
      {ArrowKey::Left, false, true, 800, 600, 1, 0.1f, 0, 0},
      {ArrowKey::Left, true, false, 1000, 600, 150, 0.0f, 100, 0},
      {ArrowKey::Right, true, true, 1000, 600, 150, 0.0f, -100, 0},
      {ArrowKey::Right, true, false, 1009, 600, 150, 0.0f, -100, 0},
      {ArrowKey::Up, false, false, 800, 600, 100, 0.0f, 0, 75},
      {ArrowKey::Down, true, true, 800, 600, 100, 0.0f, 0, -75},
      {ArrowKey::Down, false, false, 800, 7, 3, 0.0f, 0, 0},
  };
  for (const auto& c : cases) {
    TAdjustParams p;
    for (int i = 0; i < c.presses; ++i) ArrowKeyStep(p, c.key, c.shift, c.ctrl, c.w, c.h);
    EXPECT_FLOAT_EQ(p.RotationDeg, c.angle) << int(c.key) << " x" << c.presses;
    EXPECT_EQ(p.ProjectionX, c.px) << int(c.key) << " x" << c.presses;
    EXPECT_EQ(p.ProjectionY, c.py) << int(c.key) << " x" << c.presses;
  }
  TAdjustParams p;
  p.RotationDeg = -30;
  EXPECT_FALSE(ArrowKeyStep(p, ArrowKey::Right, false, false, 800, 600));
  EXPECT_TRUE(ArrowKeyStep(p, ArrowKey::Left, false, false, 800, 600));
}

TEST(MouseDrags, RotationProjectionAndCropEdges) {
  // dy over the arm W/2 - X through the arcsine, 90 degrees per pi.
  EXPECT_FLOAT_EQ(DragRotation(0, 10, 100, 800), float(std::asin(10.0 / 300) / std::numbers::pi * 90));
  EXPECT_FLOAT_EQ(DragRotation(0, 10, 700, 800), float(std::asin(-10.0 / 300) / std::numbers::pi * 90));
  EXPECT_FLOAT_EQ(DragRotation(2, 400, 100, 800), 2);  // ratio beyond 1: nothing
  EXPECT_FLOAT_EQ(DragRotation(2, 5, 400, 800), 2);    // on the centre column: nothing
  EXPECT_FLOAT_EQ(DragRotation(29.9f, 300, 100, 800), 30);
  EXPECT_EQ(DragProjection(0, -500, 800 / 8), 100);  // the centre drag's limit is an eighth
  EXPECT_EQ(DragProjection(5, 3, 75), 2);

  struct {
    int edge, x, y;
    IntRect expected;
  } cases[] = {
      {crK_L, 50, 0, {50, -1, 800, 600}},   {crK_L, 699, 0, {699, -1, 800, 600}},
      {crK_L, 700, 0, {-1, -1, 800, 600}},  {crK_L, -2, 0, {-1, -1, 800, 600}},
      {crK_R, 101, 0, {-1, -1, 101, 600}},  {crK_R, 99, 0, {-1, -1, 800, 600}},
      {crK_R, 801, 0, {-1, -1, 800, 600}},  {crK_T, 0, 549, {-1, 549, 800, 600}},
      {crK_T, 0, 550, {-1, -1, 800, 600}},  {crK_B, 0, 50, {-1, -1, 800, 50}},
      {crK_B, 0, 49, {-1, -1, 800, 600}},   {crK_B, 0, 600, {-1, -1, 800, 600}},
  };
  for (const auto& c : cases) {
    IntRect crop{-1, -1, 800, 600};
    DragCropEdge(crop, c.edge, c.x, c.y, 800, 600);
    EXPECT_EQ(crop, c.expected) << c.edge << " " << c.x << "," << c.y;
  }
}

using SteeringWindow = SteerWindowTest;

TEST_F(SteeringWindow, KeyLoopRunsUntilTheRealRelease) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  const Bitmap32 before = f.Dst->Bitmap();
  EXPECT_EQ(HoldKey(Qt::Key_Right, 10), 10);
  EXPECT_FLOAT_EQ(f.engine.Params.RotationDeg, -5.0f);
  EXPECT_FALSE(f.FBusy);
  EXPECT_TRUE(f.FKeyReleased);
  EXPECT_NE(f.Dst->Bitmap(), before);

  // Ctrl: tenths; held keys' auto-repeat pairs do not end the loop.
  int seen = 0;
  f.Steer->OnKeyStep = [&] {
    ++seen;
    if (seen == 2) {
      PostKey(QEvent::KeyRelease, Qt::Key_Left, Qt::ControlModifier, true);
      PostKey(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier, true);
    }
    if (seen == 5) PostKey(QEvent::KeyRelease, Qt::Key_Left, Qt::ControlModifier);
  };
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
  QCoreApplication::sendEvent(&f, &press);
  EXPECT_EQ(seen, 5);
  EXPECT_NEAR(f.engine.Params.RotationDeg, -4.5f, 1e-5);

  // Losing the window counts as the release.
  seen = 0;
  f.Steer->OnKeyStep = [&] {
    if (++seen == 3) {
      QEvent deactivate(QEvent::WindowDeactivate);
      QCoreApplication::sendEvent(&f, &deactivate);
    }
  };
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
  QCoreApplication::sendEvent(&f, &up);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(f.engine.Params.ProjectionY, 3);
  EXPECT_FALSE(f.FBusy);
  f.Steer->OnKeyStep = nullptr;

  // Held, the key repeats after a pause; a release during the pause ends the loop at once.
  f.Steer->KeyRepeatDelayMs = 600000;
  seen = 0;
  f.Steer->OnKeyStep = [&] {
    if (++seen == 1) QTimer::singleShot(20, &f, [&] { PostKey(QEvent::KeyRelease, Qt::Key_Left); });
  };
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(&f, &left);
  EXPECT_EQ(seen, 1);
  f.Steer->KeyRepeatDelayMs = 0;
  f.Steer->OnKeyStep = nullptr;

  // At a limit the loop keeps waiting for the release.
  f.engine.Params.ProjectionX = 63;
  EXPECT_EQ(HoldKey(Qt::Key_Left, 4, Qt::ShiftModifier), 4);
  EXPECT_EQ(f.engine.Params.ProjectionX, 64);
  // Busy: another loop does not start.
  f.FBusy = true;
  EXPECT_EQ(HoldKey(Qt::Key_Down, 1), 0);
  f.FBusy = false;
  EXPECT_EQ(f.engine.Params.ProjectionY, 3);
  // Nothing is left half-rendered: the current bitmap is the untoned geometry.
  EXPECT_EQ(f.FCurrentWork->Width(), 640);
}

// A tap draws from a copy of the preview source; afterwards the window holds
// what its geometric stage gives, and with neutral tones shows what a full
// render shows.
TEST_F(SteeringWindow, ArrowTapsLeaveWhatTheGeometricStageMakes) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  for (bool toned : {false, true}) {
    SCOPED_TRACE(toned ? "tones set" : "neutral tones");
    f.engine.Params.Brightness = toned ? 25.0f : 0.0f;
    for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down}) {
      EXPECT_EQ(HoldKey(key, 1), 1);
      const Bitmap32 current = *f.FCurrentWork, shown = f.Dst->Bitmap();
      EXPECT_NE(f.FCurrentWork, &f.FDragCopy);
      f.ApplyGeometryStage();
      EXPECT_EQ(*f.FCurrentWork, current);
      if (!toned) {
        f.RenderPreviewFull();
        EXPECT_EQ(f.Dst->Bitmap(), shown);
      }
    }
  }
}

// An arrow key held on a machine short of memory: one Polish message, and the
// rotation, the preview and the geometric stage's picture are those before
// the key, whichever step ran short.
TEST_F(SteeringWindow, ArrowKeyShortOfMemoryPutsTheTurnBack) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  f.engine.Params.Brightness = 25;
  f.engine.Params.RotationDeg = 1;
  f.RenderPreviewFull();
  const auto params = [&f] {
    return std::string(reinterpret_cast<const char*>(&f.engine.Params), sizeof(TAdjustParams));
  };
  const std::string before = params();
  const Bitmap32 shown = f.Dst->Bitmap(), current = *f.FCurrentWork;
  constexpr std::size_t kLarge = 64 * 1024;
  long needed = 0;
  {
    test::AllocationProbe count(kLarge);
    HoldKey(Qt::Key_Right, 3);
    needed = count.Counted();
  }
  ASSERT_GT(needed, 0);
  ASSERT_TRUE(script->Titles().empty());
  f.engine.Params.RotationDeg = 1;
  f.RenderPreviewFull();
  ASSERT_EQ(params(), before);
  for (long k = 0; k < needed; ++k) {
    SCOPED_TRACE("large allocation " + std::to_string(k) + " of " + std::to_string(needed) + " fails");
    const std::size_t boxes = script->Titles().size();
    script->PushPress("OK");
    {
      test::AllocationProbe probe(kLarge, k);
      HoldKey(Qt::Key_Right, 3);
    }
    ASSERT_EQ(script->Titles().size(), boxes + 1);
    EXPECT_EQ(script->Texts().back(), kCommandOutOfMemory);
    EXPECT_EQ(params(), before);
    EXPECT_EQ(f.Dst->Bitmap(), shown);
    EXPECT_EQ(*f.FCurrentWork, current);
    EXPECT_FALSE(f.FBusy);
  }
  EXPECT_EQ(script->Unanswered(), 0);
}

TEST_F(SteeringWindow, EscDuringTheKeyLoopClosesAfterIt) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  const std::string target = Path("straight.jpg");
  script->PushFile(target);
  int seen = 0;
  f.Steer->OnKeyStep = [&] {
    if (++seen == 1) PostKey(QEvent::KeyPress, Qt::Key_Escape);
    if (seen == 2) PostKey(QEvent::KeyRelease, Qt::Key_Right);
  };
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(&f, &press);
  EXPECT_EQ(seen, 2);
  // The close ran after the loop: it offered to save the straightened photo.
  EXPECT_EQ(script->Pending(), 0u);
  EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(SteeringWindow, MouseDragsRotateAndProjectLive) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  const Bitmap32 before = f.Dst->Bitmap();
  // Left quarter: rotation.
  Hover({20, 200});
  EXPECT_EQ(f.Steer->Cursor(), crRL);
  EXPECT_EQ(f.Dst->cursor().shape(), Qt::BitmapCursor);
  Press({20, 200});
  DragTo({20, 230});
  EXPECT_FLOAT_EQ(f.engine.Params.RotationDeg, float(std::asin(30.0 / 300) / std::numbers::pi * 90));
  EXPECT_NE(f.Dst->Bitmap(), before);
  Release({20, 230});
  EXPECT_FALSE(f.FBusy);
  const Bitmap32 rotated = f.Dst->Bitmap();

  // Middle band: vertical projection; the centre: both counters, within an eighth.
  Hover({250, 200});
  EXPECT_EQ(f.Steer->Cursor(), crKP);
  Press({250, 200});
  DragTo({250, 190});
  Release({250, 190});
  EXPECT_EQ(f.engine.Params.ProjectionY, 10);
  EXPECT_NE(f.Dst->Bitmap(), rotated);
  Hover({320, 230});
  EXPECT_EQ(f.Steer->Cursor(), crKPP);
  Press({320, 230});
  DragTo({100, 230});
  Release({100, 230});
  EXPECT_EQ(f.engine.Params.ProjectionX, 80);

  // Right click resets by zone: the centre zone both counters, a rotation zone the angle.
  Hover({320 - 80, 240 - 10});
  EXPECT_EQ(f.Steer->Cursor(), crKPP);
  Press({320 - 80, 240 - 10}, Qt::RightButton);
  EXPECT_EQ(f.engine.Params.ProjectionX, 0);
  EXPECT_EQ(f.engine.Params.ProjectionY, 0);
  EXPECT_NE(f.engine.Params.RotationDeg, 0);
  // With a modifier it is not a reset (it starts a drag instead).
  Hover({600, 200});
  Press({600, 200}, Qt::RightButton, Qt::ShiftModifier);
  Release({600, 200}, Qt::RightButton);
  EXPECT_NE(f.engine.Params.RotationDeg, 0);
  Press({600, 200}, Qt::RightButton);
  EXPECT_EQ(f.engine.Params.RotationDeg, 0);
  EXPECT_EQ(f.Dst->Bitmap(), before);
}

TEST_F(SteeringWindow, PixelReadoutInTheCaption) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  f.Dst->Bitmap().SetPixel(300, 100, MakeColor32(255, 255, 255));
  Hover({300, 100});
  EXPECT_EQ(f.windowTitle().toStdString(),
            f.FCaptionText + "      h=-1.00  s=0%  v=255      r=255 (33.3%)  g=255 (33.3%)  b=255 (33.3%)");
  // Outside the bitmap: the caption stays.
  Hover({700, 100});
  Hover({-3, 100});
  EXPECT_EQ(f.windowTitle().toStdString().rfind(f.FCaptionText + "      h=-1.00", 0), 0u);
}

TEST_F(SteeringWindow, AutoCropAfterRotationOnly) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  SendKey(Qt::Key_K, Qt::NoModifier, "k");
  EXPECT_EQ(f.FCropRect, (IntRect{-1, -1, 640, 480}));
  EXPECT_FALSE(f.CropSet());
  HoldKey(Qt::Key_Left, 6);  // 3 degrees
  SendKey(Qt::Key_K, Qt::NoModifier, "k");
  const IntRect c = f.FCropRect;
  EXPECT_TRUE(f.CropSet());
  EXPECT_GT(c.left, 0);
  EXPECT_GT(c.top, 0);
  EXPECT_LT(c.right, 639);
  EXPECT_LT(c.bottom, 479);
  // Far less than the picture: a 3 degree turn mirrors a thin border.
  EXPECT_LT(c.left, 40);
  EXPECT_GT(c.right, 600);
}

TEST_F(SteeringWindow, CropByHandAndByItsEdges) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  f.sbKadrr->click();
  Press({100, 100});
  DragTo({300, 250});
  Release({300, 250});
  EXPECT_EQ(f.FCropRect, (IntRect{100, 100, 300, 250}));
  EXPECT_FALSE(f.sbKadrr->isChecked());
  EXPECT_EQ(f.LabelSize->text(), "[201 x 151] > [201 x 151]");  // both edges are kept

  // A click without a drag leaves no crop.
  f.sbKadrr->click();
  Press({50, 50});
  Release({50, 50});
  EXPECT_FALSE(f.CropSet());
  EXPECT_EQ(f.FCropRect, (IntRect{-1, -1, 640, 480}));

  // The left edge from the border inwards, stopping 100 pixels short of the right one.
  Hover({2, 200});
  EXPECT_EQ(f.Steer->Cursor(), crK_L);
  Press({2, 200});
  DragTo({60, 200});
  EXPECT_EQ(f.FCropRect.left, 60);
  DragTo({600, 200});
  EXPECT_EQ(f.FCropRect.left, 60);
  Release({600, 200});
  EXPECT_EQ(f.engine.Params.RotationDeg, 0);
  EXPECT_TRUE(f.CropSet());
  // A right click with a crop-edge cursor only re-renders.
  Hover({60, 200});
  Press({60, 200}, Qt::RightButton);
  EXPECT_EQ(f.FCropRect.left, 60);
}

TEST_F(SteeringWindow, ToolModesTakeTheMouse) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  int picked = 0;
  f.Steer->PickNeonHue = [&](int x, int y) { picked = x * 1000 + y; };
  if (auto* hue = f.findChild<QAbstractButton*>("sbN")) {
    hue->setCheckable(true);
    hue->setChecked(true);
    Hover({12, 34});
    EXPECT_EQ(picked, 12034);
    Press({12, 34});
    EXPECT_FALSE(hue->isChecked());
  }
  std::string described = "R 1.0";
  f.Steer->DescribeAdjustments = [&] { return described; };
  f.Dst->grab();
  EXPECT_EQ(f.sb->currentMessage().toStdString(), "R 1.0");
}

// A geometry gesture shows the warp of a toned copy while it lasts; at its
// end the whole preview is rendered again in the order saving renders it,
// geometry first. The sky's gradient shows the difference: it lies level
// whatever the picture's angle.
TEST_F(SteeringWindow, GeometryGesturesEndWithThePreviewOfTheirState) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  f.findChild<TQelPropsCB*>("sbNiebo")->SetChecked(true);
  const auto fresh = [&f] {
    const Bitmap32 shown = f.Dst->Bitmap();
    f.RenderPreviewFull();
    return shown == f.Dst->Bitmap();
  };
  Hover({20, 200});
  Press({20, 200});
  DragTo({20, 260});
  Release({20, 260});
  EXPECT_NE(f.engine.Params.RotationDeg, 0);
  EXPECT_TRUE(fresh());
  HoldKey(Qt::Key_Left, 3);
  EXPECT_TRUE(fresh());
  DragOn(f.FrameWin->Handle(pRT), {6, 6}, {-24, 36});
  EXPECT_TRUE(CornersMoved(f.Geometry, f.Frame));
  EXPECT_TRUE(fresh());
}

// A press that ends a tool mode starts no drag: moving on with the button held
// moves nothing. And the frame window's handles move their points in any mode
// of the view, which belongs to the view alone.
TEST_F(SteeringWindow, ToolModesEndWithoutADragAndLeaveTheHandlesAlone) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  QAbstractButton* picker = f.Tools->WhiteBalance().sbBB;
  Hover({20, 200});
  Press({20, 200});
  DragTo({20, 230});
  Release({20, 230});
  const float angle = f.engine.Params.RotationDeg;
  picker->click();
  Hover({20, 200});
  Press({20, 200});
  EXPECT_FALSE(picker->isChecked());
  DragTo({20, 260});
  Release({20, 260});
  EXPECT_EQ(f.engine.Params.RotationDeg, angle);
  const Bitmap32 shown = f.Dst->Bitmap();
  f.RenderPreviewFull();
  EXPECT_EQ(shown, f.Dst->Bitmap());

  QWidget* corner = f.FrameWin->Handle(pLT);
  int step = 0;
  for (QAbstractButton* mode : {static_cast<QAbstractButton*>(f.sbKadrr), picker, f.Tools->Button("sbN")}) {
    mode->click();
    ASSERT_TRUE(mode->isChecked());
    const IntRect crop = f.FCropRect;
    const float gain = f.engine.WbGainR;
    step += 10;
    DragOn(corner, {6, 6}, {6 + 10, 6 + 5});
    EXPECT_EQ(f.Frame.TL, (FramePoint{step, step / 2})) << mode->objectName().toStdString();
    EXPECT_EQ(f.FCropRect, crop);
    EXPECT_EQ(f.engine.WbGainR, gain);
    EXPECT_TRUE(mode->isChecked());
    mode->click();
  }
}

}  // namespace
}  // namespace plenvu
