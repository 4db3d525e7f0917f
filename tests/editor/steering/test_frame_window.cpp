/*
 * Tests for the frame window, whose eight handles move the photo's corners and edge midpoints, and
 * for the corner setters tied to the same points. Pure layout functions are checked first.
 * FrameLayoutFor gives the margins, the window size and each handle's home. ClampHandle keeps a
 * wanted position inside a handle's box. EdgeBendFor turns an edge point into a bend. The window
 * tests open the main window through the steering fixture, send mouse events straight to the
 * handle widgets, then read f.Frame, CornersMoved/EdgeMidpointsMoved, the window mask and the
 * rendered bitmap.
 */
#include <gtest/gtest.h>

#include <QRegion>
#include <QTest>
#include <QWindow>

#include "editor/steering/frame_setters.h"
#include "editor/steering/frame_window.h"
#include "engine/geometry/corner_warp.h"
#include "engine/geometry/edge_warp.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"
#include "tests/editor/steering/steer_fixture.h"

namespace plenvu {
namespace {

TEST(FrameLayout, InicjujPanele) {
  const FrameLayout l = FrameLayoutFor(750, 562);
  EXPECT_EQ(l.mx, 197);
  EXPECT_EQ(l.my, 150);
  EXPECT_EQ(l.ex, 260);
  EXPECT_EQ(l.ey, 197);
  // The window is the picture plus a margin on each side: 750 + 2 * 197 = 1144 and 562 + 2 * 150 =
  // 862.
  EXPECT_EQ(l.width, 1144);
  EXPECT_EQ(l.height, 862);
  // Every home stands on the identity point of its handle.
  for (int i = 0; i < kFrameHandles; ++i)
    EXPECT_EQ(HandlePoint(l.home[i], l), IdentityPoint(FrameHandle(i), 750, 562)) << i;
  // Handles are 13 pixels square and centred 6 pixels off their point, so the bottom-right home is
  // the last picture pixel plus the margins, minus 6: (940, 705).
  EXPECT_EQ(l.home[pRB], QPoint(1144 - 1 - 197 - 6, 862 - 1 - 150 - 6));
  // A frame point maps to a handle position as point + margin - 6: 10 + 197 - 6 = 201 and -20 +
  // 150 - 6 = 124.
  EXPECT_EQ(HandlePlace({10, -20}, l), QPoint(201, 124));
}

TEST(FrameLayout, HandleClamps) {
  const FrameLayout l = FrameLayoutFor(750, 562);  // 1144 x 862, mx 197, my 150, ex 260, ey 197
  struct {
    FrameHandle h;
    QPoint wanted, expected;
  } cases[] = {
      {pLT, {0, 0}, {13, 13}},          {pLT, {900, 900}, {457, 347}},      {pRT, {0, 0}, {687, 13}},
      {pRT, {2000, -5}, {1131, 13}},    {pLB, {0, 0}, {13, 515}},           {pRB, {2000, 2000}, {1131, 849}},
      {pL, {-50, 0}, {13, 160}},        {pL, {100, 900}, {100, 689}},       {pR, {0, 400}, {687, 400}},
      {pT, {0, 0}, {207, 13}},          {pT, {5000, 100}, {924, 100}},      {pB, {500, 0}, {500, 515}},
      {pB, {500, 5000}, {500, 849}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampHandle(c.h, c.wanted, l), c.expected) << c.h;
}

TEST(FrameLayout, EdgeBendsAreZeroAtHome) {
  for (FrameHandle h : {pL, pT, pR, pB}) {
    const EdgeBend b = EdgeBendFor(h, IdentityPoint(h, 640, 480), 640, 480);
    EXPECT_EQ(b.depth, 0) << h;
  }
  // The right edge's identity x is 639, so a point at x 600 bends it 600 - 639 = -39. The position
  // is the point's y and the length is the picture height.
  const EdgeBend r = EdgeBendFor(pR, {600, 100}, 640, 480);
  EXPECT_EQ(r.side, kRightEdge);
  EXPECT_EQ(r.depth, -39);
  EXPECT_EQ(r.position, 100);
  EXPECT_EQ(r.length, 480);
}

using FrameWindowTest = SteerWindowTest;

TEST_F(FrameWindowTest, WindowAndMask) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  ASSERT_NE(f.FrameWin, nullptr);
  EXPECT_EQ(f.TformN, f.FrameWin);
  EXPECT_TRUE(f.FrameWin->windowFlags() & Qt::FramelessWindowHint);
  // Above its own main window only, as its transient (the X server tests check the window manager's side).
  EXPECT_FALSE(f.FrameWin->windowFlags() & Qt::WindowStaysOnTopHint);
  // Only the Tool bits of the window type are compared, masked out of the full flags.
  EXPECT_EQ(f.FrameWin->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  f.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.FrameWin->isVisible(); }));
  EXPECT_EQ(f.FrameWin->windowHandle()->transientParent(), f.windowHandle());
  // For the 640 x 480 photo the margins are 170 and 130, giving a 980 x 740 window.
  EXPECT_EQ(f.FrameWin->size(), QSize(2 * 170 + 640, 2 * 130 + 480));
  QRegion handles;
  for (int i = 0; i < kFrameHandles; ++i) handles += QRect(f.FrameWin->Layout().home[i], QSize(13, 13));
  // The mask is the union of the eight handle squares, so only the handles belong to the window's
  // shape.
  EXPECT_EQ(f.FrameWin->mask(), handles);
  EXPECT_EQ(f.FrameWin->mask().rectCount(), 8);
}

