#include "editor/steering/steering.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "editor/steering/cursors.h"
#include "editor/steering/frame_setters.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/steering/overlay.h"
#include "editor/tools/speed_button.h"
#include "editor/tools/tool_column.h"
#include "editor/steering/turn90.h"
#include "editor/tools/white_balance_panel.h"
#include "framework/settings/install.h"
#include "framework/notify_event.h"
#include "framework/controls/props_check_box.h"
#include "framework/scope_exit.h"

namespace plenvu {

bool ArrowKeyStep(TAdjustParams& p, ArrowKey key, bool shift, bool ctrl, int w, int h) {
  const TAdjustParams before = p;
  const bool sideways = key == ArrowKey::Left || key == ArrowKey::Right;
  const int sign = key == ArrowKey::Left || key == ArrowKey::Up ? 1 : -1;
  if (sideways && shift) {
    if (sign < 0 && p.ProjectionX > -(w / 10)) --p.ProjectionX;
    if (sign > 0 && p.ProjectionX < w / 10) ++p.ProjectionX;
  } else if (sideways) {
    p.RotationDeg = std::clamp(p.RotationDeg + sign * (ctrl ? 0.1f : 0.5f), -30.0f, 30.0f);
  } else {
    if (sign < 0 && p.ProjectionY > -(h / 8)) --p.ProjectionY;
    if (sign > 0 && p.ProjectionY < h / 8) ++p.ProjectionY;
  }
  return p.RotationDeg != before.RotationDeg || p.ProjectionX != before.ProjectionX ||
         p.ProjectionY != before.ProjectionY;
}

float DragRotation(float angle, int dy, int x, int w) {
  const double arm = w / 2.0 - x;
  if (arm == 0) return angle;
  const double ratio = dy / arm;
  if (ratio < -1 || ratio > 1) return angle;
  // Degrees of a quarter turn per half turn of the arcsine: the drag turns
  // half as fast as the pointer's angle about the centre.
  return float(std::clamp(angle + std::asin(ratio) / std::numbers::pi * 90.0, -30.0, 30.0));
}

int DragProjection(int counter, int delta, int limit) { return std::clamp(counter - delta, -limit, limit); }

void DragCropEdge(IntRect& crop, int edge, int x, int y, int vw, int vh) {
  switch (edge) {
    case crK_T:
      if (y < crop.bottom - 50 && y >= -1) crop.top = y;
      break;
    case crK_B:
      if (y > crop.top + 50 && y < vh + 1) crop.bottom = y;
      break;
    case crK_L:
      if (x < crop.right - 100 && x >= -1) crop.left = x;
      break;
    case crK_R:
      if (x > crop.left + 100 && x < vw + 1) crop.right = x;
      break;
    default:
      break;
  }
}

namespace {

bool IsCropEdge(int cursor) { return cursor == crK_L || cursor == crK_R || cursor == crK_T || cursor == crK_B; }
bool IsRotation(int cursor) { return cursor == crRL || cursor == crRP; }
bool IsProjection(int cursor) { return cursor == crKP || cursor == crKPP; }

std::optional<ArrowKey> ArrowOf(int key) {
  switch (key) {
    case Qt::Key_Left: return ArrowKey::Left;
    case Qt::Key_Up: return ArrowKey::Up;
    case Qt::Key_Right: return ArrowKey::Right;
    case Qt::Key_Down: return ArrowKey::Down;
    default: return std::nullopt;
  }
}

// Controls that type text keep their letters.
bool TakesText(QObject* o) {
  return qobject_cast<QLineEdit*>(o) || qobject_cast<QAbstractSpinBox*>(o) || qobject_cast<QTextEdit*>(o);
}

}  // namespace

void InstallSteering(TForm1& form) {
  form.Steer = new Steering(form);
  form.FrameSetterSet = new FrameSetters(form);
  form.FrameWin = new FrameWindow(form);
  form.TformN = form.FrameWin;
  BuildTurnButtons(form);
}

Steering::Steering(TForm1& form) : QObject(&form), form_(form) {
  setObjectName("Steering");
  cropButton_ = form_.sbKadrr;
  if (form_.Tools) {
    whiteBalancePick_ = form_.Tools->WhiteBalance().sbBB;
    huePick_ = form_.Tools->Button("sbN");
  }
  ImageView& view = *form_.Dst;
  view_ = &view;
  view.OnPaintOverlay = [this](QPainter& p) { PaintOverlay(p); };
  view.OnMouseDown = [this](QMouseEvent* e) {
    GuardEvent([&] {
      DstMouseDown(e->button(), e->buttons(), e->modifiers(), int(std::floor(e->position().x())),
                   int(std::floor(e->position().y())));
    });
  };
  view.OnMouseMove = [this](QMouseEvent* e) {
    GuardEvent([&] {
      HandleImageMouseMove(form_.Dst, e->buttons(), int(std::floor(e->position().x())),
                           int(std::floor(e->position().y())));
    });
  };
  view.OnMouseUp = [this](QMouseEvent*) { GuardEvent([&] { DstMouseUp(); }); };
  // The window sees its keys before its controls, wherever the focus is.
  qApp->installEventFilter(this);
}

Steering::~Steering() {
  if (view_) {
    view_->OnPaintOverlay = nullptr;
    view_->OnMouseDown = view_->OnMouseMove = view_->OnMouseUp = nullptr;
  }
}

bool Steering::Down(const QAbstractButton* b) { return b && b->isChecked(); }

void Steering::SetCursor(int number) {
  cursor_ = number;
  form_.Dst->setCursor(NamedCursor(number));
}

// --- overlay -------------------------------------------------------------------

void Steering::PaintOverlay(QPainter& p) {
  const Bitmap32& bitmap = form_.Dst->Bitmap();
  OverlayState s;
  s.width = bitmap.Width();
  s.height = bitmap.Height();
  s.crop = form_.FCropRect;
  s.scaleOn = form_.sbMax->Checked();
  s.longerSide = form_.ResizeValue();
  s.previewToFull = form_.Geometry.FPreviewToFullScale;
  s.projectionX = form_.engine.Params.ProjectionX;
  s.projectionY = form_.engine.Params.ProjectionY;
  s.title = Install().fullTitle;
  plenvu::PaintOverlay(p, s);
  if (DescribeAdjustments) {
    // Only a changed text goes to the status bar, so repaints stay cheap.
    const QString text = QString::fromStdString(DescribeAdjustments());
    if (form_.sb->currentMessage() != text) form_.sb->showMessage(text);
  }
}

// --- mouse ---------------------------------------------------------------------

void Steering::PrerenderDragCopy() {
  form_.Pipeline.PrerenderForGeometry();
  form_.FDragCopy = *form_.FCurrentWork;
}

void Steering::DstMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x,
                            int y) {
  if (Down(cropButton_)) {
    if (button == Qt::LeftButton) {
      form_.FCropRect = {x, y, x, y};
      form_.UpdateSizeLabel();
      form_.Dst->update();
    } else {
      form_.sbKadrr->setChecked(false);
      ShowZoneAndReadout(x, y);
    }
    return;
  }
  if (Down(whiteBalancePick_)) {
    whiteBalancePick_->setChecked(false);
    form_.RenderSourceAndPreview();
    return;
  }
  if (Down(huePick_)) huePick_->setChecked(false);
  if (button == Qt::RightButton && buttons == Qt::RightButton && mods == Qt::NoModifier) {
    TAdjustParams& p = form_.engine.Params;
    if (IsRotation(cursor_)) p.RotationDeg = 0;
    if (IsProjection(cursor_)) p.ProjectionX = p.ProjectionY = 0;
    form_.RenderPreviewFull();
    return;
  }
  if (IsRotation(cursor_) || IsProjection(cursor_)) {
    dragX_ = x;
    dragY_ = y;
    geometryDrag_ = true;
    PrerenderDragCopy();
  }
}

