#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>

#include "engine/geometry/projection_frame.h"

namespace plenvu {

class TForm1;

// The eight handles, corners first, in the frame's own order.
enum FrameHandle { pLT, pRT, pLB, pRB, pL, pT, pR, pB };
inline constexpr int kFrameHandles = 8;
inline constexpr int kHandleSize = 13;

// The frame window's arithmetic for a w x h preview: the margins around the
// picture (mx, my), how far a handle may go in from its margin (ex, ey), the
// window's size and each handle's home (its top-left).
struct FrameLayout {
  int mx = 0, my = 0, ex = 0, ey = 0;
  int width = 0, height = 0;
  std::array<QPoint, kFrameHandles> home{};
};
FrameLayout FrameLayoutFor(int w, int h);

// The box a handle's top-left is held in while it is dragged (edges inclusive).
QRect HandleBox(FrameHandle handle, const FrameLayout& layout);
QPoint ClampHandle(FrameHandle handle, QPoint top_left, const FrameLayout& layout);

// The picture point a handle at `top_left` stands for, and back.
FramePoint HandlePoint(QPoint top_left, const FrameLayout& layout);
QPoint HandlePlace(FramePoint point, const FrameLayout& layout);

FramePoint& FramePointOf(ProjectionFrame& frame, FrameHandle handle);
FramePoint IdentityPoint(FrameHandle handle, int w, int h);

// How an edge handle at `point` bends its side: the curve's depth across the
// edge (0 at identity), its position along the edge and the edge's length.
struct EdgeBend {
  EdgeSide side = kLeftEdge;
  float depth = 0, position = 0, length = 0;
};
EdgeBend EdgeBendFor(FrameHandle handle, FramePoint point, int w, int h);

// The handle a widget is, or -1.
int FrameHandleOf(const QObject* object);

class FrameHandlePanel;

// The see-through perspective frame window ("TformN"): a frameless tool window
// laid over the preview with a margin on every side, cut to the union of its
// eight handles so the view under it stays visible and clickable. Dragging a
// handle moves its corner or bends its side live; a right click puts it back.
// It is a transient of the main window: the window manager minimises,
// restores, raises and lowers it with the main window, keeps it off the
// taskbar and above its main window only.
class FrameWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FrameWindow(TForm1& form);

  // Sizes the window for the preview and puts every handle at home.
  void InicjujPanele();
  // Lays the window over the view and brings it to the front.
  void FormShow();
  // Keeps it there when the main window moves.
  void FollowView();

  const FrameLayout& Layout() const { return layout_; }
  QWidget* Handle(FrameHandle handle) const;
  // Places and colours the corner handles from the frame's corners (after a setter moved them).
  void SyncCornerHandles();

  // The handle events, also reached by tests through the handle widgets.
  void pLTMouseDown(FrameHandle handle, Qt::MouseButton button, QPoint local);
  void HandleMouseMove(FrameHandle handle, QPoint local);
  void pLTMouseUp();

  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place(FrameHandle handle, QPoint top_left);
  void UpdateMask();

  TForm1& form_;
  FrameLayout layout_;
  std::array<FrameHandlePanel*, kFrameHandles> handles_{};
  QPoint origin_{-1, -1};
};

}  // namespace plenvu
