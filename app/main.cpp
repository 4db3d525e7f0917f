#include <QApplication>
#include <QScreen>

#include <cstdlib>
#include <string>


#include "editor/image_io/photo_preload.h"
#include "editor/program.h"
#include "editor/plenvu_application.h"
#include "framework/scope_exit.h"
#include "framework/settings/install.h"
#include "platform/system.h"
#include "vendor_controls/startup/vendor_startup.h"
#include "vendor_controls/system/vnd_sysinfo.h"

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
  PreferPassiveThreads(argv);
  PreferX11();
  // Locale, paths and title, settings store: before any window exists.
  InstallSetup(ExecutablePath(), UserConfigFolder(), PLENVU_VERSION, UserDataFolder(), UserStateFolder());
  vendor::init(ExecutablePath());
  int code = 0;
  {
    StartupOptions options;
    options.photoPath = TakePhotoArgument(argc, argv);
    // The photo is decoded while Qt starts and the window is built around it.
    PhotoPreload preload(options.photoPath);
    options.preload = &preload;
    PlenvuApplication app(argc, argv);
    // The vendor library learns the display's depth through the platform only while there is one.
    vendor::SetDisplayFormatQuery([] {
      const QScreen* screen = QGuiApplication::primaryScreen();
      return vendor::DisplayFormat{screen ? screen->depth() : 0, 1};
    });
    const ScopeExit noDisplay([] { vendor::SetDisplayFormatQuery({}); });
    code = RunProgram(options);
  }
  vendor::finalize();
  // Written on every way out, the fatal start-up exits included.
  InstallFinalize();
  return code;
}
