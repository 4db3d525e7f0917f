/*
 * Reads a whole file into memory, sized once by fstat. ReadFileBytesPartial throws only when the
 * file cannot be opened, sized or held, and ReadFileBytes also turns a short read into an error.
 */
#include "editor/image_io/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "editor/image_io/image_file_error.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Closes on every way out.
struct ReadDescriptor {
  int fd;
  // Runs on each throw below; a failed open leaves -1 and nothing to close.
  ~ReadDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileBytes ReadFileBytesPartial(const std::string& path) {
  ReadDescriptor fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat info {};
  if (fd.fd < 0 || ::fstat(fd.fd, &info) != 0)
    throw ImageFileError("Nie można otworzyć pliku " + Quoted(path) + ": " + FileErrorReason(errno));
  if (S_ISDIR(info.st_mode))
    throw ImageFileError("Nie można otworzyć pliku " + Quoted(path) + ": " + FileErrorReason(EISDIR));
  // Sizes above half of size_t's range are refused before allocating.
  if (std::uint64_t(info.st_size) > std::numeric_limits<std::size_t>::max() / 2)
    throw ImageFileError("Nie można otworzyć pliku " + Quoted(path) + ": " + FileErrorReason(EFBIG));
  FileBytes result;
  result.bytes.resize(std::size_t(info.st_size));
  std::size_t done = 0;
  // A short read loops on; EINTR retries, while an error or end of file (a shrunken file) stops
  // early.
  while (done < result.bytes.size()) {
    ssize_t n = ::read(fd.fd, result.bytes.data() + done, result.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  // Only fstat's size is read, so bytes appended meanwhile are left out.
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

}  // namespace plenvu
