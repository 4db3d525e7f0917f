#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/report/strings2d.h"

namespace plenvu::testing_support {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("plenvu_report_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a shell command and its exit status.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    if (status) *status = rc;
  } else if (status) {
    *status = -1;
  }
  return out;
}

// Another tool's word on a file's encoding: iconv refuses bytes that are not UTF-8.
inline bool IconvReadsAsUtf8(const std::string& path) {
  int status = -1;
  RunCommand("iconv -f UTF-8 -t UTF-16 '" + path + "' >/dev/null 2>&1", &status);
  return status == 0;
}

inline TStrings2D MakeTable(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& names) {
  TStrings2D t;
  t.SetSize(TStrings2D::MakeSize(int(rows.size()), int(names.size())));
  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < t.ColCount(); ++c) t.SetCell(r, c, rows[r][c]);
  for (int c = 0; c < t.ColCount(); ++c) t.SetColName(c, names[c]);
  return t;
}

}  // namespace plenvu::testing_support
