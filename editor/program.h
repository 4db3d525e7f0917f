#pragma once

#include "editor/main_window.h"

namespace plenvu {

// Creates the main window for one photo and runs the event loop until it
// closes. Returns the exit code: 0 after a normal close or a cancelled open
// dialog, 1 after a fatal start-up error (already shown and logged).
// The application object must exist; the settings are the caller's to write,
// but a log-out or shutdown (SIGTERM, SIGHUP) writes them at once and ends the
// run as a close would, without saving the photo or asking anything.
int RunProgram(const StartupOptions& options);

// Takes the photo off the command line before the application object reads
// it, so that a photo named like one of Qt's own options ("-reverse",
// "-style") is opened, not obeyed: Qt is left the program's name alone. The
// path keeps its bytes, whatever their encoding. "" when there is none.
std::string TakePhotoArgument(int& argc, char** argv);

}  // namespace plenvu
