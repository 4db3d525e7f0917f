/*
 * Answers two messages of a window procedure. Creation copies into the caller's flag whether a
 * theme engine is loaded, and a theme change is forwarded to the visible windows through the
 * ThemeWindows callbacks.
 */
#include "vendor_controls/startup/vnd_theme_manager.h"

#include "vendor_controls/startup/ux_theme.h"

namespace plenvu::vendor {

namespace {

void SendToVisible(const ThemeWindows& windows, unsigned message) {
  // Does nothing when either callback is unset, so a partly filled ThemeWindows sends no message.
  if (!windows.visible || !windows.send) return;
  for (const ThemeWindows::Handle window : windows.visible()) windows.send(window, message);
}

}  // namespace

bool TVNDXPThemeManager::WindowProc(unsigned message, bool& themed, const ThemeWindows& windows) const {
  switch (message) {
    case WM_CREATE:
      themed = UxThemeLoaded;
      return true;
    case WM_THEMECHANGED:
      // The message is still reported as handled, but nothing is forwarded while the flag is
      // clear.
      if (!themed) return true;
      // The off-and-on step needs both a loaded engine and the setter; lacking either, only the
      // single send below happens.
      if (UxThemeLoaded && windows.setThemeAppProperties) {
        // The engine reads its new theme only when theming comes back on.
        windows.setThemeAppProperties(ThemingOff);
        SendToVisible(windows, WM_THEMECHANGED);
        windows.setThemeAppProperties(ThemingOn);
      }
      SendToVisible(windows, WM_THEMECHANGED);
      return true;
    default:
      return false;
  }
}

}  // namespace plenvu::vendor
