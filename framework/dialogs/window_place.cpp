#include "framework/dialogs/window_place.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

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
