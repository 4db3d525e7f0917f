#include <gtest/gtest.h>

#include "platform/system.h"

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
  for (auto& c : cases) EXPECT_EQ(LanguageCodeFrom(c.all, c.messages, c.lang), c.expected);
}

TEST(Monitors, OffscreenHasOne) { EXPECT_GE(Monitors().size(), 1u); }

}  // namespace
}  // namespace plenvu
