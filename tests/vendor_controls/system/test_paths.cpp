#include <gtest/gtest.h>

#include <filesystem>

#include "vendor_controls/system/vnd_paths.h"

namespace plenvu::vendor {
namespace {

// The Windows and System kinds name this system's own folders of the same roles, never the program's.
TEST(FolderOfKind, EachKindItsOwnFolder) {
  const struct {
    FolderKind kind;
    bool trailing;
    const char* expected;
  } cases[] = {
      {FolderKind::Windows, true, "/etc/"},     {FolderKind::Windows, false, "/etc"},
      {FolderKind::System, true, "/usr/lib/"},  {FolderKind::System, false, "/usr/lib"},
      {FolderKind::Program, true, "/opt/x/"},   {FolderKind::Program, false, "/opt/x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FolderOfKind(c.kind, "/opt/x/plenvu", c.trailing), c.expected) << int(c.kind) << c.trailing;
  EXPECT_EQ(WindowsFolder(), "/etc");
  EXPECT_EQ(SystemFolder(), "/usr/lib");
  EXPECT_TRUE(std::filesystem::is_directory(WindowsFolder()));
  EXPECT_TRUE(std::filesystem::is_directory(SystemFolder()));
}

}  // namespace
}  // namespace plenvu::vendor
