#pragma once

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
  int extendedCode = 0;     // code of the extended version query; this system has none
  bool spi92Answer = false;  // the 9x family's answer to its system parameter query 92
};

struct PlatformFlags {
  bool win9x = false, win98OrLater = false, winMe = false;
  bool winNT = false, win2000 = false, winXP = false;
  bool edition2000Code2 = false, editionXPCode3 = false, editionXPOther = false, editionXPCode2 = false;
  bool further = false;
  bool operator==(const PlatformFlags&) const = default;
};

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