TEST_F(FrameWindowTest, HandlesBendThePhotoAndRightClickPutsThemBack) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  const Bitmap32 before = f.Dst->Bitmap();
  QWidget* lt = f.FrameWin->Handle(pLT);
  const QPoint home = lt->pos();
  // Touching a handle without moving it moves nothing.
  Mouse(lt, QEvent::MouseButtonPress, {6, 6}, Qt::LeftButton, Qt::LeftButton);
  Mouse(lt, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::LeftButton);
  Mouse(lt, QEvent::MouseButtonRelease, {6, 6}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(CornersMoved(f.Geometry, f.Frame));

  Mouse(lt, QEvent::MouseButtonPress, {6, 6}, Qt::LeftButton, Qt::LeftButton);
  Mouse(lt, QEvent::MouseMove, {36, 26}, Qt::NoButton, Qt::LeftButton);
  // The release is reported at the press point in handle coordinates, since the handle has already
  // moved with the drag; the move of (30, 20) sets both the handle and TL.
  Mouse(lt, QEvent::MouseButtonRelease, {6, 6}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(lt->pos(), home + QPoint(30, 20));
  EXPECT_EQ(f.Frame.TL, (FramePoint{30, 20}));
  EXPECT_TRUE(CornersMoved(f.Geometry, f.Frame));
  EXPECT_NE(f.Dst->Bitmap(), before);
  EXPECT_FALSE(f.FBusy);
  EXPECT_TRUE(f.FrameWin->mask().contains(QRect(lt->pos(), QSize(13, 13))));
  // The mask follows the moved handle and no longer covers its home.
  EXPECT_FALSE(f.FrameWin->mask().contains(home));

  // An edge handle bends its side.
  QWidget* r = f.FrameWin->Handle(pR);
  Mouse(r, QEvent::MouseButtonPress, {6, 6}, Qt::LeftButton, Qt::LeftButton);
  Mouse(r, QEvent::MouseMove, {-34, 6}, Qt::NoButton, Qt::LeftButton);
  Mouse(r, QEvent::MouseButtonRelease, {6, 6}, Qt::LeftButton, Qt::NoButton);
  // Dragging pR left by 40 puts R at (639 - 40, 240).
  EXPECT_EQ(f.Frame.R, (FramePoint{599, 240}));
  EXPECT_TRUE(EdgeMidpointsMoved(f.Geometry, f.Frame));
  const Bitmap32 bent = f.Dst->Bitmap();

  // Right clicks put each handle and its point back and render again.
  Mouse(lt, QEvent::MouseButtonPress, {6, 6}, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(lt->pos(), home);
  EXPECT_EQ(f.Frame.TL, (FramePoint{0, 0}));
  EXPECT_NE(f.Dst->Bitmap(), bent);
  Mouse(r, QEvent::MouseButtonPress, {6, 6}, Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(EdgeMidpointsMoved(f.Geometry, f.Frame));
  // With both points put back, the bitmap equals the one before any drag.
  EXPECT_EQ(f.Dst->Bitmap(), before);
}

// The right button puts back that handle's point and nothing else: a later
// press on a vertical setter must not move a corner the click never touched.
TEST_F(FrameWindowTest, RightClickOnACornerPutsBackOnlyItsPoint) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  TSetter* ly = f.FrameSetterSet->Setter("Setter_LY");
  TSetter* ry = f.FrameSetterSet->Setter("Setter_RY");
  // Each setter is driven the way a drag on it would be: OnInitChange, the new value, then
  // OnFinishChange.
  for (auto [setter, value] : {std::pair{ly, 60.0f}, {ry, 70.0f}}) {
    Fire(setter->OnInitChange, setter);
    setter->SetValue(value);
    Fire(setter->OnFinishChange, setter);
  }
  const ProjectionFrame before = f.Frame;
  ClickOn(f.FrameWin->Handle(pLT), {6, 6}, Qt::RightButton);
  EXPECT_EQ(f.Frame.TL, (FramePoint{0, 0}));
  EXPECT_EQ(f.Frame.TR, before.TR);
  EXPECT_EQ(f.Frame.BL, before.BL);
  EXPECT_EQ(f.Frame.BR, before.BR);
  // Resetting TL leaves the vertical setters' values as they were.
  EXPECT_EQ(ly->Value(), 60);
  EXPECT_EQ(ry->Value(), 70);
  // A later press on LY must not reapply a value to BL, which the right click never touched.
  Fire(ly->OnInitChange, ly);
  EXPECT_EQ(f.Frame.BL, before.BL);
}

// A right click on a corner setter's drum puts its corners back and leaves the
// geometry as fresh as a finished drag does: a tone control that renders on
// the current geometry shows the frame at identity, as saving would.
TEST_F(FrameWindowTest, RightClickOnACornerSetterLeavesTheGeometryFresh) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  f.findChild<TSetter*>("Setter_Fg")->SetValue(50);
  TSetter* ln = f.FrameSetterSet->Setter("Setter_LN");
  // A drag of 20 pixels on the setter widget itself moves LN off its start value.
  DragOn(ln, {4, 40}, {4, 20});
  ASSERT_TRUE(CornersMoved(f.Geometry, f.Frame));
  ClickOn(ln, {4, 40}, Qt::RightButton);
  EXPECT_EQ(ln->Value(), 0);
  EXPECT_FALSE(CornersMoved(f.Geometry, f.Frame));
  // With the corners at identity, the current work bitmap equals the preview source.
  EXPECT_EQ(*f.FCurrentWork, f.FPreviewSource);
  const Bitmap32 reset = f.Dst->Bitmap();
  f.findChild<TQelPropsCB*>("sbKowahar")->SetChecked(true);
  const Bitmap32 smoothed = f.Dst->Bitmap();
  // Toggling sbKowahar renders on the current geometry; a full render must show the same picture.
  f.RenderPreviewFull();
  EXPECT_EQ(smoothed, f.Dst->Bitmap());
  f.findChild<TQelPropsCB*>("sbKowahar")->SetChecked(false);
  EXPECT_EQ(f.Dst->Bitmap(), reset);
}

TEST_F(FrameWindowTest, HandlesStayInTheirBoxes) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  QWidget* t = f.FrameWin->Handle(pT);
  Mouse(t, QEvent::MouseButtonPress, {6, 6}, Qt::LeftButton, Qt::LeftButton);
  Mouse(t, QEvent::MouseMove, {6 - 1000, 6 - 1000}, Qt::NoButton, Qt::LeftButton);
  Mouse(t, QEvent::MouseButtonRelease, {6, 6}, Qt::LeftButton, Qt::NoButton);
  const FrameLayout& l = f.FrameWin->Layout();
  // The handle is held at its box's corner: the left end mx + 10 and the top 13 pixels.
  EXPECT_EQ(t->pos(), QPoint(l.mx + 10, 13));
  // The point is the handle position + 6 - margins: x = 10 + 6 = 16, y = 13 + 6 - my.
  EXPECT_EQ(f.Frame.T, (FramePoint{l.mx + 10 + 6 - l.mx, 13 + 6 - l.my}));
}

