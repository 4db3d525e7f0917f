/*
 * Exercises start-up components against fakes rather than the operating system: LogFileName's
 * folder choice, TVNDIniCtrl's property rules, TVNDTimerPool's tick counting, loading UxTheme
 * entry points through a ModuleLoader, and the theme manager's window procedure. The window
 * procedure's sends go to ThemeWindows callbacks that record them as text. UxThemeLoad and
 * UxThemeUnload change shared globals, so the tests that load also unload again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vendor_controls/startup/ux_theme.h"
#include "vendor_controls/startup/vnd_ini_ctrl.h"
#include "vendor_controls/system/vnd_paths.h"
#include "vendor_controls/startup/vnd_theme_manager.h"
#include "vendor_controls/startup/vnd_timer_pool.h"

namespace plenvu::vendor {
namespace {

// With no given name, the executable's file name is used, with its own extension (not a dotted
// folder's) replaced by ".LOG". With a given name, only its file part is kept unless the kind is
// AsGiven. Program puts the file beside the executable, Windows in /etc and System in /usr/lib.
TEST(LogFileName, FolderKindsAndGivenNames) {
  const struct {
    const char* given;
    FolderKind kind;
    const char* exe;
    const char* expected;
  } cases[] = {
      {"", FolderKind::Program, "/opt/x/plenvu", "/opt/x/plenvu.LOG"},
      {"", FolderKind::Program, "/opt/x.d/plenvu.bin", "/opt/x.d/plenvu.LOG"},
      {"", FolderKind::Program, "plenvu", "plenvu.LOG"},  // bare name: current folder, never the root
      {"/var/log/run.txt", FolderKind::Program, "/opt/x/plenvu", "/opt/x/run.txt"},
      {"/var/log/run.txt", FolderKind::AsGiven, "/opt/x/plenvu", "/var/log/run.txt"},
      {"", FolderKind::Windows, "/opt/x/plenvu", "/etc/plenvu.LOG"},
      {"/var/log/run.txt", FolderKind::System, "/opt/x/plenvu", "/usr/lib/run.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogFileName(c.given, c.kind, c.exe), c.expected) << c.exe << " " << c.given;
}

TEST(TVNDIniCtrl, PropertyRules) {
  TVNDIniCtrl ini;
  // A name without an extension gets ".INI", a name with one keeps it, and a dot in a folder name
  // does not count as an extension.
  ini.SetIniFile("plenvu");
  EXPECT_EQ(ini.IniFile(), "plenvu.INI");
  ini.SetIniFile("/etc/plenvu.conf");
  EXPECT_EQ(ini.IniFile(), "/etc/plenvu.conf");
  ini.SetIniFile("/etc.d/plenvu");
  EXPECT_EQ(ini.IniFile(), "/etc.d/plenvu.INI");
  ini.SetMaxEntries(40);
  EXPECT_EQ(ini.MaxEntries(), 40);
  // Turning the alpha counter on caps the count at 26, and a count below 1 is raised to 1.
  ini.SetAlphaCounter(true);
  EXPECT_EQ(ini.MaxEntries(), 26);
  ini.SetMaxEntries(0);
  EXPECT_EQ(ini.MaxEntries(), 1);
  ini.SetNetUser(true);
  EXPECT_FALSE(ini.User.empty());
}

TEST(TVNDTimerPool, TicksFireEntriesByMultipleAndRepeatCount) {
  TVNDTimerPool pool(50);
  EXPECT_EQ(pool.About, "");  // published like every component's, and like theirs never filled in
  pool.About = "pula";
  EXPECT_EQ(pool.About, "pula");
  pool.SetMinInterval(10, false);
  EXPECT_EQ(pool.MinInterval(), 50);  // changed only while loading or designing
  EXPECT_FALSE(pool.TimerRunning());
  std::map<int, int> fired;
  // The pool's handler receives each firing entry's id and counter. Entry 4 has its own handler,
  // so it never appears in fired.
  pool.OnTimer = [&](int id, int counter) { fired[id] = counter; };
  const auto entry = [](int id, int multiple, int repeat) {
    TimerEntry e;
    e.Id = id;
    e.IntervalMultiple = multiple;
    e.RepeatCount = repeat;
    return e;
  };
  pool.Add(entry(1, 1, 0));
  pool.Add(entry(2, 3, 0));
  pool.Add(entry(3, 0, 2));  // a multiple of 0 counts as 1
  int own = 0;
  TimerEntry withHandler = entry(4, 2, 0);
  withHandler.OnTimer = [&](TimerEntry&) { ++own; };
  pool.Add(withHandler);
  EXPECT_TRUE(pool.TimerRunning());
  // Over six ticks, entry 1 fires on every tick (counter 6) and entry 2 on ticks 3 and 6 (counter
  // 2). Entry 3 stops after its repeat count of 2. Entry 4 fires on ticks 2, 4 and 6, so own ends
  // at 3. A repeat count of 0 sets no limit.
  for (int i = 0; i < 6; ++i) pool.Tick();
  EXPECT_EQ(pool.TickCount(), 6);
  EXPECT_EQ(fired, (std::map<int, int>{{1, 6}, {2, 2}, {3, 2}}));
  EXPECT_EQ(own, 3);
}

TEST(UxTheme, ResolvesNamesInOrderWhenALibraryLoads) {
  int token = 0;
  // Only the library named "UxTheme.dll" opens and only "IsThemeActive" resolves. The free
  // callback bumps token, so a token of 1 afterwards shows the library was freed once.
  const ModuleLoader fake{[&](std::string_view name) -> void* { return name == "UxTheme.dll" ? &token : nullptr; },
                          [&](void*, std::string_view entry) -> void* {
                            return entry == "IsThemeActive" ? &token : nullptr;
                          },
                          [&](void*) { ++token; }};
  UxThemeLoad(fake);
  EXPECT_TRUE(UxThemeLoaded);
  for (std::size_t i = 0; i < UxThemeEntryNames.size(); ++i)
    EXPECT_EQ(UxThemeEntries[i] != nullptr, UxThemeEntryNames[i] == "IsThemeActive") << UxThemeEntryNames[i];
  UxThemeUnload(fake);
  EXPECT_EQ(token, 1);
  EXPECT_EQ(UxThemeLibrary, nullptr);
  EXPECT_EQ(UxThemeEntries[25], nullptr);
}

// The theme manager's window procedure with three visible windows, with and without a theme engine.
TEST(TVNDXPThemeManager, WindowProcedure) {
  int token = 0;
  const ModuleLoader engine{[&](std::string_view) -> void* { return &token; },
                            [&](void*, std::string_view) -> void* { return &token; }, [](void*) {}};
  std::vector<std::string> seen;
  const ThemeWindows windows{
      [] { return std::vector<ThemeWindows::Handle>{11, 12, 13}; },
      [&](ThemeWindows::Handle w, unsigned m) { seen.push_back(std::to_string(w) + ":" + std::to_string(m)); },
      [&](std::uint32_t properties) { seen.push_back("properties " + std::to_string(properties)); }};
  const std::vector<std::string> toAll{"11:794", "12:794", "13:794"};  // 794: WM_THEMECHANGED
  const struct {
    bool engineLoaded;
    unsigned message;
    bool flagBefore;
    bool handled, flagAfter;
    std::vector<std::string> seen;
  } cases[] = {
      {false, WM_CREATE, true, true, false, {}},  // no theme engine here: the flag goes down
      {true, WM_CREATE, false, true, true, {}},
      {false, WM_THEMECHANGED, false, true, false, {}},  // the flag down: nothing passed on
      {false, WM_THEMECHANGED, true, true, true, toAll},
      {true, WM_THEMECHANGED, true, true, true,
       {"properties 0", "11:794", "12:794", "13:794", "properties 3", "11:794", "12:794", "13:794"}},
      {true, 0x000F, true, false, true, {}},  // any other message is not its own
  };
  TVNDXPThemeManager manager;
  for (const auto& c : cases) {
    // NoModules stands for a system without a theme engine. The unload after each case clears the
    // globals before the next case loads.
    UxThemeLoad(c.engineLoaded ? engine : NoModules());
    bool themed = c.flagBefore;
    seen.clear();
    EXPECT_EQ(manager.WindowProc(c.message, themed, windows), c.handled) << c.message << c.engineLoaded;
    EXPECT_EQ(themed, c.flagAfter) << c.message << c.engineLoaded;
    EXPECT_EQ(seen, c.seen) << c.message << c.engineLoaded;
    UxThemeUnload(engine);
  }
  // Without the windowing system handed over, a theme change reaches nothing and harms nothing.
  bool themed = true;
  EXPECT_TRUE(manager.WindowProc(WM_THEMECHANGED, themed, {}));
}

}  // namespace
}  // namespace plenvu::vendor
