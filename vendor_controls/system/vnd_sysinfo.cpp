#include "vendor_controls/system/vnd_sysinfo.h"

namespace plenvu::vendor {

PlatformFlags ComputePlatformFlags(const OsVersion& os) {
  PlatformFlags f;
  f.win9x = os.platformId == 1;
  if (f.win9x) {
    f.win98OrLater = os.minor >= 10;
    f.winMe = os.major >= 4 && os.minor >= 90;
    f.further = os.spi92Answer;
    return f;
  }
  f.winNT = os.platformId == 2;
  f.win2000 = f.winNT && os.major == 5 && os.minor == 0;
  f.winXP = f.winNT && os.major == 5 && os.minor == 1;
  f.edition2000Code2 = f.win2000 && os.extendedCode == 2;
  f.editionXPCode3 = f.winXP && os.extendedCode == 3;
  f.editionXPOther = f.winXP && os.extendedCode != 3 && os.extendedCode != 2;
  f.editionXPCode2 = f.winXP && os.extendedCode == 2;
  f.further = true;
  return f;
}

OsVersion CurrentOsVersion() { return {}; }

}  // namespace plenvu::vendor
