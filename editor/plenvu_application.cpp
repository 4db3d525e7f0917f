#include "editor/plenvu_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "framework/notify_event.h"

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

bool PlenvuApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  GuardEvent([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace plenvu
