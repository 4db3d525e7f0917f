/*
 * Checks the single-instance lock: its name from the executable path, its folder from
 * XDG_RUNTIME_DIR, and how InstanceLock objects detect each other within one process, across fork,
 * over a leftover file and on unusable paths. TempFolder gives each test its own folder, and
 * ScopedEnv sets a variable for one scope.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/vendor_controls/temp_folder.h"
#include "vendor_controls/startup/instance_lock.h"

namespace plenvu::vendor {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Only the file part is kept, and only ASCII letters are upper-cased, so "ąb" becomes "ąB". A path
// ending in a slash gives an empty name.
TEST(InstanceLockName, UpperCasedFileNameWithoutFolder) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/opt/x/plenvu", "PLENVU"}, {"plenvu", "PLENVU"},       {"./bin/Plenvu.Bin", "PLENVU.BIN"},
      {"/A/b/pLeNvU", "PLENVU"},   {"/opt/zdjęcia/ąb", "ąB"},  {"/opt/x/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(InstanceLockName(c.path), c.name) << c.path;
}

// The runtime folder is used only when it is set to an absolute path, with any trailing slash
// dropped. Unset, empty or relative values fall back to /tmp.
TEST(InstanceLockFolder, RuntimeFolderElseTmp) {
  const struct {
    const char* xdg;
    const char* folder;
  } cases[] = {
      {nullptr, "/tmp"}, {"", "/tmp"}, {"relative/dir", "/tmp"}, {"/run/user/1000", "/run/user/1000"},
      {"/run/user/1000/", "/run/user/1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(InstanceLockFolder(c.xdg), c.folder) << (c.xdg ? c.xdg : "(unset)");
}

TEST(InstanceLockPath, FollowsTheEnvironment) {
  {
    ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(InstanceLockPath("/opt/x/plenvu"), "/tmp/PLENVU");
  }
  ScopedEnv set("XDG_RUNTIME_DIR", "/run/user/42");
  EXPECT_EQ(InstanceLockPath("/opt/x/plenvu"), "/run/user/42/PLENVU");
  EXPECT_EQ(InstanceLockPath("/opt/x/"), "");
}

TEST(InstanceLock, SecondHolderSeesTheFirstUntilAllHaveGone) {
  TempFolder folder;
  const std::string path = folder / "PLENVU";
  auto first = std::make_unique<InstanceLock>(path);
  ASSERT_TRUE(first->Held());
  EXPECT_FALSE(first->AnotherInstance());
  // A second open file description stands for a second copy of the program.
  auto second = std::make_unique<InstanceLock>(path);
  ASSERT_TRUE(second->Held());
  EXPECT_TRUE(second->AnotherInstance());
  // Like a named mutex, the lock lives while any copy holds it.
  first.reset();
  EXPECT_TRUE(InstanceLock(path).AnotherInstance());
  second.reset();
  EXPECT_FALSE(InstanceLock(path).AnotherInstance());
}

TEST(InstanceLock, SeenFromAnotherProcess) {
  TempFolder folder;
  const std::string path = folder / "PLENVU";
  InstanceLock parent(path);
  ASSERT_FALSE(parent.AnotherInstance());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child exits with 7 only if it holds its lock and sees the parent's. _exit ends the child
  // without running atexit handlers or static destructors.
  if (child == 0) {
    InstanceLock lock(path);
    ::_exit(lock.Held() && lock.AnotherInstance() ? 7 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(InstanceLock, StaleFileDoesNotCount) {
  TempFolder folder;
  const std::string path = folder / "PLENVU";
  // The file exists with content but nobody holds it, so only a held lock counts, not the file.
  std::ofstream(path) << "left by a crashed copy";
  InstanceLock lock(path);
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(lock.AnotherInstance());
}

TEST(InstanceLock, UnusablePathGivesNoLockAndNoFlag) {
  TempFolder folder;
  // The link points at a file that does not exist. The check at the end shows the lock did not
  // create that file through the link.
  std::filesystem::create_symlink(folder / "elsewhere", folder / "LINK");
  for (const std::string& path : {std::string(), folder / "missing/PLENVU", folder / "LINK"}) {
    InstanceLock lock(path);
    EXPECT_FALSE(lock.Held()) << path;
    EXPECT_FALSE(lock.AnotherInstance()) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
}

}  // namespace
}  // namespace plenvu::vendor
