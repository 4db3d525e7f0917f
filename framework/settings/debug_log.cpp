/*
 * Keeps the program's debug log: each write inserts the month into a base path set once, so lines
 * go to one file per month, and texts too long for a line go to files of their own named by
 * UniqueId. Also holds a last-error message that SafeDeleteFile fills, an optional newest-first
 * in-memory copy of the log lines, and helpers to delete and list files.
 */
#include "framework/settings/debug_log.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "framework/text/cp1250.h"

namespace plenvu {
namespace {

std::string g_log_base = "plenvu.log";

// Puts `what` before the last four characters, taken as the extension: "a.log" with "X" gives
// "aX.log"; a path shorter than four characters gets `what` at its end.
std::string InsertBeforeExt(const std::string& path, const std::string& what) {
  return path.size() >= 4 ? path.substr(0, path.size() - 4) + what + path.substr(path.size() - 4) : path + what;
}

}  // namespace

void SetLogBasePath(const std::string& path) { g_log_base = path; }
const std::string& LogBasePath() { return g_log_base; }

std::string MonthLogPath(const DateTime& when) {
  return InsertBeforeExt(g_log_base, FormatDateTimeUpTo('M', 'y', when));
}

std::string& LastError() {
  static std::string last;
  return last;
}

bool& FullLogFlag() {
  static bool flag = false;
  return flag;
}

static std::vector<std::string>& FullLog() {
  static std::vector<std::string> lines;
  return lines;
}
const std::vector<std::string>& FullLogLines() { return FullLog(); }

void DebugLogWrite(std::string_view text) {
  if (text.empty()) return;
  try {
    const DateTime now = Now();
    const std::string month_file = MonthLogPath(now);
    // Counts code points, not bytes, so 1024 Polish letters still fit one line; a longer text goes
    // whole into a truncated file beside the month's log, and into neither the log nor the
    // in-memory copy.
    if (Utf8ToCodePoints(text).size() > 1024) {
      std::ofstream out(InsertBeforeExt(month_file, UniqueId()), std::ios::binary | std::ios::trunc);
      out.write(text.data(), std::streamsize(text.size()));
      return;
    }
    const std::string line = FormatDateTimeUpTo('s', 'y', now) + "  " + std::string(text);
    std::ofstream out(month_file, std::ios::binary | std::ios::app);
    out << line << "\r\n";
    if (FullLogFlag()) FullLog().insert(FullLog().begin(), line);
  } catch (...) {
    // Logging never fails its caller.
  }
}

bool SafeDeleteFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // symlink_status makes a dangling link count as present, and remove then deletes the link
  // itself; a missing path counts as deleted and leaves LastError untouched.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  LastError().clear();
  // Write permission on the file does not matter on Linux; give it anyway, as
  // the folder's permission decides.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
  if (fs::remove(path, ec) && !ec) return true;
  // remove can return false with no error code when the file vanished meanwhile; a fixed message
  // is used then.
  const std::string message = ec ? ec.message() : "nie można usunąć pliku";
  DebugLogWrite("[1DZmMw1Kw8SC] " + message);
  LastError() = message;
  return false;
}

StringList FindFiles(const std::string& folder, std::string_view masks) {
  namespace fs = std::filesystem;
  StringList out;
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (const std::string& mask : SplitToList(masks, ";", true)) {
    StringList names;
    std::error_code ec;
    // An empty folder lists the current one, yet its names come back without a prefix; an iterator
    // error quietly ends that mask's listing, and a file matching two masks is listed twice.
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec)) continue;
      const std::string name = it->path().filename().string();
      if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out.push_back(dir + n);
  }
  return out;
}

std::string UniqueId() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long stamp = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  std::string s = IntToBase62(stamp);
  while (s.size() < 6) s.insert(s.begin(), '0');
  static std::mt19937_64 rng{std::random_device{}()};
  const std::uint64_t guid = rng();
  s += IntToBase62(static_cast<long long>(guid & 0xFFFFFFFFu));
  // At least six characters of time plus the random part: 13 or more are cut to 12, exactly 12 are
  // kept, and fewer get two more random pieces in front before the cut, so the result never
  // exceeds 12 characters.
  if (s.size() >= 13) return s.substr(0, 12);
  if (s.size() < 12) {
    s = IntToBase62(static_cast<long long>((guid >> 32) & 0xFFFF)) + IntToBase62(static_cast<long long>((guid >> 48) & 0xFFFF)) + s;
    s = s.substr(0, 12);
  }
  return s;
}

}  // namespace plenvu
