/*
 * Reads and writes the shared settings file so that copies of the program running at once merge
 * their changes instead of overwriting each other. Load remembers what was read; Save locks the
 * folder, rereads the file and applies only the keys this copy changed.
 */
#include "framework/settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "framework/scope_exit.h"
#include "framework/text/file_names.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

TProps ReadSettings(const std::string& path) {
  TProps store;
  // Only a missing file yields an empty store; any other access failure still goes on to read.
  if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return store;
  store.SetText(DecodeSettingsFile(FileToString(path)));
  return store;
}

}  // namespace

TProps MergeSettings(const TProps& read, const TProps& mine, const TProps& now) {
  TProps merged = now;
  for (int i = 0; i < mine.Count(); ++i)
    if (read.GetValue(mine.NameAt(i)) != mine.ValueAt(i)) merged.SetValue(mine.NameAt(i), mine.ValueAt(i));
  return merged;
}

void SettingsFile::Load(TProps& store) {
  read_ = ReadSettings(path_);
  store = read_;
}

void SettingsFile::Save(TProps& store) {
  // Two copies closing at once take turns: each reads what the other wrote.
  const std::string dir = ExtractFileDir(path_);
  const int folder = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const ScopeExit unlock([folder] {
    if (folder >= 0) ::close(folder);
  });
  if (folder >= 0)
    while (::flock(folder, LOCK_EX) != 0 && errno == EINTR) {
    }
  TProps merged = MergeSettings(read_, store, ReadSettings(path_));
  StringToFile(merged.SaveToText(), path_);
  read_ = merged;
  store = std::move(merged);
}

}  // namespace plenvu
