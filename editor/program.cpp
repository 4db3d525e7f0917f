#include "editor/program.h"

#include <QApplication>

#include "framework/settings/install.h"
#include "platform/system.h"

namespace plenvu {

int RunProgram(const StartupOptions& options) {
  UseCNumericLocale();
  ApplicationTitle() = "Mirvane Plenvu Pro - korekta projekcji zdjęcia";
  try {
    TForm1 form(options);
    form.show();
    return QApplication::exec();
  } catch (const StartupExit& exit) {
    return exit.code;
  }
}

}  // namespace plenvu
