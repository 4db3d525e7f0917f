#pragma once

#include <QApplication>

class QTranslator;

namespace plenvu {

// The application object. Every event handler runs inside notify(), guarded
// there, so no exception ever unwinds through Qt's event loop.
class PlenvuApplication : public QApplication {
 public:
  PlenvuApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's own Polish texts (file dialogs, colour dialog, edit menus) into
// the application; the translator it returns belongs to the application, or
// is null when the translation files are not installed.
QTranslator* InstallQtTranslations(QCoreApplication& app);

}  // namespace plenvu
