#pragma once

#include <cstdint>
#include <string>

#include "vendor_controls/vnd_component.h"

namespace plenvu::vendor {

enum class IniPrefix : std::uint8_t { ppWindows, ppSystem, ppProgram, ppFixed };
enum class RegRoot : std::uint8_t { rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData };
enum class IniTarget : std::uint8_t { itIniFile, itRegistry, itAuto };

// Settings component of the library: its published properties with their defaults.
class TVNDIniCtrl : public TVNDCustomComponent {
 public:
  static constexpr int DefaultMaxEntries = 16;
  static constexpr int AlphaCounterMaxEntries = 26;  // one letter per entry
  static constexpr std::uint16_t DefaultEncKey = 0x5A3C;

  std::string About;
  bool Common = true;
  IniPrefix Prefix = IniPrefix::ppWindows;
  std::string User;
  std::string RegPath;
  RegRoot Root = RegRoot::rpCurrentUser;
  IniTarget Target = IniTarget::itAuto;
  std::uint16_t EncKey = DefaultEncKey;
  bool Encoded = false;

  bool AlphaCounter() const { return alphaCounter_; }
  void SetAlphaCounter(bool on);
  int MaxEntries() const { return maxEntries_; }
  void SetMaxEntries(int count);  // 1 and up, at most 26 while AlphaCounter is on
  const std::string& IniFile() const { return iniFile_; }
  void SetIniFile(const std::string& name);  // ".INI" appended when the name has no extension
  bool NetUser() const { return netUser_; }
  void SetNetUser(bool on);  // switching on stores the logged-on user's name in User

 private:
  bool alphaCounter_ = false;
  int maxEntries_ = DefaultMaxEntries;
  std::string iniFile_;
  bool netUser_ = false;
};

}  // namespace plenvu::vendor
