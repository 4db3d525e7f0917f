/*
 * Gathers the running system's details in the form the library's system-information unit expects.
 * Release numbers come from uname and are split by TakeNumber. ComputePlatformFlags turns an
 * OsVersion into family flags; the platform id is left 0 here, so only further is set. The colour
 * depth comes from one shared query that the program installs.
 */
#include "vendor_controls/system/vnd_sysinfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <vector>

namespace plenvu::vendor {

namespace {

constexpr std::size_t UserNameRoom = 62;  // a buffer of 63 characters with its terminating zero

DisplayFormatQuery& DisplayQuery() {
  static DisplayFormatQuery query;
  return query;
}

// The leading number of `text`, and the rest after it and one following ".".
int TakeNumber(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text without a leading number yields 0 and is not consumed; a negative number is consumed but
  // yields 0.
  if (error != std::errc()) return 0;
  text.remove_prefix(std::size_t(end - text.data()));
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  return value < 0 ? 0 : value;
}

}  // namespace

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
  // Example: platform 2, version 5.1 and code 3 set winNT, winXP and editionXPCode3.
  f.editionXPCode3 = f.winXP && os.extendedCode == 3;
  f.editionXPOther = f.winXP && os.extendedCode != 3 && os.extendedCode != 2;
  f.editionXPCode2 = f.winXP && os.extendedCode == 2;
  // Every platform other than 1 reaches this point, platform 0 included.
  f.further = true;
  return f;
}

OsVersion OsVersionFromRelease(std::string_view release) {
  OsVersion os;
  os.major = TakeNumber(release);
  if (os.major > 0) os.minor = TakeNumber(release);
  return os;
}

ExtendedOsVersion ExtendedVersionFrom(const utsname& names) {
  ExtendedOsVersion v;
  v.platformName = names.sysname;
  v.release = names.release;
  v.buildText = names.version;
  v.machine = names.machine;
  std::string_view release = v.release;
  v.major = TakeNumber(release);
  if (v.major > 0) v.minor = TakeNumber(release);
  // Build is read only if a dot followed the minor. "6.1.0-18-amd64" gives 6, 1, 0, while
  // "6.1-rc2" leaves build at 0. The size check keeps the index from going below zero.
  if (v.major > 0 && release.size() < v.release.size() && v.release[v.release.size() - release.size() - 1] == '.')
    v.build = TakeNumber(release);
  return v;
}

ExtendedOsVersion ExtendedVersionQuery() {
  utsname names{};
  if (uname(&names) != 0) return {};
  return ExtendedVersionFrom(names);
}

OsVersion CurrentOsVersion() {
  const ExtendedOsVersion extended = ExtendedVersionQuery();
  OsVersion os = OsVersionFromRelease(extended.release);
  // ExtendedVersionFrom never sets productCode, so this stays 0.
  os.extendedCode = extended.productCode;
  return os;
}

std::string UserNameOrUnknown(const std::optional<std::string>& name) {
  // A 62-character name is kept; 63 or more reads "(Unknown)".
  if (!name || name->empty() || name->size() > UserNameRoom) return "(Unknown)";
  return *name;
}

std::string LoggedOnUserName() {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  // A name that does not fit the 4096-byte buffer makes getpwuid_r fail, and the result is
  // "(Unknown)".
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
    return UserNameOrUnknown(std::nullopt);
  return UserNameOrUnknown(std::string(found->pw_name));
}

void SetDisplayFormatQuery(DisplayFormatQuery query) { DisplayQuery() = std::move(query); }

int DisplayColourDepth() {
  if (!DisplayQuery()) return 0;
  const DisplayFormat format = DisplayQuery()();
  // Example: 8 bits per pixel in 4 planes gives 32.
  return format.bitsPerPixel * format.planes;
}

}  // namespace plenvu::vendor
