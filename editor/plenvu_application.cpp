/*
 * Sets up the application object with Qt's own Polish texts and sends every event delivery through
 * GuardGestureEvent, tagged with its mouse gesture step. StepOf tags a press with only that button
 * down as Press, a move as Move with buttons held or Idle without, a release that leaves no button
 * down as Release, and anything else as Other.
 */
#include "editor/plenvu_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QTranslator>

#include "framework/notify_event.h"

namespace plenvu {

PlenvuApplication::PlenvuApplication(int& argc, char** argv) : QApplication(argc, argv) {
  InstallQtTranslations(*this);
}

QTranslator* InstallQtTranslations(QCoreApplication& app) {
  auto* qt = new QTranslator(&app);
  // A load that fails deletes the translator at once, so no unused one stays parented to the
  // application.
  if (!qt->load(QLocale(QLocale::Polish), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return nullptr;
  }
  app.installTranslator(qt);
  return qt;
}

namespace {

GestureStep StepOf(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress: {
      const auto& e = static_cast<const QMouseEvent&>(event);
      return e.buttons() == e.button() ? GestureStep::Press : GestureStep::Other;
    }
    case QEvent::MouseMove:
      return static_cast<const QMouseEvent&>(event).buttons() ? GestureStep::Move : GestureStep::Idle;
    case QEvent::MouseButtonRelease:
      return static_cast<const QMouseEvent&>(event).buttons() ? GestureStep::Other : GestureStep::Release;
    default:
      return GestureStep::Other;
  }
}

}  // namespace

bool PlenvuApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  GuardGestureEvent(StepOf(*event), [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace plenvu
