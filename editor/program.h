#pragma once

#include "editor/main_window.h"

namespace plenvu {

// Creates the main window for one photo and runs the event loop until it
// closes. Returns the exit code: 0 after a normal close or a cancelled open
// dialog, 1 after a fatal start-up error (already shown and logged).
// The application object must exist; the settings are the caller's to write.
int RunProgram(const StartupOptions& options);

}  // namespace plenvu
