#pragma once

#include <QApplication>
#include <QWheelEvent>

#include <string>

namespace plenvu {

// Records a control's events as letters: I (init), C (change), F (finish).
template <class Control>
std::string& RecordEvents(Control& c, std::string& log) {
  c.OnInitChange = [&log](QObject*) { log += 'I'; };
  c.OnChange = [&log](QObject*) { log += 'C'; };
  c.OnFinishChange = [&log](QObject*) { log += 'F'; };
  return log;
}

// One wheel event of `angle` eighths of a degree (QTest has no wheel events);
// true when the control took it.
inline bool Wheel(QWidget& w, QPoint angle, QPoint pos) {
  QWheelEvent e(QPointF(pos), QPointF(w.mapToGlobal(pos)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &e);
  return e.isAccepted();
}

// One notch of the wheel, or `delta` of a smooth-scrolling one.
inline void WheelNotch(QWidget& w, int delta, QPoint pos) { Wheel(w, QPoint(0, delta), pos); }

}  // namespace plenvu
