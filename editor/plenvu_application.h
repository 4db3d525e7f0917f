#pragma once

#include <QApplication>

namespace plenvu {

// The application object. Every event handler runs inside notify(), which is
// where a command's silent abort ends and any other exception is shown, so no
// exception ever unwinds through Qt's event loop.
class PlenvuApplication : public QApplication {
 public:
  PlenvuApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `handler` the way notify() runs an event handler; for code that runs
// outside an event (start-up) and for tests.
template <class F>
void RunGuarded(F&& handler);
void ReportUnexpected(const char* what);

}  // namespace plenvu

#include "framework/message_dialog.h"

namespace plenvu {
template <class F>
void RunGuarded(F&& handler) {
  try {
    handler();
  } catch (const AbortCommand&) {
  } catch (const std::exception& e) {
    ReportUnexpected(e.what());
  } catch (...) {
    ReportUnexpected(nullptr);
  }
}
}  // namespace plenvu
