#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The windows under test write numbers through the C library (the spreadsheet
// writer, the settings), so this run keeps the program's number locale: the
// Polish one of the tests' environment would write "0,5".
TEST(XServerRun, NumbersUseThePointAsTheProgramDoes) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 0.5);
  EXPECT_STREQ(text, "0.5");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
}

}  // namespace
