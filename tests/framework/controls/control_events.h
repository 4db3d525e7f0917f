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

// One notch of the wheel (QTest has no wheel events).
inline void WheelNotch(QWidget& w, int delta, QPoint pos) {
  QWheelEvent e(QPointF(pos), QPointF(w.mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &e);
}

}  // namespace plenvu
