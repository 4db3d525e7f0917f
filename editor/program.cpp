#include "editor/program.h"

#include <QApplication>

#include "editor/image_io/exif_carry.h"
#include "framework/settings/debug_log.h"
#include "framework/scope_exit.h"
#include "framework/settings/install.h"
#include "platform/system.h"
#include "platform/termination_signals.h"

namespace plenvu {

std::string TakePhotoArgument(int& argc, char** argv) {
  std::string photo = argc > 1 && argv[1] ? argv[1] : "";
  if (argc > 1) {
    argc = 1;
    argv[1] = nullptr;
  }
  return photo;
}

int RunProgram(const StartupOptions& options) {
  UseCNumericLocale();
  ApplicationTitle() = "Mirvane Plenvu Pro - korekta projekcji zdjęcia";
  // A damaged EXIF block, or one that had to leave something out, shows in the log.
  SetExifLog([](const std::string& line) { DebugLogWrite(line); });
  // Log-out or shutdown: the settings are kept as a close keeps them, the
  // photo is not saved and nothing is asked. The event loop (or a dialog's)
  // ends at once; a dialog still to come returns without showing.
  TForm1* running = nullptr;
  bool ended = false;
  TerminationSignals termination([&](int) {
    ended = true;
    if (running) running->StoreWindowSettings(true);
    InstallFinalize();
    QApplication::exit(0);
  });
  try {
    TForm1 form(options);
    running = &form;
    const ScopeExit gone([&] { running = nullptr; });
    // Ended during the start-up's own dialogs: the main loop would not know.
    if (ended) return 0;
    form.show();
    return QApplication::exec();
  } catch (const StartupExit& exit) {
    return exit.code;
  }
}

}  // namespace plenvu
