#include <QDialog>
#include <QLabel>
#include <QSpinBox>
#include <QToolTip>
#include <QWindow>

#include "editor/steering/image_view.h"
#include "framework/controls/gauge.h"
#include "framework/controls/hint_window.h"
#include "framework/controls/progress.h"
#include "framework/controls/props_check_box.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/info_bar.h"
#include "xserver/x_fixture.h"

namespace plenvu {
namespace {

// What the X server shows of a window the moment its owner goes back to work,
// without the event loop having run in between.
QImage OnScreenNow(XProbe& x, const QWidget& window) {
  XProbe::SyncQt();
  return x.Grab(XProbe::Id(window));
}

TEST_F(RealWindows, ProgressWindowShowsItsGaugeBeforeThePassGoesOn) {
  auto form = OpenMainWindow();
  // The HDR pass of the preview: start, a few steps, and the screen read after each.
  form->ProgressStart("HDR: ", 10);
  TProgress& progress = *form->Progress->Current();
  QImage shown = OnScreenNow(x, progress.Form());
  Shot("progress-start", shown);
  EXPECT_EQ(shown, progress.Gauge().Picture().convertToFormat(QImage::Format_RGB32)) << "HDR: 0/10 not on screen";
  form->ProgressStep(3);
  shown = OnScreenNow(x, progress.Form());
  Shot("progress-3", shown);
  EXPECT_EQ(progress.Gauge().Text(), "HDR: 3/10");
  EXPECT_EQ(shown, progress.Gauge().Picture().convertToFormat(QImage::Format_RGB32)) << "HDR: 3/10 not on screen";
  form->ProgressEnd();
}

TEST_F(RealWindows, InfoBarShowsItsTextBeforeTheWorkGoesOn) {
  auto bar = ShowInfoBar("Obracam, proszę czekać <-<--<-----");
  const QImage shown = OnScreenNow(x, *bar);
  Shot("info-bar", shown);
  // Compared with the bar's own rendering: yellow ground, the blue text on it.
  EXPECT_EQ(shown, bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
  int blue = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int xx = 0; xx < shown.width(); ++xx) blue += QColor(shown.pixel(xx, y)).blue() > 200 && QColor(shown.pixel(xx, y)).red() < 100;
  EXPECT_GT(blue, 100) << "no text on the bar";
}

// The crop lines warn in red when the output size would enlarge the crop,
// and say so as soon as "max" is ticked or unticked, not at the next render.
TEST_F(RealWindows, CropLinesTakeTheOutputSizeAtOnce) {
  ScopedScriptedDialogs script;
  auto form = OpenMainWindow();
  ASSERT_EQ(form->Geometry.FPreviewToFullScale, 1.0f);
  // A 300 x 250 crop, as the crop drag leaves it.
  form->FCropRect = {100, 100, 400, 350};
  form->UpdateSizeLabel();
  form->Dst->update();
  // A point of the left crop line clear of the guide grid and the frame's handles.
  const QPoint onLine = form->Dst->mapToGlobal(QPoint(100, 107));
  const auto shows = [&](QColor colour) {
    return WaitFor([&] {
      XProbe::SyncQt();
      const QImage screen = x.Grab(x.Root());
      return screen.valid(onLine) && QColor(screen.pixel(onLine)) == colour;
    });
  };
  ASSERT_TRUE(shows(Qt::yellow)) << "the crop line never came up yellow";
  // "max" ticked by a real click, and 1000 typed into the size window.
  script->Push([](QDialog& d) {
    d.findChild<QSpinBox*>()->setValue(1000);
    d.accept();
    return int(QDialog::Accepted);
  });
  const QPoint box = form->sbMax->mapToGlobal(QPoint(6, form->sbMax->height() / 2));
  x.Click(box, 1);
  ASSERT_TRUE(WaitFor([&] { return form->sbMax->Checked(); })) << "the click did not tick \"max\"";
  EXPECT_EQ(form->ResizeValue(), 1000);
  EXPECT_TRUE(shows(Qt::red)) << "the crop line stays yellow though 1000 pixels would enlarge the crop";
  Shot("crop-lines-max", x.Grab(XProbe::Id(*form)));
  x.Click(box, 1);
  ASSERT_TRUE(WaitFor([&] { return !form->sbMax->Checked(); })) << "the click did not untick \"max\"";
  EXPECT_TRUE(shows(Qt::yellow)) << "the crop line stays red with the output size off";
  EXPECT_EQ(script->Unanswered(), 0);
}

// The hint on the real screen has the palette's hint ground under its text, not a window's grey.
TEST_F(RealWindows, HintIsPaintedInTheHintColour) {
  TMyHint& hint = Hint();
  hint.ShowAt({200, 200}, "podpowiedź\ndruga linia");
  const QColor base = hint.palette().color(QPalette::Inactive, QPalette::Window);
  EXPECT_EQ(base, QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase));
  // Asked of the shown window itself: Qt makes a tool tip's X window anew when it shows it, and the
  // widget's own id may still name the first one.
  const auto id = [&] { return xcb_window_t(hint.windowHandle()->winId()); };
  QImage shown;
  const bool painted = WaitFor([&] {
    if (!x.Viewable(id())) return false;
    shown = x.Grab(id());
    return !shown.isNull() && QColor(shown.pixel(1, 1)) == base;
  });
  Shot("hint", shown);
  hint.hide();
  ASSERT_FALSE(shown.isNull()) << "the hint never reached the screen";
  EXPECT_TRUE(painted) << "corner " << QColor(shown.pixel(1, 1)).name().toStdString() << ", hint colour "
                       << base.name().toStdString();
  int ground = 0, ink = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int xx = 0; xx < shown.width(); ++xx) {
      const QColor c(shown.pixel(xx, y));
      ground += c == base;
      ink += c.lightness() < 100;
    }
  EXPECT_GT(ground, shown.width() * shown.height() / 2);
  EXPECT_GT(ink, 20) << "no text on the hint";
}

}  // namespace
}  // namespace plenvu
