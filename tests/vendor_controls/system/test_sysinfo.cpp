/*
 * Checks how OS version records map to platform flags, how kernel release strings parse into major
 * and minor numbers, and how the extended version is built from utsname fields. The live extended
 * query is compared with what uname(1) prints. It also covers the fallback for a missing or
 * overlong user name, and the colour depth taken from a display-format query the program installs.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdio>
#include <string>

#include "vendor_controls/system/vnd_sysinfo.h"

namespace plenvu::vendor {
namespace {

TEST(PlatformFlags, FromTheVersionRecord) {
  // A default record has platformId 0 and sets only the "further" flag.
  EXPECT_EQ(ComputePlatformFlags({}), (PlatformFlags{.further = true}));  // this system: neither family
  // platformId 2 at version 5.1 with extendedCode 3 sets the NT, XP and edition flags together
  // with "further".
  EXPECT_EQ(ComputePlatformFlags({.platformId = 2, .major = 5, .minor = 1, .extendedCode = 3}),
            (PlatformFlags{.winNT = true, .winXP = true, .editionXPCode3 = true, .further = true}));
  // platformId 1 at version 4.90 sets the 9x flags and leaves "further" unset.
  EXPECT_EQ(ComputePlatformFlags({.platformId = 1, .major = 4, .minor = 90}),
            (PlatformFlags{.win9x = true, .win98OrLater = true, .winMe = true}));
  // The running kernel sets neither family's flags.
  EXPECT_EQ(ComputePlatformFlags(CurrentOsVersion()), (PlatformFlags{.further = true}));
}

// Only leading digits count. An empty or letter-led release, a leading minus sign, and a major
// number too large for an int all give 0.0, and a missing minor gives 0.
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
  // Parsing the release from a direct uname call must agree with CurrentOsVersion.
  EXPECT_EQ(CurrentOsVersion().major, OsVersionFromRelease(names.release).major);
  EXPECT_GT(CurrentOsVersion().major, 0);
}

// The extended query answers what the running kernel says of itself: its name, release with major, minor
// and build numbers, the build text in place of a service pack, and the machine.
TEST(ExtendedVersion, FromTheKernelsNames) {
  const struct {
    const char *sysname, *release, *version, *machine;
    int major, minor, build;
  } cases[] = {
      {"Linux", "6.1.0-18-amd64", "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1", "x86_64", 6, 1, 0},
      {"Linux", "5.15.153.1-microsoft-standard-WSL2", "#1 SMP", "x86_64", 5, 15, 153},
      {"Linux", "4.19", "#2", "armv7l", 4, 19, 0},
      {"Linux", "", "", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    utsname names{};
    // snprintf truncates to the fixed field size and always terminates with a NUL.
    std::snprintf(names.sysname, sizeof names.sysname, "%s", c.sysname);
    std::snprintf(names.release, sizeof names.release, "%s", c.release);
    std::snprintf(names.version, sizeof names.version, "%s", c.version);
    std::snprintf(names.machine, sizeof names.machine, "%s", c.machine);
    const ExtendedOsVersion v = ExtendedVersionFrom(names);
    EXPECT_EQ(v.major, c.major) << c.release;
    EXPECT_EQ(v.minor, c.minor) << c.release;
    EXPECT_EQ(v.build, c.build) << c.release;
    EXPECT_EQ(v.platformName, c.sysname);
    EXPECT_EQ(v.release, c.release);
    EXPECT_EQ(v.buildText, c.version);
    EXPECT_EQ(v.machine, c.machine);
    EXPECT_EQ(v.productCode, 0) << "no product type on this system";
  }

  // The live query: what uname(1), another reader of the same kernel, prints.
  const auto line = [](const char* command) {
    std::string out;
    // If popen fails, the output stays empty and the comparisons below fail.
    if (FILE* pipe = popen(command, "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  const ExtendedOsVersion live = ExtendedVersionQuery();
  EXPECT_EQ(live.platformName, line("uname -s"));
  EXPECT_EQ(live.release, line("uname -r"));
  EXPECT_EQ(live.buildText, line("uname -v"));
  EXPECT_EQ(live.machine, line("uname -m"));
  EXPECT_GT(live.major, 0);
  EXPECT_EQ(live.major, CurrentOsVersion().major);
  EXPECT_EQ(live.minor, CurrentOsVersion().minor);
  // The plain version's extendedCode carries the same value as the extended query's productCode.
  EXPECT_EQ(CurrentOsVersion().extendedCode, live.productCode);
}

TEST(LoggedOnUserName, UnknownWhenMissingOrTooLong) {
  EXPECT_EQ(UserNameOrUnknown(std::nullopt), "(Unknown)");
  EXPECT_EQ(UserNameOrUnknown(""), "(Unknown)");
  EXPECT_EQ(UserNameOrUnknown("jan"), "jan");
  EXPECT_EQ(UserNameOrUnknown(std::string(62, 'a')), std::string(62, 'a'));  // fills the library's buffer
  // One character past the 62 that fit is treated as no name.
  EXPECT_EQ(UserNameOrUnknown(std::string(63, 'a')), "(Unknown)");
  const std::string name = LoggedOnUserName();
  EXPECT_FALSE(name.empty());
}

TEST(DisplayColourDepth, ThroughTheProgramsQuery) {
  // With no query installed, the depth is 0.
  EXPECT_EQ(DisplayColourDepth(), 0);  // no display handed over
  SetDisplayFormatQuery([] { return DisplayFormat{8, 3}; });
  // In both cases the depth is the product of the two fields: 8×3 = 24 and 32×1 = 32.
  EXPECT_EQ(DisplayColourDepth(), 24);
  SetDisplayFormatQuery([] { return DisplayFormat{32, 1}; });
  EXPECT_EQ(DisplayColourDepth(), 32);
  // An empty function removes the query, and the depth goes back to 0.
  SetDisplayFormatQuery({});
  EXPECT_EQ(DisplayColourDepth(), 0);
}

}  // namespace
}  // namespace plenvu::vendor
