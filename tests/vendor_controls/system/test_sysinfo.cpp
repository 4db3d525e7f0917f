#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

#include "vendor_controls/system/vnd_sysinfo.h"

namespace plenvu::vendor {
namespace {

TEST(PlatformFlags, FromTheVersionRecord) {
  EXPECT_EQ(ComputePlatformFlags({}), (PlatformFlags{.further = true}));  // this system: neither family
  EXPECT_EQ(ComputePlatformFlags({.platformId = 2, .major = 5, .minor = 1, .extendedCode = 3}),
            (PlatformFlags{.winNT = true, .winXP = true, .editionXPCode3 = true, .further = true}));
  EXPECT_EQ(ComputePlatformFlags({.platformId = 1, .major = 4, .minor = 90}),
            (PlatformFlags{.win9x = true, .win98OrLater = true, .winMe = true}));
  // The running kernel sets neither family's flags.
  EXPECT_EQ(ComputePlatformFlags(CurrentOsVersion()), (PlatformFlags{.further = true}));
}

TEST(OsVersion, MajorAndMinorOfTheRelease) {
  const struct {
    const char* release;
    int major, minor;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1}, {"5.15.153.1-microsoft-standard-WSL2", 5, 15}, {"4", 4, 0},
      {"10.0", 10, 0},          {"", 0, 0},                                    {"linux", 0, 0},
      {"-3.2", 0, 0},           {"99999999999.1", 0, 0},
  };
  for (const auto& c : cases) {
    const OsVersion os = OsVersionFromRelease(c.release);
    EXPECT_EQ(os.major, c.major) << c.release;
    EXPECT_EQ(os.minor, c.minor) << c.release;
    EXPECT_EQ(os.platformId, 0) << c.release;
  }
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(CurrentOsVersion().major, OsVersionFromRelease(names.release).major);
  EXPECT_GT(CurrentOsVersion().major, 0);
}

TEST(LoggedOnUserName, UnknownWhenMissingOrTooLong) {
  EXPECT_EQ(UserNameOrUnknown(std::nullopt), "(Unknown)");
  EXPECT_EQ(UserNameOrUnknown(""), "(Unknown)");
  EXPECT_EQ(UserNameOrUnknown("jan"), "jan");
  EXPECT_EQ(UserNameOrUnknown(std::string(62, 'a')), std::string(62, 'a'));  // fills the library's buffer
  EXPECT_EQ(UserNameOrUnknown(std::string(63, 'a')), "(Unknown)");
  const std::string name = LoggedOnUserName();
  EXPECT_FALSE(name.empty());
}

TEST(DisplayColourDepth, ThroughTheProgramsQuery) {
  EXPECT_EQ(DisplayColourDepth(), 0);  // no display handed over
  SetDisplayFormatQuery([] { return DisplayFormat{8, 3}; });
  EXPECT_EQ(DisplayColourDepth(), 24);
  SetDisplayFormatQuery([] { return DisplayFormat{32, 1}; });
  EXPECT_EQ(DisplayColourDepth(), 32);
  SetDisplayFormatQuery({});
  EXPECT_EQ(DisplayColourDepth(), 0);
}

}  // namespace
}  // namespace plenvu::vendor