void Steering::DstMouseUp() {
  if (Down(cropButton_)) {
    form_.sbKadrr->setChecked(false);
    form_.UpdateSizeLabel();
    // A click without a drag leaves no crop.
    IntRect& c = form_.FCropRect;
    if (c.right - c.left < 2 || c.bottom - c.top < 2) {
      c = {-1, -1, form_.Dst->Bitmap().Width(), form_.Dst->Bitmap().Height()};
      form_.UpdateSizeLabel();
    }
    form_.Dst->update();
    return;
  }
  form_.FBusy = false;
  if (std::exchange(geometryDrag_, false)) EndGeometryDrag();
  CloseWhenFree();
}

void Steering::EndGeometryDrag() {
  if (form_.FBusy) return;
  form_.Geometry.ResetOvershoot();
  form_.RenderPreviewFull();
}

void Steering::ShowZoneAndReadout(int x, int y) {
  const Bitmap32& bitmap = form_.Dst->Bitmap();
  const TAdjustParams& p = form_.engine.Params;
  SetCursor(CursorZone(x, y, form_.FCropRect, bitmap.Width(), bitmap.Height(), p.ProjectionX, p.ProjectionY));
  if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) return;
  form_.setWindowTitle(QString::fromStdString(form_.FCaptionText + PixelReadout(bitmap.Pixel(x, y))));
}

