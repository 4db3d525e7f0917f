/*
 * Builds the vendor library's program-wide objects once per run and tears them down in reverse,
 * recording each step's name in the journal that StartupJournal returns. One flag guards both init
 * and finalize, so repeating either does nothing until the other has run.
 */
#include "vendor_controls/startup/vendor_startup.h"

#include "vendor_controls/startup/ux_theme.h"

namespace plenvu::vendor {

PlatformFlags VNDSysInfo;
std::unique_ptr<TVNDXPThemeManager> VNDThemeManager;
std::unique_ptr<TVNDApplication> VNDApplication;
std::unique_ptr<TVNDContainer> VNDContainer;

namespace {

bool initialised = false;
std::vector<std::string> journal;

}  // namespace

const std::vector<std::string>& StartupJournal() { return journal; }

void init(const std::string& executablePath) {
  if (initialised) return;  // once per run
  initialised = true;
  // Cleared only here, so after finalize the journal holds the init steps followed by the finalize
  // steps.
  journal.clear();
  // The order is the library's unit order; finalize() undoes it backwards.
  VNDSysInfo = ComputePlatformFlags(CurrentOsVersion());
  journal.emplace_back("VNDSysInfoInit");
  VNDThemeManager = std::make_unique<TVNDXPThemeManager>();
  journal.emplace_back("VNDXPThemeManagerInit");
  VNDApplication = std::make_unique<TVNDApplication>(executablePath);
  journal.emplace_back("VNDApplicationInit");
  UxThemeLoad();
  journal.emplace_back("UxThemeLoad");
  VNDContainer = std::make_unique<TVNDContainer>();
  journal.emplace_back("VNDContainerInit");
}

void finalize() {
  if (!initialised) return;
  initialised = false;
  VNDContainer.reset();
  journal.emplace_back("VNDContainerFree");
  // Released between the container and the application, the reverse of where init loaded it.
  UxThemeUnload();
  journal.emplace_back("UxThemeUnload");
  VNDApplication.reset();
  journal.emplace_back("VNDApplicationFree");
  VNDThemeManager.reset();
  journal.emplace_back("VNDThemeManagerFree");
}

}  // namespace plenvu::vendor
