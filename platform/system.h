#pragma once

#include <string>
#include <vector>

namespace plenvu {

// Language code of the user's environment: "0415" for Polish or when nothing
// is set (also "C" and "POSIX"), "**09" for any other language.
std::string SystemLanguageCode();
// The same rule on explicit values of LC_ALL, LC_MESSAGES and LANG (first non-empty wins).
std::string LanguageCodeFrom(const char* lc_all, const char* lc_messages, const char* lang);

std::string ExecutablePath();
// The user's folders by the XDG rules, each with a trailing "/", empty when
// neither the variable (an absolute path) nor $HOME is set:
std::string UserConfigFolder();  // $XDG_CONFIG_HOME, else ~/.config: the settings
std::string UserDataFolder();    // $XDG_DATA_HOME, else ~/.local/share: macro files
std::string UserStateFolder();   // $XDG_STATE_HOME, else ~/.local/state: the log

struct MonitorRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// Full bounds of every monitor, in the order the system lists them.
std::vector<MonitorRect> Monitors();
// Height that a top-level window's frame and caption take beyond its client area.
int WindowFrameHeight();

void Beep();

// Numbers go into files with "." whatever the user's locale, and libraries we
// write through may format with the C library (the spreadsheet writer also
// switches its own thread to "C" numbers while it writes).
// Qt's application object takes the whole locale from the environment when it
// is built, so this runs after it and keeps LC_NUMERIC at "C" for the run.
void UseCNumericLocale();

// Idle OpenMP threads must sleep, not spin: spinning threads starve the one
// user-interface thread on a busy desktop and make the live preview stutter.
// The OpenMP runtime reads the policy when it loads, so without
// OMP_WAIT_POLICY set this restarts the program once with it "passive".
// Call first thing in main.
void PreferPassiveThreads(char** argv);

}  // namespace plenvu
