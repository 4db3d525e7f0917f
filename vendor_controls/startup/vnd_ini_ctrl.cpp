/*
 * Setters of the settings component: each normalises its value, AlphaCounter re-applies the
 * MaxEntries limit, and each ends by calling Changed.
 */
#include "vendor_controls/startup/vnd_ini_ctrl.h"

#include <algorithm>

#include "framework/text/file_names.h"
#include "vendor_controls/system/vnd_paths.h"
#include "vendor_controls/system/vnd_sysinfo.h"

namespace plenvu::vendor {

void TVNDIniCtrl::SetAlphaCounter(bool on) {
  alphaCounter_ = on;
  SetMaxEntries(maxEntries_);
}

void TVNDIniCtrl::SetMaxEntries(int count) {
  // The lower bound is always 1. The upper bound is 26 only while AlphaCounter is on; otherwise it
  // is the value itself. So 30 becomes 26 with it on, and 0 becomes 1 either way.
  maxEntries_ = std::clamp(count, 1, alphaCounter_ ? AlphaCounterMaxEntries : std::max(count, 1));
  Changed();
}

void TVNDIniCtrl::SetIniFile(const std::string& name) {
  const std::string file = ExtractFileName(name);
  // A dot anywhere in the part ExtractFileName returns counts as an extension, so "app" becomes
  // "app.INI" and "app.cfg" stays as given.
  iniFile_ = (file.empty() || file.find('.') != std::string::npos) ? name : name + ".INI";
  Changed();
}

void TVNDIniCtrl::SetNetUser(bool on) {
  netUser_ = on;
  if (on) User = LoggedOnUserName();
  Changed();
}

}  // namespace plenvu::vendor
