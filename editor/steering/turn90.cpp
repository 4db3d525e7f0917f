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

namespace {

// The preview's bitmaps at a new size. They are all made before anything of
// the window changes, and the old ones are kept until the new preview is
// rendered: a rebuild short of memory puts the old ones back.
struct PreviewBuffers {
  Bitmap32 source, workA, workB, workC, display, dragCopy;
};

PreviewBuffers MakePreviewBuffers(const Bitmap32& photo, int w, int h) {
  PreviewBuffers b;
  b.source = ScaleAreaAverage(photo, w, h);
  for (Bitmap32* buffer : {&b.workA, &b.workB, &b.workC, &b.dragCopy}) buffer->SetSize(w, h);
  b.display.SetSize(w, h, ClearColour);
  return b;
}

void SwapPreviewBuffers(TForm1& form, PreviewBuffers& b) {
  using std::swap;
  swap(form.Bitmaps.PreviewSource, b.source);
  swap(form.Bitmaps.WorkA, b.workA);
  swap(form.Bitmaps.WorkB, b.workB);
  swap(form.Bitmaps.WorkC, b.workC);
  swap(form.Bitmaps.Display, b.display);
  swap(form.FDragCopy, b.dragCopy);
}

}  // namespace

void RebuildPreview(TForm1& form, Bitmap32* photo) {
  const Bitmap32& full = photo ? *photo : form.FFullSource;
  const int W = full.Width(), H = full.Height();
  const bool small = form.sb_BS && form.sb_BS->isChecked();
  const PreviewSize size = RebuiltPreviewSize(W, H, HoldingMonitor(form), form.FrameHeight(), small, form.PanelGamma->width());
  const int w = size.width, h = size.height;
  PreviewBuffers buffers = MakePreviewBuffers(full, w, h);

  // The new preview is rendered before the view, the window and the frame
  // window take its size. Short of memory before then, the bitmaps and the
  // photo go back here; the values are the event boundary's to put back, and
  // they need the preview of the size they were kept with.
  SwapPreviewBuffers(form, buffers);
  if (photo) std::swap(form.FFullSource, *photo);
  try {
    form.Frame.Reset(w, h);
    form.Geometry.FPreviewToFullScale = float(double(W) / w);
    form.Geometry.PreviewWidth = w;
    form.Geometry.PreviewHeight = h;
    form.Geometry.sbMiddleNar = Settings().GetValue("sbMiddleNar") != "N";
    form.FCornerDragLock = false;
    form.FCropRect = {-1, -1, w, h};
    form.Geometry.ResetOvershoot();
    form.FCurrentWork = &form.FPreviewSource;
    form.engine.Params.SaveNeeded = true;
    form.Geometry.FRenderLock = false;
    form.RenderPreviewFull();
  } catch (...) {
    SwapPreviewBuffers(form, buffers);
    if (photo) std::swap(form.FFullSource, *photo);
    throw;
  }

  // Laid out under the lock: the corner setters' new ranges only move the
  // frame to where its reset put it, without a render of their own.
  form.Geometry.FRenderLock = true;
  ScopeExit unlock([&form] { form.Geometry.FRenderLock = false; });
  form.Dst->setFixedSize(w, h);
  // The window's minimum still holds the old view size until its layouts run;
  // without this a smaller preview would leave the window at its old size.
  form.centralWidget()->layout()->activate();
  form.layout()->activate();
  form.resize(form.PanelGamma->width() + w, form.sb->sizeHint().height() + h);
  if (auto* ikn = form.findChild<TQelPropsCB*>("sbMiddleNar")) ikn->SetChecked(form.Geometry.sbMiddleNar);
  if (form.FrameSetterSet) form.FrameSetterSet->SetRanges(w);
  form.UpdateSizeLabel();
  form.FormShow();
  if (form.FrameWin) form.FrameWin->InicjujPanele();
}

void sbRotate90Click(TForm1& form, bool counter_clockwise) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  form.Geometry.FRenderLock = true;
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
  Bitmap32 turned = TurnedBy90(form.FFullSource, counter_clockwise);
  TAdjustParams& p = form.engine.Params;
  p.ProjectionX = p.ProjectionY = 0;
  p.RotationDeg = 0;
  RebuildPreview(form, &turned);
}

void sb_BSClick(TForm1& form) {
  const bool down = form.sb_BS && form.sb_BS->isChecked();
  const std::string setting = Settings().GetValue("sb_BS");
  Settings().SetValue("sb_BS", down ? "T" : "N");
  QApplication::setOverrideCursor(Qt::WaitCursor);
  form.Geometry.FRenderLock = true;
  ScopeExit restore([&] {
    form.Geometry.FRenderLock = false;
    if (form.FrameWin && form.isVisible()) form.FrameWin->FormShow();
    QApplication::restoreOverrideCursor();
    form.activateWindow();
  });
  try {
    RebuildPreview(form);
  } catch (...) {
    // The setting says what the preview shows; the button is the event
    // boundary's to put back.
    Settings().SetValue("sb_BS", setting);
    throw;
  }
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
