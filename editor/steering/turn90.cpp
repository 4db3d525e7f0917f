#include "editor/steering/turn90.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "editor/image_io/exif_orientation.h"
#include "editor/steering/frame_setters.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "engine/resample.h"
#include "framework/dialogs/info_bar.h"
#include "framework/settings/install.h"
#include "framework/notify_event.h"
#include "framework/controls/props_check_box.h"
#include "framework/scope_exit.h"

namespace plenvu {

Bitmap32 TurnedBy90(const Bitmap32& picture, bool counter_clockwise) {
  // The turns a camera's orientation asks for: 8 is a quarter counter-clockwise, 6 clockwise.
  return UprightPicture(picture, counter_clockwise ? 8 : 6);
}

PreviewSize RebuiltPreviewSize(int photo_width, int photo_height, const MonitorRect& monitor, int frame_height,
                               bool small_window, int column_width) {
  PreviewSize out = FitPreview(photo_width, photo_height, monitor, frame_height, small_window, column_width);
  out.width = std::max(out.width, 1);
  out.height = std::max(out.height, 1);
  return out;
}

namespace {

// The monitor that holds the window's centre, else the one it started on.
MonitorRect HoldingMonitor(const TForm1& form) {
  const std::vector<MonitorRect>& list = form.MonitorList();
  if (list.empty()) return {0, 0, 1024, 768};
  const QPoint c = form.frameGeometry().center();
  for (const MonitorRect& m : list)
    if (c.x() >= m.x && c.x() < m.x + m.width && c.y() >= m.y && c.y() < m.y + m.height) return m;
  return list[std::clamp(form.MonitorIndex(), 0, int(list.size()) - 1)];
}

}  // namespace

void RebuildPreview(TForm1& form) {
  const int W = form.FFullSource.Width(), H = form.FFullSource.Height();
  const bool small = form.sb_BS && form.sb_BS->isChecked();
  const PreviewSize size = RebuiltPreviewSize(W, H, HoldingMonitor(form), form.FrameHeight(), small, form.PanelGamma->width());
  const int w = size.width, h = size.height;

  form.Frame.Reset(w, h);
  form.Dst->SetupBitmap(w, h);
  form.Geometry.FPreviewToFullScale = float(double(W) / w);
  form.Geometry.PreviewWidth = w;
  form.Geometry.PreviewHeight = h;
  // The window's minimum still holds the old view size until its layouts run;
  // without this a smaller preview would leave the window at its old size.
  form.centralWidget()->layout()->activate();
  form.layout()->activate();
  form.resize(form.PanelGamma->width() + w, form.sb->sizeHint().height() + h);
  form.Geometry.sbMiddleNar = Settings().GetValue("sbMiddleNar") != "N";
  if (auto* ikn = form.findChild<TQelPropsCB*>("sbMiddleNar")) ikn->SetChecked(form.Geometry.sbMiddleNar);
  if (form.FrameSetterSet) form.FrameSetterSet->SetRanges(w);
  form.FCornerDragLock = false;
  form.FCropRect = {-1, -1, w, h};
  form.Geometry.ResetOvershoot();

  form.FPreviewSource = ScaleAreaAverage(form.FFullSource, w, h);
  form.FCurrentWork = &form.FPreviewSource;
  for (Bitmap32* b : {&form.Bitmaps.WorkA, &form.Bitmaps.WorkB, &form.Bitmaps.WorkC, &form.FDragCopy})
    b->SetSize(w, h);
  form.UpdateSizeLabel();
  form.FormShow();
  if (form.FrameWin) form.FrameWin->InicjujPanele();

  form.engine.Params.SaveNeeded = true;
  form.Geometry.FRenderLock = false;
  form.RenderPreviewFull();
}

void sbRotate90Click(TForm1& form, bool counter_clockwise) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  form.Geometry.FRenderLock = true;
  TAdjustParams& p = form.engine.Params;
  p.ProjectionX = p.ProjectionY = 0;
  p.RotationDeg = 0;
  std::unique_ptr<TFormInfoNB> bar = ShowInfoBar("Obracam, proszę czekać <-<--<-----");
  const bool frameShown = form.FrameWin && form.FrameWin->isVisible();
  if (form.FrameWin) form.FrameWin->hide();
  // Lock, cursor, info bar and frame window come back whichever way this ends.
  ScopeExit restore([&] {
    form.Geometry.FRenderLock = false;
    bar.reset();
    if (form.FrameWin && (frameShown || form.isVisible())) form.FrameWin->FormShow();
    QApplication::restoreOverrideCursor();
    form.activateWindow();
  });
  form.FFullSource = TurnedBy90(form.FFullSource, counter_clockwise);
  RebuildPreview(form);
}

void sb_BSClick(TForm1& form) {
  const bool down = form.sb_BS && form.sb_BS->isChecked();
  Settings().SetValue("sb_BS", down ? "T" : "N");
  QApplication::setOverrideCursor(Qt::WaitCursor);
  form.Geometry.FRenderLock = true;
  ScopeExit restore([&] {
    form.Geometry.FRenderLock = false;
    if (form.FrameWin && form.isVisible()) form.FrameWin->FormShow();
    QApplication::restoreOverrideCursor();
    form.activateWindow();
  });
  RebuildPreview(form);
}

void BuildTurnButtons(TForm1& form) {
  auto* bar = new QWidget(form.sb);
  bar->setObjectName("PanelTurn");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto button = [&](const char* name, const QString& text, const char* hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    // The arrow keys belong to the window.
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
  };
  form.sbRotate90 = button("sbRotate90", QString::fromUtf8("↺"), "Obróć w lewo");
  form.sbRotate_90 = button("sbRotate_90", QString::fromUtf8("↻"), "Obróć w prawo");
  form.sb_BS = button("sb_BS", "M", "małe okno programu");
  form.sb_BS->setCheckable(true);
  form.sb_BS->setChecked(Settings().GetValue("sb_BS") == "T");
  form.AddToOutputRow(3, bar);
  QObject::connect(form.sbRotate90, &QToolButton::clicked, &form, [&form] {
    GuardEvent([&] { sbRotate90Click(form, true); });
  });
  QObject::connect(form.sbRotate_90, &QToolButton::clicked, &form, [&form] {
    GuardEvent([&] { sbRotate90Click(form, false); });
  });
  QObject::connect(form.sb_BS, &QToolButton::clicked, &form, [&form] { GuardEvent([&] { sb_BSClick(form); }); });
}

}  // namespace plenvu
