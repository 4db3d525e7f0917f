#pragma once

#include <cstdint>

namespace plenvu::vendor {

// What the library's system-information unit learns of the running system. Nothing in the program reads it;
// it is kept so that the start-up state is complete.
struct OsVersion {
  int platformId = 0;  // 1: the 9x family, 2: the NT family, 0: neither (this system)
  int major = 0, minor = 0;
  int extendedCode = 0;     // code of the extended version query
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
OsVersion CurrentOsVersion();  // not Windows: platform 0

}  // namespace plenvu::vendor
