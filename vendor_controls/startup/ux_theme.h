#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace plenvu::vendor {

inline constexpr std::string_view UxThemeLibraryName = "UxTheme.dll";

// The theme library's entry points, in the order they are resolved.
inline constexpr std::array<std::string_view, 31> UxThemeEntryNames{
    "DrawThemeEdge", "DrawThemeBackground", "DrawThemeParentBackground", "DrawThemeText", "DrawThemeIcon",
    "OpenThemeData", "CloseThemeData", "IsThemeBackgroundPartiallyTransparent", "GetThemeBackgroundContentRect",
    "SetWindowTheme", "SetThemeAppProperties", "IsThemePartDefined", "GetThemeColor", "GetThemeMetric",
    "GetThemeString", "GetThemeBool", "GetThemeInt", "GetThemeEnumValue", "GetThemePosition", "GetThemeFont",
    "GetThemeRect", "GetThemeFilename", "GetThemeSysColor", "GetThemeSysColorBrush", "GetThemeSysBool",
    "IsThemeActive", "IsAppThemed", "GetWindowTheme", "EnableThemeDialogTexture", "IsThemeDialogTextureEnabled",
    "EnableTheming"};

// How a module is loaded, searched and released.
struct ModuleLoader {
  std::function<void*(std::string_view name)> load;
  std::function<void*(void* module, std::string_view entry)> resolve;
  std::function<void(void* module)> release;
};
// This system has no "UxTheme.dll": every load finds nothing.
ModuleLoader NoModules();

extern void* UxThemeLibrary;  // nullptr when not loaded
extern bool UxThemeLoaded;
extern std::array<void*, UxThemeEntryNames.size()> UxThemeEntries;  // nullptr for a missing entry

void UxThemeLoad(const ModuleLoader& loader = NoModules());
void UxThemeUnload(const ModuleLoader& loader = NoModules());

}  // namespace plenvu::vendor
