#include "editor/plenvu_application.h"

namespace plenvu {

PlenvuApplication::PlenvuApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void ReportUnexpected(const char* what) {
  try {
    ShowError(what && *what ? what : "Nieoczekiwany błąd programu");
  } catch (...) {
    // Showing the error failed too: it is in the log already.
  }
}

bool PlenvuApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace plenvu
