#pragma once

#include <string>
#include <string_view>

#include "framework/settings/props.h"

namespace plenvu {

// What the program knows of itself, fixed once at start-up.
struct InstallInfo {
  std::string exeFolder;     // with a trailing "/"
  std::string dataFolder;    // per-user data folder, with a trailing "/"
  std::string appTitle;      // "plenvu": the executable's name cut at its first "."
  std::string fullTitle;     // "Mirvane " + appTitle [+ " " + short version]
  std::string versionText;   // "1.0.0.0"
  std::string shortVersion;  // "1.0"
  std::string currentYear;
  std::string settingsPath;  // dataFolder + the executable's name with ".props"
};

// Start-up in the program's fixed order: title and version, folders, then the
// settings store loaded from its file. (The number locale is fixed once the
// application object exists: UseCNumericLocale.) `config_base` is the user's
// configuration folder (empty: use the executable's folder).
void InstallSetup(const std::string& exe_path, const std::string& config_base, std::string_view version);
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
// The per-user data folder under `base` ("" when it cannot be created).
std::string MakeDataFolder(const std::string& base, const std::string& app_title);

}  // namespace plenvu