void Steering::HandleImageMouseMove(QObject* sender, Qt::MouseButtons buttons, int x, int y) {
  const bool left = buttons & Qt::LeftButton;
  const int handle = FrameHandleOf(sender);
  // The tool modes belong to the view: a frame handle moves its point whatever mode the view is in.
  if (handle < 0 && Down(cropButton_)) {
    if (left) {
      IntRect& c = form_.FCropRect;
      if (x > c.left) c.right = x;
      else if (x < c.left) c.left = x;
      if (y > c.top) c.bottom = y;
      else if (y < c.top) c.top = y;
      form_.Dst->update();
    }
    form_.UpdateSizeLabel();
    return;
  }
  if (handle < 0 && Down(whiteBalancePick_)) {
    if (PointWhiteBalance) PointWhiteBalance(x, y);
    return;
  }
  if (handle < 0 && Down(huePick_)) {
    if (PickNeonHue) PickNeonHue(x, y);
    return;
  }
  if (handle >= 0) {
    // The handle already stands there: its point follows even when this step's render is skipped.
    FramePointOf(form_.Frame, FrameHandle(handle)) = {x, y};
  } else if (!left) {
    ShowZoneAndReadout(x, y);
    return;
  } else if (!geometryDrag_ && !IsCropEdge(cursor_)) {
    // The press did not start a drag (it ended a tool mode): there is no
    // drag copy of this state to move.
    return;
  }
  if (form_.FBusy) return;
  form_.FBusy = true;
  ScopeExit clear([this] { form_.FBusy = false; });
  if (sender == form_.Dst && IsCropEdge(cursor_)) {
    DragCropEdge(form_.FCropRect, cursor_, x, y, form_.Dst->width(), form_.Dst->height());
    form_.UpdateSizeLabel();
    form_.Dst->update();
    return;
  }
  GeometryDragStep(sender, x, y);
}

void Steering::GeometryDragStep(QObject* sender, int x, int y) {
  const int dx = x - dragX_, dy = y - dragY_;
  dragX_ = x;
  dragY_ = y;
  form_.Pipeline.SetCurrentBitmap(form_.FDragCopy);
  TAdjustParams& p = form_.engine.Params;
  const int w = form_.Dst->Bitmap().Width(), h = form_.Dst->Bitmap().Height();
  if (FrameHandleOf(sender) < 0) {
    if (IsRotation(cursor_)) p.RotationDeg = DragRotation(p.RotationDeg, dy, x, w);
    if (IsProjection(cursor_)) p.ProjectionY = DragProjection(p.ProjectionY, dy, h / 8);
    if (cursor_ == crKPP) p.ProjectionX = DragProjection(p.ProjectionX, dx, w / 8);
  }
  form_.Geometry.ResetOvershoot();
  form_.Pipeline.RenderGeometryOnly();
  form_.Dst->repaint();
  QCoreApplication::processEvents();
}

// --- keys ----------------------------------------------------------------------

bool Steering::FormKeyDown(int key, Qt::KeyboardModifiers mods) {
  if (key == Qt::Key_Escape) {
    closePending_ = true;
    CloseWhenFree();
    return true;
  }
  const std::optional<ArrowKey> arrow = ArrowOf(key);
  if (!arrow) return false;
  ArrowKeyLoop(*arrow, mods);
  return true;
}

void Steering::ArrowKeyLoop(ArrowKey key, Qt::KeyboardModifiers mods) {
  if (form_.FBusy) return;
  // Short of memory at any step, the event boundary puts the values back and
  // renders their preview again. Should memory stay short, that render fails
  // too: the view then shows the picture from before the key, kept here, as
  // giving it back needs no memory.
  Bitmap32 shown = form_.Bitmaps.Display;
  try {
    ArrowKeySteps(key, mods);
  } catch (...) {
    std::swap(form_.Bitmaps.Display, shown);
    form_.Dst->update();
    throw;
  }
}

