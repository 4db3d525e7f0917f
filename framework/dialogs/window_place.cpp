#include "framework/dialogs/window_place.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "framework/dialogs/message_dialog.h"

namespace plenvu {

void CentreOnScreen(QWidget& window) {
  const QScreen* s = QGuiApplication::primaryScreen();
  const QRect r = s ? s->geometry() : QRect(0, 0, 1024, 768);
  window.move(r.x() + (r.width() - window.width()) / 2, r.y() + (r.height() - window.height()) / 2);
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
