/*
 * Tests the platform helpers that read the environment: a language code chosen from three locale
 * values, the user's configuration, data and state folders from XDG variables or HOME, and the
 * monitor list. The folder test changes process-wide variables and restores each one afterwards.
 */
#include <gtest/gtest.h>

#include "platform/system.h"

#include <cstdlib>
#include <string>

namespace plenvu {
namespace {

TEST(LanguageCode, FromEnvironment) {
  struct {
    const char *all, *messages, *lang, *expected;
  } cases[] = {
      {nullptr, nullptr, "pl_PL.UTF-8", "0415"}, {nullptr, nullptr, nullptr, "0415"},
      {"C", nullptr, "en_US", "0415"},            {"POSIX", nullptr, nullptr, "0415"},
      {"", "en_GB.UTF-8", "pl_PL", "**09"},       {nullptr, nullptr, "de_DE", "**09"},
  };
  // The first non-empty value decides: "C" before en_US gives 0415, while an empty first value
  // falls through to en_GB and **09. Polish, C, POSIX and no value at all give 0415; other
  // languages give **09.
  for (auto& c : cases) EXPECT_EQ(LanguageCodeFrom(c.all, c.messages, c.lang), c.expected);
}

// Settings, macro files and the log each have the user's folder of their kind,
// whichever way the program is started; a relative variable is ignored as the
// XDG rules ask.
TEST(UserFolders, FromTheXdgVariablesOrTheHome) {
  // Rows: the defaults under HOME; absolute variables used as given with a trailing slash added;
  // relative or empty ones ignored; without HOME, folders with no variable come back empty.
  struct Case {
    const char* home;
    const char* config;
    const char* data;
    const char* state;
    const char *expected_config, *expected_data, *expected_state;
  } cases[] = {
      {"/home/u", nullptr, nullptr, nullptr, "/home/u/.config/", "/home/u/.local/share/", "/home/u/.local/state/"},
      {"/home/u", "/c", "/d/", "/s", "/c/", "/d/", "/s/"},
      {"/home/u", "rel", "rel", "", "/home/u/.config/", "/home/u/.local/share/", "/home/u/.local/state/"},
      {nullptr, nullptr, "/d", nullptr, "", "/d/", ""},
  };
  const auto set = [](const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  };
  const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
  std::string saved[4];
  bool had[4];
  // The environment is saved so it can be put back for later tests; a variable that was unset is
  // unset again rather than set empty.
  for (int i = 0; i < 4; ++i)
    if ((had[i] = std::getenv(names[i]) != nullptr)) saved[i] = std::getenv(names[i]);
  for (const Case& c : cases) {
    set("HOME", c.home);
    set("XDG_CONFIG_HOME", c.config);
    set("XDG_DATA_HOME", c.data);
    set("XDG_STATE_HOME", c.state);
    EXPECT_EQ(UserConfigFolder(), c.expected_config);
    EXPECT_EQ(UserDataFolder(), c.expected_data);
    EXPECT_EQ(UserStateFolder(), c.expected_state);
  }
  for (int i = 0; i < 4; ++i) set(names[i], had[i] ? saved[i].c_str() : nullptr);
}

// Under the offscreen platform at least one monitor is still reported.
TEST(Monitors, OffscreenHasOne) { EXPECT_GE(Monitors().size(), 1u); }

}  // namespace
}  // namespace plenvu
