#pragma once

#include <QApplication>

class QTranslator;

namespace plenvu {

// The application object. Every event handler runs inside notify(), which is
// where a command's silent abort ends and any other exception is shown, so no
// exception ever unwinds through Qt's event loop.
class PlenvuApplication : public QApplication {
 public:
  PlenvuApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's own Polish texts (file dialogs, colour dialog, edit menus) into
// the application; the translator it returns belongs to the application, or
// is null when the translation files are not installed.
QTranslator* InstallQtTranslations(QCoreApplication& app);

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
