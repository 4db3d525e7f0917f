#include "framework/dialogs/window_place.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "framework/dialogs/message_dialog.h"

namespace plenvu {

void CentreIn(QWidget& window, const QRect& area) {
  const QSize size = window.frameGeometry().size();
  window.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void CentreOnScreen(QWidget& window) {
  const QScreen* s = QGuiApplication::primaryScreen();
  CentreIn(window, s ? s->geometry() : QRect(0, 0, 1024, 768));
}

QPoint CentredInside(const QSize& size, const QRect& over, const QRect& area) {
  const QPoint centred(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
  return {std::max(area.left(), std::min(centred.x(), area.right() + 1 - size.width())),
          std::max(area.top(), std::min(centred.y(), area.bottom() + 1 - size.height()))};
}

void CentreOver(QWidget& window, const QWidget& owner) {
  const QWidget& main = *owner.window();
  // Placed by its client area, which the window manager takes as it stands
  // whether or not the frame is known yet.
  const QWidget& framed = window.frameGeometry().size() != window.size() ? window : main;
  const QPoint offset = framed.geometry().topLeft() - framed.frameGeometry().topLeft();
  const QSize margins = framed.frameGeometry().size() - framed.size();
  const QScreen* screen = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QPoint at = CentredInside(window.size() + margins, main.frameGeometry(), area);
  window.setGeometry(QRect(at + offset, window.size()));
}

void SnapCursorWhenShown(QWidget& window, QPushButton* button) {
  if (!button) return;
  QMetaObject::invokeMethod(
      &window,
      [button] {
        if (CursorSnap()) QCursor::setPos(button->mapToGlobal(button->rect().center()));
      },
      Qt::QueuedConnection);
}

}  // namespace plenvu