TEST_F(FrameWindowTest, CornerSetters) {
  ScopedScriptedDialogs script;
  TForm1& f = Open();
  TSetter* ln = f.FrameSetterSet->Setter("Setter_LN");
  TSetter* rn = f.FrameSetterSet->Setter("Setter_RN");
  TSetter* an = f.FrameSetterSet->Setter("Setter_AN");
  TSetter* ly = f.FrameSetterSet->Setter("Setter_LY");
  ASSERT_TRUE(ln && rn && an && ly);
  // The corner setters reach 160 pixels beyond the picture on each side, and RN starts on the last
  // column, 639.
  EXPECT_EQ(ln->Min(), -160);
  EXPECT_EQ(rn->Max(), 639 + 160);
  EXPECT_EQ(rn->Value(), 639);
  EXPECT_FALSE(CornersMoved(f.Geometry, f.Frame));

  const Bitmap32 before = f.Dst->Bitmap();
  const QPoint lbHome = f.FrameWin->Handle(pLB)->pos();
  Fire(ln->OnInitChange, ln);
  EXPECT_FALSE(CornersMoved(f.Geometry, f.Frame));  // pressed at its initial value: identity
  ln->SetValue(20);
  Fire(ln->OnFinishChange, ln);
  EXPECT_EQ(f.Frame.TL.x, 20);
  // LN moves TL and BL in opposite directions: 20 gives TL.x = 20 and BL.x = -20, and the LB
  // handle follows BL.
  EXPECT_EQ(f.Frame.BL.x, -20);
  EXPECT_EQ(f.FrameWin->Handle(pLB)->pos(), lbHome - QPoint(20, 0));
  EXPECT_NE(f.Dst->Bitmap(), before);

  Fire(ly->OnInitChange, ly);
  ly->SetValue(60);
  // LY measures from 50: 60 moves TL up by 10 and BL down by 10.
  EXPECT_EQ(f.Frame.TL.y, -10);
  EXPECT_EQ(f.Frame.BL.y, 479 + 10);

  // All corners: the left and right setters follow without running their own handlers.
  Fire(an->OnInitChange, an);
  // Pressing AN resets the left corners' y and LY to 50 before it applies its own value.
  EXPECT_EQ(f.Frame.TL.y, 0);
  EXPECT_EQ(ly->Value(), 50);
  an->SetValue(-7);
  EXPECT_EQ(ln->Value(), -7);
  EXPECT_EQ(rn->Value(), 639 - 7);
  EXPECT_EQ(f.Frame.TL, (FramePoint{-7, 0}));
  // AN = -7 moves the left corners as LN does and the right corners as RN = 632 does: TR.x = 639 +
  // 7 = 646 and BR.x = 632.
  EXPECT_EQ(f.Frame.TR, (FramePoint{646, 0}));
  EXPECT_EQ(f.Frame.BR, (FramePoint{632, 479}));
  EXPECT_FALSE(f.FCornerDragLock);

  // Fill angles: sin((V - 50) / 50).
  TSetter* fill = f.FrameSetterSet->Setter("SetterKUx0");
  fill->SetValue(100);
  // sin((100 - 50) / 50) = sin(1) = 0.841471; at 50 the angle is 0.
  EXPECT_NEAR(f.Geometry.FillSinLeft, 0.841471f, 1e-6);
  fill->SetValue(50);
  EXPECT_EQ(f.Geometry.FillSinLeft, 0.0f);
}

}  // namespace
}  // namespace plenvu
