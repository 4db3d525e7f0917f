/*
 * Shows a window, then waits while serving only non-input events until it is exposed or a second
 * passes, and paints it at once.
 */
#include "framework/show_painted.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace plenvu {

namespace {
constexpr int kExposeLimitMs = 1000;
}

void ShowPainted(QWidget& window) {
  window.show();
  window.raise();
  const QWindow* handle = window.windowHandle();
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!handle || handle->isExposed() || clock.elapsed() >= kExposeLimitMs) break;
    QThread::msleep(1);
  }
  window.repaint();
}

}  // namespace plenvu
