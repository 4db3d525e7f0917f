/*
 * Keeps the theme library's handle, a loaded flag and one resolved pointer per entry name as
 * program-wide state, filled by UxThemeLoad and emptied by UxThemeUnload through the given
 * ModuleLoader. Each load clears every entry first, so a failed load leaves all of them null.
 */
#include "vendor_controls/startup/ux_theme.h"

namespace plenvu::vendor {

void* UxThemeLibrary = nullptr;
bool UxThemeLoaded = false;
std::array<void*, UxThemeEntryNames.size()> UxThemeEntries{};

ModuleLoader NoModules() {
  return {[](std::string_view) -> void* { return nullptr; }, [](void*, std::string_view) -> void* { return nullptr; },
          [](void*) {}};
}

void UxThemeLoad(const ModuleLoader& loader) {
  UxThemeEntries.fill(nullptr);
  UxThemeLibrary = loader.load(UxThemeLibraryName);
  UxThemeLoaded = UxThemeLibrary != nullptr;
  if (!UxThemeLoaded) return;
  for (std::size_t i = 0; i < UxThemeEntryNames.size(); ++i)
    UxThemeEntries[i] = loader.resolve(UxThemeLibrary, UxThemeEntryNames[i]);
}

void UxThemeUnload(const ModuleLoader& loader) {
  // Unloading with nothing loaded does nothing, so a second call never releases twice.
  if (!UxThemeLibrary) return;
  loader.release(UxThemeLibrary);
  UxThemeLibrary = nullptr;
  // The entries point into the released module; leaving them would invite a call into freed code.
  UxThemeEntries.fill(nullptr);
  UxThemeLoaded = false;
}

}  // namespace plenvu::vendor
