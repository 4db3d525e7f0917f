#include "editor/program.h"

#include <QApplication>

#include "editor/image_io/exif_carry.h"
#include "framework/settings/debug_log.h"
#include "framework/settings/install.h"
#include "platform/system.h"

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
  try {
    TForm1 form(options);
    form.show();
    return QApplication::exec();
  } catch (const StartupExit& exit) {
    return exit.code;
  }
}

}  // namespace plenvu
