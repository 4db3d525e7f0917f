#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vendor_controls/startup/vnd_application.h"
#include "vendor_controls/vnd_component.h"
#include "vendor_controls/startup/vnd_container.h"
#include "vendor_controls/startup/vnd_theme_manager.h"
#include "vendor_controls/system/vnd_sysinfo.h"

namespace plenvu::vendor {

// The vendor library's program-wide objects. main() calls init() before the application object exists and
// finalize() after its event loop has ended; nothing else in the program reads them.
void init(const std::string& executablePath);
void finalize();

extern PlatformFlags VNDSysInfo;
extern std::unique_ptr<TVNDXPThemeManager> VNDThemeManager;
extern std::unique_ptr<TVNDApplication> VNDApplication;
extern std::unique_ptr<TVNDContainer> VNDContainer;

// Border-style names kept for the library's panels.
inline constexpr std::array<std::string_view, 3> BorderStyleNames{"nbsAutoDetect", "nbsWin31", "nbsWin40"};

// The steps init() and finalize() took, in order, since the last init().
const std::vector<std::string>& StartupJournal();

}  // namespace plenvu::vendor
