#include "editor/steering/frame_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "editor/steering/cursors.h"
#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/steering/steering.h"
#include "engine/curve_sampling.h"
#include "framework/notify_event.h"

namespace plenvu {

namespace {

constexpr const char* kHandleNames[kFrameHandles] = {"pLT", "pRT", "pLB", "pRB", "pL", "pT", "pR", "pB"};
constexpr int kHandleCursors[kFrameHandles] = {crNLT, crNRT, crNRT, crNLT, crK_DLR, crK_DTB, crK_DLR, crK_DTB};
constexpr const char* kHandleProperty = "frameHandle";

bool IsCorner(FrameHandle h) { return h <= pRB; }

}  // namespace

FrameLayout FrameLayoutFor(int w, int h) {
  FrameLayout l;
  l.mx = w / 4 + 10;
  l.my = h / 4 + 10;
  l.ex = w / 3 + 10;
  l.ey = h / 3 + 10;
  l.width = 2 * l.mx + w;
  l.height = 2 * l.my + h;
  // Homes stand on the identity frame: the right and bottom handles on the
  // picture's last column and row, so touching a handle moves nothing.
  const int left = l.mx - 6, right = l.width - 1 - l.mx - 6;
  const int top = l.my - 6, bottom = l.height - 1 - l.my - 6;
  const int middleX = l.width / 2 - 6, middleY = l.height / 2 - 6;
  l.home = {QPoint(left, top),    QPoint(right, top),   QPoint(left, bottom),   QPoint(right, bottom),
            QPoint(left, middleY), QPoint(middleX, top), QPoint(right, middleY), QPoint(middleX, bottom)};
  return l;
}

QRect HandleBox(FrameHandle handle, const FrameLayout& l) {
  const int w = l.width, h = l.height;
  // Columns and rows a handle may take: near its own side, or between the
  // corner rows or columns for the position along an edge.
  const int leftLo = 13, leftHi = l.mx + l.ex, rightLo = w - l.mx - l.ex, rightHi = w - 13;
  const int topLo = 13, topHi = l.my + l.ey, bottomLo = h - l.my - l.ey, bottomHi = h - 13;
  const int alongXLo = l.mx + 10, alongXHi = w - l.mx - 23, alongYLo = l.my + 10, alongYHi = h - l.my - 23;
  auto box = [](int x0, int x1, int y0, int y1) { return QRect(QPoint(x0, y0), QPoint(x1, y1)); };
  switch (handle) {
    case pLT: return box(leftLo, leftHi, topLo, topHi);
    case pRT: return box(rightLo, rightHi, topLo, topHi);
    case pLB: return box(leftLo, leftHi, bottomLo, bottomHi);
    case pRB: return box(rightLo, rightHi, bottomLo, bottomHi);
    case pL: return box(leftLo, leftHi, alongYLo, alongYHi);
    case pR: return box(rightLo, rightHi, alongYLo, alongYHi);
    case pT: return box(alongXLo, alongXHi, topLo, topHi);
    case pB: return box(alongXLo, alongXHi, bottomLo, bottomHi);
  }
  return {};
}

QPoint ClampHandle(FrameHandle handle, QPoint p, const FrameLayout& layout) {
  const QRect b = HandleBox(handle, layout);
  // A box turned inside out on a tiny preview holds the handle at its low end.
  return {std::max(b.left(), std::min(p.x(), b.right())), std::max(b.top(), std::min(p.y(), b.bottom()))};
}

FramePoint HandlePoint(QPoint p, const FrameLayout& l) { return {p.x() + 6 - l.mx, p.y() + 6 - l.my}; }
QPoint HandlePlace(FramePoint p, const FrameLayout& l) { return {p.x + l.mx - 6, p.y + l.my - 6}; }

FramePoint& FramePointOf(ProjectionFrame& f, FrameHandle handle) {
  FramePoint* points[kFrameHandles] = {&f.TL, &f.TR, &f.BL, &f.BR, &f.L, &f.T, &f.R, &f.B};
  return *points[handle];
}

FramePoint IdentityPoint(FrameHandle handle, int w, int h) {
  if (IsCorner(handle)) return IdentityCorners(w, h)[handle];
  return IdentityMidpoints(w, h)[handle - pL];
}

EdgeBend EdgeBendFor(FrameHandle handle, FramePoint p, int w, int h) {
  switch (handle) {
    case pL: return {kLeftEdge, float(p.x), float(p.y), float(h)};
    case pT: return {kTopEdge, float(p.y), float(p.x), float(w)};
    case pR: return {kRightEdge, float(p.x - (w - 1)), float(p.y), float(h)};
    case pB: return {kBottomEdge, float(p.y - (h - 1)), float(p.x), float(w)};
    default: return {};
  }
}

int FrameHandleOf(const QObject* object) {
  if (!object) return -1;
  const QVariant v = object->property(kHandleProperty);
  return v.isValid() ? v.toInt() : -1;
}

// One 13 x 13 handle: silver at home, yellow once moved.
class FrameHandlePanel : public QWidget {
 public:
  FrameHandlePanel(FrameWindow& window, FrameHandle handle) : QWidget(&window), window_(window), handle_(handle) {
    setObjectName(kHandleNames[handle]);
    setProperty(kHandleProperty, int(handle));
    setFixedSize(kHandleSize, kHandleSize);
    setCursor(NamedCursor(kHandleCursors[handle]));
  }
  void SetMoved(bool moved) {
    moved_ = moved;
    update();
  }
  bool Moved() const { return moved_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), moved_ ? QColor(Qt::yellow) : QColor(192, 192, 192));
    if (!IsCorner(handle_)) {
      p.setPen(Qt::black);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    GuardEvent([&] { window_.pLTMouseDown(handle_, e->button(), e->position().toPoint()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    GuardEvent([&] { window_.HandleMouseMove(handle_, e->position().toPoint()); });
  }
  void mouseReleaseEvent(QMouseEvent*) override { GuardEvent([&] { window_.pLTMouseUp(); }); }

 private:
  FrameWindow& window_;
  FrameHandle handle_;
  bool moved_ = false;
};

FrameWindow::FrameWindow(TForm1& form)
    : QWidget(&form, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), form_(form) {
  setObjectName("TformN");
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  setAutoFillBackground(true);
  for (int i = 0; i < kFrameHandles; ++i) handles_[i] = new FrameHandlePanel(*this, FrameHandle(i));
  InicjujPanele();
  form_.installEventFilter(this);
}

// Minimising and restoring are the window manager's: it takes this transient
// along with its main window. Qt reports them to the main window as
// spontaneous hide and show events, which must not hide or show this window
// on its own.
bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &form_) return false;
  switch (event->type()) {
    case QEvent::Hide:
      if (!event->spontaneous()) hide();
      break;
    case QEvent::Show:
      if (event->spontaneous()) break;
      // Laid over the view once the main window has its place.
      QMetaObject::invokeMethod(
          this, [this] { if (form_.isVisible() && !form_.isMinimized()) FormShow(); }, Qt::QueuedConnection);
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
      if (isVisible()) FollowView();
      break;
    default:
      break;
  }
  return false;
}

// Shown while the window manager still counts it minimised (it was minimised
// with its main window, then hidden), it would be mapped iconic, and the
// window manager would minimise the main window with it again.
void FrameWindow::setVisible(bool visible) {
  if (visible && !isVisible() && (windowState() & Qt::WindowMinimized))
    setWindowState(windowState() & ~Qt::WindowMinimized);
  QWidget::setVisible(visible);
}

QWidget* FrameWindow::Handle(FrameHandle handle) const { return handles_[handle]; }

void FrameWindow::InicjujPanele() {
  const Bitmap32& view = form_.Dst->Bitmap();
  layout_ = FrameLayoutFor(view.Width(), view.Height());
  setFixedSize(layout_.width, layout_.height);
  for (int i = 0; i < kFrameHandles; ++i) {
    handles_[i]->move(layout_.home[i]);
    handles_[i]->SetMoved(false);
  }
  origin_ = {-1, -1};
  UpdateMask();
}

void FrameWindow::UpdateMask() {
  QRegion region;
  for (const FrameHandlePanel* h : handles_) region += h->geometry();
  setMask(region);
}

void FrameWindow::FollowView() {
  move(form_.Dst->mapToGlobal(QPoint(0, 0)) - QPoint(layout_.mx, layout_.my));
}

void FrameWindow::FormShow() {
  FollowView();
  winId();  // the native window, to name its main window before it is mapped
  if (form_.windowHandle()) windowHandle()->setTransientParent(form_.windowHandle());
  show();
  raise();
}

void FrameWindow::Place(FrameHandle handle, QPoint top_left) {
  handles_[handle]->move(top_left);
  UpdateMask();
}

void FrameWindow::SyncCornerHandles() {
  const int w = form_.Geometry.PreviewWidth, h = form_.Geometry.PreviewHeight;
  for (FrameHandle c : {pLT, pRT, pLB, pRB}) {
    const FramePoint point = FramePointOf(form_.Frame, c);
    handles_[c]->move(HandlePlace(point, layout_));
    handles_[c]->SetMoved(point != IdentityPoint(c, w, h));
  }
  UpdateMask();
}

void FrameWindow::pLTMouseDown(FrameHandle handle, Qt::MouseButton button, QPoint local) {
  if (button == Qt::LeftButton) {
    origin_ = local;
    if (form_.Steer) form_.Steer->PrerenderDragCopy();
    return;
  }
  if (button != Qt::RightButton) return;
  const int w = form_.Geometry.PreviewWidth, h = form_.Geometry.PreviewHeight;
  handles_[handle]->SetMoved(false);
  Place(handle, layout_.home[handle]);
  const FramePoint identity = IdentityPoint(handle, w, h);
  // Only this handle's point: the corner setters and the other corners stay.
  FramePointOf(form_.Frame, handle) = identity;
  if (!IsCorner(handle)) {
    const EdgeBend bend = EdgeBendFor(handle, identity, w, h);
    SampleEdgeCurve(form_.Frame.Curves[bend.side], bend.length, bend.position, 0.0f);
  }
  form_.RenderPreviewFull();
}

void FrameWindow::HandleMouseMove(FrameHandle handle, QPoint local) {
  if (origin_.x() == -1) return;
  FrameHandlePanel& panel = *handles_[handle];
  panel.SetMoved(true);
  const QPoint place = ClampHandle(handle, panel.pos() + local - origin_, layout_);
  Place(handle, place);
  const FramePoint point = HandlePoint(place, layout_);
  if (!IsCorner(handle)) {
    const EdgeBend bend = EdgeBendFor(handle, point, form_.Geometry.PreviewWidth, form_.Geometry.PreviewHeight);
    SampleEdgeCurve(form_.Frame.Curves[bend.side], bend.length, bend.position, bend.depth);
  }
  if (form_.Steer) form_.Steer->HandleImageMouseMove(&panel, Qt::LeftButton, point.x, point.y);
}

void FrameWindow::pLTMouseUp() {
  if (origin_.x() == -1) return;
  origin_ = {-1, -1};
  if (form_.Steer) form_.Steer->EndGeometryDrag();
}

void FrameWindow::keyPressEvent(QKeyEvent* e) {
  if (e->text().toUpper() == "K") {
    GuardEvent([&] { form_.sbKadrClick(); });
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace plenvu
