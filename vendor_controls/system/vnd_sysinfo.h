#pragma once

#include <sys/utsname.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plenvu::vendor {

// What the library's system-information unit learns of the running system. Nothing in the program reads it;
// it is kept so that the start-up state is complete.
struct OsVersion {
  int platformId = 0;  // 1: the 9x family, 2: the NT family, 0: neither (this system)
  int major = 0, minor = 0;
  int extendedCode = 0;     // the extended version query's product code
  bool spi92Answer = false;  // the 9x family's answer to its system parameter query 92
};

struct PlatformFlags {
  bool win9x = false, win98OrLater = false, winMe = false;
  bool winNT = false, win2000 = false, winXP = false;
  bool edition2000Code2 = false, editionXPCode3 = false, editionXPOther = false, editionXPCode2 = false;
  bool further = false;
  bool operator==(const PlatformFlags&) const = default;
};

// The extended version record, as the running kernel describes itself.
struct ExtendedOsVersion {
  int major = 0, minor = 0, build = 0;  // the first three numbers of the release
  std::string platformName;             // the kernel's name, "Linux"
  std::string release;                  // "6.1.0-18-amd64"
  std::string buildText;                // the kernel's build description, where Windows names its service pack
  std::string machine;                  // "x86_64"
  int productCode = 0;                  // the code the platform flags read; this system has no product types
};
ExtendedOsVersion ExtendedVersionFrom(const utsname& names);
ExtendedOsVersion ExtendedVersionQuery();  // of the running kernel; all empty when it does not answer

PlatformFlags ComputePlatformFlags(const OsVersion& os);
// The running kernel's version as major and minor (platform 0).
OsVersion CurrentOsVersion();
// Major and minor of a kernel release text such as "6.1.0-18-amd64"; 0 for what is not there.
OsVersion OsVersionFromRelease(std::string_view release);

// The logged-on user's name. The library asks with room for 62 characters, so a longer name, like none at
// all, reads "(Unknown)".
std::string LoggedOnUserName();
std::string UserNameOrUnknown(const std::optional<std::string>& name);

// The display's pixel format comes from the windowing platform, which the library does not know: the
// program hands it a query while it has a display.
struct DisplayFormat {
  int bitsPerPixel = 0;
  int planes = 0;
};
using DisplayFormatQuery = std::function<DisplayFormat()>;
void SetDisplayFormatQuery(DisplayFormatQuery query);  // an empty query: no display
// Bits per pixel times planes; 0 without a display.
int DisplayColourDepth();

}  // namespace plenvu::vendor
