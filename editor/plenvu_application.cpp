#include "editor/plenvu_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace plenvu {

PlenvuApplication::PlenvuApplication(int& argc, char** argv) : QApplication(argc, argv) {
  InstallQtTranslations(*this);
}

QTranslator* InstallQtTranslations(QCoreApplication& app) {
  auto* qt = new QTranslator(&app);
  if (!qt->load(QLocale(QLocale::Polish), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return nullptr;
  }
  app.installTranslator(qt);
  return qt;
}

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
