#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

struct ErrorReason {
  int number;
  const char* text;
};

constexpr ErrorReason kErrorReasons[] = {
    {EACCES, "brak uprawnień"},
    {EPERM, "brak uprawnień"},
    {ENOENT, "plik lub folder nie istnieje"},
    {ENOTDIR, "folder nie istnieje"},
    {EISDIR, "to jest folder, nie plik"},
    {ENOSPC, "brak miejsca na dysku"},
    {EDQUOT, "przekroczony przydział miejsca na dysku"},
    {EROFS, "dysk jest tylko do odczytu"},
    {EFBIG, "plik jest za duży"},
    {ENAMETOOLONG, "za długa nazwa pliku"},
    {EIO, "błąd wejścia-wyjścia"},
    {ENOMEM, "za mało pamięci"},
};

// Closes on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing is where some file systems report a failed write.
  int Close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

[[noreturn]] void ThrowSaveError(const std::string& path, int errorNumber) {
  throw std::runtime_error("Nie można zapisać pliku \"" + path + "\": " + FileErrorReason(errorNumber));
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// A symbolic link is replaced at the file it names, not by a plain file.
std::string ResolvedTarget(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    auto target = std::filesystem::canonical(path, ec);
    if (!ec) return target.string();
  }
  return path;
}

}  // namespace

std::string FileErrorReason(int errorNumber) {
  for (const auto& reason : kErrorReasons)
    if (reason.number == errorNumber) return reason.text;
  return std::strerror(errorNumber);
}

void StringToFile(std::string_view bytes, const std::string& path) {
  const std::filesystem::path target(ResolvedTarget(path));
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) ThrowSaveError(path, EISDIR);
  // Renaming would replace even a read-only file; its protection is respected.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) ThrowSaveError(path, EACCES);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";

  // O_EXCL on a fresh name: the umask applies as for any new file, and two saves
  // never share a temporary file.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = (folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                           std::to_string(attempt) + ".tmp"))
                    .string();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) ThrowSaveError(path, errno);
  FileDescriptor file(fd);

  auto fail = [&](int errorNumber) {
    ::unlink(temporary.c_str());
    ThrowSaveError(path, errorNumber);
  };
  // A replaced file keeps its permissions.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) (void)::fchmod(file.get(), old.st_mode & 07777);
  if (!WriteAll(file.get(), bytes)) fail(errno);
  if (::fsync(file.get()) != 0 && errno != EINVAL) fail(errno);
  if (file.Close() != 0) fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
}

}  // namespace plenvu
