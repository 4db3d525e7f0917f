#include "vendor_controls/startup/vnd_application.h"

#include <chrono>

namespace plenvu::vendor {

TVNDApplication::TVNDApplication(const std::string& executablePath, bool isLibrary) {
  // Created in this order: settings, instance lock, timer pool.
  Settings = std::make_unique<TVNDIniCtrl>();
  if (!isLibrary) {
    InstanceMutex = std::make_unique<InstanceLock>(InstanceLockPath(executablePath));
    AnotherInstance = InstanceMutex->Held() && InstanceMutex->AnotherInstance();
  }
  TimerPool = std::make_unique<TVNDTimerPool>(TimerPoolInterval);
  LogFileName = vendor::LogFileName("", LogFolderKind, executablePath);
  using Clock = std::chrono::steady_clock;
  PerformanceFrequency = Clock::period::den / Clock::period::num;
  CheckBoxCellWidth = CheckBoxBitmapWidth / 4;
  CheckBoxCellHeight = CheckBoxBitmapHeight / 3;
}

TVNDApplication::~TVNDApplication() {
  // Released as the library does: settings, optional objects, timer pool, then the lock.
  Settings.reset();
  OptionalObjectA.reset();
  OptionalObjectB.reset();
  TimerPool.reset();
  InstanceMutex.reset();
}

}  // namespace plenvu::vendor
