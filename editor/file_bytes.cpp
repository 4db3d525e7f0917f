/*
 * Reads whole files into memory and replaces files by writing a temporary and renaming it over the
 * target, turning errno values into Polish reasons carried in ImageFileError. A read stops early
 * on an error or end of file and reports whether the size from fstat arrived. A write follows a
 * symbolic link to its target, creates a fresh hidden temporary beside it, writes, fsyncs and
 * closes it, then renames it into place. After the temporary exists, any failure unlinks it before
 * throwing.
 */
#include "editor/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "editor/image_file_error.h"

namespace plenvu {

namespace {

struct ErrorReason {
  int number;
  const char* text;
};

// Searched in order by FileErrorReason, so the first matching number wins; any number not listed
// falls back to strerror's text.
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
  // A negative descriptor means none is held, so nothing is closed.
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing is where some file systems report a failed write.
  int Close() {
    int result = ::close(fd_);
    // Set to -1 so the destructor does not close the descriptor a second time, even when close
    // failed.
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void ThrowSaveError(const std::string& path, int errorNumber) {
  throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": " + FileErrorReason(errorNumber));
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so EIO is set here to give the caller a reason to
    // report.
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
    // A dangling link makes canonical fail, and the link's own path is used instead.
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

FileBytes ReadFileBytesPartial(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0)
    throw ImageFileError("Nie można otworzyć pliku " + Quoted(path) + ": " + FileErrorReason(errno));
  if (S_ISDIR(info.st_mode))
    throw ImageFileError("Nie można otworzyć pliku " + Quoted(path) + ": " + FileErrorReason(EISDIR));
  // A size above half of size_t's maximum is refused with EFBIG before the buffer is resized.
  if (std::uint64_t(info.st_size) > std::numeric_limits<std::size_t>::max() / 2)
    throw ImageFileError("Nie można otworzyć pliku " + Quoted(path) + ": " + FileErrorReason(EFBIG));
  FileBytes result;
  result.bytes.resize(std::size_t(info.st_size));
  std::size_t done = 0;
  while (done < result.bytes.size()) {
    ssize_t n = ::read(fd.get(), result.bytes.data() + done, result.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // End of file before the fstat size (the file shrank) or a read error ends the loop; the bytes
    // read so far are kept. A file that grew is read only up to its fstat size.
    if (n <= 0) break;
    done += std::size_t(n);
  }
  result.complete = done == result.bytes.size();
  result.bytes.resize(done);
  return result;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  FileBytes file = ReadFileBytesPartial(path);
  if (!file.complete)
    throw ImageFileError("Nie można odczytać pliku " + Quoted(path) + ": plik odczytany tylko częściowo");
  return std::move(file.bytes);
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path target(ResolvedTarget(path));
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) ThrowSaveError(path, EISDIR);
  // Renaming would replace even a read-only file; its protection is respected.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) ThrowSaveError(path, EACCES);
  // A bare file name has no parent, so the temporary goes in the current folder, as the target
  // does.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";

  // O_EXCL on a fresh name: the umask applies as for any new file, and two saves
  // never share a temporary file.
  std::string temporary;
  int fd = -1;
  // Names look like ".photo.jpg.42-0.tmp" for photo.jpg in process 42. EEXIST tries the next
  // number; any other error stops at once. After 100 taken names, errno is still EEXIST.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = (folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                           std::to_string(attempt) + ".tmp"))
                    .string();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) ThrowSaveError(path, errno);
  FileDescriptor file(fd);

  // Unlinks the temporary before throwing; unwinding then closes the descriptor in the
  // FileDescriptor destructor.
  auto fail = [&](int errorNumber) {
    ::unlink(temporary.c_str());
    ThrowSaveError(path, errorNumber);
  };
  // A replaced file keeps its permissions.
  struct stat old {};
  // Only the permission bits are copied, and a failed fchmod is ignored.
  if (::stat(target.c_str(), &old) == 0) (void)::fchmod(file.get(), old.st_mode & 07777);
  if (!WriteAll(file.get(), bytes)) fail(errno);
  // EINVAL is tolerated, as it is the error fsync returns on a file that does not support syncing.
  if (::fsync(file.get()) != 0 && errno != EINVAL) fail(errno);
  if (file.Close() != 0) fail(errno);
  // The messages name the path as given, not the resolved link target.
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
}

}  // namespace plenvu
