/*
 * Runs start-up and shutdown around the shared settings: InstallSetup derives title and version
 * from the executable, makes the per-user folders, points the log there and loads the settings
 * store through a SettingsFile, and InstallFinalize saves that store back. Install(), Settings()
 * and ApplicationTitle() hand out the state these fill; InstallFinalize does nothing until
 * InstallSetup has run.
 */
#include "framework/settings/install.h"

#include <filesystem>

#include "framework/text/cp1250.h"
#include "framework/settings/debug_log.h"
#include "framework/settings/settings_file.h"
#include "framework/text/file_names.h"
#include "framework/text/text_utils.h"
#include "platform/system.h"

namespace plenvu {
namespace {

InstallInfo g_info;
SettingsFile g_settings_file;
bool g_settings_loaded = false;

}  // namespace

const InstallInfo& Install() { return g_info; }

TProps& Settings() {
  static TProps store('\r');
  return store;
}

std::string& ApplicationTitle() {
  static std::string title;
  return title;
}

std::string TitleFromExeName(std::string_view file_name) {
  std::string name(file_name.substr(0, file_name.find('.')));
  if (name.empty()) return name;
  const std::u32string cps = Utf8ToCodePoints(name);
  // Keeps the first code point as it is and lowercases the rest: "PLENVU.bin" gives "Plenvu";
  // working on code points keeps a Polish first letter whole.
  return CodePointsToUtf8(cps.substr(0, 1)) + LowerText(CodePointsToUtf8(cps.substr(1)));
}

std::string ShortVersion(std::string_view version) {
  StringList parts = SplitToList(version, ".", true);
  if (parts.size() == 4 && parts[3] == "0") parts.pop_back();
  if (parts.size() == 3 && parts[2] == "0") parts.pop_back();
  return JoinList(parts, ".");
}

std::string MakeUserFolder(const std::string& base, const std::string& app_title) {
  namespace fs = std::filesystem;
  if (base.empty()) return {};
  std::error_code ec;
  const fs::path folder = fs::path(base) / "Mirvane" / app_title;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) return {};
  return folder.string() + "/";
}

std::string MakeDataFolder(const std::string& base, const std::string& app_title) {
  const std::string folder = MakeUserFolder(base, app_title);
  std::error_code ec;
  // create_directory returns false with no error when "TEMP" already exists, which still counts as
  // success.
  if (folder.empty() || (!std::filesystem::create_directory(folder + "TEMP", ec) && ec)) return {};
  return folder;
}

void InstallSetup(const std::string& exe_path, const std::string& config_base, std::string_view version,
                  const std::string& data_base, const std::string& state_base) {
  const std::string exe_name = ExtractFileName(exe_path);
  g_info.exeFolder = ExtractFileDir(exe_path) + "/";
  g_info.appTitle = TitleFromExeName(exe_name);
  g_info.fullTitle = "Mirvane " + g_info.appTitle;
  g_info.versionText = std::string(version);
  g_info.shortVersion = ShortVersion(version);
  if (!g_info.shortVersion.empty()) g_info.fullTitle += " " + g_info.shortVersion;
  g_info.currentYear = std::to_string(Now().year);
  ApplicationTitle() = g_info.appTitle;

  g_info.dataFolder = MakeDataFolder(config_base, g_info.appTitle);
  if (g_info.dataFolder.empty()) g_info.dataFolder = g_info.exeFolder;

  // Macro files and the log live with the user however the program runs: the
  // program's own folder is not writable when installed, and a build folder
  // is emptied by a clean build.
  const auto user_folder = [&](const std::string& base) {
    const std::string folder = MakeUserFolder(base.empty() ? config_base : base, g_info.appTitle);
    return folder.empty() ? g_info.dataFolder : folder;
  };
  g_info.macroFolder = user_folder(data_base);
  // The log's path is set before the settings load, so a load error below lands in the user's log
  // rather than under the default relative name.
  SetLogBasePath(user_folder(state_base) + FileNameWithoutExt(exe_name) + ".log");

  g_info.settingsPath = g_info.dataFolder + FileNameWithoutExt(exe_name) + ".props";
  Settings().Clear();
  g_settings_file = SettingsFile(g_info.settingsPath);
  try {
    g_settings_file.Load(Settings());
  } catch (const std::exception& e) {
    DebugLogWrite(e.what());
  }
  // Set even when the load threw, so InstallFinalize still writes the file.
  g_settings_loaded = true;
}

void InstallFinalize() {
  if (!g_settings_loaded) return;
  try {
    g_settings_file.Save(Settings());
  } catch (const std::exception& e) {
    // A read-only folder loses the changes, but never the old file.
    DebugLogWrite(e.what());
  }
}

}  // namespace plenvu
