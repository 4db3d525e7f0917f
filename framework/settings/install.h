#pragma once

#include <string>
#include <string_view>

#include "framework/settings/props.h"

namespace plenvu {

// What the program knows of itself, fixed once at start-up.
struct InstallInfo {
  std::string exeFolder;     // with a trailing "/"
  std::string dataFolder;    // per-user data folder (the settings), with a trailing "/"
  std::string macroFolder;   // the user's macro files, with a trailing "/"
  std::string appTitle;      // "plenvu": the executable's name cut at its first "."
  std::string fullTitle;     // "Mirvane " + appTitle [+ " " + short version]
  std::string versionText;   // "1.0.0.0"
  std::string shortVersion;  // "1.0"
  std::string currentYear;
  std::string settingsPath;  // dataFolder + the executable's name with ".props"
};

// Start-up in the program's fixed order: title and version, folders, then the
// settings store loaded from its file. (The number locale is fixed once the
// application object exists: UseCNumericLocale.) `config_base`, `data_base`
// and `state_base` are the user's configuration, data and state folders, for
// the settings, the macro files and the log; each goes in "Mirvane/<title>"
// there. An empty data or state folder means the configuration folder; a
// folder that cannot be made, the executable's.
void InstallSetup(const std::string& exe_path, const std::string& config_base, std::string_view version,
                  const std::string& data_base = {}, const std::string& state_base = {});
// Writes the settings file: the keys changed since it was read, over what
// other copies wrote meanwhile. Safe to call more than once and on every way out.
void InstallFinalize();

const InstallInfo& Install();
TProps& Settings();
// The application's title: shown in the taskbar and on untyped message boxes.
std::string& ApplicationTitle();

// Pure rules, for the tests.
std::string TitleFromExeName(std::string_view file_name);
std::string ShortVersion(std::string_view version);
// The program's folder under a user's folder `base`: "Mirvane/<title>/", made
// when missing ("" when it cannot be made).
std::string MakeUserFolder(const std::string& base, const std::string& app_title);
// The same for the settings, with its "TEMP" subfolder.
std::string MakeDataFolder(const std::string& base, const std::string& app_title);

}  // namespace plenvu
