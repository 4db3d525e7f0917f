#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vendor_controls/startup/instance_lock.h"
#include "vendor_controls/vnd_component.h"
#include "vendor_controls/startup/vnd_ini_ctrl.h"
#include "vendor_controls/system/vnd_paths.h"
#include "vendor_controls/startup/vnd_timer_pool.h"

namespace plenvu::vendor {

inline constexpr std::uint32_t clNone = 0x1FFFFFFF;

// The library-wide application object. It is built once at start-up and read by nothing afterwards; its
// fields keep the state the library's own code would rely on.
class TVNDApplication {
 public:
  static constexpr std::uint8_t DefaultOptions = 0x36;  // bit 0 clear: realise palettes on 8-bit displays
  static constexpr int TimerPoolInterval = 50;          // ms
  // No system check-box bitmap exists here; these are the classic image's size: 4 columns by 3 rows of 13.
  static constexpr int CheckBoxBitmapWidth = 52;
  static constexpr int CheckBoxBitmapHeight = 39;

  // `isLibrary`: built inside a shared library, where the instance lock is not taken.
  explicit TVNDApplication(const std::string& executablePath, bool isLibrary = false);
  ~TVNDApplication();
  TVNDApplication(const TVNDApplication&) = delete;
  TVNDApplication& operator=(const TVNDApplication&) = delete;

  bool Themed = true;  // set plainly; no theme function is asked at start-up
  std::uint8_t Options = DefaultOptions;
  std::uint32_t DefaultColour = clNone;
  std::unique_ptr<TVNDIniCtrl> Settings;
  std::unique_ptr<InstanceLock> InstanceMutex;  // null when built inside a library
  bool AnotherInstance = false;                 // read by nothing in the program
  std::unique_ptr<TVNDTimerPool> TimerPool;
  FolderKind LogFolderKind = FolderKind::Program;
  std::string LogFileName;  // a name only: the file is never made
  std::int64_t PerformanceFrequency = 0;  // ticks per second of the steady clock
  int CheckBoxCellWidth = 0;
  int CheckBoxCellHeight = 0;
  // Fixed values the library keeps without the program reading them.
  std::string ExtraText = "#tdl";
  bool ExtraFlag = true;
  std::uint8_t ExtraByte = 3;
  int ExtraIndex = -1;
  int ExtraCounter = 0;
  bool ExtraBusy = false;
  // Optional objects the library may attach later; none is made at start-up.
  std::unique_ptr<TVNDObject> OptionalObjectA;
  std::unique_ptr<TVNDObject> OptionalObjectB;
};

}  // namespace plenvu::vendor