void Steering::ArrowKeySteps(ArrowKey key, Qt::KeyboardModifiers mods) {
  bool shownAsSet = false;  // the view shows the last step's values
  {
    form_.FBusy = true;
    ScopeExit done([this] {
      form_.FBusy = false;
      form_.FKeyReleased = true;
    });
    if (form_.FKeyReleased) {
      PrerenderDragCopy();
      form_.FKeyReleased = false;
    }
    const int w = form_.Dst->Bitmap().Width(), h = form_.Dst->Bitmap().Height();
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    for (int pass = 0; !form_.FKeyReleased; ++pass) {
      shownAsSet = false;
      const bool changed = ArrowKeyStep(form_.engine.Params, key, shift, ctrl, w, h);
      if (changed || pass == 0) {
        form_.Geometry.ResetOvershoot();
        form_.Pipeline.SetCurrentBitmap(form_.FDragCopy);
        form_.Pipeline.RenderGeometryOnly();
        form_.Dst->repaint();
      }
      shownAsSet = true;
      if (OnKeyStep) OnKeyStep();
      QCoreApplication::processEvents();
      if (form_.FKeyReleased) break;
      WaitForRelease(pass == 0 ? KeyRepeatDelayMs : KeyRepeatIntervalMs);
    }
  }
  // Drawn from the preview source itself, the last step's picture already is
  // what the geometric stage would make again; the next key waits less. The
  // render runs here, not on the way out of a failed step, where a failure of
  // its own could not be reported.
  if (!(shownAsSet && form_.Pipeline.AnyGeometryActive() && form_.FDragCopy == form_.FPreviewSource &&
        !form_.Geometry.FRenderLock))
    EndGeometryDrag();
  CloseWhenFree();
}

// Paces the held key like the keyboard's own repeat, so that a tap turns by
// one step; the release ends the wait at once.
void Steering::WaitForRelease(int ms) {
  if (ms <= 0 || form_.FKeyReleased) return;
  QEventLoop wait;
  QTimer::singleShot(ms, &wait, &QEventLoop::quit);
  releaseWait_ = &wait;
  ScopeExit done([this] { releaseWait_ = nullptr; });
  wait.exec();
}

void Steering::KeyReleased() {
  form_.FKeyReleased = true;
  if (releaseWait_) releaseWait_->quit();
}

void Steering::FormKeyUp(int) { KeyReleased(); }

bool Steering::FormKeyPress(const QString& text) {
  if (text.size() != 1 || form_.FBusy) return false;
  switch (text.toUpper().at(0).unicode()) {
    case 'K': form_.sbKadrClick(); return true;
    case 'L': sbRotate90Click(form_, true); return true;
    case 'P':
    case 'R': sbRotate90Click(form_, false); return true;
    default: return false;
  }
}

// A lost release (focus gone, a dialog up, the window minimised) must not keep
// the key loop running; the frame window follows the main window by itself.
void Steering::FollowForm(int type) {
  if (type == QEvent::WindowDeactivate || type == QEvent::Hide) KeyReleased();
}

void Steering::CloseWhenFree() {
  if (!closePending_ || form_.FBusy) return;
  closePending_ = false;
  form_.close();
}

bool Steering::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == &form_) FollowForm(type);
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != &form_ || !form_.isEnabled()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  bool taken = false;
  // A key whose command failed has been dealt with: passed on, it would come
  // back through this filter for every parent of the focused widget and run
  // the command, and show its failure, once more each time.
  const bool ran = GuardEvent([&] {
    if (type == QEvent::KeyRelease) {
      // Held keys repeat as release and press pairs; only the real release ends the loop.
      if (!key->isAutoRepeat()) FormKeyUp(key->key());
      return;
    }
    if (key->isAutoRepeat() && (form_.FBusy || key->key() == Qt::Key_Escape)) {
      taken = ArrowOf(key->key()).has_value() || key->key() == Qt::Key_Escape;
      return;
    }
    taken = FormKeyDown(key->key(), key->modifiers());
    if (!taken && !TakesText(watched) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      taken = FormKeyPress(key->text());
  });
  return taken || !ran;
}

}  // namespace plenvu
