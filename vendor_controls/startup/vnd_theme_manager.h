#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vendor_controls/vnd_component.h"

namespace plenvu::vendor {

// The two messages the theme manager's window procedure answers, numbered as the library numbers them.
inline constexpr unsigned WM_CREATE = 0x0001;
inline constexpr unsigned WM_THEMECHANGED = 0x031A;

// What the window procedure reaches of the windowing system. Here a theme change is a style or palette
// change of the application, and the windows are the application's top-level windows.
struct ThemeWindows {
  using Handle = std::uintptr_t;
  std::function<std::vector<Handle>()> visible;           // every visible window of the application
  std::function<void(Handle window, unsigned message)> send;
  // Switches theming for the application (3 on, 0 off); only a loaded theme engine has it.
  std::function<void(std::uint32_t properties)> setThemeAppProperties;
};

// Follows the theme changes of its owner form. The program makes it without an owner, so no window procedure
// is ever hooked and WindowProc never runs in the program; it is what a hooked procedure would do.
class TVNDXPThemeManager : public TVNDWndProcComponent {
 public:
  static constexpr std::uint32_t ThemingOn = 3, ThemingOff = 0;

  bool Active = true;

  // `themed` is the application object's theme flag. At creation it learns whether a theme engine is loaded
  // (none is here). A theme change, while the flag is set, reaches every visible window: with a theme
  // engine once with theming switched off and once with it on again, without one once as it came. Returns
  // whether the message is one of these two; every message goes on to the procedure it replaced as well.
  bool WindowProc(unsigned message, bool& themed, const ThemeWindows& windows) const;
};

}  // namespace plenvu::vendor
