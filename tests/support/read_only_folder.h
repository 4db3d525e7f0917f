#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace plenvu::test {

// A folder in which no file can be created or renamed while this lives, also
// for an administrator (then through the immutable attribute, since the mode
// bits do not stop root); the files already in it stay writable. Ready() is
// false where the file system cannot do that.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
    if (::geteuid() != 0) {
      ready_ = ::chmod(folder_.c_str(), 0555) == 0;
      return;
    }
    ready_ = SetImmutable(true);
  }
  ~ReadOnlyFolder() {
    if (!ready_) return;
    if (::geteuid() != 0)
      ::chmod(folder_.c_str(), 0755);
    else
      SetImmutable(false);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Ready() const { return ready_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string folder_;
  bool ready_ = false;
};

}  // namespace plenvu::test
