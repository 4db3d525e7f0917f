#include "vendor_controls/startup/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "framework/text/file_names.h"
#include "vendor_controls/system/vnd_paths.h"

namespace plenvu::vendor {

std::string InstanceLockName(std::string_view executablePath) { return UpperAscii(ExtractFileName(executablePath)); }

std::string InstanceLockFolder(const char* xdgRuntimeDir) {
  // A relative value is invalid by the XDG rules and would make the lock depend on the current folder.
  if (xdgRuntimeDir && xdgRuntimeDir[0] == '/') return ExcludeTrailingSeparator(xdgRuntimeDir);
  return "/tmp";
}

std::string InstanceLockPath(std::string_view executablePath) {
  const std::string name = InstanceLockName(executablePath);
  if (name.empty()) return {};
  return IncludeTrailingSeparator(InstanceLockFolder(std::getenv("XDG_RUNTIME_DIR"))) + name;
}

InstanceLock::InstanceLock(const std::string& path) {
  if (path.empty()) return;
  // O_NOFOLLOW: in a shared /tmp another user could plant a symbolic link under our name.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    // Nobody else holds it. Keep it shared, so that later copies can join and see us, as with a named mutex.
    ::flock(fd_, LOCK_SH);
    return;
  }
  if (errno != EWOULDBLOCK) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  anotherInstance_ = true;
  // Non-blocking: a copy in the middle of its own check holds the lock exclusively for an instant, and a
  // start-up must never wait on a foreign holder.
  ::flock(fd_, LOCK_SH | LOCK_NB);
}

InstanceLock::~InstanceLock() {
  // The file stays: removing it while other copies hold it would let the next copy lock a new file alone.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace plenvu::vendor
