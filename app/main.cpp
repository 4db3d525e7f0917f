#include <QApplication>

#include <cstdlib>
#include <string>

#include "editor/program.h"
#include "editor/plenvu_application.h"
#include "framework/install.h"
#include "platform/system.h"
#include "vendor_controls/vendor_startup.h"

using namespace plenvu;

namespace {

// Wayland cannot place top-level windows, which the frame window needs.
void PreferX11() {
  if (std::getenv("QT_QPA_PLATFORM")) return;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  if ((session && std::string(session) == "wayland") || std::getenv("WAYLAND_DISPLAY"))
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 0);
}

}  // namespace

int main(int argc, char** argv) {
  PreferX11();
  // Locale, paths and title, settings store: before any window exists.
  InstallSetup(ExecutablePath(), UserConfigFolder(), PLENVU_VERSION);
  vendor::init(ExecutablePath());
  int code = 0;
  {
    PlenvuApplication app(argc, argv);
    StartupOptions options;
    if (argc > 1) options.photoPath = argv[1];
    code = RunProgram(options);
  }
  vendor::finalize();
  // Written on every way out, the fatal start-up exits included.
  InstallFinalize();
  return code;
}
