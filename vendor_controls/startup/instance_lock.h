#pragma once

#include <string>
#include <string_view>

namespace plenvu::vendor {

// The program-wide "named mutex": a lock file that every running copy holds shared for its whole run.
// The lock, not the file, decides: a file left behind by a crashed copy holds no lock and does not count.

// The lock's name: the executable's file name without its folder, upper-cased ("/opt/x/plenvu" -> "PLENVU").
std::string InstanceLockName(std::string_view executablePath);
// $XDG_RUNTIME_DIR when it is set to an absolute folder, else "/tmp".
std::string InstanceLockFolder(const char* xdgRuntimeDir);
// Folder and name together, from the current environment; "" when the path has no file name.
std::string InstanceLockPath(std::string_view executablePath);

class InstanceLock {
 public:
  // An empty path or a file that cannot be opened gives no lock, never an error (the mutex "handle" stays 0).
  explicit InstanceLock(const std::string& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool Held() const { return fd_ >= 0; }
  // Another copy held the lock when this one was taken.
  bool AnotherInstance() const { return anotherInstance_; }

 private:
  int fd_ = -1;
  bool anotherInstance_ = false;
};

}  // namespace plenvu::vendor
