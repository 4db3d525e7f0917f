#include "framework/dialogs/window_place.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

#include "framework/dialogs/message_dialog.h"

namespace plenvu {

namespace {

QRect PrimaryScreenRect() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The frame the window manager drew round `window`, as Qt knows it; none
// while Qt knows none. Closing a window ends its native window and showing it
// again makes a new one, which Qt may measure before the window manager has
// framed it, against what the server has made of it so far: under load a
// "frame" of 1x1 round a window of 326x260 has been seen. A frame that does
// not enclose the window is none (and one of a window not on screen yet is
// not to be trusted at all).
std::optional<QMargins> KnownFrame(const QWidget& window) {
  const QRect f = window.frameGeometry(), g = window.geometry();
  const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return std::nullopt;
  return m;
}

bool Framed(const QWidget& window) { return KnownFrame(window).has_value(); }

// The frame the window manager drew round the last window followed below.
std::optional<QMargins>& LastFrame() {
  static std::optional<QMargins> margins;
  return margins;
}

// The frame a window not yet framed will get, as far as the program knows:
// the last dialog's, else that of any window on screen; none before the
// window manager has framed anything.
QMargins ExpectedFrame(const QWidget& window) {
  if (window.windowFlags() & Qt::FramelessWindowHint) return {};
  if (const auto own = KnownFrame(window)) return *own;
  if (LastFrame()) return *LastFrame();
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (const auto frame = w->isVisible() ? KnownFrame(*w) : std::nullopt) return *frame;
  return {};
}

QPoint CentredFrame(const QSize& frame, const QRect& area) {
  return {area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2};
}

// Follows a window from show() until the window manager has framed it and it
// is on screen, and only then puts the pointer on its default button: the
// window manager moves the window by its frame when it frames it, so a
// pointer put before that misses the button by the frame's border and title
// bar. A window centred before its frame was known is centred again by the
// real frame first.
class FramedWatch : public QObject {
 public:
  static FramedWatch& Of(QWidget& window) {
    // Found by name: without a meta-object of its own, any child would pass for it by type.
    if (auto* watch = dynamic_cast<FramedWatch*>(window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)))
      return *watch;
    return *new FramedWatch(window);
  }

  // Centred in `area` by the real frame once it is framed: at the window's
  // next showing, or now when it is already showing (from its own show
  // handler, say). A later showing leaves it where it is.
  void CentreIn(const QRect& area) {
    area_ = area;
    if (window_.isVisible()) Start();
  }
  void SnapTo(QPushButton* button) { button_ = button; }
  // The frame the window manager drew round the window when it was last on screen.
  const std::optional<QMargins>& Frame() const { return frame_; }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      Start();
    } else if (e->type() == QEvent::Hide) {
      timer_.stop();
    }
    return false;
  }

 private:
  static constexpr const char* kName = "FramedWatch";
  // Without a window manager a window never gets a frame; it is taken as it is after this long.
  static constexpr int kFrameWaitMs = 1000;

  explicit FramedWatch(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(kName);
    window.installEventFilter(this);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &FramedWatch::Tick);
    // Made from the window's own show handler, it missed the Show event.
    if (window.isVisible()) Start();
  }

  void Start() {
    clock_.start();
    moved_ = false;
    timer_.start();
  }

  void Tick() {
    const QWindow* handle = window_.windowHandle();
    const bool onScreen = handle && handle->isExposed();
    const bool framed = Framed(window_) || (window_.windowFlags() & Qt::FramelessWindowHint);
    if (clock_.elapsed() < kFrameWaitMs && !(onScreen && framed)) return;
    if (const auto frame = onScreen ? KnownFrame(window_) : std::nullopt) LastFrame() = frame_ = *frame;
    if (area_) {
      const QPoint at = CentredFrame(window_.frameGeometry().size(), *area_);
      if (window_.frameGeometry().topLeft() != at) {
        if (!moved_) {
          moved_ = true;
          window_.move(at);
          moveClock_.start();
          return;
        }
        // The move lands once the window manager has made it.
        if (moveClock_.elapsed() < kFrameWaitMs) return;
      }
    }
    timer_.stop();
    area_.reset();
    if (button_ && CursorSnap()) QCursor::setPos(button_->mapToGlobal(button_->rect().center()));
  }

  QWidget& window_;
  QTimer timer_;
  QElapsedTimer clock_, moveClock_;
  std::optional<QRect> area_;
  std::optional<QMargins> frame_;
  QPointer<QPushButton> button_;
  bool moved_ = false;
};

}  // namespace

void CentreIn(QWidget& window, const QRect& area) {
  window.move(CentredFrame(window.size().grownBy(ExpectedFrame(window)), area));
  if (!(window.windowFlags() & Qt::FramelessWindowHint)) FramedWatch::Of(window).CentreIn(area);
}

void CentreOnScreen(QWidget& window) { CentreIn(window, PrimaryScreenRect()); }

QPoint CentredInside(const QSize& size, const QRect& over, const QRect& area) {
  const QPoint centred(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
  return {std::max(area.left(), std::min(centred.x(), area.right() + 1 - size.width())),
          std::max(area.top(), std::min(centred.y(), area.bottom() + 1 - size.height()))};
}

void CentreOver(QWidget& window, const QWidget& owner) {
  const QWidget& main = *owner.window();
  // Placed by its client area, which the window manager takes as it stands
  // whether or not the frame is known yet. The frame is the one drawn round
  // the window when it was last on screen, else the main window's: what Qt
  // tells of a window being shown is measured on its new native window, not
  // framed yet (a frame of 1x1, or one with no title bar, under load).
  const QMargins frame = (window.windowFlags() & Qt::FramelessWindowHint)
                             ? QMargins()
                             : FramedWatch::Of(window).Frame().value_or(KnownFrame(main).value_or(QMargins()));
  const QScreen* screen = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QPoint at = CentredInside(window.size().grownBy(frame), main.frameGeometry(), area);
  window.setGeometry(QRect(at + QPoint(frame.left(), frame.top()), window.size()));
}

void SnapCursorWhenShown(QWidget& window, QPushButton* button) {
  if (button) FramedWatch::Of(window).SnapTo(button);
}

void ForgetSeenFrames() { LastFrame().reset(); }

}  // namespace plenvu
