#include "framework/text/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int kMaxLinkHops = 40;
// Fresh random names collide only when someone created them on purpose.
constexpr int kNameAttempts = 100;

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
    {ELOOP, "za dużo dowiązań symbolicznych"},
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

[[noreturn]] void ThrowSaveError(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Nie można zapisać pliku \"" + path + "\": " + reason);
}

[[noreturn]] void ThrowSaveError(const std::string& path, int errorNumber) {
  ThrowSaveError(path, FileErrorReason(errorNumber));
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

// Only a link of the user's own or of its folder's owner may be written
// through: one that someone else planted in a shared folder would otherwise
// make the save replace any file the user may write.
bool MayFollowLink(uid_t link_owner, uid_t folder_owner, uid_t user) {
  return link_owner == user || link_owner == folder_owner;
}

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The file a save replaces: the path itself, or the file that its chain of
// symbolic links names, each link checked as the kernel's protected-symlinks
// rule would, whether or not that rule is switched on.
fs::path ResolvedTarget(const std::string& path) {
  fs::path current(path);
  for (int hops = 0; hops < kMaxLinkHops; ++hops) {
    struct stat link {};
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return current;
    const fs::path folder = FolderOf(current);
    struct stat owner {};
    if (::stat(folder.c_str(), &owner) != 0) ThrowSaveError(path, errno);
    if (!MayFollowLink(link.st_uid, owner.st_uid, ::geteuid()))
      ThrowSaveError(path, "dowiązanie symboliczne należy do innego użytkownika");
    std::error_code ec;
    const fs::path to = fs::read_symlink(current, ec);
    if (ec) ThrowSaveError(path, ec.value());
    current = to.is_absolute() ? to : folder / to;
  }
  ThrowSaveError(path, ELOOP);
}

// A hidden name no one can guess ahead of the save.
std::string RandomTemporaryName() {
  unsigned char random[8];
  std::size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("Brak liczb losowych w systemie");
    got += std::size_t(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".plenvu-";
  for (unsigned char b : random) name += {kHex[b >> 4], kHex[b & 15]};
  return name + ".tmp";
}

// Errors that mean "this file system has no unnamed files", not "cannot write here".
bool NoUnnamedFiles(int errorNumber) {
  return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL || errorNumber == ENOSYS;
}

// The names of a file's extended attributes; none where the file system keeps none.
template <typename List>
std::vector<std::string> AttributeNames(List list) {
  for (;;) {
    const ssize_t size = list(nullptr, 0);
    if (size <= 0) return {};
    std::string names(std::size_t(size), '\0');
    const ssize_t got = list(names.data(), names.size());
    if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (got < 0) return {};
    std::vector<std::string> out;
    for (std::size_t at = 0; at < std::size_t(got);) {
      const std::size_t end = names.find('\0', at);
      out.emplace_back(names, at, end - at);
      at = end + 1;
    }
    return out;
  }
}

std::string AttributeValue(const std::string& path, const std::string& name) {
  for (;;) {
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return {};
    std::string value(std::size_t(size), '\0');
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return {};
    value.resize(std::size_t(got));
    return value;
  }
}

// The ACL is kept as its raw attribute: no ACL library needed.
constexpr const char* kAclAttribute = "system.posix_acl_access";
constexpr const char* kCapabilityAttribute = "security.capability";

// Where the new content goes and how it ends up under the target's name.
class Replacement {
 public:
  Replacement(const std::string& path, int folder, const fs::path& target, const struct stat* old)
      : path_(path), folder_(folder), name_(target.filename().string()), target_(target.string()), old_(old) {}

  // False when the file system cannot give the file a name afterwards; the
  // caller then goes the named way.
  bool ThroughUnnamed(std::string_view bytes) {
    FileDescriptor file(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0) {
      if (NoUnnamedFiles(errno)) return false;
      ThrowSaveError(path_, errno);
    }
    Fill(file.get(), bytes, {});
    // Named only now, complete and synced, under a fresh name of its own,
    // then moved over the target in one step.
    const std::string proc = "/proc/self/fd/" + std::to_string(file.get());
    std::string temporary;
    for (int attempt = 0;; ++attempt) {
      temporary = RandomTemporaryName();
      if (::linkat(AT_FDCWD, proc.c_str(), folder_, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      if (errno == ENOENT && ::linkat(file.get(), "", folder_, temporary.c_str(), AT_EMPTY_PATH) == 0) break;
      if (errno == EEXIST && attempt < kNameAttempts) continue;
      if (errno == ENOENT || errno == EPERM || errno == EXDEV) return false;  // no /proc, or not allowed
      ThrowSaveError(path_, errno);
    }
    Finish(file, temporary);
    return true;
  }

  void ThroughNamed(std::string_view bytes) {
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
      temporary = RandomTemporaryName();
      fd = ::openat(folder_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && (errno != EEXIST || attempt >= kNameAttempts)) ThrowSaveError(path_, errno);
    }
    FileDescriptor file(fd);
    Fill(file.get(), bytes, temporary);
    Finish(file, temporary);
  }

 private:
  [[noreturn]] void Fail(int errorNumber, const std::string& temporary) {
    if (!temporary.empty()) ::unlinkat(folder_, temporary.c_str(), 0);
    ThrowSaveError(path_, errorNumber);
  }

  void Fill(int fd, std::string_view bytes, const std::string& temporary) {
    if (old_) TakeOverIdentity(fd, temporary);
    if (!WriteAll(fd, bytes)) Fail(errno, temporary);
    if (::fsync(fd) != 0 && errno != EINVAL) Fail(errno, temporary);
  }

  // The new file becomes what the old one was before it takes its name: a
  // photo saved by an administrator in a shared folder stays its owner's.
  // Someone who may not give a file away (a group member saving over a
  // colleague's photo) keeps it, with the old group where a member may set it.
  void TakeOverIdentity(int fd, const std::string& temporary) {
    if (::fchown(fd, old_->st_uid, old_->st_gid) != 0) (void)::fchown(fd, uid_t(-1), old_->st_gid);
    const std::vector<std::string> kept =
        AttributeNames([&](char* list, std::size_t size) { return ::llistxattr(target_.c_str(), list, size); });
    const std::vector<std::string> inherited =
        AttributeNames([&](char* list, std::size_t size) { return ::flistxattr(fd, list, size); });
    // A folder's default ACL gives a new file entries the old one never had.
    for (const std::string& name : inherited)
      if (std::find(kept.begin(), kept.end(), name) == kept.end()) (void)::fremovexattr(fd, name.c_str());
    for (const std::string& name : kept) {
      // Capabilities belong to the program a file held, never to new content.
      if (name == kCapabilityAttribute) continue;
      const std::string value = AttributeValue(target_, name);
      if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0) continue;
      // Attributes the process may not set (another's security label, trusted
      // ones) are left out; an ACL left out would open the photo to its group.
      if (name == kAclAttribute) Fail(errno, temporary);
    }
    // After the owner: changing it drops the set-id bits.
    (void)::fchmod(fd, old_->st_mode & 07777);
  }

  void Finish(FileDescriptor& file, const std::string& temporary) {
    if (file.Close() != 0) Fail(errno, temporary);
    if (::renameat(folder_, temporary.c_str(), folder_, name_.c_str()) != 0) Fail(errno, temporary);
    // The new name itself survives a power cut only once the folder is synced.
    FileDescriptor folder(::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) (void)::fsync(folder.get());
  }

  const std::string& path_;
  int folder_;
  std::string name_;
  std::string target_;
  const struct stat* old_;
};

}  // namespace

std::string FileErrorReason(int errorNumber) {
  for (const auto& reason : kErrorReasons)
    if (reason.number == errorNumber) return reason.text;
  return std::strerror(errorNumber);
}

void ReplaceFileContent(std::string_view bytes, const std::string& path, TemporaryFile kind) {
  const fs::path target = ResolvedTarget(path);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") ThrowSaveError(path, EISDIR);
  FileDescriptor folder(::open(FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) ThrowSaveError(path, errno);
  struct stat old {};
  const bool replacing = ::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing && S_ISDIR(old.st_mode)) ThrowSaveError(path, EISDIR);
  // Renaming would replace even a read-only file; its protection is respected,
  // also by an administrator, whom the access test lets write anything.
  if (replacing && ((old.st_mode & 0222) == 0 || ::faccessat(folder.get(), name.c_str(), W_OK, 0) != 0))
    ThrowSaveError(path, EACCES);
  // The new content is a new file in the folder: where the file may be written
  // but its folder may not, the folder is what the user has to change.
  if (::faccessat(folder.get(), ".", W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
    std::error_code ec;
    const fs::path shown = fs::absolute(FolderOf(target), ec).lexically_normal();
    ThrowSaveError(path, "brak uprawnień do zapisu w folderze \"" + (ec ? FolderOf(target) : shown).string() +
                             "\" (zapis tworzy w nim nowy plik)");
  }
  Replacement replacement(path, folder.get(), target, replacing ? &old : nullptr);
  if (kind == TemporaryFile::Unnamed && replacement.ThroughUnnamed(bytes)) return;
  replacement.ThroughNamed(bytes);
}

void StringToFile(std::string_view bytes, const std::string& path) {
  ReplaceFileContent(bytes, path, TemporaryFile::Unnamed);
}

}  // namespace plenvu
